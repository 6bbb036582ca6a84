/*
 * Builds the paths of a run from its project's PATH: the run folder KAVELO/, which holds files
 * named "<run id><extension>", and the MACRO/ and PRZM/ folders. The functions that take a run
 * identifier find the project folder through the source installed with SetProjectSource. They then
 * call the matching ...Of or ...In function, so both families give the same paths. Listing,
 * deleting and measuring a run's files all go through RunFilesIn and its name test IsRunFileName.
 */
#include "TRunFiles.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "SpecialStrUtils.h"
#include "TApplicationSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string>

namespace {
// Held, not owned; nullptr until a source is installed.
const IRunProjectSource* gSource = nullptr;
}  // namespace

// Returns the source it replaces, so a caller can put that one back when done.
const IRunProjectSource* TRunFiles::SetProjectSource(const IRunProjectSource* aSource)
{
    const IRunProjectSource* previous = gSource;
    gSource = aSource;
    return previous;
}

// Every other path function builds on this one, so refusing a blank PATH covers all of them; "/p"
// gives "/p/".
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

// ("/p/KAVELO", 12, ".out") gives "/p/KAVELO/12.out"; a folder given without a trailing delimiter
// gets one.
QString TRunFiles::RunFileIn(const QString& aRunDir, qint64 aRunID, const QString& aExtension)
{
    return IncludeTrailingPathDelimiter(aRunDir) + QString::number(aRunID) + aExtension;
}

QString TRunFiles::DrainageDirOf(const QString& aProjectPath, const QString& aCropDirName)
{
    return ProjectDirOf(aProjectPath) + QStringLiteral("MACRO/") + aCropDirName + QLatin1Char('/');
}

// Only the two vegetable crops get the crop number: ("/p", "vegetables_root", "3") gives
// "/p/PRZM/vegetables_root_3/", while ("/p", "maize", "3") gives "/p/PRZM/maize/".
QString TRunFiles::RunoffDirOf(const QString& aProjectPath, const QString& aCropDirName, const QString& aCropNr)
{
    QString folder = aCropDirName;
    if (SameTextAsOneOf(aCropDirName, {QStringLiteral("vegetables_root"), QStringLiteral("vegetables_leafy")}))
        folder += QLatin1Char('_') + aCropNr;
    return ProjectDirOf(aProjectPath) + QStringLiteral("PRZM/") + folder + QLatin1Char('/');
}

// Traced for run "12": "12.txw" passes; "123.txw" fails on the '3' right after the identifier;
// "12" alone fails on length. The dot may lie anywhere in the name, not only right after the
// identifier.
bool TRunFiles::IsRunFileName(std::string_view aName, std::string_view aRunID)
{
    if (aName.size() <= aRunID.size() || aName.compare(0, aRunID.size(), aRunID) != 0) return false;
    if (aName[aRunID.size()] != '.' && aName[aRunID.size()] != '_') return false;
    // "12_notes" is no run file, "12_Hydrology.csv" is
    return aName.find('.') != std::string_view::npos;
}

// The identifier is written in the same decimal form as the file names, and FilesNamed applies the
// name test to each entry of the folder.
QStringList TRunFiles::RunFilesIn(const QString& aRunDir, qint64 aRunID)
{
    const std::string id = std::to_string(aRunID);
    return FilesNamed(aRunDir, [&id](std::string_view aName) { return IsRunFileName(aName, id); });
}

bool TRunFiles::IsInputFileName(const QString& aFileName, qint64 aRunID)
{
    const QString id = QString::number(aRunID);
    return aFileName == id + QStringLiteral(".txw") || aFileName == id + QStringLiteral(".sha256")
        || aFileName == id + QStringLiteral(".outputs");
}

namespace {
// Tries every path before raising, so one locked file does not keep the others in place; the
// message lists each failed file with its error text. An empty list deletes nothing and raises
// nothing.
void DeleteFiles(const QStringList& aPaths, qint64 aRunID)
{
    QStringList failed;
    for (const QString& path : aPaths) {
        QFile file(path);
        if (!file.remove()) failed << Format("%s (%s)", {file.fileName(), file.errorString()});
    }
    // A file left behind would be read as the run's result later.
    if (!failed.isEmpty())
        throw EInOutError(Format("Cannot delete the files of run %d: %s", {aRunID, failed.join(QStringLiteral(", "))}));
}
}  // namespace

void TRunFiles::DeleteRunFilesIn(const QString& aRunDir, qint64 aRunID)
{
    DeleteFiles(RunFilesIn(aRunDir, aRunID), aRunID);
}

// Keeps exactly the names IsInputFileName accepts, the .txw input, its .sha256 checksum and the
// .outputs choice, and deletes every other file of the run.
void TRunFiles::DeleteRunOutputsIn(const QString& aRunDir, qint64 aRunID)
{
    QStringList outputs;
    for (const QString& path : RunFilesIn(aRunDir, aRunID))
        if (!IsInputFileName(QFileInfo(path).fileName(), aRunID)) outputs << path;
    DeleteFiles(outputs, aRunID);
}

qint64 TRunFiles::RunFilesSizeIn(const QString& aRunDir, qint64 aRunID)
{
    qint64 bytes = 0;
    // A folder that does not exist lists no files, so the sum is 0.
    for (const QString& path : RunFilesIn(aRunDir, aRunID)) bytes += QFileInfo(path).size();
    return bytes;
}

// A missing source or a run the source does not know fails an assertion; a blank PATH is raised
// again with a message that names the run.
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

// Each of these functions asks the source again on every call.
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
