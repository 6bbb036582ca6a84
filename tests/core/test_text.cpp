/*
 * Checks the Windows-1252 conversions both ways, CRLF line output, the integer and double null
 * markers, and the date-time helpers, which hold days as the whole part and the time of day as the
 * fraction.
 */
#include "AnsiText.h"
#include "DateTimeUtils.h"
#include "NullValues.h"

#include <gtest/gtest.h>

#include <QStringList>

TEST(AnsiText, MapsTheWindows1252CharactersBothWays)
{
    // Dashes, curly quotes and the euro sign each map to a single byte, é maps to 0xE9, and
    // FromAnsi turns the bytes back into the same text.
    const QString text = QStringLiteral("a \u2013 \u2018q\u2019 \u201Cdq\u201D \u00E9 \u20AC");
    const QByteArray bytes = ToAnsi(text);
    EXPECT_EQ(bytes, QByteArray("a \x96 \x91q\x92 \x93" "dq\x94 \xE9 \x80"));
    EXPECT_EQ(FromAnsi(bytes), text);
}

TEST(AnsiText, UnmappableCharactersBecomeQuestionMarks)
{
    // A letter with no Windows-1252 byte, here Greek alpha, becomes a question mark.
    EXPECT_EQ(ToAnsi(QStringLiteral("\u03B1x")), QByteArray("?x"));
}

TEST(AnsiText, EveryLineEndsWithCRLF)
{
    // An empty string still yields a line, and the last line gets CRLF too.
    EXPECT_EQ(AnsiLinesCRLF({QStringLiteral("one"), QString(), QStringLiteral("three")}), QByteArray("one\r\n\r\nthree\r\n"));
}

TEST(NullValues, AreTheDocumentedMarkers)
{
    // NullInteger is the smallest 32-bit int. NullDouble is a tiny positive value, so 0.0 is not
    // taken as null.
    EXPECT_EQ(NullInteger, -2147483647 - 1);
    EXPECT_TRUE(IsNullDouble(NullDouble));
    EXPECT_FALSE(IsNullDouble(0.0));
    EXPECT_GT(NullDouble, 0.0);
    EXPECT_LT(NullDouble, 1e-300);
}

TEST(DateTime, DaysSince1899WithTimeAsFraction)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1980, 1, 1), 29221.0);
    // A day that does not exist raises an error.
    EXPECT_THROW(EncodeDate(1981, 2, 29), std::exception);
    const TDateTime t = EncodeDate(2022, 8, 1) + EncodeTime(13, 45, 0, 0);
    int y, m, d, h, mi, s, ms;
    DecodeDate(t, y, m, d);
    DecodeTime(t, h, mi, s, ms);
    EXPECT_EQ((std::vector<int>{y, m, d, h, mi, s, ms}), (std::vector<int>{2022, 8, 1, 13, 45, 0, 0}));
    const QDateTime q = DateTimeToQDateTime(t);
    EXPECT_EQ(q.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString(), "2022-08-01 13:45:00");
    // The round trip through QDateTime is compared with a tolerance, since the time is a fraction.
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(q), t);
}
