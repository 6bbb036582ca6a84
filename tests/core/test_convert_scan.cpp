/*
 * Checks the conversions from text to numbers and the byte-level table scanner against fixed
 * cases. TryStrToFloat is run on a QString and on a std::string_view of the same text, and the two
 * must agree. StrToFloat and StrToInt are checked for their exact messages. ScanTable is run on
 * raw bytes and compared with ReadFileAsTable reading a file of the same bytes, for each skip
 * count and separator, so the two readers must stay in step.
 */
#include "AnsiText.h"
#include "ConvertUtils.h"
#include "Exceptions.h"
#include "TFileReader.h"
#include "TempDir.h"
#include "CaseName.h"

#include <cmath>

// One case: the input text, whether it must parse, and the value expected when it does; PrintTo
// makes gtest show the text in failure output.
struct FloatCase {
    const char* text;
    bool valid;
    double value;
    friend void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.text; }
};

class StrToFloatTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(StrToFloatTest, ReadsNumbersWithAPointWhateverTheLocale)
{
    const FloatCase& c = GetParam();
    // Starts at -999 so that a parse reported as valid but never writing the value fails the
    // comparison.
    double value = -999;
    EXPECT_EQ(TryStrToFloat(QString::fromLatin1(c.text), value), c.valid) << c.text;
    if (c.valid) {
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    double bytesValue = -999;
    EXPECT_EQ(TryStrToFloat(std::string_view(c.text), bytesValue), c.valid) << c.text;
    if (c.valid) {
        // The byte overload must give exactly the same double as the QString overload, so this
        // uses EXPECT_EQ rather than the tolerant EXPECT_DOUBLE_EQ.
        EXPECT_EQ(bytesValue, value) << c.text;
    }
}

// Underflow such as 1e-400 is accepted as 0, while overflow such as 1e400 is refused; inf, nan,
// hex, a decimal comma, a lone point and signs or spaces inside the number are refused, but spaces
// around it are allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToFloatTest,
    ::testing::Values(FloatCase{"1.5", true, 1.5}, FloatCase{"-2.25E-003", true, -2.25e-3}, FloatCase{"+7", true, 7},
                      FloatCase{" 3e2 ", true, 300}, FloatCase{".5", true, 0.5}, FloatCase{"5.", true, 5},
                      FloatCase{"1e-400", true, 0}, FloatCase{"1e400", false, 0}, FloatCase{"", false, 0},
                      FloatCase{"1,5", false, 0}, FloatCase{"inf", false, 0}, FloatCase{"nan", false, 0},
                      FloatCase{"0x10", false, 0}, FloatCase{"1e", false, 0}, FloatCase{"+-1", false, 0},
                      FloatCase{"- 1", false, 0}, FloatCase{"1 2", false, 0}, FloatCase{".", false, 0}),
    [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.text); });

TEST(ConvertUtilsTest, MessagesNameTheText)
{
    EXPECT_EQ(ErrorOf([] { StrToFloat(QStringLiteral("1,5")); }), "'1,5' is not a valid floating point value");
    EXPECT_EQ(ErrorOf([] { StrToInt(QStringLiteral("1.0")); }), "'1.0' is not a valid integer value");
    // A number too large for the result gets the same message as malformed text.
    EXPECT_EQ(ErrorOf([] { StrToInt(QStringLiteral("99999999999")); }), "'99999999999' is not a valid integer value");
    EXPECT_EQ(StrToInt(QStringLiteral(" -12")), -12);
    EXPECT_EQ(StrToInt(QStringLiteral("+07")), 7);
    EXPECT_THROW(StrToFloat(QStringLiteral("1\u00e9")), EConvertError);
}

// ScanTable must cut exactly the rows and values that ReadFileAsTable cuts.
class ScanTableTest : public TempDirTest, public ::testing::WithParamInterface<QByteArray> {};

TEST_P(ScanTableTest, GivesTheRowsOfReadFileAsTable)
{
    const QByteArray content = GetParam();
    // Each content is tried with and without a skipped first line and with three separators, so
    // content is also checked under separators that split nothing.
    for (int skip : {0, 1}) {
        for (const char* sep : {",", " ", ";"}) {
            TStringTable expected;
            TFileReader::ReadFileAsTable(WriteBytes("t.csv", content), skip, 4, expected, true, sep);
            TStringTable scanned;
            // The callback gets the row index and exactly 4 views; the index must grow by one per
            // row, and each view goes through FromAnsi so that the row compares with
            // ReadFileAsTable's QStrings.
            TFileReader::ScanTable(content, skip, 4, sep, [&](int aRow, const std::string_view* aValues) {
                EXPECT_EQ(aRow, scanned.size());
                QStringList row;
                for (int c = 0; c < 4; ++c) row << FromAnsi(aValues[c].data(), static_cast<qsizetype>(aValues[c].size()));
                scanned.append(row);
            });
            EXPECT_EQ(scanned, expected) << content.toStdString() << " skip " << skip << " sep '" << sep << "'";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanTableTest,
    ::testing::Values(QByteArray("h\r\n1,2,3\r\n4,5\r\n"), QByteArray("1,2\r\n3,4"), QByteArray("a,,,b\r\n,c,\r\n"),
                      QByteArray(" x ; y \r\n\t1\t,\t2 \r\n"), QByteArray("1\r\n\r\n2\r\n"), QByteArray("1,2\r\n3\n,4\r\n"),
                      QByteArray("1\n2\n"), QByteArray("1\r"), QByteArray("1\r\n2\r"), QByteArray(""), QByteArray("\r\n"),
                      QByteArray("\xA0" "1\xA0,\x85" "2\r\n"), QByteArray("caf\xE9 \x96 x\r\n")),
    [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param); });

TEST(ScanTableMessagesTest, SameChecksAndMessagesAsReadFileAsTable)
{
    auto scan = [](const QByteArray& aBytes, int aSkip, int aCols, const QString& aSep) {
        return ErrorOf([&] { TFileReader::ScanTable(aBytes, aSkip, aCols, aSep, [](int, const std::string_view*) {}); });
    };
    EXPECT_EQ(scan("head\r\n1,2,3\r\n1,2,3,4\r\n", 1, 3, ","), "TFileReader.ReadFileAsTable : More than 3 values on line 1");
    EXPECT_EQ(scan("", -1, 3, ","), "TFileReader.ReadFileAsTable : SkipCount must be >= 0 (-1).");
    EXPECT_EQ(scan("", 0, 0, ","), "TFileReader.ReadFileAsTable : ColCount must be >= 1 (0).");
    EXPECT_EQ(scan("", 0, 1, ",;"), "TFileReader.ReadFileAsTable : Separator (,;) must be exactly 1 character.");
}
