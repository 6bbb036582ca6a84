/*
 * Tests first-start preparation against a made-up installed prefix and a new user's empty folders.
 * The fixture points the XDG config, data and cache variables at a temporary user folder and uses
 * a settings sandbox, so TFirstStart::Prepare writes only inside the test's folders. The tests
 * check the text Prepare returns, the files and ini it makes, and the registered substance
 * library. AdoptShippedProjects is tested directly on a template test database, where it rewrites
 * placeholder project paths.
 */
#include "AppTestSupport.h"
#include "SpecialEnvUtils.h"
#include "TDACDatabase.h"
#include "TFirstStart.h"
#include "TIniFile.h"
#include "TInstallLayout.h"
#include "TRegistryKey.h"
#include "TestDatabase.h"

#include <QFileInfo>

namespace {
// Reads the stored PATH of one project row, so the tests can see what AdoptShippedProjects
// rewrote.
QString ProjectPath(TDACDatabase& aDB, int aProjectID)
{
    QVariant value;
    aDB.SingleValueFetch(QStringLiteral("PATH"), QStringLiteral("PROJECTS"), value, QStringLiteral("PROJECTID=?"), {aProjectID});
    return value.toString();
}
}  // namespace

// An installed prefix (the program, the model program, the shipped database and
// substance library) and a new user's empty folders.
class FirstStartTest : public ::testing::Test {
protected:
    // Lays out the installed prefix: the program under bin, the model program and substance
    // library under lib, and the example database under share.
    FirstStartTest()
    {
        WriteText(Prefix() + "/bin/kavelo", "program");
        WriteText(Prefix() + "/lib/kavelo/kavelo_focus_3", "model");
        WriteText(Prefix() + "/lib/kavelo/kora/libkora.so", "library");
        QDir().mkpath(Prefix() + "/share/kavelo");
        // The template test database serves as the shipped database; the next step makes it
        // read-only, so the tests can show that the user's copy is writable.
        QFile::copy(TTemplateTestDatabase::TemplatePath(), Prefix() + "/share/kavelo/kavelo_example.fdb");
        // shipped files are read-only
        QFile::setPermissions(Prefix() + "/share/kavelo/kavelo_example.fdb", QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    }
    QString Prefix() const { return FDir.filePath("prefix"); }
    QString User(const QString& aPath) const { return FUser.filePath(aPath); }
    // The layout is derived from the program's path under prefix/bin; ADevelopmentBuildGetsNothing
    // passes a path outside such a prefix.
    TInstallLayout Layout() const { return TInstallLayout::Of(Prefix() + "/bin/kavelo"); }
    // Returns an empty string when no library value is registered, so tests can compare it against
    // a path directly.
    QString RegisteredLibrary() const
    {
        const TRegistryKey key(TRegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\Velderwerk\\KORA"));
        return key.ValueExists("kora_dll") ? key.ReadString("kora_dll") : QString();
    }

    // Members are built in the order they are declared, so FUser exists before the scoped
    // variables that name folders in it. They are destroyed in the reverse order, so the variables
    // are restored before the temporary folders go.
    QTemporaryDir FDir;
    QTemporaryDir FUser;
    TSettingsSandbox FSandbox;
    TScopedEnvVariable FConfig{"XDG_CONFIG_HOME", FUser.filePath("config")};
    TScopedEnvVariable FData{"XDG_DATA_HOME", FUser.filePath("data")};
    TScopedEnvVariable FCache{"XDG_CACHE_HOME", FUser.filePath("cache")};
};

// One Prepare on an empty user makes the database, the ini file and the projects folder, and
// registers the shipped library. The returned text names each of them.
TEST_F(FirstStartTest, TheFirstStartMakesTheUsersDatabaseIniFileAndProjectsFolderAndSaysWhere)
{
    ASSERT_TRUE(Layout().Installed());
    const QString made = TFirstStart::Prepare(Layout());
    const QString database = User("data/kavelo/kavelo.fdb");
    EXPECT_TRUE(made.contains("Your database with the example project \"Example\": " + database)) << made.toStdString();
    EXPECT_TRUE(made.contains("Settings: " + User("config/kavelo/kavelo.ini"))) << made.toStdString();
    EXPECT_TRUE(made.contains("Projects folder: " + User("data/kavelo/projects"))) << made.toStdString();
    EXPECT_TRUE(QFileInfo(User("data/kavelo/projects")).isDir());
    ASSERT_TRUE(QFileInfo(database).isFile());
    // The copy is made from a file without write permission, yet the user's copy must be writable.
    EXPECT_TRUE(QFileInfo(database).isWritable()) << "the user's copy of a read-only shipped file is the user's to change";
    // No file with the ".partial" suffix may be left beside the finished database.
    EXPECT_FALSE(QFileInfo::exists(database + ".partial"));
    // The ini Path ends with a slash and DatabaseName is the bare file name, so joining the two
    // gives the database file.
    EXPECT_EQ(ReadText(User("config/kavelo/kavelo.ini")),
              QByteArray("[Database]\nDatabaseName=kavelo.fdb\nPath=") + User("data/kavelo/").toUtf8() + "\n");
    // With nothing registered before, the library under the prefix is the one registered.
    EXPECT_EQ(RegisteredLibrary(), Prefix() + "/lib/kavelo/kora/libkora.so");
}

// A home whose name has letters beyond ASCII: the settings name the database where it is.
TEST(FirstStartHome, AHomeWithAnAccentNamesTheDatabaseItMade)
{
    // A stand-alone test with its own sandbox and its own prefix: the home folder's name has a
    // letter beyond ASCII. Only the config and data variables are redirected here.
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("jürgen"));
    TSettingsSandbox sandbox;
    TScopedEnvVariable config{"XDG_CONFIG_HOME", home + "/config"};
    TScopedEnvVariable data{"XDG_DATA_HOME", home + "/data"};
    const QString prefix = dir.filePath("prefix");
    WriteText(prefix + "/bin/kavelo", "program");
    WriteText(prefix + "/lib/kavelo/kavelo_focus_3", "model");
    QDir().mkpath(prefix + "/share/kavelo");
    ASSERT_TRUE(QFile::copy(TTemplateTestDatabase::TemplatePath(), prefix + "/share/kavelo/kavelo_example.fdb"));
    TFirstStart::Prepare(TInstallLayout::Of(prefix + "/bin/kavelo"));
    const TIniFile ini(home + "/config/kavelo/kavelo.ini");
    EXPECT_EQ(ini.ReadString("Database", "Path", ""), home + "/data/kavelo/");
    // Joining Path and DatabaseName must give an existing file, which shows that the accented path
    // was written and read back intact.
    EXPECT_TRUE(QFileInfo(ini.ReadString("Database", "Path", "") + ini.ReadString("Database", "DatabaseName", "")).isFile());
}

// A second Prepare returns an empty string, the sign that nothing was made, and leaves the user's
// database bytes untouched.
TEST_F(FirstStartTest, LaterStartsMakeNothingAndNeverReplaceTheUsersFiles)
{
    TFirstStart::Prepare(Layout());
    const QString database = User("data/kavelo/kavelo.fdb");
    WriteText(database, "the user's work");
    EXPECT_EQ(TFirstStart::Prepare(Layout()), QString());
    EXPECT_EQ(ReadText(database), QByteArray("the user's work"));

    // without the ini file the start writes it again, naming the database that is there
    QFile::remove(User("config/kavelo/kavelo.ini"));
    // The message now names the database without the example-project clause, because the database
    // already existed and only the ini file was written.
    const QString made = TFirstStart::Prepare(Layout());
    EXPECT_TRUE(made.contains("Your database: " + database)) << made.toStdString();
    EXPECT_EQ(ReadText(database), QByteArray("the user's work"));
    EXPECT_TRUE(QFileInfo::exists(User("config/kavelo/kavelo.ini")));
}

// A registered library whose file exists is kept. Once its file is removed, the next Prepare
// registers the shipped library instead and says so.
TEST_F(FirstStartTest, ALibraryTheUserRegisteredStaysAndAVanishedOneIsReplacedByTheShippedOne)
{
    const QString own = User("own/libkora.so");
    WriteText(own, "library");
    TRegistryKey(TRegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\Velderwerk\\KORA")).WriteString("kora_dll", own);
    TFirstStart::Prepare(Layout());
    EXPECT_EQ(RegisteredLibrary(), own);

    QFile::remove(own);
    const QString made = TFirstStart::Prepare(Layout());
    EXPECT_EQ(RegisteredLibrary(), Prefix() + "/lib/kavelo/kora/libkora.so");
    EXPECT_TRUE(made.contains("Substance library registered for you: ")) << made.toStdString();
}

TEST_F(FirstStartTest, AMissingShippedDatabaseIsNamedAndLeavesNoIniFile)
{
    QFile::setPermissions(Prefix() + "/share/kavelo/kavelo_example.fdb", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(Prefix() + "/share/kavelo/kavelo_example.fdb");
    // ErrorOf returns the message of what Prepare threw; the message names the missing shipped
    // database with its full path.
    EXPECT_EQ(ErrorOf([&] { TFirstStart::Prepare(Layout()); }),
              "File \"" + (Prefix() + "/share/kavelo/kavelo_example.fdb").toStdString() + "\" not found");
    // No ini file is left, so the next start runs the whole preparation again.
    EXPECT_FALSE(QFileInfo::exists(User("config/kavelo/kavelo.ini"))) << "the next start tries again";
}

// A program path outside an installed prefix gets an empty result, and neither the config nor the
// data folder is created.
TEST_F(FirstStartTest, ADevelopmentBuildGetsNothing)
{
    WriteText(FDir.filePath("build/kavelo"), "program");
    EXPECT_EQ(TFirstStart::Prepare(TInstallLayout::Of(FDir.filePath("build/kavelo"))), QString());
    EXPECT_FALSE(QFileInfo::exists(User("config")));
    EXPECT_FALSE(QFileInfo::exists(User("data")));
}

// Only the row whose PATH starts with the placeholder is rewritten to the root folder, and its
// KAVELO subfolder is made, so the count is 1. The own path of row 102 is kept. A second call
// finds no placeholder left and returns 0, even with a root given without a trailing slash.
TEST(FirstStartDatabase, TheShippedProjectsMoveToTheUsersProjectsFolderOnce)
{
    TTemplateTestDatabase file;
    TDACDatabase db;
    ConnectTestDatabase(db, file.Path());
    db.ExecuteDirect("INSERT INTO PROJECTS (PROJECTID, CAPTION, PATH) VALUES (101, 'Shipped', '@KAVELO_PROJECTS@/Example')");
    db.ExecuteDirect("INSERT INTO PROJECTS (PROJECTID, CAPTION, PATH) VALUES (102, 'Own', '/data/own/P')");
    QTemporaryDir root;
    EXPECT_EQ(TFirstStart::AdoptShippedProjects(db, root.path() + "/"), 1);
    EXPECT_EQ(ProjectPath(db, 101), root.path() + "/Example");
    EXPECT_TRUE(QFileInfo(root.path() + "/Example/KAVELO").isDir());
    EXPECT_EQ(ProjectPath(db, 102), "/data/own/P");
    EXPECT_EQ(TFirstStart::AdoptShippedProjects(db, root.path()), 0);
    EXPECT_EQ(ProjectPath(db, 101), root.path() + "/Example");
}

// Given a folder of shipped files, both placeholder rows are adopted. Shipped files are copied
// only where the user has no file at that path, and a read-only shipped file yields a writable
// copy.
TEST(FirstStartDatabase, TheShippedFilesOfAProjectAreCopiedIntoItsNewFolderWithoutReplacingTheUsers)
{
    TTemplateTestDatabase file;
    TDACDatabase db;
    ConnectTestDatabase(db, file.Path());
    db.ExecuteDirect("INSERT INTO PROJECTS (PROJECTID, CAPTION, PATH) VALUES (101, 'Shipped', '@KAVELO_PROJECTS@/Example')");
    db.ExecuteDirect("INSERT INTO PROJECTS (PROJECTID, CAPTION, PATH) VALUES (102, 'Bare', '@KAVELO_PROJECTS@/Bare')");
    QTemporaryDir shipped, root;
    WriteText(shipped.filePath("Example/MACRO/maize/D3_maize.m2t"), "drainage");
    WriteText(shipped.filePath("Example/PRZM/maize/R1_maize.p2t"), "run-off");
    // shipped files are read-only
    QFile::setPermissions(shipped.filePath("Example/PRZM/maize/R1_maize.p2t"), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    WriteText(root.filePath("Example/MACRO/maize/D3_maize.m2t"), "the user's own");

    EXPECT_EQ(TFirstStart::AdoptShippedProjects(db, root.path(), shipped.path() + "/"), 2);
    EXPECT_EQ(ReadText(root.filePath("Example/PRZM/maize/R1_maize.p2t")), QByteArray("run-off"));
    EXPECT_TRUE(QFileInfo(root.filePath("Example/PRZM/maize/R1_maize.p2t")).isWritable()) << "the user's copy is the user's to change";
    EXPECT_EQ(ReadText(root.filePath("Example/MACRO/maize/D3_maize.m2t")), QByteArray("the user's own"));
    EXPECT_TRUE(QFileInfo(root.filePath("Example/KAVELO")).isDir());
    // a project without shipped files gets its folders only
    EXPECT_TRUE(QFileInfo(root.filePath("Bare/KAVELO")).isDir());
    // The project without shipped files holds nothing but its KAVELO folder.
    EXPECT_EQ(QDir(root.filePath("Bare")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"KAVELO"});
}
