/*
 * Tests the identifier counter kept in a SYSTABLES table, nested transactions, single-value
 * fetches and query opening on TDACDatabase. The fixture creates two tables and connects in SetUp.
 * HighestID reads a counter row directly, and Other opens a second connection that shows what is
 * committed and competes for the same counter row. The last two tests check that separate
 * processes, and a request blocked by another transaction's update, never receive duplicate
 * identifiers.
 */
#include "DbTest.h"

#include <QSet>
#include <QThread>

#include <thread>

using ::testing::HasSubstr;

namespace {
class OperationsTest : public DbTest {
protected:
    QStringList Schema() const override
    {
        // RUNS receives identifiers; EMPTYT stays empty, so a reset over it finds no maximum.
        return {"CREATE TABLE RUNS (RUNID BIGINT NOT NULL PRIMARY KEY, NAME VARCHAR(40))",
                "CREATE TABLE EMPTYT (EMPTYID BIGINT NOT NULL PRIMARY KEY)"};
    }
    void SetUp() override
    {
        DbTest::SetUp();
        Connect();
    }
    qint64 HighestID(const QString& aTable)
    {
        // The name is pasted into the condition as given, so callers pass it upper case, as it is
        // stored.
        QVariant v = Fetch("HIGHESTID", "SYSTABLES", "TABLENAME='" + aTable + "'");
        return v.isNull() ? NullInt64 : v.toLongLong();
    }
    // A second connection to the same file, as another user of it would have.
    std::unique_ptr<TDACDatabase> Other()
    {
        auto db = std::make_unique<TDACDatabase>();
        ConnectTestDatabase(*db, FFile->Path());
        return db;
    }
};
}  // namespace

TEST_F(OperationsTest, FirstIdentifierIsZeroAndCountsUp)
{
    // SYSTABLES is created by the first request.
    EXPECT_FALSE(FDB->SysTablesThere());
    // Table and column names are matched without regard to case.
    EXPECT_EQ(FDB->GetNewID("runs", "runid"), 0);
    EXPECT_TRUE(FDB->SysTablesThere());
    EXPECT_EQ(FDB->GetNewID("RUNS", "RUNID"), 1);
    // a block of five: 2..6, the highest is answered
    EXPECT_EQ(FDB->GetNewID("Runs", "RunID", 5, false), 6);
    EXPECT_EQ(FDB->GetNewID("RUNS", "RUNID"), 7);
    // The key column name is stored upper-cased.
    EXPECT_EQ(Fetch("TABLEID", "SYSTABLES", "TABLENAME='RUNS'").toString(), "RUNID");
    // another table counts on its own
    EXPECT_EQ(FDB->GetNewID("EMPTYT", "EMPTYID"), 0);
    // the counter lives in the database, not in the connection
    Connect();
    // After reconnecting, the count continues at 8.
    EXPECT_EQ(FDB->GetNewID("RUNS", "RUNID"), 8);
}

TEST_F(OperationsTest, ResetTakesTheLargestIdentifierPresent)
{
    for (int id = 1; id <= 10; ++id) FDB->ExecuteDirect(QString("INSERT INTO RUNS (RUNID) VALUES (%1)").arg(id));
    // Rows inserted directly do not move the counter. With the reset flag, the counter first takes
    // max(RUNID)=10 and answers 11.
    EXPECT_EQ(FDB->GetNewID("RUNS", "RUNID"), 0);
    EXPECT_EQ(FDB->GetNewID("RUNS", "RUNID", 1, true), 11);
    EXPECT_EQ(FDB->GetNewID("RUNS", "RUNID"), 12);
    FDB->ResetHighestID("runs");
    // The reset sets the counter back to the present maximum, 10, although 11 and 12 were handed
    // out.
    EXPECT_EQ(HighestID("RUNS"), 10);
}

TEST_F(OperationsTest, ResetOfAnEmptyTableGivesZero)
{
    // A block of 3 from a fresh counter covers 0..2 and answers 2.
    EXPECT_EQ(FDB->GetNewID("EMPTYT", "EMPTYID", 3, false), 2);
    FDB->ResetHighestID("EMPTYT");
    // A reset over an empty table leaves 0, so the next request answers 1.
    EXPECT_EQ(HighestID("EMPTYT"), 0);
    EXPECT_EQ(FDB->GetNewID("EMPTYT", "EMPTYID"), 1);
}

