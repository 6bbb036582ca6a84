/*
 * Turns a TRunInput into the lines of the model's keyword input file, section by section. It also
 * gives the output path, the files the model will read, and, when asked, the stored columns behind
 * each line. Lines builds one formatter, and Make writes the header, sections 0 to 10 and the
 * closing lines in a fixed order into FOutputList through the Add helpers. Stored values pass
 * through Checked or CheckedFlag, which refuse a null in the windows' words and, when recording,
 * queue the column name that NoteLineColumns files under the line just added. Section 2 sets
 * NumSeg and section 3 reads it, so that order must hold.
 */
#include "TRunInputFormatter.h"

#include "AnsiText.h"
#include "FileUtils.h"
#include "TCollectionGenerator.h"
#include "TInputFieldNames.h"
#include "TKORAInterface.h"
#include "TRunFiles.h"
#include "TTableSupport.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>


using TCollectionGenerator::FormatDateDMY;
using TCollectionGenerator::PATDateToDateTime;

namespace {

// A separator of 96 characters: one "*" that starts a comment line, then 95 dashes.
const QString kDash = QStringLiteral("*") + QString(95, QLatin1Char('-'));
// The start of a continuation line: 53 blanks, then the "!" that opens a comment, so the extra
// text lines up under the comment of the value line above it.
const QString kMoreValues = QString(53, QLatin1Char(' ')) + QStringLiteral("! ");

// Lateral entry models of LATERALENTRYMODEL.
constexpr int kModelMACRO = 2;
// Keys of the lateral entry model's reference row, compared with LateralEntryModel.Key in sections
// 3 and 8. The hydrology constants below are compared with HydrologyType.Key and with the water
// layer's HYDROLOGYTYPEID.
constexpr int kModelPRZM = 3;
constexpr int kHydrologyPond = 1;
constexpr int kHydrologyWatercourse = 2;
constexpr int kHydrologyConstant = 3;

// A location name stored before saving checked it ("!", a keyword as its first
// word) would reach the model cut or misread: the saving's rule refuses it here too.
void CheckLocationName(int aRunID, const QString& aName)
{
    // The shared check raises its own error type. It is turned into an Exception that names the
    // run, so a batch shows which run's location is refused.
    try {
        CheckInputFileName(Format("location name \"%s\"", {aName}).toUtf8().constData(), QString(), aName);
    } catch (const EDACStateValueError& e) {
        throw Exception(Format("The input file of run %d cannot be written: %s", {aRunID, e.Message()}));
    }
}

// The mantissa-and-exponent form with aDigits significant digits: "1.5E-7".
QString ScientificText(double aValue, int aDigits)
{
    // Example: 1.5e-7 with 3 digits prints "1.50E-07"; the trailing zero is trimmed and the
    // exponent rewritten, which gives "1.5E-7".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*E", aDigits - 1, aValue);
    QString text = QString::fromLatin1(buffer);
    const qsizetype e = text.indexOf(QLatin1Char('E'));
    QString mantissa = text.left(e);
    int exponent = text.mid(e + 1).toInt();
    // Zeros are trimmed only after a point. At one digit the mantissa has no point ("0E+00"), and
    // without this guard trimming would leave an empty mantissa.
    if (mantissa.contains(QLatin1Char('.'))) {
        while (mantissa.endsWith(QLatin1Char('0'))) mantissa.chop(1);
        if (mantissa.endsWith(QLatin1Char('.'))) mantissa.chop(1);
    }
    // The exponent loses its "+" and its leading zeros: "E+07" becomes "E7" and "E-05" becomes
    // "E-5". This saves up to three characters in a narrow field.
    return mantissa + QLatin1Char('E') + (exponent < 0 ? QStringLiteral("-") : QString()) + QString::number(std::abs(exponent));
}

QString WithPoint(const QString& aText)
{
    // Makes a number read as a real: "12" becomes "12.", while "1.5" and "1E-5" stay as they are.
    return aText.contains(QLatin1Char('.')) || aText.contains(QLatin1Char('E')) ? aText : aText + QLatin1Char('.');
}

QString ReplaceFirst(const QString& aText, const QString& aFrom, const QString& aTo)
{
    // With no match the text comes back unchanged, so a file name without the marker names the
    // same file.
    const qsizetype at = aText.indexOf(aFrom);
    if (at < 0) return aText;
    QString result = aText;
    return result.replace(at, aFrom.size(), aTo);
}

// ReplaceFirst within the last aCount characters of aText.
QString ReplaceFirstInLast(const QString& aText, int aCount, const QString& aFrom, const QString& aTo)
{
    // The tail is changed on its own, and its first occurrence in the whole text is then replaced
    // by the changed tail. Example: "x-C1/a-C1.p2t" with aCount 8 has the tail "a-C1.p2t" and
    // gives "x-C1/a-C2.p2t", leaving the folder's "-C1" untouched.
    const QString tail = aText.right(aCount);
    return ReplaceFirst(aText, tail, ReplaceFirst(tail, aFrom, aTo));
}

// The parent's marker "_p" of a MACRO file name is the last one, just before the extension:
// "D4_pond_p.m2t" gives "D4_pond_m.m2t". Only an "_p" that lies wholly within the last aCount
// characters counts.
QString ReplaceLastInLast(const QString& aText, qsizetype aCount, const QString& aFrom, const QString& aTo)
{
    // An "_p" that starts before the last aCount characters is left alone. With aCount 4,
    // "a_p.m2t" keeps its "_p", because it starts at index 1, which is below 7 − 4 = 3.
    const qsizetype at = aText.lastIndexOf(aFrom);
    if (at < 0 || at < aText.size() - aCount) return aText;
    QString result = aText;
    return result.replace(at, aFrom.size(), aTo);
}

// FixWidth's field appended to aLine: a line of several fields is made without a copy per field
void AppendFixWidth(QString& aLine, QStringView aText, int aWidth)
{
    // A text longer than the field keeps its first aWidth − 1 characters and gets no padding. For
    // example, a 30-character caption in a field of 26 keeps 25, which matches the "[1|25
    // characters]" limit in the comments.
    if (aText.size() > aWidth) {
        aLine += aText.left(aWidth - 1);
        return;
    }
    // The end is taken before appending, so the resize pads the field to exactly aWidth. A text of
    // exactly aWidth characters gets no blank after it.
    const qsizetype end = aLine.size() + aWidth;
    aLine += aText;
    aLine.resize(end, QLatin1Char(' '));
}

bool HasDirectory(const QString& aPath)
{
    // A file name counts as a path when it holds either separator, because stored names may use
    // "/" or "\".
    return aPath.contains(QLatin1Char('/')) || aPath.contains(QLatin1Char('\\'));
}


}  // namespace

// Keeps the input for the Write methods. aRecordColumns turns on collecting, per line, the stored
// columns that line's values came from.
TRunInputFormatter::TRunInputFormatter(const TRunInput& aInput, bool aRecordColumns) : FIn(aInput), FRecordColumns(aRecordColumns) {}

// Files the columns queued since the previous line under the last line of FOutputList. The queue
// is then emptied for the next line.
void TRunInputFormatter::NoteLineColumns()
{
    // the values of a line are read (and checked) before the line is added
    FLineColumns.resize(FOutputList.size() - 1);
    // The resize first gives every earlier line that had no checked value an empty entry, so each
    // entry's index is the index of its line.
    FLineColumns.append(FPendingColumns);
    FPendingColumns.clear();
}

// The field form of AppendFixWidth, for headers and captions built from several fields.
QString TRunInputFormatter::FixWidth(const QString& aText, int aWidth)
{
    QString field;
    AppendFixWidth(field, aText, aWidth);
    return field;
}

// First tries the general form of the value. If that is too long, it tries from 14 significant
// digits down, each time taking the shorter of the general and scientific forms. This keeps the
// most digits that still fit aMaxLength.
QString TRunInputFormatter::FitNumber(double aValue, int aMaxLength, bool aAppendPoint)
{
    const auto finish = [aAppendPoint](const QString& aText) { return aAppendPoint ? WithPoint(aText) : aText; };
    QString text = finish(FloatToStrGeneral(aValue));
    // A value that fits, or one that is not finite, is returned in its general form without
    // searching.
    if (text.size() <= aMaxLength || !std::isfinite(aValue)) return text;
    // Example: 1.23456e-7 with a maximum of 9 characters. At 6 digits, ScientificText gives
    // "1.23456E-7" (10 characters); at 5 digits it gives "1.2346E-7" (9 characters), which fits.
    for (int digits = 14; digits >= 1; --digits) {
        const QString general = finish(FloatToStrGeneral(aValue, digits));
        const QString scientific = ScientificText(aValue, digits);
        const QString& shorter = scientific.size() < general.size() ? scientific : general;
        if (shorter.size() <= aMaxLength) return shorter;
    }
    // Only reached when even one digit does not fit. The one-digit scientific form is returned
    // even if it is longer than aMaxLength.
    return ScientificText(aValue, 1);
}

// The number gets aWidth − 1 characters and always carries a point or exponent. For example, 5 in
// a field of 10 becomes "5." followed by eight blanks.
QString TRunInputFormatter::FloatField(double aValue, int aWidth)
{
    // one place stays blank, so the model always finds where the number ends
    return FixWidth(FitNumber(aValue, aWidth - 1, true), aWidth);
}

QString TRunInputFormatter::IntField(int aValue, int aWidth)
{
    // An integer is never cut, because a cut one would change its value. When it fills or
    // overflows the field, one blank follows it: 123456 in a field of 4 becomes "123456 ".
    const QString text = QString::number(aValue);
    return text.size() >= aWidth ? text + QLatin1Char(' ') : text.leftJustified(aWidth, QLatin1Char(' '));
}

// A plug-in value shorter than the field is written exactly as stored. A longer one is parsed and
// refitted with FitNumber.
QString TRunInputFormatter::NumberTextField(const QString& aText, int aWidth)
{
    if (aText.size() < aWidth) return aText.leftJustified(aWidth, QLatin1Char(' '));
    bool ok = false;
    const double value = aText.trimmed().toDouble(&ok);
    // A null QString marks text that is not a finite number. PlugInNumber tells this apart from a
    // valid field by isNull.
    if (!ok || !std::isfinite(value)) return QString();
    // cutting the text could drop the exponent: the value would change by powers of ten
    return FitNumber(value, aWidth - 1, false).leftJustified(aWidth, QLatin1Char(' '));
}

