/*
 * Creates, copies and deletes projects: their rows in the caller's TdcPROJECTS collection and
 * their folders on disk. NewProject and CopyProject check the name with CaptionError, store the
 * row before CreateProjectFolder makes the folder, and take the row back when storing fails; for a
 * copy they also remove a folder it made. Deletion reads the path and runs while the row still
 * exists, so RemoveFilesOf can work after the row is deleted. RemoveProjectFolder keeps any folder
 * that another project's path lies in.
 */
#include "TProjectService.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "KaveloTables.gen.h"
#include "TDACDatabase.h"
#include "TRunFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {
QString Tr(const char* aText)
{
    return QCoreApplication::translate("TProjectService", aText);
}

// Both separators count, so Windows and Unix spellings split alike.
bool IsDelimiter(QChar aChar)
{
    return aChar == QLatin1Char('/') || aChar == QLatin1Char('\\');
}

// aPath is aFolder or lies inside it (both cleaned, absolute).
bool Within(const QString& aPath, const QString& aFolder)
{
    // The added slash keeps "/data/ab" from counting as inside "/data/a".
    return aPath == aFolder || aPath.startsWith(aFolder + QLatin1Char('/'));
}

QString Cleaned(const QString& aPath)
{
    // Native separators become '/', and "..", "." and doubled slashes are resolved. That gives
    // Within one spelling to compare.
    return QDir::cleanPath(QDir::fromNativeSeparators(aPath));
}
}  // namespace

QString TProjectService::CaptionError(const QString& aCaption)
{
    // A name of spaces only is refused before the character check.
    if (aCaption.trimmed().isEmpty()) return Tr("Invalid new caption");
    // the plus sign is refused too, although the message has never listed it
    static const QString refused = QStringLiteral(" /\\()><*:\"|,.+=?");
    // A single refused character rejects the whole name; for example, "My.Project" fails on the
    // dot.
    for (const QChar c : aCaption)
        if (refused.contains(c)) return Tr("Invalid characters: <space> = / \\ ( ) * : ? \" < > | , . ");
    return QString();
}

QString TProjectService::NewProjectPath(const QString& aProjectDataPath, const QString& aCaption)
{
    // The result ends in a delimiter whether or not aProjectDataPath did.
    return IncludeTrailingPathDelimiter(IncludeTrailingPathDelimiter(aProjectDataPath) + aCaption);
}

QString TProjectService::CopyPath(const QString& aSourcePath, const QString& aSourceCaption, const QString& aNewCaption)
{
    QString path = aSourcePath;
    while (!path.isEmpty() && IsDelimiter(path.back())) path.chop(1);
    qsizetype end = path.size();
    qsizetype lastStart = -1;
    // Segments are checked from the last towards the first, so the match nearest the end wins.
    // Example: "/p/Alpha/Alpha" with caption "Alpha" and new name "Beta" gives "/p/Alpha/Beta".
    while (end > 0) {
        qsizetype start = end;
        while (start > 0 && !IsDelimiter(path[start - 1])) --start;
        if (lastStart < 0) lastStart = start;
        if (path.mid(start, end - start) == aSourceCaption) return path.left(start) + aNewCaption;
        // Steps past the delimiter in front of the segment just checked.
        end = start - 1;
    }
    // When no segment matches, the last segment is replaced: "/p/old" with caption "X" gives
    // "/p/Beta". An empty path gives the new name alone.
    return path.left(std::max<qsizetype>(lastStart, 0)) + aNewCaption;
}

QString TProjectService::CreateProjectFolder(const QString& aPath, QString* aMadeTop)
{
    const QString target = IncludeTrailingPathDelimiter(aPath) + QStringLiteral("KAVELO");
    // the outermost folder that is not there yet is the one a rollback may take away again
    QString top;
    // Climbs from the target while folders are missing; top ends as the highest missing one.
    // Example: only "/data" exists and the target is "/data/Alpha/KAVELO", so top is
    // "/data/Alpha".
    for (QString folder = Cleaned(target); !folder.isEmpty() && !QFileInfo::exists(folder);) {
        top = folder;
        const QString parent = QFileInfo(folder).path();
        // At the root the parent equals the folder itself, which ends the climb.
        if (parent == folder) break;
        folder = parent;
    }
    // a folder that is there already keeps what it holds: it may belong to someone
    std::error_code error;
    // The error_code overload reports failure instead of throwing, and an existing folder is not
    // an error. encodeName turns the path into the file system's 8-bit encoding.
    std::filesystem::create_directories(QFile::encodeName(target).toStdString(), error);
    // After a failure no made folder is reported, so a rollback removes nothing.
    if (aMadeTop) *aMadeTop = error ? QString() : top;
    if (error) return Tr("New directory for project failed with error : ") + QString::number(error.value());
    return QString();
}

