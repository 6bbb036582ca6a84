/*
 * Builds the modal editor for one run's correction-factor rows: a grid of substance code and
 * factor, and a form where the code is shown in a line edit and the factor is a number edit. The
 * constructor opens the run through OpenRunOfWindow, sets up the collection ordered by CFID, and
 * hides insert, copy and delete. It keeps the grid and edit group hidden until showEvent.
 * OpenCollection narrows the collection to the run's RUNID and locks it when the run or its list
 * is locked. Substance codes come from TKORAInterface through MetaboliteDisplayText, both for the
 * grid column and for the line edit ControlsShown fills.
 */
#include "TfrmCFMetaboliteUpstreamCatchment.h"

#include "KaveloTables.gen.h"
#include "TKORAInterface.h"
#include "TRunOfWindow.h"
#include "ui_TfrmCFMetaboliteUpstreamCatchment.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>

namespace {
TEditorWindow::TTexts Texts()
{
    return {
        .Name = QStringLiteral("TfrmCFMetaboliteUpstreamCatchment"),
        .SingleItemCaption = TfrmCFMetaboliteUpstreamCatchment::tr("item of CFMetaboliteUpstreamCatchment"),
        .CaptionFormat = TfrmCFMetaboliteUpstreamCatchment::tr("%s - Correction Factor water metabolites"),
        .UnsavedMessage = TfrmCFMetaboliteUpstreamCatchment::tr(
            "Changes have not been saved to this item of CFMetaboliteUpstreamCatchment, save or cancel first."),
        .BrowseTitle = TfrmCFMetaboliteUpstreamCatchment::tr(" Browse Correction Factor for formation of primairy water metabolites "),
        .EditTitle = TfrmCFMetaboliteUpstreamCatchment::tr(" Edit Correction Factor for formation of primairy water metabolite "),
        .NameColumn = QString(),
    };
}

// Unchecked downcast: valid only for items of the TdcCFMETABOLITEUPSTREAMCATCHMENT collection the
// constructor installs.
TdciCFMETABOLITEUPSTREAMCATCHMENT* Factor(TDACDatabaseClassItem* aItem)
{
    return static_cast<TdciCFMETABOLITEUPSTREAMCATCHMENT*>(aItem);
}
}  // namespace

QString MetaboliteDisplayText(const QString& aSubstanceGUID)
{
    const QString unknown = TfrmCFMetaboliteUpstreamCatchment::tr("unknown substance");
    // A GUID of only blanks never reaches the plug-in.
    if (aSubstanceGUID.trimmed().isEmpty()) return unknown;
    QStringList info;
    TKORAInterface::GetSubstanceInfoListByGUID(aSubstanceGUID, true, info);
    // The plug-in found nothing for this GUID.
    if (info.isEmpty()) return unknown;
    const QString code = KORAInfoValue(info, QStringLiteral("SubstanceCode"));
    // For example, code "M1" with the incomplete attribute reading true gives "M1 (incomplete)";
    // reading false gives plain "M1".
    return TKORAInterface::StrToBoolean(KORAInfoValue(info, TKORAInterface::IncompleteAttributeName()))
               ? code + TfrmCFMetaboliteUpstreamCatchment::tr(" (incomplete)")
               : code;
}