// Writes the drift deposition in the Loadings table with five significant digits and a three-digit
// exponent, right-aligned in 10 characters.
QString TRunInputFormatter::DriftText(double aValue)
{
    // A non-finite value is left to Format, which the fast path below cannot copy.
    if (!std::isfinite(aValue)) return Format("%10.5e", {aValue});
    // Format's "%10.5e" (five digits, at least three in the exponent) without parsing the format on
    // every application row; printf rounds as exactly as Format does
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4E", aValue);
    QString text = QString::fromLatin1(buffer);
    // The exponent is padded to three digits after its sign. For example, "1.3850E-05" has two
    // exponent digits, so a "0" is inserted and it becomes "1.3850E-005".
    const qsizetype e = text.indexOf(QLatin1Char('E'));
    while (text.size() - e - 2 < 3) text.insert(e + 2, QLatin1Char('0'));
    return text.rightJustified(10, QLatin1Char(' '));
}

void TRunInputFormatter::AddDashLine()
{
    AddLine(kDash);
}

// Puts aValue after aIndent blanks in a column of at least 12 characters, then the comment. For
// example, indent 4 and value "0.5" start the comment at column 16. A longer value pushes the
// comment right with no blank between them.
void TRunInputFormatter::AddIndentedLine(int aIndent, const QString& aValue, const QString& aComment)
{
    // most lines of the file are made here: one allocation each
    const qsizetype valueEnd = aIndent + std::max<qsizetype>(aValue.size(), 12);
    // The capacity is reserved for the whole line, so the pads and appends below do not
    // reallocate.
    QString line;
    line.reserve(valueEnd + aComment.size());
    line.resize(aIndent, QLatin1Char(' '));
    line += aValue;
    line.resize(valueEnd, QLatin1Char(' '));
    line += aComment;
    AddLine(line);
}

void TRunInputFormatter::AddValueLine(const QString& aValue, const QString& aComment)
{
    AddIndentedLine(0, aValue, aComment);
}

void TRunInputFormatter::AddIndentedWidthLine(int aIndent, int aWidth, const QString& aValue, const QString& aComment)
{
    // a path that fills its field still gets a blank before the keyword
    const QString value = aValue.size() >= aWidth ? aValue + QLatin1Char(' ') : aValue.leftJustified(aWidth, QLatin1Char(' '));
    // The value is padded to aWidth, and a value that fills or exceeds the field gets one blank,
    // so the keyword never runs into a path.
    AddLine(QString(aIndent, QLatin1Char(' ')) + value + aComment);
}

// A section heading between two dash lines: a blank line, the "* Section n: title" line and a star
// line.
void TRunInputFormatter::WriteSectionBanner(const QString& aNumber, const QString& aTitle)
{
    AddDashLine();
    AddLine(QString());
    AddLine(QStringLiteral("* Section ") + aNumber + QStringLiteral(": ") + aTitle);
    AddStarLine();
    AddDashLine();
}

// Refuses a null stored value. The message uses aWhat if given, else the column's label from
// TInputFieldNames, else the raw column name. It names the row and the place where the user can
// set the value, and uses "is not set" for a check box.
void TRunInputFormatter::RaiseNotSet(const char* aColumn, const QString& aWhat) const
{
    // a number that is not set would reach the model as a meaningless value
    const QString column = QString::fromLatin1(aColumn);
    // A column missing from TInputFieldNames has an empty What and Where, so the message falls
    // back to the column name and shows no place.
    const TInputFieldNames::TField field = TInputFieldNames::Field(column);
    const QString what = !aWhat.isEmpty() ? aWhat : !field.What.isEmpty() ? field.What : column;
    // a value of another table: the row it was read from, as its editor lists it
    const auto under = [&field](const QString& aRow) -> QString { return aRow + QStringLiteral(", ") + field.Where; };
    // For the water layer, location, sediment, building blocks and application schemes, the
    // editor's caption is prefixed with the row the value came from. For example, "water layer D1
    // ditch, " comes before the caption.
    QString where = field.Where;
    if (!where.isEmpty()) {
        if (field.Table == QLatin1String("WATERLAYER") && !FIn.WaterLayers.isEmpty())
            where = under(QStringLiteral("water layer ") + FIn.WaterLayers.first().CAPTION());
        else if (field.Table == QLatin1String("LOCATIONS"))
            where = under(QStringLiteral("location ") + FIn.Location.CAPTION());
        else if (field.Table == QLatin1String("SEDIMENTXBUILDINGBLOCK"))
            where = under(QStringLiteral("sediment ") + FIn.Sediment.CAPTION());
        else if (field.Table == QLatin1String("BUILDINGBLOCKS"))
            where = under(QStringLiteral("building blocks of sediment ") + FIn.Sediment.CAPTION());
        else if (field.Table == QLatin1String("ABSOLUTEAPPLICATIONS"))
            where = under(QStringLiteral("application scheme ") + FIn.Scheme.CAPTION());
    }
    // The check box wording is taken from the field's Flag.
    QString said = Format("%s %s", {what, field.Flag ? "is not set" : "is empty"});
    if (!where.isEmpty()) said += QStringLiteral(" (") + where + QLatin1Char(')');
    // the message is the user's, in the words of the windows; the status files also name the column
    throw EInputValueNotSet(Format("The input file of run %d cannot be written: %s", {FIn.RunID, said}), column,
                            Format("Run %d: %s [%s]", {FIn.RunID, said, column}));
}

// Each stored real passes through here. When recording, the column is queued before the null
// check, so it is queued even when the value is refused.
double TRunInputFormatter::Checked(double aValue, const char* aColumn) const
{
    if (FRecordColumns) FPendingColumns << QString::fromLatin1(aColumn);
    if (IsNullDouble(aValue)) RaiseNotSet(aColumn);
    return aValue;
}

int TRunInputFormatter::Checked(int aValue, const char* aColumn) const
{
    if (FRecordColumns) FPendingColumns << QString::fromLatin1(aColumn);
    if (IsNullInteger(aValue)) RaiseNotSet(aColumn);
    return aValue;
}

bool TRunInputFormatter::CheckedFlag(bool aValue, bool aIsNull, const char* aColumn) const
{
    // a flag that is not set would reach the model as "No"
    if (aIsNull) RaiseNotSet(aColumn);
    // Unlike Checked, a flag's column is queued only after its null check has passed. The returned
    // bool is the stored value.
    if (FRecordColumns) FPendingColumns << QString::fromLatin1(aColumn);
    return aValue;
}

// The substance plug-in gives its values as text. Each one becomes a 12-wide field, and text that
// does not parse as a finite number refuses the file, naming the keyword and the text.
QString TRunInputFormatter::PlugInNumber(const QString& aText, const QString& aKeyword) const
{
    const QString field = NumberTextField(aText, 12);
    if (field.isNull())
        throw Exception(Format("The input file of run %d cannot be written: %s from the substance database is not a number: \"%s\"",
                               {FIn.RunID, aKeyword, aText}));
    return field;
}

const TReferenceRow& TRunInputFormatter::Need(const TReferenceRow& aRow) const
{
    // an unknown key of a reference table, on a line that needs its row
    KAVELO_ASSERT(aRow.Found, Format("Tdc%s: no row with %s=%d", {aRow.Table, aRow.KeyColumn, aRow.Key}));
    // Returns the row itself, so a caller can read both its Caption and its Key.
    return aRow;
}

// Builds one formatter per call, because NumSeg, the output list and the column record are filled
// once by Make.
TRunInputLines TRunInputFormatter::Lines(const TRunInput& aInput, bool aRecordColumns)
{
    TRunInputFormatter f(aInput, aRecordColumns);
    return f.Make();
}

// Checks the location name before any line is built, then writes the parts in file order. The
// output path is the run's ".txw" file in the run folder of the project's path.
TRunInputLines TRunInputFormatter::Make()
{
    CheckLocationName(FIn.RunID, FIn.Location.CAPTION());
    TRunInputLines result;
    result.OutputPath = TRunFiles::RunFileIn(TRunFiles::RunDirOf(FIn.Project.PATH()), FIn.RunID, QStringLiteral(".txw"));
    WriteHeader();
    WriteSection0();
    WriteSection1();
    WriteSection2();
    WriteSection3();
    WriteSection4();
    WriteSection5();
    WriteSection6();
    WriteSection7();
    WriteSection8();
    WriteSection9();
    WriteSection10();
    WriteClosingLines();
    // The lines, column lists and model files are moved out, so the formatter is used once.
    result.Lines = std::move(FOutputList);
    if (FRecordColumns) {
        // Lines added after the last line that had columns still get an empty entry, so there is
        // one column list per line.
        FLineColumns.resize(result.Lines.size());
        result.LineColumns = std::move(FLineColumns);
    }
    result.ModelReadFiles = std::move(FModelReadFiles);
    return result;
}

// A fixed header and the list of section titles. No stored value is read here.
void TRunInputFormatter::WriteHeader()
{
    AddDashLine();
    AddLine(QStringLiteral("* Input file for KAVELO"));
    AddStarLine();
    AddLine(QStringLiteral("* This file is intended to be used by expert users."));
    AddStarLine();
    AddLine(QStringLiteral("* E-mail: kavelo@example.org"));
    AddDashLine();
    AddLine(QStringLiteral("* (c) Velderwerk"));
    AddStarLine();
    AddLine(QString());
    for (const char* line : {"* Section 0: Run identification", "* Section 1: Control", "* Section 2: Waterbody", "* Section 3: Hydrology",
                             "* Section 4: Sediment", "* Section 5: Weather", "* Section 6: Temperature", "* Section 7: Substance",
                             "* Section 8: Loadings", "* Section 9: Initial and boundary conditions for mass balance equations",
                             "* Section 10: Output control"})
        AddLine(QString::fromLatin1(line));
    AddLine(QString());
    AddLine(QStringLiteral("* This input file considers the current scenario. Input that is not needed for"));
    AddLine(QStringLiteral("* this scenario is omitted. For a description of the full input file, see the"));
    AddLine(QStringLiteral("* user manual for the FOCUS & ascii version or in your KAVELO download package."));
    AddLine(QString());
    AddDashLine();
}

// Names the run's parts in 26-wide fields, so each name keeps at most 25 characters. Only the
// first water layer's caption is used.
void TRunInputFormatter::WriteSection0()
{
    WriteSectionBanner(QStringLiteral("0"), QStringLiteral("Run identification"));
    AddLine(QString());
    AddValueLine(FixWidth(FIn.Location.CAPTION(), 26), QStringLiteral("Location          ! Name of the location [1|25 characters]"));
    AddValueLine(FixWidth(FIn.WaterLayers.first().CAPTION(), 26), QStringLiteral("WaterbodyID       ! ID of the water body [1|25 characters]"));
    AddValueLine(FixWidth(FIn.Crop.DIR_NAME(), 26), QStringLiteral("CropName          ! Name of the crop [1|25 characters]"));
    AddValueLine(FixWidth(FIn.Sediment.CAPTION(), 26), QStringLiteral("SedimentTypeID    ! Name of sediment type [1|25 characters]"));
    AddValueLine(FixWidth(FIn.SubstanceCode, 26),
                 QStringLiteral("SubstanceName     ! Name of parent substance [1|25 characters]"));
    // The application scheme name is written as a fixed text, not from the run's scheme.
    AddLine(QStringLiteral("FOCUS_EXAMPLE             ApplicationScheme ! Name of the application scheme [1|25 characters]"));
    AddLine(QString());
    AddLine(QString());
    AddDashLine();
}

