/*
 * Runs the window of one project's runs: a browse grid of the runs over an edit form whose pages
 * bind run columns to controls, together with the commands that calculate runs, open their files
 * and reach the neighbouring editors. OpenCollection reads the project and its runs, fills the
 * window's own lookups and the substance list, and starts a background check for outdated results.
 * That check's answers are kept in FOutdated and FChecking and are shown through ShownStatus.
 * ControlsShown fills the controls from the selected run, ControlsToObject writes them back, and
 * AfterSave checks the saved run again. Most commands first call SavePending, so they act on
 * stored rows, and end with RefreshOn, which reads the runs again and selects the run that was
 * current before.
 */
#include "TfrmRuns.h"
#include "TfrmResults.h"
#include "TfrmRacs.h"

#include "CommonKORAConstants.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "ExecuteExternal.h"
#include "KaveloTables.gen.h"
#include "TApplicationSettings.h"
#include "TApplicationTexts.h"
#include "TCalculationProgress.h"
#include "TCalculationStart.h"
#include "TColumnChooser.h"
#include "TDateField.h"
#include "TExecuteOptions.h"
#include "THydrologyType.h"
#include "TModelList.h"
#include "TOutdatedCheck.h"
#include "TOutputSize.h"
#include "TRunChecks.h"
#include "TRunFileViews.h"
#include "TRunFiles.h"
#include "TRunRules.h"
#include "TRunService.h"
#include "TRunStatuses.h"
#include "TRunInputGather.h"
#include "TSubstanceChanges.h"
#include "TValueMapper.h"
#include "TfrmAbout.h"
#include "TfrmApplicationSchemes.h"
#include "TfrmCompareGraphs.h"
#include "TfrmCompareInputs.h"
#include "TfrmCFMetaboliteUpstreamCatchment.h"
#include "TfrmExecuteOptions.h"
#include "TfrmGraphsPredefinedKAVELO.h"
#include "TfrmInitialConcentrations.h"
#include "TfrmLocations.h"
#include "ui_TfrmRuns.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableView>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>

namespace {
// Builds the captions and messages handed to the TEditorWindow constructor. They are translated in
// the "TfrmRuns" context, the same context as the class's own tr() calls, and NameColumn gives the
// run column that holds a run's name.
TEditorWindow::TTexts Texts()
{
    const auto tr = [](const char* aText) { return QCoreApplication::translate("TfrmRuns", aText); };
    return {
        .Name = QStringLiteral("TfrmRuns"),
        .SingleItemCaption = tr("item of Runs"),
        .CaptionFormat = QStringLiteral("%s"),
        .UnsavedMessage = tr("Changes have not been saved to this item of Runs, save or cancel first."),
        .BrowseTitle = tr(" Runs of project "),
        .EditTitle = tr(" Edit Run "),
        .NameColumn = QStringLiteral("CAPTION"),
    };
}

// Sets a column that stays adjustable on a locked run.
void SetUnlocked(TdciRUNS& aRun, const std::function<void()>& aSetter)
{
    // Hands the setter to the run service, which decides how a locked run takes the write.
    // MapControls and ControlsToObject route their locked-run writes through here.
    TRunService::SetUnlocked(aRun, aSetter);
}

// Fills a list of a reference table's rows by caption, keyed by the row's identifier.
void FillCombo(QComboBox* aCombo, TDACDatabaseClass& aRows)
{
    // The table is closed and opened again, so each call reads its rows anew instead of keeping
    // what an earlier call read.
    if (aRows.IsOpen()) aRows.Close();
    aRows.Open(omReplace);
    // Blocks signals so that clearing and refilling do not emit currentIndexChanged to the list's
    // listeners; the current item is set later from the run.
    const QSignalBlocker block(aCombo);
    aCombo->clear();
    for (int i = 0; i < aRows.Count(); ++i)
        aCombo->addItem(aRows.Item(i)->Value(QStringLiteral("CAPTION")).toString(), aRows.Item(i)->ItemID());
}
}  // namespace

// Builds the window in a fixed order: the runs collection of the project, the grid tools, the run
// columns, and then the form pages, the actions and the mitigation controls. The window's own
// lookups are filled later in OpenCollection, not here.
TfrmRuns::TfrmRuns(TDACDatabase* aDatabase, int aProjectID, QWidget* aParent)
    : TEditorWindow(aDatabase, Texts(), aParent),
      FUi(std::make_unique<Ui::TfrmRuns>()),
      FProjectID(aProjectID),
      FService(std::make_unique<TRunService>(aDatabase, aProjectID)),
      FLocations(std::make_unique<TdcLOCATIONS>(aDatabase)),
      FPrintMethods(std::make_unique<TdcDELTIMPRN>(aDatabase)),
      FTargetLayers(std::make_unique<TdcTARGETLAYER>(aDatabase)),
      FCrops(std::make_unique<TdcFOCUSCROPS>(aDatabase))
{
    SetCollection(FService->MakeRuns());
    StackPanels();
    SetGridWidensWindow(false);  // 48 columns
    CloseButton()->hide();       // the window is left through "Projects" or "Exit"
    OfferRefresh();
    BuildGridTools();

    // The calculation asks this callback for its options. It shows the options dialog with a limit
    // of aMaxCores and returns false on Cancel, leaving aOptions untouched.
    FOptionsSource = [this](int aMaxCores, TCalculationOptions& aOptions) {
        TfrmExecuteOptions dialog(this);
        dialog.SetMaxNrOfCores(aMaxCores);
        if (dialog.exec() != QDialog::Accepted) return false;
        aOptions = dialog.Options();
        return true;
    };
    // Opens the substance plug-in's editor on a GUID. EditSubstances passes an empty GUID when the
    // list has no current substance.
    FSubstanceEditor = [](const QString& aGUID) { TKORAInterface::OpenUI(aGUID, false); };

    AddRunColumns();

    BuildControls();
    BuildActions();
    BuildMitigation();
    // Colours only the Results column, and only its cells that read the outdated text. Every other
    // cell gets an invalid QColor.
    Connector().SourceModel()->SetCellBackground([this](int aColumn, const QString& aText) {
        return aText == TRunStatuses::OutdatedText() && Connector().Model()->Column(aColumn).Header == tr("Results")
                   ? OutdatedColor()
                   : QColor();
    });
    // After each save the saved run is checked for outdated inputs, and its row and status are
    // shown again; see AfterSave.
    Connector().SetAfterSaveHandler([this](TDACDatabaseClassItem* aItem) { AfterSave(aItem); });
    // A double click toggles the run's tick for calculation. ToggleSelected acts only on the row
    // that is already selected and only when any pending edit was settled.
    connect(Grid(), &QTableView::doubleClicked, this, [this](const QModelIndex& aIndex) { Guarded([&] { ToggleSelected(aIndex); }); });
    resize(1280, 900);
}

TfrmRuns::~TfrmRuns() = default;

