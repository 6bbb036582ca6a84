/*
 * Tests the seed-data reader and the seed generator tool against small hand-written data folders.
 * The parameterized suite writes each bad case's files into a fresh SeedFolder, reads the folder
 * with TSeedData against SmallSchema, and compares the whole list from folder.ErrorsOf with the
 * expected one, so wording, count and order all count. One further test reads a valid file that
 * uses quoting, NULLs and CRLF line ends and checks each parsed value. The SeedTool tests start
 * the built generator with QProcess, passing a tables folder, a data folder and an output path,
 * then check the exit code, standard error and whether the script file was written.
 */
#include "SeedFixture.h"

#include <QProcess>
#include <QStringList>

namespace {

const QByteArray ShadeHeader = "SHADEID,CAPTION,WEIGHT,HUE,SINCE,LOCKED\n";
// Two valid SHADE rows with keys 1 and 2, the second leaving WEIGHT, HUE and SINCE empty (NULL);
// reference cases use it as the master table so only ITEM problems appear.
const QByteArray GoodShades = ShadeHeader + "1,red,0.5,10,2022-08-01,YES\n2,blue,,,,NO\n";

// One failing input: Name becomes the test name, Files are written as (file name, raw bytes)
// pairs, and Expected is the exact list of error texts.
struct TBadCase {
    const char* Name;
    QList<QPair<QString, QByteArray>> Files;
    QStringList Expected;
};

// Lets googletest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const TBadCase& aCase, std::ostream* aOut) { *aOut << aCase.Name; }

class SeedCheckTest : public ::testing::TestWithParam<TBadCase> {};

TEST_P(SeedCheckTest, NamesFileLineColumnAndProblem)
{
    const TSchema schema = SmallSchema();
    SeedFolder folder;
    // Every file of the case is written before the read starts, so cross-file checks see all of
    // them.
    for (const auto& f : GetParam().Files) folder.Write(f.first, f.second);
    TSeedData data(schema);
    // The read collects problems instead of stopping at the first; SeveralProblemsAllListed
    // expects two messages from a single row.
    data.ReadFolder(folder.Path());
    // Exact list comparison: an extra message, a missing one or a reordered pair each fails the
    // case.
    EXPECT_EQ(folder.ErrorsOf(data), GetParam().Expected);
}

const QList<TBadCase> BadCases = {
    {"UnknownColumn", {{"SHADE.csv", "SHADEID,CAPTION,WEIGHT,HUE,SINCE,LOCKED,TINT\n1,red,,,,NO,\n"}},
     {"SHADE.csv:1: column TINT: no such column in table SHADE"}},
    {"MissingColumn", {{"SHADE.csv", "SHADEID,CAPTION,WEIGHT,SINCE,LOCKED\n1,red,,,NO\n"}},
     {"SHADE.csv:1: column HUE: missing from the header; every column of SHADE needs a field"}},
    {"ColumnTwice", {{"SHADE.csv", "SHADEID,CAPTION,WEIGHT,HUE,SINCE,LOCKED,HUE\n"}},
     {"SHADE.csv:1: column HUE: named twice in the header"}},
    {"NotAWholeNumber", {{"SHADE.csv", ShadeHeader + "1,red,,1.5,,NO\n"}},
     {"SHADE.csv:2: column HUE: \"1.5\" is not a whole number"}},
    {"IntegerOutOfRange", {{"SHADE.csv", ShadeHeader + "1,red,,2147483648,,NO\n"}},
     {"SHADE.csv:2: column HUE: 2147483648 does not fit a 32-bit integer column"}},
    {"NullMarkerWritten", {{"SHADE.csv", ShadeHeader + "1,red,,-2147483648,,NO\n"}},
     {"SHADE.csv:2: column HUE: -2147483648 is the null marker; leave the field empty for NULL"}},
    {"DecimalComma", {{"SHADE.csv", ShadeHeader + "1,red,\"0,5\",,,NO\n"}},
     {"SHADE.csv:2: column WEIGHT: \"0,5\" is not a number (write it with a decimal point, e.g. 0.25 or 1E-5)"}},
    {"QuotedEmptyNumber", {{"SHADE.csv", ShadeHeader + "1,red,\"\",,,NO\n"}},
     {"SHADE.csv:2: column WEIGHT: \"\" is an empty text, but a real column takes no text; leave the field empty for NULL"}},
    {"BadDate", {{"SHADE.csv", ShadeHeader + "1,red,,,2022-13-01,NO\n"}},
     {"SHADE.csv:2: column SINCE: \"2022-13-01\" is not a date yyyy-mm-dd or a moment yyyy-mm-dd hh:mm:ss"}},
    {"FlagInMixedCase", {{"SHADE.csv", ShadeHeader + "1,red,,,,Yes\n"}},
     {"SHADE.csv:2: column LOCKED: \"Yes\" is not a flag value; write YES or NO"}},
    {"FlagLeftEmpty", {{"SHADE.csv", ShadeHeader + "1,red,,,,\n"}},
     {"SHADE.csv:2: column LOCKED: a flag needs YES or NO; it cannot be NULL"}},
    {"TextOneTooLong", {{"SHADE.csv", ShadeHeader + "1,abcdefghijk,,,,NO\n2,abcdefghij,,,,NO\n"}},
     {"SHADE.csv:2: column CAPTION: text of 11 characters is longer than the column's width 10"}},
    {"NoWindows1252Code", {{"SHADE.csv", ShadeHeader + "1,\xce\xa9mega,,,,NO\n2,Jailli\xc3\xa8re,,,,NO\n"}},
     {"SHADE.csv:2: column CAPTION: character \"\xce\xa9\" (U+03a9) has no Windows-1252 code"}},
    {"NotUtf8", {{"SHADE.csv", ShadeHeader + "1,Jailli\xe8re,,,,NO\n"}}, {"SHADE.csv: not valid UTF-8 text"}},
    {"DuplicateKey", {{"SHADE.csv", ShadeHeader + "1,red,,,,NO\n1,blue,,,,NO\n"}},
     {"SHADE.csv:3: column SHADEID: duplicate key SHADEID=1; first at line 2"}},
    {"NullKey", {{"SHADE.csv", ShadeHeader + ",red,,,,NO\n"}}, {"SHADE.csv:2: column SHADEID: the key cannot be NULL"}},
    {"DuplicateCaptionOtherCase", {{"SHADE.csv", ShadeHeader + "1,Red,,,,NO\n# comment lines and blank lines are skipped\n\n2,rED,,,,NO\n"}},
     {"SHADE.csv:5: column CAPTION: duplicate unique key CAPTION=\"rED\" (texts compared without letter case); first at line 2"}},
    {"WrongFieldCount", {{"SHADE.csv", ShadeHeader + "1,red,,,NO\n"}}, {"SHADE.csv:2: 5 fields where the header has 6"}},
    {"UnclosedQuote", {{"SHADE.csv", ShadeHeader + "1,\"red,,,,NO\n"}}, {"SHADE.csv:2: field 2 has no closing double quote"}},
    {"TextAfterQuote", {{"SHADE.csv", ShadeHeader + "1,\"red\"x,,,,NO\n"}},
     {"SHADE.csv:2: field 2 has text after its closing double quote"}},
    {"QuoteInsideField", {{"SHADE.csv", ShadeHeader + "1,re\"d,,,,NO\n"}},
     {"SHADE.csv:2: field 2 has a double quote inside; put the whole field in double quotes and double the inner one"}},
    {"DetailPointsNowhere", {{"SHADE.csv", GoodShades}, {"ITEM.csv", "ITEMID,SHADEID,OWNERID,CODE\n1,2,1,a\n2,9,,b\n"}},
     {"ITEM.csv:3: column SHADEID: SHADE has no row with SHADEID=9"}},
    {"ReferencePointsNowhere", {{"SHADE.csv", GoodShades}, {"ITEM.csv", "ITEMID,SHADEID,OWNERID,CODE\n1,1,7,a\n"}},
     {"ITEM.csv:2: column OWNERID: SHADE has no row with SHADEID=7"}},
    {"MasterWithoutDataFile", {{"ITEM.csv", "ITEMID,SHADEID,OWNERID,CODE\n1,1,,a\n"}},
     {"ITEM.csv:2: column SHADEID: SHADE has no row with SHADEID=1 (it has no data file)"}},
    {"IdentifyingTextsRunTogether", {{"PAIR.csv", "A,B\n1,12\n11,2\n"}},
     {"PAIR.csv:3: column A, B: identifying text \"112\" (the values written together) equals that of line 2"}},
    {"DuplicateIdentifyingValues", {{"PAIR.csv", "A,B\n1,2\n1,2\n"}},
     {"PAIR.csv:3: column A, B: duplicate identifying values A=1, B=2; first at line 2"}},
    {"UnknownTable", {{"COLOUR.csv", "X\n"}}, {"COLOUR.csv: no table COLOUR in the schema; a data file is named <TABLE>.csv"}},
    {"CountersAreMade", {{"SYSTABLES.csv", "TABLENAME,HIGHESTID,TABLEID\n"}},
     {"SYSTABLES.csv: the SYSTABLES rows are made from the keys of the other tables; remove this file"}},
    {"OnlyComments", {{"SHADE.csv", "# nothing yet\n"}}, {"SHADE.csv: no header line of column names"}},
    {"BadFieldKeepsItsRowsKey", {{"SHADE.csv", ShadeHeader + "1,red,,x,,NO\n1,blue,,,,NO\n"}, {"ITEM.csv", "ITEMID,SHADEID,OWNERID,CODE\n1,1,,a\n"}},
     {"SHADE.csv:2: column HUE: \"x\" is not a whole number", "SHADE.csv:3: column SHADEID: duplicate key SHADEID=1; first at line 2"}},
    {"BadKeyIsNotReportedAgain", {{"SHADE.csv", ShadeHeader + "z,red,,,,NO\n"}, {"ITEM.csv", "ITEMID,SHADEID,OWNERID,CODE\n1,z,,a\n"}},
     {"ITEM.csv:2: column SHADEID: \"z\" is not a whole number", "SHADE.csv:2: column SHADEID: \"z\" is not a whole number"}},
    {"SeveralProblemsAllListed", {{"SHADE.csv", ShadeHeader + "1,red,x,y,,NO\n"}},
     {"SHADE.csv:2: column WEIGHT: \"x\" is not a number (write it with a decimal point, e.g. 0.25 or 1E-5)",
      "SHADE.csv:2: column HUE: \"y\" is not a whole number"}},
};

// Each instantiation is named by its case's Name, so names must stay unique and usable as test
// identifiers.
INSTANTIATE_TEST_SUITE_P(BadData, SeedCheckTest, ::testing::ValuesIn(BadCases),
                         [](const ::testing::TestParamInfo<TBadCase>& aInfo) { return std::string(aInfo.param.Name); });

// The header lists LOCKED first, so this passes only if fields are matched to columns by header
// name rather than by position.
TEST(SeedCheck, ReadsQuotedFieldsNullsAndCrLf)
{
    const TSchema schema = SmallSchema();
    SeedFolder folder;
    // The quoted field "a, ""b""" keeps its comma and turns each doubled quote into one, giving a,
    // "b"; the second row's "" is an empty text while its plain empty fields are NULL.
    folder.Write(QStringLiteral("SHADE.csv"),
                 "LOCKED,SHADEID,CAPTION,WEIGHT,HUE,SINCE\r\nNO,3,\"a, \"\"b\"\"\",1E-5,-4,2022-08-01 13:45:00\r\nYES,4,\"\",,,\r\n");
    TSeedData data(schema);
    data.ReadFolder(folder.Path());
    // ASSERT stops here so the value checks below never run on a folder that failed to read.
    ASSERT_EQ(folder.ErrorsOf(data), QStringList());
    const TSeedTable* t = data.Table(QStringLiteral("SHADE"));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Rows.size(), 2);
    const TSeedRow& first = t->Rows[0];
    EXPECT_EQ(t->Value(first, QStringLiteral("SHADEID")).Integer, 3);
    EXPECT_EQ(t->Value(first, QStringLiteral("CAPTION")).Text, QStringLiteral("a, \"b\""));
    // The exponent form 1E-5 is accepted as a real value.
    EXPECT_DOUBLE_EQ(t->Value(first, QStringLiteral("WEIGHT")).Real, 1e-5);
    EXPECT_EQ(t->Value(first, QStringLiteral("HUE")).Integer, -4);
    // SINCE keeps both date and time when a field is written in the yyyy-mm-dd hh:mm:ss form.
    EXPECT_EQ(t->Value(first, QStringLiteral("SINCE")).DateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              QStringLiteral("2022-08-01 13:45:00"));
    // LOCKED is NO in the first row and YES in the second, read into Flag as false and true.
    EXPECT_FALSE(t->Value(first, QStringLiteral("LOCKED")).Flag);
    const TSeedRow& second = t->Rows[1];
    EXPECT_TRUE(t->Value(second, QStringLiteral("LOCKED")).Flag);
    // "" is an empty text, an empty field is NULL.
    EXPECT_FALSE(t->Value(second, QStringLiteral("CAPTION")).IsNull);
    EXPECT_TRUE(t->Value(second, QStringLiteral("CAPTION")).Text.isEmpty());
    EXPECT_TRUE(t->Value(second, QStringLiteral("WEIGHT")).IsNull);
    EXPECT_TRUE(t->Value(second, QStringLiteral("SINCE")).IsNull);
}

}  // namespace

