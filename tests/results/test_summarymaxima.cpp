/*
 * Checks TSummaryMaxima, which turns a summary's text into one TSubstanceMaxima per substance.
 * Each holds the substance's name and role, its global maxima in water and sediment with their
 * dates, and its time-weighted averages per window. When the annual section follows, it also holds
 * each year's values and the entry routes of the peak. Helpers build sections from byte strings so
 * each test alters only the part it breaks. Malformed text is refused with an EConvertError whose
 * message names the line and the section.
 */
#include "Exceptions.h"
#include "TSummaryMaxima.h"

#include <gtest/gtest.h>

namespace {

QByteArray Section(const QByteArray& aBody)
{
    return "* KAVELO REPORT: Exposure\r\nYear  Used\r\n1980  yes  1.0e+00  2.0e+00\r\n* End of KAVELO REPORT: Exposure\r\n"
           "* KAVELO REPORT: Maxima and time-weighted averages\r\n"
           "Downstream segment, every time step.\r\n\r\n" +
           aBody + "* End of KAVELO REPORT: Maxima and time-weighted averages\r\n* Percentile year parent\r\n";
}

QByteArray Rows(const char* aWaterStart = "01-May-1982-09h00")
{
    // A header, then one row per window in kTwaWindowDays: the length, a water average of 10/days,
    // the water start, then a sediment average of 1.5 with its start, or n/a twice for windows
    // over 42 days.
    QByteArray rows = "Window(d)  TWA_CON_DISS(ug/L)  Start_water        TWA_CNT_SED1(ug/kg)  Start_sediment\r\n";
    // aWaterStart lets a broken-date case put its date into every row.
    for (const int days : kTwaWindowDays)
        rows += QByteArray::number(days) + "  " + QByteArray::number(10.0 / days, 'e', 8) + "  " + aWaterStart + "  " +
                (days > 42 ? QByteArray("n/a  n/a") : QByteArray::number(1.5, 'e', 8) + "  09-May-1982-14h00") + "\r\n";
    return rows;
}

// Dates are written as day, English month abbreviation, year, then hour and minute joined by h.
const QByteArray kParent =
    "Substance PAR (parent)\r\n"
    "Global maximum CON_DISS (ug/L)    : 1.23456789e+01 on 01-May-1982-09h00\r\n"
    "Global maximum CNT_SED1 (ug/kg)   : 4.50000000e+00 on 31-Dec-1982-23h30\r\n";
// A maximum of zero still counts as present, while n/a leaves the sediment maximum absent.
const QByteArray kMetabolite =
    "Substance MET1 (metabolite)\r\n"
    "Global maximum CON_DISS (ug/L)    : 0.00000000e+00 on 01-Jan-1980-00h00\r\n"
    "Global maximum CNT_SED1 (ug/kg)   : n/a\r\n";

}  // namespace

TEST(SummaryMaxima, EverySubstanceOfTheSectionIsReadWithItsWindows)
{
    // Substance blocks follow one another, separated by an empty line, and each table belongs to
    // the substance line before it.
    const QVector<TSubstanceMaxima> all = TSummaryMaxima::Parse(Section(kParent + Rows() + "\r\n" + kMetabolite + Rows()));
    ASSERT_EQ(all.size(), 2);
    const TSubstanceMaxima& p = all[0];
    EXPECT_EQ(p.Name, "PAR");
    EXPECT_TRUE(p.Parent);
    EXPECT_TRUE(p.Water.HasMax);
    EXPECT_EQ(p.Water.Max, 12.3456789);
    // Dates are read as UTC.
    EXPECT_EQ(p.Water.MaxDate, QDateTime(QDate(1982, 5, 1), QTime(9, 0), Qt::UTC));
    EXPECT_EQ(p.Sediment.MaxDate, QDateTime(QDate(1982, 12, 31), QTime(23, 30), Qt::UTC));
    for (int w = 0; w < kTwaWindowCount; ++w) {
        const int days = kTwaWindowDays[static_cast<size_t>(w)];
        EXPECT_TRUE(p.Water.HasTwa[w]);
        // The expected value goes through the same eight-digit text as the file, so the comparison
        // can be exact.
        EXPECT_EQ(p.Water.Twa[w], QByteArray::number(10.0 / days, 'e', 8).toDouble()) << days;
        // n/a marks an average as absent instead of failing the parse.
        EXPECT_EQ(p.Sediment.HasTwa[w], days <= 42) << days;
    }
    EXPECT_EQ(all[1].Name, "MET1");
    EXPECT_FALSE(all[1].Parent);
    EXPECT_TRUE(all[1].Water.HasMax);
    EXPECT_EQ(all[1].Water.Max, 0.0);
    EXPECT_FALSE(all[1].Sediment.HasMax);
}

