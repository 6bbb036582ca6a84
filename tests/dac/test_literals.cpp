/*
 * Checks the functions that render dates, floats, upper-casing and boolean words as SQL text for
 * each server kind, and the TDACDatabase members that hold the boolean words. Table-driven cases
 * pair a kind, a value and a quoting flag with the exact expected text. Kinds without a rule must
 * throw a fixed message. The last test writes the literals into a real Firebird table and reads
 * them back, so the text formats and the connection's date and decimal settings must agree.
 */
#include "DbTest.h"

using ::testing::HasSubstr;

namespace {
// functions, not constants: the date helpers' own statics are not ready at static initialisation
TDateTime Afternoon() { return EncodeDate(2022, 8, 1) + EncodeTime(13, 45, 0, 0); }
// Has no time part, so the formats that drop a zero time can be checked.
TDateTime Midnight() { return EncodeDate(2022, 8, 1); }
TDateTime Morning() { return EncodeDate(1999, 12, 31) + EncodeTime(7, 5, 9, 42); }
}  // namespace

TEST(ServerLiterals, DateTimePerKind)
{
    struct Case {
        TDACServerDBType Kind;
        TDateTime Value;
        bool Quoted;
        const char* Expected;
    } cases[] = {
        {dtDBXFirebirdEmbedded, Afternoon(), true, "'2022/08/01 13:45:00.000'"},
        {dtDBXFirebirdEmbeddedLckFile, Afternoon(), false, "2022/08/01 13:45:00.000"},
        {dtFDFirebirdEmbedded, Morning(), true, "'1999/12/31 07:05:09.042'"},
        {dtFDFirebirdEmbeddedLckFile, Midnight(), true, "'2022/08/01'"},
        {dtDBXInterBase, Midnight(), false, "2022/08/01"},
        {dtDBXOracle, Afternoon(), true, "'01/08/2022 13:45:00.000'"},
        {dtDBXOracle, Midnight(), false, "01/08/2022"},
        {dtDBXOpenODBCMSAccess, Afternoon(), false, "{ts '2022-08-01 13:45:00.000'}"},
        {dtDBXOpenODBCMSAccess, Midnight(), true, "{ts '2022-08-01 00:00:00'}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DACServerDateTimeToStr(c.Kind, c.Quoted, c.Value).toStdString(), c.Expected) << c.Kind;
    // A kind the function has no format for throws exactly as dtUnknown does.
    for (TDACServerDBType kind : {dtUnknown, dtDBXPostgreSQL})
        EXPECT_EQ(ErrorOf([&] { DACServerDateTimeToStr(kind, true, Afternoon()); }),
                  "TDACDatabase.ServerDateTimeToStr: Unknown database type.");
}

TEST(ServerLiterals, FloatPerKind)
{
    struct Case {
        TDACServerDBType Kind;
        double Value;
        bool Quoted;
        const char* Expected;
    } cases[] = {
        {dtDBXFirebirdEmbedded, 0.25, true, "'0.25'"},
        {dtDBXFirebirdEmbedded, 0.25, false, "0.25"},
        {dtDBXOracle, -1234.5, true, "'-1234.5'"},
        {dtDBXInterBase, 1.0 / 3.0, false, "0.333333333333333"},
        {dtFDFirebirdEmbedded, 1e20, false, "1E20"},
        {dtFDFirebirdEmbeddedLckFile, 1.5e-7, false, "1.5E-7"},
        {dtDBXOpenODBCMSAccess, 0.25, true, "0.25"},
    };
    // At most 15 significant digits are written: 1/3 gives fifteen 3s. Exponents use a capital E,
    // with no plus sign and no leading zeros. For dtDBXOpenODBCMSAccess, Quoted adds no quotes.
    for (const Case& c : cases) EXPECT_EQ(DACServerFloatToStr(c.Kind, c.Quoted, c.Value).toStdString(), c.Expected) << c.Kind;
    EXPECT_EQ(ErrorOf([] { DACServerFloatToStr(dtUnknown, true, 1); }), "TDACDatabase.ServerFloatToStr: Unknown database type.");
}

TEST(ServerLiterals, UpperCaseBooleansAndIndexes)
{
    EXPECT_EQ(DACServerSQLUpperCase(dtDBXFirebirdEmbedded, "NAME"), "UPPER(NAME)");
    EXPECT_EQ(DACServerSQLUpperCase(dtDBXOracle, "NAME"), "UPPER(NAME)");
    EXPECT_EQ(DACServerSQLUpperCase(dtDBXOpenODBCMSAccess, "NAME"), "UCASE(NAME)");
    EXPECT_EQ(ErrorOf([] { DACServerSQLUpperCase(dtUnknown, "N"); }), "TDACDatabase.ServerSQLUpperCase: Unknown database type.");
    // The quoted word has its inner quote doubled: it's becomes 'it''s'. For the ODBC kind, and
    // whenever quoting is off, the word is returned as is.
    EXPECT_EQ(DACServerBooleanToStr(dtDBXFirebirdEmbedded, "it's", true), "'it''s'");
    EXPECT_EQ(DACServerBooleanToStr(dtDBXOpenODBCMSAccess, "YES", true), "YES");
    EXPECT_EQ(DACServerBooleanToStr(dtDBXOracle, "NO", false), "NO");
    for (TDACServerDBType kind : {dtDBXInterBase, dtDBXFirebirdEmbedded, dtDBXFirebirdEmbeddedLckFile, dtDBXOracle,
                                  dtFDFirebirdEmbedded, dtFDFirebirdEmbeddedLckFile})
        EXPECT_TRUE(DACStringIndexCaseSensitive(kind)) << kind;
    EXPECT_FALSE(DACStringIndexCaseSensitive(dtDBXOpenODBCMSAccess));
    // dtUnknown and a kind without a rule give different messages.
    EXPECT_EQ(ErrorOf([] { DACStringIndexCaseSensitive(dtUnknown); }), "TDACDatabase.StringIndexCaseSensitive: DBType=Unknown is illegal");
    EXPECT_EQ(ErrorOf([] { DACStringIndexCaseSensitive(dtDBXPostgreSQL); }), "TDACDatabase.StringIndexCaseSensitive: Unknown DBType");
}

TEST(ServerLiterals, BooleanWords)
{
    TDACDatabase db;
    EXPECT_EQ(db.ServerBoolTrue(), "YES");
    EXPECT_EQ(db.ServerBoolFalse(), "NO");
    // BoolSize is the length of the longer word: 3 for YES/NO, and still 3 after setting J and
    // NEE.
    EXPECT_EQ(db.BoolSize(), 3);
    // The setters trim surrounding blanks.
    db.SetServerBoolTrue("  J  ");
    db.SetServerBoolFalse(" NEE");
    EXPECT_EQ(db.ServerBoolTrue(), "J");
    EXPECT_EQ(db.BoolSize(), 3);
    // Matching ignores case (j matches J), and any word other than the true word is false, even
    // the old YES.
    EXPECT_TRUE(db.ServerStrToBoolean("j"));
    EXPECT_FALSE(db.ServerStrToBoolean("NEE"));
    EXPECT_FALSE(db.ServerStrToBoolean("YES"));
    EXPECT_EQ(ErrorOf([&] { db.ServerStrToBoolean(""); }), "TDACDatabase.ServerStrToBoolean: empty string");
    EXPECT_EQ(db.ServerBooleanToStr(true, true), "'J'");
    EXPECT_EQ(db.ServerBooleanToStr(false, false), "NEE");
}

class LiteralRoundTrip : public DbTest {};

TEST_F(LiteralRoundTrip, FirebirdReadsBackWhatTheLiteralsWrite)
{
    Connect();
    EXPECT_EQ(FDB->dtShortDateFormat(), "yyyy/MM/dd");
    EXPECT_EQ(FDB->dtLongTimeFormat(), "hh:mm:ss.zzz");
    EXPECT_EQ(FDB->dtDecimalSeparator(), ".");
    FDB->ExecuteDirect("CREATE TABLE L (ID INTEGER, T TIMESTAMP, F DOUBLE PRECISION, B VARCHAR(3))");
    const TDateTime values[] = {Afternoon(), Midnight(), Morning()};
    const double floats[] = {0.25, -1234.5678, 1.5e-7};
    // Row 1 stores the true word, and the other rows store the false word.
    for (int i = 0; i < 3; ++i)
        FDB->ExecuteDirect(QString("INSERT INTO L VALUES (%1, %2, %3, %4)")
                               .arg(i)
                               .arg(FDB->ServerDateTimeToStr(true, values[i]), FDB->ServerFloatToStr(true, floats[i]),
                                    FDB->ServerBooleanToStr(i == 1, true)));
    for (int i = 0; i < 3; ++i) {
        const QString where = QString("ID = %1").arg(i);
        // Timestamps are compared as TDateTime doubles, so the milliseconds must survive the round
        // trip.
        EXPECT_DOUBLE_EQ(QDateTimeToDateTime(Fetch("T", "L", where).toDateTime()), values[i]);
        EXPECT_DOUBLE_EQ(Fetch("F", "L", where).toDouble(), floats[i]);
        EXPECT_EQ(FDB->ServerStrToBoolean(Fetch("B", "L", where).toString()), i == 1);
    }
    // Only row 1 holds YES, the default true word.
    EXPECT_EQ(Fetch("COUNT(*)", "L", FDB->ServerSQLUpperCase("B") + " = 'YES'").toInt(), 1);
}
