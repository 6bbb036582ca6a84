/*
 * Gathers helpers shared by the table classes. The drive root and the default projects folder are
 * held in function-local statics that the setters write and the getters read. Conversions run
 * between QVariant and typed values whose null sentinels stand for a database NULL. Checks throw
 * EDACStateValueError for values a save must refuse, among them text that would break the model's
 * input file.
 */
#include "TTableSupport.h"
#include "TProjectsRoot.h"
#include "TValueRange.h"

#include "AnsiText.h"
#include "FileUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// A function-local static is created on first use, so it is ready whatever order static objects
// start in; empty means not set.
QString& DriveRootValue()
{
    static QString root;
    return root;
}

QString& ProjectsRootValue()
{
    static QString root;
    return root;
}
}  // namespace

// When unset, the root is the folder above the executable's, worked out on every call and never
// stored: an executable in /a/b/bin gives "/a/b/".
QString TTableEnvironment::DriveRoot()
{
    if (DriveRootValue().isEmpty()) {
        QDir dir(QCoreApplication::applicationDirPath());
        dir.cdUp();
        return IncludeTrailingPathDelimiter(dir.absolutePath());
    }
    return DriveRootValue();
}

// Separators are turned to "/" and a delimiter is added, but the text is not trimmed: "C:\data"
// becomes "C:/data/".
void TTableEnvironment::SetDriveRoot(const QString& aFolder)
{
    if (aFolder.trimmed().isEmpty()) throw Exception(QStringLiteral("TTableEnvironment.SetDriveRoot : The folder is empty"));
    DriveRootValue() = IncludeTrailingPathDelimiter(QDir::fromNativeSeparators(aFolder));
}

// Clears the projects root as well, so DefaultProjectsPath falls back to the drive root
// afterwards.
void TTableEnvironment::ResetDriveRoot()
{
    DriveRootValue().clear();
    ProjectsRootValue().clear();
}

// No trailing delimiter: with the drive root "/a/b/" and no projects root, the result is
// "/a/b/PelkaProjects".
QString TTableEnvironment::DefaultProjectsPath()
{
    if (!ProjectsRootValue().isEmpty()) return ProjectsRootValue();
    return DriveRoot() + QStringLiteral("PelkaProjects");
}

// Trims and converts separators but adds no delimiter; a blank folder clears the setting.
void SetDefaultProjectsRoot(const QString& aFolder)
{
    ProjectsRootValue() = QDir::fromNativeSeparators(aFolder.trimmed());
}

QString ServerConcatOperator(TDACServerDBType aDBType)
{
    return aDBType == dtDBXOpenODBCMSAccess ? QStringLiteral("&") : QStringLiteral("||");
}

// The null sentinel passes before the range check because it is no real key; any other value
// outside the int range raises instead of being cut.
int ToIntegerKey(qint64 aKey)
{
    if (aKey == NullInt64) return NullInteger;
    if (aKey < std::numeric_limits<int>::min() || aKey > std::numeric_limits<int>::max())
        throw Exception(Format("Key %d does not fit an integer column", {aKey}));
    return static_cast<int>(aKey);
}

// A negative width means no limit. The length is counted in UTF-16 units, so a character outside
// the basic plane counts twice.
void CheckTextWidth(const char* aColumn, const QString& aValue, int aWidth)
{
    if (aWidth >= 0 && aValue.size() > aWidth)
        throw Exception(Format("%s cannot exceed %d characters", {QString::fromLatin1(aColumn), aWidth}));
}

// Runs two passes: first any character Windows-1252 cannot hold, then control characters. DEL and
// everything below a space are refused, except carriage return, line feed and tab when aLines
// allows them.
void CheckTextCharacters(const char* aColumn, const QString& aValue, bool aLines)
{
    const QString column = QString::fromLatin1(aColumn);
    const qsizetype at = FirstNonAnsiCharacter(aValue);
    // For a surrogate pair both halves are quoted, so the message shows the whole character.
    if (at >= 0)
        throw EDACStateValueError(Format("%s cannot hold the character \"%s\" (%s): it has no Windows-1252 code",
                                         {column, aValue.mid(at, aValue.at(at).isHighSurrogate() ? 2 : 1), UnicodeName(aValue, at)}));
    for (const QChar c : aValue) {
        const char16_t u = c.unicode();
        const bool lineBreak = u == '\r' || u == '\n' || u == '\t';
        if ((u < 0x20 || u == 0x7F) && !(aLines && lineBreak))
            throw EDACStateValueError(Format("%s cannot hold the control character %s", {column, UnicodeName(QString(c), 0)}));
    }
}

