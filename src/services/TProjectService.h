#pragma once

#include "TCascadedRuns.h"

#include <QList>
#include <QString>

class TDACDatabase;
class TdcPROJECTS;
class TdciPROJECTS;

// A project the service made: its row is stored. FolderError says why its folder
// could not be made (the row stays: the folder is made again when a run needs it).
struct TNewProject {
    TdciPROJECTS* Project = nullptr;
    QString FolderError;
};

// What deleting a project takes along, known before the row goes: its runs
// (named in the question, their files removed afterwards) and its folder.
struct TProjectDeletion {
    explicit TProjectDeletion(TDACDatabase* aDatabase) : Runs(aDatabase) {}
    qint64 ProjectID = 0;
    QString Path;
    TCascadedRuns Runs;
};

// A project by its key and name.
struct TProjectName {
    int ID = 0;
    QString Caption;
};

// Projects with their folders, for the projects window and the command line:
// a new project, a copy with its runs, a delete with its runs' files and folder.
// The collections handed in are the caller's (a window's grid shows them); the
// service adds to them and stores, it never shows anything.
class TProjectService {
public:
    explicit TProjectService(TDACDatabase* aDatabase) : FDatabase(aDatabase) {}

    // Why a project name cannot be used (the name trimmed is empty, or it holds a
    // character a folder name or the model's files cannot take); empty when it can.
    static QString CaptionError(const QString& aCaption);
    // The folder of a new project: <aProjectDataPath>/<aCaption>/.
    static QString NewProjectPath(const QString& aProjectDataPath, const QString& aCaption);
    // Folder of a copy of a project: the source's folder up to its last folder
    // named as the project, followed by the new name; without such a folder,
    // beside the source's folder. No trailing delimiter.
    static QString CopyPath(const QString& aSourcePath, const QString& aSourceCaption, const QString& aNewCaption);

    // (Re)opens aProjects on the projects the list shows: those made or copied by
    // the program (EXPORTED), not the ones only other programs use.
    static void OpenListed(TdcPROJECTS& aProjects);
    // Every project of the database, by id ascending.
    static QList<TProjectName> Names(TDACDatabase& aDatabase);

    // Adds project aCaption to aProjects (open), in folder NewProjectPath, not
    // selected, and stores it before its folder (with KAVELO inside) is made, so
    // that a name in use touches no folder. A refused name or row raises and
    // leaves aProjects as it was.
    TNewProject NewProject(TdcPROJECTS& aProjects, const QString& aCaption, const QString& aProjectDataPath);
    // Copies aSource (an item of aProjects) as aNewCaption: the row (shown in the
    // list), its runs with their details, a folder of its own (CopyPath), and the
    // runs' lateral-entry files named without a folder pointed at the source's
    // files. A failure part way removes what the copy made (the row with its runs,
    // a folder it made) and raises.
    TNewProject CopyProject(TdcPROJECTS& aProjects, TdciPROJECTS* aSource, const QString& aNewCaption);

    // What deleting project aProjectID takes along.
    TProjectDeletion Deletion(qint64 aProjectID);
    // Once the row went: the files of its runs and the project's folder
    // (RemoveProjectFolder). Files that could not go are reported together.
    void RemoveFilesOf(TProjectDeletion& aDeletion);
    // The whole delete for a caller without a grid: the row at aIndex of
    // aProjects with its runs, then RemoveFilesOf.
    void DeleteProject(TdcPROJECTS& aProjects, int aIndex);
    // Removes the folder of project aProjectID, but only a folder of its own:
    // never an empty, relative or root one, nor one that is, holds or (through a
    // link) resolves to the folder of another project. Answers whether it went;
    // a folder that may go but could not raises.
    bool RemoveProjectFolder(const QString& aPath, qint64 aProjectID);

private:
    // Makes <aPath>/KAVELO; answers the error text, empty when it is there.
    // aMadeTop: the outermost folder this call made, empty when none.
    static QString CreateProjectFolder(const QString& aPath, QString* aMadeTop = nullptr);
    void RepointLateralEntryFiles(const QString& aSourcePath, TdciPROJECTS* aCopy);
    void SaveItem(TdcPROJECTS& aProjects, TdciPROJECTS* aItem);

    TDACDatabase* FDatabase;
};
