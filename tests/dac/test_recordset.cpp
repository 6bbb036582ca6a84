/*
 * Checks the data-access layer from field definitions up to open record sets. It covers a
 * record-set definition singleton with its naming and uniqueness rules, the filter list that keys
 * conditions by format, and the SQL generator with its clause order and line split. It also covers
 * typed reads, navigation and filtering over ITEMS through a connected fixture. Errors are
 * compared as the text ErrorOf returns, so each message, including its "Class.Method:" prefix, is
 * part of what is tested.
 */
#include "DbTest.h"
#include "TIntegerList.h"
#include "TestTables.h"

using ::testing::HasSubstr;

namespace {
// Fixture whose database is built from the shared test-table schema; the base set-up runs first
// and Connect after it, so every test body starts with FDB connected.
class RecordSetTest : public DbTest {
protected:
    QStringList Schema() const override { return kTestTablesSchema; }
    void SetUp() override
    {
        DbTest::SetUp();
        Connect();
    }
};

// Definition set for table BAD: browse and save both read BAD with no WHERE or GROUP BY, and ID is
// the name field. The constructor is private and the base is a friend, so the only way to get one
// is CreateSingleton.
class TrsdBAD : public TDACRecordSetDefsOf<TrsdBAD> {
    friend class TDACRecordSetDefsOf<TrsdBAD>;

public:
    // This name is the prefix of every error the base raises for these definitions, as the
    // expected texts below show.
    static constexpr const char* SingletonClassName = "TrsdBAD";
    QString BrowseFrom() const override { return "BAD"; }
    QString SaveFrom() const override { return "BAD"; }
    QString Where() const override { return ""; }
    QString GroupBy() const override { return ""; }
    QString NameID() const override { return "ID"; }

private:
    explicit TrsdBAD(TDACServerDBType aDBType) : TDACRecordSetDefsOf<TrsdBAD>(aDBType) {}
};
}  // namespace

// Names are trimmed and upper-cased when added, lookups ignore case, and each refused add reports
// the checking method by name.
TEST(RecordSetDefs, FieldDefinitions)
{
    TrsdBAD& defs = TrsdBAD::CreateSingleton(dtDBXFirebirdEmbedded);
    // A second CreateSingleton for the same database type hands back the same object, not a new
    // one.
    EXPECT_EQ(&defs, &TrsdBAD::CreateSingleton(dtDBXFirebirdEmbedded));
    // Stored as "ID": the blanks go and the letters are upper-cased, which is why "Id" finds index
    // 0 and a later "ID" counts as a duplicate.
    defs.AddNormalField(" id ", ftLargeint);
    EXPECT_EQ(defs.GetFieldName(0), "ID");
    EXPECT_EQ(defs.IndexOf("Id"), 0);
    EXPECT_EQ(ErrorOf([&] { defs.AddNormalField("ID", ftString); }), "TrsdBAD.CheckFieldNameUniqueness: Field name \"ID\" defined more than once");
    EXPECT_EQ(ErrorOf([&] { defs.AddNormalField(" ", ftString); }), "TrsdBAD.AddNormalField: Empty fieldname");
    EXPECT_EQ(ErrorOf([&] { defs.AddNormalField("X", ftString, foExpression); }),
              "TrsdBAD.AddNormalField: Field Expression cannot be defined with AddNormalField method, use AddFieldExpression.");
    EXPECT_EQ(ErrorOf([&] { defs.AddExpressionField("X", ftString, " "); }), "TrsdBAD.AddExpressionField: Empty field expression");
    // 31 characters: cut to 26 and numbered by position
    defs.AddExpressionField(QString(31, 'e'), ftInteger, "1+1");
    // Index 1 gives the suffix _001, so 26 + 4 = 30 characters; the 30-character name at index 2
    // is kept whole, only upper-cased.
    EXPECT_EQ(defs.GetFieldName(1), QString(26, 'E') + "_001");
    EXPECT_TRUE(defs.GetFieldIsExpression(1));
    EXPECT_EQ(defs.GetFieldOrigin(1), foExpression);
    defs.AddExpressionField(QString(30, 'f'), ftInteger, "2");
    EXPECT_EQ(defs.GetFieldName(2), QString(30, 'F'));
    EXPECT_EQ(ErrorOf([&] { defs.IndexOf("NOPE"); }), "TrsdBAD.IndexOf: Field \"NOPE\" not found");
    // An integer that is no valid position is reported with the number in place of a field name.
    EXPECT_EQ(ErrorOf([&] { defs.IndexOf(3); }), "TrsdBAD.IndexOf: Field \"3\" not found");
    // The singleton outlives this test, so it is destroyed here to leave no fields defined behind.
    TrsdBAD::DestroySingleton();
}

