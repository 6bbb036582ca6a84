/*
 * Tests TProjectService on a copy of the example database whose project paths are rewritten into a
 * temporary projects folder. It covers name checks, copy and new-project paths, and making,
 * copying and deleting projects with their runs, files and folders. It checks that a folder is
 * removed only when no other project uses it, and covers TCascadedRuns, which finds and names the
 * runs a delete takes along. The fixture builds the lock singleton, database copy, connection,
 * service and PROJECTS collection in that order and frees them in reverse. Tests call OpenProjects
 * again after direct SQL so the collection sees it.
 */
#include "ErrorOf.h"
#include "KaveloTables.gen.h"
#include "TCascadedRuns.h"
#include "TDACDatabase.h"
#include "TDatabaseFile.h"
#include "TEngineVersion.h"
#include "TFileLock.h"
#include "TProjectService.h"
#include "TestDatabase.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {
// The message CaptionError gives for any forbidden character; it is compared verbatim.
const QString kInvalidCharacters = QStringLiteral("Invalid characters: <space> = / \\ ( ) * : ? \" < > | , . ");

// A copy of the example database whose project "Example" (id 3, six runs) has its
// folder in a projects folder of the test; the service works on all its projects.
class ProjectServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lock singleton is made before anything else and destroyed last in TearDown.
        TFileLock::CreateSingleton();
        ASSERT_TRUE(QDir().mkpath(ExampleDir() + QStringLiteral("/KAVELO")));
        // Replaces the placeholder in every stored project path by this test's projects folder, so
        // the example's files lie under FDir.
        FFile = std::make_unique<TTestDatabase>(
            TCopyOf{TestExampleDatabasePath()},
            QStringList{
                QStringLiteral("UPDATE PROJECTS SET PATH = REPLACE(PATH, '%1', '%2')").arg(TestProjectsPlaceholder(), ProjectsDir())});
        FDB = std::make_unique<TDACDatabase>();
        ConnectTestDatabase(*FDB, FFile->Path());
        FService = std::make_unique<TProjectService>(FDB.get());
        OpenProjects();
    }
    void TearDown() override
    {
        // Freed in reverse order of creation: the collection before the service, the service
        // before the connection, and the connection before the database file.
        FProjects.reset();
        FService.reset();
        FDB.reset();
        FFile.reset();
        TFileLock::DestroySingleton();
    }
    void OpenProjects()
    {
        // Reopening with omReplace reloads the rows, including changes made directly through Sql.
        FProjects = std::make_unique<TdcPROJECTS>(FDB.get());
        FProjects->Open(omReplace);
    }

    QString ProjectsDir() const { return FDir.filePath(QStringLiteral("Pelka projects")); }
    QString ExampleDir() const { return ProjectsDir() + QStringLiteral("/Example"); }
    // Reads one value of aField from aTable, filtered by the optional WHERE text.
    QVariant Fetch(const QString& aField, const QString& aTable, const QString& aWhere = QString())
    {
        QVariant value;
        FDB->SingleValueFetch(aField, aTable, value, aWhere);
        return value;
    }
    qint64 Count(const QString& aTable, const QString& aWhere = QString()) { return Fetch("COUNT(*)", aTable, aWhere).toLongLong(); }
    void Sql(const QString& aStatement) { FDB->ExecuteDirect(aStatement); }
    // Finds a project by exact caption in the open collection, or returns nullptr.
    TdciPROJECTS* Project(const QString& aCaption)
    {
        for (int i = 0; i < FProjects->Count(); ++i)
            if (FProjects->Item(i)->CAPTION() == aCaption) return FProjects->Item(i);
        return nullptr;
    }
    // Same search as Project, but returns the position or InvalidIndex.
    int IndexOf(const QString& aCaption)
    {
        for (int i = 0; i < FProjects->Count(); ++i)
            if (FProjects->Item(i)->CAPTION() == aCaption) return i;
        return InvalidIndex;
    }

    QTemporaryDir FDir;
    std::unique_ptr<TTestDatabase> FFile;
    std::unique_ptr<TDACDatabase> FDB;
    std::unique_ptr<TProjectService> FService;
    std::unique_ptr<TdcPROJECTS> FProjects;
};
}  // namespace