// Control section: data folder, hydrology and temperature file names, simulation period, options
// for input and hydrology, and time steps.
void TRunInputFormatter::WriteSection1()
{
    WriteSectionBanner(QStringLiteral("1"), QStringLiteral("Control"));
    AddLine(QString());
    AddValueLine(QStringLiteral("FOCUS"), QStringLiteral("CallingProgram        ! Release type of scenario [FOCUS]"));
    AddValueLine(QStringLiteral("6.6.4"), QStringLiteral("CallingProgramVersion ! Version numbers for model, interface and database,"));
    AddValueLine(QString(), QStringLiteral("                      ! respectively"));
    AddLine(QString());
    AddLine(QStringLiteral("   * If CallingProgram is 'FOCUS',then specify path and file name for intermediate data files"));
    // The data folder is padded to 30 characters. A longer path is written whole with a blank
    // after it.
    AddIndentedWidthLine(3, 30, FIn.DataDir, QStringLiteral("DirData ! Path and directory for data files"));
    // The hydrology file name is the location caption and the crop folder name joined by "_".
    AddIndentedWidthLine(3, 33, FIn.Location.CAPTION() + QLatin1Char('_') + FIn.Crop.DIR_NAME(),
                         QStringLiteral("HydFile ! Name of .hyd file with hydrology of waterbody"));
    // Backslashes become slashes first, so that QFileInfo finds the base name on every platform.
    // For example, "D1\meteo.met" gives "meteo".
    AddIndentedWidthLine(3, 33, QFileInfo(QString(FIn.Location.METEOFILENAME()).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName(),
                         QStringLiteral("TemFile ! Name of .tem file with temperature of waterbody"));
    AddLine(QString());
    AddValueLine(FormatDateDMY(Run().STARTDATE()), QStringLiteral("TimStart   ! Start date of simulation [01-Jan-1900 \u2013 31-Dec-9999]"));
    AddValueLine(FormatDateDMY(Run().ENDDATE()), QStringLiteral("TimEnd     ! End date of simulation [01-Jan-1900 \u2013 31-Dec-9999]"));
    AddLine(QString());
    // The caption of the loading hour/day row. Need refuses the file when the run's key has no
    // row.
    AddValueLine(FixWidth(Need(FIn.LoadingHourDay).Caption, 12),
                 QStringLiteral("OptInp     ! Option for hourly or daily input data of lateral entries [Hourly, Daily]"));
    AddLine(QString());
    for (const char* line : {"* OptHyd: options for hydrology simulation", "* Only      Simulate only hydrology",
                             "* OnLine    Simulate hydrology and substance",
                             "* OffLine   Assumption hydrology has been simulated, runID.hyd file must be present",
                             "* Automatic KAVELO checks if hydrology file (runID.hyd) exists; so, hydrology", "*           simulation is skipped"})
        AddLine(QString::fromLatin1(line));
    AddValueLine(FixWidth(Need(FIn.HydrologyOption).Caption, 12),
                 QStringLiteral("OptHyd     ! Option selected for hydrology simulation"));
    AddLine(QStringLiteral("                       ! [Only, OnLine, OffLine, Automatic]"));
    AddLine(QString());
    // The run's hydrology time step. A null value refuses the file with the label of this column.
    AddValueLine(FloatField(Checked(Run().TIMESTEPHYDROLOGY(), "RUNS.TIMESTEPHYDROLOGY")), QStringLiteral("TimStpHyd (s)    ! Calculation time step for hydrology [0.001|3600]"));
    AddLine(QString());
    for (const char* line : {"* OptTem: options for temperature simulation", "* Only      Simulate only temperature",
                             "* OnLine    Simulate temperature and substance",
                             "* OffLine   Assumption temperature has been simulated, runID.tem file must be present",
                             "* Automatic KAVELO checks if the temperature file (runID.tem) exists; so, temperature",
                             "*           simulation is skipped"})
        AddLine(QString::fromLatin1(line));
    AddValueLine(QStringLiteral("Automatic"), QStringLiteral("OptTem    ! Option selected for temperature simulation"));
    AddLine(QStringLiteral("                       ! [Only, OnLine, OffLine, Automatic, ExtModel]"));
    AddLine(QString());
    // The time step row is kept, because its Key selects which pair of time step lines is written
    // below.
    const TReferenceRow& timStp = Need(FIn.TimeStep);
    AddValueLine(FixWidth(timStp.Caption, 12),
                 QStringLiteral("OptTimStp                ! Time step substance simulation options (Input, Calc)"));
    // A set relax flag turns the stability check off, so true writes "No" and false writes "Yes".
    // The sediment flag below follows the same rule.
    if (CheckedFlag(Run().RELAXWATERLAYER(), Run().RELAXWATERLAYERIsNull(), "RUNS.RELAXWATERLAYER"))
        AddValueLine(QStringLiteral("No"), QStringLiteral("OptCalcStabilityWater   ! Option for check of stability of the numerical solution for"));
    else
        AddValueLine(QStringLiteral("Yes"), QStringLiteral("OptCalcStabilityWater    ! Option for check of stability of the numerical solution for"));
    AddLine(QStringLiteral("                                     ! the water layer"));
    AddValueLine(CheckedFlag(Run().RELAXSEDIMENT(), Run().RELAXSEDIMENTIsNull(), "RUNS.RELAXSEDIMENT") ? QStringLiteral("No") : QStringLiteral("Yes"),
                 QStringLiteral("OptCalcStabilitySediment ! Option for check of stability of the numerical solution for"));
    AddLine(QStringLiteral("                                     ! the sediment [Yes, No]"));
    AddLine(QStringLiteral("                                     ! Yes = Full check on stability"));
    AddLine(QStringLiteral("                                     ! No = Check on positivity"));
    AddLine(QString());
    // Key 2 takes the lines headed 'Input'. Any other key writes the 'Calc' lines, which read the
    // same two stored columns but name them as maxima.
    if (timStp.Key == 2) {
        AddIndentedLine(4, QStringLiteral("* If OptTimStp is 'Input' then specify"));
        AddIndentedLine(4, FloatField(Checked(Run().TIMSTPWAT(), "RUNS.TIMSTPWAT")), QStringLiteral("TimStpWat (s) ! Calculation time step in water layer [0.001|3600]"));
        AddIndentedLine(4, FloatField(Checked(Run().TIMESTEPSEDIMENT(), "RUNS.TIMESTEPSEDIMENT")), QStringLiteral("TimStpSed (s) ! Calculation time step in sediment [0.001|3600]"));
    } else {
        AddIndentedLine(4, QStringLiteral("* If OptTimStp is 'Calc' then specify"));
        AddIndentedLine(4, FloatField(Checked(Run().TIMSTPWAT(), "RUNS.TIMSTPWAT")),
                        QStringLiteral("MaxTimStpWat (s) ! Maximum calculation time step in water layer [0.001|3600]"));
        AddIndentedLine(4, FloatField(Checked(Run().TIMESTEPSEDIMENT(), "RUNS.TIMESTEPSEDIMENT")),
                        QStringLiteral("MaxTimStpSed (s) ! Maximum calculation time step in sediment [0.001|3600]"));
    }
    AddLine(QString());
    AddDashLine();
}

// The WaterBody table has one line per water layer. Section 3 uses the number of segments of its
// last line.
void TRunInputFormatter::WriteSection2()
{
    WriteSectionBanner(QStringLiteral("2"), QStringLiteral("Waterbody"));
    AddLine(QString());
    for (const char* line : {"* WaterBody table: description of waterbody", "* Len           Length [0.05|]", "* NumSeg        Number of segments [1|]",
                             "* WidWatSys     Width of the bottom of water system [0.05|100]",
                             "* SloSidWatSys  Side slope  of the water system [0|10]",
                             "* DepWatDefPer  Water depth defining perimeter for exchange between water layer",
                             "*               and sediment [0|lowest water depth]"})
        AddLine(QString::fromLatin1(line));
    AddLine(QString());
    AddLine(QStringLiteral("table WaterBody"));
    AddLine(FixWidth(QStringLiteral("Len"), 10) + FixWidth(QStringLiteral("NumSeg"), 10) + FixWidth(QStringLiteral("WidWatSys"), 10) +
            FixWidth(QStringLiteral("SloSidWatSys"), 13) + FixWidth(QStringLiteral("DepWatDefPer"), 13));
    AddLine(FixWidth(QStringLiteral("(m)"), 10) + FixWidth(QStringLiteral("(-)"), 10) + FixWidth(QStringLiteral("(m)"), 10) +
            FixWidth(QStringLiteral("(-)"), 13) + FixWidth(QStringLiteral("(m)"), 13));
    // NumSeg is reset, so a formatter with no water layers would leave 0. Each layer overwrites
    // it, so the last layer's count is kept.
    NumSeg = 0;
    for (const TRowWATERLAYER& layer : FIn.WaterLayers) {
        const TRowWATERLAYER* w = &layer;
        AddLine(FloatField(Checked(w->TOTALLENGTH(), "WATERLAYER.TOTALLENGTH"), 10) + IntField(Checked(w->NUMBEROFSEGMENTS(), "WATERLAYER.NUMBEROFSEGMENTS"), 10) + FloatField(Checked(w->BOTTOMWIDTH(), "WATERLAYER.BOTTOMWIDTH"), 10) +
                FloatField(Checked(w->SIDESLOPE(), "WATERLAYER.SIDESLOPE"), 13) + FloatField(Checked(w->HEIGHTEXCHPERIM(), "WATERLAYER.HEIGHTEXCHPERIM"), 13));
        NumSeg = w->NUMBEROFSEGMENTS();
    }
    AddLine(QStringLiteral("end_table"));
    AddLine(QString());
    // The scalar water layer values come from the first layer only.
    const TRowWATERLAYER* w = &FIn.WaterLayers.first();
    AddValueLine(FloatField(Checked(w->CONCSUSPSOLID(), "WATERLAYER.CONCSUSPSOLID")), QStringLiteral("ConSus (g.m-3)       ! Concentration of suspended solids [0|100000]"));
    AddValueLine(FloatField(Checked(w->RATIOORGANICMATSUSPSOLID(), "WATERLAYER.RATIOORGANICMATSUSPSOLID")),
                 QStringLiteral("CntOmSusSol (g.g-1)  ! Mass ratio of organic matter in suspended solids [0|1]"));
    AddValueLine(FloatField(Checked(w->DRYWEIGHTMACROPHYTES(), "WATERLAYER.DRYWEIGHTMACROPHYTES")),
                 QStringLiteral("AmaMphWatLay (g.m-2) ! Dry mass of macrophyte biomass per m2 bottom [0|1000]"));
    AddLine(QString());
    AddDashLine();
}

// Hydrology section. Sub-sections 3a to 3d are always written, but only the ones that match the
// hydrology type get values.
void TRunInputFormatter::WriteSection3()
{
    const TRowWATERLAYER* w = &FIn.WaterLayers.first();
    const TReferenceRow& hydrologyType = Need(FIn.HydrologyType);
    const int typeID = static_cast<int>(hydrologyType.Key);
    // Need runs here for every hydrology type. An unknown dispersion key therefore refuses the
    // file even for a pond or constant flow, which never print its caption.
    const QString dispersionCaption = FixWidth(Need(FIn.Dispersion).Caption, 12);
    const auto writeInputDispersion = [&] {
        // The dispersion coefficient is written only for OPTDIS 1, the lines headed 'Input'.
        if (w->OPTDIS() != 1) return;
        AddIndentedLine(8, QStringLiteral("* If OptDis is 'Input' then specify"));
        AddIndentedLine(8, FloatField(Checked(w->COFDISPHSINP(), "WATERLAYER.COFDISPHSINP")), QStringLiteral("CofDisPhsInp (m2.d-1) ! Dispersion coefficient  [0|1e6]"));
    };
    AddDashLine();
    AddLine(QString());
    AddLine(QStringLiteral("* Section  3: Hydrology: general"));
    AddLine(QStringLiteral("*   Section 3a: General"));
    AddDashLine();
    AddLine(QString());
    // A pond or watercourse is transient flow. Only a watercourse writes the dispersion option.
    if (typeID != kHydrologyConstant) {
        AddLine(QStringLiteral("Transient           OptFloWat             ! Option for water flow (Constant, Transient)"));
        AddIndentedLine(4, QStringLiteral("* If OptFloWat is 'Transient' then specify"));
        AddIndentedLine(4, FixWidth(hydrologyType.Caption, 12), QStringLiteral("OptWaterSystemType  ! Water system type [Pond, WaterCourse]"));
        if (typeID == kHydrologyWatercourse) {
            AddIndentedLine(4, QStringLiteral("* If OptWaterSystemType is 'WaterCourse' then specify"));
            AddIndentedLine(4, dispersionCaption, QStringLiteral("OptDis   ! Dispersion calculation method [Input, Fischer]"));
            AddLine(QString());
            writeInputDispersion();
        }
    } else {
        AddLine(QStringLiteral("Constant           OptFloWat             ! Option for water flow [Constant, SimpleDitch, Transient, InfiltrationPond]"));
        // A constant flow over more than one segment also needs the dispersion option. With a
        // single segment it is left out.
        if (NumSeg > 1) {
            AddIndentedLine(4, QStringLiteral("* If OptWaterSystemType is 'WaterCourse' or"));
            AddIndentedLine(4, QStringLiteral("* (OptFloWat is \u2018Constant\u2019 and NumSeg > 1) then specify"));
            AddIndentedLine(4, dispersionCaption, QStringLiteral("OptDis   ! Dispersion calculation method [Input, Fischer]"));
            AddLine(QString());
            writeInputDispersion();
        }
    }
    AddLine(QString());
    AddDashLine();

    AddLine(QStringLiteral("* Section 3b: Constant water flow"));
    AddStarLine();
    AddLine(QStringLiteral("* If OptFloWat is 'Constant'"));
    AddDashLine();
    // The water depth and velocity are read only for constant flow, so a pond or watercourse run
    // may leave them null.
    if (typeID == kHydrologyConstant) {
        AddValueLine(FloatField(Checked(w->HTCONSTWATERHEIGHT(), "WATERLAYER.HTCONSTWATERHEIGHT")), QStringLiteral("DepWat (m)           ! Water depth [0.001|10]"));
        AddValueLine(FloatField(Checked(w->HTCONSTFLOWVELOCITY(), "WATERLAYER.HTCONSTFLOWVELOCITY")), QStringLiteral("VelWatFlwBas (m.d-1) ! Flow velocity [-1e5|1e5]"));
    }
    AddLine(QString());
    AddDashLine();

    AddLine(QStringLiteral("* Section 3c: Variable water flow: pond"));
    AddStarLine();
    AddLine(QStringLiteral("* If OptFloWat is 'Transient' and OptWaterSystemType is 'Pond'"));
    AddDashLine();
    // The pond values are required only for a pond.
    if (typeID == kHydrologyPond) {
        AddValueLine(FloatField(Checked(w->HTPONDAREA(), "WATERLAYER.HTPONDAREA")),
                     QStringLiteral("AreaSurPndInp (ha)  ! Size of surrounding area discharging excss water into the pond"));
        AddLine(QStringLiteral("                               ! [0|100]"));
        AddValueLine(FloatField(Checked(w->HTPONDBASEFLOW(), "WATERLAYER.HTPONDBASEFLOW")), QStringLiteral("QBasPndInp (m3.d-1) ! Base flow, i.e. inflow into pond [0|50]"));
        AddValueLine(FloatField(Checked(w->HTPONDWEIRHEIGHT(), "WATERLAYER.HTPONDWEIRHEIGHT")), QStringLiteral("HgtCrePnd (m)       ! Height of the weir crest at outflow [0.1|5]"));
        AddValueLine(FloatField(Checked(w->HTPONDWEIRWIDTH(), "WATERLAYER.HTPONDWEIRWIDTH")), QStringLiteral("WidCrePnd (m)       ! Width of the weir crest at outflow [0.01|10]"));
        AddLine(QString());
        // The eroding area is written only when PRZM feeds the pond.
        if (Need(FIn.LateralEntryModel).Key == kModelPRZM) {
            AddIndentedLine(4, QStringLiteral("* If application option OptLoa is 'PRZM' then specify"));
            AddIndentedLine(4, FloatField(Checked(w->HTPONDAREAEROSION(), "WATERLAYER.HTPONDAREAEROSION")),
                            QStringLiteral("AreaErsSurPndInp (ha)  ! Size of the eroding area around the pond [0|100]"));
        }
    }
    AddLine(QString());
    AddDashLine();

    AddLine(QStringLiteral("* Section 3d: Variable water flow: watercourse"));
    AddStarLine();
    AddLine(QStringLiteral("* If OptFloWat is 'Transient' and OptWaterSystemType is 'WaterCourse'"));
    AddDashLine();
    // The representative channel values are required only for a watercourse.
    if (typeID == kHydrologyWatercourse) {
        AddValueLine(FloatField(Checked(w->HTWCUPSTREAMAREAWC(), "WATERLAYER.HTWCUPSTREAMAREAWC")), QStringLiteral("AreaUpsWatCrsInp (ha)  ! Area of upstream catchment [0|1e4]"));
        AddValueLine(FloatField(Checked(w->HTWCBASEFLOWWC(), "WATERLAYER.HTWCBASEFLOWWC")), QStringLiteral("QBasWatCrsInp (m3.d-1) ! Base flow from upstream catchment [0|1e4]"));
        AddValueLine(FloatField(Checked(w->HTWCBOTTOMSLOPERC(), "WATERLAYER.HTWCBOTTOMSLOPERC")), QStringLiteral("SloBotRepCha (-)       ! Slope bottom representative channel [0|0.01]"));
        AddValueLine(FloatField(Checked(w->HTWCWEIRHEIGHTRC(), "WATERLAYER.HTWCWEIRHEIGHTRC")), QStringLiteral("HgtCreRepCha (m)       ! Height of the weir crest [0.01|5]"));
        AddValueLine(FloatField(Checked(w->HTWCWEIRWIDTHRC(), "WATERLAYER.HTWCWEIRWIDTHRC")), QStringLiteral("WidCreRepCha (m)       ! Width of the weir crest [0.01|10]"));
        AddValueLine(FloatField(Checked(w->HTWCLENGTHRC(), "WATERLAYER.HTWCLENGTHRC")), QStringLiteral("LenRepCha (m)          ! Length representative channel [10|2000]"));
        AddValueLine(FloatField(Checked(w->HTWCBOTTOMWIDTHRC(), "WATERLAYER.HTWCBOTTOMWIDTHRC")), QStringLiteral("WidBotRepCha (m)       ! Width bottom representative channel [0.1 - 10]"));
        AddValueLine(FloatField(Checked(w->HTWCKMANNING(), "WATERLAYER.HTWCKMANNING")),
                     QStringLiteral("CofRghRef (s-1)        ! Value Manning coefficient for bottom roughness at 1 m"));
        AddLine(QStringLiteral("                                   ! water depth in water body [1|100]"));
        AddValueLine(FloatField(Checked(w->HTWCALPHA(), "WATERLAYER.HTWCALPHA")),
                     QStringLiteral("CofVelHea (m.s-1)      ! Energy coefficient due to non-uniform distribution of "));
        AddLine(QStringLiteral("                                   ! flow velocities in cross section [1.1|1.5]"));
    }
    AddLine(QString());
    AddDashLine();
}

// Sediment section: one profile line and one properties line per horizon, in the order of
// Horizons.
void TRunInputFormatter::WriteSection4()
{
    WriteSectionBanner(QStringLiteral("4"), QStringLiteral("Sediment"));
    AddLine(QString());
    AddLine(QStringLiteral("*SedimentProfile table: thickness and number of segments in horizon"));
    AddLine(QStringLiteral("* ThiHor  Thickness of horizon [0.0001|-]"));
    AddLine(QStringLiteral("* NumSeg  Number of segments in horizon [1|500]"));
    AddLine(QStringLiteral("table SedimentProfile"));
    AddLine(FixWidth(QStringLiteral("ThiHor"), 10) + FixWidth(QStringLiteral("NumSeg"), 10));
    AddLine(FixWidth(QStringLiteral("(m)"), 10));
    const QList<TRowSEDIMENTXBUILDINGBLOCK>& horizons = FIn.Horizons;
    for (const TRowSEDIMENTXBUILDINGBLOCK& h : horizons)
        AddLine(FloatField(Checked(h.THICKNESS(), "SEDIMENTXBUILDINGBLOCK.THICKNESS"), 10) + IntField(Checked(h.NUMBEROFSEGMENTS(), "SEDIMENTXBUILDINGBLOCK.NUMBEROFSEGMENTS"), 10));
    AddLine(QStringLiteral("end_table"));
    AddLine(QString());
    AddValueLine(FixWidth(Need(FIn.SedimentProperties).Caption, 12),
                 QStringLiteral("OptSedProperties   ! Sediment properties for ThetaSat and CofDifRel [Input, Calc]"));
    AddLine(QString());
    for (const char* line : {"* SedimentProperties table: properties for each horizon:", "* Nr        Number horizon [1|500]",
                             "* Rho       Bulk density [10|3000]", "* CntOm     Organic matter mass content [0|1]",
                             "* If OptSedProperties 'Input' then specify ThetaSat and CofDifRel",
                             "* ThetaSat  Saturated water content [0.001|0.999]", "* CofDifRel Relative diffusion coefficient [0|1]"})
        AddLine(QString::fromLatin1(line));
    AddLine(QStringLiteral("table  horizon SedimentProperties"));
    AddLine(FixWidth(QStringLiteral("Nr"), 10) + FixWidth(QStringLiteral("Rho"), 10) + FixWidth(QStringLiteral("CntOm"), 10) +
            FixWidth(QStringLiteral("ThetaSat"), 10) + FixWidth(QStringLiteral("CofDifRel"), 10));
    AddLine(QString(10, QLatin1Char(' ')) + FixWidth(QStringLiteral("(kg.m-3)"), 10) + FixWidth(QStringLiteral("(kg.kg-1)"), 10) +
            FixWidth(QStringLiteral("(m3.m-3)"), 10) + FixWidth(QStringLiteral("(-)"), 10));
    for (int i = 0; i < horizons.size(); ++i) {
        // Each horizon's building block is looked up by its BUILDINGBLOCKID in the map read with
        // the input. Nr counts the horizons from 1.
        const TRowBUILDINGBLOCKS* b = &*FIn.BuildingBlocks.constFind(horizons[i].BUILDINGBLOCKID());
        AddLine(IntField(i + 1, 10) + FloatField(Checked(b->BULKDENSITY(), "BUILDINGBLOCKS.BULKDENSITY"), 10) + FloatField(Checked(b->RATIOORGANICMATTER(), "BUILDINGBLOCKS.RATIOORGANICMATTER"), 10) + FloatField(Checked(b->POROSITY(), "BUILDINGBLOCKS.POROSITY"), 10) +
                FloatField(Checked(b->TORTUOSITY(), "BUILDINGBLOCKS.TORTUOSITY"), 10));
    }
    AddLine(QStringLiteral("end_table"));
    AddLine(QString());
    // The percolation rate comes from the location, not from the sediment.
    AddValueLine(FloatField(Checked(FIn.Location.SEEPAGE(), "LOCATIONS.SEEPAGE")), QStringLiteral("FlwWatSpg (m3.m-2.d-1) ! Percolation rate through the sediment [-0.01|0.01]"));
    AddLine(QString());
    AddLine(QString());
    AddDashLine();
}

// Names the weather file. The model reads it, so it is also recorded among the files the run
// depends on.
void TRunInputFormatter::WriteSection5()
{
    const QString stored = FIn.Location.METEOFILENAME();
    QString meteo = stored;
    // For a locked location, the stored name is put under DriveRoot in one of two folders. Which
    // folder is chosen depends on whether the name holds an "R".
    if (FIn.Location.LOCKED())
        meteo = FIn.DriveRoot +
                (stored.contains(QLatin1Char('R')) ? QStringLiteral("PELKA/PRZM/MET/") : QStringLiteral("PELKA/DATA/D_MET/")) + stored;
    WriteSectionBanner(QStringLiteral("5"), QStringLiteral("Weather section"));
    AddLine(QString());
    // a long path is written whole: a cut one names another file
    const QString field = meteo.size() > 32 ? meteo + QLatin1Char(' ') : FixWidth(meteo, 32);
    // A path longer than 32 characters is written whole with a blank after it, because a cut path
    // would name another file. A shorter one is padded to 32.
    AddValueLine(field, QStringLiteral(" MeteoStation ! Name of file with meteo data (*.met)"));
    FModelReadFiles << meteo;
    AddLine(QString());
    AddLine(QStringLiteral("DailyAir            OptMetInp ! Input data [MonthlyAir, DailyAir]"));
    AddLine(QString());
    AddDashLine();
}

// The temperature section has a heading only, and no values.
void TRunInputFormatter::WriteSection6()
{
    WriteSectionBanner(QStringLiteral("6"), QStringLiteral("Temperature"));
    AddLine(QString());
    AddDashLine();
}

// Substance section: the compound list, the parent–daughter tables for water and sediment, then
// one properties block per compound, with the parent first.
void TRunInputFormatter::WriteSection7()
{
    const QList<TRunInputSubstance>& all = FIn.Compounds;
    const QStringList& waterPairs = FIn.WaterPairs;
    const QStringList& sedimentPairs = FIn.SedimentPairs;
    // Without compounds the whole section is left out, heading included.
    if (all.isEmpty()) return;

    AddDashLine();
    AddLine(QString());
    AddLine(QStringLiteral("* Section  7: Substance"));
    AddLine(QStringLiteral("*   Section 7a: general"));
    AddDashLine();
    AddLine(QString());
    AddLine(QStringLiteral("* Compounds table: first entry is parent, next entries are metabolites [1|15 characters]"));
    AddLine(QStringLiteral("table compounds                      ! List of substances "));
    QStringList codes;
    QList<const QStringList*> infos;
    for (const TRunInputSubstance& s : all) {
        // Each compound's code is its SubstanceCode from the plug-in's lines. The code is also the
        // suffix of its keywords.
        codes << KORAInfoValue(s.Info, QStringLiteral("SubstanceCode"));
        infos << &s.Info;
    }
    for (const QString& code : codes) AddValueLine(code, QString());
    AddLine(QStringLiteral("end_table"));
    AddLine(QString());
    // Writes one parent–daughter table. Each pair text from the plug-in becomes one line, as
    // given.
    const auto pairTable = [this](const char* aTitle, const char* aTable, const QStringList& aPairs) {
        AddLine(QString::fromLatin1(aTitle));
        AddLine(QStringLiteral("* Column 1: fraction formed from parent into daughter [0|]"));
        AddLine(QStringLiteral("* Column 2: name of parent"));
        AddLine(QStringLiteral("* Column 3: name of daughter"));
        AddLine(QString::fromLatin1(aTable));
        for (const QString& pair : aPairs) AddValueLine(pair, QString());
        AddLine(QStringLiteral("end_table"));
        AddLine(QString());
    };
    pairTable("* FraPrtDauWat table: parent-daughter relationships transformation in water", "table FraPrtDauWat (mol.mol-1)", waterPairs);
    pairTable("* FraPrtDauSed table: parent-daughter relationships transformation in sediment", "table FraPrtDauSed (mol.mol-1)",
              sedimentPairs);
    for (int i = 0; i < codes.size(); ++i) {
        AddDashLine();
        if (i == 0) {
            AddLine(Format("* Section 7b: Substance properties for parent %s", {codes[i]}));
            AddLine(QStringLiteral("* (note extension of parameter name is substance code)"));
        } else {
            // The blocks are lettered from "b": the parent is 7b, the first metabolite 7c, the
            // second 7d, and so on.
            AddLine(Format("* Section 7%s: Substance properties for metabolite %s", {QChar(QLatin1Char('b').unicode() + i), codes[i]}));
        }
        AddDashLine();
        AddLine(QString());
        // Only the first compound gets the parent's extra soil lines.
        WriteSubstanceProperties(codes[i], *infos[i], i == 0);
    }
    AddDashLine();
}

// Writes one compound's properties from the plug-in's "Name=Value" lines. Each property becomes a
// keyword with the compound's code appended.
void TRunInputFormatter::WriteSubstanceProperties(const QString& aCode, const QStringList& aInfo, bool aParent)
{
    struct TProperty {
        const char* Name;  // null: a plain line
        const char* Keyword;
        const char* Rest;
        const char* More1;
        const char* More2;
    };
    // Rows with a null Name are plain lines (blank or comment) taken from Keyword. For the others,
    // Name is the plug-in's name, Keyword is the keyword prefix, Rest is the unit and comment, and
    // More1 and More2 are continuation lines.
    static const TProperty kProperties[] = {
        {"MolMass", "MolMas_", " (g.mol-1)         ! Molar mass of parent substance [10.0 - 10000]", nullptr, nullptr},
        {nullptr, "", nullptr, nullptr, nullptr},
        {nullptr, "* Volatilization from water layer", nullptr, nullptr, nullptr},
        {"PreVapRef", "PreVapRef_", " (Pa)           ! Saturated vapour pressure of substance [0|2e5]", nullptr, nullptr},
        {"TemRefVap", "TemRefVap_", " (C)            ! Reference temperature for saturated vapour pressure", "[0|40]", nullptr},
        {"MolEntVap", "MolEntVap_", " (kJ.mol-1)     ! Molar enthalpy of vaporization [-200|200]", nullptr, nullptr},
        {"SlbWatRef", "SlbWatRef_", " (mg.L-1)       ! Water solubility of substance [0.001|1e6]", nullptr, nullptr},
        {"TemRefSlb", "TemRefSlb_", " (C)            ! Reference temperature for water solubility [0|40]", nullptr, nullptr},
        {"MolEntSlb", "MolEntSlb_", " (kJ.mol-1)     ! Molar enthalpy of dissolution  [-200|200] ", nullptr, nullptr},
        {nullptr, "", nullptr, nullptr, nullptr},
        {nullptr, "* Diffusion in liquid phase", nullptr, nullptr, nullptr},
        {"CofDifWatRef", "CofDifWatRef_", " (m2.d-1)    ! Reference diffusion coefficient in water [0|2E-3]", nullptr, nullptr},
        {nullptr, "", nullptr, nullptr, nullptr},
        {nullptr, "* Sorption", nullptr, nullptr, nullptr},
        {"KomSed", "KomSed_", " (L.kg-1)          ! Freundlich coefficient of  equilibrium sorption for", "sediment [0|1e7]", nullptr},
        {"ConLiqRefSed", "ConLiqRefSed_", " (mg.L-1)    ! Reference concentration in liquid phase for",
         "Freundlich coefficient for sediment [0.001|100]", nullptr},
        {"ExpFreSed", "ExpFreSed_", " (-)            ! Freundlich exponent  in sediment [0.1|1.5]", nullptr, nullptr},
        {"KomSus", "KomSusSol_", " (L.kg-1)       ! Freundlich coefficient of  equilibrium sorption ", "for suspended solids [0|1e7]", nullptr},
        {"ConLiqRefSus", "ConLiqRefSusSol_", " (mg.L-1) ! Reference concentration in liquid phase ", "for Freundlich sorption coefficient for ",
         "suspended solids [0.001|100]"},
        {"ExpFreSus", "ExpFreSusSol_", " (-)         ! Freundlich exponent suspended solids [0.1|1.5]", nullptr, nullptr},
        {"KsorMph", "CofSorMph_", " (L.kg-1)       ! Coefficient for linear sorption on ", "macrophytes [0|1e7]", nullptr},
        {nullptr, "", nullptr, nullptr, nullptr},
        {nullptr, "* Transformation in water", nullptr, nullptr, nullptr},
        {"DT50WatRef", "DT50WatRef_", " (d)           ! Half-life transformation in water at reference", "temperature [0.1|1e5]", nullptr},
        {"TemRefTraWat", "TemRefTraWat_", " (C)         ! Reference temperature for half-life measured in", "water [5|30]", nullptr},
        {"MolEntTraWat", "MolEntTraWat_", " (kJ.mol-1)  ! Molar activation enthalpy of transformation in", "water [0|200]", nullptr},
        {nullptr, "", nullptr, nullptr, nullptr},
        {nullptr, "* Transformation in sediment", nullptr, nullptr, nullptr},
        {"DT50SedRef", "DT50SedRef_", " (d)           ! Half-life transformation in sediment at reference", "temperature [0.1|1e5]", nullptr},
        {"TemRefTraSed", "TemRefTraSed_", " (C)         ! Reference temperature for half-life in sediment", "[5|30]", nullptr},
        {"MolEntTraSed", "MolEntTraSed_", " (kJ.mol-1)  ! Molar activation enthalpy of transformation in ", "sedment [0|200] ", nullptr},
    };
    // The table's order is the order of the lines. A value missing from the plug-in or not a
    // number stops at PlugInNumber.
    for (const TProperty& p : kProperties) {
        if (!p.Name) {
            AddLine(QString::fromLatin1(p.Keyword));
            continue;
        }
        const QString keyword = QLatin1String(p.Keyword) + aCode;
        AddValueLine(PlugInNumber(KORAInfoValue(aInfo, QString::fromLatin1(p.Name)), keyword), keyword + QLatin1String(p.Rest));
        if (p.More1) AddLine(kMoreValues + QLatin1String(p.More1));
        if (p.More2) AddLine(kMoreValues + QLatin1String(p.More2));
    }
    AddLine(QString());
    if (aParent) {
        AddLine(QStringLiteral("* If CallingProgram is 'FOCUS' and substance is parent, then specify"));
        AddLine(QStringLiteral("* transformation in soil parameters entered in PELKA for soil models MACRO/PRZM"));
        AddLine(QStringLiteral("* for reporting in summary file (parameters not used by KAVELO)"));
        // The soil values count as known only when DT50Ref is present and not empty. TemRefTra is
        // then required too. Otherwise both lines fall back to fixed values (9999 days and 20.0
        // °C).
        const bool known = KORAInfoHasName(aInfo, QStringLiteral("DT50Ref")) && !KORAInfoValue(aInfo, QStringLiteral("DT50Ref")).isEmpty();
        AddValueLine(known ? PlugInNumber(KORAInfoValue(aInfo, QStringLiteral("DT50Ref")), QStringLiteral("DT50SoilRef_") + aCode) : QStringLiteral("9999"),
                     QStringLiteral("DT50SoilRef_") + aCode + QStringLiteral(" (d)           ! Half-life transformation in sediment at reference"));
        AddLine(QStringLiteral("                                                 ! temperature [0.1|1e5]"));
        AddValueLine(known ? PlugInNumber(KORAInfoValue(aInfo, QStringLiteral("TemRefTra")), QStringLiteral("TemRefTraSoil_") + aCode) : QStringLiteral("20.0"),
                     QStringLiteral("TemRefTraSoil_") + aCode + QStringLiteral(" (C)         ! Reference temperature for half-life in soil [5|30]"));
    }
    AddLine(QString());
}

// Loadings section: the entry route, the mitigation notes, the Loadings table, route-specific
// field widths and the strip, then the lateral entry files and the upstream catchment.
void TRunInputFormatter::WriteSection8()
{
    const TReferenceRow& model = Need(FIn.LateralEntryModel);
    const int modelID = static_cast<int>(model.Key);
    WriteSectionBanner(QStringLiteral("8"), QStringLiteral("Loadings"));
    AddLine(QString());
    AddLine(QStringLiteral("* OptLoa options for loading type"));
    AddLine(QStringLiteral("* DriftOnly  spray drift only entry route"));
    AddLine(QStringLiteral("* MACRO      drainage calculated by MACRO"));
    AddLine(QStringLiteral("* PRZM       runoff and erosion calculated by PRZM"));
    AddValueLine(FixWidth(model.Caption, 12), QStringLiteral("OptLoa         ! Loading option [DriftOnly, MACRO, PRZM]"));
    AddLine(QString());
    AddLine(QStringLiteral("* Stretch for all loading types"));
    AddLine(QStringLiteral("Yes     OptLoaStr   ! Loading to full stretch of water body [Yes|No]"));
    AddLine(QString());
    // The mitigation is described in comment lines just before the table whose drift it changes.
    WriteMitigation();
    for (const char* line : {"* Loadings table: details loading", "* Column 1  Date and time of application", "* Column 2  Application type []",
                             "* Column 3  Mass of loading [kg.ha-1) [0|]", "* Column 4  Crop interception fraction [-) [0|1]",
                             "* Column 5  Drift deposition (mg.m-2) [0|]", "* Column 6  Atmospheric deposition (mg.m-2) [0|]",
                             "* Note that the info in columns 2 - 4 is not used in the calculation", "table Loadings"})
        AddLine(QString::fromLatin1(line));
    WriteApplicationRows();
    AddLine(QStringLiteral("end_table"));
    AddLine(QString());
    const TRowWATERLAYER* w = &FIn.WaterLayers.first();
    // The field and erosion widths are read only for the route that uses them.
    if (modelID == kModelMACRO) {
        AddIndentedLine(4, QStringLiteral("* If OptLoa is 'MACRO' then specify details of drainage"));
        AddIndentedLine(4, FloatField(Checked(w->HTWCPLOTWIDTH(), "WATERLAYER.HTWCPLOTWIDTH")), QStringLiteral("WidFldDra (m)      ! Width of field contributing drainage "));
        AddLine(QString());
    } else if (modelID == kModelPRZM) {
        AddIndentedLine(4, QStringLiteral("* If OptLoa is 'PRZM' then specify details of runoff"));
        AddIndentedLine(4, FloatField(Checked(w->HTWCPLOTWIDTH(), "WATERLAYER.HTWCPLOTWIDTH")), QStringLiteral("WidFldRnf (m)       ! Width of field contributing runoff [0|1000]"));
        AddIndentedLine(4, FloatField(Checked(w->HTWCMARGINEROSION(), "WATERLAYER.HTWCMARGINEROSION")), QStringLiteral("WidFldErs (m)       ! Width of field contributing erosion [0|1000]"));
        AddIndentedLine(4, FloatField(Checked(Run().RATIOINFILTRATION(), "RUNS.RATIOINFILTRATION")),
                        QStringLiteral("RatInfDir (-)       ! Ratio of infiltraton water added to runoff water [0|1]"));
        AddIndentedLine(4, FloatField(Checked(Run().THICKNESSSEDEROADDED(), "RUNS.THICKNESSSEDEROADDED")),
                        QStringLiteral("ThiLayErs (m)       ! Thickness of upper sediment layer to which erosion mass "));
        AddIndentedLine(4, QStringLiteral("                                ! is added [1e-5|1]"));
        WriteFilterStrip();
        AddLine(QString());
    } else if (FIn.Mitigation.Strip.Set) {
        throw Exception(Format("Run %d: a filter strip reduces run-off and erosion only, and this run's entry route is %s (tab Entries, Mitigation)",
                               {FIn.RunID, model.Caption}));
    }
    // The lateral entry files are written only for MACRO or PRZM. For drift only, the run's file
    // name is not needed.
    if (modelID == kModelMACRO || modelID == kModelPRZM) WriteLateralEntryFiles(modelID);
    // section 3 found the hydrology type row of this key
    if (w->HYDROLOGYTYPEID() != kHydrologyConstant) WriteUpstreamCatchment();
    AddLine(QString());
    AddDashLine();
}

// Writes one Loadings line per application. The lines come either from the dates the application
// timer stored or, if there are none, from repeating each application's day and month in every
// year of the run.
void TRunInputFormatter::WriteApplicationRows()
{
    const bool focus = FIn.Project.FOCUS();
    const QList<TRowABSOLUTEAPPLICATIONS>& applications = FIn.Applications;
    // Builds and adds one line. The lambda takes the date text, the application type and the
    // application row.
    const auto row = [this, focus](const QString& aDate, const QString& aType, const TRowABSOLUTEAPPLICATIONS& a) {
        // fields that the model reads keep all their digits that fit
        const double rateValue = Checked(a.RATE(), "ABSOLUTEAPPLICATIONS.RATE");
        const QString rate = FitNumber(rateValue, 8, false);
        // The interception is stored as a percentage and written as a fraction: 80 becomes 0.8. It
        // is read only when the project's FOCUS flag is set; otherwise "0" is written.
        const QString interception =
            focus ? FitNumber(Checked(a.INTERCEPTION(), "ABSOLUTEAPPLICATIONS.INTERCEPTION") / 100.0, 6, false) : QStringLiteral("0");
        // a buffer takes its deposition from the drift table instead of the typed percentage
        const double drift = rateValue * (FIn.Mitigation.Buffer.Set ? FIn.Mitigation.DriftPercent(0)
                                                                 : FIn.Mitigation.DriftPercent(Checked(a.DRIFTPERC(), "ABSOLUTEAPPLICATIONS.DRIFTPERC")));
        // FixWidth of each field, written into the line instead of into a copy per field
        QString line;
        // The reserve is the sum of the field widths and the separators that follow.
        line.reserve(24 + 15 + 8 + 1 + 6 + 1 + 12 + 4);
        const auto field = [&line](const QString& aText, int aWidth) { AppendFixWidth(line, aText, aWidth); };
        // Every application is written at 09h00 on its date.
        field(aDate + QStringLiteral("-09h00"), 24);
        field(aType, 15);
        field(rate, 8);
        line += QLatin1Char(' ');
        field(interception, 6);
        line += QLatin1Char(' ');
        field(DriftText(drift), 12);
        // The atmospheric deposition column is always 0.
        line += QLatin1String("   0");
        AddLine(line);
    };
    const QStringList& patDates = FIn.TimedApplicationDates;
    // Each timed entry is "id=date". Its id must be one of the scheme's applications, or the file
    // is refused and the user is told to rerun the timer.
    if (!patDates.isEmpty()) {
        QHash<qint64, const TRowABSOLUTEAPPLICATIONS*> byID;
        for (const TRowABSOLUTEAPPLICATIONS& a : applications) byID.insert(a.ABSOLUTEAPPLICATIONID(), &a);
        for (const QString& line : patDates) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            const QString key = line.left(eq), dateText = line.mid(eq + 1);
            const TRowABSOLUTEAPPLICATIONS* a = byID.value(key.toLongLong(), nullptr);
            if (!a)
                throw Exception(Format("No application found for date %s (id = %s). Try to run PAT (in PELKA) again for this run.", {dateText, key}));
            const TDateTime date = PATDateToDateTime(dateText);
            // A timed date before the start day (its whole day, through floor) or after the end is
            // skipped without a line.
            if (date < std::floor(Run().STARTDATE()) || date > Run().ENDDATE()) continue;
            const int method = a->FOCUSPRZMAPPLICATIONMETHODID();
            // The method caption is looked up by the application's method ID. A missing ID yields
            // a row whose Found is false, so Need refuses it.
            row(FormatDateDMY(date), Need(FIn.ApplicationMethods.value(method)).Caption, *a);
        }
        return;
    }
    // Without timed dates, each year from the start year to the end year gets every application on
    // its own day and month, including dates outside the run's period in the first and last year.
    int firstYear, lastYear, m, d;
    DecodeDate(Run().STARTDATE(), firstYear, m, d);
    DecodeDate(Run().ENDDATE(), lastYear, m, d);
    for (int year = firstYear; year <= lastYear; ++year)
        for (const TRowABSOLUTEAPPLICATIONS& application : applications) {
            const TRowABSOLUTEAPPLICATIONS* a = &application;
            int y;
            DecodeDate(a->DATEOFAPPLICATION(), y, m, d);
            TDateTime date;
            // An application on 29 February cannot be placed in a year without that day, so the
            // file is refused and the year is named.
            if (!TryEncodeDate(year, m, d, date))
                throw Exception(Format("Application %d of application scheme %d is dated 29-Feb, a day the year %d of the run does not have",
                                       {a->APPLICATIONNR(), FIn.Scheme.APPLICATIONSCHEMEID(), year}));
            row(FormatDateDMY(date), QStringLiteral("Not_known"), *a);
        }
}