namespace {

// ExitCode stays -1 when the tool does not finish, so any exit-code check then fails.
struct TToolResult {
    int ExitCode = -1;
    QString Errors;
};

// Starts the executable whose path the KAVELO_SEEDGEN macro gives, with the tables folder, data
// folder and output path as its three arguments, and waits up to 60 seconds.
TToolResult RunSeedgen(const QString& aTables, const QString& aData, const QString& aOutput)
{
    QProcess p;
    p.start(QStringLiteral(KAVELO_SEEDGEN), {aTables, aData, aOutput});
    // On timeout or a failed start the default result is returned, with ExitCode -1 and empty
    // Errors.
    if (!p.waitForFinished(60000)) return {};
    // Only standard error is kept, decoded as UTF-8; standard output is not read.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

// The table description declares a generated key SHADEID and a nullable integer HUE. Row 2 puts x
// in HUE and row 3 has three fields, so both problems must be listed, followed by a count of 2,
// exit code 1 and no output file.
TEST(SeedTool, WritesNothingAndListsEveryProblemOnBadData)
{
    SeedFolder tables;
    tables.Write(QStringLiteral("SHADE.table"), "table SHADE\nkey generated SHADEID\ncolumn SHADEID genkey\ncolumn HUE integer null\n");
    SeedFolder data;
    data.Write(QStringLiteral("SHADE.csv"), "SHADEID,HUE\n1,x\n2,3,4\n");
    const QString output = data.Path() + QStringLiteral("/seed.sql");
    const TToolResult r = RunSeedgen(tables.Path(), data.Path(), output);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(r.Errors.contains(QStringLiteral("SHADE.csv:2: column HUE: \"x\" is not a whole number"))) << qPrintable(r.Errors);
    EXPECT_TRUE(r.Errors.contains(QStringLiteral("SHADE.csv:3: 3 fields where the header has 2"))) << qPrintable(r.Errors);
    EXPECT_TRUE(r.Errors.contains(QStringLiteral("2 problem(s) in the data files; no script written"))) << qPrintable(r.Errors);
    // The tool must not leave a partial script behind when the data has problems.
    EXPECT_FALSE(QFile::exists(output));
}

// For one valid row the script must hold its INSERT and a values tuple naming table SHADE, its key
// 5 and its key column SHADEID.
TEST(SeedTool, WritesTheScriptForGoodData)
{
    SeedFolder tables;
    tables.Write(QStringLiteral("SHADE.table"), "table SHADE\nkey generated SHADEID\ncolumn SHADEID genkey\ncolumn HUE integer null\n");
    SeedFolder data;
    data.Write(QStringLiteral("SHADE.csv"), "SHADEID,HUE\n5,2\n");
    const QString output = data.Path() + QStringLiteral("/seed.sql");
    const TToolResult r = RunSeedgen(tables.Path(), data.Path(), output);
    EXPECT_EQ(r.ExitCode, 0) << qPrintable(r.Errors);
    QFile f(output);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString sql = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(sql.contains(QStringLiteral("INSERT INTO SHADE (SHADEID, HUE) VALUES (5, 2);")));
    EXPECT_TRUE(sql.contains(QStringLiteral("VALUES ('SHADE', 5, 'SHADEID');")));
}

// The description has no key line; the tool must exit with 1 and name SHADE.table in its message,
// even though the data folder is empty.
TEST(SeedTool, RefusesABrokenTableDescription)
{
    SeedFolder tables;
    tables.Write(QStringLiteral("SHADE.table"), "table SHADE\ncolumn SHADEID genkey\n");
    SeedFolder data;
    const TToolResult r = RunSeedgen(tables.Path(), data.Path(), data.Path() + QStringLiteral("/seed.sql"));
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(r.Errors.contains(QStringLiteral("SHADE.table"))) << qPrintable(r.Errors);
}

}  // namespace
