// The mitigation tables: their rules, the shipped tables locked, a user's unlocked copy.
#include "TableTest.h"

#include <gmock/gmock.h>

// A plain fixture with nothing added to TableTest.
class MitigationTables : public TableTest {};

TEST_F(MitigationTables, TheShippedTablesAreLockedAndAUsersCopyIsEditable)
{
    TdcMITIGATIONTABLES tables(FDB.get());
    // Ordering by key makes Item(0) the first shipped table, which is the source of the copy
    // below.
    tables.SetOrderBy(QStringLiteral("MITIGATIONTABLEID"));
    tables.Open(omReplace);
    // The database is expected to ship exactly three tables. Each one is locked, has a source, and
    // refuses an edit with a message containing "locked".
    ASSERT_EQ(tables.Count(), 3);
    for (int i = 0; i < tables.Count(); ++i) {
        EXPECT_TRUE(tables.Item(i)->LOCKED());
        EXPECT_FALSE(tables.Item(i)->SOURCE().isEmpty());
        EXPECT_THAT(ErrorOf([&] { tables.Item(i)->SetVERSION(QStringLiteral("mine")); }), ::testing::HasSubstr("locked"));
    }
    int index = InvalidIndex;
    // The copy comes out unlocked and gets its own version before it is saved. CopyDetails is
    // called after Save, when the copy has its stored key, and brings nine factor rows.
    TdciMITIGATIONTABLES* copy = tables.Item(0)->CopyItem(&tables, index);
    copy->SetVERSION(QStringLiteral("2001 own"));
    ASSERT_TRUE(copy->Save());
    tables.Item(0)->CopyDetails(copy);
    EXPECT_FALSE(copy->LOCKED());
    EXPECT_EQ(Count("MITIGATIONFACTORS", QStringLiteral("MITIGATIONTABLEID=%1").arg(copy->MITIGATIONTABLEID())), 9);
    TdcMITIGATIONFACTORS* factors = copy->MITIGATIONFACTORS();
    factors->Open(omReplace);
    TdciMITIGATIONFACTORS* factor = factors->Item(0);
    // Factors under the user's copy are editable: a changed factor saves without error.
    factor->SetFACTOR(3.1);
    EXPECT_EQ(ErrorOf([&] { factor->Save(); }), "no error");
}