TEST_F(OperationsTest, BadNamesAreRefusedBeforeAnyStatement)
{
    // 32 characters is one more than the accepted 31.
    const QString name32(32, 'A');
    EXPECT_THAT(ErrorOf([&] { FDB->GetNewID(name32, "ID"); }), HasSubstr("TDACDatabase.GetNewID: Table name"));
    EXPECT_THROW(FDB->GetNewID("", "ID"), EAssertionFailed);
    EXPECT_THROW(FDB->GetNewID("RUNS", name32), EAssertionFailed);
    EXPECT_THROW(FDB->GetNewID("RUNS", "RUNID", 0, false), EAssertionFailed);
    // nothing ran: SYSTABLES was not created
    EXPECT_FALSE(FDB->SysTablesThere());
    EXPECT_THROW(Fetch("COUNT(*)", "SYSTABLES"), EDatabaseError);
    EXPECT_THROW(FDB->ResetHighestID(name32), EAssertionFailed);
    EXPECT_THROW(FDB->ResetHighestID("RUNS"), EAssertionFailed);  // no SYSTABLES yet
    // a 31-character name is fine
    FDB->ExecuteDirect("CREATE TABLE " + QString(31, 'B') + " (ID BIGINT)");
    EXPECT_EQ(FDB->GetNewID(QString(31, 'B'), "ID"), 0);
}

TEST_F(OperationsTest, FailedRequestLeavesTheCounterUnchanged)
{
    // A plain request touches only SYSTABLES, so NOTABLE need not exist.
    EXPECT_EQ(FDB->GetNewID("NOTABLE", "ID"), 0);
    // the reset needs the table itself, which does not exist
    const std::string msg = ErrorOf([&] { FDB->GetNewID("NOTABLE", "ID", 1, true); });
    EXPECT_THAT(msg, HasSubstr("NOTABLE"));
    // The error quotes the reset statement, which takes the maximum of the key column from the
    // named table.
    EXPECT_THAT(msg, HasSubstr(", SQL=\"UPDATE SYSTABLES SET HIGHESTID=(select max(ID) from NOTABLE) WHERE TABLENAME='NOTABLE'\""));
    // The failed request leaves no transaction open and the counter at 0.
    EXPECT_FALSE(FDB->InTransaction());
    EXPECT_EQ(HighestID("NOTABLE"), 0);
    EXPECT_EQ(FDB->GetNewID("NOTABLE", "ID"), 1);
}

TEST_F(OperationsTest, CounterRowMadeByAnotherConnectionIsUsed)
{
    auto other = Other();
    EXPECT_EQ(other->GetNewID("RUNS", "RUNID"), 0);
    // this connection still believes SYSTABLES is missing, and finds it
    EXPECT_EQ(FDB->GetNewID("RUNS", "RUNID"), 1);
    EXPECT_EQ(other->GetNewID("RUNS", "RUNID"), 2);
}

TEST_F(OperationsTest, NestedCommitCommitsOnlyAtTheOutermostLevel)
{
    auto other = Other();
    FDB->StartTransaction();
    FDB->StartTransaction();
    EXPECT_EQ(FDB->TransactionDepth(), 2);
    FDB->ExecuteDirect("INSERT INTO RUNS (RUNID) VALUES (1)");
    // The inner Commit only lowers the depth to 1; nothing is committed yet.
    FDB->Commit();
    EXPECT_TRUE(FDB->InTransaction());
    EXPECT_EQ(other->ExecuteDirect("DELETE FROM RUNS WHERE RUNID = 2"), 0);
    QVariant n;
    other->SingleValueFetch("COUNT(*)", "RUNS", n);
    EXPECT_EQ(n.toInt(), 0);
    FDB->Commit();
    EXPECT_FALSE(FDB->InTransaction());
    other->SingleValueFetch("COUNT(*)", "RUNS", n);
    EXPECT_EQ(n.toInt(), 1);
    // A Commit at depth 0 throws.
    EXPECT_THAT(ErrorOf([&] { FDB->Commit(); }), HasSubstr("No transaction is active"));
}