// FcurrentRun is opened in the initializer list, so a run missing from the database fails before
// any widget is built.
TfrmCFMetaboliteUpstreamCatchment::TfrmCFMetaboliteUpstreamCatchment(TDACDatabase* aDatabase, qint64 aRunID, QWidget* aParent)
    : TEditorWindow(aDatabase, Texts(), aParent),
      FCFUi(std::make_unique<Ui::TfrmCFMetaboliteUpstreamCatchment>()),
      FcurrentRun(OpenRunOfWindow(aDatabase, aRunID, "TfrmCFMetaboliteUpstreamCatchment"))
{
    // The collection is handed to the base before any column or edit is added, because those refer
    // to its fields.
    auto factors = std::make_unique<TdcCFMETABOLITEUPSTREAMCATCHMENT>(aDatabase);
    factors->SetOrderBy(QStringLiteral("CFID"));  // the plug-in's order, in which they were made
    SetCollection(std::move(factors));
    Connector().SetAfterSaveHandler([](TDACDatabaseClassItem*) {});
    // The column is tied to the SUBSTANCEGUID field but shows the plug-in's code, looked up for
    // each row the getter is asked for.
    AddGridColumn(tr("SubstanceCode"), 200, QStringLiteral("SUBSTANCEGUID"),
                  [](TDACDatabaseClassItem* aItem) { return MetaboliteDisplayText(Factor(aItem)->SUBSTANCEGUID()); });
    AddGridColumn(tr("Correction Factor"), 150, QStringLiteral("CORRECTIONFACTOR"));
    // Unlike the factor, the substance edit is not bound to a field here; ControlsShown writes its
    // text for each row shown.
    FSubstance = new QLineEdit(EditGroup());
    FSubstance->setObjectName(QStringLiteral("edtCFMetaboliteUpstreamCatchmentSubstanceGUID"));
    EditForm()->addRow(tr("SubstanceCode water metabolite:"), FSubstance);
    AddNumberEdit(QStringLiteral("edtCFMetaboliteUpstreamCatchmentCORRECTIONFACTOR"),
                  tr("Correction factor metabolite formation\nin upstream catchment (0 - 1):"), QStringLiteral("CORRECTIONFACTOR"));

    // the rows are the plug-in's water metabolites: none is added or copied here
    for (QAction* a : {actDelete, actInsert, actCopy}) a->setVisible(false);
    // Hiding the actions is not enough when the base recomputes their status, so Insert and Copy
    // are also forced off in every status.
    Connector().SetActionStatusFilter([](TDACActionStatus& aStatus) {
        aStatus.Insert = false;
        aStatus.Copy = false;
    });
    // setupUi runs after the base has built its grid and form; Find next and Cancel are taken from
    // the generated form and added to them.
    FCFUi->setupUi(this);
    actFindNext = FCFUi->actFindNext;
    connect(actFindNext, &QAction::triggered, this, [this] { Guarded([this] { Connector().FindRow(false); }); });
    GridMenu()->addAction(actFindNext);
    OfferRefresh();

    btnCancel = FCFUi->btnCancel;
    ButtonsLayout()->addWidget(btnCancel);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Hidden until showEvent has let the base finish showing the window.
    Grid()->parentWidget()->hide();
    EditGroup()->hide();
    resize(1030, 400);
}

TfrmCFMetaboliteUpstreamCatchment::~TfrmCFMetaboliteUpstreamCatchment() = default;

TdciRUNS* TfrmCFMetaboliteUpstreamCatchment::currentRun() const
{
    // The run collection holds the one run opened in the constructor.
    return FcurrentRun->Item(0);
}

void TfrmCFMetaboliteUpstreamCatchment::OpenCollection()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The scope guard restores the cursor on every exit, including when Open throws.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    auto& factors = static_cast<TdcCFMETABOLITEUPSTREAMCATCHMENT&>(Collection());
    const int run = static_cast<int>(currentRun()->RUNID());
    // Filters are cleared first so that reopening does not add a second RUNID condition to the
    // previous one.
    factors.ClearAllFilters();
    // The run ID is narrowed to int and bound as a parameter of the filter.
    factors.SetBoundFilter(QStringLiteral("RUNID=?"), {run});
    factors.SetRUNID(run);
    // the factors of a locked run, or of a run of a locked project, are viewed only
    factors.SetObjectListLocked(FcurrentRun->ObjectListLocked() || currentRun()->IsLocked());
    factors.Open(omReplace);
}

void TfrmCFMetaboliteUpstreamCatchment::ControlsShown(TDACDatabaseClassItem* aItem)
{
    // Remembers the shown row's ID, or empty when no row is shown.
    FCFMetaboliteUpstreamCatchmentItemID = aItem ? aItem->ItemID() : QString();
    const auto& factors = static_cast<const TdcCFMETABOLITEUPSTREAMCATCHMENT&>(Collection());
    // The edit gets the display text rather than the stored GUID, with the collection's
    // SUBSTANCEGUID width.
    Connector().SetTEdit(FSubstance, aItem ? MetaboliteDisplayText(Factor(aItem)->SUBSTANCEGUID()) : QString(), false,
                         factors.SUBSTANCEGUIDWidth());
}

void TfrmCFMetaboliteUpstreamCatchment::showEvent(QShowEvent* aEvent)
{
    // The base handles the show first; only then are the grid and edit group revealed.
    TEditorWindow::showEvent(aEvent);
    Grid()->parentWidget()->show();
    EditGroup()->show();
}

void TfrmCFMetaboliteUpstreamCatchment::changeEvent(QEvent* aEvent)
{
    TEditorWindow::changeEvent(aEvent);
    // Only activation changes matter here; every other change is left to the base.
    if (aEvent->type() != QEvent::ActivationChange) return;
    // an inactive window takes no input until it is active again; one with unsaved changes calls the user back instead
    if (isActiveWindow())
        SetPanelEnabled(true);
    else if (!HasUnsavedChanges())
        SetPanelEnabled(false);
}

void TfrmCFMetaboliteUpstreamCatchment::SetPanelEnabled(bool aEnabled)
{
    // The grid's parent, the edit group, the close button and Cancel are switched together.
    for (QWidget* w : {Grid()->parentWidget(), static_cast<QWidget*>(EditGroup()), static_cast<QWidget*>(CloseButton()),
                       static_cast<QWidget*>(btnCancel)})
        w->setEnabled(aEnabled);
}
