/*
 * Tests how a database object connects and disconnects: running statements, error texts that end
 * with the SQL, relative paths, and the lock file that some connection kinds create beside the
 * database. Failed connects must leave the current folder, the environment and the lock as they
 * were. Bad arguments and missing drivers must be refused before anything is opened. The tests
 * also cover the updater and before-close callbacks, the connection singleton, and a second
 * process started through RunProbe to check who may open a file while it is locked.
 */
#include "DbTest.h"
#include "SpecialEnvUtils.h"
#include "TDACFirebird.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {
// Asks TFileLock for the lock file name it derives from the database path, so the test and the
// lock code agree on where that file lives.
bool LockFileExists(const QString& aPath)
{
    return QFileInfo::exists(TFileLock::LockFileName(aPath));
}
}  // namespace

// ExecuteDirect returns the number of affected rows: 0 for CREATE TABLE, 1 for each INSERT, and 2
// for the UPDATE that changes both rows.
TEST_F(DbTest, ConnectRunsStatementsAndDisconnects)
{
    EXPECT_FALSE(FDB->Connected());
    EXPECT_EQ(FDB->DBType(), dtUnknown);
    Connect();
    ASSERT_TRUE(FDB->Connected());
    EXPECT_EQ(FDB->ExecuteDirect("CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(20))"), 0);
    EXPECT_EQ(FDB->ExecuteDirect("INSERT INTO T VALUES (1, 'a')"), 1);
    EXPECT_EQ(FDB->ExecuteDirect("INSERT INTO T VALUES (2, 'b')"), 1);
    EXPECT_EQ(FDB->ExecuteDirect("UPDATE T SET NAME = 'c'"), 2);
    EXPECT_EQ(Fetch("MAX(ID)", "T").toInt(), 2);
    FDB->Disconnect();
    EXPECT_FALSE(FDB->Connected());
    EXPECT_EQ(ErrorOf([&] { FDB->ExecuteDirect("DELETE FROM T"); }),
              "TDACDatabase.CheckConnectStatus: Database connection does not exist.");
    // the data outlived the connection
    Connect();
    EXPECT_EQ(Fetch("COUNT(*)", "T", "NAME = 'c'").toInt(), 2);
}

// A database error ends with ", SQL=\"<statement>\"". Fetch builds its statement as SELECT <expr>
// AS MVALUE FROM <table>, and that statement appears in its errors.
TEST_F(DbTest, DatabaseErrorsCarryTheStatement)
{
    Connect();
    const QString sql = "INSERT INTO NO_SUCH_TABLE VALUES (1)";
    try {
        FDB->ExecuteDirect(sql);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_THAT(e.Message().toStdString(), HasSubstr("NO_SUCH_TABLE"));
        EXPECT_TRUE(e.Message().endsWith(", SQL=\"" + sql + "\"")) << e.Message().toStdString();
    }
    EXPECT_THAT(ErrorOf([&] { Fetch("X", "NO_SUCH_TABLE"); }), HasSubstr(", SQL=\"SELECT X AS MVALUE FROM NO_SUCH_TABLE\""));
}

// The scope guard puts the old current folder back even when an assertion fails. Connecting with
// "test.fdb" stores the absolute path and creates the lock file. The current folder afterwards is
// still the database folder, not the client folder.
TEST_F(DbTest, RelativePathIsStoredAsFullPath)
{
    const QString old = QDir::currentPath();
    QDir::setCurrent(FFile->Folder());
    const auto restore = qScopeGuard([&] { QDir::setCurrent(old); });
    FDB->Connect(dtDBXFirebirdEmbeddedLckFile, QString(), "test.fdb", DACDefaultUserName, DACDefaultPassword, false, TestClientDir());
    EXPECT_EQ(FDB->DBPath(), QFileInfo(FFile->Path()).absoluteFilePath());
    EXPECT_TRUE(LockFileExists(FFile->Path()));
    // the client folder was current only during the open
    EXPECT_EQ(QDir::currentPath(), QDir(FFile->Folder()).absolutePath());
}

// Runs each of these tests once per Firebird embedded kind listed in INSTANTIATE_TEST_SUITE_P.
class LockKindTest : public DbTest, public ::testing::WithParamInterface<TDACServerDBType> {};

