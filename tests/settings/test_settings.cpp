/*
 * Tests how TApplicationSettings finds its ini file, database, folders and help pages from where
 * the program lies, and how it reads and writes per-user registry values. Each SettingsTest
 * sandboxes the registry, scripts the dialogs and writes an ini beside a program in a temporary
 * bin folder. The settings object is a singleton, so TearDown destroys it, and a test that creates
 * it twice destroys it in between. InstalledSettingsTest puts the program under a prefix with a
 * model program in lib and redirects the XDG folders, which switches the settings to the installed
 * layout.
 */
#include "AppTestSupport.h"
#include "SpecialEnvUtils.h"
#include "TApplicationSettings.h"
#include "TRegistryKey.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

// A program "kavelo" in a folder "bin" of its own, with its ini file beside it.
class SettingsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Destroys only when created, because a creation that threw leaves no singleton behind.
        if (TApplicationSettings::Created()) TApplicationSettings::DestroySingleton();
    }
    QString Exe() const { return FDir.filePath("bin/kavelo"); }
    QString Ini() const { return FDir.filePath("bin/kavelo.ini"); }
    // The ini is written first because creation reads it at once. The default names a database and
    // a Path without a trailing delimiter.
    TApplicationSettings& Create(const QByteArray& aIni = "[Database]\nDatabaseName=kavelo.fdb\nPath=/data/db\n")
    {
        WriteText(Ini(), aIni);
        return TApplicationSettings::CreateSingleton(Exe());
    }

    // Declared first, so the registry is redirected before any settings object exists and is
    // destroyed after it.
    TSettingsSandbox FSandbox;
    TScriptedDialogs FDialogs;
    // Must follow FDialogs, because members are built in declaration order and this one is built
    // from FDialogs.
    TScopedDialogs FScoped{FDialogs};
    QTemporaryDir FDir;
};

TEST_F(SettingsTest, ReadsTheDatabaseFromTheIniFileBesideTheProgram)
{
    // Section and key names match whatever their case. CRLF line ends and comment lines are
    // accepted, and spaces around the equals sign are dropped.
    TApplicationSettings& s = Create("; written by hand\r\n[database]\r\npath = C:\\Data\\KAVELO\r\ndatabasename=kavelo.fdb\r\n");
    EXPECT_EQ(s.DatabaseName(), "kavelo.fdb");
    EXPECT_EQ(s.DatabasePath(), "C:\\Data\\KAVELO") << "backslashes are taken literally";
    // Every folder follows from the program's folder: AppDir is bin/, the data folder is bin/data,
    // and the drive root is the folder above bin.
    EXPECT_EQ(s.AppDir(), FDir.filePath("bin") + "/");
    EXPECT_EQ(s.KaveloDataDir(), FDir.filePath("bin") + "/data");
    EXPECT_EQ(s.DriveRoot(), FDir.path() + "/");
    EXPECT_EQ(s.ModelProgram(), FDir.filePath("bin") + "/kavelo_focus_3");
}

TEST_F(SettingsTest, DatabaseNamePathAddsTheDelimiterOnce)
{
    // Path /data/db gets one delimiter added and /data/db/ keeps its own, so both give the folder
    // followed by the name.
    EXPECT_EQ(Create().DatabaseNamePath(), "/data/db/kavelo.fdb");
    TApplicationSettings::DestroySingleton();
    EXPECT_EQ(Create("[Database]\nDatabaseName=k.fdb\nPath=/data/db/\n").DatabaseNamePath(), "/data/db/k.fdb");
}

TEST_F(SettingsTest, AMissingIniFileOrKeyStopsTheCreation)
{
    // Without the ini file, creation fails and the message quotes the file's full path.
    EXPECT_EQ(ErrorOf([&] { TApplicationSettings::CreateSingleton(Exe()); }), "File \"" + Ini().toStdString() + "\" not found");
    const std::pair<QByteArray, std::string> cases[] = {
        {"[Database]\nPath=/data\n", "Ini file variable DatabaseName in section Database not found"},
        {"[Database]\nDatabaseName=k.fdb\n", "Ini file variable Path in section Database not found"},
        {"[Other]\nDatabaseName=k.fdb\nPath=/data\n", "Ini file variable DatabaseName in section Database not found"},
    };
    // A missing key, or a key in another section, stops creation and leaves no singleton, so the
    // next pass of the loop can create again.
    for (const auto& [ini, message] : cases) {
        WriteText(Ini(), ini);
        try {
            TApplicationSettings::CreateSingleton(Exe());
            ADD_FAILURE() << "created with " << ini.toStdString();
        } catch (const EAssertionFailed& e) {
            EXPECT_EQ(e.Message().toStdString(), message);
        }
        EXPECT_FALSE(TApplicationSettings::Created());
    }
}

