/*
 * Dialog for calculation options: execute or only write inputs, which outputs, the model's window,
 * the core count, and where to run (this computer or a Slurm cluster with partition, maximum tasks
 * and extra sbatch arguments). The constructor loads the generated form, moves the option groups
 * into a scroll area, and starts with one core offered. Each show not started by the window system
 * reloads the stored choices through TExecuteOptions::Load, and radio toggles re-run
 * UpdateEnabled. done checks the choices on OK and then saves them; Options gathers the getters
 * into a TCalculationOptions.
 */
#include "TfrmExecuteOptions.h"

#include "ui_TfrmExecuteOptions.h"

#include "DelphiFormat.h"
#include "IDialogs.h"
#include "TApplicationSettings.h"
#include "TWindowPlacement.h"

#include <QGroupBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The settings key StoreOptions falls back to when no core count is chosen.
const QString kNrOfCores = QStringLiteral("NrOfCoresOption");
}  // namespace

TfrmExecuteOptions::TfrmExecuteOptions(QWidget* aParent) : QDialog(aParent), FUi(std::make_unique<Ui::TfrmExecuteOptions>())
{
    FUi->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Runs before anything else touches layMain, since it moves the groups out of it.
    ScrollGroups();
    // One core until the caller offers more.
    SetMaxNrOfCores(1);
    // Each toggle re-evaluates which groups are enabled; a switch emits for both the old and the
    // new radio button, which only repeats the same evaluation.
    connect(FUi->rbExecute, &QRadioButton::toggled, this, &TfrmExecuteOptions::UpdateEnabled);
    connect(FUi->rbGenerateOnly, &QRadioButton::toggled, this, &TfrmExecuteOptions::UpdateEnabled);
    connect(FUi->rbThisComputer, &QRadioButton::toggled, this, &TfrmExecuteOptions::UpdateEnabled);
    connect(FUi->rbSlurmCluster, &QRadioButton::toggled, this, &TfrmExecuteOptions::UpdateEnabled);
    connect(FUi->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(FUi->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmExecuteOptions::~TfrmExecuteOptions() = default;

void TfrmExecuteOptions::ScrollGroups()
{
    // on a small screen at a large scale the groups scroll, OK and Cancel stay in sight
    auto* groups = new QWidget;
    auto* inner = new QVBoxLayout(groups);
    inner->setContentsMargins(0, 0, 0, 0);
    for (QGroupBox* g : {FUi->grpOutputOptions, FUi->grpExecutionOptions, FUi->grpWindowType, FUi->grpMultiCore, FUi->grpWhere}) {
        // Removing a group from layMain and adding it to the inner layout moves it into the
        // scrolled widget.
        FUi->layMain->removeWidget(g);
        inner->addWidget(g);
    }
    // The stretch keeps the groups at the top when the area is taller than they are.
    inner->addStretch();
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrGroups"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(groups);
    // The minimum width leaves room for the vertical scroll bar, because with the horizontal bar
    // off a wider content would otherwise be cut.
    scroll->setMinimumWidth(groups->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    // At index 0 with stretch 1, the scroll area takes the spare height, above the widgets left in
    // layMain.
    FUi->layMain->insertWidget(0, scroll, 1);
    TWindowPlacement::Attach(this, QStringLiteral("TfrmExecuteOptions"));
}

void TfrmExecuteOptions::SetMaxNrOfCores(int aMax)
{
    // a single-core machine still runs the model on its one core
    FMaxNrOfCores = std::max(1, aMax);
    // The current choice is read before clearing and kept only if it still fits. For example, 8
    // chosen with a new maximum of 4 gives index -1, so GetNrOfCores reads 0.
    const int chosen = GetNrOfCores();
    FUi->cbxNrOfCores->clear();
    for (int i = 1; i <= FMaxNrOfCores; ++i) FUi->cbxNrOfCores->addItem(QString::number(i));
    FUi->cbxNrOfCores->setCurrentIndex(chosen >= 1 && chosen <= FMaxNrOfCores ? chosen - 1 : -1);
    const QString advice = CoresAdviceText(FMaxNrOfCores);
    FUi->lblCoresAdvice->setText(advice);
    FUi->cbxNrOfCores->setToolTip(advice);
}

QString TfrmExecuteOptions::CoresAdviceText(int aMax)
{
    if (aMax <= 1) return tr("This computer has one core: the model runs on it.");
    // The middle number comes from TExecuteOptions::DefaultNrOfCores for this maximum.
    return Format(tr("This computer has %d cores. Using %d leaves one free, so the computer stays responsive while the model runs; "
                     "all %d finish a large calculation sooner."),
                  {aMax, TExecuteOptions::DefaultNrOfCores(aMax), aMax});
}

bool TfrmExecuteOptions::GetDoExecute() const
{
    return FUi->rbExecute->isChecked();
}

TOutputOption TfrmExecuteOptions::GetOutputOption() const
{
    if (FUi->rbOutputAllGraphs->isChecked()) return TOutputOption::AllGraphs;
    if (FUi->rbOutputNoGraphs->isChecked()) return TOutputOption::NoOutput;
    // Selected graphs per run whenever neither of the other two is checked.
    return TOutputOption::SelectedPerRun;
}

TWindowMode TfrmExecuteOptions::GetWindowStyleOption() const
{
    if (FUi->rbMinimized->isChecked()) return TWindowMode::wmSHOWMINIMIZED;
    if (FUi->rbNormal->isChecked()) return TWindowMode::wmNORMAL;
    // Hidden whenever neither minimized nor normal is checked.
    return TWindowMode::wmHIDE;
}

int TfrmExecuteOptions::GetNrOfCores() const
{
    // An empty selection has index -1, which reads as 0.
    return FUi->cbxNrOfCores->currentIndex() + 1;
}

TRunPlace TfrmExecuteOptions::GetRunPlace() const
{
    return FUi->rbSlurmCluster->isChecked() ? TRunPlace::SlurmCluster : TRunPlace::ThisComputer;
}

TSlurmOptions TfrmExecuteOptions::GetSlurmOptions() const
{
    TSlurmOptions slurm;
    // The partition is trimmed; the extra arguments are split by TSlurmOptions::SplitArguments.
    slurm.Partition = FUi->edtPartition->text().trimmed();
    slurm.MaxTasks = FUi->spnMaxTasks->value();
    slurm.ExtraArguments = TSlurmOptions::SplitArguments(FUi->edtSbatchOptions->text());
    return slurm;
}

TCalculationOptions TfrmExecuteOptions::Options() const
{
    TCalculationOptions options;
    options.Execute = GetDoExecute();
    options.WindowMode = GetWindowStyleOption();
    options.Cores = GetNrOfCores();
    options.OutputOption = GetOutputOption();
    options.Where = GetRunPlace();
    options.Slurm = GetSlurmOptions();
    return options;
}

QString TfrmExecuteOptions::NoCoresText(int aMax)
{
    return Format(tr("Choose the number of cores to run the model on (1 to %d)."), {aMax});
}

void TfrmExecuteOptions::showEvent(QShowEvent* aEvent)
{
    // a window restored by the window system keeps what the user chose meanwhile
    if (!aEvent->spontaneous()) ShowStoredOptions();
    QDialog::showEvent(aEvent);
}

void TfrmExecuteOptions::ShowStoredOptions()
{
    // Load is given the current maximum, so the stored count is chosen within the list
    // SetMaxNrOfCores built last.
    const TExecuteOptions stored = TExecuteOptions::Load(TApplicationSettings::GetSingleton(), FMaxNrOfCores);
    (stored.DoExecute ? FUi->rbExecute : FUi->rbGenerateOnly)->setChecked(true);
    switch (stored.OutputOption) {
    case TOutputOption::AllGraphs: FUi->rbOutputAllGraphs->setChecked(true); break;
    case TOutputOption::NoOutput: FUi->rbOutputNoGraphs->setChecked(true); break;
    case TOutputOption::SelectedPerRun: FUi->rbOutputSelectedGraphs->setChecked(true); break;
    }
    switch (stored.WindowStyle) {
    case TWindowMode::wmSHOWMINIMIZED: FUi->rbMinimized->setChecked(true); break;
    case TWindowMode::wmNORMAL: FUi->rbNormal->setChecked(true); break;
    case TWindowMode::wmHIDE: FUi->rbHidden->setChecked(true); break;
    }
    FUi->cbxNrOfCores->setCurrentIndex(stored.NrOfCores - 1);
    (stored.Where == TRunPlace::SlurmCluster ? FUi->rbSlurmCluster : FUi->rbThisComputer)->setChecked(true);
    FUi->edtPartition->setText(stored.Slurm.Partition);
    FUi->spnMaxTasks->setValue(stored.Slurm.MaxTasks);
    // one argument each, quoted where it holds a blank, as the split reads it back
    QStringList arguments;
    for (QString argument : stored.Slurm.ExtraArguments) {
        // An argument with a blank or a quote is wrapped in quotes, each inner quote written as
        // three. For example, a b becomes "a b", and x"y becomes "x"""y".
        if (argument.contains(QLatin1Char(' ')) || argument.contains(QLatin1Char('"'))) {
            argument.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
            argument = QLatin1Char('"') + argument + QLatin1Char('"');
        }
        arguments << argument;
    }
    FUi->edtSbatchOptions->setText(arguments.join(QLatin1Char(' ')));
    // setChecked on an already checked button emits no toggle, so the enabling is applied
    // explicitly.
    UpdateEnabled();
}

void TfrmExecuteOptions::UpdateEnabled()
{
    const bool execute = !FUi->rbGenerateOnly->isChecked();
    const bool cluster = FUi->rbSlurmCluster->isChecked();
    // Window type and cores matter only for executing on this computer, the place only when
    // executing; the Slurm fields follow the cluster button alone.
    FUi->grpWindowType->setEnabled(execute && !cluster);
    FUi->grpMultiCore->setEnabled(execute && !cluster);
    FUi->grpWhere->setEnabled(execute);
    for (QWidget* w : {static_cast<QWidget*>(FUi->lblPartition), static_cast<QWidget*>(FUi->edtPartition),
                       static_cast<QWidget*>(FUi->lblMaxTasks), static_cast<QWidget*>(FUi->spnMaxTasks),
                       static_cast<QWidget*>(FUi->lblSbatchOptions), static_cast<QWidget*>(FUi->edtSbatchOptions)})
        w->setEnabled(cluster);
}

void TfrmExecuteOptions::done(int aResult)
{
    // Only OK is checked; returning before QDialog::done keeps the dialog open with focus on the
    // field to correct.
    if (aResult == QDialog::Accepted) {
        const QString slurmProblem = GetSlurmOptions().Problem();
        // A Slurm problem blocks OK only when executing on the cluster.
        if (GetDoExecute() && GetRunPlace() == TRunPlace::SlurmCluster && !slurmProblem.isEmpty()) {
            Dialogs().ShowError(slurmProblem);
            FUi->edtSbatchOptions->setFocus();
            return;
        }
        if (GetDoExecute() && GetRunPlace() == TRunPlace::ThisComputer && GetNrOfCores() == 0) {
            // never a calculation on 0 cores
            Dialogs().ShowError(NoCoresText(FMaxNrOfCores));
            FUi->cbxNrOfCores->setFocus();
            return;
        }
        // Choices are saved only after both checks pass.
        StoreOptions();
    }
    QDialog::done(aResult);
}

void TfrmExecuteOptions::StoreOptions()
{
    TApplicationSettings& settings = TApplicationSettings::GetSingleton();
    TExecuteOptions chosen;
    chosen.DoExecute = GetDoExecute();
    chosen.OutputOption = GetOutputOption();
    chosen.WindowStyle = GetWindowStyleOption();
    // without a choice (only input files) the stored count stays, even one this machine cannot offer
    chosen.NrOfCores = GetNrOfCores() > 0 ? GetNrOfCores() : settings.HKCUGetInt(kNrOfCores);
    chosen.Where = GetRunPlace();
    chosen.Slurm = GetSlurmOptions();
    // Cancel never reaches this, so the stored choices stay as they were.
    chosen.Save(settings);
}
