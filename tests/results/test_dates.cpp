/*
 * Tests the decoding of model output timestamps into TDateTime values, and the decoding of their
 * date part with a given separator. Accepted and refused texts are table-driven; every refusal is
 * checked against its exact message through ErrorOf.
 */
#include "DateTimeUtils.h"
#include "Exceptions.h"
#include "SpecialDateUtils.h"
#include "TRead_KAVELOCSVFiles.h"
#include "TempDir.h"
#include "CaseName.h"

struct TimeStampCase {
    const char* text;
    int year, month, day, hour, minute;
    friend void PrintTo(const TimeStampCase& c, std::ostream* os) { *os << c.text; }
};

class TimeStampTest : public ::testing::TestWithParam<TimeStampCase> {};

TEST_P(TimeStampTest, DecodesDateAndTimeOfDay)
{
    const TimeStampCase& c = GetParam();
    // The time of day is a fraction of the day, so the result is compared within 1e-9.
    const TDateTime expected = EncodeDate(c.year, c.month, c.day) + EncodeTime(c.hour, c.minute, 0, 0);
    EXPECT_NEAR(DecodeKAVELOTimeStamp(QString::fromLatin1(c.text)), expected, 1e-9) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeStampTest,
                         ::testing::Values(TimeStampCase{"01-Jan-1980", 1980, 1, 1, 0, 0},
                                           TimeStampCase{"01-Jan-1980-12h30", 1980, 1, 1, 12, 30},
                                           TimeStampCase{"15-Mei-1985", 1985, 5, 15, 0, 0},
                                           TimeStampCase{"15-OKT-1985", 1985, 10, 15, 0, 0},
                                           TimeStampCase{"29-feb-2000 23:59", 2000, 2, 29, 23, 59},
                                           TimeStampCase{"31-dec-2019-00h00", 2019, 12, 31, 0, 0}),
    [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.text); });

struct RefusedCase {
    const char* text;
    const char* message;
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.text; }
};

class RefusedTimeStampTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTimeStampTest, FailsWithItsMessage)
{
    const RefusedCase& c = GetParam();
    EXPECT_EQ(ErrorOf([&] { DecodeKAVELOTimeStamp(QString::fromLatin1(c.text)); }), c.message);
}

// The timestamp decoder refuses a one-digit day and a one-digit minute with its own message. A bad
// month or wrong separators get the date decoder's messages. A bad hour fails integer conversion,
// and 30 February fails date encoding.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTimeStampTest,
    ::testing::Values(
        RefusedCase{"1-JAN-1980", "Unable to decode timestamp \"1-JAN-1980\" in kavelo out file"},
        RefusedCase{"01-Jan-1980-12h3", "Unable to decode timestamp \"01-Jan-1980-12h3\" in kavelo out file"},
        RefusedCase{"", "Unable to decode timestamp \"\" in kavelo out file"},
        RefusedCase{"01-Jam-1980", "SpecialDateUtils.DecodeDateDDSMMMSYYYY : Unable to decode month \"JAM\" in kavelo out file."},
        RefusedCase{"01/Jan/1980", "SpecialDateUtils.DecodeDateDDSMMMSYYYY : Date \"01/Jan/1980\" has incorrect formatting."},
        RefusedCase{"01-Jan-1980-1xh30", "'1x' is not a valid integer value"},
        RefusedCase{"30-Feb-1980", "Invalid argument to date encode"}),
    [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.text); });

TEST(DecodeDateTest, OneOrTwoDigitDaysAndTheGivenSeparator)
{
    // Called directly with the separator, a one-digit day is accepted.
    EXPECT_EQ(DecodeDateDDSMMMSYYYY("1-JAN-1980", "-"), EncodeDate(1980, 1, 1));
    EXPECT_EQ(DecodeDateDDSMMMSYYYY("07 aug 2003", " "), EncodeDate(2003, 8, 7));
    // The separator must be one character, a two-digit year fails the length check, and mixed
    // separators fail the format check.
    EXPECT_EQ(ErrorOf([] { DecodeDateDDSMMMSYYYY("01-Jan-1980", "--"); }),
              "SpecialDateUtils.DecodeDateDDSMMMSYYYY : Separator (--) must be exactly 1 character.");
    EXPECT_EQ(ErrorOf([] { DecodeDateDDSMMMSYYYY("01-Jan-80", "-"); }),
              "SpecialDateUtils.DecodeDateDDSMMMSYYYY : Date \"01-Jan-80\" has incorrect length.");
    EXPECT_EQ(ErrorOf([] { DecodeDateDDSMMMSYYYY("1-Jan 1980", "-"); }),
              "SpecialDateUtils.DecodeDateDDSMMMSYYYY : Date \"1-Jan 1980\" has incorrect formatting.");
}