TEST_F(SettingsTest, SaveDatabaseFileNameWritesBothKeysAndKeepsTheRest)
{
    // The Paths section comes before Database, which shows that saving rewrites the two keys
    // without dropping other sections.
    Create("[Paths]\nDriveRoot=/srv/pelka\n\n[Database]\nDatabaseName=old.fdb\nPath=/old\n");
    // The full path is split into a name and a folder; the folder keeps its trailing delimiter, as
    // the reread DatabasePath shows.
    TApplicationSettings::GetSingleton().SaveDatabaseFileName("/new/place/new.fdb");
    EXPECT_EQ(TApplicationSettings::GetSingleton().DatabaseNamePath(), "/new/place/new.fdb");
    TApplicationSettings::DestroySingleton();
    // A new singleton rereads the ini, which shows the save reached the file and not only the
    // object in memory.
    TApplicationSettings& again = TApplicationSettings::CreateSingleton(Exe());
    EXPECT_EQ(again.DatabaseName(), "new.fdb");
    EXPECT_EQ(again.DatabasePath(), "/new/place/");
    // DriveRoot from the ini gains a trailing delimiter when it is read.
    EXPECT_EQ(again.DriveRoot(), "/srv/pelka/");
}

TEST_F(SettingsTest, CheckAndCreateWritesOnlyTheMissingDefaults)
{
    TApplicationSettings& s = Create();
    // These values are set before the check and must survive it: only absent keys get defaults, so
    // DoExecute stays false and NrOfCoresOption stays 4.
    s.HKCUSetInt("NrOfCoresOption", 4);
    s.HKCUSetBool("DoExecute", false);
    s.CheckAndCreateHKCURegistry();
    EXPECT_FALSE(s.HKCUGetBool("DoExecute"));
    EXPECT_TRUE(s.HKCUGetBool("StopOnError"));
    EXPECT_EQ(s.HKCUGetInt("WindowStyelOption"), 2);
    EXPECT_EQ(s.HKCUGetInt("OutputOption"), 1);
    EXPECT_EQ(s.HKCUGetInt("NrOfCoresOption"), 4);
}

TEST_F(SettingsTest, RegistryValuesAreReadAtEveryUseAndMissingOnesAreNamed)
{
    TApplicationSettings& s = Create();
    // A missing value throws with the whole registry path in the message, and the optional second
    // argument chooses which program's key is read.
    EXPECT_EQ(ErrorOf([&] { s.HKCUGetBool("DoExecute"); }),
              "Key\\Variable: HKEY_CURRENT_USER\\SOFTWARE\\Velderwerk\\KAVELO64\\DoExecute not found");
    EXPECT_EQ(ErrorOf([&] { s.HKCUGetStr("ProjectDatapath", TApplicationSettings::PelkaKey); }),
              "Key\\Variable: HKEY_CURRENT_USER\\SOFTWARE\\Velderwerk\\PELKA64\\ProjectDatapath not found");
    // A missing value is reported as false instead of an error.
    EXPECT_FALSE(s.HKCUVarExists("OutputOption", TApplicationSettings::KaveloKey, false));
    // Another writer (the run options of the shell) is seen at once.
    TRegistryKey(TRegistryRoot::CurrentUser, TApplicationSettings::KaveloKey).WriteInteger("OutputOption", 3);
    // The value written through a separate TRegistryKey is seen at once, so nothing is cached
    // between reads.
    EXPECT_EQ(s.HKCUGetInt("OutputOption"), 3);
    s.HKCUSetStr("Note", "a b, c", TApplicationSettings::KaveloKey);
    EXPECT_EQ(s.HKCUGetStr("Note", TApplicationSettings::KaveloKey), "a b, c");
    // An empty value name is refused with EAssertionFailed.
    EXPECT_THROW(s.HKCUSetInt("", 1), EAssertionFailed);
}

TEST_F(SettingsTest, AnEmptyProjectsFolderValueIsTakenWithoutAQuestion)
{
    // An existing but empty value counts as set: both calls return the empty string and no dialog
    // appears.
    TRegistryKey(TRegistryRoot::CurrentUser, TApplicationSettings::PelkaKey).WriteString("ProjectDatapath", "");
    EXPECT_EQ(Create().ProjectDataPath(), "");
    EXPECT_EQ(TApplicationSettings::GetSingleton().ProjectDataPath(), "");
    EXPECT_TRUE(FDialogs.Log.isEmpty());
}

