#include "TTableSupport.h"

#include "AnsiText.h"
#include "FileUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <limits>

namespace {
QString& DriveRootValue()
{
    static QString root;
    return root;
}
}  // namespace

QString TTableEnvironment::DriveRoot()
{
    if (DriveRootValue().isEmpty()) {
        QDir dir(QCoreApplication::applicationDirPath());
        dir.cdUp();
        return IncludeTrailingPathDelimiter(dir.absolutePath());
    }
    return DriveRootValue();
}

void TTableEnvironment::SetDriveRoot(const QString& aFolder)
{
    if (aFolder.trimmed().isEmpty()) throw Exception(QStringLiteral("TTableEnvironment.SetDriveRoot : The folder is empty"));
    DriveRootValue() = IncludeTrailingPathDelimiter(QDir::fromNativeSeparators(aFolder));
}

void TTableEnvironment::ResetDriveRoot()
{
    DriveRootValue().clear();
}

QString TTableEnvironment::DefaultProjectsPath()
{
    return DriveRoot() + QStringLiteral("PelkaProjects");
}

QString ServerConcatOperator(TDACServerDBType aDBType)
{
    return aDBType == dtDBXOpenODBCMSAccess ? QStringLiteral("&") : QStringLiteral("||");
}

int ToIntegerKey(qint64 aKey)
{
    if (aKey == NullInt64) return NullInteger;
    if (aKey < std::numeric_limits<int>::min() || aKey > std::numeric_limits<int>::max())
        throw Exception(Format("Key %d does not fit an integer column", {aKey}));
    return static_cast<int>(aKey);
}

void CheckTextWidth(const char* aColumn, const QString& aValue, int aWidth)
{
    if (aWidth >= 0 && aValue.size() > aWidth)
        throw Exception(Format("%s cannot exceed %d characters", {QString::fromLatin1(aColumn), aWidth}));
}

void CheckTextCharacters(const char* aColumn, const QString& aValue, bool aLines)
{
    const QString column = QString::fromLatin1(aColumn);
    const qsizetype at = FirstNonAnsiCharacter(aValue);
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

void CheckRange(double aValue, double aLow, double aHigh, const char* aMessage)
{
    if (!(aValue >= aLow && aValue <= aHigh)) throw EDACStateValueError(QString::fromUtf8(aMessage));
}

void CheckRange(int aValue, int aLow, int aHigh, const char* aMessage)
{
    if (aValue < aLow || aValue > aHigh) throw EDACStateValueError(QString::fromUtf8(aMessage));
}

void Refuse(bool aFailed, const char* aMessage)
{
    if (aFailed) throw EDACStateValueError(QString::fromUtf8(aMessage));
}