void TfrmRuns::BuildControls()
{
    // The designer form is set up on a widget of its own, which becomes one row of the base
    // class's edit form. The page forms of that widget then receive the bound controls through
    // SetEditForm.
    auto* pages = new QWidget(EditGroup());
    FUi->setupUi(pages);
    EditForm()->addRow(pages);
    TDACDatabase* db = Database();

    // Each Add call that follows puts its control into the form most recently given to
    // SetEditForm, so the order of these calls decides on which page each field appears.
    SetEditForm(FUi->formRunComponents);
    AddTextEdit(QStringLiteral("edtRunsCaption"), tr("Name:"), QStringLiteral("CAPTION"));
    AddTextEdit(QStringLiteral("edtRunsDescription"), tr("Description:"), QStringLiteral("DESCRIPTION"));
    SetEditForm(FUi->formScenario);
    // The lookup button beside the list opens the locations window positioned on the location the
    // run uses.
    AddLookup(QStringLiteral("cbxLocation"), tr("Location:"), QStringLiteral("LOCATIONID"), std::make_unique<TdcLOCATIONS>(db),
              QStringLiteral("CAPTION"), [this](const QString& aItemID) {
                  TfrmLocations window(Database(), this);
                  window.SetItemIDToSelect(aItemID);
                  window.exec();
              });
    {
        // the crop is no choice of this window: say where it comes from
        auto* field = new QWidget(FUi->grpScenario);
        auto* row = new QHBoxLayout(field);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(FUi->edtCrop, 1);
        // The hint is disabled so that it is drawn greyed, as a note beside the read-only crop
        // edit rather than as a control.
        auto* hint = new QLabel(tr("set by PELKA for FOCUS runs"), field);
        hint->setObjectName(QStringLiteral("lblCropHint"));
        hint->setEnabled(false);
        row->addWidget(hint);
        const QString tip = QStringLiteral(
            "A FOCUS run gets its crop from the FOCUS scenario it was made for in the scenario shell PELKA.\n"
            "A run made here has no crop (\"No crop\"): its input file names the crop no_crop, and a drainage or run-off\n"
            "run reads its entry file from the folder of \"File name:\" on the tab Entries.");
        FUi->edtCrop->setToolTip(tip);
        hint->setToolTip(tip);
        FUi->formScenario->addRow(FUi->lbl_formScenario_0, field);
    }
    SetEditForm(FUi->formPesticide);
    AddLookup(QStringLiteral("cbxApplicationScheme"), tr("Application scheme:"), QStringLiteral("APPLICATIONSCHEMEID"),
              std::make_unique<TdcAPPLICATIONSCHEMES>(db), QStringLiteral("CAPTION"), [this](const QString& aItemID) {
                  // "0" for a run without a scheme: the window then says it could not find it
                  TfrmApplicationSchemes window(Database(), aItemID.isEmpty() ? QStringLiteral("0") : aItemID, this);
                  window.exec();
              });
    SetEditForm(FUi->formInitialConditions);
    // The sediment button sits beside the water layer's edit. BuildActions connects it to the
    // initial conditions action, so both open the same window.
    QLineEdit* initial = AddNumberEdit(QStringLiteral("edtInitialConcWL"), tr("Initial concentration water layer (mg/L):"),
                                       QStringLiteral("INITIALCONCWL"));
    FInitialContentButton =
        AddButtonBeside(initial, QStringLiteral("btnInitialContentSediment"), tr("Initial content sediment..."));

    SetEditForm(FUi->formAtmosphericDeposition);
    AddNumberEdit(QStringLiteral("edtFraAtmDepCum24h"), tr("Cumulative fraction atmospheric deposition in 24 hours (-):"),
                  QStringLiteral("FRAATMDEPCUM24H"));
    AddNumberEdit(QStringLiteral("edtXCrpWatSysTop"), tr("Distance between crop and top of waterbody:"),
                  QStringLiteral("XCRPWATSYSTTOP"));
    SetEditForm(FUi->formDrainageRunoff);
    AddLookup(QStringLiteral("cbxLateralEntryType"), tr("Type:"), QStringLiteral("LATERALENTRYTYPEID"),
              std::make_unique<TdcLATERALENTRYTYPE>(db), QStringLiteral("CAPTION"));
    AddLookup(QStringLiteral("cbxLateralEntryModel"), tr("Model:"), QStringLiteral("OPTLATENTRYMODEL"),
              std::make_unique<TdcLATERALENTRYMODEL>(db), QStringLiteral("CAPTION"));
    QLineEdit* file = AddTextEdit(QStringLiteral("edtLatEntryFile"), tr("File name:"), QStringLiteral("LATENTRYFILE"));
    // The "..." button only writes the chosen path into the edit (ChooseLateralEntryFile), not
    // into the run. From there it goes the way a typed path would.
    FLatEntryFileButton = AddButtonBeside(file, QStringLiteral("btnLatEntryFile"), QStringLiteral("..."));
    connect(FLatEntryFileButton, &QPushButton::clicked, this, [this] { Guarded([this] { ChooseLateralEntryFile(); }); });
    AddLookup(QStringLiteral("cbxLoadingHourDay"), tr("Loading fluxes:"), QStringLiteral("OPTLOADINGHOURDAY"),
              std::make_unique<TdcLOADINGHOURDAY>(db), QStringLiteral("CAPTION"));
    AddNumberEdit(QStringLiteral("edtThicknessSedEroAdded"),
                  tr("Thickness sediment layer,\nto which mass sorbed to eroded soil is added (m):"),
                  QStringLiteral("THICKNESSSEDEROADDED"));
    SetEditForm(FUi->formAllEntries);
    AddNumberEdit(QStringLiteral("edtStartDistanceEntries"), tr("Start position (m):"), QStringLiteral("STARTDISTANCEENTRIES"));
    AddNumberEdit(QStringLiteral("edtEndDistanceEntries"), tr("End position (m):"), QStringLiteral("ENDDISTANCEENTRIES"));
    SetEditForm(FUi->formUpstreamCatchment);
    AddNumberEdit(QStringLiteral("edtRatioUpstreamBound"), tr("Ratio of upstream catchment treated (0 - 1):"),
                  QStringLiteral("RATIOUPSTREAMBOUND"));
    // The CF button is bound to no column: BuildActions connects it to the correction factors
    // window, and ShowCorrectionFactorsButton enables it per run.
    FCFButton = new QPushButton(QStringLiteral("CF"), FUi->grpUpstreamCatchment);
    FCFButton->setObjectName(QStringLiteral("btnCF"));
    FCFButton->setAutoDefault(false);
    FCFButton->setToolTip(tr("Only for primary water metabolites from parent in stream"));
    FCFButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    FUi->formUpstreamCatchment->addRow(tr("Correction Factor metabolite formation in upstream catchment:"), FCFButton);
    SetEditForm(FUi->formRunoff);
    AddNumberEdit(QStringLiteral("edtRatioInfiltration"), tr("Fraction infiltrating, draining to waterbody (0-1):"),
                  QStringLiteral("RATIOINFILTRATION"));

    SetEditForm(FUi->formCalculationTimeSteps);
    AddNumberEdit(QStringLiteral("edtTimeStepHydrology"), tr("Hydrology time step (s):"), QStringLiteral("TIMESTEPHYDROLOGY"));
    AddLookup(QStringLiteral("cbxOptTimStp"), tr("Fate simulation time step option:"), QStringLiteral("OPTTIMSTP"),
              std::make_unique<TdcTIMSTP>(db), QStringLiteral("CAPTION"));
    SetEditForm(FUi->formSimulationPeriod);
    AddIntegerEdit(QStringLiteral("edtInitYears"), tr("Warm-up period [y]:"), QStringLiteral("INITYEARS"));
    AddLookup(QStringLiteral("cbxOptSimHydrology"), tr("Run option:"), QStringLiteral("OPTSIMHYDROLOGY"),
              std::make_unique<TdcHYDROLOGYOPTIONS>(db), QStringLiteral("CAPTION"));
    SetEditForm(nullptr);

    // the window's own controls: a change goes through the binding like any other
    const auto changed = [this] { Guarded([this] { Connector().ControlChangeEventHandler(); }); };
    // the second target layer's edit and list follow its tick before the change goes into the run
    connect(FUi->chkOptThicknessSedimentOutput2, &QCheckBox::toggled, this, [this](bool aTicked) { SecondTargetLayerToggled(aTicked); });
    // MapControls makes FMapper, so it must run before ConnectChanges is called on it.
    MapControls();
    FMapper->ConnectChanges(this, changed);
    // The substance list, the time pickers and the date fields are outside the mapper.
    // ControlsToObject writes them itself, so only their change notice is connected here.
    connect(FUi->cbxSubstance, &QComboBox::currentIndexChanged, this, changed);
    for (QDateTimeEdit* picker : std::initializer_list<QDateTimeEdit*>{FUi->tmpStartTime, FUi->tmpEndTime})
        connect(picker, &QDateTimeEdit::dateTimeChanged, this, changed);
    // a typed date counts once it is complete: an impossible one is refused, naming the field
    for (TDateField* date : {FUi->dtpStartDate, FUi->dtpEndDate}) connect(date, &TDateField::dateChanged, this, changed);
    FUi->dtpStartDate->SetCaption(tr("Begin date simulation"));
    FUi->dtpEndDate->SetCaption(tr("End date simulation"));
    {
        // what the choices cost on disk, told as they change
        FExpectedOutput = new QLabel(FUi->grpOutputFiles->parentWidget());
        FExpectedOutput->setObjectName(QStringLiteral("lblExpectedOutput"));
        FExpectedOutput->setToolTip(tr("Estimated from the simulation period, the print time step, the output files ticked and the "
                                       "compounds of the substance; \"Output for all graphs\" or \"No output for graphs\" of the "
                                       "run options overrides the ticks"));
        // The label is placed right after the output files group only when the group's parent has
        // a box layout. Otherwise it stays a child widget without a place in a layout.
        auto* layout = qobject_cast<QBoxLayout*>(FUi->grpOutputFiles->parentWidget()->layout());
        if (layout) layout->insertWidget(layout->indexOf(FUi->grpOutputFiles) + 1, FExpectedOutput);
        // The ticks, the print method, the print step and both dates each trigger a new estimate.
        // ShowExpectedOutput reads the controls and not the stored run, so the estimate follows
        // edits that are not yet saved.
        const auto update = [this] { ShowExpectedOutput(); };
        for (QCheckBox* box : {FUi->chkConcentrationsTgt, FUi->chkMassBalWaterLayer, FUi->chkMassBalSediment, FUi->chkDistribution,
                               FUi->chkHydrology, FUi->chkLateralFluxes, FUi->chkOptThicknessSedimentOutput2})
            connect(box, &QCheckBox::toggled, this, update);
        connect(FUi->cbxPrintMethod, &QComboBox::currentIndexChanged, this, update);
        connect(FUi->edtTimeStepOutput, &QLineEdit::textChanged, this, update);
        for (TDateField* date : {FUi->dtpStartDate, FUi->dtpEndDate}) connect(date, &TDateField::dateChanged, this, update);
    }
    // The range tips look up the bound number controls, so this call has to come after all the Add
    // calls above.
    SetRangeTips();
    SetTabOrder();
    // The window's own controls that stay adjustable on a locked run. The second layer's thickness
    // and target layer are not in the list; SecondTargetLayerToggled opens them according to the
    // tick.
    FLockedEditable = {FUi->edtTimStpWat,
                       FUi->edtTimeStepSediment,
                       FUi->edtTimeStepOutput,
                       FUi->edtThicknessSedimentOutput1,
                       FUi->chkRelaxWaterLayer,
                       FUi->chkRelaxSediment,
                       FUi->chkConcentrationsTgt,
                       FUi->chkMassBalWaterLayer,
                       FUi->chkMassBalSediment,
                       FUi->chkDistribution,
                       FUi->chkHydrology,
                       FUi->chkLateralFluxes,
                       FUi->chkOptThicknessSedimentOutput2,
                       FUi->cbxPrintMethod};
}