TEST_F(SettingsTest, WithoutAProjectsFolderTheUserChoosesOneOnce)
{
    const QString chosen = FDir.filePath("projects/new/folder");
    // Scripts the two dialogs shown when the value is missing: a notice first, then a directory
    // choice answered with the chosen folder.
    FDialogs.Expect("information", "Please select a KAVELO projects directory").Expect("directory", "", chosen);
    TApplicationSettings& s = Create();
    // The second call returns the stored choice without asking again, as the log of two entries
    // confirms.
    EXPECT_EQ(s.ProjectDataPath(), chosen);
    EXPECT_EQ(s.ProjectDataPath(), chosen);
    ASSERT_EQ(FDialogs.Log.size(), 2);
    EXPECT_EQ(FDialogs.Log[0], "information: Please select a KAVELO projects directory in the next dialog.");
    // The directory dialog allows creating a folder, and the chosen folder is made on disk and
    // saved in the registry.
    EXPECT_TRUE(FDialogs.Log[1].startsWith("directory: ") && FDialogs.Log[1].endsWith("| create"));
    EXPECT_TRUE(QFileInfo(chosen).isDir());
    EXPECT_EQ(s.HKCUGetStr("ProjectDatapath", TApplicationSettings::PelkaKey), chosen);

    // Once the value exists, a new settings object reads it.
    TApplicationSettings::DestroySingleton();
    // After recreation the value comes from the registry, and the log stays at two entries because
    // no dialog is shown.
    EXPECT_EQ(TApplicationSettings::CreateSingleton(Exe()).ProjectDataPath(), chosen);
    EXPECT_EQ(FDialogs.Log.size(), 2);
}

TEST_F(SettingsTest, ACancelledProjectsFolderChoiceIsAnError)
{
    // A nullopt answer stands for Cancel; the settings then raise an error and write nothing to
    // the registry.
    FDialogs.Expect("information", "Please select a KAVELO projects directory").Expect("directory", "", std::nullopt);
    TApplicationSettings& s = Create();
    EXPECT_EQ(ErrorOf([&] { s.ProjectDataPath(); }), "No KAVELO projects directory was chosen");
    EXPECT_FALSE(s.HKCUVarExists("ProjectDatapath", TApplicationSettings::PelkaKey, false));
}

TEST_F(SettingsTest, TheTemporaryFolderFollowsTheEnvironment)
{
    TApplicationSettings& s = Create();
    TScopedEnvVariable tmp("TMP", "/scratch/tmp");
    TScopedEnvVariable temp("TEMP", "/scratch/temp/");
    TScopedEnvVariable tmpdir("TMPDIR", "/scratch/tmpdir");
    // The variables are tried in the order TMP, TEMP, TMPDIR, each result ends in one delimiter,
    // and clearing one exposes the next.
    EXPECT_EQ(s.TempDir(), "/scratch/tmp/");
    ClearEnvVariable("TMP");
    EXPECT_EQ(s.TempDir(), "/scratch/temp/");
    ClearEnvVariable("TEMP");
    EXPECT_EQ(s.TempDir(), "/scratch/tmpdir/");
    ClearEnvVariable("TMPDIR");
    // never the program's folder: the user's cache folder, made when missing
    QTemporaryDir cache;
    // With all three cleared, the folder is XDG_CACHE_HOME plus a folder for the program, made on
    // the first call.
    TScopedEnvVariable xdg("XDG_CACHE_HOME", cache.filePath("xdg"));
    EXPECT_EQ(s.TempDir(), cache.filePath("xdg") + "/kavelo/");
    EXPECT_TRUE(QFileInfo(cache.filePath("xdg/kavelo")).isDir());
}

