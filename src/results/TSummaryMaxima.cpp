/*
 * Reads the model's summary file and parses its section of maxima and time-weighted averages into
 * one record per substance. It then attaches, by substance name, the annual values and entry
 * routes from the other section. ForEachLine finds a section by its title line and passes each
 * following line, up to the end line, to a callback, for this file's TSectionParser and for
 * TSummaryAnnual alike. TSectionParser appends a record at each substance line and fills the last
 * one from its global-maximum lines and window rows. Format errors raise EConvertError, which Read
 * raises again with the file's name.
 */
#include "TSummaryMaxima.h"

#include "AnsiText.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "TSummaryLineParser.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <string_view>

namespace TSummaryMaxima {

const char* const kSectionTitle = "Maxima and time-weighted averages";

namespace {

using std::string_view;

const string_view kStart = "* KAVELO REPORT: ";
// The first line starting with this ends whatever section is open, whatever title follows it.
const string_view kEnd = "* End of KAVELO REPORT:";
const string_view kSubstance = "Substance ";
const string_view kWaterMax = "Global maximum CON_DISS";
const string_view kSedimentMax = "Global maximum CNT_SED1";
const string_view kNotAvailable = "n/a";

class TSectionParser : public TSummaryLineParser {
public:
    explicit TSectionParser(string_view aText) : TSummaryLineParser(aText, kSectionTitle) {}

    void Line(string_view aLine, QVector<TSubstanceMaxima>& aResult)
    {
        const string_view line = Begin(aLine);
        if (line.empty()) return;
        if (line.starts_with(kSubstance)) {
            string_view words[4];
            const int n = Words(line, words, 3);
            // A substance line has exactly three words, the third "(parent)" or "(metabolite)".
            if (n != 3 || (words[2] != "(parent)" && words[2] != "(metabolite)")) Fail("a substance line", line);
            TSubstanceMaxima s;
            s.Name = FromAnsi(words[1].data(), static_cast<qsizetype>(words[1].size()));
            s.Parent = words[2] == "(parent)";
            aResult.append(s);
            return;
        }
        if (line.starts_with(kWaterMax) || line.starts_with(kSedimentMax)) {
            if (aResult.isEmpty()) Fail("a substance line before its maxima", line);
            TQuantityMaxima& q = line.starts_with(kWaterMax) ? aResult.last().Water : aResult.last().Sediment;
            // The value follows the first ": ", as in "Global maximum CON_DISS (ug/L): 1.2 on
            // 05-Mar-1985-09h00"; a lone n/a leaves HasMax false.
            const size_t colon = line.find(": ");
            if (colon == string_view::npos) Fail("a maximum", line);
            string_view words[4];
            const int n = Words(line.substr(colon + 2), words, 3);
            if (n == 1 && words[0] == kNotAvailable) return;
            if (n != 3 || words[1] != "on") Fail("a maximum and its date", line);
            q.HasMax = true;
            q.Max = Number(words[0], line);
            q.MaxDate = DateTime(words[2], line);
            return;
        }
        string_view words[6];
        const int n = Words(line, words, 5);
        // A trimmed non-empty line always has a first word, and lines not starting with a digit
        // are skipped.
        if (n < 1 || words[0].front() < '0' || words[0].front() > '9') return;  // headings and prose
        if (aResult.isEmpty() || n != 5) Fail("a window row of five values", line);
        int days = 0;
        // The day count must be a whole word that matches an entry of kTwaWindowDays, and w
        // becomes its index. If the parse fails, days stays 0, no entry matches, and the line is
        // rejected.
        const auto [end, error] = std::from_chars(words[0].data(), words[0].data() + words[0].size(), days);
        int w = 0;
        while (w < kTwaWindowCount && kTwaWindowDays[static_cast<size_t>(w)] != days) ++w;
        if (error != std::errc() || end != words[0].data() + words[0].size() || w == kTwaWindowCount)
            Fail("one of the windows 1, 2, 4, 7, 14, 21, 28, 42, 50, 100 d", line);
        // A window row holds days, water average and start, sediment average and start.
        Window(aResult.last().Water, w, words[1], words[2], line);
        Window(aResult.last().Sediment, w, words[3], words[4], line);
    }

private:
    void Window(TQuantityMaxima& q, int w, string_view aValue, string_view aStart, string_view aLine) const
    {
        const auto i = static_cast<size_t>(w);
        // Only a pair of n/a marks a missing average; one n/a next to a value fails in Number or
        // DateTime.
        if (aValue == kNotAvailable && aStart == kNotAvailable) {
            q.HasTwa[i] = false;
            return;
        }
        q.HasTwa[i] = true;
        q.Twa[i] = Number(aValue, aLine);
        q.TwaStart[i] = DateTime(aStart, aLine);
    }

