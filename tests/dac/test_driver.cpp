/*
 * Exercises the Firebird connection layer end to end against a scratch database file. The fixture
 * builds table V with one column of each field kind and opens a connection inside a client scope.
 * Each test then prepares, binds, executes and reads through the IDACConnection and IDACQuery
 * interfaces. Further tests cover what a second connection sees of transactions, queries outliving
 * their connection, database creation and its cleanup, script splitting, the Qt SQL connection,
 * and the creation tool run as a child process. The last tests check the per-user lock folder that
 * the client scope exports in the environment.
 */
#include "DbTest.h"
#include "TDACFirebird.h"

#include "DelphiFormat.h"
#include "SpecialEnvUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using ::testing::HasSubstr;

namespace {
// Fixture shared by the TEST_F cases below. FFile is declared before FConn, so FConn is destroyed
// first and the connection closes before the database object goes.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each column of V has a matching placeholder in the round-trip insert and a matching
        // Value index in its select.
        FFile = std::make_unique<TTestDatabase>(QStringList{
            "CREATE TABLE V (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(50), C CHAR(4), I INTEGER, B BIGINT, "
            "D DOUBLE PRECISION, N NUMERIC(10,2), DT DATE, TS TIMESTAMP, M BLOB SUB_TYPE TEXT, BIN BLOB SUB_TYPE 0, "
            "OK BOOLEAN)"});
        FConn = Open();
    }
    std::unique_ptr<IDACConnection> Open()
    {
        // The scope is held only while Open runs, so the client directory and lock folder it sets
        // are in place when the connection is made. The returned connection outlives the scope.
        TFirebirdClientScope scope(TestClientDir());
        auto c = CreateFirebirdConnection();
        c->Open({QString(), FFile->Path(), DACDefaultUserName, DACDefaultPassword, QString()});
        return c;
    }
    // Counts the rows of V that match a raw condition pasted into the statement; the default 1=1
    // counts every row. It uses EXPECT_TRUE because gtest's ASSERT macros can only return from
    // void functions.
    int Count(IDACConnection& aConn, const QString& aWhere = "1=1")
    {
        auto q = aConn.CreateQuery();
        q->Prepare("SELECT COUNT(*) FROM V WHERE " + aWhere);
        q->Open();
        EXPECT_TRUE(q->Next());
        return q->Value(0).toInt();
    }
    std::unique_ptr<TTestDatabase> FFile;
    std::unique_ptr<IDACConnection> FConn;
};
}  // namespace