TEST(SummaryMaxima, ASummaryWithoutTheSectionHasNoMaxima)
{
    // Other sections alone give an empty list, not an error.
    EXPECT_TRUE(TSummaryMaxima::Parse("* KAVELO REPORT: Exposure\r\n* End of KAVELO REPORT: Exposure\r\n").isEmpty());
    // another title that only starts with the same words is not the section
    EXPECT_TRUE(TSummaryMaxima::Parse("* KAVELO REPORT: Maxima and time-weighted averages of 1990\r\nSubstance X y\r\n"
                                      "* End of KAVELO REPORT: Maxima and time-weighted averages of 1990\r\n")
                    .isEmpty());
    // A path that cannot be read also gives an empty list.
    EXPECT_TRUE(TSummaryMaxima::Read(QStringLiteral("/nonexistent/folder/1.sum")).isEmpty());
}

TEST(SummaryMaxima, AnLFOnlySectionReadsAsItsCRLFTwin)
{
    QByteArray text = Section(kParent + Rows());
    // Every CRLF turned into LF must parse to the same values.
    text.replace("\r\n", "\n");
    const QVector<TSubstanceMaxima> all = TSummaryMaxima::Parse(text);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].Sediment.Twa[0], 1.5);
}

struct BrokenSection {
    const char* Name;
    QByteArray Body;
    const char* Message;
};

class SummaryMaximaBroken : public ::testing::TestWithParam<BrokenSection> {};

TEST_P(SummaryMaximaBroken, IsRefusedNamingTheLine)
{
    // Each broken body must throw EConvertError with the case's words in its message; returning
    // normally fails the test.
    try {
        TSummaryMaxima::Parse(GetParam().Body);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains(QString::fromLatin1(GetParam().Message))) << e.Message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Summary, SummaryMaximaBroken,
    ::testing::Values(
        BrokenSection{"ADateThatDoesNotExist", Section(kParent + Rows("31-Apr-1982-09h00")), "Line 12, in the section"},
        BrokenSection{"AMonthWithoutItsName", Section(kParent + Rows("01-Mai-1982-09h00")), "a date and time like"},
        BrokenSection{"AWindowRowWithAValueMissing", Section(kParent + "1  1.0e+00  01-May-1982-09h00  2.0e+00\r\n"),
                      "a window row of five values"},
        BrokenSection{"AWindowOfUnknownLength", Section(kParent + "3  1.0e+00  01-May-1982-09h00  2.0e+00  01-May-1982-09h00\r\n"),
                      "one of the windows"},
        BrokenSection{"ANumberThatIsNotOne", Section(kParent + "1  1.0e+0x  01-May-1982-09h00  2.0e+00  01-May-1982-09h00\r\n"),
                      "a number"},
        BrokenSection{"AMaximumWithoutItsDate", Section("Substance PAR (parent)\r\nGlobal maximum CON_DISS (ug/L)    : 1.0e+00\r\n"),
                      "a maximum and its date"},
        BrokenSection{"ASubstanceWithoutItsRole", Section("Substance PAR\r\n"), "a substance line"},
        BrokenSection{"ASectionCutOff", "* KAVELO REPORT: Maxima and time-weighted averages\r\n" + kParent, "has no end line"}),
    [](const ::testing::TestParamInfo<BrokenSection>& aInfo) { return std::string(aInfo.param.Name); });

namespace {

QByteArray AnnualSection(const QByteArray& aBody)
{
    // Puts the body inside the annual section, after its note and a blank line.
    return "* KAVELO REPORT: Annual values and entry routes\r\nPer year used.\r\n\r\n" + aBody +
           "* End of KAVELO REPORT: Annual values and entry routes\r\n";
}

QByteArray YearRow(int aYear, double aMax, bool aLastWindowFits = true)
{
    // Writes a year and then two blocks, water with the given maximum and sediment with ten times
    // it; each block holds the maximum and then one average per window, the maximum divided by the
    // window's days.
    QByteArray row = QByteArray::number(aYear);
    for (const double scale : {1.0, 10.0}) {
        row += "  " + QByteArray::number(aMax * scale, 'e', 8);
        for (const int days : kTwaWindowDays)
            row += "  " + (days == 100 && !aLastWindowFits ? QByteArray("n/a") : QByteArray::number(aMax * scale / days, 'e', 8));
    }
    return row + "\r\n";
}

const QByteArray kRoutes = "Entry SPRAY_DRIFT (g)             : 1.00000000e-02\r\n"
                           "Entry ATM_DEPOSIT (g)             : 0.00000000e+00\r\n"
                           "Entry DRAINAGE (g)                : 3.00000000e-02\r\n"
                           "Entry RUNOFF (g)                  : 0.00000000e+00\r\n"
                           "Entry EROSION (g)                 : 0.00000000e+00\r\n"
                           "Entry UPSTREAM (g)                : 0.00000000e+00\r\n"
                           "Entry FORMED (g)                  : 0.00000000e+00\r\n";

}  // namespace