QList<TProjectName> TProjectService::Names(TDACDatabase& aDatabase)
{
    std::unique_ptr<IDACQuery> query;
    aDatabase.OpenQuery(QStringLiteral("SELECT PROJECTID, CAPTION FROM PROJECTS ORDER BY PROJECTID"), query);
    QList<TProjectName> names;
    while (query->Next()) names.append({query->Value(0).toInt(), query->Value(1).toString()});
    query->Close();
    return names;
}

void TProjectService::OpenListed(TdcPROJECTS& aProjects)
{
    // Closing first makes the new filter apply when the collection opens again.
    if (aProjects.IsOpen()) aProjects.Close();
    aProjects.ClearAllFilters();
    // The EXPORTED value is bound in the database server's own boolean spelling.
    aProjects.SetBoundFilter(TrsdPROJECTS::NameEXPORTED(false) + QStringLiteral("=?"),
                             {aProjects.DBNotOwned()->ServerBooleanToStr(true, false)});
    aProjects.Open(omReplace);
}

void TProjectService::SaveItem(TdcPROJECTS& aProjects, TdciPROJECTS* aItem)
{
    // The item is found by pointer because the collection saves by index. An item that is not in
    // the collection is silently not saved.
    for (int i = 0; i < aProjects.Count(); ++i)
        if (aProjects.Item(i) == aItem) {
            aProjects.Save(i);
            return;
        }
}

TNewProject TProjectService::NewProject(TdcPROJECTS& aProjects, const QString& aCaption, const QString& aProjectDataPath)
{
    const QString refused = CaptionError(aCaption);
    if (!refused.isEmpty()) throw Exception(refused);
    const QString folder = NewProjectPath(aProjectDataPath, aCaption);
    // Insert adds the row to the caller's collection; the handler below takes it out again if
    // anything in the try fails.
    const int index = aProjects.Insert();
    TdciPROJECTS* project = aProjects.Item(index);
    try {
        project->SetCAPTION(aCaption);
        project->SetPATH(folder);
        project->SetSELECTED(false);
        // stored before its folder is made: a name another project has touches no folder
        SaveItem(aProjects, project);
    } catch (...) {
        for (int i = 0; i < aProjects.Count(); ++i)
            if (aProjects.Item(i) == project) {
                try {
                    // An error from the delete is swallowed, so the rethrow reports the original
                    // failure.
                    aProjects.Delete(i, true);
                } catch (const Exception&) {
                    // the store's own error is the one to report
                }
                break;
            }
        throw;
    }
    TNewProject made;
    made.Project = project;
    // A folder that cannot be made does not raise: the stored row stays and the error text goes
    // back in FolderError.
    made.FolderError = CreateProjectFolder(folder);
    return made;
}

TNewProject TProjectService::CopyProject(TdcPROJECTS& aProjects, TdciPROJECTS* aSource, const QString& aNewCaption)
{
    const QString refused = CaptionError(aNewCaption);
    if (!refused.isEmpty()) throw Exception(refused);
    // index stays InvalidIndex until CopyItem sets it, which tells the handler whether there is a
    // row to remove.
    int index = InvalidIndex;
    QString madeTop;
    TNewProject made;
    try {
        TdciPROJECTS* copy = aSource->CopyItem(&aProjects, index);
        copy->SetCAPTION(aNewCaption);
        // the list shows only these: a copy made here must stay in it
        copy->SetEXPORTED(true);
        copy->SetPATH(CopyPath(aSource->PATH(), aSource->CAPTION(), aNewCaption));
        // The row is stored before CopyDetails copies the runs, and before any folder is made.
        aProjects.Save(index);
        aSource->CopyDetails(copy);
        made.Project = copy;
        // madeTop is filled only when this call made folders, so the rollback never removes one
        // that was already there.
        made.FolderError = CreateProjectFolder(copy->PATH(), &madeTop);
        // Reads the source's folder, not the copy's, so bare lateral-entry file names keep
        // pointing at the source's files.
        RepointLateralEntryFiles(aSource->PATH(), copy);
    } catch (...) {
        // IsValidIndex keeps the rollback from deleting at an index the collection does not hold.
        if (index != InvalidIndex && aProjects.IsValidIndex(index, false)) {
            try {
                // a saved copy goes from the database with its runs
                aProjects.Delete(index, true);
            } catch (const Exception&) {
                // the copy's own error is the one to report
            }
        }
        // only what this copy made: a folder that was there stays
        if (!madeTop.isEmpty()) QDir(madeTop).removeRecursively();
        throw;
    }
    return made;
}