    // "05-Mar-1985-09h00"
    QDateTime DateTime(string_view s, string_view aLine) const
    {
        static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        const auto digits = [&](size_t aFrom, size_t aCount) {
            // A non-digit gives -1, which makes the QDate or QTime invalid, and the check below
            // then rejects it.
            int v = 0;
            for (size_t k = aFrom; k < aFrom + aCount; ++k) {
                if (s[k] < '0' || s[k] > '9') return -1;
                v = v * 10 + (s[k] - '0');
            }
            return v;
        };
        if (s.size() != 17 || s[2] != '-' || s[6] != '-' || s[11] != '-' || s[14] != 'h')
            Fail("a date and time like 05-Mar-1985-09h00", aLine);
        int month = 0;
        while (month < 12 && s.substr(3, 3) != months[month]) ++month;
        // For "05-Mar-1985-09h00": day 5, month index 2 + 1 = 3, year 1985, hour 9, minute 0. An
        // unknown month gives 13, which is caught below.
        const QDate date(digits(7, 4), month + 1, digits(0, 2));
        const QTime time(digits(12, 2), digits(15, 2));
        if (month == 12 || !date.isValid() || !time.isValid()) Fail("a date and time like 05-Mar-1985-09h00", aLine);
        // UTC keeps the model's clock times free of local daylight-saving shifts.
        return QDateTime(date, time, Qt::UTC);
    }
};

}  // namespace

bool ForEachLine(const QByteArray& aSummary, const char* aTitle, const std::function<void(std::string_view)>& aLine)
{
    const QByteArray marker = QByteArray(kStart.data(), static_cast<qsizetype>(kStart.size())) + aTitle;
    qsizetype at = 0;
    // the marker must be a whole line: another title may start with the same words
    for (;;) {
        at = aSummary.indexOf(marker, at);
        if (at < 0) return false;
        const qsizetype after = at + marker.size();
        // A carriage return also counts as a line boundary, so files with CR-LF endings match.
        const bool lineStart = at == 0 || aSummary[at - 1] == '\n' || aSummary[at - 1] == '\r';
        const bool lineEnd = after == aSummary.size() || aSummary[after] == '\r' || aSummary[after] == '\n';
        if (lineStart && lineEnd) break;
        // Searching on past a partial match finds a later line that holds the whole title.
        at = after;
    }
    const string_view text(aSummary.constData(), static_cast<size_t>(aSummary.size()));
    size_t p = text.find('\n', static_cast<size_t>(at));
    // Lines are passed without their '\n' but may keep a trailing '\r'; Trimmed drops it. A last
    // line without '\n' is still passed before the loop stops.
    while (p != string_view::npos && p + 1 < text.size()) {
        const size_t start = p + 1;
        p = text.find('\n', start);
        const string_view line = text.substr(start, p == string_view::npos ? string_view::npos : p - start);
        if (line.starts_with(kEnd)) return true;
        aLine(line);
    }
    // Running out of text before an end line is a format error, also when the title line is the
    // last line.
    throw EConvertError(Format("The section \"%s\" has no end line", {QString::fromLatin1(aTitle)}));
}

QVector<TSubstanceMaxima> Parse(const QByteArray& aSummary)
{
    QVector<TSubstanceMaxima> result;
    TSectionParser parser(string_view(aSummary.constData(), static_cast<size_t>(aSummary.size())));
    // Without a maxima section the annual section is not read at all.
    if (!ForEachLine(aSummary, kSectionTitle, [&](string_view aLine) { parser.Line(aLine, result); })) return result;
    // the annual values and routes of a model that writes them
    for (const TSubstanceAnnual& annual : TSummaryAnnual::Parse(aSummary)) {
        for (TSubstanceMaxima& s : result) {
            // Annual substances with no matching maxima record are dropped; if a name repeats in
            // the annual section, its last record wins.
            if (s.Name != annual.Name) continue;
            s.Years = annual.Years;
            s.Routes = annual.Routes;
        }
    }
    return result;
}

QVector<TSubstanceMaxima> Read(const QString& aSummaryFile)
{
    const QString problem = WholeFileProblem(aSummaryFile);
    if (!problem.isEmpty()) throw EInOutError(Format("Cannot read the summary file: %s", {problem}));
    QFile file(aSummaryFile);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that does not exist reads as a summary without sections: an empty result.
        if (!file.exists()) return {};
        throw EInOutError(Format("Cannot read the summary file \"%s\": %s", {aSummaryFile, file.errorString()}));
    }
    const QByteArray bytes = file.readAll();
    try {
        return Parse(bytes);
    } catch (const EConvertError& e) {
        // Only format errors get the file's name added; EInOutError passes through unchanged.
        throw EConvertError(Format("Summary file \"%s\": %s", {aSummaryFile, e.Message()}));
    }
}

}  // namespace TSummaryMaxima