TEST(ProjectNames, AreRefusedWithTheirReason)
{
    const struct {
        const char* Name;
        QString Error;
    } cases[] = {
        {"Field trial 2", kInvalidCharacters},
        {"", QStringLiteral("Invalid new caption")},
        {"   ", QStringLiteral("Invalid new caption")},
        {"a+b", kInvalidCharacters},
        {"a=b", kInvalidCharacters},
        {"a/b", kInvalidCharacters},
        {"a\\b", kInvalidCharacters},
        {"a(b)", kInvalidCharacters},
        {"a<b>", kInvalidCharacters},
        {"a*b", kInvalidCharacters},
        {"a:b", kInvalidCharacters},
        {"a\"b", kInvalidCharacters},
        {"a|b", kInvalidCharacters},
        {"a,b", kInvalidCharacters},
        {"a.b", kInvalidCharacters},
        {"a?b", kInvalidCharacters},
        {"..", kInvalidCharacters},
        {"Field_trial-2", QString()},
        {"_PELKA", QString()},
    };
    // Empty or blank names give "Invalid new caption". Spaces, "+", ".." and each listed sign give
    // the character message. Letters, digits, "_" and "-" pass with an empty error.
    for (const auto& c : cases) EXPECT_EQ(TProjectService::CaptionError(QLatin1String(c.Name)), c.Error) << c.Name;
    // the message has never listed the plus sign, and does not now
    EXPECT_FALSE(kInvalidCharacters.contains(QLatin1Char('+')));
}

TEST(ProjectFolders, ACopyFollowsTheFolderNamedAsTheProjectAndANewOneLiesInTheProjectsFolder)
{
    const struct {
        const char* Source;
        const char* Caption;
        const char* Copy;
    } cases[] = {
        {"/p/Example", "Example", "/p/Example_copy"},
        {"/p/Example/", "Example", "/p/Example_copy"},
        // the project's own folder, not a parent folder that starts with its name
        {"/data/Example projects/Example", "Example", "/data/Example projects/Example_copy"},
        {"/p/Example/sub/", "Example", "/p/Example_copy"},
        // a folder not named as the project: the copy goes beside it
        {"/p/Renamed/", "Example", "/p/Example_copy"},
        {"C:\\Pelkaprojects\\Example\\", "Example", "C:\\Pelkaprojects\\Example_copy"},
    };
    // The copy goes beside the folder named as the project. A trailing separator or a subfolder
    // below it is cut away, and a Windows path keeps its backslashes.
    for (const auto& c : cases) EXPECT_EQ(TProjectService::CopyPath(c.Source, c.Caption, "Example_copy"), c.Copy) << c.Source;
    // Exactly one separator is added before the name, and the result ends with a slash.
    EXPECT_EQ(TProjectService::NewProjectPath("/data/projects", "Fresh"), "/data/projects/Fresh/");
    EXPECT_EQ(TProjectService::NewProjectPath("/data/projects/", "Fresh"), "/data/projects/Fresh/");
}

TEST_F(ProjectServiceTest, TheListHoldsTheProjectsTheProgramMadeOrCopied)
{
    // Written directly with EXPORTED 'NO', this row must stay out of the list, while the service's
    // copy is in it.
    Sql("INSERT INTO PROJECTS (PROJECTID, CAPTION, PATH, EXPORTED) VALUES (40, 'Hidden', '/tmp/hidden', 'NO')");
    FService->CopyProject(*FProjects, Project("Example"), "Copied");
    TdcPROJECTS listed(FDB.get());
    for (int open = 0; open < 2; ++open) {
        // opened again, it reads the rows anew
        TProjectService::OpenListed(listed);
        QStringList names;
        for (int i = 0; i < listed.Count(); ++i) names << listed.Item(i)->CAPTION();
        names.sort();
        EXPECT_EQ(names, (QStringList{"Copied", "Example"})) << open;
    }
}

