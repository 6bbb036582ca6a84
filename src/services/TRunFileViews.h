#pragma once

#include "HTMLViewer.h"

#include <QString>
#include <QStringList>

// What the runs window shows of a run's files: its input file (on disk or
// made afresh), its summary, log and error files and its summary report as
// pages in the browser, and the text of its Run Status tab. A file that is
// not there is refused with an EDACStateValueError the window shows.
namespace TRunFileViews {

// The page width of the summary file, whose tables are wide.
inline constexpr int SummaryPageWidth = 1200;

// The run's input file as it was written for the model.
void ViewInputFile(int aRunID, IHTMLViewer& aViewer);
// The input file the run would get now, written in memory only.
void PreviewInputFile(int aRunID, IHTMLViewer& aViewer);
void ViewSummaryFile(int aRunID, IHTMLViewer& aViewer);
void ViewLogFile(int aRunID, IHTMLViewer& aViewer);
void ViewErrorFile(int aRunID, IHTMLViewer& aViewer);
// The summary report page of the run.
void ViewReportFile(int aRunID, IHTMLViewer& aViewer);

// The text of the Run Status tab: the error file, else the warning file, else
// whether results are available, with a word for empty files.
QString RunStatusText(int aRunID);

QString NotPreparedText(const QString& aInputFile);

}  // namespace TRunFileViews
