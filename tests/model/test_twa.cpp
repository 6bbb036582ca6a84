// The maxima and time-weighted averages of the summary against the same figures worked out here
// from an hourly-output run of the program: every internal step is an hour when the loads fall
// on the hour, so the printed rows are the model's instants, and the water's integral over an
// hour is the substance that flowed out in it over the discharge.
#include "ModelFixtures.h"
#include "TSummaryMaxima.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <sstream>

using namespace model_test;

namespace {

struct Point {
    long long Minute;
    double Value;
    double Integral = std::nan("");  // over the interval that ends here; NaN: a trapezoid
};

struct Expected {
    double Max = 0;
    long long MaxMinute = -1;
    std::array<bool, kTwaWindowCount> Has{};
    std::array<double, kTwaWindowCount> Twa{};
    std::array<long long, kTwaWindowCount> Start{};
};

// Columns of a comma-separated output file by header name.
std::map<std::string, std::vector<double>> ReadColumns(const std::string& aPath)
{
    std::map<std::string, std::vector<double>> columns;
    std::vector<std::string> names;
    const std::string text = ReadFile(aPath);
    size_t p = 0;
    while (p < text.size()) {
        size_t e = text.find('\n', p);
        if (e == std::string::npos) e = text.size();
        std::string line = text.substr(p, e - p);
        p = e + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '*') continue;
        std::vector<std::string> fields;
        size_t q = 0;
        for (;;) {
            const size_t c = line.find(',', q);
            fields.push_back(line.substr(q, c == std::string::npos ? std::string::npos : c - q));
            if (c == std::string::npos) break;
            q = c + 1;
        }
        if (names.empty()) {
            names = fields;
            continue;
        }
        for (size_t k = 0; k < fields.size() && k < names.size(); ++k)
            if (names[k] != "DATE") columns[names[k]].push_back(std::stod(fields[k]));
    }
    return columns;
}

long long MinuteOf(double aDays)
{
    return std::llround(aDays * 1440.0);
}

// Largest trapezoid average over windows that start at an instant in [from, to) of a period
// and end by aEnd; the first of equal ones.
Expected Averages(const std::vector<Point>& p, const std::vector<std::pair<long long, long long>>& aPeriods, long long aEnd)
{
    Expected e;
    std::vector<double> below(p.size(), 0.0);  // integral up to each point
    const auto over = [&](size_t k) {
        const double length = static_cast<double>(p[k].Minute - p[k - 1].Minute);
        if (!std::isnan(p[k].Integral)) return length > 0 ? p[k].Integral : 0.0;
        return 0.5 * (p[k - 1].Value + p[k].Value) * length;
    };
    for (size_t k = 1; k < p.size(); ++k) below[k] = below[k - 1] + over(k);
    auto upTo = [&](long long t) {
        // the last point at or before t, then the part of its interval up to t
        const size_t k =
            static_cast<size_t>(std::upper_bound(p.begin(), p.end(), t, [](long long a, const Point& b) { return a < b.Minute; }) -
                                p.begin()) -
            1;
        if (k + 1 >= p.size() || p[k].Minute == t) return below[k];
        const double f = static_cast<double>(t - p[k].Minute) / static_cast<double>(p[k + 1].Minute - p[k].Minute);
        if (!std::isnan(p[k + 1].Integral)) return below[k] + p[k + 1].Integral * f;
        const double v = p[k].Value + (p[k + 1].Value - p[k].Value) * f;
        return below[k] + 0.5 * (p[k].Value + v) * static_cast<double>(t - p[k].Minute);
    };
    auto integral = [&](long long a, long long b) { return upTo(b) - upTo(a); };
    for (int w = 0; w < kTwaWindowCount; ++w) {
        const long long length = 1440LL * kTwaWindowDays[static_cast<size_t>(w)];
        double best = -1;
        for (const auto& [from, to] : aPeriods) {
            long long previous = -1;
            for (const Point& start : p) {
                if (start.Minute < from || start.Minute >= to || start.Minute == previous || start.Minute + length > aEnd) continue;
                previous = start.Minute;
                const double average = integral(start.Minute, start.Minute + length) / static_cast<double>(length);
                if (average > best * (1 + 1e-12)) {
                    best = average;
                    e.Start[w] = start.Minute;
                }
            }
        }
        e.Has[w] = best >= 0;
        e.Twa[w] = std::max(best, 0.0);
    }
    return e;
}

