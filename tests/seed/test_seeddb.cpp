/*
 * Checks the seeded template database. Each test opens a copy of a database that CreateSeeded
 * builds: it creates the schema from the DDL, then loads the reference-row SQL through isql. The
 * tests compare row counts with ShippedData and ShippedSchema. They also check that option
 * captions, standard locations with their water layers and sediments, the SYSTABLES counters and
 * WIN1252 texts read back as the seed wrote them. Single is the helper for queries that must
 * return exactly one value.
 */
#include "FirebirdTestDatabase.h"
#include "ShippedData.h"

namespace {

// The template as it is built: a fresh database from the DDL (the schema tests' fixture), then the
// reference rows loaded by isql-fb connected as UTF8.
class SeedDatabase : public FirebirdTestDatabase {
protected:
    // Hands CreateSeeded to OpenCopyOf under the name "seeded", so the database built at aPath is
    // what each test queries.
    void SetUp() override { OpenCopyOf("seeded", &CreateSeeded); }

    // Returns an empty string on success. Otherwise it returns the first error text: the DDL
    // step's, the failure to write the script, or whatever RunIsql reports.
    static QString CreateSeeded(const QString& aPath)
    {
        if (const QString error = CreateFromDdl(aPath); !error.isEmpty()) return error;
        // The driver script lies next to the new database file, so isql can be pointed at it with
        // -i.
        const QString script = QFileInfo(aPath).absoluteDir().filePath(QStringLiteral("seed.sql"));
        {
            // The inner block closes the QFile, writing the script out before isql reads it.
            QFile f(script);
            if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write ") + script;
            // The script CONNECTs to the new database, then INPUTs the seed SQL file named by the
            // KAVELO_SEED_SQL macro.
            f.write("CONNECT '" + aPath.toUtf8() + "';\nINPUT '" + QByteArray(KAVELO_SEED_SQL) + "';\n");
        }
        // -b makes isql stop at the first failing statement, -q keeps it quiet, and -ch UTF8 sets
        // the connection character set, so the seed file's text is taken as UTF-8.
        return RunIsql(QStringLiteral(KAVELO_ISQL),
                       {QStringLiteral("-b"), QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), QStringLiteral("-i"), script});
    }

    // Returns the first column of the only row as a 64-bit integer. A result with another row
    // count fails the expectation but not the test. An empty result yields -1, and with several
    // rows the first row's value is returned.
    qint64 Single(const QString& aSql) const
    {
        const QList<QVariantList> rows = Rows(aSql);
        EXPECT_EQ(rows.size(), 1) << qPrintable(aSql);
        return rows.isEmpty() ? -1 : rows[0][0].toLongLong();
    }
};

TEST_F(SeedDatabase, EveryReferenceTableHoldsItsRows)
{
    for (const TSchemaTable& t : ShippedSchema().Tables()) {
        if (t.Name == QLatin1String("SYSTABLES")) continue;  // its rows are the counters, checked below
        const TSeedTable* data = ShippedData().Table(t.Name);
        const qint64 count = Single(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.Name));
        // A table with no entry in ShippedData must be empty in the database.
        EXPECT_EQ(count, data ? data->Rows.size() : 0) << qPrintable(t.Name);
        // Reference tables must also hold at least one row, unless ReferenceTablesWithoutRows
        // lists them.
        if (t.Reference && !ReferenceTablesWithoutRows().contains(t.Name)) {
            EXPECT_GT(count, 0) << qPrintable(t.Name);
        }
    }
}

TEST_F(SeedDatabase, OptionCaptionsReadBackAsWritten)
{
    const QList<QVariantList> rows = Rows(QStringLiteral("SELECT OPTLATERALENTRYMODEL, CAPTION FROM LATERALENTRYMODEL ORDER BY 1"));
    // ASSERT rather than EXPECT, so the indexing into rows below cannot run past the end.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("MACRO"));
    // ORDER BY 1 sorts by the option number, so rows[2] is the row with the highest option.
    EXPECT_EQ(rows[2][0].toLongLong(), 4);
    EXPECT_EQ(rows[2][1].toString(), QStringLiteral("DriftOnly"));
    EXPECT_EQ(Single(QStringLiteral("SELECT COUNT(*) FROM DISPERSION WHERE OPTDIS = 0 AND CAPTION = 'Fischer'")), 1);
}