// Case does not matter, because the lists and the word are both lowered. A compound keyword
// matches only with "_" and a suffix: "molmas_a" is a keyword, "MolMas" alone is not. The lists
// are built once, on the first call.
bool IsInputFileKeyword(const QString& aWord)
{
    // the keywords of the model's input file; those of a compound end in "_" and its code
    static const QStringList plain =
        QStringLiteral(
            "AmaMphWatLay ApplicationScheme AreaErsSurPndInp AreaSurPndInp AreaUpsWatCrsInp CallingProgram CallingProgramVersion "
            "CntOmSusSol "
            "CofDisPhsInp CofRghRef CofVelHea ConAir ConSus ConSysWatIni ConWatSpg ConcentrationsTgt CropName DateFormat DepWat DirData "
            "Distribution "
            "EndTimPrdTgt ExposureReport FlwWatSpg HgtCrePnd HgtCreRepCha HydFile Hydrology InitYears LateralFluxes LenRepCha Location "
            "MassBalSediment MassBalWaterLayer MaxTimStpSed MaxTimStpWat MeteoStation OptCalcStabilitySediment OptCalcStabilityWater "
            "OptDelOutFiles OptDelTimPrn OptDis OptFloWat OptHyd OptInp OptLoa OptLoaStr OptMetInp OptOutputDistances OptOutputThiLayTgt2 "
            "OptReport OptSedLayTargetPercentile OptSedProperties OptTem OptTimStp OptUpsInp OptWaterSystemType PrintCumulatives "
            "QBasPndInp "
            "QBasWatCrsInp RatAreaUpsApp RatInfDir RealFormat SedimentTypeID SloBotRepCha StaTimPrdTgt SubstanceName TargetPercentile "
            "TemFile "
            "ThiLayErs ThiLayTgt1 ThiLayTgt2 TimEnd TimStart TimStpHyd VelWatFlwBas WaterbodyID WidBotRepCha WidCrePnd WidCreRepCha "
            "WidFldDra "
            "WidFldErs WidFldRnf")
            .toLower()
            .split(QLatin1Char(' '));
    static const QStringList compound = QStringLiteral(
                                            "CofDifWatRef CofSorMph ConLiqRefSed ConLiqRefSusSol DT50SedRef DT50SoilRef DT50WatRef "
                                            "ExpFreSed ExpFreSusSol FraMetForUps KomSed "
                                            "KomSusSol MolEntSlb MolEntTraSed MolEntTraWat MolEntVap MolMas PreVapRef SlbWatRef TemRefSlb "
                                            "TemRefTraSed TemRefTraSoil TemRefTraWat "
                                            "TemRefVap")
                                            .toLower()
                                            .split(QLatin1Char(' '));
    const QString word = aWord.toLower();
    if (plain.contains(word)) return true;
    return std::any_of(compound.cbegin(), compound.cend(),
                       [&word](const QString& aPrefix) { return word.startsWith(aPrefix + QLatin1Char('_')); });
}

void CheckInputFileName(const char* aWhat, const QString& aOld, const QString& aNew)
{
    // An unchanged name passes unchecked, so only a new or edited one is refused. The checks run
    // in order: "!" anywhere, a leading "*" after trimming, the first word against the keywords,
    // then against "table" and "end_table". "  DepWat 2" fails on its first word.
    if (aNew == aOld) return;
    const QString what = QString::fromUtf8(aWhat);
    if (aNew.contains(QLatin1Char('!')))
        throw EDACStateValueError(what +
                                  QStringLiteral(" cannot hold \"!\": the model's input file reads the rest of its line as a comment"));
    const QString trimmed = aNew.trimmed();
    if (trimmed.startsWith(QLatin1Char('*')))
        throw EDACStateValueError(what + QStringLiteral(" cannot start with \"*\": the model's input file reads its line as a comment"));
    const QString first = trimmed.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (IsInputFileKeyword(first))
        throw EDACStateValueError(
            what +
            Format(" cannot start with \"%s\", a keyword of the model's input file: the model would find no value before it", {first}));
    if (first.compare(QStringLiteral("table"), Qt::CaseInsensitive) == 0 ||
        first.compare(QStringLiteral("end_table"), Qt::CaseInsensitive) == 0)
        throw EDACStateValueError(
            what + Format(" cannot start with the word \"%s\": the model's input file reads it as the start or end of a table", {first}));
}

