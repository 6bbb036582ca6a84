/*
 * Checks the database's prepared-statement cache through a wrapped connection whose watch counts
 * prepares and can make statements die with their transaction. Tests compare the prepare count
 * before and after a step to show reuse across keys, a second statement for a nested reader, one
 * UPDATE for rows changed alike, and which failures leave the cache unchanged. Further tests cover
 * how disconnects and transaction ends empty it. NameOf is the repeated read whose text never
 * changes, only its bound key.
 */
#include "DbTest.h"
#include "TestTables.h"
#include "TDACFirebird.h"
#include "WatchedConnection.h"

using ::testing::HasSubstr;

namespace {
class StatementCacheTest : public DbTest {
protected:
    QStringList Schema() const override { return kTestTablesSchema; }
    void SetUp() override
    {
        DbTest::SetUp();
        // Installed before Connect, so the connection made there is already wrapped and its
        // prepares are counted in FWatch.
        FDB->SetConnectionWrapper([this](std::unique_ptr<IDACConnection> aInner) {
            return std::make_unique<TWatchedConnection>(std::move(aInner), FWatch);
        });
        Connect();
        for (int id = 1; id <= 3; ++id)
            FDB->ExecuteDirect(QString("INSERT INTO ITEMS (ITEMID, NAME, COUNTER, FLAG, LOCKED) VALUES (%1, 'item %1', %1, 'NO', 'NO')").arg(id));
    }
    QString NameOf(qint64 aID)
    {
        QVariant v;
        // The key is a bound parameter, so the text is identical for every id and one cached
        // statement can serve all of them.
        FDB->SingleValueFetch("NAME", "ITEMS", v, "ITEMID=?", {aID});
        return v.toString();
    }
    TDriverWatch FWatch;
};
}  // namespace

TEST_F(StatementCacheTest, OneStatementServesEveryKeyAndNestedReadsGetTheirOwn)
{
    const int start = FWatch.Prepares;
    for (int id = 1; id <= 3; ++id) EXPECT_EQ(NameOf(id), QString("item %1").arg(id));
    // Three reads with three keys cost one prepare.
    EXPECT_EQ(FWatch.Prepares - start, 1);

    // a record set reading inside the loop of another with the same statement
    const int before = FWatch.Prepares;
    TrsITEMS outer(FDB.get(), {"ITEMID", "NAME"});
    outer.AddBoundFilter("ITEMID>=?", {2});
    outer.OrderByAdd("ITEMID");
    outer.Open();
    QStringList seen;
    while (!outer.Eof()) {
        // The outer statement is still open on its rows, so the first inner set needs a second
        // one; the next inner set reuses that one after Close, which makes 2 prepares in all.
        TrsITEMS inner(FDB.get(), {"ITEMID", "NAME"});
        inner.AddBoundFilter("ITEMID>=?", {outer.ValInt64("ITEMID")});
        inner.OrderByAdd("ITEMID");
        inner.Open();
        seen << outer.ValString("NAME") + ":" + inner.ValString("NAME");
        inner.Close();
        outer.Next();
    }
    outer.Close();
    // Each inner set starts at the outer row, so both names in a pair are the same.
    EXPECT_EQ(seen, QStringList({"item 2:item 2", "item 3:item 3"}));
    EXPECT_EQ(FWatch.Prepares - before, 2);

    // rows saved with the same changed columns share one UPDATE
    TdcITEMS list(FDB.get());
    list.SetBoundFilter("ITEMID<=?", {3});
    list.SetOrderBy("ITEMID");
    list.Open(omReplace);
    ASSERT_EQ(list.Count(), 3);
    // Every row changes only COUNTER, so all three saves share one UPDATE text and one prepare.
    for (int i = 0; i < 3; ++i) list.Row(i)->Set([i](auto& v) { v.COUNTER = 10 + i; });
    const int beforeSave = FWatch.Prepares;
    list.SaveAll();
    EXPECT_EQ(FWatch.Prepares - beforeSave, 1);
    // 10 + 11 + 12 = 33 proves every row was written.
    EXPECT_EQ(Fetch("SUM(COUNTER)", "ITEMS").toInt(), 33);
}