TEST_F(ProjectServiceTest, ANewProjectIsStoredBeforeItsFolderIsMadeAndARefusedOneLeavesNothing)
{
    // The new project is stored in browse state with SELECTED NO, EXPORTED YES and a path ending
    // in a slash, and its KAVELO folder is made.
    const TNewProject made = FService->NewProject(*FProjects, "Fresh", ProjectsDir());
    ASSERT_NE(made.Project, nullptr);
    EXPECT_TRUE(made.FolderError.isEmpty()) << made.FolderError.toStdString();
    EXPECT_EQ(made.Project->ItemState(), isBrowse);
    const QString id = made.Project->ItemID();
    EXPECT_EQ(Fetch("PATH", "PROJECTS", "PROJECTID=" + id).toString(), ProjectsDir() + "/Fresh/");
    EXPECT_EQ(Fetch("SELECTED", "PROJECTS", "PROJECTID=" + id).toString(), "NO");
    EXPECT_EQ(Fetch("EXPORTED", "PROJECTS", "PROJECTID=" + id).toString(), "YES");
    EXPECT_TRUE(QFileInfo(ProjectsDir() + "/Fresh/KAVELO").isDir());
    EXPECT_EQ(FProjects->Count(), 2);

    // the example's name in other letters: refused by the database before any folder is touched
    WriteText(ExampleDir() + "/KAVELO/1.txw", "input");
    // "example" differs from "Example" only in case, and "a b" and "" fail the name check. Each
    // throws, and both counts stay at 2.
    for (const char* name : {"example", "a b", ""}) {
        EXPECT_THROW(FService->NewProject(*FProjects, QLatin1String(name), ProjectsDir()), Exception) << name;
        EXPECT_EQ(FProjects->Count(), 2) << name;
        EXPECT_EQ(Count("PROJECTS"), 2) << name;
    }
    EXPECT_FALSE(FProjects->IsModified());
    EXPECT_FALSE(QFileInfo::exists(ProjectsDir() + "/example"));
    EXPECT_TRUE(QFile::exists(ExampleDir() + "/KAVELO/1.txw"));

    // a folder that cannot be made is said; the row stays
    WriteText(FDir.filePath("a file"), "not a folder");
    // A file stands where the folder's parent should be. The folder cannot be made, FolderError
    // says why, and the row is still stored.
    const TNewProject blocked = FService->NewProject(*FProjects, "Blocked", FDir.filePath("a file"));
    EXPECT_TRUE(blocked.FolderError.startsWith("New directory for project failed with error : ")) << blocked.FolderError.toStdString();
    EXPECT_EQ(Count("PROJECTS", "CAPTION='Blocked'"), 1);
}

TEST_F(ProjectServiceTest, ACopyHasItsOwnRowRunsAndFolderAndPointsAtTheLateralEntryFilesOfTheOriginal)
{
    // a leafy vegetable run off: the crop number names its folder; a file with a folder stays; drift only: no file to point at
    Sql("UPDATE RUNS SET CROPID = 22, FOCUSCROPNR = '2', OPTLATENTRYMODEL = 3, LATENTRYFILE = 'veg.p2t' WHERE RUNID = 2");
    Sql("UPDATE RUNS SET OPTLATENTRYMODEL = 3, LATENTRYFILE = '/data/own/R1.p2t' WHERE RUNID = 3");
    Sql("UPDATE RUNS SET LATENTRYFILE = 'drift.txt' WHERE RUNID = 1");
    OpenProjects();
    const TNewProject made = FService->CopyProject(*FProjects, Project("Example"), "Example_2");
    ASSERT_NE(made.Project, nullptr);
    EXPECT_TRUE(made.FolderError.isEmpty());
    const QString copyID = made.Project->ItemID();
    EXPECT_NE(copyID, "3");
    EXPECT_EQ(Fetch("PATH", "PROJECTS", "PROJECTID=" + copyID).toString(), ProjectsDir() + "/Example_2");
    EXPECT_EQ(Fetch("EXPORTED", "PROJECTS", "PROJECTID=" + copyID).toString(), "YES");
    EXPECT_TRUE(QFileInfo(ProjectsDir() + "/Example_2/KAVELO").isDir());
    EXPECT_EQ(Count("RUNS", "PROJECTID=" + copyID), Count("RUNS", "PROJECTID=3"));

    const auto file = [&](const char* aCaption) {
        return Fetch("LATENTRYFILE", "RUNS", QStringLiteral("PROJECTID=%1 AND CAPTION='%2'").arg(copyID, aCaption)).toString();
    };
    // In the copy, bare file names become full paths into the original's folder under model and
    // crop subfolders: crop 22 with number 2 gives vegetables_leafy_2. A path with a folder and
    // run 1's name stay unchanged.
    EXPECT_EQ(file("D3 ditch drainage"), ExampleDir() + "/MACRO/maize/D3_maize.m2t");
    EXPECT_EQ(file("R1 pond run-off"), ExampleDir() + "/PRZM/maize/R1_maize.p2t");
    EXPECT_EQ(file("D4 pond drift only"), ExampleDir() + "/PRZM/vegetables_leafy_2/veg.p2t");
    EXPECT_EQ(file("R1 stream drift only"), "/data/own/R1.p2t");
    EXPECT_EQ(file("D1 ditch drift only"), "drift.txt");
    // the original's runs are as they were
    EXPECT_EQ(Fetch("LATENTRYFILE", "RUNS", "RUNID=4").toString(), "D3_maize.m2t");

    // a name in use or a refused one makes nothing
    for (const char* name : {"Example_2", "Example 3"}) {
        // "Example_2" is already taken and "Example 3" has a space. Both throw, leaving two
        // projects and no folder for the refused name.
        EXPECT_THROW(FService->CopyProject(*FProjects, Project("Example"), QLatin1String(name)), Exception) << name;
        EXPECT_EQ(Count("PROJECTS"), 2) << name;
        EXPECT_EQ(FProjects->Count(), 2) << name;
    }
    EXPECT_FALSE(QFileInfo::exists(ProjectsDir() + "/Example 3"));
}