TEST(OldPages, OnlyPagesWrittenBeforeTheTimeGoAndNoLinks)
{
    QTemporaryDir dir;
    // Ages are set back from now and the cutoff is one day back, so pages 30 and 48 hours old go
    // and the one 2 hours old stays.
    const QDateTime now = QDateTime::currentDateTime();
    const struct {
        const char* name;
        int ageHours;
        bool goes;
    } cases[] = {
        {"7_Old run.htm", 30, true},  {"old.html", 48, true},         {"3_New run.htm", 2, false},
        {"old notes.txt", 48, false}, {"old picture.png", 48, false},
    };
    // Only .htm and .html files can go; the old .txt and .png stay despite their age.
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        WriteText(path, "page");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Each file's age is set through its modification time, which is what the cutoff is
        // compared against.
        ASSERT_TRUE(file.setFileTime(now.addSecs(-3600LL * c.ageHours), QFileDevice::FileModificationTime));
    }
    // a link to an old page elsewhere is left, and so is what it points at
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("kept.htm");
    WriteText(target, "page");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(now.addDays(-5), QFileDevice::FileModificationTime));
    }
    // The link ends in .htm and its target is five days old, yet both stay, because links are
    // skipped and not followed.
    ASSERT_TRUE(QFile::link(target, dir.filePath("link.htm")));

    // The return value counts the removed pages, here the old .htm and .html files.
    EXPECT_EQ(TApplicationSettings::RemoveOldPages(dir.path(), now.addDays(-1)), 2);
    for (const auto& c : cases) EXPECT_EQ(QFileInfo::exists(dir.filePath(c.name)), !c.goes) << c.name;
    EXPECT_TRUE(QFileInfo(dir.filePath("link.htm")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));
    // A folder that does not exist removes nothing and returns 0 without failing.
    EXPECT_EQ(TApplicationSettings::RemoveOldPages(dir.filePath("missing"), now), 0);
}

// A program installed under a prefix: <prefix>/bin/kavelo beside <prefix>/lib/kavelo
// (with the model program) and <prefix>/share/kavelo; the user's folders are XDG ones.
class InstalledSettingsTest : public SettingsTest {
protected:
    QString Prefix() const { return FDir.filePath("prefix"); }
    QString InstalledExe() const { return Prefix() + "/bin/kavelo"; }
    // The user's folders lie in a temporary folder apart from the prefix, so installed files and
    // user files never mix.
    QString User(const char* aFolder) const { return FUser.filePath(aFolder); }
    // Writes a program under bin, a model program under lib and a guide under share; without the
    // model program the layout is not treated as installed, as a later test shows.
    void Install()
    {
        WriteText(InstalledExe(), "program");
        WriteText(Prefix() + "/lib/kavelo/kavelo_focus_3", "model");
        WriteText(Prefix() + "/share/kavelo/guide/index.html", "<html></html>");
    }
    void WriteUserIni(const QByteArray& aIni = "[Database]\nDatabaseName=kavelo.fdb\nPath=/home/u/data/\n")
    {
        WriteText(User("config") + "/kavelo/kavelo.ini", aIni);
    }

    QTemporaryDir FUser;
    // Set when the fixture is built, so the XDG folders are redirected before any settings object
    // is created.
    TScopedEnvVariable FConfig{"XDG_CONFIG_HOME", FUser.filePath("config")};
    TScopedEnvVariable FData{"XDG_DATA_HOME", FUser.filePath("data")};
    TScopedEnvVariable FCache{"XDG_CACHE_HOME", FUser.filePath("cache")};
};

TEST_F(InstalledSettingsTest, AnInstalledProgramKeepsItsFilesUnderThePrefixAndTheUsersInTheUsersFolders)
{
    Install();
    WriteUserIni();
    // An installed program reads its ini from the user's config folder, keeps its programs in lib,
    // takes the drive root from share and puts data and projects in the user's data folder.
    TApplicationSettings& s = TApplicationSettings::CreateSingleton(InstalledExe());
    EXPECT_TRUE(s.Layout().Installed());
    EXPECT_EQ(s.IniFileName(), User("config") + "/kavelo/kavelo.ini");
    EXPECT_EQ(s.DatabaseNamePath(), "/home/u/data/kavelo.fdb");
    EXPECT_EQ(s.AppDir(), Prefix() + "/bin/");
    EXPECT_EQ(s.ProgramDir(), Prefix() + "/lib/kavelo/");
    EXPECT_EQ(s.ModelProgram(), Prefix() + "/lib/kavelo/kavelo_focus_3");
    EXPECT_EQ(s.DriveRoot(), Prefix() + "/share/kavelo/root/");
    EXPECT_EQ(s.KaveloDataDir(), User("data") + "/kavelo/data");
    EXPECT_EQ(s.ProjectsRoot(), User("data") + "/kavelo/projects");
    EXPECT_EQ(s.HelpManualURL(), QUrl::fromLocalFile(Prefix() + "/share/kavelo/guide/index.html").toString());
    // pages go to the cache folder whatever the temporary folder is, and the folder is made
    TScopedEnvVariable tmp("TMP", "/scratch/tmp");
    // Unlike the development layout, TMP is ignored here: pages always go to the user's cache
    // folder, and that folder is made.
    EXPECT_EQ(s.TempDir(), User("cache") + "/kavelo/");
    EXPECT_TRUE(QFileInfo(User("cache") + "/kavelo").isDir());
}

