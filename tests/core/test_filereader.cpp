/*
 * Pins down how TFileReader reads files: ReadFileAsTable splits lines into a fixed number of
 * trimmed values, and the string and array readers return the text whole or line by line. Each
 * table case writes its bytes to a temporary file, reads them back and compares the rows as UTF-8
 * std::strings, so the expected values are written in UTF-8. Error cases compare the exact
 * exception text, including its function-name prefix.
 */
#include "Exceptions.h"
#include "TFileReader.h"
#include "TempDir.h"
#include "CaseName.h"

using Rows = std::vector<std::vector<std::string>>;

// One read of a file: raw bytes, lines to skip, values per row, a one-character separator, and the
// rows expected.
struct TableCase {
    const char* name;
    QByteArray content;
    int skip;
    int cols;
    const char* separator;
    Rows rows;
};

class ReadFileAsTableTest : public TempDirTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(ReadFileAsTableTest, ReadsRowsOfValues)
{
    const TableCase& c = GetParam();
    TStringTable table;
    TFileReader::ReadFileAsTable(WriteBytes("t.csv", c.content), c.skip, c.cols, table, true, c.separator);
    Rows rows;
    for (const QStringList& r : table) {
        std::vector<std::string> row;
        for (const QString& v : r) row.push_back(v.toStdString());
        rows.push_back(row);
    }
    EXPECT_EQ(rows, c.rows) << c.name;
}

// Missing values are padded with empty strings, and runs of separators, including leading ones,
// give no empty values. CR LF, a lone LF and a lone CR each end a line, and a line break at the
// end of the file adds no extra row.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFileAsTableTest,
    ::testing::Values(
        TableCase{"skip header, pad missing values", "h1,h2,h3\r\n1,2,3\r\n4,5\r\n", 1, 3, ",", {{"1", "2", "3"}, {"4", "5", ""}}},
        TableCase{"no final line break", "1,2\r\n3,4", 0, 2, ",", {{"1", "2"}, {"3", "4"}}},
        TableCase{"runs of separators act as one", "a,,,b\r\n,c,\r\n", 0, 2, ",", {{"a", "b"}, {"c", ""}}},
        TableCase{"values are trimmed", " x ; y \r\n", 0, 2, ";", {{"x", "y"}}},
        TableCase{"empty line gives an empty row", "1\r\n\r\n2\r\n", 0, 1, ",", {{"1"}, {""}, {"2"}}},
        TableCase{"a lone LF or CR ends a line too", "1,2\r\n3\n,4\r5\r\n", 0, 2, ",", {{"1", "2"}, {"3", ""}, {"4", ""}, {"5", ""}}},
        TableCase{"LF-only file reads like CR LF", "1\n2\n", 0, 1, ",", {{"1"}, {"2"}}},
        TableCase{"skipping past the end", "1\r\n", 5, 1, ",", {}},
        TableCase{"empty file", "", 0, 3, ",", {}},
        TableCase{"Windows-1252 text", "caf\xE9 \x96 x\r\n", 0, 1, ",", {{"caf\xC3\xA9 \xE2\x80\x93 x"}}}),
    [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.name); });

class FileReaderTest : public TempDirTest {};

TEST_F(FileReaderTest, TooManyValuesNamesTheRow)
{
    const QString f = WriteBytes("t.csv", "head\r\n1,2,3\r\n1,2,3,4\r\n");
    TStringTable table;
    EXPECT_EQ(ErrorOf([&] { TFileReader::ReadFileAsTable(f, 1, 3, table, true, ","); }),
              "TFileReader.ReadFileAsTable : More than 3 values on line 1");
}

TEST_F(FileReaderTest, ArgumentAndMissingFileMessages)
{
    TStringTable table;
    const QString f = WriteBytes("t.csv", "1\r\n");
    const QString missing = Path("missing.csv");
    EXPECT_EQ(ErrorOf([&] { TFileReader::ReadFileAsTable("", 0, 1, table, true, ","); }), "TFileReader.ReadFileAsTable : empty file name.");
    EXPECT_EQ(ErrorOf([&] { TFileReader::ReadFileAsTable(f, -1, 1, table, true, ","); }),
              "TFileReader.ReadFileAsTable : SkipCount must be >= 0 (-1).");
    EXPECT_EQ(ErrorOf([&] { TFileReader::ReadFileAsTable(f, 0, 0, table, true, ","); }),
              "TFileReader.ReadFileAsTable : ColCount must be >= 1 (0).");
    EXPECT_EQ(ErrorOf([&] { TFileReader::ReadFileAsTable(f, 0, 1, table, true, ",;"); }),
              "TFileReader.ReadFileAsTable : Separator (,;) must be exactly 1 character.");
    EXPECT_EQ(ErrorOf([&] { TFileReader::ReadFileAsTable(missing, 0, 1, table, true, ","); }),
              "TFileReader.ReadFileAsTable : File \"" + missing.toStdString() + "\" does not exist");
    // With the raise flag off, a missing file is no error: the table is still cleared, stale row
    // included.
    table.append(QStringList{"stale"});
    TFileReader::ReadFileAsTable(missing, 0, 1, table, false, ",");
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(ErrorOf([&] { TFileReader::ReadFileAsString(missing, true, false); }),
              "TFileReader.ReadFileAsString : File \"" + missing.toStdString() + "\" does not exist");
    EXPECT_EQ(ErrorOf([&] { TFileReader::ReadFileAsArray("", true); }), "TFileReader.ReadFileAsArray : empty file name.");
    EXPECT_TRUE(TFileReader::ReadFileAsArray(missing, false).isEmpty());
}

TEST_F(FileReaderTest, StringAndArrayReaders)
{
    // The last line has no line break, so the third ReadFileAsString argument shows its effect:
    // true appends CR LF and false returns the bytes as they are; an empty file gets nothing
    // appended.
    const QString f = WriteBytes("t.txt", "one\r\n\r\nthree");
    EXPECT_EQ(TFileReader::ReadFileAsString(f, true, false).toStdString(), "one\r\n\r\nthree");
    EXPECT_EQ(TFileReader::ReadFileAsString(f, true, true).toStdString(), "one\r\n\r\nthree\r\n");
    EXPECT_EQ(TFileReader::ReadFileAsArray(f, true), (QStringList{"one", "", "three"}));
    EXPECT_EQ(TFileReader::ReadFileAsString(WriteBytes("e.txt", ""), true, true).toStdString(), "");
}