void TProjectService::RepointLateralEntryFiles(const QString& aSourcePath, TdciPROJECTS* aCopy)
{
    TdcRUNS* runs = aCopy->RUNS();
    runs->Open(omReplace);
    for (int i = 0; i < runs->Count(); ++i) {
        TdciRUNS* run = runs->Item(i);
        const QString file = run->LATENTRYFILE();
        // a name with a folder already points somewhere on purpose
        if (file.isEmpty() || std::any_of(file.cbegin(), file.cend(), IsDelimiter)) continue;
        const int model = run->OPTLATENTRYMODEL();
        // Model 2 takes the drainage folder and model 3 the runoff folder; runs with any other
        // model keep their name.
        if (model != 2 && model != 3) continue;
        QVariant dirName;
        // The crop's DIR_NAME from FOCUSCROPS picks the subfolder under the source's path.
        FDatabase->SingleValueFetch(QStringLiteral("DIR_NAME"), QStringLiteral("FOCUSCROPS"), dirName, QStringLiteral("CROPID=?"),
                                    {run->CROPID()});
        const QString folder = model == 2 ? TRunFiles::DrainageDirOf(aSourcePath, dirName.toString())
                                          : TRunFiles::RunoffDirOf(aSourcePath, dirName.toString(), run->FOCUSCROPNR());
        run->SetLATENTRYFILE(folder + file);
        // Each run is saved as soon as its name changes.
        runs->Save(i);
    }
    runs->Close();
}

TProjectDeletion TProjectService::Deletion(qint64 aProjectID)
{
    TProjectDeletion deletion(FDatabase);
    deletion.ProjectID = aProjectID;
    QVariant path;
    // The path is fetched while the project row still exists, because it cannot be read once the
    // row is gone.
    FDatabase->SingleValueFetch(QStringLiteral("PATH"), QStringLiteral("PROJECTS"), path, QStringLiteral("PROJECTID=?"), {aProjectID});
    deletion.Path = path.toString();
    deletion.Runs.FindOfProject(aProjectID);
    return deletion;
}

void TProjectService::RemoveFilesOf(TProjectDeletion& aDeletion)
{
    QString kept;
    try {
        // A run-file error is kept, not raised, so the project folder is still tried.
        aDeletion.Runs.RemoveFiles();
    } catch (const EInOutError& e) {
        kept = e.Message();
    }
    // a folder that went took the run files along
    if (!RemoveProjectFolder(aDeletion.Path, aDeletion.ProjectID) && !kept.isEmpty()) throw EInOutError(kept);
}

void TProjectService::DeleteProject(TdcPROJECTS& aProjects, int aIndex)
{
    // The deletion is gathered before the row is deleted, so the path and runs are still readable.
    TProjectDeletion going = Deletion(aProjects.Item(aIndex)->PROJECTID());
    aProjects.Delete(aIndex, true);
    RemoveFilesOf(going);
}

bool TProjectService::RemoveProjectFolder(const QString& aPath, qint64 aProjectID)
{
    const QString folder = Cleaned(aPath);
    // Empty, relative and root paths are refused before the disk is touched.
    if (aPath.trimmed().isEmpty() || QDir::isRelativePath(folder) || QDir(folder).isRoot()) return false;
    const QFileInfo info(folder);
    // A dangling link still counts as there, so that the link itself can be removed.
    if (!info.exists() && !info.isSymLink()) return false;
    // the folder as the file system has it: another spelling or a link of the same folder is the same folder
    const QString real = info.canonicalFilePath();
    // canonicalFilePath is empty when the target does not exist. A non-empty one that is a root is
    // refused.
    if (!real.isEmpty() && QDir(real).isRoot()) return false;
    TDACStatement query;
    // Every other project's path; the project's own row is left out by its id.
    FDatabase->OpenQuery(QStringLiteral("SELECT PATH FROM PROJECTS WHERE PROJECTID <> ?"), {aProjectID}, query);
    while (query->Next()) {
        const QString other = query->Value(0).toString();
        if (other.trimmed().isEmpty()) continue;
        const QString otherFolder = Cleaned(other);
        const QString otherReal = QFileInfo(otherFolder).canonicalFilePath();
        // Compares both the cleaned and the resolved spellings. Example: with folder "/p/a", a
        // project at "/p/a/b" keeps it, and so does one reached through a link into "/p/a".
        if (Within(otherFolder, folder) || (!real.isEmpty() && !otherReal.isEmpty() && Within(otherReal, real))) {
            query->Close();
            return false;
        }
    }
    query->Close();
    // a link goes, not what it points at
    const bool removed = info.isSymLink() ? QFile::remove(folder) : QDir(folder).removeRecursively();
    // removeRecursively may already have removed part of the folder when it answers false.
    if (!removed) throw EInOutError(Format(Tr("The folder \"%s\" of the project could not be removed completely."), {folder}));
    return true;
}
