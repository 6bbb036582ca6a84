/*
 * Builds an HTML summary report for one model run from the run's files: the summary, log, error
 * and warning files, the per-substance concentration files and the recorded input checksums. Page
 * assembles the report in a fixed order: the headline box, the time-weighted average and route
 * tables, mitigation, risk, provenance, and then the summary's own report sections rendered by
 * RenderSection. Headlines joins three sources. Concentration files are matched by substance
 * number, percentile years by their position in the summary, and exposure rows by substance name.
 * Write and WriteTo pick the target path and write the page atomically. The linked error and
 * warning pages go into the same folder as the page, so the relative links resolve.
 */
#include "TSummaryReport.h"
#include "TRunStatus.h"

#include "OutputTarget.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "PathText.h"
#include "TFileReader.h"
#include "TRead_KAVELOCSVFiles.h"
#include "TRunFiles.h"
#include "TSummaryMaxima.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

namespace TSummaryReport {

namespace {

// Prefix of every report section's title line in the summary; the text after it is the section's
// title.
const QString kSectionStart = QStringLiteral("* KAVELO REPORT: ");
// Sections whose title starts with this are left off the page.
const QString kHiddenSection = QStringLiteral("Water and mass balances");
const QString kSectionEnd = QStringLiteral("* End of KAVELO REPORT:");
// At most this many lines of each error or warning file are quoted in the headline box; a longer
// file adds one line giving its total count.
constexpr int kQuotedWarningLines = 5;
// A name/value line has its colon at least this far in: shorter "x: y" lines are prose.
constexpr int kNameValueColon = 28;

// Escapes &, <, > and double quotes, so the result can go into element text and into quoted
// attribute values.
QString Esc(const QString& aText)
{
    return aText.toHtmlEscaped();
}

QString Number(double aValue)
{
    // Any zero, negative zero included, prints as plain "0". Other values get four significant
    // digits in the C locale, for example 0.000123456 gives "0.0001235" and 123456 gives
    // "1.235e+05".
    if (aValue == 0) return QStringLiteral("0");
    return QLocale::c().toString(aValue, 'g', 4);
}

QString DateText(TDateTime aDate)
{
    // Drops the time of day. The C locale keeps the month abbreviation in English whatever the
    // system locale is.
    return QLocale::c().toString(DateTimeToQDateTime(aDate).date(), QStringLiteral("dd-MMM-yyyy"));
}

QString RunFile(const TSummaryReportRun& aRun, const char* aExtension)
{
    // The run's file with the given extension, for example "sum" for the summary or "err" for the
    // error file; the dot is added here.
    return TRunFiles::RunFileIn(aRun.RunDir, aRun.RunID, QLatin1Char('.') + QLatin1String(aExtension));
}

QStringList Lines(const QString& aPath)
{
    // A missing file gives an empty list instead of an error, and callers treat an empty list as
    // "no file".
    return QFileInfo::exists(aPath) ? TFileReader::ReadFileAsArray(aPath, false) : QStringList();
}

bool IsNumber(const QString& aText)
{
    bool ok = false;
    // Parsed in the C locale, so "1.5" and "1e-3" count as numbers but "1,5" and empty text do
    // not.
    QLocale::c().toDouble(aText, &ok);
    return ok;
}

// The substance name in the title line of a concentration file.
QString SubstanceNameOf(const QByteArray& aBytes)
{
    static const QByteArray marker("for substance ");
    // No marker gives an empty name.
    const qsizetype at = aBytes.indexOf(marker);
    if (at < 0) return QString();
    const qsizetype end = aBytes.indexOf('\r', at);
    const qsizetype lf = aBytes.indexOf('\n', at);
    // The name ends at whichever of CR and LF comes first. When there is neither, stop is -1 and
    // mid takes the rest of the file; for example "... for substance Abc\r\n" gives "Abc".
    const qsizetype stop = end < 0 ? lf : (lf < 0 ? end : std::min(end, lf));
    return QString::fromLatin1(aBytes.mid(at + marker.size(), stop < 0 ? -1 : stop - at - marker.size())).trimmed();
}

// One report section of the summary: its trimmed title and the lines between its title line and
// its end line, both of those excluded.
struct TSection {
    QString Title;
    QStringList Lines;
};

// A two-state scan. Outside a section, only a start line matters; inside one, every line up to the
// next end line is kept, even another start line. The end line of a skipped section is met while
// outside and ignored. A section with no end line takes every remaining line.
QVector<TSection> Sections(const QStringList& aSummary)
{
    QVector<TSection> sections;
    bool inside = false;
    for (const QString& line : aSummary) {
        if (!inside) {
            const QString title = line.mid(kSectionStart.size());
            // the annual values are a table of 23 columns, for the workbook; the page shows their routes
            if (line.startsWith(kSectionStart) && !title.startsWith(kHiddenSection) &&
                !title.startsWith(QLatin1String(TSummaryAnnual::kSectionTitle))) {
                sections.append({line.mid(kSectionStart.size()).trimmed(), {}});
                inside = true;
            }
        } else if (line.startsWith(kSectionEnd)) {
            inside = false;
        } else {
            // last() always exists here, because inside only becomes true right after an append.
            sections.last().Lines << line;
        }
    }
    return sections;
}

// Year rows of the exposure section per substance name: year -> (water, sediment) maxima.
QHash<QString, QHash<int, std::pair<double, double>>> ExposureRows(const QVector<TSection>& aSections)
{
    // Only sections titled exactly "Exposure" count, and several of them are merged. Rows read
    // before any "Substance " line are filed under an empty name.
    QHash<QString, QHash<int, std::pair<double, double>>> rows;
    for (const TSection& s : aSections) {
        if (s.Title != QStringLiteral("Exposure")) continue;
        QString substance;
        for (const QString& line : s.Lines) {
            // 10 is the length of "Substance "; the rest of the line is the name used for the
            // following rows.
            if (line.startsWith(QStringLiteral("Substance "))) substance = line.mid(10).trimmed();
            const QStringList w = line.simplified().split(QLatin1Char(' '));
            // A year row has a four-character numeric first word; the second word is ignored. For
            // example "2005 x 0.12 3.4" stores 2005 -> (0.12, 3.4). A repeated year replaces the
            // earlier one.
            if (w.size() >= 4 && w[0].size() == 4 && IsNumber(w[0]) && IsNumber(w[2]) && IsNumber(w[3]))
                rows[substance].insert(w[0].toInt(), {QLocale::c().toDouble(w[2]), QLocale::c().toDouble(w[3])});
        }
    }
    return rows;
}

// The selected years at the end of the summary, per substance in file order.
QVector<std::pair<int, int>> PercentileYears(const QStringList& aSummary)
{
    // Each entry's index is the substance's position in the summary, and Headlines pairs it with
    // substance number n. A year the summary does not give stays 0.
    QVector<std::pair<int, int>> years;
    static const QRegularExpression water(QStringLiteral("^\\* Water layer year: (\\d+)"));
    static const QRegularExpression sediment(QStringLiteral("^\\* Sediment layer year: (\\d+)"));
    for (const QString& line : aSummary) {
        // Each "* Percentile year " line opens a new entry; the water and sediment year lines that
        // follow fill it in. Lines before the first such line are skipped.
        if (line.startsWith(QStringLiteral("* Percentile year "))) years.append({0, 0});
        if (years.isEmpty()) continue;
        if (const auto m = water.match(line); m.hasMatch()) years.last().first = m.captured(1).toInt();
        if (const auto m = sediment.match(line); m.hasMatch()) years.last().second = m.captured(1).toInt();
    }
    return years;
}

QString Css()
{
    // The classes styled here (nv, selected, headline, twa, pass/fail, status-*, outofdate, note)
    // are the ones the page builders use. The print rules repeat table headers on every printed
    // page and keep rows and quotes whole.
    return QStringLiteral(
        "body{font-family:'DejaVu Sans',Arial,Helvetica,sans-serif;font-size:10.5pt;color:#111;margin:24px;max-width:1100px}"
        "h1{font-size:17pt;margin:0 0 12px}h2{font-size:13pt;margin:22px 0 6px;border-bottom:1px solid #99a}"
        "table{border-collapse:collapse;margin:4px 0 10px}th,td{padding:2px 8px;vertical-align:top;text-align:left}"
        "thead th{background:#dfe2ec;border-bottom:1px solid #889}td.num,th.num{text-align:right;font-variant-numeric:tabular-nums}"
        "table.nv td:first-child{color:#333;padding-left:0;min-width:16em}tr.selected td{background:#fff3bf;font-weight:bold}"
        ".headline{border:1px solid #aab;background:#f6f7fb;padding:10px 14px;margin-bottom:14px}table.maxima td{white-space:nowrap}"
        ".status-Error{color:#a00;font-weight:bold}.status-Warning{color:#a60;font-weight:bold}"
        ".status-Available{color:#060;font-weight:bold}.status-Invalid{color:#a00}.status-Outdated{color:#b50;font-weight:bold}"
        "blockquote{margin:6px 0;padding:4px 10px;border-left:3px solid #c90;background:#fffaf0;white-space:pre-wrap;font-family:monospace}"
        "table.twa td,table.twa th{padding:2px 5px;font-size:9.5pt}.outofdate{color:#a00;font-weight:bold}tr.pass td{background:#c6efce;color:#006100}tr.fail td{background:#ffc7ce;color:#9c0006}pre{font-size:9pt;margin:2px 0}p.note{color:#555}"
        "@media print{@page{size:A4;margin:14mm}body{margin:0;font-size:9.5pt}thead{display:table-header-group}"
        "tr,blockquote{page-break-inside:avoid}h2{page-break-after:avoid}.headline{page-break-inside:avoid}}");
}

void Head(QStringList& aPage, const QString& aTitle)
{
    // "<body>" is always the last element added. TextPage relies on this when it replaces it with
    // a body of fixed width.
    aPage << QStringLiteral("<!DOCTYPE html>") << QStringLiteral("<html lang=\"en\">") << QStringLiteral("<head>")
          << QStringLiteral("<meta charset=\"utf-8\">") << QStringLiteral("<title>") + Esc(aTitle) + QStringLiteral("</title>")
          << QStringLiteral("<style>") + Css() + QStringLiteral("</style>") << QStringLiteral("</head>")
          << QStringLiteral("<body>");
}

void Tail(QStringList& aPage)
{
    aPage << QStringLiteral("</body>") << QStringLiteral("</html>");
}

void WritePage(const QString& aPath, const QStringList& aPage)
{
    // Lines are joined with CRLF, a final CRLF is added, and the text is written as UTF-8.
    WriteFileAtomically(aPath, (aPage.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(), false);
}

QString Row(const QStringList& aCells, const QVector<bool>& aNumeric = {}, const QString& aClass = QString())
{
    // aClass goes into the tag as given; callers pass only fixed class names.
    QString r = aClass.isEmpty() ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"%1\">").arg(aClass);
    for (qsizetype i = 0; i < aCells.size(); ++i) {
        // A column that aNumeric covers takes its flag from there. A cell beyond aNumeric's size
        // is right-aligned when it parses as a number.
        const bool num = i < aNumeric.size() ? aNumeric[i] : IsNumber(aCells[i]);
        r += (num ? QStringLiteral("<td class=\"num\">") : QStringLiteral("<td>")) + Esc(aCells[i]) + QStringLiteral("</td>");
    }
    return r + QStringLiteral("</tr>");
}

QString HeaderRow(const QStringList& aCells, const QVector<bool>& aNumeric)
{
    // Unlike Row, a column that aNumeric does not cover is always a text column.
    QString r = QStringLiteral("<thead><tr>");
    for (qsizetype i = 0; i < aCells.size(); ++i)
        r += (i < aNumeric.size() && aNumeric[i] ? QStringLiteral("<th class=\"num\">") : QStringLiteral("<th>")) + Esc(aCells[i]) +
             QStringLiteral("</th>");
    return r + QStringLiteral("</tr></thead>");
}

// A section's lines as HTML: name/value runs as two-column tables, aligned
// columns as tables with the selected years marked, the rest as text.
void RenderSection(QStringList& aPage, const TSection& aSection, const QVector<TSubstanceHeadline>& aHeadlines)
{
    // Group 1 is the name and group 2 the value. capturedStart(2) - 2 is the colon's column: a
    // name padded to column 30 qualifies, while "Note: see above", with its colon at 4, stays
    // prose.
    static const QRegularExpression nameValue(QStringLiteral("^(\\s*\\S.*?)\\s*: (.*)$"));
    QHash<QString, std::pair<int, int>> selected;
    // Maps each substance name to its water and sediment percentile years, so that those rows of a
    // year table can be highlighted.
    for (const TSubstanceHeadline& h : aHeadlines) selected.insert(h.Name, {h.YearWater, h.YearSediment});
    const QStringList& lines = aSection.Lines;
    QString substance;
    qsizetype i = 0;
    while (i < lines.size()) {
        const QString& line = lines[i];
        if (line.trimmed().isEmpty()) {
            ++i;
            continue;
        }
        const auto nv = nameValue.match(line);
        // A run of qualifying lines becomes one two-column table. The run ends at the first line
        // that does not qualify, a blank line included, because the pattern needs a non-space
        // character.
        if (nv.hasMatch() && nv.capturedStart(2) - 2 >= kNameValueColon) {
            aPage << QStringLiteral("<table class=\"nv\">");
            while (i < lines.size()) {
                const auto m = nameValue.match(lines[i]);
                if (!m.hasMatch() || m.capturedStart(2) - 2 < kNameValueColon) break;
                // numbers in a column of their own, so texts do not push them away from their names
                const QString value = m.captured(2).trimmed();
                // Numbers go in the middle column and texts in the third, so the numbers stay in
                // one aligned column.
                aPage << (IsNumber(value) ? Row({m.captured(1).trimmed(), value, QString()}, {false, true, false})
                                          : Row({m.captured(1).trimmed(), QString(), value}, {false, false, false}));
                ++i;
            }
            aPage << QStringLiteral("</table>");
            continue;
        }
        const QStringList header = line.simplified().split(QLatin1Char(' '));
        const QStringList next = i + 1 < lines.size() ? lines[i + 1].simplified().split(QLatin1Char(' ')) : QStringList();
        // A table starts at a line of at least three words that does not begin with a number,
        // followed by a line with the same word count that does. The data rows then run as long as
        // both conditions hold, so rows always holds at least the next line.
        if (header.size() >= 3 && next.size() == header.size() && IsNumber(next[0]) && !IsNumber(header[0])) {
            QVector<QStringList> rows;
            qsizetype j = i + 1;
            for (; j < lines.size(); ++j) {
                const QStringList cells = lines[j].simplified().split(QLatin1Char(' '));
                if (cells.size() != header.size() || !IsNumber(cells[0])) break;
                rows << cells;
            }
            QVector<bool> numeric(header.size(), true);
            for (const QStringList& r : rows)
                for (qsizetype c = 0; c < r.size(); ++c) numeric[c] = numeric[c] && IsNumber(r[c]);
            // Only tables whose first header is "Year" can collapse. Their first two columns are
            // not checked, so rows such as "2001 a 0 0" give the note instead of a table.
            bool allZero = header.first() == QStringLiteral("Year");
            for (const QStringList& r : rows)
                for (qsizetype c = 2; c < r.size(); ++c) allZero = allZero && QLocale::c().toDouble(r[c]) == 0;
            if (allZero && !rows.isEmpty()) {
                aPage << QStringLiteral("<p class=\"note\">Zero throughout: every annual maximum is 0.</p>");
            } else {
                aPage << QStringLiteral("<table>") << HeaderRow(header, numeric) << QStringLiteral("<tbody>");
                // substance is the one named by the last "Substance " line that reached the prose
                // branch. An unknown name gives (0, 0) and marks nothing, because a row's year
                // must be above 0.
                const auto years = selected.value(substance, {0, 0});
                for (const QStringList& r : rows) {
                    const int year = header.first() == QStringLiteral("Year") ? r[0].toInt() : -1;
                    aPage << Row(r, numeric, year > 0 && (year == years.first || year == years.second) ? QStringLiteral("selected") : QString());
                }
                aPage << QStringLiteral("</tbody></table>");
            }
            // Continues after the last data row; the line that ended the table is examined again
            // from the top.
            i = j;
            continue;
        }
        if (line.startsWith(QStringLiteral("Substance "))) substance = line.mid(10).trimmed();
        // Lines with double spaces keep their alignment in pre; other lines become paragraphs.
        aPage << (line.contains(QStringLiteral("  ")) ? QStringLiteral("<pre>") + Esc(line) + QStringLiteral("</pre>")
                                                      : QStringLiteral("<p>") + Esc(line) + QStringLiteral("</p>"));
        ++i;
    }
}

// The model's largest time-weighted averages of every substance, under the headline: in two
// tables of five windows each, so that a printed A4 page holds every column.
void MaximaTable(QStringList& aPage, const QVector<TSubstanceMaxima>& aMaxima)
{
    // A run with no maxima gets neither table nor note.
    if (aMaxima.isEmpty()) return;
    for (const int part : {0, 1}) {
        // Integer halves of the window list: with 10 windows, part 0 covers indices 0 to 4 and
        // part 1 covers 5 to 9. With an odd count, the second part gets the extra window.
        const int from = part * kTwaWindowCount / 2, to = part == 0 ? kTwaWindowCount / 2 : kTwaWindowCount;
        QStringList header{QStringLiteral("Substance"), QString()};
        QVector<bool> numeric{false, false};
        for (int w = from; w < to; ++w) {
            header << QStringLiteral("TWA %1 d").arg(kTwaWindowDays[static_cast<size_t>(w)]);
            numeric << true;
        }
        aPage << QStringLiteral("<table class=\"twa\">") << HeaderRow(header, numeric) << QStringLiteral("<tbody>");
        for (const TSubstanceMaxima& s : aMaxima) {
            for (const bool water : {true, false}) {
                // Two rows per substance: water carries the name, with metabolites marked, and
                // sediment leaves it blank.
                const TQuantityMaxima& q = water ? s.Water : s.Sediment;
                QStringList cells{water ? s.Name + (s.Parent ? QString() : QStringLiteral(" (metabolite)")) : QString(),
                                  water ? QStringLiteral("water (µg/L)") : QStringLiteral("sediment (µg/kg)")};
                for (int w = from; w < to; ++w)
                    cells << (q.HasTwa[static_cast<size_t>(w)] ? Number(q.Twa[static_cast<size_t>(w)]) : QStringLiteral("n/a"));
                aPage << Row(cells, numeric);
            }
        }
        aPage << QStringLiteral("</tbody></table>");
    }
    aPage << QStringLiteral("<p class=\"note\">Global maxima and the largest time-weighted averages (TWA) over windows of 1 to 100 "
                            "days, from every time step of the years used (after the warming-up years); water dissolved, sediment "
                            "target layer 1.</p>");
}

QString WriteTextPage(const QString& aFile, const TReportContext& aContext)
{
    // Returns the path of the written page, which Page links to by its file name only.
    return TextPage(aFile, Lines(aFile), aContext);
}

}  // namespace

QString TextPage(const QString& aFileName, const QStringList& aLines, const TReportContext& aContext, int aPageWidth,
                 const QString& aLabel)
{
    // The page's name is the file's name plus any label in parentheses. The heading shows this
    // name, while the title also holds the full path.
    const QString name = FileNameOf(aFileName) + (aLabel.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(aLabel));
    QStringList page;
    Head(page, name + QStringLiteral(" - ") + aFileName);
    // Replaces the "<body>" that Head added last, so a positive width overrides the stylesheet's
    // max-width for wide text.
    if (aPageWidth > 0) page.last() = QStringLiteral("<body style=\"max-width:none;width:%1px\">").arg(aPageWidth);
    page << QStringLiteral("<h1>") + Esc(name) + QStringLiteral("</h1>") << QStringLiteral("<pre>");
    for (const QString& line : aLines) page << Esc(line);
    page << QStringLiteral("</pre>");
    Tail(page);
    // Named after the file and label, so a second page with the same name and label replaces the
    // first.
    const QString path = WithPathDelimiter(aContext.TemporaryFolder) + name + QStringLiteral(".htm");
    WritePage(path, page);
    return path;
}

QVector<TSubstanceHeadline> Headlines(const TSummaryReportRun& aRun)
{
    const QString dir = WithPathDelimiter(aRun.RunDir);
    const QString root = QString::number(aRun.RunID);
    const QStringList summary = Lines(RunFile(aRun, "sum"));
    const auto exposure = ExposureRows(Sections(summary));
    const auto years = PercentileYears(summary);
    QVector<TSubstanceHeadline> result;
    TRead_KAVELOCSVFiles reader;
    // Substance numbers run from 0 and stop at the first one whose target concentration file is
    // missing.
    for (int n = 0; TRead_KAVELOCSVFiles::ExistsFileConcentrationsTgt(dir, root, n); ++n) {
        TSubstanceHeadline h;
        h.SubstanceNo = n;
        h.HasFile = true;
        const QString file = TRead_KAVELOCSVFiles::SubstanceFileName(dir, root, "ConcentrationsTgt", n);
        // The raw bytes give the substance's name and show whether the file has a CNT_SED2 column,
        // which the reader is told.
        const QByteArray bytes = TFileReader::ReadFileAsBytes(file, true);
        h.Name = SubstanceNameOf(bytes);
        reader.EnsureReadFilesConcentrationsTgt(dir, root, n, bytes.contains("CNT_SED2,"));
        bool first = true;
        for (const TConcentrationTgt& row : reader.GetConcentrationsTgt()) {
            if (row.SubstanceNo != n) continue;
            // The first row of this substance sets both maxima. Later rows replace a maximum and
            // its date only when strictly greater, so on a tie the first row in the reader's order
            // keeps the date.
            if (first || row.Con_diss > h.MaxWater) h.MaxWater = row.Con_diss, h.MaxWaterDate = row.Date;
            if (first || row.Cnt_sed1 > h.MaxSediment) h.MaxSediment = row.Cnt_sed1, h.MaxSedimentDate = row.Date;
            first = false;
        }
        // The percentile years are paired by position, but the exposure values are looked up by
        // name. A name or year missing from the exposure rows gives 0.
        if (n < years.size()) {
            h.YearWater = years[n].first;
            h.YearSediment = years[n].second;
            const auto rows = exposure.value(h.Name);
            h.YearWaterValue = rows.value(h.YearWater).first;
            h.YearSedimentValue = rows.value(h.YearSediment).second;
        }
        result << h;
    }
    return result;
}

TReportProvenance Provenance(const TSummaryReportRun& aRun)
{
    TReportProvenance p;
    const QStringList log = Lines(RunFile(aRun, "log"));
    // The model line is the log's first line when it starts with "* ".
    if (!log.isEmpty() && log.first().startsWith(QStringLiteral("* "))) {
        p.ModelLine = log.first().mid(2).trimmed();
        // The text after the last ", " counts as the calculation time only when it parses in the
        // form day, month abbreviation, year, then the time in seconds.
        const QString stamp = p.ModelLine.section(QStringLiteral(", "), -1);
        if (QDateTime::fromString(stamp, QStringLiteral("dd-MMM-yyyy HH:mm:ss")).isValid() ||
            QLocale::c().toDateTime(stamp, QStringLiteral("dd-MMM-yyyy HH:mm:ss")).isValid())
            p.CalculatedOn = stamp;
    }
    const QFileInfo summary(RunFile(aRun, "sum"));
    // Without a usable stamp, the summary's modification time stands in.
    if (p.CalculatedOn.isEmpty() && summary.exists())
        p.CalculatedOn = QLocale::c().toString(summary.lastModified(), QStringLiteral("dd-MMM-yyyy HH:mm:ss"));
    p.InputSha256 = Sha256OfFile(RunFile(aRun, "txw"));
    const TInputRecord recorded = TInputRecord::Read(TRunFiles::InputChecksumFileIn(aRun.RunDir, aRun.RunID));
    p.RecordedSha256 = recorded.InputSha256;
    p.RecordedFiles = recorded.Files;
    // Every file the record names is hashed again, and each one whose hash differs from the
    // recorded one is listed as changed.
    for (const TInputRecord::TFile& file : recorded.Files)
        if (Sha256OfFile(file.Path) != file.Sha256) p.ChangedFiles << file.Path;
    return p;
}

namespace {
// The run against the project's RACs: PEC/RAC per substance and RAC, pass when 1 or less.
// Per substance, the entry route that brought the most in the day before the global maximum in
// water, and what every route brought.
void RouteTable(QStringList& aPage, const QVector<TSubstanceMaxima>& aMaxima)
{
    // The table is left out entirely when no substance has routes.
    if (std::none_of(aMaxima.begin(), aMaxima.end(), [](const TSubstanceMaxima& m) { return m.Routes.Has; })) return;
    aPage << QStringLiteral("<table class=\"routes\">")
          << HeaderRow({QStringLiteral("Substance"), QStringLiteral("Peak in water driven by"), QStringLiteral("Entered in the day before it (g)")},
                       {false, false, false})
          << QStringLiteral("<tbody>");
    for (const TSubstanceMaxima& m : aMaxima) {
        if (!m.Routes.Has) continue;
        QStringList masses;
        // Only the routes that brought in a positive mass are listed; a substance with none shows
        // "nothing".
        for (int k = 0; k < kPeakRouteCount; ++k)
            if (m.Routes.Mass[static_cast<size_t>(k)] > 0)
                masses << TPeakRoutes::Name(k) + QLatin1Char(' ') + Number(m.Routes.Mass[static_cast<size_t>(k)]);
        aPage << Row({m.Name, m.Routes.Text(), masses.isEmpty() ? QStringLiteral("nothing") : masses.join(QStringLiteral(", "))},
                     {false, false, false});
    }
    aPage << QStringLiteral("</tbody></table>");
}

void RiskTable(QStringList& aPage, const QVector<TReportRisk>& aRisk)
{
    // No risk entries leaves out both the heading and the table.
    if (aRisk.isEmpty()) return;
    aPage << QStringLiteral("<h2>Regulatory acceptable concentrations</h2>")
          << QStringLiteral("<table class=\"risk\">")
          << HeaderRow({QStringLiteral("Substance"), QStringLiteral("RAC"), QStringLiteral("Value"), QStringLiteral("PEC"),
                        QStringLiteral("PEC/RAC"), QStringLiteral("Verdict"), QStringLiteral("Source")},
                       {false, false, true, true, true, false, false})
          << QStringLiteral("<tbody>");
    for (const TReportRisk& r : aRisk)
        aPage << Row({r.Substance, r.Rac, r.Value, r.Pec, r.Ratio, r.Verdict, r.Source}, {false, false, true, true, true, false, false},
                     r.Verdict == QStringLiteral("pass") || r.Verdict == QStringLiteral("fail") ? r.Verdict : QString());
    aPage << QStringLiteral("</tbody></table>");
}
// The measures the run's drift, run-off and erosion were reduced by, each with its table and source.
void MitigationTable(QStringList& aPage, const QVector<TReportMitigation>& aMitigation)
{
    // No mitigation entries leaves out both the heading and the table.
    if (aMitigation.isEmpty()) return;
    aPage << QStringLiteral("<h2>Mitigation</h2>") << QStringLiteral("<table class=\"mitigation\">")
          << HeaderRow({QStringLiteral("Measure"), QStringLiteral("Factor"), QStringLiteral("Table"), QStringLiteral("Source")},
                       {false, false, false, false})
          << QStringLiteral("<tbody>");
    for (const TReportMitigation& m : aMitigation) aPage << Row({m.Measure, m.Factor, m.Table, m.Source}, {false, false, false, false});
    aPage << QStringLiteral("</tbody></table>");
}
}  // namespace

QStringList Page(const TSummaryReportRun& aRun, const TReportContext& aContext)
{
    const QString name = Format("%d_%s", {aRun.RunID, aRun.Caption});
    QStringList page;
    Head(page, name + QStringLiteral(" - report"));
    page << QStringLiteral("<h1>") + Esc(Format("Summary report: %s", {aRun.Caption})) + QStringLiteral("</h1>");

    // headline
    page << QStringLiteral("<div class=\"headline\">") << QStringLiteral("<table class=\"nv\">");
    page << Row({QStringLiteral("Project"), aRun.Project}, {false, false});
    page << Row({QStringLiteral("Run"), Format("%d %s", {aRun.RunID, aRun.Caption})}, {false, false});
    page << Row({QStringLiteral("Location"), aRun.Location}, {false, false});
    page << Row({QStringLiteral("Water body"), aRun.WaterBody}, {false, false});
    page << Row({QStringLiteral("Substance(s)"), aRun.Substances.join(QStringLiteral(", "))}, {false, false});
    // The status text is both the class suffix and the shown text; an empty status shows "no
    // result" with the unstyled class "status-".
    QString status = QStringLiteral("<span class=\"status-%1\">%2</span>")
                         .arg(Esc(aRun.Status), Esc(aRun.Status.isEmpty() ? QStringLiteral("no result") : aRun.Status));
    QStringList quoted;
    for (const char* kind : {"err", "wrn"}) {
        const QString file = RunFile(aRun, kind);
        if (!QFileInfo::exists(file)) continue;
        // Writes the error or warning page into the context's folder and links to it by file name,
        // which resolves only because WriteTo puts that folder next to the page.
        const QString target = FileNameOf(WriteTextPage(file, aContext));
        status += QStringLiteral(" &mdash; <a href=\"%1\">%2</a>")
                      .arg(Esc(target), qstrcmp(kind, "err") == 0 ? QStringLiteral("error file") : QStringLiteral("warning file"));
        const QStringList lines = Lines(file);
        // Quotes at most five lines of each file, the error file's lines first.
        quoted << lines.mid(0, kQuotedWarningLines);
        if (lines.size() > kQuotedWarningLines) quoted << Format("... (%d lines in all)", {static_cast<int>(lines.size())});
    }
    page << QStringLiteral("<tr><td>Status</td><td>") + status + QStringLiteral("</td></tr>") << QStringLiteral("</table>");
    if (RunStatusOf(aRun.Status) == TRunStatus::Outdated)
        page << QStringLiteral(
            "<p class=\"outofdate\">These results were calculated from other inputs than the run has now: calculate again</p>");
    if (!quoted.isEmpty()) page << QStringLiteral("<blockquote>") + Esc(quoted.join(QLatin1Char('\n'))) + QStringLiteral("</blockquote>");

    // Computed before the maxima, because the headline table and RenderSection's highlighted years
    // both use them.
    const QVector<TSubstanceHeadline> headlines = Headlines(aRun);
    // one headline: the model's global maxima of the years used, with their dates; the printed
    // rows' maxima (warming-up years included) only where the summary has none
    QVector<TSubstanceMaxima> maxima;
    QString maximaProblem;
    // A malformed maxima section does not stop the page. Its message is shown in red below the
    // table, and since maxima then stays empty, every substance falls back to its printed rows.
    try {
        maxima = TSummaryMaxima::Read(RunFile(aRun, "sum"));
    } catch (const Exception& e) {
        maximaProblem = e.Message();
    }
    QHash<QString, const TSubstanceMaxima*> global;
    // Pointers into maxima, which must not change from here on. With a duplicate name, the later
    // substance wins.
    for (const TSubstanceMaxima& m : maxima) global.insert(m.Name, &m);
    bool printedRows = false;
    if (headlines.isEmpty()) {
        page << QStringLiteral("<p class=\"note\">No concentration file of this run: no headline results.</p>");
    } else {
        page << QStringLiteral("<table class=\"maxima\">")
             << HeaderRow({QStringLiteral("Substance"), QString(), QStringLiteral("Global max."), QStringLiteral("on"),
                           QStringLiteral("Percentile year (its max.)")},
                          {false, false, true, false, true})
             << QStringLiteral("<tbody>");
        const auto when = [](const TQuantityMaxima& q) {
            return q.HasMax ? QLocale::c().toString(q.MaxDate, QStringLiteral("dd-MMM-yyyy HH:mm")) : QString();
        };
        // the year and its annual maximum in one cell, water and sediment in two rows: the
        // headline fits a printed A4 page
        const auto year = [](int aYear, double aValue) { return aYear ? QStringLiteral("%1 (%2)").arg(aYear).arg(Number(aValue)) : QString(); };
        for (const TSubstanceHeadline& h : headlines) {
            if (h.ZeroThroughout()) {
                page << QStringLiteral("<tr><td>%1</td><td colspan=\"4\">zero throughout</td></tr>").arg(Esc(h.Name));
                continue;
            }
            // The printed rows' maxima, marked with an asterisk, are the fallback. They are
            // replaced when the summary has global maxima under the same name.
            QString water = Number(h.MaxWater) + QStringLiteral(" *"), waterOn = DateText(h.MaxWaterDate);
            QString sediment = Number(h.MaxSediment) + QStringLiteral(" *"), sedimentOn = DateText(h.MaxSedimentDate);
            if (const TSubstanceMaxima* m = global.value(h.Name)) {
                // A quantity without a global maximum shows "n/a" with an empty date, not the
                // printed value.
                water = m->Water.HasMax ? Number(m->Water.Max) : QStringLiteral("n/a");
                waterOn = when(m->Water);
                sediment = m->Sediment.HasMax ? Number(m->Sediment.Max) : QStringLiteral("n/a");
                sedimentOn = when(m->Sediment);
            } else {
                printedRows = true;
            }
            page << Row({h.Name, QStringLiteral("water (µg/L)"), water, waterOn, year(h.YearWater, h.YearWaterValue)},
                        {false, false, true, false, true});
            page << Row({QString(), QStringLiteral("sediment (µg/kg)"), sediment, sedimentOn, year(h.YearSediment, h.YearSedimentValue)},
                        {false, false, true, false, true});
        }
        page << QStringLiteral("</tbody></table>");
        if (printedRows)
            page << QStringLiteral("<p class=\"note\">* the largest printed value (warming-up years included): the summary file has no "
                                   "global maxima of this substance.</p>");
    }
    if (!maximaProblem.isEmpty()) page << QStringLiteral("<p class=\"outofdate\">") + Esc(maximaProblem) + QStringLiteral("</p>");
    MaximaTable(page, maxima);
    RouteTable(page, maxima);
    // The headline box closes after the time-weighted average and route tables, so they print
    // together with the headline.
    page << QStringLiteral("</div>");
    MitigationTable(page, aRun.Mitigation);
    RiskTable(page, aRun.Risk);

    // provenance
    const TReportProvenance p = Provenance(aRun);
    page << QStringLiteral("<h2>Provenance</h2>") << QStringLiteral("<table class=\"nv\">");
    page << Row({QStringLiteral("Calculated on"), p.CalculatedOn.isEmpty() ? QStringLiteral("unknown") : p.CalculatedOn}, {false, false});
    page << Row({QStringLiteral("Model"), p.ModelLine.isEmpty() ? QStringLiteral("unknown (no log file)") : p.ModelLine}, {false, false});
    page << Row({QStringLiteral("KAVELO GUI version"), aContext.GUIVersion}, {false, false});
    page << Row({QStringLiteral("KORA version"), aContext.KORAVersion}, {false, false});
    page << Row({QStringLiteral("Input file SHA-256"), p.InputSha256.isEmpty() ? QStringLiteral("no input file") : p.InputSha256}, {false, false});
    for (const TInputRecord::TFile& file : p.RecordedFiles)
        page << Row({QStringLiteral("Read file SHA-256"),
                     file.Sha256 + QStringLiteral("  ") + file.Path +
                         (p.ChangedFiles.contains(file.Path) ? QStringLiteral(" (changed or gone since)") : QString())},
                    {false, false});
    page << Row({QStringLiteral("Report generated on"),
                 QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("dd-MMM-yyyy HH:mm:ss"))},
                {false, false});
    page << QStringLiteral("</table>");
    // Only one note is shown, in this order of priority: a changed input file, then changed files
    // the input names, then a missing record.
    if (p.InputChanged())
        page << QStringLiteral("<p class=\"outofdate\">The input file changed after the calculation: these results are out of date. "
                               "Calculate the run again.</p>");
    else if (!p.ChangedFiles.isEmpty())
        page << QStringLiteral("<p class=\"outofdate\">A file the input names for the model changed after the calculation: these results "
                               "are out of date. Calculate the run again.</p>");
    else if (p.RecordedSha256.isEmpty() && !p.InputSha256.isEmpty())
        page << QStringLiteral("<p class=\"note\">No record of the input file the results came from.</p>");