TEST_F(DriverTest, ParametersAndColumnsRoundTrip)
{
    const QString text = QString::fromUtf8("Kö – “x” é");  // 8-bit characters of the connection character set
    // The memo is longer than 65535 characters and ends in a non-ASCII letter, so the text blob
    // must come back whole and decoded.
    const QString memo = QString(70000, QChar('m')) + QString::fromUtf8("é");
    // The explicit length 4 keeps the leading zero byte from ending the array.
    const QByteArray binary("\x00\x01\xff\x80", 4);
    const QDateTime ts(QDate(2022, 8, 1), QTime(13, 45, 0, 123), Qt::UTC);
    auto ins = FConn->CreateQuery();
    ins->Prepare("INSERT INTO V (ID, S, C, I, B, D, N, DT, TS, M, BIN, OK) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    ASSERT_EQ(ins->ParamCount(), 12);
    // Values are in the order of the twelve placeholders. 1 << 40 needs more than 32 bits, so B
    // must travel as a 64-bit integer.
    const QVariantList row{1, text, "ab", -7, qint64(1) << 40, 0.1, 12.34, QDate(1999, 12, 31), ts, memo, binary, true};
    for (int i = 0; i < row.size(); ++i) ins->SetParam(i, row[i]);
    EXPECT_EQ(ins->Execute(), 1);
    // the same statement again, all nulls but the key
    ins->SetParam(0, 2);
    // A null QVariant binds SQL NULL. The prepared statement is reused, so none of row 1's values
    // may leak into row 2.
    for (int i = 1; i < row.size(); ++i) ins->SetParam(i, QVariant());
    EXPECT_EQ(ins->Execute(), 1);

    auto q = FConn->CreateQuery();
    q->Prepare("SELECT S, C, I, B, D, N, DT, TS, M, BIN, OK FROM V WHERE ID = ?");
    q->SetParam(0, 1);
    q->Open();
    ASSERT_TRUE(q->Next());
    EXPECT_EQ(q->Value(0).toString(), text);
    // CHAR(4) comes back padded with blanks to its declared width: ab becomes ab plus two spaces.
    EXPECT_EQ(q->Value(1).toString(), "ab  ");
    EXPECT_EQ(q->Value(2).toLongLong(), -7);
    EXPECT_EQ(q->Value(3).toLongLong(), qint64(1) << 40);
    EXPECT_DOUBLE_EQ(q->Value(4).toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(q->Value(5).toDouble(), 12.34);
    EXPECT_EQ(q->Value(6).toDate(), QDate(1999, 12, 31));
    // The timestamp keeps its 123 milliseconds and compares equal as a UTC QDateTime.
    EXPECT_EQ(q->Value(7).toDateTime(), ts);
    EXPECT_EQ(q->Value(8).toString(), memo);
    EXPECT_EQ(q->Value(9).toByteArray(), binary);
    EXPECT_EQ(q->Value(10).toBool(), true);
    EXPECT_FALSE(q->Next());
    // declared widths in characters, not bytes
    EXPECT_EQ(q->Column(0).Type, TDACFieldType::String);
    EXPECT_EQ(q->Column(0).Size, 50);
    EXPECT_EQ(q->Column(1).Type, TDACFieldType::FixedString);
    EXPECT_EQ(q->Column(1).Size, 4);
    EXPECT_EQ(q->Column(5).Type, TDACFieldType::Numeric);
    EXPECT_EQ(q->Column(5).Scale, 2);
    EXPECT_EQ(q->Column(8).Type, TDACFieldType::Memo);
    EXPECT_EQ(q->Column(9).Type, TDACFieldType::Blob);
    // Lookup by name ignores case: lower-case ts finds TS at index 7.
    EXPECT_EQ(q->ColumnIndex("ts"), 7);

    // The prepared select is reopened with a new key, without a second Prepare.
    q->SetParam(0, 2);
    q->Open();
    ASSERT_TRUE(q->Next());
    // The index is streamed so that a failure names the column.
    for (int i = 0; i < q->ColumnCount(); ++i) EXPECT_TRUE(q->Value(i).isNull()) << i;
}

TEST_F(DriverTest, TextParametersConvertToTheColumnType)
{
    auto ins = FConn->CreateQuery();
    ins->Prepare("INSERT INTO V (ID, D, TS) VALUES (?, ?, ?)");
    // Key, double and timestamp are all given as text and converted by the server.
    ins->SetParam(0, "5");
    ins->SetParam(1, "0.25");
    ins->SetParam(2, "2022-08-01 13:45:00");
    EXPECT_EQ(ins->Execute(), 1);
    EXPECT_EQ(Count(*FConn, "ID = 5 AND D = 0.25"), 1);
    // ID moves to 6 so that a duplicate key cannot be what makes Execute throw; only the
    // unparsable D can.
    ins->SetParam(1, "not a number");
    ins->SetParam(0, 6);
    EXPECT_THROW(ins->Execute(), EDatabaseError);
}

// Letters Windows-1252 has are stored as they are; any other is refused with the text and the
// letter named, never stored as "?" (a path read back would name another folder).
TEST_F(DriverTest, TextTheCharacterSetCannotHoldIsRefusedNeverReplaced)
{
    auto ins = FConn->CreateQuery();
    ins->Prepare("INSERT INTO V (ID, S) VALUES (?, ?)");
    ins->SetParam(0, 1);
    ins->SetParam(1, QStringLiteral("/home/jürgen/€"));
    EXPECT_EQ(ins->Execute(), 1);
    ins->SetParam(0, 2);
    ins->SetParam(1, QStringLiteral("/home/ann/数据/kavelo"));
    // The refusal must quote the whole value and name the offending character by its U+ code
    // point.
    const std::string refusal = ErrorOf([&] { ins->Execute(); });
    EXPECT_THAT(refusal, HasSubstr("\"/home/ann/数据/kavelo\" cannot be stored"));
    EXPECT_THAT(refusal, HasSubstr("U+6570"));
    // The refused row is not inserted at all.
    EXPECT_EQ(Count(*FConn, "ID = 2"), 0);
    auto q = FConn->CreateQuery();
    q->Prepare("SELECT S FROM V WHERE ID = 1");
    q->Open();
    ASSERT_TRUE(q->Next());
    EXPECT_EQ(q->Value(0).toString(), QStringLiteral("/home/jürgen/€"));
}

TEST_F(DriverTest, TransactionsReadCommittedDataAndRollBack)
{
    // The second connection only shows what FConn has committed.
    auto other = Open();
    // prepared before the transaction starts, still part of it
    auto ins = FConn->CreateQuery();
    ins->Prepare("INSERT INTO V (ID) VALUES (?)");
    auto count = other->CreateQuery();
    count->Prepare("SELECT COUNT(*) FROM V");
    // Closing after each read lets the same prepared count be reopened for a fresh result.
    const auto countNow = [&] {
        count->Open();
        EXPECT_TRUE(count->Next());
        const int n = count->Value(0).toInt();
        count->Close();
        return n;
    };
    FConn->StartTransaction();
    ins->SetParam(0, 1);
    ins->Execute();
    // Inside FConn's transaction the insert is invisible to other, so its count stays 0.
    EXPECT_EQ(countNow(), 0);
    FConn->Rollback();
    EXPECT_EQ(Count(*FConn), 0);
    // outside a transaction every statement commits at once, and a re-used
    // prepared query sees the new rows
    ins->Execute();
    EXPECT_EQ(countNow(), 1);
    FConn->StartTransaction();
    ins->SetParam(0, 2);
    ins->Execute();
    FConn->Commit();
    EXPECT_EQ(countNow(), 2);
    EXPECT_FALSE(FConn->InTransaction());
}

TEST_F(DriverTest, InsertReturningCommitsAtOnce)
{
    auto other = Open();
    auto q = FConn->CreateQuery();
    // An INSERT with RETURNING yields a row, so it is run with Open rather than Execute.
    q->Prepare("INSERT INTO V (ID, S) VALUES (?, 'r') RETURNING ID, S");
    q->SetParam(0, 9);
    q->Open();
    ASSERT_TRUE(q->Next());
    EXPECT_EQ(q->Value(0).toInt(), 9);
    EXPECT_EQ(q->Value(1).toString(), "r");
    EXPECT_FALSE(q->Next());
    // visible to another connection while the query object is still alive
    EXPECT_EQ(Count(*other, "ID = 9"), 1);
}

TEST_F(DriverTest, QueriesDieQuietlyWithTheirConnection)
{
    auto q = FConn->CreateQuery();
    q->Prepare("SELECT ID FROM V");
    q->Open();
    // Closing the connection under an open query must not throw. The query then reports inactive
    // and refuses to reopen.
    FConn->Close();
    EXPECT_FALSE(q->Active());
    EXPECT_THROW(q->Open(), EDatabaseError);
    EXPECT_THROW(FConn->CreateQuery(), EDatabaseError);
}

TEST(CreateDatabase, RefusesExistingFilesAndCleansUpAfterAFailedStatement)
{
    TTestDatabase db;
    TFirebirdCreateOptions options{DACDefaultUserName, DACDefaultPassword};
    // The file TTestDatabase already made counts as existing.
    EXPECT_THAT(ErrorOf([&] { CreateFirebirdDatabase(db.Path(), TestClientDir(), options, {}); }), HasSubstr("already exists"));
    const QString path = db.FilePath("broken.fdb");
    const std::string msg = ErrorOf([&] {
        CreateFirebirdDatabase(path, TestClientDir(), options, {"CREATE TABLE A (ID INTEGER)", "CREATE TABLE B (ID NOSUCHTYPE)"});
    });
    // The error ends with the failing statement quoted after SQL=, which singles out the second
    // statement rather than the first.
    EXPECT_THAT(msg, HasSubstr(", SQL=\"CREATE TABLE B (ID NOSUCHTYPE)\""));
    // The half-made file of the failed creation is removed.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(CreateDatabase, DefaultCharacterSetIsWin1252)
{
    TTestDatabase file({"CREATE TABLE T (S VARCHAR(10))"});
    TDACDatabase db;
    TFileLock::CreateSingleton();
    // The scope guard destroys the singleton on every exit from the test, so no later test
    // inherits it.
    const auto guard = qScopeGuard([] { TFileLock::DestroySingleton(); });
    ConnectTestDatabase(db, file.Path());
    QVariant v;
    db.SingleValueFetch("TRIM(RDB$CHARACTER_SET_NAME)", "RDB$DATABASE", v);
    EXPECT_EQ(v.toString(), "WIN1252");
}

TEST(SplitSQLScript, SplitsAtSemicolonsOutsideQuotesAndComments)
{
    // Semicolons inside a line comment, a string literal with a doubled quote, a block comment and
    // a double-quoted identifier must not split. The lone semicolon makes an empty statement that
    // is dropped.
    const QString script =
        "-- header; not a statement\n"
        "CREATE TABLE A (S VARCHAR(5) DEFAULT 'a;b');\n"
        "/* block; comment */ INSERT INTO A VALUES ('x''y;');\n"
        "  ;  \n"
        "SELECT \"odd;name\" FROM A\n"
        "-- trailing comment";
    const QStringList parts = SplitSQLScript(script);
    ASSERT_EQ(parts.size(), 3) << parts.join("|").toStdString();
    // A leading comment stays with the statement that follows it, and the terminating semicolon is
    // removed.
    EXPECT_EQ(parts[0], "-- header; not a statement\nCREATE TABLE A (S VARCHAR(5) DEFAULT 'a;b')");
    EXPECT_EQ(parts[1], "/* block; comment */ INSERT INTO A VALUES ('x''y;')");
    // The last statement has no semicolon. Only its start is checked, because the trailing comment
    // may remain in it.
    EXPECT_TRUE(parts[2].startsWith("SELECT \"odd;name\" FROM A"));
    EXPECT_TRUE(SplitSQLScript("-- only a comment\n").isEmpty());
    // An unterminated string literal throws.
    EXPECT_THROW(SplitSQLScript("SELECT 'open"), Exception);
}

// The Qt SQL layer serves the other server kinds; QIBASE is the driver of it
// that is installed here, so it stands in for them.
TEST_F(DriverTest, QtSqlLayerRunsStatementsParametersAndTransactions)
{
    // Skips rather than fails when the Qt plugin is not installed.
    if (!QSqlDatabase::isDriverAvailable("QIBASE")) GTEST_SKIP() << "QIBASE not installed";
    auto qt = CreateQtSqlConnection("QIBASE", "QtSqlLayerTest");
    {
        // The braces end the client scope right after Open.
        TFirebirdClientScope scope(TestClientDir());
        qt->Open({QString(), FFile->Path(), DACDefaultUserName, DACDefaultPassword, QString()});
    }
    ASSERT_TRUE(qt->IsOpen());
    EXPECT_EQ(qt->ExecuteDirect("INSERT INTO V (ID, S) VALUES (1, 'one')"), 1);
    qt->StartTransaction();
    qt->ExecuteDirect("INSERT INTO V (ID, S) VALUES (2, 'two')");
    // The rollback removes row 2, so the select below finds only row 1.
    qt->Rollback();
    auto q = qt->CreateQuery();
    // The question mark inside the quoted why? is text, not a placeholder, so exactly one
    // parameter is counted.
    q->Prepare("SELECT ID, S FROM V WHERE S <> 'why?' AND ID >= ? ORDER BY ID");
    ASSERT_EQ(q->ParamCount(), 1);
    q->SetParam(0, 0);
    q->Open();
    ASSERT_TRUE(q->Next());
    EXPECT_EQ(q->Value(0).toInt(), 1);
    EXPECT_EQ(q->Value(q->ColumnIndex("s")).toString(), "one");
    EXPECT_FALSE(q->Next());
    EXPECT_THAT(ErrorOf([&] { qt->ExecuteDirect("INSERT INTO NOWHERE VALUES (1)"); }), HasSubstr("NOWHERE"));
    qt->Close();
    EXPECT_FALSE(qt->IsOpen());
    EXPECT_THROW(q->Open(), EDatabaseError);
}

TEST(CreateDatabaseTool, BuildsADatabaseFromScripts)
{
    QTemporaryDir dir;
    const QString script = dir.filePath("schema.sql");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("CREATE TABLE SYSDBINFO (DBVERSION INTEGER, APPVERSION VARCHAR(20));\n"
                "-- the version row\nINSERT INTO SYSDBINFO VALUES (24, '6.6.4');\n");
    }
    const QString file = dir.filePath("made.fdb");
    QProcess tool;
    tool.start(KAVELO_CREATEDB, {"--client-dir", TestClientDir(), "--no-forced-writes", file, script});
    // Waits at most 60 seconds for the child to finish.
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    TFileLock::CreateSingleton();
    const auto guard = qScopeGuard([] { TFileLock::DestroySingleton(); });
    TDACDatabase db;
    ConnectTestDatabase(db, file);
    // DBVersion reads the 24 that the script inserted.
    EXPECT_EQ(db.DBVersion(), 24);
    db.Disconnect();
    // a second run refuses to overwrite the file
    tool.start(KAVELO_CREATEDB, {"--client-dir", TestClientDir(), file});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_THAT(tool.readAllStandardError().toStdString(), HasSubstr("already exists"));
}

TEST_F(DriverTest, ReadingPastTheEndStaysAtTheEnd)
{
    FConn->ExecuteDirect("INSERT INTO V (ID, S) VALUES (1, 'what? yes')");
    auto q = FConn->CreateQuery();
    // The ? inside the string literal is not counted, so ParamCount is 1.
    q->Prepare("SELECT ID FROM V WHERE S = 'what? yes' AND ID = ?");
    ASSERT_EQ(q->ParamCount(), 1);
    q->SetParam(0, 1);
    q->Open();
    EXPECT_TRUE(q->Next());
    EXPECT_FALSE(q->Next());
    // Next keeps answering false after the end, and reading a value there throws.
    EXPECT_FALSE(q->Next());
    EXPECT_THROW(q->Value(0), EDatabaseError);
}

TEST(FirebirdLockFolder, IsTheSameWhateverTheSessionOrTemporaryFolder)
{
    QTemporaryDir tmp;
    const QString folder = TFirebirdClientScope::LockFolder();
    // The folder depends only on the user id. Clearing or moving XDG_RUNTIME_DIR and moving TMPDIR
    // do not change it.
    EXPECT_EQ(folder, QStringLiteral("/tmp/kavelo-firebird-%1").arg(::getuid()));
    {
        TScopedEnvVariable noSession(QStringLiteral("XDG_RUNTIME_DIR"), QString());
        TScopedEnvVariable temp(QStringLiteral("TMPDIR"), tmp.path());
        EXPECT_EQ(TFirebirdClientScope::LockFolder(), folder);
    }
    TScopedEnvVariable session(QStringLiteral("XDG_RUNTIME_DIR"), tmp.path());
    EXPECT_EQ(TFirebirdClientScope::LockFolder(), folder);
    TFirebirdClientScope scope(TestClientDir());
    // A client scope exports the folder as FIREBIRD_LOCK.
    EXPECT_EQ(qEnvironmentVariable("FIREBIRD_LOCK"), folder);
}

TEST(FirebirdLockFolder, IsTheUsersOwnAndOnlyTheirs)
{
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/kavelo-firebird-%1").arg(::getuid());
    const QByteArray path = QFile::encodeName(folder);
    const auto mode = [&] {
        struct stat info {};
        EXPECT_EQ(::lstat(path.constData(), &info), 0);
        // lstat examines a link itself rather than its target. The mask keeps the permission,
        // setuid, setgid and sticky bits.
        return info.st_mode & 07777;
    };
    const auto open = [&folder] {
        // The two-argument scope takes the lock folder explicitly; here it lies inside a private
        // temporary directory.
        TFirebirdClientScope scope(TestClientDir(), folder);
        EXPECT_EQ(qEnvironmentVariable("FIREBIRD_LOCK"), folder);
    };
    open();
    // The folder is created with owner-only access.
    EXPECT_EQ(mode(), 0700u);
    // one left open to everyone is closed again
    ASSERT_EQ(::chmod(path.constData(), 0777), 0);
    open();
    EXPECT_EQ(mode(), 0700u);
    // a folder of the same name that another user made first, or a link, is not used
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
        EXPECT_EQ(ErrorOf(open), Format("The lock folder \"%s\" of the database engine is not a folder of this user", {folder}).toStdString());
    }
    ASSERT_EQ(::rmdir(path.constData()), 0);
    // The folder is replaced by a symbolic link to the temporary directory, which the scope must
    // refuse rather than follow.
    ASSERT_EQ(::symlink(QFile::encodeName(tmp.path()).constData(), path.constData()), 0);
    EXPECT_EQ(ErrorOf(open), Format("The lock folder \"%s\" of the database engine is not a folder of this user", {folder}).toStdString());
}
