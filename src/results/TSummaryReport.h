#pragma once

#include "DateTimeUtils.h"
#include "Report.h"
#include "TInputRecord.h"

#include <QString>
#include <QStringList>
#include <QVector>

// One substance of the run against one of the project's RACs, as the page shows it.
struct TReportRisk {
    QString Substance;
    QString Rac;      // "Fish acute"
    QString Value;    // "1.5 µg/L"
    QString Pec;      // empty when the run is not judged
    QString Ratio;
    QString Verdict;  // "pass", "fail", "n/a" or the run's status
    QString Source;
};

// What the caller knows of a run from the database.
// One measure of the run's mitigation with the table its factor comes from.
struct TReportMitigation {
    QString Measure;
    QString Factor;
    QString Table;
    QString Source;
};

struct TSummaryReportRun {
    int RunID = 0;
    QString Caption;
    QString Project;
    QString Location;
    QString WaterBody;
    QStringList Substances;
    // The run's status ("Available", "Warning", "Error", ...).
    QString Status;
    // The run folder, where its files lie.
    QString RunDir;
    // Its substances judged against the project's RACs; empty when the project has none.
    QVector<TReportRisk> Risk;
    // Its buffer, nozzle class and filter strip; empty without mitigation. A mitigation that
    // cannot be resolved is one row whose Factor says why.
    QVector<TReportMitigation> Mitigation;
};

// The headline figures of one substance, from the files the graphs read and the summary.
struct TSubstanceHeadline {
    int SubstanceNo = 0;
    QString Name;
    bool HasFile = false;
    double MaxWater = 0;  // ug/L, dissolved
    TDateTime MaxWaterDate = 0;
    double MaxSediment = 0;  // ug/kg, target layer 1
    TDateTime MaxSedimentDate = 0;
    int YearWater = 0;  // the percentile (selected) years, 0 when unknown
    double YearWaterValue = 0;
    int YearSediment = 0;
    double YearSedimentValue = 0;
    bool ZeroThroughout() const { return HasFile && MaxWater == 0 && MaxSediment == 0; }
};

// Where the results came from.
struct TReportProvenance {
    QString CalculatedOn;  // from the model's log, else the summary's time
    QString ModelLine;     // the model's own first log line
    QString InputSha256;   // of the input file on disk now
    QString RecordedSha256;  // of the input file the results came from, when recorded
    QList<TInputRecord::TFile> RecordedFiles;  // the files that input named for the model, as they were read
    QStringList ChangedFiles;  // the paths of those that differ now or are gone
    bool InputChanged() const { return !RecordedSha256.isEmpty() && RecordedSha256 != InputSha256; }
};

// The summary report of a calculated run: a headline block (run, status,
// warnings, the maxima and percentile years per substance), where the results
// came from, and the report sections of the summary file as tables and text.
// The page is HTML5 in UTF-8 with a print style for A4.
namespace TSummaryReport {

QVector<TSubstanceHeadline> Headlines(const TSummaryReportRun& aRun);
TReportProvenance Provenance(const TSummaryReportRun& aRun);
// The lines of the page.
QStringList Page(const TSummaryReportRun& aRun, const TReportContext& aContext);
// A text file's lines as a page named after the file: the file name as heading and title, the text as it is;
// aPageWidth (pixels) fixes the width of the page, 0 leaves the usual one. A label ("preview") follows the
// name in the heading and in the page's own name, so that it does not replace the file's page.
QString TextPage(const QString& aFileName, const QStringList& aLines, const TReportContext& aContext, int aPageWidth = 0,
                 const QString& aLabel = QString());
// Writes the page (and the pages of the run's warning and error files it links
// to) into the context's temporary folder; answers the page's path.
QString Write(const TSummaryReportRun& aRun, const TReportContext& aContext);
// The same under another path; the linked pages go beside it.
void WriteTo(const TSummaryReportRun& aRun, const TReportContext& aContext, const QString& aPath);

}  // namespace TSummaryReport