TEST_F(ProjectServiceTest, ACopyThatFailsPartWayLeavesNoRowNoRunsAndNoFolderItMade)
{
    // a source folder so long that the runs' lateral-entry files, pointed into it, no longer fit their column
    const QString deep = ProjectsDir() + "/" + QString(245 - ProjectsDir().size() - 9, QLatin1Char('d'));
    const QString source = deep + "/Example";
    ASSERT_EQ(source.size(), 245);
    Sql(QStringLiteral("UPDATE PROJECTS SET PATH = '%1' WHERE PROJECTID = 3").arg(source));
    OpenProjects();
    const qint64 runs = Count("RUNS");

    // Runs once with no target folder and once with one already holding a file. Either way the row
    // and runs roll back, the KAVELO folder it made goes, and what was already there stays.
    for (bool folderThere : {false, true}) {
        // a folder that was there keeps what it holds
        if (folderThere) WriteText(deep + "/Example_2/note.txt", "kept");
        EXPECT_EQ(ErrorOf([&] { FService->CopyProject(*FProjects, Project("Example"), "Example_2"); }),
                  "LATENTRYFILE cannot exceed 255 characters")
            << folderThere;
        // The example is again the only project, and no run was added.
        EXPECT_EQ(Count("PROJECTS"), 1) << folderThere;
        EXPECT_EQ(Count("RUNS"), runs) << folderThere;
        EXPECT_EQ(FProjects->Count(), 1) << folderThere;
        EXPECT_EQ(Project("Example_2"), nullptr) << folderThere;
        EXPECT_FALSE(QFileInfo::exists(deep + "/Example_2/KAVELO")) << folderThere;
        EXPECT_EQ(QFileInfo::exists(deep + "/Example_2/note.txt"), folderThere);
    }
    // and the source is whole
    EXPECT_EQ(Count("RUNS", "PROJECTID=3"), 6);
    EXPECT_EQ(Fetch("LATENTRYFILE", "RUNS", "RUNID=4").toString(), "D3_maize.m2t");
}

TEST_F(ProjectServiceTest, ADeleteTakesTheRunsTheirFilesAndTheFolderButNotWhatAnotherProjectUses)
{
    // a copy of the example whose folder is the example's, spelled otherwise
    const TNewProject copy = FService->CopyProject(*FProjects, Project("Example"), "Twin");
    const qint64 twinID = copy.Project->PROJECTID();
    Sql(QStringLiteral("UPDATE PROJECTS SET PATH = '%1/./' WHERE PROJECTID = %2").arg(ExampleDir()).arg(twinID));
    OpenProjects();
    const qint64 twinRun = Fetch("MIN(RUNID)", "RUNS", QStringLiteral("PROJECTID=%1").arg(twinID)).toLongLong();
    // Files of Twin's first run and of the example's run 1, side by side in the shared KAVELO
    // folder.
    for (const QString& name : {QString::number(twinRun) + ".txw", QString::number(twinRun) + "_summary.txt", QStringLiteral("1.txw")})
        WriteText(ExampleDir() + "/KAVELO/" + name, "x");

    // Deletion gathers the runs that a delete of the project takes along; the names start with the
    // lowest run id.
    TProjectDeletion going = FService->Deletion(twinID);
    EXPECT_EQ(going.Runs.Count(), 6);
    EXPECT_TRUE(going.Runs.Names().startsWith(QStringLiteral("Run %1 \"D1 ditch drift only\" of project \"Twin\"").arg(twinRun)))
        << going.Runs.Names().toStdString();
    // Deleting Twin removes its row, its runs and their files. The shared folder stays because the
    // example still uses it.
    FService->DeleteProject(*FProjects, IndexOf("Twin"));
    EXPECT_EQ(Count("PROJECTS", QStringLiteral("PROJECTID=%1").arg(twinID)), 0);
    EXPECT_EQ(Count("RUNS", QStringLiteral("PROJECTID=%1").arg(twinID)), 0);
    // its runs' files went, the folder and the example's files stay
    EXPECT_FALSE(QFile::exists(ExampleDir() + "/KAVELO/" + QString::number(twinRun) + ".txw"));
    EXPECT_FALSE(QFile::exists(ExampleDir() + "/KAVELO/" + QString::number(twinRun) + "_summary.txt"));
    EXPECT_TRUE(QFile::exists(ExampleDir() + "/KAVELO/1.txw"));

    // the example alone: everything goes
    FService->DeleteProject(*FProjects, IndexOf("Example"));
    EXPECT_EQ(Count("PROJECTS"), 0);
    EXPECT_EQ(Count("RUNS"), 0);
    EXPECT_FALSE(QFileInfo::exists(ExampleDir()));
    EXPECT_TRUE(QFileInfo(ProjectsDir()).isDir());
}

