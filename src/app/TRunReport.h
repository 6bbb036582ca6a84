#pragma once

#include "Report.h"
#include "TSummaryReport.h"

// The summary report of a run of the connected database: what the report
// shows of the run from the database and the substance library, and where
// its page goes.
namespace TRunReport {

TSummaryReportRun RunOf(int aRunID);
// The temporary folder and the version texts; aViewer may be null when the page is not opened.
TReportContext Context(IHTMLViewer* aViewer = nullptr);
// Writes the run's report page, to aPath when given, else into the temporary folder, and answers its path.
QString Write(int aRunID, const QString& aPath = QString());

}  // namespace TRunReport
