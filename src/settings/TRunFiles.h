#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <string_view>

// Which project folder a run belongs to: the PATH of the project named by the
// run's PROJECTID. The runs and projects tables implement it.
class IRunProjectSource {
public:
    virtual ~IRunProjectSource() = default;
    // False when no run has the identifier.
    virtual bool FindProjectPath(qint64 aRunID, QString& aProjectPath) const = 0;
};

// The folders and files of a run. Every file of a run lies in the run folder,
// the subfolder "KAVELO" of its project's folder, and is named after the run
// identifier. The functions over a run identifier ask the installed source.
class TRunFiles {
public:
    // Installs the source (not owned; nullptr removes it) and answers the previous one.
    static const IRunProjectSource* SetProjectSource(const IRunProjectSource* aSource);

    // The project's PATH with a trailing delimiter; an unknown run is an assertion failure.
    static QString ProjectDir(qint64 aRunID);
    static QString RunDir(qint64 aRunID);
    static QString InputFile(qint64 aRunID);
    static QString OutputFile(qint64 aRunID);
    static QString ErrorFile(qint64 aRunID);
    static QString WarningFile(qint64 aRunID);
    static QString LogFile(qint64 aRunID);
    static QString SummaryFile(qint64 aRunID);
    // The file a model process holds locked while it works on the run.
    static QString ModelLockFile(qint64 aRunID);
    // Deletes every file of the run (RunFilesIn).
    static void DeleteRunFiles(qint64 aRunID);
    // Folder of the drainage files: project folder + "MACRO/" + crop directory name + "/".
    static QString DrainageDir(qint64 aRunID, const QString& aCropDirName);
    // Folder of the run-off files: project folder + "PRZM/" + X + "/", where X is the crop
    // directory name, followed by "_" and the crop number for the two vegetable crops.
    static QString RunoffDir(qint64 aRunID, const QString& aCropDirName, const QString& aCropNr);

    // The same from a known project folder.
    static QString ProjectDirOf(const QString& aProjectPath);
    static QString RunDirOf(const QString& aProjectPath);
    static QString RunFileIn(const QString& aRunDir, qint64 aRunID, const QString& aExtension);
    // Beside the input file: the SHA-256 of the input the model was started on.
    static QString InputChecksumFileIn(const QString& aRunDir, qint64 aRunID) { return RunFileIn(aRunDir, aRunID, QStringLiteral(".sha256")); }
    // A file of run aRunID: its name up to the first "." or "_", whichever comes
    // first, is the run identifier, and it has a "." (the input file, the model's
    // outputs and comma-separated files, a lock file a killed model left behind).
    static bool IsRunFileName(std::string_view aName, std::string_view aRunID);
    // The paths of every file of the run in aRunDir; none when the folder does not exist.
    static QStringList RunFilesIn(const QString& aRunDir, qint64 aRunID);
    // The run's input file, its checksum and output choice: what a calculation writes before the model starts.
    static bool IsInputFileName(const QString& aFileName, qint64 aRunID);
    // Beside the input file: which comma-separated outputs that input asked for (the calculation's choice, not the run's).
    static QString OutputChoiceFileIn(const QString& aRunDir, qint64 aRunID)
    {
        return RunFileIn(aRunDir, aRunID, QStringLiteral(".outputs"));
    }
    // Deletes every file of the run; raises naming those that could not be deleted.
    static void DeleteRunFilesIn(const QString& aRunDir, qint64 aRunID);
    // Deletes every file of the run but its input file and checksum: what a
    // stopped model left can never be read as its result.
    static void DeleteRunOutputsIn(const QString& aRunDir, qint64 aRunID);
    // The bytes the run's files take.
    static qint64 RunFilesSizeIn(const QString& aRunDir, qint64 aRunID);
    static QString DrainageDirOf(const QString& aProjectPath, const QString& aCropDirName);
    static QString RunoffDirOf(const QString& aProjectPath, const QString& aCropDirName, const QString& aCropNr);
};