// The largest CON_DISS and CNT_SED1 of the rows "Year  yes  ..." of a substance's table in the
// exposure section, as printed (the text of the larger value).
std::vector<std::string> AnnualMaximaUsed(const std::string& aSummary, const std::string& aSubstance)
{
    const size_t section = aSummary.find("* KAVELO REPORT: Exposure");
    const size_t start = aSummary.find("Substance " + aSubstance + "\r\n", section);
    if (section == std::string::npos || start == std::string::npos) return {};
    std::vector<std::string> best;
    std::istringstream lines(aSummary.substr(start));
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string year, usedWord, water, sediment;
        if (!(words >> year >> usedWord >> water >> sediment) || year.size() != 4 || !std::isdigit(static_cast<unsigned char>(year[0])))
            break;
        if (usedWord != "yes") continue;
        if (best.empty()) best = {water, sediment};
        if (std::stod(water) > std::stod(best[0])) best[0] = water;
        if (std::stod(sediment) > std::stod(best[1])) best[1] = sediment;
    }
    return best;
}

struct TwaCase {
    const char* Name;
    const char* End;         // TimEnd
    const char* Loads;       // rows of the Loadings table
    const char* TargetFrom;  // StaTimPrdTgt
    const char* TargetTo;    // EndTimPrdTgt
};

class ModelTwa : public ::testing::TestWithParam<TwaCase> {
protected:
    QTemporaryDir FDir;
    std::string Path(const std::string& aName) const { return FDir.filePath(QString::fromStdString(aName)).toStdString(); }
};

