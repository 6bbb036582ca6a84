/*
 * Checks Format against a table of format strings, arguments and exact expected texts. It then
 * checks FloatToStrGeneral's digit rules, the EConvertError raised when a specifier and its
 * argument do not fit, and the text printed for NaN and infinity. Every table row runs through one
 * test body, and CaseName builds each row's name from its index and format string.
 */
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "CaseName.h"

#include <gtest/gtest.h>

#include <cmath>

// One table row: the format string, its arguments, and the exact text Format must produce.
struct FormatCase {
    const char* format;
    std::vector<TFormatArg> args;
    const char* expected;
};

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, MatchesTheSystemFormats)
{
    const FormatCase& c = GetParam();
    QString r;
    // Format takes a braced list, so the arguments are spread out by count; a row may hold at most
    // three, because the default branch passes only the first three.
    switch (c.args.size()) {
    case 0: r = Format(c.format, {}); break;
    case 1: r = Format(c.format, {c.args[0]}); break;
    case 2: r = Format(c.format, {c.args[0], c.args[1]}); break;
    default: r = Format(c.format, {c.args[0], c.args[1], c.args[2]}); break;
    }
    // The format string goes into the failure output so a mismatch shows which row failed.
    EXPECT_EQ(r.toStdString(), c.expected) << c.format;
}

// Worked rows: %.3d pads -7 to -007, with the sign outside the digits. %10.5e gives 1.2300E-002,
// that is five significant digits and a signed three-digit exponent; this is already wider than
// 10, so no padding is added. %f rounds -0.001 to 0.00 and drops the sign. %1:s-%0:s-%s picks b,
// then a, then the argument after index 0, which is b again. %*d takes the width 5 from the first
// argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTest,
    ::testing::Values(
        FormatCase{"%s.%s : Empty protected path", {"TFileLock", "TryLock"}, "TFileLock.TryLock : Empty protected path"},
        FormatCase{"=%d", {42}, "=42"},
        FormatCase{"%.3d", {7}, "007"},
        FormatCase{"%.3d", {-7}, "-007"},
        FormatCase{"%.3d", {12345}, "12345"},
        FormatCase{"%-4s|", {"ab"}, "ab  |"},
        FormatCase{"%4s|", {"ab"}, "  ab|"},
        FormatCase{"%.2s", {"abcdef"}, "ab"},
        FormatCase{"%10.5e", {0.0123}, "1.2300E-002"},
        FormatCase{"%10.5e", {2.75}, "2.7500E+000"},
        FormatCase{"%12.3e", {-123456.0}, "  -1.23E+005"},
        FormatCase{"%e", {1234.5}, "1.23450000000000E+003"},
        FormatCase{"%10.5e", {0.0}, "0.0000E+000"},
        FormatCase{"%g", {0.25}, "0.25"},
        FormatCase{"%g", {0.00005}, "5E-5"},
        FormatCase{"%g", {1e20}, "1E20"},
        FormatCase{"%1.4f", {3.14159}, "3.1416"},
        FormatCase{"%f", {-0.001}, "0.00"},
        FormatCase{"%n", {1234567.891}, "1,234,567.89"},
        FormatCase{"%x", {255}, "FF"},
        FormatCase{"100%% %s", {"done"}, "100% done"},
        FormatCase{"%1:s-%0:s-%s", {"a", "b"}, "b-a-b"},
        FormatCase{"%*d|", {5, 42}, "   42|"},
        FormatCase{"%d", {-2147483647LL - 1}, "-2147483648"}),
    [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.format); });

TEST(FloatToStrGeneral, ShortestTextWithFifteenDigits)
{
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},          {3.0, "3"},           {-2.5, "-2.5"},         {0.0001, "0.0001"},
        {0.00005, "5E-5"},   {1.5e-7, "1.5E-7"},   {1e20, "1E20"},         {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},      {0.1, "0.1"},         {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"}, {-1.25e-10, "-1.25E-10"}, {100.0, "100"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(FloatToStrGeneral(value).toStdString(), text) << value;
    // A precision of 6 rounds 1234.5678 to 1234.57. 1234567 has seven integer digits, more than
    // six, so it switches to 1.23457E6.
    EXPECT_EQ(FloatToStrGeneral(1234.5678, 6).toStdString(), "1234.57");
    EXPECT_EQ(FloatToStrGeneral(1234567.0, 6).toStdString(), "1.23457E6");
}

TEST(Format, RefusesArgumentsThatDoNotFit)
{
    // A wrong type, a missing argument, an unknown letter and a lone % at the end each raise
    // EConvertError.
    EXPECT_THROW(Format("%d", {1.5}), EConvertError);
    EXPECT_THROW(Format("%s", {1}), EConvertError);
    EXPECT_THROW(Format("%e", {"x"}), EConvertError);
    EXPECT_THROW(Format("%s %s", {"only one"}), EConvertError);
    EXPECT_THROW(Format("%q", {1}), EConvertError);
    EXPECT_THROW(Format("trailing %", {}), EConvertError);
    try {
        Format("%d", {"x"});
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message().toStdString(), "Format '%d' invalid or incompatible with argument");
        EXPECT_EQ(e.ClassName().toStdString(), "EConvertError");
    }
}

TEST(Format, NonFiniteValuesAreReadable)
{
    // Non-finite values print as upper-case words, and the width still applies, so -INF is
    // right-aligned in ten columns.
    EXPECT_EQ(Format("%g", {std::nan("")}).toStdString(), "NAN");
    EXPECT_EQ(Format("%10.5e", {-INFINITY}).toStdString(), "      -INF");
}