void TfrmRuns::MapControls()
{
    using TKind = TValueMapper::TKind;
    // The mapper works over the connector's controls, so its mappings share the binding's view of
    // which run is shown and whether editing is on.
    FMapper = std::make_unique<TValueMapper>(Connector().Controls());
    TValueMapper& m = *FMapper;
    // the settings a standard scenario run keeps adjustable: written past its lock
    const auto adjustable = [](TDACDatabaseClassItem&) { return true; };
    // Allows the edit only while the run has the second target layer switched on.
    const auto second = [](TDACDatabaseClassItem& aRow) { return static_cast<TdciRUNS&>(aRow).OPTTHICKNESSSEDIMENTOUTPUT2(); };
    const auto unlocked = [](TDACDatabaseClassItem& aRow, const QString& aColumn, const QVariant& aValue) {
        auto& run = static_cast<TdciRUNS&>(aRow);
        SetUnlocked(run, [&] { run.SetValue(aColumn, aValue); });
    };
    // Only a line edit takes a value kind. The if constexpr chooses the AddMapping overload from
    // the control's type, so a combo box or check box gets the default mapping. Every setting is
    // editable on any run and is written through SetUnlocked.
    const auto setting = [&](auto* aControl, const char* aColumn, TKind aKind = TKind::Text) -> TValueMapper::TMapping& {
        TValueMapper::TMapping* mapping = nullptr;
        if constexpr (std::is_same_v<decltype(aControl), QLineEdit*>)
            mapping = &m.AddMapping(aControl, QLatin1String(aColumn), aKind);
        else
            mapping = &m.AddMapping(aControl, QLatin1String(aColumn));
        return mapping->EditableWhen(adjustable).WriteThrough(unlocked);
    };
    // written in this order, the comment first
    m.AddMapping(FUi->memComment, QStringLiteral("COMMENT"));
    setting(FUi->edtTimStpWat, "TIMSTPWAT", TKind::Real);
    setting(FUi->edtTimeStepSediment, "TIMESTEPSEDIMENT", TKind::Real);
    setting(FUi->edtTimeStepOutput, "TIMESTEPOUTPUT", TKind::Integer);
    setting(FUi->cbxPrintMethod, "OPTDELTIMPRN");
    setting(FUi->edtThicknessSedimentOutput1, "THICKNESSSEDIMENTOUTPUT1", TKind::Real);
    setting(FUi->chkOptThicknessSedimentOutput2, "OPTTHICKNESSSEDIMENTOUTPUT2");
    // The second thickness is written only while its tick in the window is on, whatever the stored
    // run says. Unticking and saving therefore leaves the stored thickness as it was.
    setting(FUi->edtThicknessSedimentOutput2, "THICKNESSSEDIMENTOUTPUT2", TKind::Real).EditableWhen(second).WrittenWhen([this](TDACDatabaseClassItem&) {
        return FUi->chkOptThicknessSedimentOutput2->isChecked();
    });
    setting(FUi->cbxTargetLayer, "OPTTARGETLAYER").EditableWhen(second);
    for (const auto& [box, column] : std::initializer_list<std::pair<QCheckBox*, const char*>>{
             {FUi->chkRelaxWaterLayer, "RELAXWATERLAYER"},
             {FUi->chkRelaxSediment, "RELAXSEDIMENT"},
             {FUi->chkConcentrationsTgt, "CONCENTRATIONSTGT"},
             {FUi->chkMassBalWaterLayer, "MASSBALWATERLAYER"},
             {FUi->chkMassBalSediment, "MASSBALSEDIMENT"},
             {FUi->chkDistribution, "DISTRIBUTION"},
             {FUi->chkHydrology, "HYDROLOGY"},
             {FUi->chkLateralFluxes, "LATERALFLUXES"}})
        setting(box, column);
    // a new run has no identifier yet
    m.AddMapping(FUi->edtRunID, QStringLiteral("RUNID")).ReadOnly([](TDACDatabaseClassItem& aRow, const QVariant&) {
        return aRow.ItemState() != isInserted ? QString::number(static_cast<TdciRUNS&>(aRow).RUNID()) : QString();
    });
    // The creation and modification moments are only shown, never edited. They are formatted by
    // DateTimeText with its second argument true.
    const auto moment = [](TDACDatabaseClassItem&, const QVariant& aValue) { return DateTimeText(aValue, true); };
    m.AddMapping(FUi->edtCreationDate, QStringLiteral("CREATIONDATE")).ReadOnly(moment);
    m.AddMapping(FUi->edtModificationDate, QStringLiteral("MODIFICATIONDATE")).ReadOnly(moment);
}

QWidget* TfrmRuns::NumberControl(const QString& aColumn) const
{
    // Maps the window's own number edits, which are not bound controls. Any other column goes to
    // the binding's control, and the result is null when neither has one.
    const QHash<QString, QWidget*> own{{QStringLiteral("TIMSTPWAT"), FUi->edtTimStpWat},
                                       {QStringLiteral("TIMESTEPSEDIMENT"), FUi->edtTimeStepSediment},
                                       {QStringLiteral("THICKNESSSEDIMENTOUTPUT1"), FUi->edtThicknessSedimentOutput1},
                                       {QStringLiteral("THICKNESSSEDIMENTOUTPUT2"), FUi->edtThicknessSedimentOutput2}};
    QWidget* control = own.value(aColumn, nullptr);
    return control ? control : BoundControl(aColumn);
}

// Runs after a save was refused. It takes the first range column whose value is outside its range
// and has a control, brings that control's page forward, focuses the control and names it on the
// status line. It then stops, so only one field is named.
void TfrmRuns::SaveRefused(TDACDatabaseClassItem* aItem)
{
    // the refusal names the rule; the status line names the field and shows it
    auto* run = static_cast<TdciRUNS*>(aItem);
    for (const TRunValueRange& range : RunValueRanges()) {
        const QVariant value = run->Value(range.Column);
        // An empty value is skipped, and the second thickness counts only while the run has the
        // second layer switched on.
        if (!value.isValid() || (range.Column == QLatin1String("THICKNESSSEDIMENTOUTPUT2") && !run->OPTTHICKNESSSEDIMENTOUTPUT2()))
            continue;
        const double v = value.toDouble();
        QWidget* control = NumberControl(range.Column);
        // For example, with Low 0 and High 1 a value of 1.5 is named, and 1 passes. An
        // out-of-range value without a control is passed over and the next range is tried.
        if ((v >= range.Low && v <= range.High) || !control) continue;
        // Walks up from the control to the page of pgcRuns that holds it, so a control on a hidden
        // tab is shown before it takes focus.
        for (QWidget* w = control; w; w = w->parentWidget())
            if (FUi->pgcRuns->indexOf(w) >= 0) FUi->pgcRuns->setCurrentWidget(w);
        control->setFocus();
        ShowStatus(FieldLabel(control) + Format(tr(": %s is out of range. %s."), {NumberText(value), range.Tip()}));
        return;
    }
}

void TfrmRuns::SetRangeTips()
{
    for (const TRunValueRange& range : RunValueRanges())
        if (QWidget* control = NumberControl(range.Column)) control->setToolTip(range.Tip());
    FUi->edtTimeStepOutput->setToolTip(tr("Every how many output time steps a line is printed: a whole number from 1"));
    // These two edits are found by the object names given in BuildControls, so those names must
    // stay as they are written there.
    findChild<QLineEdit*>(QStringLiteral("edtInitYears"))
        ->setToolTip(tr("Years simulated before the period: a whole number from 0"));
    findChild<QLineEdit*>(QStringLiteral("edtInitialConcWL"))->setToolTip(tr("In mg/L, from 0"));
}

