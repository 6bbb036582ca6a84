/*
 * Tests the SQL script that TSeedScript makes from seed data read out of CSV files in a temporary
 * SeedFolder against SmallSchema. They check each column kind's literal form: quotes doubled,
 * empty fields as NULL, reals in exponent form, timestamps with slashes and milliseconds. They
 * also check that reals survive a round trip through text, that a referenced table is inserted
 * before the table that refers to it, and that the script carries one SYSTABLES counter per
 * generated key and ends with COMMIT.
 */
#include "SeedFixture.h"
#include "TSeedScript.h"

#include <QRegularExpression>

namespace {

// Reads every CSV in the folder and expects no reading errors, so each test starts from cleanly
// parsed data.
TSeedData ReadSmall(const SeedFolder& aFolder, const TSchema& aSchema)
{
    TSeedData data(aSchema);
    data.ReadFolder(aFolder.Path());
    EXPECT_EQ(aFolder.ErrorsOf(data), QStringList());
    return data;
}

TEST(SeedScript, WritesEveryKindAsTheServerReadsIt)
{
    const TSchema schema = SmallSchema();
    SeedFolder folder;
    // Row 2's empty CAPTION becomes NULL, while row 3's quoted "" becomes an empty string. A date
    // alone becomes midnight, and an empty SINCE becomes NULL.
    folder.Write(QStringLiteral("SHADE.csv"),
                 "SHADEID,CAPTION,WEIGHT,HUE,SINCE,LOCKED\n"
                 "1,O'Brien,0.00001,-3,2022-08-01 13:45:00,YES\n"
                 "2,,2.193,,2022-08-01,NO\n"
                 "3,\"\",1E20,7,,NO\n"
                 "4,gap,,,2022-03-27 02:30:00.250,NO\n");
    const TSeedData data = ReadSmall(folder, schema);
    const QString sql = TSeedScript(data).Script();
    // Shows O'Brien turning into 'O''Brien', 0.00001 into 1e-05, and the timestamp written with
    // slashes and .000 milliseconds.
    EXPECT_TRUE(sql.contains(QStringLiteral(
        "INSERT INTO SHADE (SHADEID, CAPTION, WEIGHT, HUE, SINCE, LOCKED) VALUES (1, 'O''Brien', 1e-05, -3, '2022/08/01 13:45:00.000', 'YES');")))
        << qPrintable(sql);
    EXPECT_TRUE(sql.contains(QStringLiteral("VALUES (2, NULL, 2.193, NULL, '2022/08/01 00:00:00.000', 'NO');"))) << qPrintable(sql);
    EXPECT_TRUE(sql.contains(QStringLiteral("VALUES (3, '', 1e+20, 7, NULL, 'NO');"))) << qPrintable(sql);
    // A moment that a daylight-saving change skips in many time zones is still a moment here.
    EXPECT_TRUE(sql.contains(QStringLiteral("VALUES (4, 'gap', NULL, NULL, '2022/03/27 02:30:00.250', 'NO');"))) << qPrintable(sql);
}

TEST(SeedScript, RealsReadBackExactly)
{
    TSchemaColumn real;
    real.Name = QStringLiteral("X");
    real.Kind = TColumnKind::Real;
    // The values include ones with no exact binary form (0.1, 1/3) and many significant digits, so
    // the literal must carry enough digits to read back bit for bit.
    for (double v : {0.1, 2.193, 1e-5, 0.00001234567890123, -1234567.125, 1.0 / 3.0}) {
        TSeedValue value;
        value.IsNull = false;
        value.Real = v;
        const QString text = TSeedScript::Literal(real, value);
        EXPECT_FALSE(text.contains(QLatin1Char(','))) << qPrintable(text);
        EXPECT_EQ(text.toDouble(), v) << qPrintable(text);
    }
}

TEST(SeedScript, MastersBeforeDetailsAndCountersAtTheHighestKey)
{
    const TSchema schema = SmallSchema();
    SeedFolder folder;
    // ITEM sorts before SHADE, but refers to it.
    folder.Write(QStringLiteral("ITEM.csv"), "ITEMID,SHADEID,OWNERID,CODE\n4,12,,a\n9,3,12,b\n2,3,,c\n");
    folder.Write(QStringLiteral("SHADE.csv"), "SHADEID,CAPTION,WEIGHT,HUE,SINCE,LOCKED\n12,red,,,,NO\n3,blue,,,,NO\n");
    folder.Write(QStringLiteral("PAIR.csv"), "A,B\n1,2\n");
    const TSeedData data = ReadSmall(folder, schema);
    const QString sql = TSeedScript(data).Script();

    // The first SHADE insert must come before the first ITEM insert.
    const qsizetype shade = sql.indexOf(QStringLiteral("INSERT INTO SHADE "));
    const qsizetype item = sql.indexOf(QStringLiteral("INSERT INTO ITEM "));
    ASSERT_GE(shade, 0);
    ASSERT_GE(item, 0);
    EXPECT_LT(shade, item);

    // One counter per table with a generated key, with or without rows; none for the keyless table.
    static const QRegularExpression counter(QStringLiteral("INSERT INTO SYSTABLES \\(TABLENAME, HIGHESTID, TABLEID\\) VALUES \\('(\\w+)', (-?\\d+), '(\\w+)'\\);"));
    QStringList counters;
    for (auto it = counter.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        counters << QStringLiteral("%1 %2 %3").arg(m.captured(1), m.captured(2), m.captured(3));
    }
    // SHADE's counter is 12, its highest key, not the last row's 3. ITEM's is 9 out of 4, 9 and 2.
    // EMPTYONE has no CSV and gets 0, and PAIR, with no generated key, gets none.
    EXPECT_EQ(counters, QStringList({QStringLiteral("SHADE 12 SHADEID"), QStringLiteral("ITEM 9 ITEMID"), QStringLiteral("EMPTYONE 0 EMPTYID")}));
    // The whole script is closed by a single COMMIT at its end.
    EXPECT_TRUE(sql.trimmed().endsWith(QStringLiteral("COMMIT;")));
}

}  // namespace