TEST_F(InstalledSettingsTest, AnInstalledProgramNeedsTheUsersIniFileNotOneBesideIt)
{
    Install();
    // An ini beside the installed program is ignored, and creation fails naming the path in the
    // user's config folder.
    WriteText(Prefix() + "/bin/kavelo.ini", "[Database]\nDatabaseName=k.fdb\nPath=/beside/\n");
    EXPECT_EQ(ErrorOf([&] { TApplicationSettings::CreateSingleton(InstalledExe()); }),
              "File \"" + (User("config") + "/kavelo/kavelo.ini").toStdString() + "\" not found");
}

TEST_F(InstalledSettingsTest, TheIniFilesPathsAndHelpOverrideTheInstalledDefaults)
{
    Install();
    // The Paths and Help sections override the defaults: DriveRoot gains a trailing delimiter,
    // Projects is kept as written and the manual address is taken as given.
    WriteUserIni(
        "[Database]\nDatabaseName=k.fdb\nPath=/d/\n[Paths]\nDriveRoot=/weather\nProjects=/work/projects\n"
        "[Help]\nManual=https://intranet.example/guide.html\n");
    TApplicationSettings& s = TApplicationSettings::CreateSingleton(InstalledExe());
    EXPECT_EQ(s.DriveRoot(), "/weather/");
    EXPECT_EQ(s.ProjectsRoot(), "/work/projects");
    EXPECT_EQ(s.HelpManualURL(), "https://intranet.example/guide.html");
}

TEST_F(InstalledSettingsTest, WithoutItsModelProgramAProgramInABinFolderIsADevelopmentBuild)
{
    WriteText(InstalledExe(), "program");
    WriteText(Prefix() + "/share/kavelo/guide/index.html", "<html></html>");
    WriteText(Prefix() + "/bin/kavelo.ini", "[Database]\nDatabaseName=k.fdb\nPath=/beside/\n");
    // Without the model program in lib, a program in a bin folder is a development build:
    // ProgramDir stays bin, projects default to the folder above bin and help falls back to a web
    // address.
    TApplicationSettings& s = TApplicationSettings::CreateSingleton(InstalledExe());
    EXPECT_FALSE(s.Layout().Installed());
    EXPECT_EQ(s.ProgramDir(), Prefix() + "/bin/");
    EXPECT_EQ(s.ProjectsRoot(), Prefix() + "/PelkaProjects");
    EXPECT_EQ(s.HelpManualURL(), "https://www.velderwerk.example/kavelo/manual.html") << "no guide beside the program";
}

TEST_F(SettingsTest, ADevelopmentBuildsHelpOpensTheGuideTheBuildWroteBesideIt)
{
    WriteText(FDir.filePath("bin/guide/index.html"), "<html></html>");
    WriteText(FDir.filePath("bin/guide/whats-new.html"), "<html></html>");
    TApplicationSettings& s = Create();
    // A development build looks for a guide folder beside the program, for the manual and for the
    // release notes page.
    EXPECT_EQ(s.HelpManualURL(), QUrl::fromLocalFile(FDir.filePath("bin/guide/index.html")).toString());
    // What's new is the changelog's page beside it; no addendum or model page unless named
    EXPECT_EQ(s.ReleaseNotesURL(), QUrl::fromLocalFile(FDir.filePath("bin/guide/whats-new.html")).toString());
    // Addendum and model pages stay empty unless a setting names them.
    EXPECT_TRUE(s.AddendumURL().isEmpty());
    EXPECT_TRUE(s.ModelWebPageURL().isEmpty());
}

TEST_F(InstalledSettingsTest, AnInstalledProgramsFirstProjectGoesToTheUsersProjectsFolderWithoutAsking)
{
    Install();
    WriteUserIni();
    TApplicationSettings& s = TApplicationSettings::CreateSingleton(InstalledExe());
    // An installed program never asks: the projects folder defaults to one in the user's data
    // folder and is made on first use.
    EXPECT_EQ(s.ProjectDataPath(), User("data") + "/kavelo/projects");
    EXPECT_TRUE(QFileInfo(User("data") + "/kavelo/projects").isDir());
    EXPECT_TRUE(FDialogs.Log.isEmpty());
}
