// The runs window's mitigation: the Entries tab's view of a run's measures and the "Mitigation
// variants" command on the ticked runs.
#include "TfrmRuns.h"

#include "DelphiFormat.h"
#include "IDialogs.h"
#include "KaveloTables.gen.h"
#include "TMitigation.h"
#include "TMitigationVariants.h"
#include "TfrmMitigationVariants.h"
#include "ui_TfrmRuns.h"

#include <QGroupBox>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

// Builds the window's mitigation parts once: the command in the run-commands menu, before Select
// all, and in the grid's menu; the label on the Entries tab; and the default source of the plan, a
// modal dialog.
void TfrmRuns::BuildMitigation()
{
    actMitigationVariants = new QAction(tr("&Mitigation variants..."), this);
    actMitigationVariants->setObjectName(QStringLiteral("actMitigationVariants"));
    actMitigationVariants->setStatusTip(
        tr("New runs of the ticked runs with no-spray buffers, drift-reducing nozzles and vegetated filter strips"));
    FUi->mnuRunCommands->insertAction(FUi->actSelectAllRuns, actMitigationVariants);
    GridMenu()->addAction(actMitigationVariants);
    connect(actMitigationVariants, &QAction::triggered, this, [this] { Guarded([this] { MitigationVariants(); }); });

    auto* group = new QGroupBox(tr(" Mitigation: "), FUi->tabEntries);
    group->setObjectName(QStringLiteral("grpMitigation"));
    auto* box = new QVBoxLayout(group);
    FMitigationShown = new QLabel(group);
    FMitigationShown->setObjectName(QStringLiteral("lblMitigation"));
    FMitigationShown->setWordWrap(true);
    FMitigationShown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->addWidget(FMitigationShown);
    // first: it decides the drift and what run-off and erosion bring
    FUi->layEntries->insertWidget(0, group);

    // FMitigationSource is a replaceable function: it fills aPlan and aCalculate and returns true,
    // or returns false on a cancelled dialog, leaving both untouched. The catalogue is loaded from
    // the database each time the dialog opens.
    FMitigationSource = [this](int aRuns, int aRunoffRuns, TMitigationPlan& aPlan, bool& aCalculate) {
        TfrmMitigationVariants dialog(TMitigationCatalogue::Load(*Database()), aRuns, aRunoffRuns, this);
        if (dialog.exec() != QDialog::Accepted) return false;
        aPlan = dialog.Plan();
        aCalculate = dialog.CalculateRuns();
        return true;
    };
}

void TfrmRuns::ShowMitigation(const TdciRUNS* aRun)
{
    // Before BuildMitigation has run there is no label to fill.
    if (!FMitigationShown) return;
    QString text;
    // No run, or a run that is only an inserted row, leaves the label empty.
    if (aRun && aRun->ItemState() != isInserted) {
        try {
            const TRunMitigation m = TRunMitigation::OfRun(*Database(), aRun->RUNID());
            text = m.Any() ? m.Lines().join(QLatin1Char('\n')) : tr("None: the drift is the application scheme's, no filter strip.");
        } catch (const Exception& e) {
            // the input file refuses it with the same words
            text = e.Message();
        }
    }
    FMitigationShown->setText(text);
}

// Makes mitigation variants of the ticked saved runs, moves the ticks to the new runs and, if the
// dialog asked for it, calculates them.
void TfrmRuns::MitigationVariants()
{
    if (!SavePending()) return;
    QList<int> ticked;
    int runoff = 0;
    for (TdciRUNS* run : RunsInGridOrder())
        if (run->SELECTED() && run->ItemState() != isInserted) {
            ticked << static_cast<int>(run->RUNID());
            // runoff counts the ticked runs whose OPTLATENTRYMODEL HasRunoff accepts; the dialog
            // gets both counts, e.g. 5 ticked runs with 2 of them run-off runs.
            if (TMitigationVariants::HasRunoff(run->OPTLATENTRYMODEL())) ++runoff;
        }
    if (ticked.isEmpty()) {
        Dialogs().ShowInformation(tr("No run is ticked in the Selected column: tick the runs to make mitigation variants of."));
        return;
    }
    TMitigationPlan plan;
    bool calculate = false;
    // A cancelled dialog ends the command before anything is written.
    if (!FMitigationSource(static_cast<int>(ticked.size()), runoff, plan, calculate)) return;
    const TMitigationCreation made = TMitigationVariants::Create(*Database(), FProjectID, ticked, plan);
    QSet<qint64> madeIDs;
    for (const TMitigationVariant& v : made.Variants) madeIDs << v.RunID;
    // the new runs take the ticks, so Calculate takes them
    SetItemIDToSelect(made.Variants.isEmpty() ? QString() : QString::number(made.Variants.first().RunID));
    // Refresh comes before SaveFlags so the new runs are rows of the grid when their ticks are
    // set.
    Refresh();
    // The predicate is true only for the runs just made.
    SaveFlags([&madeIDs](const TdciRUNS& aRun) { return madeIDs.contains(aRun.RUNID()); });
    QStringList lines{Format(tr("Made %d runs; they are ticked in the Selected column in place of the runs they were made from."),
                             {made.Variants.size()})};
    lines += made.Notes;
    // The status shows only the first line, the count of runs made.
    ShowStatus(lines.first());
    // With calculation asked and at least one run made, Calculate takes over and no summary box is
    // shown.
    if (calculate && !made.Variants.isEmpty()) {
        Calculate();
        return;
    }
    Dialogs().ShowInformation(lines.join(QLatin1Char('\r')));
}
