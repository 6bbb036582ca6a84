/*
 * Builds browser pages for run results and opens them through the context's viewer. The summary
 * report copies the marked sections of a run's summary file into a TKestrelReport and saves it
 * before viewing. A plain text goes through TSummaryReport instead. The helpers make file names
 * safe and cut the sections out.
 */
#include "Report.h"

#include "DateTimeUtils.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "PathText.h"
#include "TFileReader.h"
#include "TKestrelReport.h"
#include "TSummaryReport.h"

#include <QFile>

namespace {
const QString kSectionStart = QStringLiteral("* KAVELO REPORT:");
// This shares its prefix with kSectionStart, so a line must be tested against both; sections that
// open with it are left out.
const QString kHiddenSectionStart = QStringLiteral("* KAVELO REPORT: Water and mass balances");
const QString kSectionEnd = QStringLiteral("* End of KAVELO REPORT:");

void CheckContext(const TReportContext& aContext, const char* aFunction)
{
    KAVELO_ASSERT(aContext.Viewer != nullptr, Format("%s.%s : No HTML viewer", {"Report", aFunction}));
}

// Writes the page and opens it.
void SaveAndView(TKestrelReport& aReport, const TReportContext& aContext)
{
    // The page must be on disk before the viewer opens its file.
    aReport.SaveToFile();
    aReport.ViewReport(*aContext.Viewer);
}
}  // namespace

// Pairs are applied in order to the text already changed, so a later pattern can match what an
// earlier one inserted. Empty old patterns are skipped. Without ReplaceAll, only the first match
// of each pattern changes, e.g. ":" to "_" in "a:b:c" gives "a_b:c".
QString StringReplaceMulti(const QString& aText, const QStringList& aOldPatterns, const QStringList& aNewPatterns,
                           const TReplaceFlags& aFlags)
{
    KAVELO_ASSERT(aOldPatterns.size() == aNewPatterns.size(), QStringLiteral("Pattern array lengths differ"));
    const Qt::CaseSensitivity cs = aFlags.IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString r = aText;
    for (qsizetype i = 0; i < aOldPatterns.size(); ++i) {
        if (aOldPatterns[i].isEmpty()) continue;
        if (aFlags.ReplaceAll) {
            r.replace(aOldPatterns[i], aNewPatterns[i], cs);
        } else {
            const qsizetype at = r.indexOf(aOldPatterns[i], 0, cs);
            if (at >= 0) r.replace(at, aOldPatterns[i].size(), aNewPatterns[i]);
        }
    }
    return r;
}

QString RunReportBaseName(int aRunID, const QString& aCaption)
{
    // only what a file name cannot hold: a name's own letters ("R1 stream") stay
    static const QStringList oldPatterns{"<", ">", ":", "\"", "/", "\\", "|", "?", "*"};
    static const QStringList newPatterns{"_", "_", "_", "_", "_", "_", "_", "_", "_"};
    // For example, run 3 with caption "A/B?" becomes "3_A_B_".
    QString name = StringReplaceMulti(Format("%d_%s", {aRunID, aCaption}), oldPatterns, newPatterns, TReplaceFlags{true, false});
    // a file name holds no control character (a name stored before they were refused)
    for (QChar& c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char('_');
    return name;
}

// Each kept section is copied together with the line before its start marker, which is empty when
// the section opens the file. After the end marker come the next line and two empty lines. A
// section with no end marker runs to the last line.
QStringList ExtractReportSections(const QStringList& aLines)
{
    QStringList collected;
    QString previous;
    bool inSection = false;
    for (qsizetype i = 0; i < aLines.size(); ++i) {
        const QString& line = aLines[i];
        if (!inSection) {
            if (line.startsWith(kSectionStart) && !line.startsWith(kHiddenSectionStart)) {
                collected << previous << line;
                inSection = true;
            }
        } else {
            collected << line;
            if (line.startsWith(kSectionEnd)) {
                inSection = false;
                if (i + 1 < aLines.size()) {
                    // This consumes the line after the end marker, so that line is never tested as
                    // a start marker. It then becomes "previous" for the next section.
                    collected << aLines[++i] << QString() << QString();
                }
            }
        }
        previous = aLines[i];
    }
    return collected;
}

bool ShowRunSummaryReport(const TReportRun& aRun, const TReportContext& aContext)
{
    CheckContext(aContext, "ShowRunSummaryReport");
    // The unchanged caption goes into the page title; only the file base name is made safe.
    const QString name = Format("%d_%s", {aRun.RunID, aRun.Caption});
    TKestrelReport report(RunReportBaseName(aRun.RunID, aRun.Caption), name + QStringLiteral(" - report"),
                          aContext.TemporaryFolder);
    report.AddTitle1(Format("Summary report: %s", {aRun.Caption}));
    report.AddBodyText(Format("KAVELO GUI version  : %s", {aContext.GUIVersion}));
    report.AddBodyText(Format("KORA version        : %s", {aContext.KORAVersion}));
    const QString now = DateTimeToQDateTime(Now()).toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    report.AddBodyText(Format("Report generated on : %s", {now}));
    report.AddBodyText(QString());
    report.AddBodyText(QString());
    // A missing summary file still gives a page with a message, and the call still returns true.
    if (!QFile::exists(aRun.SummaryFile)) {
        report.AddBodyText(Format("Summary file \"%s\" not found", {aRun.SummaryFile}));
    } else {
        for (const QString& line : ExtractReportSections(TFileReader::ReadFileAsArray(aRun.SummaryFile, true)))
            report.AddBodyText(line);
    }
    SaveAndView(report, aContext);
    return true;
}

bool ShowMemoInBrowser(const QString& aFileName, const QStringList& aLines, const TReportContext& aContext, int aPageWidth,
                       const QString& aLabel)
{
    CheckContext(aContext, "ShowMemoInBrowser");
    // a text keeps its columns in <pre>: no blank becomes a non-breaking space
    aContext.Viewer->ViewHTMLFile(TSummaryReport::TextPage(aFileName, aLines, aContext, aPageWidth, aLabel));
    return true;
}
