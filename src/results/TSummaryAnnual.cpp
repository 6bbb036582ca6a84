/*
 * Parses the summary's section of annual values and entry routes into one record per substance,
 * and turns a substance's route masses into the text shown for its peak. Parse hands each line
 * between the section's title line and end line to TParser. TParser appends a TSubstanceAnnual at
 * each substance line and fills the last one from the entry-route and year lines that follow, so
 * those lines must come after a substance line.
 */
#include "TSummaryAnnual.h"

#include "TSummaryLineParser.h"
#include "TSummaryMaxima.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

int TPeakRoutes::Driving() const
{
    // Only positive masses count, and the strict comparison keeps the first of equal masses: {0,
    // 0, 5, 5, 0, 0, 0} gives 2 (drainage).
    int best = -1;
    for (int k = 0; k < kPeakRouteCount; ++k)
        if (Mass[static_cast<size_t>(k)] > 0 && (best < 0 || Mass[static_cast<size_t>(k)] > Mass[static_cast<size_t>(best)])) best = k;
    return best;
}

double TPeakRoutes::Share() const
{
    const int k = Driving();
    // No driving route also means no division by the total.
    if (k < 0) return 0;
    double total = 0;
    for (double m : Mass) total += m;
    return Mass[static_cast<size_t>(k)] / total;
}

QString TPeakRoutes::Text() const
{
    if (!Has) return {};
    const int k = Driving();
    if (k < 0) return QStringLiteral("none");
    // a share just short of all is not rounded up to all
    const double percent = 100 * Share();
    // Mass {0, 0, 96, 4, 0, 0, 0} gives "drainage (96 %)"; a share of 0.997 gives "99.7 %".
    return QStringLiteral("%1 (%2 %)").arg(Name(k), QLocale::c().toString(percent, 'f', percent < 100 && percent >= 99.5 ? 1 : 0));
}

QString TPeakRoutes::Name(int aRoute)
{
    static const char* const names[kPeakRouteCount] = {"spray drift", "deposition", "drainage", "run-off",
                                                       "erosion",     "upstream",   "formation"};
    return aRoute >= 0 && aRoute < kPeakRouteCount ? QString::fromLatin1(names[aRoute]) : QString();
}

namespace TSummaryAnnual {

const char* const kSectionTitle = "Annual values and entry routes";

namespace {

using std::string_view;

// Same order as TPeakRoute and Name's list, so a keyword's position here is its slot in Mass.
const string_view kRoutes[kPeakRouteCount] = {"SPRAY_DRIFT", "ATM_DEPOSIT", "DRAINAGE", "RUNOFF", "EROSION", "UPSTREAM", "FORMED"};
// The year, then for water and then sediment the maximum and one average per window; with ten
// windows, 1 + 2 × 11 = 23 words.
constexpr int kColumns = 1 + 2 * (1 + kTwaWindowCount);

class TParser : public TSummaryLineParser {
public:
    explicit TParser(string_view aText) : TSummaryLineParser(aText, kSectionTitle) {}

    void Line(string_view aLine, QVector<TSubstanceAnnual>& aResult)
    {
        const string_view line = Begin(aLine);
        if (line.empty()) return;
        string_view words[kColumns];
        // For a longer line Words returns kColumns + 1, so the count checks below also reject
        // extra words.
        const int n = Words(line, words, kColumns);
        if (words[0] == "Substance") {
            if (n != 3) Fail("a substance line", line);
            TSubstanceAnnual s;
            s.Name = FromAnsi(words[1].data(), static_cast<qsizetype>(words[1].size()));
            aResult.append(s);
            return;
        }
        if (words[0] == "Entry") {
            // An entry line reads "Entry <ROUTE> (g) : <mass>" and belongs to the last substance
            // read.
            if (aResult.isEmpty() || n != 5 || words[2] != "(g)" || words[3] != ":") Fail("an entry route and its mass", line);
            const auto route = std::find(std::begin(kRoutes), std::end(kRoutes), words[1]);
            if (route == std::end(kRoutes)) Fail("one of the entry routes", line);
            TPeakRoutes& r = aResult.last().Routes;
            // An n/a mass leaves the route at 0 and does not set Has by itself.
            if (words[4] == "n/a") return;
            r.Has = true;
            r.Mass[static_cast<size_t>(route - std::begin(kRoutes))] = Number(words[4], line);
            return;
        }
        if (words[0].front() < '0' || words[0].front() > '9') return;  // headings and prose
        if (aResult.isEmpty() || n != kColumns) Fail("a year and its 22 values", line);
        TAnnualValues y;
        y.Year = static_cast<int>(Number(words[0], line));
        Quantity(y.Water, words + 1, line);
        // Sediment starts after the year, the water maximum and its kTwaWindowCount averages.
        Quantity(y.Sediment, words + 2 + kTwaWindowCount, line);
        aResult.last().Years.append(y);
    }

private:
    void Quantity(TAnnualQuantity& q, const string_view* aWords, string_view aLine) const
    {
        q.Max = Number(aWords[0], aLine);
        for (size_t w = 0; w < static_cast<size_t>(kTwaWindowCount); ++w) {
            // An n/a average clears HasTwa and leaves Twa at 0, while the maximum must always be a
            // number.
            q.HasTwa[w] = aWords[1 + w] != "n/a";
            if (q.HasTwa[w]) q.Twa[w] = Number(aWords[1 + w], aLine);
        }
    }
};

}  // namespace

QVector<TSubstanceAnnual> Parse(const QByteArray& aSummary)
{
    QVector<TSubstanceAnnual> result;
    // The parser gets the whole summary, so its error messages count lines from the summary's
    // start.
    TParser parser(string_view(aSummary.constData(), static_cast<size_t>(aSummary.size())));
    TSummaryMaxima::ForEachLine(aSummary, kSectionTitle, [&](string_view aLine) { parser.Line(aLine, result); });
    return result;
}

}  // namespace TSummaryAnnual