TEST_P(LockKindTest, LockFileExistsExactlyWhileConnected)
{
    const TDACServerDBType kind = GetParam();
    EXPECT_FALSE(LockFileExists(FFile->Path()));
    Connect(kind);
    // Only kinds for which UsesLockFile is true create a lock file and register the path as locked
    // by this application. Disconnect removes the file in every case.
    EXPECT_EQ(LockFileExists(FFile->Path()), UsesLockFile(kind));
    EXPECT_EQ(TFileLock::GetSingleton().LockedByThisApplication(FFile->Path()), UsesLockFile(kind));
    FDB->Disconnect();
    EXPECT_FALSE(LockFileExists(FFile->Path()));
    // a new connect to the same file works again
    Connect(kind);
    EXPECT_TRUE(FDB->Connected());
}

// A 20000-byte file of 'x' is not a database, so the open fails. The message starts with the
// connect hint, with lines separated by \r, and ends with the error class. After the failure, the
// current folder and the FIREBIRD variable must be restored and no lock may remain.
TEST_P(LockKindTest, FailedOpenRestoresEnvironmentAndReleasesTheLock)
{
    const TDACServerDBType kind = GetParam();
    const QString bogus = FFile->FilePath("bogus.fdb");
    {
        QFile f(bogus);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(20000, 'x'));
    }
    const QString oldDir = QDir::currentPath();
    TScopedEnvVariable firebird("FIREBIRD", "/nowhere/firebird");
    const std::string msg = ErrorOf(
        [&] { FDB->Connect(kind, QString(), bogus, DACDefaultUserName, DACDefaultPassword, false, TestClientDir()); });
    EXPECT_THAT(msg, StartsWith(("Cannot connect with database file \"" + bogus + ".\"\rCheck directory \"" + TestClientDir() +
                                 "\", and for network connections\rthat RemoteFileOpenAbility in firebird.conf file is set to 1.\r"
                                 "(ErrorMessage = ")
                                    .toStdString()));
    EXPECT_THAT(msg, HasSubstr(", ErrorClass = EDatabaseError)"));
    EXPECT_FALSE(FDB->Connected());
    EXPECT_EQ(FDB->DBType(), dtUnknown);
    EXPECT_EQ(QDir::currentPath(), oldDir);
    EXPECT_EQ(GetEnvVariable("FIREBIRD"), "/nowhere/firebird");
    EXPECT_FALSE(LockFileExists(bogus));
    EXPECT_FALSE(TFileLock::GetSingleton().LockedByThisApplication(bogus));
}

// A client folder without firebird.conf is refused before the open. The lock, if this kind takes
// one, is given back, so the next Connect on the same object works.
TEST_P(LockKindTest, ClientFolderWithoutConfigurationFailsBeforeOpening)
{
    const TDACServerDBType kind = GetParam();
    QTemporaryDir empty;
    const QString oldDir = QDir::currentPath();
    EXPECT_EQ(ErrorOf([&] { FDB->Connect(kind, QString(), FFile->Path(), DACDefaultUserName, DACDefaultPassword, false, empty.path()); }),
              ("File \"" + QDir(empty.path()).filePath("firebird.conf") + "\" does not exist").toStdString());
    EXPECT_EQ(QDir::currentPath(), oldDir);
    EXPECT_FALSE(LockFileExists(FFile->Path()));
    // the lock taken before the failure was given back, so this object can connect
    Connect(kind);
    EXPECT_TRUE(FDB->Connected());
}

INSTANTIATE_TEST_SUITE_P(Kinds, LockKindTest,
                         ::testing::Values(dtDBXFirebirdEmbedded, dtDBXFirebirdEmbeddedLckFile, dtFDFirebirdEmbedded,
                                           dtFDFirebirdEmbeddedLckFile),
    [](const auto& aInfo) {
        switch (aInfo.param) {
        case dtDBXFirebirdEmbedded: return std::string("DBXFirebirdEmbedded");
        case dtDBXFirebirdEmbeddedLckFile: return std::string("DBXFirebirdEmbeddedLckFile");
        case dtFDFirebirdEmbedded: return std::string("FDFirebirdEmbedded");
        case dtFDFirebirdEmbeddedLckFile: return std::string("FDFirebirdEmbeddedLckFile");
        default: return "Kind" + std::to_string(aInfo.index);
        }
    });