// Filters are keyed by their format with blanks and case ignored. An add with a known key replaces
// that entry in its slot, and a removal frees a slot that the next add fills before anything is
// appended.
TEST(Filter, SameConditionReplacedFreeSlotsReused)
{
    TDACFilter f;
    f.FilterAdd("PROJECTID=%d", {1});
    f.FilterAdd("NAME LIKE %s", {"'a%'"});
    f.FilterAdd(" projectid = %d ", {2});  // same key: blanks and case do not count
    EXPECT_EQ(f.Count(), 2);
    // The replacing add keeps slot 0 and its own spacing, so PROJECTID stays first; the two blanks
    // before AND come from the format's trailing blank.
    EXPECT_EQ(f.FullFilterString(), " projectid = 2  AND NAME LIKE 'a%'");
    // This overload takes the finished text and a value count; a count of 2 for a key stored with
    // 1 value is refused.
    EXPECT_EQ(ErrorOf([&] { f.FilterAdd("PROJECTID=%d", "PROJECTID=1 OR 1=1", 2); }),
              "TDACFilter.FilterAdd: Number of values of format PROJECTID=%d changed.");
    f.FilterRemove("PROJECTID=%d");
    f.FilterAdd("RUNID>%d", {5});  // takes the freed first slot
    f.AddWhereClause("  X IS NULL ");
    // Where clauses are trimmed and come after every filter, joined by AND.
    EXPECT_EQ(f.FullFilterString(), "RUNID>5 AND NAME LIKE 'a%' AND X IS NULL");
    // FilterFormat returns the stored key, upper-cased, not the text as it was given.
    EXPECT_EQ(f.FilterFormat(0), "RUNID>%D");
    EXPECT_EQ(f.FilterCount(1), 1);
    EXPECT_EQ(ErrorOf([&] { f.FilterRemove("NOPE"); }), "TDACFilter.FilterRemove: Format to remove (NOPE) does not exist.");
    EXPECT_EQ(ErrorOf([&] { f.FilterValues(2); }), "TDACFilter.FilterValues: illegal index (2)");
    EXPECT_EQ(ErrorOf([&] { f.FilterAdd(" ", {1}); }), "TDACFilter.FilterAdd: No format given.");
    EXPECT_EQ(ErrorOf([&] { f.FilterAdd("A=%d", "A=1", -1); }), "TDACFilter.FilterAdd: Illegal count value.");
    f.FiltersClear();
    // FiltersClear drops the filters only; the where clause stays.
    EXPECT_EQ(f.FullFilterString(), "X IS NULL");
}

// SQLString fails until a select field is set. The clauses then come in a fixed order, and WHERE
// joins the where text and the filters with AND.
TEST(SQLGenerator, StatementTextAndLines)
{
    TDACSQLGenerator g;
    EXPECT_EQ(ErrorOf([&] { g.SQLString(); }), "TDACSQLGenerator.FullSelectString: No fields selected.");
    EXPECT_EQ(ErrorOf([&] { g.SelectFieldsAdd(" "); }), "TDACSQLGenerator.SelectFieldsAdd: Empty field.");
    EXPECT_EQ(ErrorOf([&] { g.FromSet(""); }), "TDACSQLGenerator.FromSet: No SQL FROM string given.");
    g.SelectFieldsAdd("A");
    g.SelectFieldsAdd("B+1 AS C");
    g.FromSet("T");
    EXPECT_EQ(g.SQLString(), "SELECT A,B+1 AS C FROM T");
    g.WhereSet("A>0");
    g.FilterAdd("B=%d", {3});
    g.GroupByAdd("A");
    g.HavingSet("COUNT(*)>1");
    g.OrderByAdd("A DESC");
    EXPECT_EQ(g.SQLString(), "SELECT A,B+1 AS C FROM T WHERE A>0 AND B=3 GROUP BY A HAVING COUNT(*)>1 ORDER BY A DESC");
    // The line split keeps the first field on the SELECT line with its comma and gives each
    // further field and each filter a line of its own.
    EXPECT_EQ(g.SQLStrings(), QStringList({"SELECT A,", "B+1 AS C", "FROM T", "WHERE A>0", "AND B=3", "GROUP BY A",
                                           "HAVING COUNT(*)>1", "ORDER BY A DESC"}));
    // The count statement keeps FROM, WHERE, GROUP BY and HAVING but leaves out ORDER BY.
    EXPECT_EQ(g.CountSQLString("N"), "SELECT COUNT(*) AS N FROM T WHERE A>0 AND B=3 GROUP BY A HAVING COUNT(*)>1");
    g.WhereClear();
    // With the where text cleared, the filter moves up into the WHERE line, which stays at index 3
    // after the two field lines and FROM.
    EXPECT_EQ(g.SQLStrings()[3], "WHERE B=3");
}