TEST_F(StatementCacheTest, FailedStatementsAreNotKeptBroken)
{
    NameOf(1);
    const int cached = FDB->CachedStatementCount();
    // a text that does not prepare is not kept, and its error names it
    EXPECT_THAT(ErrorOf([&] { FDB->Execute("UPDATE ITEMS SET NOSUCH=? WHERE ITEMID=?", {1, 1}); }),
                HasSubstr(", SQL=\"UPDATE ITEMS SET NOSUCH=? WHERE ITEMID=?\" (parameters: 1, 1)"));
    // The text that failed to prepare left the cache size as it was.
    EXPECT_EQ(FDB->CachedStatementCount(), cached);

    // a statement that fails on a value works for the next values
    const QString insert = "INSERT INTO ITEMS (ITEMID, NAME) VALUES (?, ?)";
    // Key 1 already exists, so this fails on execution; the message quotes the text value with its
    // quote doubled.
    EXPECT_THAT(ErrorOf([&] { FDB->Execute(insert, {1, "it's a duplicate"}); }),
                HasSubstr(", SQL=\"" + insert.toStdString() + "\" (parameters: 1, 'it''s a duplicate')"));
    // The same cached statement then inserts row 4, returning one affected row.
    EXPECT_EQ(FDB->Execute(insert, {4, "item 4"}), 1);
    EXPECT_EQ(NameOf(4), "item 4");
    // missing values are refused instead of running with those of the last use
    EXPECT_THAT(ErrorOf([&] { FDB->Execute(insert, {5}); }), HasSubstr("1 parameter values given for 2 parameters"));
    // Rows 1 to 4 only: the insert with one value for two parameters added nothing.
    EXPECT_EQ(Fetch("COUNT(*)", "ITEMS").toInt(), 4);
}

TEST_F(StatementCacheTest, DisconnectEmptiesTheCacheAndReconnectPreparesAgain)
{
    EXPECT_EQ(NameOf(1), "item 1");
    EXPECT_GT(FDB->CachedStatementCount(), 0);
    // a record set still open when the connection goes
    auto open = std::make_unique<TrsITEMS>(FDB.get());
    open->Open();
    // The set's statement is still open when the connection goes, yet the cache is empty at once
    // and stays so after the set is destroyed.
    FDB->Disconnect();
    EXPECT_EQ(FDB->CachedStatementCount(), 0);
    open.reset();
    EXPECT_EQ(FDB->CachedStatementCount(), 0);

    Connect();
    const int before = FWatch.Prepares;
    EXPECT_EQ(NameOf(2), "item 2");
    // After reconnecting, the same text is prepared again, once.
    EXPECT_EQ(FWatch.Prepares - before, 1);
    // a statement outliving its database object goes quietly
    TrsITEMS survivor(FDB.get());
    survivor.Open();
    // FDB goes first; survivor's statement is then released at the end of the scope, after its
    // database object is gone.
    FDB.reset();
}

// StatementsOutliveTransactions tells the watch whether statements survive a commit or rollback.
// Only when they do not is the cache emptied at the transaction end, which the next NameOf shows
// as one prepare, whichever way the transaction ended.
TEST_F(StatementCacheTest, TransactionEndsClearTheCacheOnlyWhereTheDriverNeedsIt)
{
    struct TCase {
        bool Outlive;
        bool Commit;
        int PreparesAfter;
    };
    for (const TCase& c : {TCase{true, true, 0}, TCase{true, false, 0}, TCase{false, true, 1}, TCase{false, false, 1}}) {
        SCOPED_TRACE(::testing::Message() << "outlive=" << c.Outlive << " commit=" << c.Commit);
        FWatch.StatementsOutliveTransactions = c.Outlive;
        // Reset COUNTER each round so the rollback rounds can expect 0.
        FDB->ExecuteDirect("UPDATE ITEMS SET COUNTER=0 WHERE ITEMID=1");
        // Puts NameOf's statement into the cache before the transaction starts.
        NameOf(1);
        FDB->StartTransaction();
        FDB->Execute("UPDATE ITEMS SET COUNTER=? WHERE ITEMID=?", {7, 1});
        if (c.Commit)
            FDB->Commit();
        else
            FDB->Rollback();
        const int before = FWatch.Prepares;
        NameOf(1);
        EXPECT_EQ(FWatch.Prepares - before, c.PreparesAfter);
        EXPECT_EQ(Fetch("COUNTER", "ITEMS", "ITEMID=1").toInt(), c.Commit ? 7 : 0);
    }
}

TEST_F(StatementCacheTest, ReusedStatementBindsEachValueByTheColumnType)
{
    // the first run binds NULL; a long text for the memo must still go in as a blob
    const QString update = "UPDATE ITEMS SET NOTES=?, AMOUNT=? WHERE ITEMID=?";
    // The first run binds NULL for both columns, so the types must come from the columns and not
    // from earlier values.
    EXPECT_EQ(FDB->Execute(update, {QVariant(), QVariant(), 1}), 1);
    const QString memo(40000, 'm');
    EXPECT_EQ(FDB->Execute(update, {memo, 2.5, 1}), 1);
    // The 40000 characters arrived whole on the reused statement.
    EXPECT_EQ(Fetch("CHAR_LENGTH(NOTES)", "ITEMS", "ITEMID=1").toInt(), 40000);
    EXPECT_DOUBLE_EQ(Fetch("AMOUNT", "ITEMS", "ITEMID=1").toDouble(), 2.5);
}