// The section after the maxima: each substance's years and the routes of its peak go with it.
TEST(SummaryAnnual, EveryYearAndTheRoutesOfThePeakGoWithTheirSubstance)
{
    // Each substance line is followed by its routes and then its year table; MET1 has routes that
    // are all n/a and no year rows.
    const QVector<TSubstanceMaxima> all = TSummaryMaxima::Parse(
        Section(kParent + Rows() + "\r\n" + kMetabolite + Rows()) +
        AnnualSection("Substance PAR (parent)\r\n" + kRoutes + "Year  MAX_CON_DISS  TWA1_CON_DISS\r\n" + YearRow(1981, 2.5) +
                      YearRow(1982, 12.3456789, false) + "\r\nSubstance MET1 (metabolite)\r\n" +
                      QByteArray(kRoutes).replace("1.00000000e-02", "n/a").replace("3.00000000e-02", "n/a").replace("0.00000000e+00", "n/a")));
    ASSERT_EQ(all.size(), 2);
    const TSubstanceMaxima& p = all[0];
    ASSERT_EQ(p.Years.size(), 2);
    EXPECT_EQ(p.Years[1].Year, 1982);
    EXPECT_EQ(p.Years[1].Water.Max, 12.3456789);
    EXPECT_EQ(p.Years[1].Sediment.Max, 123.456789);
    // Index 3 is the 7-day window here, so the value is 2.5/7 taken through eight-digit text.
    EXPECT_EQ(p.Years[0].Water.Twa[3], QByteArray::number(2.5 / 7, 'e', 8).toDouble());
    EXPECT_TRUE(p.Years[0].Water.HasTwa[kTwaWindowCount - 1]);
    EXPECT_FALSE(p.Years[1].Water.HasTwa[kTwaWindowCount - 1]);
    EXPECT_FALSE(p.Years[1].Sediment.HasTwa[kTwaWindowCount - 1]);
    ASSERT_TRUE(p.Routes.Has);
    EXPECT_EQ(p.Routes.Driving(), static_cast<int>(TPeakRoute::Drainage));
    // Drainage is 0.03 of the 0.04 entered in all, so it drives the peak with a share of 0.75,
    // which Text shows as 75 %.
    EXPECT_DOUBLE_EQ(p.Routes.Share(), 0.75);
    EXPECT_EQ(p.Routes.Text(), "drainage (75 %)");
    // a substance without a global maximum has no routes; one never entered says so
    EXPECT_FALSE(all[1].Routes.Has);
    EXPECT_EQ(all[1].Routes.Text(), "");
    // A default-built route set marked present gives the text none.
    TPeakRoutes nothing;
    nothing.Has = true;
    EXPECT_EQ(nothing.Text(), "none");
    // a summary of a model that does not write the section: maxima without years
    EXPECT_TRUE(TSummaryMaxima::Parse(Section(kParent + Rows()))[0].Years.isEmpty());
}

TEST(SummaryAnnual, AMalformedSectionIsRefusedNamingTheLine)
{
    // Returns the parse error's message, or no error when parsing succeeds.
    const auto message = [](const QByteArray& aBody) {
        try {
            TSummaryMaxima::Parse(Section(kParent + Rows()) + AnnualSection(aBody));
        } catch (const EConvertError& e) {
            return e.Message().toStdString();
        }
        return std::string("no error");
    };
    // A year row with only two values; the message names the section and the count of values a row
    // needs.
    EXPECT_NE(message("Substance PAR (parent)\r\n1981  1.0e+00  2.0e+00\r\n").find("in the section \"Annual values and entry routes\", is not a year and its 22 values"),
              std::string::npos);
    EXPECT_NE(message("Substance PAR (parent)\r\nEntry SEEPAGE (g) : 1.0e+00\r\n").find("is not one of the entry routes"), std::string::npos);
    // Every value YearRow writes for a maximum of 1 ends in e+00, so the replacement breaks every
    // number in the row.
    EXPECT_NE(message("Substance PAR (parent)\r\n" + YearRow(1981, 1).replace("e+00", "e+0x")).find("is not a number"), std::string::npos);
    // The unchanged row parses, so each failure above comes from the change made to its text.
    EXPECT_NE(message("Substance PAR (parent)\r\n" + YearRow(1981, 1)).find("no error"), std::string::npos);
}
