#include "DelphiFormat.h"
#include "TRunInputFormatter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using W = TRunInputFormatter;

TEST(WriterFormat, FixWidthPadsOrCutsToOneLessThanTheField)
{
    const QString twelve = QStringLiteral("ABCDEFGHIJKL");
    EXPECT_EQ(W::FixWidth(twelve, 12), twelve);  // fills the field: no blank follows
    EXPECT_EQ(W::FixWidth(twelve + QStringLiteral("M"), 12), QStringLiteral("ABCDEFGHIJK"));
    EXPECT_EQ(W::FixWidth(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 12), QStringLiteral("ABCDEFGHIJK"));
    EXPECT_EQ(W::FixWidth(QStringLiteral("No"), 12), QStringLiteral("No          "));
    // the location caption of section 0: 25 characters keep a blank, 26 fill the field, 27 are cut to 25
    EXPECT_EQ(W::FixWidth(QString(25, QLatin1Char('x')), 26), QString(25, QLatin1Char('x')) + QLatin1Char(' '));
    EXPECT_EQ(W::FixWidth(QString(26, QLatin1Char('x')), 26), QString(26, QLatin1Char('x')));
    EXPECT_EQ(W::FixWidth(QString(27, QLatin1Char('x')), 26), QString(25, QLatin1Char('x')));
}