TEST_F(MitigationTables, EachRowsRulesRefuseWhatTheInputFileCouldNotUse)
{
    // Each case names the table, a setter to apply to a fresh row, and the error Save should give,
    // or "no error".
    struct Case {
        const char* Table;
        std::function<void(TDACDatabaseClassItem&)> Set;
        const char* Expected;
    };
    // Each builder returns a closure that casts the generic row to its concrete item type. The
    // cast is right only because the case's Table picks the matching collection below.
    const auto table = [](const char* aKind, const char* aCaption, const char* aVersion, const char* aSource) {
        return [=](TDACDatabaseClassItem& aRow) {
            auto& t = static_cast<TdciMITIGATIONTABLES&>(aRow);
            t.SetKIND(QString::fromLatin1(aKind));
            t.SetCAPTION(QString::fromLatin1(aCaption));
            t.SetVERSION(QString::fromLatin1(aVersion));
            t.SetSOURCE(QString::fromLatin1(aSource));
        };
    };
    const auto factor = [](double aSetting, double aFactor, double aEroded) {
        return [=](TDACDatabaseClassItem& aRow) {
            auto& f = static_cast<TdciMITIGATIONFACTORS&>(aRow);
            // Every factor row is attached to mitigation table key 3.
            f.SetMITIGATIONTABLEID(3);
            f.SetSETTING(aSetting);
            f.SetFACTOR(aFactor);
            f.SetERODEDFACTOR(aEroded);
        };
    };
    const auto run = [](double aBuffer, qint64 aDrift, double aNozzle, qint64 aNozzleTable, double aStrip, qint64 aStripTable) {
        return [=](TDACDatabaseClassItem& aRow) {
            auto& m = static_cast<TdciRUNMITIGATION&>(aRow);
            // Every run mitigation row belongs to RUNID 1, which is inserted directly below.
            m.SetRUNID(1);
            m.SetCROPGROUP(QStringLiteral("Field crops"));
            m.SetBUFFERWIDTH(aBuffer);
            m.SetDRIFTTABLEID(aDrift);
            m.SetNOZZLECLASS(aNozzle);
            m.SetNOZZLETABLEID(aNozzleTable);
            m.SetSTRIPWIDTH(aStrip);
            m.SetSTRIPTABLEID(aStripTable);
        };
    };
    // The cases cover these rules: the kind must be drift, nozzle or strip, and a caption of one
    // space counts as empty. Factors must lie in 0–100, so 101 and -5 are refused. A nozzle class
    // of 100 and a strip width of 0 are refused. A buffer, nozzle class or strip each need their
    // table.
    const Case cases[] = {
        {"MITIGATIONTABLES", table("drift", "Own drift", "1", "own trial 2025"), "no error"},
        {"MITIGATIONTABLES", table("spray", "Own drift", "2", "own trial 2025"), "Kind \"spray\" is not drift, nozzle or strip"},
        {"MITIGATIONTABLES", table("nozzle", " ", "1", "own"), "Enter a name for the mitigation table."},
        {"MITIGATIONTABLES", table("nozzle", "Own", "", "own"), "Enter the version of the mitigation table."},
        {"MITIGATIONTABLES", table("nozzle", "Own", "1", ""), "Enter the public source of the mitigation table's factors."},
        {"MITIGATIONFACTORS", factor(15, 70, 90), "no error"},
        {"MITIGATIONFACTORS", factor(-1, 70, 90), "A distance, class or width must be a number of at least 0"},
        {"MITIGATIONFACTORS", factor(15, NullDouble, 90), "Enter a factor (%)."},
        {"MITIGATIONFACTORS", factor(15, 101, 90), "A factor must lie between 0 and 100 %"},
        {"MITIGATIONFACTORS", factor(15, 50, -5), "A factor must lie between 0 and 100 %"},
        {"RUNMITIGATION", run(10, 1, 90, 2, 20, 3), "no error"},
        {"RUNMITIGATION", run(-1, 1, NullDouble, NullInt64, NullDouble, NullInt64), "A buffer width must be at least 0 m"},
        {"RUNMITIGATION", run(10, NullInt64, NullDouble, NullInt64, NullDouble, NullInt64),
         "A buffer needs the drift table and the crop group its deposition comes from"},
        {"RUNMITIGATION", run(NullDouble, NullInt64, 100, 2, NullDouble, NullInt64), "A nozzle class must lie between 0 and 100 %"},
        {"RUNMITIGATION", run(NullDouble, NullInt64, 90, NullInt64, NullDouble, NullInt64), "A nozzle class needs the nozzle table it comes from"},
        {"RUNMITIGATION", run(NullDouble, NullInt64, NullDouble, NullInt64, 0, 3), "A filter strip width must be more than 0 m"},
        {"RUNMITIGATION", run(NullDouble, NullInt64, NullDouble, NullInt64, 20, NullInt64), "A filter strip needs the strip table it comes from"},
    };
    TdcMITIGATIONTABLES tables(FDB.get());
    TdcMITIGATIONFACTORS factors(FDB.get());
    TdcRUNMITIGATION runs(FDB.get());
    // All three collections open empty, so each Insert starts a blank row.
    for (TDACDatabaseClass* c : std::initializer_list<TDACDatabaseClass*>{&tables, &factors, &runs}) c->Open(omEmpty);
    // the run the run rows belong to
    FDB->ExecuteDirect(QStringLiteral("INSERT INTO PROJECTS (PROJECTID, CAPTION, PATH) VALUES (1, 'Mitigated', '/tmp/mitigated')"));
    FDB->ExecuteDirect(QStringLiteral("INSERT INTO RUNS (RUNID, CAPTION, PROJECTID) VALUES (1, 'run', 1)"));
    for (const Case& c : cases) {
        // The case's table name picks which collection receives the row.
        TDACDatabaseClass& rows = QString::fromLatin1(c.Table) == QStringLiteral("MITIGATIONTABLES")    ? static_cast<TDACDatabaseClass&>(tables)
                                  : QString::fromLatin1(c.Table) == QStringLiteral("MITIGATIONFACTORS") ? static_cast<TDACDatabaseClass&>(factors)
                                                                                                         : static_cast<TDACDatabaseClass&>(runs);
        TDACDatabaseClassItem* row = rows.Item(rows.Insert());
        c.Set(*row);
        EXPECT_EQ(ErrorOf([&] { row->Save(); }), c.Expected) << c.Table << ": " << c.Expected;
        // A refused row is still inserted and is cancelled. A run mitigation row that saved is
        // deleted again before the next case, while saved tables and factors stay stored.
        if (row->ItemState() != isBrowse) rows.CancelChanges();
        else if (QString::fromLatin1(c.Table) == QStringLiteral("RUNMITIGATION")) rows.Delete(rows.Count() - 1, true);
    }
}