std::string Replace(std::string aText, const std::string& aPattern, const std::string& aWith)
{
    const QRegularExpression re(QString::fromStdString(aPattern), QRegularExpression::MultilineOption);
    QString text = QString::fromLatin1(aText.data(), static_cast<qsizetype>(aText.size()));
    EXPECT_TRUE(re.match(text).hasMatch()) << aPattern;
    text.replace(re, QString::fromStdString(aWith));
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

TEST_P(ModelTwa, SummaryMaximaAndAveragesMatchThoseOfTheHourlyOutput)
{
    const TwaCase& c = GetParam();
    // one segment without suspended solids: the dissolved concentration is the water's mass over
    // its volume, so the value just before a pulse follows from the mass balance
    std::string input = ReadFile(KAVELO_MODEL_DATA "/ditch.txw");
    input = Replace(input, "^31-Dec-1982 TimEnd", std::string(c.End) + " TimEnd");
    input = Replace(input, "^Day         OptDelTimPrn", "Hour        OptDelTimPrn");
    // each row's fluxes its own: an hour's outflow to nine digits, not a difference of sums
    input = Replace(input, "^Yes         PrintCumulatives", "No          PrintCumulatives");
    input = Replace(input, "^100\\.      5 ", "100.      1 ");
    input = Replace(input, "^15\\.         ConSus", "0.          ConSus");
    input = Replace(input, "^0\\.3  MET1 -> MET2", "0.0  MET1 -> MET2");
    input = Replace(input, "^01-Jan      StaTimPrdTgt", std::string(c.TargetFrom) + "      StaTimPrdTgt");
    input = Replace(input, "^31-Dec      EndTimPrdTgt", std::string(c.TargetTo) + "      EndTimPrdTgt");
    input = Replace(input, "^table Loadings\\r\\n(.*\\r\\n)*?end_table", std::string("table Loadings\r\n") + c.Loads + "end_table");
    std::ofstream(Path("7.txw"), std::ios::binary) << input;
    QProcess model;
    model.setWorkingDirectory(FDir.path());
    model.start(QStringLiteral(KAVELO_MODEL_PROGRAM), {QStringLiteral("7")});
    ASSERT_TRUE(model.waitForFinished(120000));
    ASSERT_EQ(model.exitCode(), 0) << ReadFile(Path("7.err"));

    const QVector<TSubstanceMaxima> summary = TSummaryMaxima::Read(QString::fromStdString(Path("7.sum")));
    ASSERT_EQ(summary.size(), 3);
    EXPECT_TRUE(summary[0].Parent);
    EXPECT_FALSE(summary[2].Parent);
    EXPECT_EQ(summary[2].Name, QStringLiteral("MET2"));

    const QDate start(1980, 1, 1);
    const auto minuteOf = [&](const char* aDayMonth, int aYear, bool aEndOfDay) {
        const QDate d = QDate::fromString(QString::fromLatin1(aDayMonth) + QStringLiteral("-%1").arg(aYear), QStringLiteral("dd-MMM-yyyy"));
        return (start.daysTo(d) + (aEndOfDay ? 1 : 0)) * 1440LL;
    };
    const QDate endDate = QDate::fromString(QString::fromLatin1(c.End), QStringLiteral("dd-MMM-yyyy"));
    const long long runEnd = (start.daysTo(endDate) + 1) * 1440LL;
    // every case runs within 1980, whose target period lies wholly inside the run
    const std::vector<std::pair<long long, long long>> periods{{minuteOf(c.TargetFrom, 1980, false), minuteOf(c.TargetTo, 1980, true)}};
    const QDateTime origin(start, QTime(0, 0), Qt::UTC);

    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(std::string("substance ") + std::to_string(s));
        const std::string suffix = s == 0 ? "p" : "m" + std::to_string(s);
        const auto conc = ReadColumns(Path("7_ConcentrationsTgt_" + suffix + ".csv"));
        const auto water = ReadColumns(Path("7_MassBalanceWaterLayer_" + suffix + ".csv"));
        const auto hydrology = ReadColumns(Path("7_Hydrology.csv"));
        const auto& time = conc.at("TIME");
        ASSERT_EQ(time.size(), water.at("TIME").size());
        std::vector<Point> dissolved, sediment;
        Expected maxima[2];
        for (size_t r = 0; r < time.size(); ++r) {
            const long long t = MinuteOf(time[r]);
            const double c1 = conc.at("CON_DISS")[r];
            const double load = r == 0 ? 0.0 : water.at("SPRAY_DRIFT")[r] + water.at("ATM_DEPOSIT")[r];
            // ug/L min from g over m3/h
            const double out = water.at("DOWNSTREAM")[r];
            const double integral = r == 0 ? std::nan("") : 1e3 * 60.0 * out / hydrology.at("DISCHARGE")[r];
            if (load > 0) {
                dissolved.push_back({t, c1 * (water.at("REMAINING")[r] - load) / water.at("REMAINING")[r], integral});
                dissolved.push_back({t, c1, 0.0});
            } else {
                dissolved.push_back({t, c1, integral});
            }
            sediment.push_back({t, conc.at("CNT_SED1")[r], std::nan("")});
            // an instant counts for the maxima in the day its step started in
            const long long day = t == 0 ? 0 : (t - 1) / 1440;
            if (day * 1440 >= periods[0].first && day * 1440 < periods[0].second) {
                const double values[2] = {c1, conc.at("CNT_SED1")[r]};
                for (int q = 0; q < 2; ++q)
                    if (maxima[q].MaxMinute < 0 || values[q] > maxima[q].Max) maxima[q].Max = values[q], maxima[q].MaxMinute = t;
            }
        }
        const Expected expected[2] = {Averages(dissolved, periods, runEnd), Averages(sediment, periods, runEnd)};
        const TQuantityMaxima* got[2] = {&summary[s].Water, &summary[s].Sediment};
        for (int q = 0; q < 2; ++q) {
            SCOPED_TRACE(q == 0 ? "water" : "sediment");
            ASSERT_TRUE(got[q]->HasMax);
            EXPECT_NEAR(got[q]->Max, maxima[q].Max, 1e-8 * maxima[q].Max);
            EXPECT_EQ(got[q]->MaxDate, origin.addSecs(60 * maxima[q].MaxMinute));
            for (int w = 0; w < kTwaWindowCount; ++w) {
                SCOPED_TRACE("window " + std::to_string(kTwaWindowDays[static_cast<size_t>(w)]) + " d");
                ASSERT_EQ(got[q]->HasTwa[w], expected[q].Has[w]);
                if (!expected[q].Has[w]) continue;
                EXPECT_NEAR(got[q]->Twa[w], expected[q].Twa[w], 1e-7 * expected[q].Twa[w] + 1e-12);
                // equal averages of a substance that is zero throughout start anywhere
                if (expected[q].Twa[w] > 0) {
                    EXPECT_EQ(got[q]->TwaStart[w], origin.addSecs(60 * expected[q].Start[w]));
                }
            }
        }
        // the global maxima are the largest annual maxima of the years used, as the exposure section prints them
        const std::vector<std::string> used = AnnualMaximaUsed(ReadFile(Path("7.sum")), summary[s].Name.toStdString());
        ASSERT_EQ(used.size(), 2u);
        EXPECT_EQ(std::stod(used[0]), summary[s].Water.Max);
        EXPECT_EQ(std::stod(used[1]), summary[s].Sediment.Max);
        if (s == 2) {
            EXPECT_EQ(summary[s].Water.Max, 0.0);
            for (int w = 0; w < kTwaWindowCount; ++w)
                if (summary[s].Water.HasTwa[w]) {
                    EXPECT_EQ(summary[s].Water.Twa[w], 0.0);
                }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Model, ModelTwa,
    ::testing::Values(TwaCase{"OnePulse", "31-Dec-1980", "01-May-1980-09h00       Not_known      1        0      1.9300E+000    0\r\n",
                              "01-Jan", "31-Dec"},
                      TwaCase{"TwoPulsesCloserThanTheWindow", "31-Dec-1980",
                              "01-May-1980-09h00       Not_known      1        0      1.9300E+000    0\r\n"
                              "04-May-1980-15h00       Not_known      1        0      2.5000E+000    0\r\n",
                              "01-Jan", "31-Dec"},
                      TwaCase{"WindowsLongerThanTheTargetPeriod", "15-Jul-1980",
                              "10-Jun-1980-09h00       Not_known      1        0      1.9300E+000    0\r\n", "01-Jun", "20-Jun"}),
    [](const ::testing::TestParamInfo<TwaCase>& aInfo) { return std::string(aInfo.param.Name); });

}  // namespace

namespace {

struct InputCase {
    const char* Name;
    const char* Input;
    const char* EntryFile;  // beside the input, or null
};

class GlobalMaxima : public ::testing::TestWithParam<InputCase> {
protected:
    QTemporaryDir FDir;
    std::string Path(const std::string& aName) const { return FDir.filePath(QString::fromStdString(aName)).toStdString(); }
};

// With suspended solids the water's sorption is Freundlich too, and with drainage its volume
// changes every hour: the instants of the averages must still be those of the annual maxima.
TEST_P(GlobalMaxima, AreTheLargestAnnualMaximaWithFreundlichWaterAndChangingFlow)
{
    const InputCase& c = GetParam();
    std::ofstream(Path("7.txw"), std::ios::binary) << ReadFile(std::string(KAVELO_MODEL_DATA) + "/" + c.Input);
    if (c.EntryFile) std::ofstream(Path(c.EntryFile), std::ios::binary) << ReadFile(std::string(KAVELO_MODEL_DATA) + "/" + c.EntryFile);
    QProcess model;
    model.setWorkingDirectory(FDir.path());
    model.start(QStringLiteral(KAVELO_MODEL_PROGRAM), {QStringLiteral("7")});
    ASSERT_TRUE(model.waitForFinished(120000));
    ASSERT_EQ(model.exitCode(), 0) << ReadFile(Path("7.err"));
    const std::string text = ReadFile(Path("7.sum"));
    const QVector<TSubstanceMaxima> summary = TSummaryMaxima::Read(QString::fromStdString(Path("7.sum")));
    ASSERT_EQ(summary.size(), 3);
    for (const TSubstanceMaxima& s : summary) {
        SCOPED_TRACE(s.Name.toStdString());
        const std::vector<std::string> used = AnnualMaximaUsed(text, s.Name.toStdString());
        ASSERT_EQ(used.size(), 2u);
        EXPECT_GT(std::stod(used[0]), 0.0);
        EXPECT_EQ(std::stod(used[0]), s.Water.Max);
        EXPECT_EQ(std::stod(used[1]), s.Sediment.Max);
    }
}

INSTANTIATE_TEST_SUITE_P(Model, GlobalMaxima,
                         ::testing::Values(InputCase{"Pond", "pond.txw", nullptr}, InputCase{"Ditch", "ditch.txw", nullptr},
                                           InputCase{"DrainedStream", "drainage.txw", "drainage.m2t"}),
                         [](const ::testing::TestParamInfo<InputCase>& aInfo) { return std::string(aInfo.param.Name); });

}  // namespace