// Comment lines only. The model reads the mitigation through the Loadings drift values and the
// strip's fractions.
void TRunInputFormatter::WriteMitigation()
{
    if (!FIn.Mitigation.Any()) return;
    AddLine(QStringLiteral("* Mitigation of this run (drift deposition of the Loadings table and the filter strip's reductions)"));
    for (const QString& line : FIn.Mitigation.Lines()) AddLine(QStringLiteral("* ") + line);
    AddLine(QString());
}

// The strip's percentages become fractions: a run-off reduction of 60 % is written as 0.6.
void TRunInputFormatter::WriteFilterStrip()
{
    if (!FIn.Mitigation.Strip.Set) return;
    AddIndentedLine(4, FloatField(FIn.Mitigation.RunoffReduction()),
                    QStringLiteral("FraRedRnf (-)       ! Fraction of the substance in the run-off water a filter strip removes [0|1]"));
    AddIndentedLine(4, FloatField(FIn.Mitigation.ErodedReduction()),
                    QStringLiteral("FraRedErs (-)       ! Fraction of the eroded substance a filter strip removes [0|1]"));
}

// Lists the lateral entry files: the parent's, then one per soil metabolite. MACRO derives the
// metabolite names by replacing "_p", and PRZM by replacing "-C1". Each file is also recorded as
// one the model reads.
void TRunInputFormatter::WriteLateralEntryFiles(int aModel)
{
    AddIndentedLine(4, QStringLiteral("* If OptLoa is 'MACRO' or OptLoa is 'PRZM' then specify path and file names of files"));
    AddIndentedLine(4, QStringLiteral("* Table lateral entries files of soil substances, including metabolites (path+name)"));
    AddLine(QString());
    AddIndentedLine(4, QStringLiteral("table Soil Substances"));
    const QList<TRunInputSubstance>& soil = FIn.SoilMetabolites;
    const QString file = Run().LATENTRYFILE();
    // without it the folder alone would be named as the file
    if (file.trimmed().isEmpty())
        RaiseNotSet("RUNS.LATENTRYFILE",
                    aModel == kModelMACRO ? QStringLiteral("the drainage file name") : QStringLiteral("the run-off file name"));
    // A name with a directory is used as given. A bare name is put under the run's drainage or
    // run-off folder.
    const bool hasPath = HasDirectory(file);
    const auto fileLine = [this](int aIndent, const QString& aText) {
        // the model reads a "!" as the start of a comment: the path would end there
        if (aText.contains(QLatin1Char('!')))
            throw Exception(Format("The input file of run %d cannot be written: the lateral-entry file \"%s\" has a \"!\" in its "
                                   "path, where the model's input reads a comment: rename the folder or the file",
                                   {FIn.RunID, aText}));
        // The trailing blank ends the path before any text that might follow.
        AddIndentedLine(aIndent, aText + QLatin1Char(' '));
        FModelReadFiles << aText;
    };
    // Drainage files come from MACRO. With a path, only the name part after the last separator is
    // changed, so a folder holding "_p" keeps it.
    if (aModel == kModelMACRO) {
        const QString folder = TRunFiles::DrainageDirOf(FIn.Project.PATH(), FIn.Crop.DIR_NAME());
        if (hasPath) {
            // The cut lies just after whichever separator comes last, "/" or "\".
            const qsizetype cut = std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\'))) + 1;
            const QString dir = file.left(cut), name = file.mid(cut);
            fileLine(4, file);
            const qsizetype whole = name.size();
            // With one soil metabolite its file ends in "_m". With two, they end in "_m_1" and
            // "_m_2".
            if (soil.size() == 1) fileLine(4, dir + ReplaceLastInLast(name, whole, QStringLiteral("_p"), QStringLiteral("_m")));
            if (soil.size() == 2) {
                fileLine(9, dir + ReplaceLastInLast(name, whole, QStringLiteral("_p"), QStringLiteral("_m_1")));
                fileLine(4, dir + ReplaceLastInLast(name, whole, QStringLiteral("_p"), QStringLiteral("_m_2")));
            }
        } else {
            fileLine(4, folder + file);
            // For a bare name, only an "_p" within its last 16 characters is replaced.
            if (soil.size() == 1) fileLine(4, folder + ReplaceLastInLast(file, 16, QStringLiteral("_p"), QStringLiteral("_m")));
            if (soil.size() == 2) {
                fileLine(4, folder + ReplaceLastInLast(file, 16, QStringLiteral("_p"), QStringLiteral("_m_1")));
                fileLine(4, folder + ReplaceLastInLast(file, 16, QStringLiteral("_p"), QStringLiteral("_m_2")));
            }
        }
    } else {
        // Run-off files come from PRZM. The folder depends on the project, the crop folder name
        // and the run's crop number.
        const QString folder = hasPath ? QString() : TRunFiles::RunoffDirOf(FIn.Project.PATH(), FIn.Crop.DIR_NAME(), Run().FOCUSCROPNR());
        // With a path, the "-C1" is replaced only within the last 12 characters. A bare name has
        // its first "-C1" replaced before the folder is added.
        const auto metaboliteFile = [&](const QString& aTo) {
            // the whole path: only the name part at its end changes
            return hasPath ? ReplaceFirstInLast(file, 12, QStringLiteral("-C1"), aTo) : folder + ReplaceFirst(file, QStringLiteral("-C1"), aTo);
        };
        fileLine(4, folder + file);
        // One soil metabolite adds the "-C2" file, and a second adds the "-C3" file.
        if (soil.size() >= 1) fileLine(4, metaboliteFile(QStringLiteral("-C2")));
        if (soil.size() == 2) fileLine(4, metaboliteFile(QStringLiteral("-C3")));
    }
    AddIndentedLine(4, QStringLiteral("end_table"));
    AddLine(QString());
}