// Each bad argument is refused with its own message, and none leaves a connection or a lock file
// behind. A path of only spaces counts as empty. The empty user name is caught by the DBX Firebird
// setter, and the empty password by the FD one.
TEST_F(DbTest, ConnectRefusesBadArguments)
{
    const QString file = FFile->Path();
    const QString missing = FFile->FilePath("missing.fdb");
    const QString client = TestClientDir();
    struct Case {
        const char* Name;
        std::function<void()> Action;
        std::string Message;
    } cases[] = {
        {"empty path", [&] { FDB->Connect(dtDBXFirebirdEmbedded, "", "  ", "u", "p", false, client); }, "TDACDatabase.Connect: Path is empty"},
        {"unknown kind", [&] { FDB->Connect(static_cast<TDACServerDBType>(9), "", file, "u", "p", false, client); },
         "TDACDatabase.Connect: Unknown DBType"},
        {"kind 0", [&] { FDB->Connect(dtUnknown, "", file, "u", "p", false, client); }, "TDACDatabase.Connect: DBType=Unknown is illegal"},
        {"missing file", [&] { FDB->Connect(dtDBXFirebirdEmbedded, "", missing, "u", "p", false, client); },
         ("File \"" + missing + "\" does not exist").toStdString()},
        {"empty user", [&] { FDB->Connect(dtDBXFirebirdEmbedded, "", file, "", "p", false, client); },
         "TDACDatabase.SetDBXFirebirdEmbeddedDB : An empty UserName will give problems when the user does not have admin rights"},
        {"empty password", [&] { FDB->Connect(dtFDFirebirdEmbeddedLckFile, "", file, "u", "", false, client); },
         "TDACDatabase.SetFDFirebirdEmbeddedDB : An empty Password will give problems when the user does not have admin rights"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf(c.Action), c.Message) << c.Name;
        EXPECT_FALSE(FDB->Connected()) << c.Name;
        EXPECT_FALSE(LockFileExists(file)) << c.Name;
    }
}

// A kind is skipped when its Qt SQL driver is installed, so only the missing-driver refusal is
// checked, and that refusal names the driver.
TEST_F(DbTest, KindsWithoutAnInstalledDriverNameTheDriver)
{
    const QString file = FFile->Path();
    struct Case {
        TDACServerDBType Kind;
        const char* Driver;
    } cases[] = {{dtDBXOracle, "QOCI"}, {dtDBXOpenODBCMSAccess, "QODBC"}, {dtDBXPostgreSQL, "QPSQL"}};
    for (const Case& c : cases) {
        if (QSqlDatabase::isDriverAvailable(c.Driver)) continue;
        const std::string msg = ErrorOf([&] { FDB->Connect(c.Kind, "localhost", file, "u", "p", false, ""); });
        EXPECT_THAT(msg, HasSubstr(std::string("The database driver \"") + c.Driver + "\" is not installed")) << c.Kind;
        EXPECT_FALSE(FDB->Connected());
    }
}

// CheckConnectStatus(false) passes while disconnected and throws once connected. Each accessor
// works only for its own connection family, and an enum value outside the known kinds is refused
// by ConnectionTypeOf.
TEST_F(DbTest, ConnectionStateAndFamily)
{
    EXPECT_NO_THROW(FDB->CheckConnectStatus(false));
    EXPECT_EQ(ErrorOf([&] { FDB->DBXDatabase(); }), "TDACDatabase.GetDBXDatabase : Unknown TDACConnectionType");
    Connect(dtFDFirebirdEmbedded);
    EXPECT_EQ(ErrorOf([&] { FDB->CheckConnectStatus(false); }),
              "TDACDatabase.CheckConnectStatus: Database connection already exists, disconnect first");
    EXPECT_NO_THROW(FDB->FDDatabase());
    EXPECT_EQ(ErrorOf([&] { FDB->DBXDatabase(); }), "TDACDatabase.GetDBXDatabase : Unknown TDACConnectionType");
    Connect(dtDBXFirebirdEmbedded);
    EXPECT_NO_THROW(FDB->DBXDatabase());
    EXPECT_EQ(ErrorOf([&] { FDB->FDDatabase(); }), "TDACDatabase.GetFDDatabase : Unknown TDACConnectionType");
    EXPECT_EQ(ErrorOf([] { ConnectionTypeOf(static_cast<TDACServerDBType>(12)); }), "Unknown TDACServerDBType type");
}