    // the summary's report sections
    const QString summaryFile = RunFile(aRun, "sum");
    // The missing summary is reported here even though the headline and maxima have already run
    // without it.
    if (!QFileInfo::exists(summaryFile)) {
        page << QStringLiteral("<p>") + Esc(Format("Summary file \"%s\" not found", {summaryFile})) + QStringLiteral("</p>");
    } else {
        const QVector<TSection> sections = Sections(Lines(summaryFile));
        if (sections.isEmpty())
            page << QStringLiteral("<p class=\"outofdate\">") +
                        Esc(Format("The summary file \"%s\" holds no report sections: the model may have stopped before writing them.",
                                   {summaryFile})) +
                        QStringLiteral("</p>");
        // The sections appear in the summary's order, each under its own heading.
        for (const TSection& s : sections) {
            page << QStringLiteral("<h2>") + Esc(s.Title) + QStringLiteral("</h2>");
            RenderSection(page, s, headlines);
        }
    }
    Tail(page);
    return page;
}

QString Write(const TSummaryReportRun& aRun, const TReportContext& aContext)
{
    // Stops with an assertion when the context has no folder, since the page path is built from
    // it.
    KAVELO_ASSERT(!aContext.TemporaryFolder.isEmpty(), QStringLiteral("TSummaryReport.Write : No folder for the page"));
    // The page's name comes from the run's number and caption, so writing the same run again
    // replaces its page.
    const QString path = WithPathDelimiter(aContext.TemporaryFolder) + RunReportBaseName(aRun.RunID, aRun.Caption) + QStringLiteral(".htm");
    WriteTo(aRun, aContext, path);
    return path;
}

void WriteTo(const TSummaryReportRun& aRun, const TReportContext& aContext, const QString& aPath)
{
    // The target is checked before anything is built or written.
    CheckOutputTarget(aPath, QStringLiteral("the page"));
    TReportContext context = aContext;
    // The linked error and warning pages go to the page's own folder, so the relative links in
    // Page resolve wherever the page is written.
    context.TemporaryFolder = QFileInfo(aPath).absolutePath();
    WritePage(aPath, Page(aRun, context));
}

}  // namespace TSummaryReport