// Writes whether the upstream catchment is treated and its ratio, and, when it is treated, the
// metabolites' correction factors.
void TRunInputFormatter::WriteUpstreamCatchment()
{
    const QString yes = QStringLiteral("Yes         OptUpsInp           ! Upstream catchment treated [Yes, No]");
    const QString no = QStringLiteral("No          OptUpsInp           ! Upstream catchment treated [Yes, No]");
    const auto ratio = [this] {
        AddIndentedLine(4, FloatField(Checked(Run().RATIOUPSTREAMBOUND(), "RUNS.RATIOUPSTREAMBOUND")), QStringLiteral("RatAreaUpsApp (-)   ! Ratio of upstream catchment treated [0|1]"));
    };
    AddIndentedLine(4, QStringLiteral("* If OptHyd is 'transient' and OptWaterSystemType is 'WaterCourse' then specify details of catchment"));
    const QString caption = FIn.Location.CAPTION();
    // For a locked run, treatment follows the location caption: it is treated when the fourth
    // character is "S". For other runs it is treated when the ratio is above zero; a null ratio is
    // refused further down.
    const bool treated = Run().LOCKED() ? caption.size() >= 4 && caption[3] == QLatin1Char('S') : Run().RATIOUPSTREAMBOUND() > 0;
    AddIndentedLine(4, treated ? yes : no);
    // The ratio line is written and checked whether or not the catchment is treated.
    ratio();
    if (treated) WriteUpstreamCorrectionFactors();
}