TEST_F(ProjectServiceTest, OnlyAFolderOfTheProjectsOwnIsRemoved)
{
    const QString own = FDir.filePath("own");
    const QString elsewhere = FDir.filePath("elsewhere");
    ASSERT_TRUE(QFile::link(ExampleDir(), FDir.filePath("link to example")));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, FDir.filePath("link to elsewhere")));
    const struct {
        const char* Name;
        QString Path;
        bool Removed;
    } cases[] = {
        {"empty", QString(), false},
        {"relative", QStringLiteral("Pelka projects/Example"), false},
        {"root", QStringLiteral("/"), false},
        {"the example's folder", ExampleDir() + "/", false},
        {"a folder that holds the example's", ProjectsDir(), false},
        {"a link to the example's folder", FDir.filePath("link to example"), false},
        {"a folder of its own", own, true},
        // the link goes, what it points at stays
        {"a link to a folder no project uses", FDir.filePath("link to elsewhere"), true},
        {"a folder that is not there", FDir.filePath("gone"), false},
    };
    // Project 40 has an empty path, and each case asks to remove a folder on its behalf.
    Sql("INSERT INTO PROJECTS (PROJECTID, CAPTION, PATH, EXPORTED) VALUES (40, 'Other', '', 'YES')");
    for (const auto& c : cases) {
        // Rewritten on each pass, since a removed case may have deleted them.
        WriteText(own + "/KAVELO/1.txw", "x");
        WriteText(ExampleDir() + "/KAVELO/1.txw", "x");
        WriteText(elsewhere + "/kept.txt", "x");
        // Recorded before the call, so a path that was kept can be checked to still exist.
        const bool existed = !c.Path.isEmpty() && QFileInfo::exists(c.Path);
        EXPECT_EQ(FService->RemoveProjectFolder(c.Path, 40), c.Removed) << c.Name;
        EXPECT_TRUE(QFile::exists(ExampleDir() + "/KAVELO/1.txw")) << c.Name;
        EXPECT_TRUE(QFile::exists(elsewhere + "/kept.txt")) << c.Name;
        if (c.Removed)
            EXPECT_FALSE(QFileInfo(c.Path).exists() || QFileInfo(c.Path).isSymLink()) << c.Name;
        else if (existed)
            EXPECT_TRUE(QFileInfo::exists(c.Path)) << c.Name;
    }
    // its own folder, asked for another project than its own, is that project's
    WriteText(ExampleDir() + "/KAVELO/1.txw", "x");
    // Asked for project 3, whose folder it is, no other project uses it, so it goes.
    EXPECT_TRUE(FService->RemoveProjectFolder(ExampleDir(), 3));
    EXPECT_FALSE(QFileInfo::exists(ExampleDir()));
}

