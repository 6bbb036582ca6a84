#pragma once

#include "Report.h"
#include "TSummaryReport.h"

#include <QByteArray>

#include <optional>

// The summary report of a run of the connected database: what the report
// shows of the run from the database and the substance library, and where
// its page goes.
namespace TRunReport {

// aStatus: the status shown of the run when the caller knows it already, else it is found.
TSummaryReportRun RunOf(int aRunID, const std::optional<QString>& aStatus = std::nullopt);
// The page of a run, in memory.
QByteArray Page(int aRunID, const TReportContext& aContext, const std::optional<QString>& aStatus = std::nullopt);
// The run's substances against the RACs of its project, as its page shows them.
QVector<TReportRisk> RiskOf(int aProjectID, int aRunID);
// The temporary folder and the version texts; aViewer may be null when the page is not opened.
TReportContext Context(IHTMLViewer* aViewer = nullptr);
// Writes the run's report page, to aPath when given, else into the temporary folder, and answers its path.
QString Write(int aRunID, const QString& aPath = QString());
// Why the page may not go to aPath, empty when it may: only a regular file (not
// through a link) or a new name in a writable folder is replaced, and never the
// database aDatabasePath, whatever path names it.
QString OutputProblem(const QString& aPath, const QString& aDatabasePath);
// The folder of pages without a path: the temporary folder, or the user's cache
// folder where the temporary folder would be the program's own.
QString PageFolder();

}  // namespace TRunReport