TEST_F(SeedDatabase, EveryStandardLocationHasItsWaterLayerAndSediment)
{
    // Finds any location that lacks its water layer, its sediment, or any building block for its
    // sediment. The LEFT JOINs leave NULL keys where the referenced row is missing.
    const QList<QVariantList> missing = Rows(QStringLiteral(
        "SELECT L.CAPTION FROM LOCATIONS L "
        "LEFT JOIN WATERLAYER W ON W.WATERLAYERID = L.WATERLAYERID "
        "LEFT JOIN SEDIMENT S ON S.SEDIMENTID = L.SEDIMENTID "
        "WHERE W.WATERLAYERID IS NULL OR S.SEDIMENTID IS NULL "
        "OR NOT EXISTS (SELECT 1 FROM SEDIMENTXBUILDINGBLOCK H JOIN BUILDINGBLOCKS B ON B.BUILDINGBLOCKID = H.BUILDINGBLOCKID "
        "               WHERE H.SEDIMENTID = S.SEDIMENTID)"));
    // On failure prints the first such caption; value() gives an empty QString when the list is
    // empty.
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.value(0).value(0).toString());
    EXPECT_EQ(Single(QStringLiteral("SELECT COUNT(*) FROM LOCATIONS WHERE LOCKED = 'YES'")), 15);
    // The sediment the program takes for high-Koc runs.
    EXPECT_GT(Single(QStringLiteral("SELECT COUNT(*) FROM SEDIMENTXBUILDINGBLOCK WHERE SEDIMENTID = 2")), 0);
    // Every FOCUSSCENARIOS row must name an existing location; an orphan shows up as a NULL
    // LOCATIONID from the left join.
    EXPECT_EQ(Single(QStringLiteral("SELECT COUNT(*) FROM FOCUSSCENARIOS F LEFT JOIN LOCATIONS L ON L.LOCATIONID = F.LOCATIONID "
                                    "WHERE L.LOCATIONID IS NULL")),
              0);
}

TEST_F(SeedDatabase, CountersEqualTheHighestKeys)
{
    // Each SYSTABLES row names a table, the highest key it holds and its key column.
    const QList<QVariantList> counters = Rows(QStringLiteral("SELECT TABLENAME, HIGHESTID, TABLEID FROM SYSTABLES"));
    int generated = 0;
    for (const TSchemaTable& t : ShippedSchema().Tables())
        if (t.KeyKind == TKeyKind::Generated) ++generated;
    // One counter per table whose key is generated, no more and no fewer.
    EXPECT_EQ(counters.size(), generated);
    for (const QVariantList& c : counters) {
        const QString table = c[0].toString().trimmed();
        // Names are trimmed before use as identifiers. COALESCE turns an empty table's NULL
        // maximum into 0: a table with keys 3 and 12 must have HIGHESTID 12, and a table with no
        // rows must have 0.
        const qint64 highest = Single(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(c[2].toString().trimmed(), table));
        EXPECT_EQ(c[1].toLongLong(), highest) << qPrintable(table);
    }
    // RUNS ships without rows, so its counter stays at 0.
    EXPECT_EQ(Single(QStringLiteral("SELECT HIGHESTID FROM SYSTABLES WHERE TABLENAME = 'RUNS'")), 0);
}

TEST_F(SeedDatabase, TextsKeepTheirWindows1252Letters)
{
    const QList<QVariantList> rows = Rows(QStringLiteral(
        "SELECT DESCRIPTION, CHAR_LENGTH(DESCRIPTION), OCTET_LENGTH(DESCRIPTION) FROM LOCATIONS WHERE CAPTION = 'D5_Pond'"));
    ASSERT_EQ(rows.size(), 1);
    const QString description = rows[0][0].toString();
    // A name with a letter outside ASCII must come back intact through the UTF8 connection.
    EXPECT_TRUE(description.contains(QString::fromUtf8("Jailli\xc3\xa8re"))) << qPrintable(description);
    // One byte per letter in the WIN1252 column.
    EXPECT_EQ(rows[0][1].toLongLong(), description.size());
    EXPECT_EQ(rows[0][2].toLongLong(), description.size());
}

}  // namespace