TEST_F(ProjectServiceTest, TheRunsADeleteTakesAlongAreFoundByTheirKeyAndNamedAtMostFifteen)
{
    const struct {
        const char* Name;
        std::function<void(TCascadedRuns&)> Find;
        QString Condition;
    } cases[] = {
        {"project", [](TCascadedRuns& r) { r.FindOfProject(3); }, "PROJECTID = 3"},
        {"location", [](TCascadedRuns& r) { r.FindOfLocation(5); }, "LOCATIONID = 5"},
        {"application scheme", [](TCascadedRuns& r) { r.FindOfApplicationScheme(2); }, "APPLICATIONSCHEMEID = 2"},
        {"water layer", [this](TCascadedRuns& r) { r.FindOfWaterLayer(Fetch("WATERLAYERID", "LOCATIONS", "LOCATIONID=1").toLongLong()); },
         QStringLiteral("LOCATIONID IN (SELECT LOCATIONID FROM LOCATIONS WHERE WATERLAYERID = %1)")
             .arg(Fetch("WATERLAYERID", "LOCATIONS", "LOCATIONID=1").toLongLong())},
    };
    for (const auto& c : cases) {
        TCascadedRuns runs(FDB.get());
        c.Find(runs);
        EXPECT_GT(runs.Count(), 0) << c.Name;
        EXPECT_EQ(runs.Count(), Count("RUNS", c.Condition)) << c.Name;
        // Names gives one line per run, in the form Run id "caption" of project "caption".
        const QStringList lines = runs.Names().split('\n');
        EXPECT_EQ(lines.size(), runs.Count()) << c.Name;
        for (const QString& line : lines)
            EXPECT_TRUE(QRegularExpression(R"(^Run \d+ ".+" of project "Example"$)").match(line).hasMatch()) << line.toStdString();
    }

    // a project's runs go with their files, and only theirs
    WriteText(ExampleDir() + "/KAVELO/4.txw", "x");
    WriteText(ExampleDir() + "/KAVELO/14.txw", "x");
    TCascadedRuns scheme(FDB.get());
    scheme.FindOfApplicationScheme(2);
    scheme.RemoveFiles();
    EXPECT_FALSE(QFile::exists(ExampleDir() + "/KAVELO/4.txw"));
    EXPECT_TRUE(QFile::exists(ExampleDir() + "/KAVELO/14.txw"));
    EXPECT_EQ(scheme.Count(), 0);

    // a question names fifteen and counts the rest
    // (the example has three runs of scheme 1: six projects hold more than fifteen)
    for (const char* name : {"A", "B", "C", "D", "E"}) FService->CopyProject(*FProjects, Project("Example"), QLatin1String(name));
    TCascadedRuns many(FDB.get());
    many.FindOfApplicationScheme(1);
    const qint64 all = Count("RUNS", "APPLICATIONSCHEMEID = 1");
    ASSERT_GT(all, 15);
    // Fifteen named runs plus one line counting the rest.
    const QStringList lines = many.Names().split('\n');
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines.last(), QStringLiteral("... and %1 more").arg(all - 15));
}

TEST_F(ProjectServiceTest, TheEngineNamesItsVersion)
{
    // The version text must begin with three dot-separated numbers.
    EXPECT_TRUE(QRegularExpression(R"(^\d+\.\d+\.\d+)").match(EngineVersion(*FDB)).hasMatch()) << EngineVersion(*FDB).toStdString();
}

TEST(DatabaseFiles, AreTheSameThroughALinkOrAnotherSpellingAndOnlyTheTemplatesNameIsRefused)
{
    QTemporaryDir dir;
    WriteText(dir.filePath("a.fdb"), "a");
    WriteText(dir.filePath("b.fdb"), "b");
    ASSERT_TRUE(QFile::link(dir.filePath("a.fdb"), dir.filePath("link.fdb")));
    const struct {
        QString Path;
        QString Other;
        bool Same;
    } files[] = {
        {dir.filePath("a.fdb"), dir.filePath("a.fdb"), true},        {dir.filePath("a.fdb"), dir.path() + "/./a.fdb", true},
        {dir.filePath("a.fdb"), dir.filePath("link.fdb"), true},     {dir.filePath("a.fdb"), dir.filePath("b.fdb"), false},
        {dir.filePath("a.fdb"), dir.filePath("missing.fdb"), false},
    };
    // The same path, a spelling with "./" and a link to it all count as the same file; another
    // file or a missing one does not.
    for (const auto& f : files) EXPECT_EQ(TDatabaseFile::SameFile(f.Path, f.Other), f.Same) << f.Other.toStdString();

    const struct {
        const char* Path;
        bool Template;
    } names[] = {
        {"/data/_PELKA.FDB", true},      {"_PELKA.FDB", true},         {"/data/_pelka.fdb", false},
        {"/data/_PELKA.FDB.bak", false}, {"/_PELKA.FDB/x.fdb", false},
    };
    // Only a file named exactly _PELKA.FDB, in upper case, with or without a folder, counts as the
    // template.
    for (const auto& n : names) EXPECT_EQ(TDatabaseFile::IsTemplate(QLatin1String(n.Path)), n.Template) << n.Path;
}
