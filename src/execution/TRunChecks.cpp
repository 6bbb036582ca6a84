/*
 * Checks a run passes before its input file is written, and a run's status read from the files in
 * its run folder. The Tell functions only show the problem through the installed dialogs. The
 * Check functions also write it as the run's error file through WriteRunError, so ResultFromFiles
 * then gives the error status. FirstErrorLine reads that file back. CheckHighKoc gathers every
 * run's compounds of high sediment sorption into one OK/Cancel question.
 */
#include "TRunChecks.h"
#include "TRunStatus.h"

#include "AnsiText.h"
#include "CommonKORAConstants.h"
#include "DelphiFormat.h"
#include "FileUtils.h"
#include "IDialogs.h"
#include "KaveloTables.gen.h"
#include "TCollectionGenerator.h"
#include "TKORAInterface.h"
#include "THighSorption.h"
#include "TRunFiles.h"
#include "TWorkLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

using namespace CommonKORAConstants;

namespace TRunChecks {

namespace {
// line ends of these messages are written line feed first
const QString kLFCR = QStringLiteral("\n\r");

QString SubstanceCode(const QStringList& aInfo)
{
    return KORAInfoValue(aInfo, QStringLiteral("SubstanceCode"));
}

}  // namespace

QString ResultFromFiles(bool aErrorFile, bool aWarningFile, bool aSummaryFile)
{
    // An error file decides over everything. Without a summary the result is empty, even with a
    // warning file, e.g. (false, true, false) gives empty.
    if (aErrorFile) return RunStatusText(TRunStatus::Error);
    if (!aSummaryFile) return QString();
    if (aWarningFile) return RunStatusText(TRunStatus::Warning);
    return RunStatusText(TRunStatus::Available);
}

QString ResultFromFiles(qint64 aRunID)
{
    const QString dir = TRunFiles::RunDir(aRunID);
    // The run folder is looked up once, and each file name is made from it with the given
    // extension.
    const auto exists = [&](const char* aExtension) {
        return QFileInfo::exists(TRunFiles::RunFileIn(dir, aRunID, QLatin1String(aExtension)));
    };
    // the summary decides before the warning file is looked at
    if (exists(".err")) return ResultFromFiles(true, false, false);
    return ResultFromFiles(false, exists(".wrn"), exists(".sum"));
}

bool ModelStillRuns(qint64 aRunID)
{
    // A lock on the run's model lock file held by another process means a model still works on it.
    return TWorkLock::HeldByOther(TRunFiles::ModelLockFile(aRunID));
}

QString ModelStillRunsMessage(qint64 aRunID)
{
    return Format("Run %d is still being calculated by an earlier model process; it was not started again.", {aRunID});
}

void WriteRunError(qint64 aRunID, const QString& aText)
{
    const QString dir = TRunFiles::RunDir(aRunID);
    // A folder that cannot be made raises an exception. The file is written whole by
    // WriteFileAtomically, as one ANSI line with CRLF.
    if (!QDir().mkpath(dir)) throw Exception(Format("Could not create directory \"%s\"", {dir}));
    WriteFileAtomically(TRunFiles::ErrorFile(aRunID), AnsiLinesCRLF({aText}));
}

QString FirstErrorLine(qint64 aRunID)
{
    QFile file(TRunFiles::ErrorFile(aRunID));
    // An error file that cannot be opened, or does not exist, gives an empty line.
    if (!file.open(QIODevice::ReadOnly)) return QString();
    QString heading;
    while (!file.atEnd()) {
        // Lines are decoded as ANSI and trimmed, so a comment is recognised even when the "*" is
        // indented.
        const QString line = FromAnsi(file.readLine()).trimmed();
        if (line.isEmpty()) continue;
        // the model's file starts with comment lines ("* ... run 4 stopped"): its errors follow them
        if (!line.startsWith(QLatin1Char('*'))) return line;
        if (heading.isEmpty()) heading = line;
    }
    // Only comments were found: the first one, or empty when the file held only blank lines.
    return heading;
}

namespace {
QString SubstanceProblem(TdciRUNS& aRun, bool& aUnknown)
{
    // aUnknown separates a substance the plug-in does not know from one that is incomplete,
    // because TellRunSubstance shows them differently.
    aUnknown = false;
    const QString guid = aRun.SUBSTANCEGUID();
    QStringList info;
    TKORAInterface::GetSubstanceInfoListByGUID(guid, false, info);
    if (info.isEmpty()) {
        aUnknown = true;
        return Format("Substance not found: %s", {guid});
    }
    const QString yes = TKORAInterface::BooleanTrue();
    // Either attribute holding the plug-in's own true text makes the substance incomplete.
    if (KORAInfoValue(info, TKORAInterface::IncompleteAttributeName()) == yes ||
        KORAInfoValue(info, TKORAInterface::IncompleteMetabsAttributeName()) == yes)
        return Format("Substance is not complete or has invalid option(s): %s", {SubstanceCode(info)});
    return QString();
}
}  // namespace

QString SubstanceProblem(TdciRUNS& aRun)
{
    bool unknown;
    return SubstanceProblem(aRun, unknown);
}

QString CorrectionFactorProblem(TdciRUNS& aRun)
{
    // Only locked runs are checked.
    if (!aRun.LOCKED()) return QString();
    const auto location = TCollectionGenerator::GenLocation(aRun.LOCATIONID());
    const QString caption = location->Item(0)->CAPTION();
    // The check applies only when the fourth character of the location's first caption is 'S';
    // captions shorter than four characters pass.
    if (caption.size() < 4 || caption.at(3) != QLatin1Char('S')) return QString();
    TKORAEntryList waterMetabolites;
    TKORAInterface::GetMetaboliteGUIDList(aRun.SUBSTANCEGUID(), CompartmentWater, false, true, waterMetabolites);
    TdcCFMETABOLITEUPSTREAMCATCHMENT* factors = aRun.CFMETABOLITEUPSTREAMCATCHMENT();
    // The table is opened with omReplace before its rows are counted against the water
    // metabolites, e.g. 3 rows for 2 metabolites is a problem.
    factors->Open(omReplace);
    if (factors->Count() == waterMetabolites.size()) return QString();
    return QStringLiteral(
        "Number of primary watermetabolites found for the current substance differs from the number of "
        "substances found in the table with Correction Factors");
}

bool TellRunSubstance(TdciRUNS& aRun, QString& aError)
{
    bool unknown;
    aError = SubstanceProblem(aRun, unknown);
    if (aError.isEmpty()) return true;
    // An unknown substance gets the reason in a dialog; an incomplete one is shown by the plug-in.
    if (unknown)
        Dialogs().ShowError(aError);
    else
        // the plug-in tells what is missing in its own words
        TKORAInterface::ShowSubstanceErrorMessages(aRun.SUBSTANCEGUID());
    return false;
}

bool CheckRunSubstance(TdciRUNS& aRun, QString& aError)
{
    if (TellRunSubstance(aRun, aError)) return true;
    // The error file is written only after the user was told.
    WriteRunError(aRun.RUNID(), aError);
    return false;
}

bool TellCorrectionFactors(TdciRUNS& aRun, QString& aError)
{
    aError = CorrectionFactorProblem(aRun);
    if (aError.isEmpty()) return true;
    Dialogs().ShowError(aError);
    return false;
}

bool CheckCorrectionFactors(TdciRUNS& aRun, QString& aError)
{
    if (TellCorrectionFactors(aRun, aError)) return true;
    WriteRunError(aRun.RUNID(), aError);
    return false;
}

QStringList HighKocCompounds(TdciRUNS& aRun)
{
    return THighSorption::HighKocCompounds(aRun.SUBSTANCEGUID());
}

bool CheckHighKoc(const QList<TdciRUNS*>& aRuns)
{
    QString lines;
    for (TdciRUNS* run : aRuns) {
        const QStringList codes = HighKocCompounds(*run);
        if (codes.isEmpty()) continue;
        // Each run with such compounds gets a caption line and one indented line per code, each
        // ended by kLFCR.
        lines += QStringLiteral(" - ") + run->CAPTION() + QStringLiteral(" with the following Substance(s):") + kLFCR;
        for (const QString& code : codes) lines += QStringLiteral("   - ") + code + kLFCR;
    }
    // When no run has such a compound, the answer is true without asking.
    if (lines.isEmpty()) return true;
    QString text = QStringLiteral("Koc >= 30.000 L/kg: for the following Run(s) in the current project : ") + kLFCR + kLFCR + lines;
    for (const char* advice :
         {"Consider using thinner sediment segments ", "than those of the default segmentation",
          "to obtain convergence of the numerical solution", "of the mass balance equation of the sediment.",
          "For FOCUS Step 3 runs thinner segments are selected", "automatically for Koc >= 30.000 L/kg, i.e.",
          "the FOCUS_highKoc sediment segmentation is selected. ", "For FOCUS Step 4 runs it is NOT automatically selected.",
          "It is recommended to select the FOCUS_highKoc", "sediment segmentation for these Step 4 runs as well.", "",
          "See also Help section: Compounds with Koc higher than 30.000 L/kg"})
        text += kLFCR + QString::fromLatin1(advice);
    text += kLFCR + kLFCR + QStringLiteral("Continue with calculation ? ");
    // OK continues the calculation, Cancel gives false.
    return Dialogs().AskOKCancel(text, TDialogKind::Warning);
}

}  // namespace TRunChecks