// The updater is called while connected, here with version -1 and force true. When it returns
// false, the connect ends disconnected, the before-close event has fired once and the lock file is
// gone. When it returns true, the connection stays up, and destroying the database object fires
// the close event a second time and removes the lock.
TEST_F(DbTest, UpdaterAndBeforeCloseEvents)
{
    int seenVersion = 0;
    bool answer = false;
    int closes = 0;
    FDB->SetDBUpdater([&](TDACDatabase& aDB, int aVersion, bool aForce) {
        EXPECT_TRUE(aDB.Connected());
        EXPECT_TRUE(aForce);
        seenVersion = aVersion;
        return answer;
    });
    FDB->SetDBBeforeCloseEvent([&](TDACDatabase& aDB) {
        EXPECT_TRUE(aDB.Connected());
        ++closes;
    });
    FDB->Connect(dtDBXFirebirdEmbeddedLckFile, "", FFile->Path(), DACDefaultUserName, DACDefaultPassword, true, TestClientDir());
    EXPECT_EQ(seenVersion, -1);
    EXPECT_FALSE(FDB->Connected());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(LockFileExists(FFile->Path()));
    answer = true;
    FDB->Connect(dtDBXFirebirdEmbeddedLckFile, "", FFile->Path(), DACDefaultUserName, DACDefaultPassword, true, TestClientDir());
    EXPECT_TRUE(FDB->Connected());
    FDB.reset();
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(LockFileExists(FFile->Path()));
}

// Destroying the singleton disconnects the database it owns, which removes the lock file. A second
// CreateSingleton is refused while one exists.
TEST_F(DbTest, SingletonOwnsTheDatabaseAndDisconnectsIt)
{
    TDACDatabaseConnection::CreateSingleton();
    TDACDatabase& db = TDACDatabaseConnection::GetSingleton().GetDACDatabase();
    ConnectTestDatabase(db, FFile->Path(), dtDBXFirebirdEmbeddedLckFile);
    EXPECT_TRUE(LockFileExists(FFile->Path()));
    EXPECT_EQ(ErrorOf([] { TDACDatabaseConnection::CreateSingleton(); }),
              "Error: Object already created, use TDACDatabaseConnection.GetSingleton.");
    TDACDatabaseConnection::DestroySingleton();
    EXPECT_FALSE(LockFileExists(FFile->Path()));
}

// The probe exits with 1 and prints the error when its connect throws, and with 0 after printing
// "connected". While this process holds the lock, the refusal names the file. After Disconnect the
// same probe connects.
TEST_F(DbTest, SecondProcessIsRefusedWhileLockedAndAdmittedAfterwards)
{
    Connect(dtDBXFirebirdEmbeddedLckFile);
    QString out;
    EXPECT_EQ(RunProbe({"connect", "3", FFile->Path(), TestClientDir()}, out), 1) << out.toStdString();
    EXPECT_THAT(out.toStdString(), StartsWith("The database file"));
    EXPECT_THAT(out.toStdString(), HasSubstr(FFile->Path().toStdString()));
    FDB->Disconnect();
    EXPECT_EQ(RunProbe({"connect", "3", FFile->Path(), TestClientDir()}, out), 0) << out.toStdString();
    EXPECT_EQ(out, "connected");
}

// With a kind that takes no lock file, the probe connects while this process holds the file open,
// and this connection still works afterwards.
TEST_F(DbTest, TwoProcessesShareAFileWithoutLockFile)
{
    Connect(dtDBXFirebirdEmbedded);
    FDB->ExecuteDirect("CREATE TABLE T (ID INTEGER)");
    QString out;
    EXPECT_EQ(RunProbe({"connect", "2", FFile->Path(), TestClientDir()}, out), 0) << out.toStdString();
    EXPECT_EQ(out, "connected");
    EXPECT_EQ(FDB->ExecuteDirect("INSERT INTO T VALUES (1)"), 1);
}

// SysTablesThere is checked again only after a new Connect, once SYSTABLES has been created.
TEST_F(DbTest, SysTablesThereFollowsTheDatabase)
{
    Connect();
    EXPECT_FALSE(FDB->SysTablesThere());
    FDB->ExecuteDirect("CREATE TABLE SYSTABLES (TABLENAME VARCHAR(31) NOT NULL, HIGHESTID BIGINT, TABLEID VARCHAR(31))");
    Connect();
    EXPECT_TRUE(FDB->SysTablesThere());
}