// Create accepts only plain, defined field names. An expression is refused even next to a plain
// field, and an empty list or a freshly built TDACDatabase fails an assertion.
TEST_F(RecordSetTest, CreateRefusesComposedAndUnknownFields)
{
    EXPECT_EQ(ErrorOf([&] { TrsITEMS(FDB.get(), {"NAME+COUNTER"}); }), "TrsITEMS.Create: Cannot create composed field \"NAME+COUNTER\"");
    EXPECT_EQ(ErrorOf([&] { TrsITEMS(FDB.get(), {"NAME", "max(COUNTER)"}); }), "TrsITEMS.Create: Cannot create composed field \"max(COUNTER)\"");
    EXPECT_EQ(ErrorOf([&] { TrsITEMS(FDB.get(), {"NOPE"}); }), "TrsITEMS.Create: Field \"NOPE\" not defined");
    EXPECT_THROW(TrsITEMS(FDB.get(), QStringList{}), EAssertionFailed);
    TDACDatabase other;
    EXPECT_THROW({ TrsITEMS rs(&other); }, EAssertionFailed);
}

TEST_F(RecordSetTest, TypedReadsNullsAndWidths)
{
    // Row 1 fills every column and row 2 only the key and name, so each typed reader is tried on a
    // value and on NULL.
    FDB->ExecuteDirect("INSERT INTO ITEMS (ITEMID, NAME, COUNTER, AMOUNT, STAMP, FLAG, NOTES) VALUES "
                       "(1, 'one', 7, 0.25, '2022/08/01 13:45:00.000', 'YES', 'long text')");
    FDB->ExecuteDirect("INSERT INTO ITEMS (ITEMID, NAME) VALUES (2, 'two')");
    TrsITEMS rs(FDB.get());
    rs.OrderByAdd("ITEMID");
    EXPECT_EQ(ErrorOf([&] { rs.Value("NAME"); }), "TrsITEMS.Value: Recordset not open");
    rs.Open();
    // A non-empty result opens on its first row, which still counts as Bof.
    EXPECT_EQ(rs.Status(), rssActiveNotEmpty);
    EXPECT_TRUE(rs.Bof());
    EXPECT_EQ(rs.ValInt64("ITEMID"), 1);
    EXPECT_EQ(rs.ValInteger("COUNTER"), 7);
    EXPECT_DOUBLE_EQ(rs.ValDouble("AMOUNT"), 0.25);
    EXPECT_DOUBLE_EQ(rs.ValDateTime("STAMP"), EncodeDate(2022, 8, 1) + EncodeTime(13, 45, 0, 0));
    EXPECT_TRUE(rs.ValBoolean("FLAG"));
    EXPECT_FALSE(rs.IsNull("FLAG"));
    EXPECT_EQ(rs.ValMemo("NOTES"), "long text");
    // Field 9 of the ITEMS definitions is looked up by position and read through the name the
    // definitions give it.
    EXPECT_EQ(rs.ValInteger(TrsdITEMS::Defs(dtDBXFirebirdEmbedded).GetFieldName(9)), 3);
    // Size reports the column width: 40 for NAME, 3 for FLAG.
    EXPECT_EQ(rs.Size("NAME"), 40);
    EXPECT_EQ(rs.Size("FLAG"), 3);
    rs.Next();
    EXPECT_FALSE(rs.Bof());
    // NULL reads return each type's Null value instead of 0, so a real 0 stays distinguishable.
    EXPECT_EQ(rs.ValInteger("COUNTER"), NullInteger);
    EXPECT_EQ(rs.ValInt64("BIGNUM"), NullInt64);
    EXPECT_TRUE(IsNullDouble(rs.ValDouble("AMOUNT")));
    EXPECT_TRUE(IsNullDouble(rs.ValDateTime("STAMP")));
    EXPECT_FALSE(rs.ValBoolean("FLAG"));
    EXPECT_TRUE(rs.IsNull("FLAG"));  // what tells a NULL flag from a false one
    // A NULL memo reads as an empty string, with no Null value of its own.
    EXPECT_EQ(rs.ValString("NOTES"), "");
    rs.Next();
    // Next past the second and last row reaches Eof, and a read then fails with its own message.
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(ErrorOf([&] { rs.Value("NAME"); }), "TrsITEMS.Value: No records in recordset");
    rs.First();
    EXPECT_EQ(rs.ValInt64("ITEMID"), 1);
    rs.Last();
    EXPECT_EQ(rs.ValInt64("ITEMID"), 2);
    // Last stands on row 2 itself, so Eof only turns true after one more Next.
    EXPECT_FALSE(rs.Eof());
    rs.Next();
    EXPECT_TRUE(rs.Eof());
    rs.Close();
    EXPECT_EQ(ErrorOf([&] { rs.Close(); }), "TrsITEMS.Close: Recordset already closed");
    // Every call on a closed set fails with "already closed", even a plain Eof.
    EXPECT_EQ(ErrorOf([&] { rs.Eof(); }), "TrsITEMS.Eof: Recordset already closed");
}