TEST(WriterFormat, FloatFieldGeneralFormatWithAppendedPoint)
{
    const struct {
        double Value;
        const char* Text;
    } cases[] = {
        {3, "3."}, {0.5, "0.5"}, {0.000001, "1E-6"}, {-2, "-2."}, {0.0001, "0.0001"}, {1e20, "1E20"}, {1.5e-7, "1.5E-7"},
        {0.00005, "5E-5"}, {0, "0."}, {600, "600."}, {-0.01, "-0.01"}, {1234.5678, "1234.5678"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(W::FloatField(c.Value).toStdString(), QString::fromLatin1(c.Text).leftJustified(12).toStdString()) << c.Value;
        EXPECT_EQ(W::FloatField(c.Value, 10).toStdString(), QString::fromLatin1(c.Text).leftJustified(10).toStdString()) << c.Value;
    }
}

// A number whose text does not fit keeps as many digits as fit and one blank
// after it, rounded, never cut: cutting 1.23456789012E-5 to 11 characters
// would give 1.234567890, a value 100,000 times too large.
TEST(WriterFormat, FloatFieldRoundsALongNumberInsteadOfCuttingIt)
{
    const struct {
        double Value;
        int Width;
        const char* Text;
    } cases[] = {
        {1.23456789012e-5, 12, "1.234568E-5"},
        {0.123456789012345, 12, "0.123456789"},
        {123456789012.5, 12, "1.234568E11"},
        {-1.23456789e-300, 12, "-1.235E-300"},
        {2.0 / 3.0, 10, "0.6666667"},
        {12345678901.0, 12, "1.234568E10"},  // "12345678901." would fill the field
        {0.1234567891, 12, "0.123456789"},  // exactly 12 characters: would touch the next text
    };
    for (const auto& c : cases) {
        const QString field = W::FloatField(c.Value, c.Width);
        EXPECT_EQ(field.toStdString(), QString::fromLatin1(c.Text).leftJustified(c.Width).toStdString()) << c.Value;
        ASSERT_EQ(field.size(), c.Width);
        EXPECT_EQ(field.back(), QLatin1Char(' ')) << c.Value;
        const double read = field.trimmed().toDouble();
        EXPECT_NEAR(read, c.Value, std::abs(c.Value) * 5e-4) << c.Value;
    }
}

// An integer is never cut, and one that fills its field still ends in a blank:
// "1234567890" before "1." would read as the one number 12345678901.
TEST(WriterFormat, IntFieldKeepsEveryDigitAndABlank)
{
    const struct {
        int Value;
        int Width;
        const char* Text;
    } cases[] = {
        {6, 12, "6           "},         {-15, 10, "-15       "},        {123456789, 10, "123456789 "},
        {1234567890, 10, "1234567890 "}, {-1234567890, 10, "-1234567890 "}, {-2147483647, 12, "-2147483647 "},
    };
    for (const auto& c : cases) EXPECT_EQ(W::IntField(c.Value, c.Width).toStdString(), c.Text) << c.Value;
}

// Number texts of the substance plug-in: as given while a blank stays after them,
// else rounded to the digits that fit with the exponent kept.
TEST(WriterFormat, PlugInNumberTextThatDoesNotFitIsRoundedNotCut)
{
    const struct {
        const char* Text;
        const char* Field;
    } cases[] = {
        {"20.0", "20.0"},
        {"1E-7", "1E-7"},
        {"0.123456789", "0.123456789"},      // 11 characters: fits as given
        {"1.23456789E-10", "1.23457E-10"},   // cut, the exponent would be lost
        {"123.456789012345", "123.456789"},  // cut, the last digit would not be rounded
        {"0.1234567891", "0.123456789"},     // 12 characters: would touch the keyword
        {"-1.5e+300", "-1.5e+300"},
        {"123456789012", "1.234568E11"},
    };
    for (const auto& c : cases) {
        const QString field = W::NumberTextField(QString::fromLatin1(c.Text));
        EXPECT_EQ(field.toStdString(), QString::fromLatin1(c.Field).leftJustified(12).toStdString()) << c.Text;
        EXPECT_TRUE(field.endsWith(QLatin1Char(' '))) << c.Text;
        EXPECT_NEAR(field.toDouble(), QString::fromLatin1(c.Text).toDouble(), std::abs(QString::fromLatin1(c.Text).toDouble()) * 5e-6) << c.Text;
    }
    EXPECT_TRUE(W::NumberTextField(QStringLiteral("not a number at all")).isNull());
    EXPECT_EQ(W::NumberTextField(QStringLiteral("n.a.")), QStringLiteral("n.a.").leftJustified(12));  // short texts pass as they are
}

TEST(WriterFormat, YesNoAndDrift)
{
    EXPECT_EQ(W::YesNo(true), QStringLiteral("Yes"));
    EXPECT_EQ(W::YesNo(false), QStringLiteral("No"));
    EXPECT_EQ(W::DriftText(0.12345), QStringLiteral("1.2345E-001"));
    EXPECT_EQ(W::DriftText(0.5 * 2.77), QStringLiteral("1.3850E+000"));
    EXPECT_EQ(W::DriftText(0), QStringLiteral("0.0000E+000"));
    EXPECT_EQ(W::DriftText(12345.678), QStringLiteral("1.2346E+004"));
    // the drift column is written without the general formatter: it must agree with it everywhere,
    // at rounding ties, at three-digit exponents and below zero
    for (const double v : {1.23445, 1.23455, 9.99995, 9.99994999, 0.000123455, 1e-5, 2.5e-300, 1.7e308, 4.9e-324, -0.0, -3.14159265,
                           -1e100, 6.02214076e23, 123456789.0, 0.1 + 0.2, 1.0 / 3.0})
        EXPECT_EQ(W::DriftText(v), Format("%10.5e", {v})) << v;
}

TEST(WriterFormat, FitNumberOfTheApplicationColumns)
{
    EXPECT_EQ(W::FitNumber(0.5, 8, false), QStringLiteral("0.5"));
    EXPECT_EQ(W::FitNumber(1, 8, false), QStringLiteral("1"));
    EXPECT_EQ(W::FitNumber(0.123456789, 8, false), QStringLiteral("0.123457"));
    EXPECT_EQ(W::FitNumber(0.000012346, 8, false), QStringLiteral("1.235E-5"));
    EXPECT_EQ(W::FitNumber(0.4567, 6, false), QStringLiteral("0.4567"));
    EXPECT_EQ(W::FitNumber(0.456789, 6, false), QStringLiteral("0.4568"));
}

}  // namespace
