/*
 * Shows a run's files as pages in the HTML viewer through TfrmViewInputFile, each view made with
 * the settings' temporary folder. The input file is read from disk, or generated in memory for a
 * preview, and a missing one raises EDACStateValueError with NotPreparedText. RunStatusText picks
 * the Run Status text from whichever status file exists first.
 */
#include "TRunFileViews.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "TApplicationSettings.h"
#include "TCollectionGenerator.h"
#include "TFileReader.h"
#include "TRunFiles.h"
#include "TRunReport.h"
#include "TSaveToKaveloMFile.h"
#include "TfrmViewInputFile.h"

#include <QFileInfo>

#include <optional>

namespace TRunFileViews {

namespace {

// The context carries only the temporary folder and the viewer; version fields are left at their
// defaults.
TfrmViewInputFile View(IHTMLViewer& aViewer)
{
    TReportContext context;
    context.TemporaryFolder = TApplicationSettings::GetSingleton().TempDir();
    context.Viewer = &aViewer;
    return TfrmViewInputFile(context);
}

// A page width of 0 is passed through unchanged; only the summary file asks for SummaryPageWidth.
void ViewFile(const QString& aFile, IHTMLViewer& aViewer, int aPageWidth = 0)
{
    TfrmViewInputFile view = View(aViewer);
    view.SetFileName(aFile);
    view.LoadFromFile();
    view.ShowInBrowser(aPageWidth);
}

// The file's lines, or aEmptyText when they say nothing; none without the file.
std::optional<QString> StatusFileText(const QString& aFile, const QString& aEmptyText)
{
    if (!QFileInfo(aFile).isFile()) return std::nullopt;
    const QStringList lines = TFileReader::ReadFileAsArray(aFile, true);
    return TfrmViewInputFile::SaysNothing(lines) ? aEmptyText : lines.join(QLatin1Char('\n'));
}

}  // namespace

QString NotPreparedText(const QString& aInputFile)
{
    return Format("Input file %s has not been prepared yet. Use the Calculate button to execute the run or only to create the input file.",
                  {aInputFile});
}

void ViewInputFile(int aRunID, IHTMLViewer& aViewer)
{
    const QString file = TRunFiles::InputFile(aRunID);
    // The check comes before any view is made, so nothing is shown for an input file that was
    // never written.
    if (!QFileInfo(file).isFile()) throw EDACStateValueError(NotPreparedText(file));
    TfrmViewInputFile view = View(aViewer);
    view.SetFileName(file);
    view.AddStrings(TFileReader::ReadFileAsArray(file, true));
    view.ShowInBrowser();
}

void PreviewInputFile(int aRunID, IHTMLViewer& aViewer)
{
    // The run is looked up first, so an unknown id throws before the writer runs.
    const auto runs = TCollectionGenerator::GenRun(aRunID, false);
    if (runs->Count() == 0) throw Exception(Format("There is no run %d", {aRunID}));
    TSaveToKaveloMFile writer;
    writer.CreateInputFile(aRunID, false);
    TfrmViewInputFile view = View(aViewer);
    view.SetFileName(writer.OutputPath());
    // not the written file: its own page, which the view of the file does not replace
    view.SetPageLabel(QStringLiteral("preview"));
    view.AddStrings(writer.getInputList());
    view.ShowInBrowser();
}

void ViewSummaryFile(int aRunID, IHTMLViewer& aViewer)
{
    ViewFile(TRunFiles::SummaryFile(aRunID), aViewer, SummaryPageWidth);
}

void ViewLogFile(int aRunID, IHTMLViewer& aViewer)
{
    ViewFile(TRunFiles::LogFile(aRunID), aViewer);
}

void ViewErrorFile(int aRunID, IHTMLViewer& aViewer)
{
    ViewFile(TRunFiles::ErrorFile(aRunID), aViewer);
}

void ViewReportFile(int aRunID, IHTMLViewer& aViewer)
{
    aViewer.ViewHTMLFile(TRunReport::Write(aRunID));
}

// The error file wins even when empty, then the warning file, then the summary file. For example,
// a run with an empty error file and a summary file gets the empty-error text.
QString RunStatusText(int aRunID)
{
    if (const auto text = StatusFileText(TRunFiles::ErrorFile(aRunID),
                                         QStringLiteral("The error file is empty.\nThe run might be interrupted (e.g. ^C by the user) "
                                                        "before error message(s) could be written to the error file.")))
        return *text;
    if (const auto text = StatusFileText(TRunFiles::WarningFile(aRunID),
                                         QStringLiteral("The warning file is empty. The run might be interrupted (e.g. ^C by the user) "
                                                        "before warnings could be written to the warning file.")))
        return *text;
    if (QFileInfo(TRunFiles::SummaryFile(aRunID)).isFile()) return QStringLiteral("Results available.");
    return QStringLiteral("No error or warning file found.\nTry to calculate the run (again) first.");
}

}  // namespace TRunFileViews