TEST_F(RecordSetTest, FiltersSelectTheRowsAndLongInListsKeepTheirMeaning)
{
    FDB->StartTransaction();
    // 500 rows in one transaction; COUNTER is i % 2, so even ids get 0.
    for (int i = 1; i <= 500; ++i) FDB->ExecuteDirect(QString("INSERT INTO ITEMS (ITEMID, NAME, COUNTER) VALUES (%1, 'n', %2)").arg(i).arg(i % 2));
    FDB->Commit();
    TIntegerList ids;
    // A 401-id IN list: the test shows such a long list still selects exactly ids 1 to 401.
    for (int i = 1; i <= 401; ++i) ids.Add(i);
    TrsITEMS rs(FDB.get(), {"ITEMID"});
    rs.AddFilter("COUNTER=%d", {0});
    rs.AddWhereClause(ids.SQLIn("ITEMID"));
    rs.Open();
    int n = 0;
    for (; !rs.Eof(); rs.Next()) {
        EXPECT_EQ(rs.ValInt64("ITEMID") % 2, 0);
        EXPECT_LE(rs.ValInt64("ITEMID"), 401);
        ++n;
    }
    // Even ids up to 401 with COUNTER 0 are 2, 4, …, 400: 200 rows.
    EXPECT_EQ(n, 200);
    // Found by its key although spaced differently, because keys ignore blanks.
    rs.RemoveFilter("COUNTER = %d");
    rs.Open();
    for (n = 0; !rs.Eof(); rs.Next()) ++n;
    // The where clause alone now applies: ids 1 to 401.
    EXPECT_EQ(n, 401);
    rs.ClearAllFilters();
    rs.AddWhereClause("ITEMID = 9999");
    rs.Open();
    // An empty result opens as rssActiveEmpty with Eof and Bof both true.
    EXPECT_EQ(rs.Status(), rssActiveEmpty);
    EXPECT_TRUE(rs.Eof() && rs.Bof());
    rs.AddWhereClause("NOSUCH = 1");
    // The error quotes the failing statement; it holds only the last where clause, not ITEMID =
    // 9999.
    EXPECT_THAT(ErrorOf([&] { rs.Open(); }), HasSubstr(", SQL=\"SELECT ITEMID FROM ITEMS WHERE NOSUCH = 1\""));
}
