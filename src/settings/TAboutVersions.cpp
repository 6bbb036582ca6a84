#include "TAboutVersions.h"

#include "TApplicationSettings.h"
#include "TFileReader.h"

#include <QFile>

namespace {
const QString kUnknown = QStringLiteral("Unknown");

QString ValueOfLine(const QStringList& aLines, int aIndex)
{
    if (aIndex >= aLines.size()) return kUnknown;
    const QString& line = aLines[aIndex];
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.mid(eq + 1).trimmed();
}
}  // namespace

TAboutVersions TAboutVersions::Read(const QString& aAppDir)
{
    const QString fileName = IncludeTrailingPathDelimiter(aAppDir) + QStringLiteral("versionnum.dat");
    if (!QFile::exists(fileName)) return {kUnknown, kUnknown, kUnknown};
    // Lines may end with CR LF or with LF alone.
    QStringList lines = TFileReader::ReadFileAsString(fileName, true, false).split(QLatin1Char('\n'));
    for (QString& line : lines) line.remove(QLatin1Char('\r'));
    // The line end of the last line starts no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return {ValueOfLine(lines, 1), ValueOfLine(lines, 2), ValueOfLine(lines, 3)};
}

QString TAboutVersions::DatabaseText(const QString& aDatabasePath) const
{
    return DatabaseVersion + QStringLiteral(", ") + aDatabasePath;
}
