/*
 * Gathers a run's data into a TSummaryReportRun and turns it into a summary report page. RunOf
 * reads the run, its project, location, water body, substances, risk rows and mitigation. Page
 * returns the page as bytes, and Write writes it to a file. Context and PageFolder set where
 * temporary pages go.
 */
#include "TRunReport.h"

#include "CommonKORAConstants.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "OutputTarget.h"
#include "TApplicationSettings.h"
#include "TApplicationTexts.h"
#include "TCollectionGenerator.h"
#include "TKORAInterface.h"
#include "TMitigation.h"
#include "TRunFiles.h"
#include "TRunStatuses.h"
#include "TDACDatabase.h"
#include "TRiskMatrix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace TRunReport {

// An unknown run id throws. aStatus, when given, replaces the effective status.
TSummaryReportRun RunOf(int aRunID, const std::optional<QString>& aStatus)
{
    const auto runs = TCollectionGenerator::GenRun(aRunID, false);
    if (runs->Count() == 0) throw Exception(Format("There is no run %d", {aRunID}));
    TdciRUNS* run = runs->Item(0);
    TSummaryReportRun r;
    r.RunID = aRunID;
    r.Caption = run->CAPTION();
    // results of other inputs than the run has now are not shown as the stored status says
    r.Status = aStatus ? *aStatus : TRunStatuses::Effective(aRunID);
    r.RunDir = TRunFiles::RunDir(aRunID);
    r.Project = TCollectionGenerator::GenProject(run->PROJECTID())->Item(0)->CAPTION();
    const auto location = TCollectionGenerator::GenLocation(run->LOCATIONID());
    r.Location = location->Item(0)->CAPTION();
    r.WaterBody = TCollectionGenerator::GenWaterLayer(location->Item(0)->WATERLAYERID())->Item(0)->CAPTION();
    const QString code = TKORAInterface::GetSubstanceCodeByGUID(run->SUBSTANCEGUID());
    // The run's substance comes first, with a placeholder naming its GUID when no code is found.
    // Then come the metabolites of the soil, water and sediment compartments in that order, each
    // code once.
    r.Substances << (code.isEmpty() ? Format("unknown substance %s", {run->SUBSTANCEGUID()}) : code);
    for (const int compartment : {CommonKORAConstants::CompartmentSoil, CommonKORAConstants::CompartmentWater,
                                  CommonKORAConstants::CompartmentSediment}) {
        TKORAEntryList metabolites;
        TKORAInterface::GetMetaboliteGUIDList(run->SUBSTANCEGUID(), compartment, true, true, metabolites);
        for (const TKORAEntry& m : metabolites) {
            const QString metabolite = KORAInfoValue(m.Info, QStringLiteral("SubstanceCode"));
            if (!r.Substances.contains(metabolite)) r.Substances << metabolite;
        }
    }
    r.Risk = RiskOf(run->PROJECTID(), aRunID);
    // A failure to read the mitigation does not stop the report: it becomes one row carrying the
    // message.
    try {
        for (const TRunMitigation::TRow& m : TRunMitigation::OfRun(TDACDatabaseConnection::GetSingleton().GetDACDatabase(), aRunID).Rows())
            r.Mitigation.append({m.Measure, m.Factor, m.Table, m.Source});
    } catch (const Exception& e) {
        r.Mitigation.append({QStringLiteral("Mitigation"), e.Message(), QString(), QString()});
    }
    return r;
}

// A project without RACs gives no rows and no matrix is computed. The matrix covers only this run.
// Cells without a RAC are skipped, and PEC and ratio are filled only for a pass or fail. Numbers
// have 4 significant digits in the C locale, so 0.0123456 becomes "0.01235".
QVector<TReportRisk> RiskOf(int aProjectID, int aRunID)
{
    const QVector<TRac> racs = TRacs::OfProject(TDACDatabaseConnection::GetSingleton().GetDACDatabase(), aProjectID);
    if (racs.isEmpty()) return {};
    const TRiskMatrix matrix = TRiskMatrix::Compute(TResultTable::Rows(TResultTable::ProjectRuns(aProjectID, {aRunID})), racs);
    const auto number = [](double aValue) { return QLocale::c().toString(aValue, 'g', 4); };
    QVector<TReportRisk> risk;
    for (const TRiskRow& row : matrix.Rows)
        for (const TRiskCell& cell : row.Cells) {
            if (cell.Verdict == TRiskVerdict::NoRac) continue;
            const TRac& rac = matrix.Racs[cell.Rac];
            const bool judged = cell.Verdict == TRiskVerdict::Pass || cell.Verdict == TRiskVerdict::Fail;
            risk.append({row.Result.Substance, rac.Caption(), number(rac.Value) + QLatin1Char(' ') + rac.Unit,
                         judged ? number(cell.Pec) : QString(), judged ? number(cell.Ratio) : QString(),
                         TRiskVerdicts::Text(cell.Verdict, row.Result), rac.Source});
        }
    return risk;
}

TReportContext Context(IHTMLViewer* aViewer)
{
    TReportContext context;
    context.TemporaryFolder = PageFolder();
    context.GUIVersion = TApplicationTexts::ApplicationNameFileVersion();
    context.KORAVersion = TKORAInterface::Version();
    context.Viewer = aViewer;
    return context;
}

// The settings' temporary folder is used unless it is the program's own folder. In that case the
// "kavelo" folder under the generic cache location is used, created when missing, and a failure to
// create it throws EInOutError.
QString PageFolder()
{
    const TApplicationSettings& settings = TApplicationSettings::GetSingleton();
    const QString temporary = settings.TempDir();
    if (QDir(temporary) != QDir(settings.AppDir())) return temporary;
    // the program's folder may be an installation, and is no place for pages
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/kavelo");
    if (!QDir().mkpath(cache)) throw EInOutError(Format("Could not create directory \"%s\"", {cache}));
    return cache + QLatin1Char('/');
}

QString OutputProblem(const QString& aPath, const QString& aDatabasePath)
{
    return OutputTargetProblem(aPath, QStringLiteral("the page"), aDatabasePath);
}

// aStatus, when given, overrides the effective status shown on the page.
QByteArray Page(int aRunID, const TReportContext& aContext, const std::optional<QString>& aStatus)
{
    // the lines as the page file holds them
    return (TSummaryReport::Page(RunOf(aRunID, aStatus), aContext).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// With no path, TSummaryReport::Write chooses where the page goes and its returned path is passed
// on; otherwise the page is written to aPath and that path is returned.
QString Write(int aRunID, const QString& aPath)
{
    if (aPath.isEmpty()) return TSummaryReport::Write(RunOf(aRunID), Context());
    TSummaryReport::WriteTo(RunOf(aRunID), Context(), aPath);
    return aPath;
}

}  // namespace TRunReport