// The test is written as a negated inclusive range so that NaN, for which every comparison is
// false, is refused too.
void CheckRange(double aValue, double aLow, double aHigh, const char* aMessage)
{
    if (!(aValue >= aLow && aValue <= aHigh)) throw EDACStateValueError(QString::fromUtf8(aMessage));
}

void CheckRange(int aValue, int aLow, int aHigh, const char* aMessage)
{
    if (aValue < aLow || aValue > aHigh) throw EDACStateValueError(QString::fromUtf8(aMessage));
}

// Gives one of three forms: no unit gives "From 0 to 1", the unit "-" gives "A fraction, from 0 to
// 1", and "m" gives "In m, from 0 to 10".
QString TValueRange::Tip() const
{
    // 0.00001, not 1E-5
    const auto number = [](double aValue) { return QLocale::c().toString(aValue, 'f', QLocale::FloatingPointShortest); };
    const QString bounds = Format("from %s to %s", {number(Low), number(High)});
    if (Unit.isEmpty()) return bounds.left(1).toUpper() + bounds.mid(1);
    return Unit == QLatin1String("-") ? QStringLiteral("A fraction, ") + bounds : Format("In %s, %s", {Unit, bounds});
}

void Refuse(bool aFailed, const char* aMessage)
{
    if (aFailed) throw EDACStateValueError(QString::fromUtf8(aMessage));
}

// A value holding its type's null sentinel becomes an invalid QVariant, the database NULL; any
// other value is wrapped as it is. Dates are tested against the double sentinel.
QVariant IntegerVariant(int aValue)
{
    return IsNullInteger(aValue) ? QVariant() : QVariant(aValue);
}

QVariant Int64Variant(qint64 aValue)
{
    return IsNullInt64(aValue) ? QVariant() : QVariant(aValue);
}

QVariant DoubleVariant(double aValue)
{
    return IsNullDouble(aValue) ? QVariant() : QVariant(aValue);
}

QVariant DateTimeVariant(TDateTime aValue)
{
    return IsNullDouble(aValue) ? QVariant() : QVariant(DateTimeToQDateTime(aValue));
}

namespace {
// Declared noreturn, so VariantToDateTime can end on it without a return.
[[noreturn]] void RefuseConversion(const QVariant& aValue, const char* aColumn, const char* aKind)
{
    throw EDACStateValueError(
        Format("\"%s\" is not a valid %s for %s", {aValue.toString(), QString::fromLatin1(aKind), QString::fromLatin1(aColumn)}));
}

// A fraction is refused, not cut.
qlonglong WholeNumber(const QVariant& aValue, bool& aOk)
{
    // Text is trimmed and parsed as an integer, so the text "3.0" is refused. A double must be
    // finite and whole: 3.0 gives 3 and 3.5 is refused. The bound 9.2e18 lies below 2^63, so the
    // cast cannot overflow.
    if (aValue.typeId() == QMetaType::QString) return aValue.toString().trimmed().toLongLong(&aOk);
    if (aValue.typeId() == QMetaType::Double || aValue.typeId() == QMetaType::Float) {
        const double d = aValue.toDouble();
        aOk = std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18;
        return aOk ? static_cast<qlonglong>(d) : 0;
    }
    return aValue.toLongLong(&aOk);
}

// A blank or whitespace-only string counts as null as well.
bool IsNull(const QVariant& aValue)
{
    return !aValue.isValid() || aValue.isNull() || (aValue.typeId() == QMetaType::QString && aValue.toString().trimmed().isEmpty());
}
}  // namespace

