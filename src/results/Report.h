#pragma once

#include "HTMLViewer.h"

#include <QString>
#include <QStringList>
#include <QVector>

// What the report pages need from the application: where pages are written
// (the temporary folder), the version texts printed on the summary report,
// and the browser.
struct TReportContext {
    QString TemporaryFolder;
    QString GUIVersion;
    QString KORAVersion;
    IHTMLViewer* Viewer = nullptr;
};

// The run whose summary report is shown.
struct TReportRun {
    int RunID = 0;
    QString Caption;      // the run's name
    QString SummaryFile;  // full path of the run's summary file
};

struct TReplaceFlags {
    bool ReplaceAll = false;
    bool IgnoreCase = false;
};

// Replaces, in turn, each of aOldPatterns by the entry of aNewPatterns at the
// same position (first occurrence only unless ReplaceAll).
QString StringReplaceMulti(const QString& aText, const QStringList& aOldPatterns, const QStringList& aNewPatterns,
                           const TReplaceFlags& aFlags);

// The page name of a run's report: "<id>_<name>" with "R1" and every character
// that a file name cannot hold (control characters too) replaced.
QString RunReportBaseName(int aRunID, const QString& aCaption);

// The lines of a summary file that its report shows: each report section (but
// "Water and mass balances") with the line before it, and after it the next
// line and two empty ones.
QStringList ExtractReportSections(const QStringList& aLines);

// Writes the summary report of a run (the report sections of its summary
// file) and opens it. Answers true.
bool ShowRunSummaryReport(const TReportRun& aRun, const TReportContext& aContext);

// Writes every line as body text into a page named after aFileName and opens it;
// aPageWidth (pixels) as for TSummaryReport::TextPage.
bool ShowMemoInBrowser(const QString& aFileName, const QStringList& aLines, const TReportContext& aContext, int aPageWidth = 0,
                       const QString& aLabel = QString());