void TfrmRuns::SetTabOrder()
{
    // the pages' own controls were made before the bound ones: Tab follows the page from top to bottom
    const QList<QWidget*> order{findChild<QWidget*>(QStringLiteral("edtRunsCaption")),
                                findChild<QWidget*>(QStringLiteral("edtRunsDescription")),
                                findChild<QWidget*>(QStringLiteral("cbxLocation")),
                                findChild<QWidget*>(QStringLiteral("cbxLocationLookup")),
                                FUi->edtCrop,
                                FUi->cbxSubstance,
                                FUi->btnSubstance,
                                findChild<QWidget*>(QStringLiteral("cbxApplicationScheme")),
                                findChild<QWidget*>(QStringLiteral("cbxApplicationSchemeLookup")),
                                findChild<QWidget*>(QStringLiteral("edtInitialConcWL")),
                                FInitialContentButton};
    // StrongFocus lets the substance button take focus by Tab as well as by click, so the chain
    // below can pass through it.
    FUi->btnSubstance->setFocusPolicy(Qt::StrongFocus);
    // Links each listed widget to the next one, so Tab follows the list from the name down to the
    // initial content button.
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

QString TfrmRuns::PositionText()
{
    // A stopped or stopping binding, or a grid without rows, reads "No runs".
    if (Connector().State() == gsStopped || Connector().State() == gsStopping || !Connector().GridHasData())
        return tr("No runs");
    int selected = 0;
    // Ticks are counted over every item of the collection, including runs the filter hides; the
    // position and the row count come from the binding. Example: "Run 3 of 12, 2 selected for
    // calculation".
    for (int i = 0; i < Collection().Count(); ++i)
        if (static_cast<TdciRUNS*>(Collection().Item(i))->SELECTED()) ++selected;
    return Format(tr("Run %d of %d, %d selected for calculation"), {Connector().SelectedRowIndex(), Connector().RowCount(), selected});
}

void TfrmRuns::BuildActions()
{
    // the commands, their tool bar and menus are the form's; the window takes them over
    for (auto [field, action] : std::initializer_list<std::pair<QAction**, QAction*>>{
             {&actCalculate, FUi->actCalculate},
             {&actPreviewInputFile, FUi->actPreviewInputFile},
             {&actViewInputFile, FUi->actViewInputFile},
             {&actReportFile, FUi->actReportFile},
             {&actSummaryFile, FUi->actSummaryFile},
             {&actLogFile, FUi->actLogFile},
             {&actErrorFile, FUi->actErrorFile},
             {&actSelectAllRuns, FUi->actSelectAllRuns},
             {&actDeselectAllRuns, FUi->actDeselectAllRuns},
             {&actSelectFailedRuns, FUi->actSelectFailedRuns},
             {&actDeleteOutput, FUi->actDeleteOutput},
             {&actSubstance, FUi->actSubstance},
             {&actScenarios, FUi->actScenarios},
             {&actApplicationSchemes, FUi->actApplicationSchemes},
             {&actInitialConditions, FUi->actInitialConditions},
             {&actGraphs, FUi->actGraphs},
             {&actResults, FUi->actResults},
             {&actCompareGraphs, FUi->actCompareGraphs},
             {&actCompareInputs, FUi->actCompareInputs},
             {&actProjects, FUi->actProjects},
             {&actExit, FUi->actExit},
             {&actExportBundle, FUi->actExportBundle},
             {&actVerifyBundle, FUi->actVerifyBundle},
             {&actUserGuide, FUi->actUserGuide},
             {&actAddendum, FUi->actAddendum},
             {&actModelWebPage, FUi->actModelWebPage},
             {&actWhatsNew, FUi->actWhatsNew},
             {&actAbout, FUi->actAbout}})
        *field = action;
    // The window's layout is taken as a QVBoxLayout. The form's tool bar goes first and the
    // progress panel second, above the panels made earlier.
    auto* box = static_cast<QVBoxLayout*>(layout());
    box->insertWidget(0, FUi->tlbRuns);
    FToolbar = FUi->tlbRuns;
    // shown only while a calculation runs
    FProgress = new TCalculationProgress(this);
    FProgress->setObjectName(QStringLiteral("pnlProgress"));
    box->insertWidget(1, FProgress);
    box->setMenuBar(FUi->mnuRuns);
    FMenuBar = FUi->mnuRuns;
    FUi->mnuEdit->addAction(actFind);
    // These four commands work on the runs' ticks or their output files, so the grid's context
    // menu offers them as well.
    for (QAction* a : {actSelectAllRuns, actDeselectAllRuns, actSelectFailedRuns, actDeleteOutput}) GridMenu()->addAction(a);

    connect(actCalculate, &QAction::triggered, this, [this] { Guarded([this] { Calculate(); }); });
    connect(actSelectAllRuns, &QAction::triggered, this, [this] { Guarded([this] { SelectAllRuns(true); }); });
    connect(actDeselectAllRuns, &QAction::triggered, this, [this] { Guarded([this] { SelectAllRuns(false); }); });
    connect(actSelectFailedRuns, &QAction::triggered, this, [this] { Guarded([this] { SelectFailedRuns(); }); });
    connect(actDeleteOutput, &QAction::triggered, this, [this] { Guarded([this] { DeleteOutputOfSelectedRuns(); }); });
    connect(actSubstance, &QAction::triggered, this, [this] { Guarded([this] { EditSubstances(); }); });
    // The substance button and the menu command take one path, through the action's trigger.
    connect(FUi->btnSubstance, &QToolButton::clicked, actSubstance, &QAction::trigger);
    connect(actScenarios, &QAction::triggered, this, [this] { Guarded([this] { OpenLocations(); }); });
    // Connects an action to one of the run file views. The view works on the stored selected run,
    // shows a wait cursor that the scope guard restores even when the view throws, and reports the
    // outcome on the status line. A failure is rethrown after its message so that Guarded handles
    // it.
    const auto fileView = [this](QAction* aAction, void (*aView)(int, IHTMLViewer&), const char* aWhat) {
        connect(aAction, &QAction::triggered, this, [this, aView, aWhat] {
            Guarded([this, aView, aWhat] {
                TdciRUNS* run = StoredSelectedRun();
                if (!run) return;
                const int id = static_cast<int>(run->RUNID());
                // a report takes a moment to write: say so while it does
                ShowStatus(Format(tr("Opening the %s of run %d..."), {tr(aWhat), id}));
                // Repaints the status bar at once, so the "Opening" message appears before the
                // view keeps the window busy.
                StatusBar()->repaint();
                QApplication::setOverrideCursor(Qt::WaitCursor);
                auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
                try {
                    aView(id, *FViewer);
                } catch (...) {
                    ShowStatus(Format(tr("The %s of run %d could not be opened."), {tr(aWhat), id}));
                    throw;
                }
                ShowStatus(Format(tr("Opened the %s of run %d in the browser."), {tr(aWhat), id}));
            });
        });
    };
    fileView(actViewInputFile, &TRunFileViews::ViewInputFile, "input file");
    fileView(actReportFile, &TRunFileViews::ViewReportFile, "report");
    fileView(actSummaryFile, &TRunFileViews::ViewSummaryFile, "summary file");
    fileView(actLogFile, &TRunFileViews::ViewLogFile, "log file");
    fileView(actErrorFile, &TRunFileViews::ViewErrorFile, "error file");
    connect(actResults, &QAction::triggered, this, [this] { Guarded([this] { OpenResults(); }); });
    // The RACs command is made here and not in the form. It is placed in front of Compare inputs
    // in the View menu.
    actRacs = new QAction(tr("R&ACs..."), this);
    actRacs->setObjectName(QStringLiteral("actRacs"));
    actRacs->setToolTip(tr("The regulatory acceptable concentrations the Results window judges the runs against"));
    // right below Results
    FUi->mnuView->insertAction(FUi->actCompareInputs, actRacs);
    connect(actRacs, &QAction::triggered, this, [this] { Guarded([this] { OpenRacs(); }); });
    connect(actPreviewInputFile, &QAction::triggered, this, [this] { Guarded([this] { PreviewInputFile(); }); });
    connect(actApplicationSchemes, &QAction::triggered, this, [this] { Guarded([this] { OpenApplicationSchemes(); }); });
    connect(actInitialConditions, &QAction::triggered, this, [this] { Guarded([this] { OpenInitialConcentrations(); }); });
    // The initial content button beside the water layer's edit opens the same window as the
    // Initial conditions command.
    connect(FInitialContentButton, &QPushButton::clicked, actInitialConditions, &QAction::trigger);
    connect(FCFButton, &QPushButton::clicked, this, [this] { Guarded([this] { OpenCorrectionFactors(); }); });
    connect(actGraphs, &QAction::triggered, this, [this] { Guarded([this] { OpenGraphs(); }); });
    connect(actCompareGraphs, &QAction::triggered, this, [this] { Guarded([this] { CompareGraphs(); }); });
    connect(actCompareInputs, &QAction::triggered, this, [this] { Guarded([this] { CompareInputs(); }); });
    connect(actProjects, &QAction::triggered, this, [this] { Guarded([this] { GoBackToProjects(); }); });
    connect(actExit, &QAction::triggered, this, [this] { Guarded([this] { done(QDialog::Rejected); }); });
    connect(actExportBundle, &QAction::triggered, this, [this] { Guarded([this] { ExportBundle(); }); });
    connect(actVerifyBundle, &QAction::triggered, this, [this] { Guarded([this] { VerifyBundle(); }); });
    // the documents are configured beside the projects window's ones (ini section "Help")
    const auto document = [this](QAction* aAction, const QString& (TApplicationSettings::*aURL)() const) {
        connect(aAction, &QAction::triggered, this,
                [this, aURL] { Guarded([this, aURL] { FViewer->ViewURL((TApplicationSettings::GetSingleton().*aURL)()); }); });
    };
    document(actUserGuide, &TApplicationSettings::HelpManualURL);
    document(actAddendum, &TApplicationSettings::AddendumURL);
    document(actModelWebPage, &TApplicationSettings::ModelWebPageURL);
    // a document without a page is left out rather than opening an address that is not there
    actAddendum->setVisible(!TApplicationSettings::GetSingleton().AddendumURL().isEmpty());
    actModelWebPage->setVisible(!TApplicationSettings::GetSingleton().ModelWebPageURL().isEmpty());
    // The user guide and the release notes are always shown; only the addendum and the model page
    // depend on their settings.
    document(actWhatsNew, &TApplicationSettings::ReleaseNotesURL);
    connect(actAbout, &QAction::triggered, this, [this] {
        Guarded([this] {
            // The About window is given the program folder and the path of the database this
            // window works on.
            TfrmAbout about(TApplicationSettings::GetSingleton().ProgramDir(), Database()->DBPath(), this);
            about.exec();
        });
    });
}

// --- data ---

void TfrmRuns::OpenCollection()
{
    // The scope guard restores the cursor even when reading the project or its runs throws.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The project is read first. Its lock decides whether the runs' object list is locked and
    // whether the correction factors are synced afterwards.
    FService->ReadProject();
    const TdciPROJECTS& project = FService->Project();
    FProjectLocked = project.LOCKED();
    SetBrowseTitle(tr(" Runs of project ") + project.CAPTION() + QStringLiteral(" "));
    // which project, also in the task bar
    if (!Calculating()) setWindowTitle(TApplicationTexts::ApplicationNameVersion() + QStringLiteral(" - ") + project.CAPTION());
    Collection().SetObjectListLocked(FProjectLocked);
    // The runs must be open before the results and the outdated check are refreshed;
    // RefreshOutdated does nothing on a closed collection.
    Collection().Open(omReplace);
    FillOwnLookups();
    FillSubstanceList();
    RefreshRunResults();
    RefreshOutdated();
    // the factors are not shown: they follow the substances once the runs are on screen
    if (!FProjectLocked && !FSyncPending) {
        // FSyncPending keeps repeated opens from queuing more than one sync. The queued call runs
        // from the event loop, after this open has returned.
        FSyncPending = true;
        QMetaObject::invokeMethod(
            this, [this] { Guarded([this] { SyncAllCorrectionFactors(); }); }, Qt::QueuedConnection);
    }
}

void TfrmRuns::FillOwnLookups()
{
    // The print method and target layer lists are refilled here. Locations and crops are only
    // opened again, for LocationCaption and ControlsShown to look up captions.
    FillCombo(FUi->cbxPrintMethod, *FPrintMethods);
    FillCombo(FUi->cbxTargetLayer, *FTargetLayers);
    if (FLocations->IsOpen()) FLocations->Close();
    FLocations->Open(omReplace);
    if (FCrops->IsOpen()) FCrops->Close();
    FCrops->Open(omReplace);
}

void TfrmRuns::FillSubstanceList()
{
    TKORAEntryList entries;
    TKORAInterface::GetSubstancesGUIDList(true, true, entries);
    const QString incomplete = TKORAInterface::IncompleteAttributeName();
    QList<TSubstance> complete, incompletes;
    for (const TKORAEntry& e : entries) {
        // A substance counts as complete unless the plug-in's incomplete attribute reads true.
        TSubstance s{e.GUID, KORAInfoValue(e.Info, QStringLiteral("SubstanceCode")),
                     !TKORAInterface::StrToBoolean(KORAInfoValue(e.Info, incomplete)), e.Info};
        (s.Complete ? complete : incompletes) << s;
    }
    // Complete substances come first and incomplete ones after, each group in the plug-in's order.
    // FSubstanceIndex maps a GUID to its position in this list, which is also its index in the
    // combo box because both are filled from the same list.
    FSubstances = complete + incompletes;
    FSubstanceIndex.clear();
    // No change signal while the list is refilled; ControlsShown sets the current item from the
    // run.
    const QSignalBlocker block(FUi->cbxSubstance);
    FUi->cbxSubstance->clear();
    for (int i = 0; i < FSubstances.size(); ++i) {
        FSubstanceIndex.insert(FSubstances[i].GUID, i);
        FUi->cbxSubstance->addItem(FSubstances[i].Caption(), FSubstances[i].GUID);
    }
}

QString TfrmRuns::SubstanceCode(const QString& aGUID) const
{
    const auto it = FSubstanceIndex.constFind(aGUID);
    // A GUID that is not in the list gives the unknown-substance text instead of a code.
    return it == FSubstanceIndex.constEnd() ? UnknownSubstanceText() : FSubstances[*it].Code;
}

QString TfrmRuns::LocationCaption(int aLocationID) const
{
    // A null location or a closed locations table gives an empty caption, as does an id that is
    // not found.
    if (aLocationID == NullInteger || !FLocations->IsOpen()) return QString();
    const int index = FLocations->LocateByItemID(InvalidIndex, QString::number(aLocationID), false);
    return index == InvalidIndex ? QString() : FLocations->Item(index)->CAPTION();
}

void TfrmRuns::RefreshRunResults()
{
    FService->RefreshRunResults(static_cast<TdcRUNS&>(Collection()));
}

void TfrmRuns::RefreshOutdated(const QList<int>& aRunIDs)
{
    if (!Collection().IsOpen()) return;
    if (!aRunIDs.isEmpty()) {
        const TRunService::TOutdated found = FService->FindOutdated(aRunIDs);
        // Runs found outdated are added and runs found current are removed; a run in neither set
        // keeps what was known about it.
        FOutdated.unite(found.Outdated);
        FOutdated.subtract(found.Current);
        // what the check of all runs found of these before is older than this
        bool untold = false;
        for (int id : aRunIDs) {
            // untold becomes true if any of these runs was still waiting for the background check.
            // Such a row shows the checking text and must be painted again.
            untold = FChecking.remove(id) || untold;
            FCheckedSince.insert(id);
        }
        const QSet<int> told(aRunIDs.cbegin(), aRunIDs.cend());
        if (untold) RefreshRowsOf([&](qint64 aRunID) { return told.contains(static_cast<int>(aRunID)); });
        return;
    }
    // The old check is released with deleteLater. Any signal it still sends is ignored by
    // StatusesKnown and StatusCheckEnded, because it is no longer FStatusCheck.
    if (FStatusCheck) FStatusCheck->deleteLater();
    FStatusCheck = nullptr;
    FOutdated.clear();
    FChecking.clear();
    FCheckedSince.clear();
    for (int i = 0; i < Collection().Count(); ++i) {
        const auto* run = static_cast<const TdciRUNS*>(Collection().Item(i));
        // Only runs with results wait for the check, and their rows show the checking text until
        // they are told.
        if (TRunStatuses::HasResults(run->RUNRESULTS())) FChecking.insert(run->RUNID());
    }
    // runs without results have nothing to compare
    if (FChecking.isEmpty()) return;
    auto* check = new TOutdatedCheck(FProjectID, {}, this);
    FStatusCheck = check;
    connect(check, &TOutdatedCheck::StatusesKnown, this,
            [this, check](const QHash<int, QString>& aStatuses) { Guarded([&] { StatusesKnown(check, aStatuses); }); });
    connect(check, &TOutdatedCheck::Finished, this, [this, check] { Guarded([this, check] { StatusCheckEnded(check); }); });
    check->Start();
}

void TfrmRuns::StatusesKnown(TOutdatedCheck* aCheck, const QHash<int, QString>& aStatuses)
{
    // a check replaced by a newer one may still tell
    if (aCheck != FStatusCheck) return;
    for (auto it = aStatuses.cbegin(); it != aStatuses.cend(); ++it) {
        // A run checked on its own since this check started keeps that newer answer.
        if (FCheckedSince.contains(it.key())) continue;
        FChecking.remove(it.key());
        // Any status other than the outdated text counts as not outdated.
        if (it.value() == TRunStatuses::OutdatedText())
            FOutdated.insert(it.key());
        else
            FOutdated.remove(it.key());
    }
    // Only the rows of the runs in this answer are painted again; the check can answer in several
    // parts.
    RefreshRowsOf([&](qint64 aRunID) { return aStatuses.contains(static_cast<int>(aRunID)); });
}

void TfrmRuns::RefreshRowsOf(const std::function<bool(qint64 aRunID)>& aTold)
{
    // one pass over the rows; their texts are dropped and fetched as the grid paints them, since a
    // change told of thousands of rows would have the sorting and filtering go over them all
    TDACItemModel& model = *Connector().SourceModel();
    for (int row = 0; row < model.rowCount(); ++row)
        if (const auto* run = static_cast<const TdciRUNS*>(model.ItemAt(row)); run && aTold(run->RUNID())) model.Forget(run);
    Grid()->viewport()->update();
    // The status edit and the messages of the selected run follow when that run was among the told
    // ones.
    if (const TdciRUNS* current = SelectedRun(); current && aTold(current->RUNID())) ShowStatusOf(SelectedRun());
}

void TfrmRuns::StatusCheckEnded(TOutdatedCheck* aCheck)
{
    // Every check that ends is released, replaced or not. Only the current one clears FStatusCheck
    // and reports its error.
    aCheck->deleteLater();
    if (aCheck != FStatusCheck) return;
    FStatusCheck = nullptr;
    // a check that failed leaves the stored statuses shown
    const QSet<qint64> untold = std::exchange(FChecking, {});
    // Runs the check never answered leave FChecking and are painted again, so they show their
    // stored status instead of the checking text.
    if (!untold.isEmpty()) RefreshRowsOf([&](qint64 aRunID) { return untold.contains(aRunID); });
    if (!aCheck->Error().isEmpty()) Dialogs().ShowError(aCheck->Error());
}

QString TfrmRuns::ShownStatus(const TdciRUNS& aRun) const
{
    // Shows the checking text only for a run that has results and is still waiting. Otherwise the
    // service decides from the stored status and FOutdated.
    if (FChecking.contains(aRun.RUNID()) && TRunStatuses::HasResults(aRun.RUNRESULTS())) return TRunStatuses::CheckingText();
    return TRunService::ShownStatus(aRun, FOutdated);
}

void TfrmRuns::SyncAllCorrectionFactors()
{
    // The flag is cleared first so that a later open can queue the sync again. A project that was
    // locked since the call was queued is skipped.
    FSyncPending = false;
    if (FProjectLocked) return;
    FService->SyncAllCorrectionFactors(static_cast<TdcRUNS&>(Collection()));
}

void TfrmRuns::AfterSave(TDACDatabaseClassItem* aItem)
{
    auto* run = static_cast<TdciRUNS*>(aItem);
    // A warning from the service is shown, but the save stands.
    const QString warning = FService->AfterSave(*run);
    if (!warning.isEmpty()) Dialogs().ShowWarning(warning);
    // what was saved may be what the run's input file is made of
    RefreshOutdated({static_cast<int>(run->RUNID())});
    // The row and the status are refreshed after the outdated check, so that both show its answer.
    Connector().RefreshRowOf(run->ItemID());
    if (run == SelectedRun()) ShowStatusOf(run);
}

TdciRUNS* TfrmRuns::SelectedRun() const
{
    // const_cast is needed because Connector() is not const; the method itself changes nothing.
    return static_cast<TdciRUNS*>(const_cast<TfrmRuns*>(this)->Connector().SelectedObject());
}

QList<TdciRUNS*> TfrmRuns::RunsInGridOrder() const
{
    // Gives the shown rows first, in the grid's order, and then the rows the filter hides, in
    // source order; RowOfSource below 0 marks a hidden row. Example: five runs with a filter that
    // shows two give those two, then the other three.
    QList<TdciRUNS*> runs;
    TGridProxyModel* shown = const_cast<TfrmRuns*>(this)->Connector().Model();
    for (int row = 0; row < shown->rowCount(); ++row) runs << static_cast<TdciRUNS*>(shown->ItemAt(row));
    // the runs the filter hides still count: a command over all runs never skips one unseen
    const TDACItemModel* all = shown->Source();
    for (int row = 0; row < all->rowCount(); ++row)
        if (shown->RowOfSource(row) < 0) runs << static_cast<TdciRUNS*>(all->ItemAt(row));
    return runs;
}

bool TfrmRuns::SavePending()
{
    // Outside the interactive state there is no edit pending, so the command may go on.
    if (Connector().State() != gsInteractive) return true;
    const TDialogResult answer = Connector().SaveSelectedRow(true, true);
    // The binding asks whether to save the selected row. Yes or No lets the command go on; any
    // other answer, such as Cancel, stops it.
    return answer == TDialogResult::Yes || answer == TDialogResult::No;
}

void TfrmRuns::RefreshRunRow(int aRunID)
{
    auto& runs = Collection();
    const int index = runs.LocateByItemID(InvalidIndex, QString::number(aRunID), false);
    // A run that is not in the collection is ignored.
    if (index == InvalidIndex) return;
    TDACDatabaseClassItem* item = runs.Item(index);
    // the calculation stored the status through rows of its own
    if (item->ItemState() == isBrowse) runs.ReRead(index);
    // The item is taken again after ReRead, and the edit controls are filled again only when it is
    // the selected one.
    item = runs.Item(index);
    Connector().RefreshRowOf(item->ItemID());
    if (item == Connector().SelectedObject()) ControlsShown(item);
}

void TfrmRuns::RefreshOn(const QString& aItemID)
{
    // Marks the run to select and reads the runs again, so the same run is current after the
    // refresh.
    SetItemIDToSelect(aItemID);
    Refresh();
}

// --- controls ---

void TfrmRuns::ControlsShown(TDACDatabaseClassItem* aItem)
{
    // Fills the window's own controls from the selected run, or empties them when there is none.
    // canEdit needs editing on, the run's controls enabled and the run editable.
    auto* run = static_cast<TdciRUNS*>(aItem);
    TDACGUIConnector& c = Connector();
    const bool canEdit = run && c.EnableEditing() && run->EnableControls() && run->CanEdit(false);

    c.SetTComboBox(FUi->cbxSubstance, canEdit);
    {
        const QSignalBlocker block(FUi->cbxSubstance);
        // -1 leaves the list without a current item when the run's substance is not in the list.
        const int index = run ? FSubstanceIndex.value(run->SUBSTANCEGUID(), -1) : -1;
        FUi->cbxSubstance->setCurrentIndex(index);
        // an unknown substance is named in the list's own text
        FUi->cbxSubstance->setPlaceholderText(run && index < 0 ? UnknownSubstanceText() : QString());
    }
    FUi->btnSubstance->setEnabled(run != nullptr && c.EnableEditing());
    QString crop;
    if (run && run->CROPID() != NullInteger && FCrops->IsOpen()) {
        const int index = FCrops->LocateByItemID(InvalidIndex, QString::number(run->CROPID()), false);
        if (index != InvalidIndex) crop = static_cast<TdciFOCUSCROPS*>(FCrops->Item(index))->CAPTION();
    }
    // The crop edit is never editable. It stays empty when the run has no crop, the crops table is
    // closed or the crop is not found.
    c.SetTEdit(FUi->edtCrop, crop, false, 0);
    const QDateTime start = run ? run->Value(QStringLiteral("STARTDATE")).toDateTime() : QDateTime();
    const QDateTime end = run ? run->Value(QStringLiteral("ENDDATE")).toDateTime() : QDateTime();
    c.SetTDateField(FUi->dtpStartDate, start.date(), canEdit);
    c.SetTDateTimePicker(FUi->tmpStartTime, start, canEdit);
    c.SetTDateField(FUi->dtpEndDate, end.date(), canEdit);
    c.SetTDateTimePicker(FUi->tmpEndTime, end, canEdit);
    ShowMitigation(run);
    FLatEntryFileButton->setEnabled(canEdit);
    // The mapper gets the binding's editing state and not canEdit; its own EditableWhen rules
    // decide for each control.
    FMapper->Show(run, c.EnableEditing());
    // The target percentile is shown read-only as 0 for every run, the value ControlsToObject
    // writes.
    c.SetTEdit(FUi->edtTargetPercentile, run ? QStringLiteral("0") : QString(), false, 0);
    ShowStatusOf(run);
    ShowCorrectionFactorsButton(run);
    // The estimate comes last, once the dates and the mapped controls hold the run's values.
    ShowExpectedOutput();
}

void TfrmRuns::ShowExpectedOutput()
{
    if (!FExpectedOutput) return;
    TdciRUNS* run = SelectedRun();
    if (!run) {
        FExpectedOutput->clear();
        return;
    }
    TOutputSizeChoice choice;
    const QDate start = FUi->dtpStartDate->date(), end = FUi->dtpEndDate->date();
    // Both dates are counted. Example: 1 January to 31 December of a year of 365 days gives daysTo
    // 364, plus 1, so 365 days. A missing date gives 0.
    choice.Days = start.isValid() && end.isValid() ? static_cast<double>(start.daysTo(end) + 1) : 0;
    // A print method list without a current value is counted as option 2.
    choice.PrintOption = FUi->cbxPrintMethod->currentData().isValid() ? FUi->cbxPrintMethod->currentData().toInt() : 2;
    choice.PrintDays = FUi->edtTimeStepOutput->text().toInt();
    // Without application settings the ticks of the run count. Under AllGraphs every box counts as
    // ticked, and under any other option except SelectedPerRun every box counts as unticked.
    const TOutputOption option = TApplicationSettings::Created() ? TExecuteOptions::LoadOutputOption(TApplicationSettings::GetSingleton())
                                                                 : TOutputOption::SelectedPerRun;
    const auto ticked = [option](QCheckBox* aBox) {
        return option == TOutputOption::AllGraphs || (option == TOutputOption::SelectedPerRun && aBox->isChecked());
    };
    choice.Concentrations = ticked(FUi->chkConcentrationsTgt);
    // The second layer follows its tick whatever the output option.
    choice.SecondTargetLayer = FUi->chkOptThicknessSedimentOutput2->isChecked();
    choice.MassBalanceWater = ticked(FUi->chkMassBalWaterLayer);
    choice.MassBalanceSediment = ticked(FUi->chkMassBalSediment);
    choice.Distribution = ticked(FUi->chkDistribution);
    choice.Hydrology = ticked(FUi->chkHydrology);
    choice.LateralFluxes = ticked(FUi->chkLateralFluxes);
    // Compound counts are cached per substance GUID and lateral entry type, so further edits do
    // not ask the plug-in again. A count is at least 1, and it is 1 when the plug-in throws.
    const QString key = run->SUBSTANCEGUID() + QLatin1Char('|') + QString::number(run->LATERALENTRYTYPEID());
    if (!FCompoundCounts.contains(key)) {
        int count = 1;
        try {
            count = std::max(1, static_cast<int>(TRunInputGather::Compounds(run->SUBSTANCEGUID(), run->LATERALENTRYTYPEID()).size()));
        } catch (const Exception&) {
            // a substance the plug-in cannot give still has its parent
        }
        FCompoundCounts.insert(key, count);
    }
    choice.Compounds = FCompoundCounts.value(key);
    FExpectedOutput->setText(TOutputSize::Text(choice));
}

void TfrmRuns::NewRowDefaults(TDACDatabaseClassItem* aItem)
{
    TRunService::SetNewRunDefaults(*static_cast<TdciRUNS*>(aItem));
}

void TfrmRuns::ShowStatusOf(TdciRUNS* aRun)
{
    TDACGUIConnector& c = Connector();
    // A run that is still being inserted has no stored status text; only a stored run is looked up
    // by its id.
    const bool stored = aRun && aRun->ItemState() != isInserted;
    const QString status = aRun ? ShownStatus(*aRun) : QString();
    c.SetTEdit(FUi->edtRunResults, status, false, 0);
    QString text = stored ? TRunFileViews::RunStatusText(static_cast<int>(aRun->RUNID())) : QString();
    // An outdated run shows the outdated message above its own status text.
    if (status == TRunStatuses::OutdatedText()) text = TRunStatuses::OutdatedMessage() + QLatin1Char('\n') + text;
    c.SetTMemo(FUi->memErrorMessages, text, false);
    // read, not typed into: readable as a page of text
    FUi->memErrorMessages->setEnabled(stored);
}

void TfrmRuns::ShowCorrectionFactorsButton(TdciRUNS* aRun)
{
    // Both buttons need a stored run and editing on.
    bool enabled = aRun && aRun->ItemState() != isInserted && Connector().EnableEditing();
    if (enabled && aRun->LOCKED()) {
        // a locked run only at a standard stream location: "S" itself, unlike the graphs' water-body kind
        const QString caption = LocationCaption(aRun->LOCATIONID());
        // The fourth character of the location caption decides. Example: a caption of four
        // characters ending in "S" enables the button, and a caption of three characters never
        // does.
        enabled = caption.size() >= 4 && caption.at(3) == QLatin1Char('S');
    }
    FCFButton->setEnabled(enabled);
    FInitialContentButton->setEnabled(aRun && aRun->ItemState() != isInserted && Connector().EnableEditing());
}

void TfrmRuns::ControlsToObject(TDACDatabaseClassItem* aItem)
{
    auto* run = static_cast<TdciRUNS*>(aItem);
    const int substance = FUi->cbxSubstance->currentIndex();
    // The substance and its checksum are set only when the chosen GUID differs from the run's, so
    // leaving the choice as it was keeps the stored checksum.
    if (substance >= 0 && FSubstances[substance].GUID != run->SUBSTANCEGUID()) {
        run->SetSUBSTANCEGUID(FSubstances[substance].GUID);
        run->SetSUBSTANCECHECKSUM(TKORAInterface::GetSubstanceChecksumByGUID(FSubstances[substance].GUID));
    }
    // the pickers show whole seconds
    const auto setMoment = [&](const char* aColumn, TDateField* aDate, QTimeEdit* aTime) {
        // the database's moments are wall-clock times kept as UTC: compared in the local zone they would differ
        const QDateTime shown(aDate->date(), aTime->time(), Qt::UTC);
        const QDateTime stored = run->Value(QLatin1String(aColumn)).toDateTime();
        // The moments are compared in whole epoch seconds, so an equal moment is not rewritten; an
        // invalid stored moment always is.
        if (!stored.isValid() || stored.toSecsSinceEpoch() != shown.toSecsSinceEpoch()) run->SetValue(QLatin1String(aColumn), shown);
    };
    // The moments are written only while the start date field is enabled, so a run shown read-only
    // keeps its stored moments.
    if (FUi->dtpStartDate->isEnabled()) {
        setMoment("STARTDATE", FUi->dtpStartDate, FUi->tmpStartTime);
        setMoment("ENDDATE", FUi->dtpEndDate, FUi->tmpEndTime);
    }
    // The mapped controls are written after the substance and the moments, in the order
    // MapControls added them.
    FMapper->Submit(*run);
    // the percentile year is always taken at 0
    SetUnlocked(*run, [&] { run->SetTARGETPERCENTILE(0); });
    // The modification date also goes through SetUnlocked, so a locked run records when its
    // adjustable settings changed.
    SetUnlocked(*run, [&] { run->AdjustModificationDate(); });
}

void TfrmRuns::SecondTargetLayerToggled(bool aTicked)
{
    // adjustable is the tick's own enabled state. The edit and the list open only when that state
    // and the tick are both on.
    const bool adjustable = FUi->chkOptThicknessSedimentOutput2->isEnabled();
    FUi->edtThicknessSedimentOutput2->setReadOnly(!(aTicked && adjustable));
    Connector().SetTComboBox(FUi->cbxTargetLayer, aTicked && adjustable);
    // Unticking sets the target layer list back to its first entry, without a change signal from
    // the list.
    if (!aTicked && FUi->cbxTargetLayer->count() > 0) {
        const QSignalBlocker block(FUi->cbxTargetLayer);
        FUi->cbxTargetLayer->setCurrentIndex(0);
    }
}

void TfrmRuns::ChooseLateralEntryFile()
{
    const QString path =
        Dialogs().OpenFileNameIn(tr("Lateral entry file"), tr("All files (*.*)|*.*"), FService->Project().PATH());
    if (path.isEmpty()) return;
    findChild<QLineEdit*>(QStringLiteral("edtLatEntryFile"))->setText(path);
}

QString TfrmRuns::RunDir() const
{
    return FService->RunDir();
}

// --- commands ---

bool TfrmRuns::SaveFlags(const std::function<bool(const TdciRUNS& aRun)>& aSelected)
{
    // Saves every run's tick as aSelected answers, after any pending edit was settled. The runs
    // are read again and the current run selected again even when saving throws, and the exception
    // then goes on.
    if (!SavePending()) return false;
    const QString current = Connector().SelectedItemID();
    try {
        TRunService::SaveSelection(static_cast<TdcRUNS&>(Collection()), aSelected);
    } catch (...) {
        RefreshOn(current);
        throw;
    }
    RefreshOn(current);
    return true;
}

namespace {
// The name the column chooser is given for this grid.
const QString kRunsGrid = QStringLiteral("Runs");
}  // namespace

void TfrmRuns::BuildGridTools()
{
    edtFilter = new QLineEdit(this);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setPlaceholderText(tr("Filter runs"));
    edtFilter->setToolTip(tr("Shows the runs with this text in a shown column"));
    edtFilter->setClearButtonEnabled(true);
    // The filter edit goes into the browse layout at position 1.
    BrowseLayout()->insertWidget(1, edtFilter);
    connect(edtFilter, &QLineEdit::textChanged, this, [this] { Guarded([this] { ApplyFilter(); }); });
    FColumnChooser = new TColumnChooser(Connector(), kRunsGrid, this);
    // The header of the grid offers the column choices.
    FColumnChooser->AttachToHeader();
}

void TfrmRuns::ApplyFilter()
{
    // a refused save question keeps the rows and the text they were filtered by
    if (!Connector().SetFilterText(edtFilter->text().trimmed())) {
        const QSignalBlocker block(edtFilter);
        // The signal blocker keeps this reset from starting ApplyFilter again.
        edtFilter->setText(Connector().FilterText());
    }
}

void TfrmRuns::GridColumnsMade()
{
    // the column's caption was misspelt once: a choice kept under that name still counts
    FColumnChooser->RestoreHidden({{QStringLiteral("Hydrlogy"), QStringLiteral("Hydrology")}});
}

QMenu* TfrmRuns::ColumnMenu()
{
    return FColumnChooser->Menu();
}

void TfrmRuns::SelectAllRuns(bool aSelected)
{
    // The status counts all runs, hidden ones included, as RunsInGridOrder gives them.
    if (!SaveFlags([aSelected](const TdciRUNS&) { return aSelected; })) return;
    const qsizetype all = RunsInGridOrder().size();
    ShowStatus(aSelected ? (all == 1 ? tr("The one run selected for calculation.") : Format(tr("All %d runs selected for calculation."), {all}))
                         : tr("No run selected for calculation."));
}

void TfrmRuns::SelectFailedRuns()
{
    if (!SavePending()) return;
    // the runs the check of all runs has not told yet are asked now: the choice needs every status
    if (!FChecking.isEmpty()) {
        QList<int> untold;
        for (qint64 id : std::as_const(FChecking)) untold << static_cast<int>(id);
        // Checking these runs at once takes them out of FChecking, so ShownStatus below gives
        // their real status instead of the checking text.
        RefreshOutdated(untold);
    }
    QSet<const TdciRUNS*> failed;
    for (const TdciRUNS* run : RunsInGridOrder()) {
        if (TRunService::Failed(ShownStatus(*run))) failed << run;
    }
    // nothing to choose: the user's choice stays as it was
    if (failed.isEmpty()) {
        const QString none = tr("No run ended with an error or has invalid or outdated results: the selection is kept.");
        ShowStatus(none);
        Dialogs().ShowInformation(none);
        return;
    }
    // The predicate answers true only for the failed runs, so every other run gets false.
    if (!SaveFlags([&failed](const TdciRUNS& aRun) { return failed.contains(&aRun); })) return;
    // Example: two failed runs give "2 failed runs selected for calculation."
    ShowStatus(Format(tr("%d failed %s selected for calculation."), {failed.size(), failed.size() == 1 ? "run" : "runs"}));
}

void TfrmRuns::ToggleSelected(const QModelIndex& aIndex)
{
    if (!aIndex.isValid()) return;
    auto* run = static_cast<TdciRUNS*>(Connector().Model()->ItemAt(aIndex.row()));
    // the first click moved to the row, unless the move was refused
    if (!run || run != SelectedRun() || !SavePending()) return;
    // Only this run's tick is saved. Its row and the position text are refreshed without reading
    // the runs again.
    TRunService::SaveSelected(*run, !run->SELECTED());
    Connector().RefreshRowOf(run->ItemID());
    UpdatePosition();
}

namespace {
// Sizes as the file managers of the desktop give them (1 MB = 1,000,000 bytes).
QString SizeText(qint64 aBytes)
{
    // Examples: 999 gives "999 bytes", 1,500 gives "2 KB", 2,400,000 gives "2 MB" and
    // 1,500,000,000 gives "1.5 GB".
    if (aBytes < 1000) return QCoreApplication::translate("TfrmRuns", "%1 bytes").arg(aBytes);
    if (aBytes < 1000 * 1000) return QCoreApplication::translate("TfrmRuns", "%1 KB").arg(qRound(aBytes / 1e3));
    if (aBytes < 1000 * 1000 * 1000) return QCoreApplication::translate("TfrmRuns", "%1 MB").arg(qRound(aBytes / 1e6));
    return QCoreApplication::translate("TfrmRuns", "%1 GB").arg(aBytes / 1e9, 0, 'f', 1);
}
}  // namespace

void TfrmRuns::DeleteOutputOfSelectedRuns()
{
    if (!SavePending()) return;
    const QString current = Connector().SelectedItemID();
    QList<TdciRUNS*> chosen;
    // Ticked runs count in any row, hidden ones included.
    for (TdciRUNS* run : RunsInGridOrder())
        if (run->SELECTED()) chosen << run;
    // nothing ticked: the run the user looks at
    if (chosen.isEmpty())
        if (TdciRUNS* run = SelectedRun(); run && run->ItemState() == isBrowse) chosen << run;
    if (chosen.isEmpty()) return;

    // Busy runs in the plan are reported as an error, one line each, and the others may still be
    // deleted.
    const TRunService::TOutputPlan plan = FService->PlanOutputDeletion(chosen);
    if (!plan.Busy.isEmpty()) Dialogs().ShowError(plan.Busy.join(QLatin1Char('\r')));
    if (plan.Runs.isEmpty()) {
        // Only when nothing was busy is the user told that there is no output; otherwise the error
        // above has already spoken.
        if (plan.Busy.isEmpty())
            Dialogs().ShowInformation(chosen.size() == 1 ? Format(tr("Run %d has no output to delete."), {chosen.first()->RUNID()})
                                                         : Format(tr("The %d selected runs have no output to delete."), {chosen.size()}));
        return;
    }
    const int count = static_cast<int>(plan.Runs.size());
    // the question names what goes: the run, or the runs' ids (the first ten)
    QString which;
    if (count == 1) {
        which = Format(tr("run %d \"%s\""), {plan.Runs.first()->RUNID(), plan.Runs.first()->CAPTION()});
    } else {
        QStringList ids;
        // Example: twelve runs list the first ten ids followed by "...".
        for (int i = 0; i < count && i < 10; ++i) ids << QString::number(plan.Runs[i]->RUNID());
        if (count > 10) ids << QStringLiteral("...");
        which = Format(tr("%d runs (%s)"), {count, ids.join(QStringLiteral(", "))});
    }
    const QString question = Format(tr("Delete the results of %s (%s)?"), {which, SizeText(plan.Bytes)});
    // No is the default answer, and anything other than Yes leaves the files alone.
    if (Dialogs().Ask(TDialogKind::Confirmation, question, TDialogButtons::YesNo, TDialogResult::No) != TDialogResult::Yes) return;
    const QStringList failed = FService->DeleteOutputs(plan);
    // The runs are read again before the failures are shown, so the grid already shows what was
    // deleted.
    RefreshOn(current);
    if (!failed.isEmpty()) Dialogs().ShowError(failed.join(QLatin1Char('\r')));
}

void TfrmRuns::EditSubstances()
{
    if (!SavePending()) return;
    const int index = FUi->cbxSubstance->currentIndex();
    const QString current = Connector().SelectedItemID();
    // The editor is opened before the binding stops, on the substance shown in the list, or on an
    // empty GUID when the list has none.
    FSubstanceEditor(index >= 0 ? FSubstances[index].GUID : QString());
    Connector().Stop();
    // Reads the runs again and restarts the binding on the run that was current, if it is still
    // there; otherwise the binding starts without a run to select.
    const auto restart = [&] {
        if (Collection().IsOpen()) Collection().Close();
        Collection().Open(omReplace);
        const bool stillThere = !current.isEmpty() && Collection().LocateByItemID(InvalidIndex, current, false) != InvalidIndex;
        Connector().Start(stillThere ? current : QString());
    };
    try {
        // the plug-in's answers of before the edit are stale
        TKORAInterface::ClearCaches();
        FillSubstanceList();
        // The project's runs whose substance changed are invalidated before the new outdated check
        // starts.
        TSubstanceChanges::InvalidateChangedSubstances(FProjectID);
        RefreshOutdated();
    } catch (...) {
        // the runs come back on screen whatever the plug-in answered
        restart();
        throw;
    }
    restart();
}

void TfrmRuns::OpenLocations()
{
    if (!SavePending()) return;
    TdciRUNS* run = SelectedRun();
    const QString current = Connector().SelectedItemID();
    {
        // The window is scoped, so it is destroyed before the runs are read again.
        TfrmLocations window(Database(), this);
        if (run && run->LOCATIONID() != NullInteger) window.SetItemIDToSelect(QString::number(run->LOCATIONID()));
        window.exec();
    }
    RefreshOn(current);
}

void TfrmRuns::OpenApplicationSchemes()
{
    if (!SavePending()) return;
    TdciRUNS* run = SelectedRun();
    const QString current = Connector().SelectedItemID();
    {
        // A run without an application scheme opens the window on "0", as the lookup does.
        TfrmApplicationSchemes window(
            Database(),
            run && run->APPLICATIONSCHEMEID() != NullInteger ? QString::number(run->APPLICATIONSCHEMEID()) : QStringLiteral("0"), this);
        window.exec();
    }
    RefreshOn(current);
}

TdciRUNS* TfrmRuns::StoredSelectedRun()
{
    // Gives null when the save was refused, when no run is selected, or when the run is not in
    // browse state.
    if (!SavePending()) return nullptr;
    TdciRUNS* run = SelectedRun();
    return run && run->ItemState() == isBrowse ? run : nullptr;
}

// Opens an editor window, built from the database, the run's id and this window, on the stored
// selected run. Afterwards it reads the runs again and selects that run.
template <class TWindow>
void TfrmRuns::OpenEditorOnRun()
{
    TdciRUNS* run = StoredSelectedRun();
    if (!run) return;
    const QString current = run->ItemID();
    {
        TWindow window(Database(), static_cast<int>(run->RUNID()), this);
        window.exec();
    }
    RefreshOn(current);
}

void TfrmRuns::OpenInitialConcentrations()
{
    OpenEditorOnRun<TfrmInitialConcentrations>();
}

void TfrmRuns::OpenCorrectionFactors()
{
    OpenEditorOnRun<TfrmCFMetaboliteUpstreamCatchment>();
}

void TfrmRuns::PreviewInputFile()
{
    TdciRUNS* run = StoredSelectedRun();
    if (!run) return;
    // the run as the calculation would check it; the checks tell their own failures
    if (!TRunChecks::CheckHighKoc({run})) return;
    QString error;
    if (!TRunChecks::CheckCorrectionFactors(*run, error)) return;
    TRunFileViews::PreviewInputFile(static_cast<int>(run->RUNID()), *FViewer);
}

void TfrmRuns::OpenGraphs()
{
    if (!SavePending()) return;
    TdciRUNS* run = SelectedRun();
    if (!run || run->ItemState() == isInserted) return;
    // The graphs are read from the run's files under its id, and the kind of water body is taken
    // from the location's caption.
    const THydrologyType kind = HydrologyTypeFromLocationCaption(LocationCaption(run->LOCATIONID()));
    TfrmGraphsPredefinedKAVELO window(this, RunDir(), QString::number(run->RUNID()), run->OPTTHICKNESSSEDIMENTOUTPUT2(), kind);
    window.SetRunCaption(tr("Run %1 %2").arg(run->RUNID()).arg(run->CAPTION()));
    window.SetLateralEntryRoute(LateralEntryRouteOfModel(run->OPTLATENTRYMODEL()));
    window.exec();
}

void TfrmRuns::OpenResults()
{
    if (!SavePending()) return;
    QList<int> selected;
    // Only ticked, stored runs go to the Results window, in grid order and including hidden rows.
    for (TdciRUNS* run : RunsInGridOrder())
        if (run->SELECTED() && run->ItemState() != isInserted) selected << static_cast<int>(run->RUNID());
    TfrmResults window(FProjectID, FService->Project().CAPTION(), selected, this);
    window.exec();
}

void TfrmRuns::OpenRacs()
{
    if (!SavePending()) return;
    TfrmRacs window(Database(), FProjectID, this);
    window.exec();
}

void TfrmRuns::CompareGraphs()
{
    if (!SavePending()) return;
    QList<int> ticked;
    for (TdciRUNS* run : RunsInGridOrder())
        if (run->SELECTED() && run->ItemState() != isInserted) ticked << static_cast<int>(run->RUNID());
    // Fewer than two ticked stored runs leave nothing to compare.
    if (ticked.size() < 2) {
        Dialogs().ShowInformation(tr("Tick two or more runs to compare their graphs."));
        return;
    }
    TfrmCompareGraphs window(this, TRunComparison::ProjectRuns(FProjectID, ticked), RunDir());
    window.exec();
}

void TfrmRuns::CompareInputs()
{
    if (!SavePending()) return;
    QList<int> ticked;
    for (TdciRUNS* run : RunsInGridOrder())
        if (run->SELECTED() && run->ItemState() != isInserted) ticked << static_cast<int>(run->RUNID());
    // one ticked run goes with the current one
    const TdciRUNS* current = SelectedRun();
    // Example: with run 4 ticked and run 7 current, runs 4 and 7 are compared. When the ticked run
    // is the current one, only one id remains and the user is asked to tick two.
    if (ticked.size() == 1 && current && current->ItemState() != isInserted && current->RUNID() != ticked.first())
        ticked << static_cast<int>(current->RUNID());
    if (ticked.size() != 2) {
        Dialogs().ShowInformation(tr("Tick the two runs whose input files to compare."));
        return;
    }
    TfrmCompareInputs window(this, ticked.at(0), ticked.at(1));
    window.exec();
}

void TfrmRuns::GoBackToProjects()
{
    // The flag is set before done so that done skips the quit question.
    FGotoProjects = true;
    done(QDialog::Accepted);
    // closing was refused: the user stays
    if (isVisible()) FGotoProjects = false;
}

void TfrmRuns::done(int aResult)
{
    // Nothing closes while a calculation runs. Unsaved edits are asked about next, and only then
    // does quitting need a deliberate Yes.
    if (Calculating()) return;
    if (!AskSaveBeforeClose()) return;
    // quitting takes a deliberate Yes
    if (!FGotoProjects && Dialogs().Ask(TDialogKind::Confirmation, tr("Do you want to close the application ?"),
                                        TDialogButtons::YesNo, TDialogResult::No) != TDialogResult::Yes)
        return;
    QDialog::done(aResult);
}

void TfrmRuns::SetCommandsEnabled(bool aEnabled)
{
    // shortcuts too: every action is off, and afterwards as it was; the actions
    // are taken before the widgets, whose enabling moves their menus' actions along
    if (!aEnabled) {
        FActionsBefore.clear();
        for (QAction* a : findChildren<QAction*>()) {
            FActionsBefore.insert(a, a->isEnabled());
            a->setEnabled(false);
        }
    }
    // The tool bar, the menu, the navigator, the grid and the pages go off together, so no command
    // or edit starts during the calculation.
    for (QWidget* w : std::initializer_list<QWidget*>{FToolbar, FMenuBar, Navigator(), Grid(), FUi->pgcRuns}) w->setEnabled(aEnabled);
    if (aEnabled) {
        // Each action gets back the state it had before it was disabled; when the map is empty,
        // nothing is restored.
        for (auto it = FActionsBefore.cbegin(); it != FActionsBefore.cend(); ++it) it.key()->setEnabled(it.value());
        FActionsBefore.clear();
    }
}

void TfrmRuns::Calculate()
{
    if (!SavePending()) return;
    const QString current = Connector().SelectedItemID();
    QList<int> ids;
    // Ticked runs in any row, hidden ones included, are given to the calculation.
    for (TdciRUNS* run : RunsInGridOrder())
        if (run->SELECTED()) ids << static_cast<int>(run->RUNID());
    // the window's caption as the calculation found it, given back when it ends
    auto caption = std::make_shared<QString>();
    TCalculationStart::THooks hooks;
    // A settled run's row is read again from the database, since the calculation stored its status
    // itself.
    hooks.RunSettled = [this](int aRunID) { RefreshRunRow(aRunID); };
    hooks.RunStatusChanged = [this](int aRunID) {
        // a run being calculated gets results of the inputs it has now
        FOutdated.remove(aRunID);
        FChecking.remove(aRunID);
        FCheckedSince.insert(aRunID);
        RefreshRunRow(aRunID);
    };
    hooks.CaptionChanged = [this](const QString& aCaption) { setWindowTitle(aCaption); };
    hooks.Taken = [this](TCalculation* aCalculation) {
        // When the calculation is taken, the commands go off and the progress panel follows it;
        // Ended undoes both.
        FCalculation = aCalculation;
        SetCommandsEnabled(false);
        FProgress->Attach(FCalculation);
    };
    hooks.Started = [this](TCalculation* aCalculation) { emit CalculationStarted(aCalculation); };
    hooks.Ended = [this, caption, current](TCalculation* aCalculation) {
        FCalculation = nullptr;
        FProgress->Attach(nullptr);
        SetCommandsEnabled(true);
        setWindowTitle(*caption);
        // it is still emitting
        aCalculation->deleteLater();
        emit CalculationEnded();
        // Reads the runs again and selects the run that was current when Calculate started.
        RefreshOn(current);
    };
    TCalculationStart(FProjectID, this, std::move(hooks)).Start(ids, FOptionsSource, [this, caption] { return *caption = windowTitle(); });
}

// --- rows ---

bool TfrmRuns::AskCascade(TDACDatabaseClassItem* aItem, bool& aAsked)
{
    // Both outputs are reset first, so a refusal leaves no run recorded for RowDeleted. A new run
    // is deleted without questions.
    aAsked = false;
    FDeletedRunID = -1;
    auto* run = static_cast<TdciRUNS*>(aItem);
    if (run->ItemState() == isInserted) return true;
    TRunService::CheckRunDeletable(run->RUNID());
    // Each kind of dependent row is asked about in turn, and a refusal of either stops the
    // deletion.
    if (!AskDependents(*run->INITIALCONCSEDIMENT(), QStringLiteral("InitialConcSediment"), aAsked) ||
        !AskDependents(*run->dcINITIALCONCWL(), QStringLiteral("InitialConcWL"), aAsked))
        return false;
    // The run is recorded only after both questions passed, so that RowDeleted removes its files.
    FDeletedRunID = run->RUNID();
    return true;
}

void TfrmRuns::RowDeleted()
{
    // the files of a run that is gone would only wait for a run of the same id
    const qint64 id = std::exchange(FDeletedRunID, -1);
    // exchange clears the id, so a later deletion without a recorded run removes no files.
    if (id >= 0) FService->DeleteRunFiles(id);
}

int TfrmRuns::CopyRow(int aCollectionIndex)
{
    // CopyByTable gives the collection index of the copy, which is then prepared and returned.
    const int index = CopyByTable<TdcRUNS>(aCollectionIndex);
    // the copy has no files of its own, so no result either
    TRunService::PrepareCopy(*static_cast<TdciRUNS*>(Collection().Item(index)));
    return index;
}

void TfrmRuns::CopySaved(TDACDatabaseClassItem* aSource, TDACDatabaseClassItem* aCopy)
{
    // Runs once the copy is saved, with the source and the copy as runs.
    TRunService::CopySaved(*static_cast<TdciRUNS*>(aSource), *static_cast<TdciRUNS*>(aCopy));
}