// The heading is written only when there is at least one factor. There is one keyword per factor,
// named with the metabolite's code.
void TRunInputFormatter::WriteUpstreamCorrectionFactors()
{
    if (!FIn.UpstreamFactors.isEmpty()) AddIndentedLine(8, QStringLiteral("* If metabolite formed in water then"));
    for (const TUpstreamFactor& factor : FIn.UpstreamFactors) {
        const TRowCFMETABOLITEUPSTREAMCATCHMENT* f = &factor.Row;
        const QString& code = factor.SubstanceCode;
        AddIndentedLine(4, FloatField(Checked(f->CORRECTIONFACTOR(), "CFMETABOLITEUPSTREAMCATCHMENT.CORRECTIONFACTOR")),
                        Format("FraMetForUps_%s (-)   ! Fraction metabolite formed in water in upstream ", {code}));
        AddIndentedLine(4, QStringLiteral("! catchment [0|1]"));
    }
}

// Initial and boundary conditions: the water layer concentration, the sediment content by depth
// and the concentrations in air and seepage.
void TRunInputFormatter::WriteSection9()
{
    WriteSectionBanner(QStringLiteral("9"), QStringLiteral("Initial and boundary conditions for mass balance equations"));
    AddLine(QString());
    AddLine(QStringLiteral("* Initial conditions"));
    AddLine(QString());
    AddValueLine(FloatField(Checked(Run().INITIALCONCWL(), "RUNS.INITIALCONCWL")), QStringLiteral("ConSysWatIni (g.m-3)  ! Initial total concentration in water layer [0|-]"));
    AddLine(QString());
    AddLine(QStringLiteral("* CntSysSedIni table: initial total substance content in sediment"));
    AddLine(QStringLiteral("* If metabolites are included then initail contents for these substances are set to zero"));
    AddLine(QStringLiteral("* Column 1  Depth in sediment (m) [0|-]"));
    AddLine(QStringLiteral("* Column 2  Substance content (mg.kg-1) [0|-]"));
    AddLine(QStringLiteral("table interpolate CntSysSedIni (mg.kg-1)"));
    // One line per stored depth, in the order of InitialSediment. The model reads them as an
    // interpolation table.
    for (const TRowINITIALCONCSEDIMENT& c : FIn.InitialSediment)
        AddLine(FloatField(Checked(c.DEPTH(), "INITIALCONCSEDIMENT.DEPTH"), 10) + FloatField(Checked(c.CONCENTRATION(), "INITIALCONCSEDIMENT.CONCENTRATION"), 10));
    AddLine(QStringLiteral("end_table"));
    AddLine(QString());
    AddLine(QStringLiteral("* Boundary conditions"));
    AddValueLine(FloatField(Checked(Run().CONAIR(), "RUNS.CONAIR")), QStringLiteral("ConAir (g.m-3)        ! Concentration  in air [0|-] "));
    AddLine(QString());
    AddValueLine(FloatField(Checked(FIn.Location.SEEPAGECONC(), "LOCATIONS.SEEPAGECONC")), QStringLiteral("ConWatSpg (g.m-3)     ! Concentration in incoming seepage water [0|-]"));
    AddLine(QString());
    AddDashLine();
}