// Accepts only values above the smallest int and up to the largest int; null input gives
// NullInteger.
int VariantToInteger(const QVariant& aValue, const char* aColumn)
{
    if (IsNull(aValue)) return NullInteger;
    bool ok = false;
    const qlonglong v = WholeNumber(aValue, ok);
    if (!ok || v <= std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        RefuseConversion(aValue, aColumn, "whole number");
    return static_cast<int>(v);
}

qint64 VariantToInt64(const QVariant& aValue, const char* aColumn)
{
    if (IsNull(aValue)) return NullInt64;
    bool ok = false;
    const qlonglong v = WholeNumber(aValue, ok);
    // A value equal to NullInt64 is refused, so a real number can never read back as null.
    if (!ok || v == NullInt64) RefuseConversion(aValue, aColumn, "whole number");
    return v;
}

double VariantToDouble(const QVariant& aValue, const char* aColumn)
{
    if (IsNull(aValue)) return NullDouble;
    bool ok = false;
    // Text is trimmed and read with "." as the decimal point, so "1,5" is refused, and so are
    // infinities and NaN.
    const double v = aValue.typeId() == QMetaType::QString ? aValue.toString().trimmed().toDouble(&ok) : aValue.toDouble(&ok);
    if (!ok || !std::isfinite(v)) RefuseConversion(aValue, aColumn, "number");
    return v;
}

// Valid dates and times are converted; text must be ISO 8601, milliseconds allowed. Any other type
// is taken as a number of the date-time type itself, and anything invalid falls through the switch
// to the refusal.
TDateTime VariantToDateTime(const QVariant& aValue, const char* aColumn)
{
    if (IsNull(aValue)) return NullDouble;
    switch (aValue.typeId()) {
    case QMetaType::QDateTime:
        if (aValue.toDateTime().isValid()) return QDateTimeToDateTime(aValue.toDateTime());
        break;
    case QMetaType::QDate:
        if (aValue.toDate().isValid()) return QDateToDateTime(aValue.toDate());
        break;
    case QMetaType::QString: {
        const QDateTime d = QDateTime::fromString(aValue.toString().trimmed(), Qt::ISODateWithMs);
        if (d.isValid()) return QDateTimeToDateTime(d);
        break;
    }
    default: {
        bool ok = false;
        const double v = aValue.toDouble(&ok);
        if (ok && std::isfinite(v)) return v;
    }
    }
    RefuseConversion(aValue, aColumn, "date and time");
}

QString VariantToText(const QVariant& aValue, const char* aColumn)
{
    // Unlike the numeric conversions, blank text comes back as it is rather than as null.
    if (!aValue.isValid() || aValue.isNull()) return QString();
    if (!aValue.canConvert<QString>()) RefuseConversion(aValue, aColumn, "text");
    return aValue.toString();
}

// Null is false. Text is trimmed and lowered: "TRUE" and "1" are true, "false", "0" and blank are
// false, and "yes" is refused. Any other type must give exactly 0 or 1, so 2 is refused.
bool VariantToFlag(const QVariant& aValue, const char* aColumn)
{
    if (!aValue.isValid() || aValue.isNull()) return false;
    if (aValue.typeId() == QMetaType::Bool) return aValue.toBool();
    if (aValue.typeId() == QMetaType::QString) {
        const QString t = aValue.toString().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1")) return true;
        if (t == QLatin1String("false") || t == QLatin1String("0") || t.isEmpty()) return false;
        RefuseConversion(aValue, aColumn, "true or false");
    }
    bool ok = false;
    const qlonglong v = aValue.toLongLong(&ok);
    if (!ok || (v != 0 && v != 1)) RefuseConversion(aValue, aColumn, "true or false");
    return v != 0;
}

// ("TX", "C") raises "TX.SetValue : Column C is read-only".
void RefuseReadOnlyColumn(const QString& aClassName, const char* aColumn)
{
    throw Exception(Format("%s.%s : Column %s is read-only", {aClassName, "SetValue", QString::fromLatin1(aColumn)}));
}

void RefuseColumnIndex(const QString& aClassName, const char* aMethod, int aColumn)
{
    throw Exception(Format("%s.%s : No column %d", {aClassName, QString::fromLatin1(aMethod), aColumn}));
}