TEST_F(OperationsTest, InnerRollbackLeavesTheDecisionToTheOutermost)
{
    FDB->StartTransaction();
    FDB->ExecuteDirect("INSERT INTO RUNS (RUNID) VALUES (1)");
    FDB->StartTransaction();
    FDB->ExecuteDirect("INSERT INTO RUNS (RUNID) VALUES (2)");
    // The inner Rollback undoes nothing; both rows remain until the outermost Rollback removes
    // both.
    FDB->Rollback();
    EXPECT_EQ(Fetch("COUNT(*)", "RUNS").toInt(), 2);
    FDB->Rollback();
    EXPECT_EQ(Fetch("COUNT(*)", "RUNS").toInt(), 0);
}

TEST_F(OperationsTest, CounterRowLostWithARolledBackTransactionIsMadeAgain)
{
    // SYSTABLES is made first, outside the transaction, so the rollback below loses only the RUNS
    // row.
    EXPECT_EQ(FDB->GetNewID("EMPTYT", "EMPTYID"), 0);
    FDB->StartTransaction();
    EXPECT_EQ(FDB->GetNewID("RUNS", "RUNID"), 0);
    FDB->Rollback();
    // The lost row is made again and counting restarts from 0.
    EXPECT_EQ(FDB->GetNewID("RUNS", "RUNID"), 0);
    EXPECT_EQ(FDB->GetNewID("RUNS", "RUNID"), 1);
}

TEST_F(OperationsTest, GetNewIDInsideACallersTransactionIsPartOfIt)
{
    EXPECT_EQ(FDB->GetNewID("RUNS", "RUNID"), 0);
    FDB->StartTransaction();
    // The request joins the open transaction, so the rollback also undoes this increment and 1 is
    // handed out again.
    EXPECT_EQ(FDB->GetNewID("RUNS", "RUNID"), 1);
    EXPECT_TRUE(FDB->InTransaction());
    FDB->Rollback();
    EXPECT_EQ(FDB->GetNewID("RUNS", "RUNID"), 1);
}

TEST_F(OperationsTest, DBVersionAnswersMinusOneWithoutSysDBInfo)
{
    // Answers -1 when SYSDBINFO is missing, when it is empty, and after Disconnect.
    EXPECT_EQ(FDB->DBVersion(), -1);
    FDB->ExecuteDirect("CREATE TABLE SYSDBINFO (DBVERSION INTEGER, APPVERSION VARCHAR(20))");
    EXPECT_EQ(FDB->DBVersion(), -1);  // no row
    FDB->ExecuteDirect("INSERT INTO SYSDBINFO VALUES (24, '6.6.4')");
    EXPECT_EQ(FDB->DBVersion(), 24);
    FDB->Disconnect();
    EXPECT_EQ(FDB->DBVersion(), -1);
}

TEST_F(OperationsTest, SingleValueFetch)
{
    FDB->ExecuteDirect("INSERT INTO RUNS VALUES (3, 'three')");
    EXPECT_EQ(Fetch("NAME", "RUNS", "RUNID = 3").toString(), "three");
    // A blank condition is treated as no WHERE clause.
    EXPECT_EQ(Fetch("NAME", "RUNS", "  ").toString(), "three");
    // An aggregate over no rows yields one null value, not an empty result.
    EXPECT_TRUE(Fetch("MAX(EMPTYID)", "EMPTYT").isNull());
    // No row at all throws, quoting the built SELECT with its MVALUE alias.
    EXPECT_EQ(ErrorOf([&] { Fetch("NAME", "RUNS", "RUNID = 4"); }),
              "TDACDatabase.SingleValueFetch: Empty recordset for query \"SELECT NAME AS MVALUE FROM RUNS WHERE RUNID = 4\".");
    // a fetch after an update sees it, also with the statement prepared before
    FDB->ExecuteDirect("UPDATE RUNS SET NAME = 'drie' WHERE RUNID = 3");
    EXPECT_EQ(Fetch("NAME", "RUNS", "RUNID = 3").toString(), "drie");
}

