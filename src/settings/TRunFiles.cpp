#include "TRunFiles.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "SpecialStrUtils.h"
#include "TApplicationSettings.h"

#include <QDir>
#include <QFile>

namespace {
const IRunProjectSource* gSource = nullptr;
}  // namespace

const IRunProjectSource* TRunFiles::SetProjectSource(const IRunProjectSource* aSource)
{
    const IRunProjectSource* previous = gSource;
    gSource = aSource;
    return previous;
}

QString TRunFiles::ProjectDirOf(const QString& aProjectPath)
{
    // An empty PATH would put the run's files at the root of the file system.
    if (aProjectPath.trimmed().isEmpty()) throw Exception(QStringLiteral("The project has no folder (its PATH is empty)"));
    return IncludeTrailingPathDelimiter(aProjectPath);
}

QString TRunFiles::RunDirOf(const QString& aProjectPath)
{
    return ProjectDirOf(aProjectPath) + QStringLiteral("KAVELO/");
}

QString TRunFiles::RunFileIn(const QString& aRunDir, qint64 aRunID, const QString& aExtension)
{
    return IncludeTrailingPathDelimiter(aRunDir) + QString::number(aRunID) + aExtension;
}

QString TRunFiles::DrainageDirOf(const QString& aProjectPath, const QString& aCropDirName)
{
    return ProjectDirOf(aProjectPath) + QStringLiteral("MACRO/") + aCropDirName + QLatin1Char('/');
}

QString TRunFiles::RunoffDirOf(const QString& aProjectPath, const QString& aCropDirName, const QString& aCropNr)
{
    QString folder = aCropDirName;
    if (SameTextAsOneOf(aCropDirName, {QStringLiteral("vegetables_root"), QStringLiteral("vegetables_leafy")}))
        folder += QLatin1Char('_') + aCropNr;
    return ProjectDirOf(aProjectPath) + QStringLiteral("PRZM/") + folder + QLatin1Char('/');
}

void TRunFiles::DeleteRunFilesIn(const QString& aRunDir, qint64 aRunID)
{
    const QDir dir(aRunDir);
    if (!dir.exists()) return;
    const QString prefix = QString::number(aRunID) + QLatin1Char('.');
    QStringList failed;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.startsWith(prefix)) continue;
        QFile file(dir.filePath(name));
        if (!file.remove()) failed << Format("%s (%s)", {file.fileName(), file.errorString()});
    }
    // A file left behind would be read as the run's result later.
    if (!failed.isEmpty())
        throw EInOutError(Format("Cannot delete the files of run %d: %s", {aRunID, failed.join(QStringLiteral(", "))}));
}

QString TRunFiles::ProjectDir(qint64 aRunID)
{
    KAVELO_ASSERT(gSource != nullptr, QStringLiteral("ProjectDir; no run project source installed"));
    QString path;
    KAVELO_ASSERT(gSource->FindProjectPath(aRunID, path), QStringLiteral("ProjectDir; Runs has no items"));
    try {
        return ProjectDirOf(path);
    } catch (const Exception&) {
        throw Exception(Format("The project of run %d has no folder (its PATH is empty)", {aRunID}));
    }
}

QString TRunFiles::RunDir(qint64 aRunID)
{
    return RunDirOf(ProjectDir(aRunID));
}

QString TRunFiles::InputFile(qint64 aRunID)
{
    return RunFileIn(RunDir(aRunID), aRunID, QStringLiteral(".txw"));
}

QString TRunFiles::OutputFile(qint64 aRunID)
{
    return RunFileIn(RunDir(aRunID), aRunID, QStringLiteral(".out"));
}

QString TRunFiles::ErrorFile(qint64 aRunID)
{
    return RunFileIn(RunDir(aRunID), aRunID, QStringLiteral(".err"));
}

QString TRunFiles::ModelLockFile(qint64 aRunID)
{
    return RunFileIn(RunDir(aRunID), aRunID, QStringLiteral(".lck"));
}

QString TRunFiles::WarningFile(qint64 aRunID)
{
    return RunFileIn(RunDir(aRunID), aRunID, QStringLiteral(".wrn"));
}

QString TRunFiles::LogFile(qint64 aRunID)
{
    return RunFileIn(RunDir(aRunID), aRunID, QStringLiteral(".log"));
}

QString TRunFiles::SummaryFile(qint64 aRunID)
{
    return RunFileIn(RunDir(aRunID), aRunID, QStringLiteral(".sum"));
}

void TRunFiles::DeleteRunFiles(qint64 aRunID)
{
    DeleteRunFilesIn(RunDir(aRunID), aRunID);
}

QString TRunFiles::DrainageDir(qint64 aRunID, const QString& aCropDirName)
{
    return DrainageDirOf(ProjectDir(aRunID), aCropDirName);
}

QString TRunFiles::RunoffDir(qint64 aRunID, const QString& aCropDirName, const QString& aCropNr)
{
    return RunoffDirOf(ProjectDir(aRunID), aCropDirName, aCropNr);
}