// Output control: fixed choices, the run's output flags and the print variables heading.
void TRunInputFormatter::WriteSection10()
{
    const auto lines = [this](std::initializer_list<const char*> aLines) {
        for (const char* line : aLines) AddLine(QString::fromLatin1(line));
    };
    AddDashLine();
    lines({"", "* Section  10: Output control", "*   Section 10a: General"});
    AddDashLine();
    AddLine(QString());
    AddValueLine(YesNo(CheckedFlag(Run().OPTDELOUTFILES(), Run().OPTDELOUTFILESIsNull(), "RUNS.OPTDELOUTFILES")), QStringLiteral("OptDelOutFiles   ! Remove *.out file after simulation [Yes|No]"));
    lines({"* DateFormat: options for format of date and time in the output file", "* DaysFromSta   Print number of days since start of simulation",
           "* DaysFrom1900  Print number of days since 1900", "* Years         Print years",
           "DaysFromSta           DateFormat       DateFormat [DaysFromSta, DaysFrom1900, Years]", ""});
    lines({"* RealFormat: format of the ordinary output - use FORTRAN notation:", "* e is scientific notation, g  is general notation,",
           "* then the number of positions, then the number of digits", "e14.6                 RealFormat       ! Format of ordinary output", ""});
    lines({"* OptDelTimPrn: options for output time step", "* Hour,Day,Decade,Month,Year  Time step for output",
           "* Automatic                   Length of simulation period", "* Other                       User defined"});
    const TReferenceRow& delTimPrn = Need(FIn.PrintTimeStep);
    AddValueLine(FixWidth(delTimPrn.Caption, 12), QStringLiteral("OptDelTimPrn  ! Output time step [Hour|Day|Decade|Month|Year|"));
    lines({"                          ! Automatic|Other]", ""});
    // Key 7 takes the lines headed 'Other', which need the run's own integer output time step.
    if (delTimPrn.Key == 7) {
        AddIndentedLine(4, QStringLiteral("* If OptDelTimPrn is 'Other' then specify"));
        AddIndentedLine(4, IntField(Checked(Run().TIMESTEPOUTPUT(), "RUNS.TIMESTEPOUTPUT")), QStringLiteral("DelTimPrn (d)    ! Output time step [1|length simulation period] "));
        AddIndentedLine(4, QStringLiteral("                             ! Integer value required"));
        AddLine(QString());
    }
    AddValueLine(FloatField(Checked(Run().THICKNESSSEDIMENTOUTPUT1(), "RUNS.THICKNESSSEDIMENTOUTPUT1")),
                 QStringLiteral("ThiLayTgt1 (m)   ! Depth defining the thickness of the target sediment layer 1"));
    lines({"                             ! for output of (averaged) content [1e-5|1] ", ""});
    // The second target layer's thickness and the target layer option are read only when the flag
    // is set.
    const bool secondLayer =
        CheckedFlag(Run().OPTTHICKNESSSEDIMENTOUTPUT2(), Run().OPTTHICKNESSSEDIMENTOUTPUT2IsNull(), "RUNS.OPTTHICKNESSSEDIMENTOUTPUT2");
    AddValueLine(YesNo(secondLayer),
                 QStringLiteral("OptOutputThiLayTgt2  ! Output of contents in 2nd target layer of sediment [Yes|No]"));
    AddLine(QString());
    if (secondLayer) {
        AddIndentedLine(4, QStringLiteral("* If OptOutputThiLayTgt2 is 'Yes' then specify"));
        AddIndentedLine(4, FloatField(Checked(Run().THICKNESSSEDIMENTOUTPUT2(), "RUNS.THICKNESSSEDIMENTOUTPUT2")),
                        QStringLiteral("ThiLayTgt2 (m)        ! Depth defining the thickness of target sediment layer 2"));
        AddIndentedLine(4, QStringLiteral("                                  ! for output of (averaged) content [1e-5|1]"));
        AddIndentedLine(4, FixWidth(Need(FIn.TargetLayer).Caption, 12),
                        QStringLiteral("OptSedLayTargetPercentile ! Options for target layer sediment for selection"));
        AddIndentedLine(4, QStringLiteral("                                  ! percentile year [Tgt1,Tgt2]"));
        AddLine(QString());
    }
    lines({"None      OptOutputDistances ! Options for distances of water layer grid points at which",
           "                             ! output can be obtained[None, All, table]", ""});
    lines({"* Specify dates for output of additional profiles; options set via OptOutputDistances and ", "* OptOutputDepths are used",
           "* HorVertProfiles table: profiles in horizontal direction for water layer and in vertical",
           "* direction for sediment are given; values given are:", "* Water layer: output distance, water depth, total and dissolved concentration,",
           "* Sediment: output node water layer, output depth, pore volume, total and dissolved", "* concentration.", "table HorVertProfiles",
           "end_table", ""});
    lines({"* Specify type of summary report", "FOCUS                 OptReport        ! [FOCUS]",
           "Yes                   ExposureReport   ! Exposure report [Yes|No]", "", "* Specify warming-up period"});
    AddValueLine(IntField(Checked(Run().INITYEARS(), "RUNS.INITYEARS")), QStringLiteral("InitYears (-)    ! Length of warming-up period in years [0|]"));
    lines({"", "* Target percentile in time, and target period for selection"});
    AddValueLine(IntField(0), QStringLiteral("TargetPercentile (%) ! Target percentile resulting in selected year [0|100]"));
    lines({"01-Jan      StaTimPrdTgt         ! Start date of target period for selection of",
           "                                 ! year with target percentile [01-Jan|31-Dec]",
           "31-Dec      EndTimPrdTgt         ! End date of target period for selection of",
           "                                 ! year with target percentile [01-Jan|31-Dec]", ""});
    AddLine(QStringLiteral("*  ! Print column oriented output files (csv format)"));
    const TOutputOption option = FIn.OutputOption;
    // the run's own flags count only when they are asked for
    const auto flag = [this, option](bool aRunValue, bool aIsNull, const char* aColumn) {
        // With SelectedPerRun, the run's own flag is checked and written. Any other option ignores
        // the run's flags: AllGraphs writes true for each, and any other option writes false.
        return YesNo(option == TOutputOption::SelectedPerRun ? CheckedFlag(aRunValue, aIsNull, aColumn) : option == TOutputOption::AllGraphs);
    };
    const TRowRUNS* r = &Run();
    AddValueLine(flag(r->CONCENTRATIONSTGT(), r->CONCENTRATIONSTGTIsNull(), "RUNS.CONCENTRATIONSTGT"),
                 QStringLiteral("ConcentrationsTgt  ! Concentration in water FOCUS target segment and contents in"));
    AddLine(QStringLiteral("                               ! FOCUS target sediment layers"));
    AddValueLine(flag(r->MASSBALWATERLAYER(), r->MASSBALWATERLAYERIsNull(), "RUNS.MASSBALWATERLAYER"), QStringLiteral("MassBalWaterLayer  ! Mass balance of substance in water layer"));
    AddValueLine(flag(r->MASSBALSEDIMENT(), r->MASSBALSEDIMENTIsNull(), "RUNS.MASSBALSEDIMENT"), QStringLiteral("MassBalSediment    ! Mass balance of substance in sediment"));
    AddValueLine(flag(r->DISTRIBUTION(), r->DISTRIBUTIONIsNull(), "RUNS.DISTRIBUTION"), QStringLiteral("Distribution       ! Distribution of substance in water body"));
    AddValueLine(flag(r->HYDROLOGY(), r->HYDROLOGYIsNull(), "RUNS.HYDROLOGY"), QStringLiteral("Hydrology          ! Water depth and discharge"));
    AddValueLine(flag(r->LATERALFLUXES(), r->LATERALFLUXESIsNull(), "RUNS.LATERALFLUXES"), QStringLiteral("LateralFluxes      ! Lateral water flows and substance fluxes from drainage"));
    AddLine(QStringLiteral("                               ! runoff and erosion"));
    AddDashLine();
    lines({"* Section 10b: Print variables in *.out file", "* State variables, fluxes and rates given as momentary values."});
    AddDashLine();
    lines({"", "* Specify for all print variables whether output is wanted [Yes, No]", "* When print variable is not in file; KAVELO assumes 'No'", ""});
    lines({"* PrintCumulatives: options for printing cumulatives of volume, energy and mass fluxes",
           "* Yes   : cumulative terms have been summed up from start of simulation and have been",
           "*         allocated to the last moment of the period considered",
           "* No    : cumulative terms have been summed up from start of user defined output time step",
           "*         OptDelTimPrn and have been allocated to the last moment of the period", "*         considered"});
    AddValueLine(YesNo(CheckedFlag(Run().PRINTCUMULATIVES(), Run().PRINTCUMULATIVESIsNull(), "RUNS.PRINTCUMULATIVES")), QStringLiteral("PrintCumulatives ! [Yes, No]"));
    AddLine(QString());
    lines({"* Hydrology", "", "* Lateral entries (expressed per m2 adjacent field)", "",
           "* Concentrations and contents in water layer segments as specified by", "* OptOutputDistances", "",
           "* Concentrations and contents in sediment below water layer segments as specified by", "* OptOutputDistances and OptOutputDepths", "",
           "* Distribution in entire water layer", "", "* Distribution in entire sediment", "", "* Mass balance for entire water layer", "",
           "* Mass balance sediment", ""});
}

// Ends the file with the closing comment between dash lines.
void TRunInputFormatter::WriteClosingLines()
{
    AddDashLine();
    AddLine(QStringLiteral("* End of KAVELO input file"));
    AddDashLine();
}