TEST_F(OperationsTest, OpenQuery)
{
    FDB->ExecuteDirect("INSERT INTO RUNS VALUES (1, 'a')");
    FDB->ExecuteDirect("INSERT INTO RUNS VALUES (2, 'b')");
    std::unique_ptr<IDACQuery> q;
    // The lines are joined with spaces into one statement, as the SQL quoted in the error below
    // shows.
    FDB->OpenQuery(QStringList{"SELECT RUNID, NAME", "FROM RUNS", "ORDER BY RUNID DESC"}, q);
    ASSERT_TRUE(q);
    QStringList names;
    while (q->Next()) names << q->Value(q->ColumnIndex("NAME")).toString();
    EXPECT_EQ(names, QStringList({"b", "a"}));
    // The same pointer is reused for a second query.
    FDB->OpenQuery("SELECT COUNT(*) FROM RUNS", q);
    ASSERT_TRUE(q->Next());
    EXPECT_EQ(q->Value(0).toInt(), 2);
    EXPECT_THAT(ErrorOf([&] { FDB->OpenQuery(QStringList{"SELECT X", "FROM NOWHERE"}, q); }),
                HasSubstr(", SQL=\"SELECT X FROM NOWHERE\""));
    EXPECT_EQ(ErrorOf([&] { FDB->OpenQuery(QStringList{}, q); }), "TDACDatabase.OpenQuery: empty SQLList");
    EXPECT_EQ(ErrorOf([&] { FDB->OpenQuery(QString(), q); }), "TDACDatabase.OpenQuery: SQLString empty");
}

TEST_F(OperationsTest, TwoProcessesNeverGetTheSameIdentifier)
{
    const int perProcess = 300;
    QProcess a, b;
    QProcess* probes[] = {&a, &b};
    for (QProcess* p : probes) {
        // Each child prints ready once connected, waits for go, then prints one identifier per
        // line for each of its perProcess requests.
        p->start(KAVELO_DBPROBE, {"newid", FFile->Path(), TestClientDir(), "RUNS", QString::number(perProcess)});
        ASSERT_TRUE(p->waitForStarted());
    }
    // both connected before either starts asking
    for (QProcess* p : probes) {
        // canReadLine covers a line that was already buffered before waitForReadyRead is called.
        ASSERT_TRUE(p->canReadLine() || p->waitForReadyRead(60000));
        ASSERT_EQ(p->readLine().trimmed(), "ready");
    }
    for (QProcess* p : probes) p->write("go\n");
    QSet<qint64> all;
    for (QProcess* p : probes) {
        ASSERT_TRUE(p->waitForFinished(120000));
        const QString err = QString::fromUtf8(p->readAllStandardError());
        ASSERT_EQ(p->exitCode(), 0) << err.toStdString();
        const QStringList lines = QString::fromUtf8(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), perProcess) << lines.join("|").left(300).toStdString();
        for (const QString& line : lines) {
            bool ok = false;
            const qint64 id = line.toLongLong(&ok);
            ASSERT_TRUE(ok) << line.toStdString();
            EXPECT_FALSE(all.contains(id)) << "identifier handed out twice: " << id;
            all.insert(id);
        }
    }
    // The children received 600 distinct values, and the counter here continues at 600.
    EXPECT_EQ(all.size(), 2 * perProcess);
    EXPECT_EQ(FDB->GetNewID("RUNS", "RUNID"), 2 * perProcess);
}

TEST_F(OperationsTest, RequestThatMeetsAConcurrentUpdateWaitsAndRetries)
{
    EXPECT_EQ(FDB->GetNewID("RUNS", "RUNID"), 0);
    auto other = Other();
    auto monitor = Other();
    other->StartTransaction();
    // other holds the RUNS counter row with an uncommitted update of +10.
    other->ExecuteDirect("UPDATE SYSTABLES SET HIGHESTID=HIGHESTID+10 WHERE TABLENAME='RUNS'");
    qint64 result = -1;
    std::string error;
    std::thread requester([&] {
        try {
            result = FDB->GetNewID("RUNS", "RUNID");
        } catch (const Exception& e) {
            error = e.Message().toStdString();
        }
    });
    // wait until the request is blocked on the row the other transaction holds
    for (;;) {
        // Polls the monitoring table until another attachment has an active UPDATE SYSTABLES
        // statement. Each poll uses a new transaction, because Firebird's monitoring tables are a
        // snapshot per transaction.
        monitor->StartTransaction();
        QVariant waiting;
        monitor->SingleValueFetch("COUNT(*)", "MON$STATEMENTS",
                                  waiting, "MON$STATE = 1 AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SQL_TEXT STARTING 'UPDATE SYSTABLES'");
        monitor->Rollback();
        if (waiting.toInt() > 0) break;
        QThread::yieldCurrentThread();
    }
    // The counter stood at 0 and the commit makes it 10. The blocked request then retries instead
    // of failing and answers 11.
    other->Commit();
    requester.join();
    EXPECT_EQ(error, "");
    EXPECT_EQ(result, 11);
}
