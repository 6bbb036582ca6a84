/*
 * Puts the connector together from its parts and forwards most calls to them. The parts are built
 * in member declaration order, each taking references to the shared context F and to parts built
 * before it. Start and Stop move the state between stopped and interactive. On the way in the keys
 * are attached and the grid filled; on the way out the action status is reset, the grid emptied
 * and disabled, and the controls given no item. The context's callbacks become this object's
 * signals.
 */
#include "TDACGUIConnector.h"

#include "Exceptions.h"
#include "TConnectorEditActions.h"
#include "TConnectorGridTools.h"
#include "TConnectorKeys.h"
#include "TConnectorNavigation.h"
#include "TConnectorSelection.h"

#include <QCoreApplication>
#include <QScopeGuard>

TDACGUIConnector::TDACGUIConnector(const QString& aSingleItemCaption, QObject* aParent)
    : QObject(aParent),
      FSelection(std::make_unique<TConnectorSelection>(F, FGrid)),
      FEdit(std::make_unique<TConnectorEditActions>(F, *FSelection, aSingleItemCaption)),
      FNavigation(std::make_unique<TConnectorNavigation>(F, *FSelection, *FEdit)),
      FTools(std::make_unique<TConnectorGridTools>(F, FGrid, *FSelection, *FEdit)),
      FKeys(new TConnectorKeys(F, *FNavigation, *FEdit, *FTools, this))
{
    // The parts report through plain callbacks on the shared context; these lambdas turn those
    // calls into the class's signals.
    F.ActionStatusChanged = [this] { emit ActionStatusChanged(); };
    F.StatusMessage = [this](const QString& aText) { emit StatusMessage(aText); };
}

TDACGUIConnector::~TDACGUIConnector()
{
    // Only an interactive connector is stopped here, and an Exception from Stop does not halt the
    // destruction.
    if (F.State == gsInteractive) {
        try {
            Stop();
        } catch (const Exception&) {
            // the window goes anyway
        }
    }
    // The changing listeners are wrappers that capture this; emptying both lists means none of
    // them can run during the teardown.
    F.RowChangingListeners.clear();
    F.RowChangedListeners.clear();
    // the parts go before the context they share; the keys' filter must not outlive them
    delete FKeys;
    // These are cleared after the keys are gone, so once the body ends the context cannot reach
    // this object's signals through them.
    F.ActionStatusChanged = nullptr;
    F.StatusMessage = nullptr;
}

// --- set-up ---

void TDACGUIConnector::SetGrid(QTableView* aGrid)
{
    FGrid.SetGrid(aGrid, FNavigation.get());
}

void TDACGUIConnector::SetObjectList(TDACDatabaseClass* aObjectList)
{
    // A null list is refused through F.Require; the model is reset and shows no rows until it is
    // told to show them.
    F.Require(aObjectList != nullptr, "SetObjectList", "Object not assigned");
    F.ObjectList = aObjectList;
    F.Model.SetCollection(aObjectList);
}

void TDACGUIConnector::ClearObjectList()
{
    F.ObjectList = nullptr;
    F.Model.SetCollection(nullptr);
}

void TDACGUIConnector::SetInitGridSetter(TInitGridSetter aSetter)
{
    F.Require(static_cast<bool>(aSetter), "SetInitGridSetter", "Object not assigned");
    F.InitGridSetter = std::move(aSetter);
}

void TDACGUIConnector::SetPopulateGridRow(TPopulateGridRow aPopulate)
{
    F.Require(static_cast<bool>(aPopulate), "SetPopulateGridRow", "Object not assigned");
    F.PopulateGridRow = std::move(aPopulate);
    // The model calls back through F.PopulateGridRow, and SetRowTexts drops the cached texts, so
    // rows already read are built again with the new function.
    F.Model.SetRowTexts([this](TDACDatabaseClassItem* aItem) { return F.PopulateGridRow(aItem); });
}

void TDACGUIConnector::SetObjectControlsInterchange(TObjectControlsInterchange aInterchange)
{
    F.Require(static_cast<bool>(aInterchange), "SetObjectControlsInterchange", "Object not assigned");
    F.ObjectControlsInterchange = std::move(aInterchange);
}

void TDACGUIConnector::AddRowChangingListener(TRowChangingListener aListener)
{
    F.Require(static_cast<bool>(aListener), "AddRowChangingListener", "RowChangingListener object not assigned");
    // The context calls each wrapper with the rows and the allow flag only; the wrapper adds this
    // connector as the sender.
    F.RowChangingListeners <<
        [this, listener = std::move(aListener)](int aOldRow, int aNewRow, bool& aAllow) { listener(this, aOldRow, aNewRow, aAllow); };
}

void TDACGUIConnector::AddRowChangedListener(TItemEvent aListener)
{
    F.Require(static_cast<bool>(aListener), "AddRowChangedListener", "RowChangedListener object not assigned");
    F.RowChangedListeners << std::move(aListener);
}

// --- life ---

void TDACGUIConnector::Init()
{
    F.Require(F.State == gsStopped, "Init", "DACGUIConnector not in stopped state");
    F.Require(!F.Grid.isNull(), "Init", "No Grid defined");
    // Init only hands the grid a callback that sorts by a column; it fills no rows and leaves the
    // state stopped.
    FGrid.Init([this](int aColumn) { SortByColumn(aColumn); });
}

void TDACGUIConnector::Start(const QString& aItemIDOfRowToSelect)
{
    F.Require(F.State == gsStopped, "Start", "DACGUIConnector not in stopped state");
    F.Require(static_cast<bool>(F.InitGridSetter), "Start", "No InitGridSetter defined");
    F.Require(!F.Grid.isNull(), "Start", "No Grid defined");
    // keys typed while the window was busy do nothing
    QCoreApplication::removePostedEvents(F.Grid, QEvent::KeyPress);
    FGrid.Init([this](int aColumn) { SortByColumn(aColumn); });
    FKeys->Attach();
    // the grid's hint counts the rows, unless the window gave it one of its own
    F.OwnHint = F.Grid->toolTip().isEmpty() || F.OwnHint;
    F.Grid->setEnabled(true);
    FSelection->Fill(aItemIDOfRowToSelect);
    // The state turns interactive only after Fill, so the filling runs while the connector still
    // counts as stopped.
    F.State = gsInteractive;
}

void TDACGUIConnector::Stop()
{
    F.State = gsStopping;
    // The guard sets the state to stopped on every way out, including an exception from the
    // interchange callback.
    auto stopped = qScopeGuard([this] { F.State = gsStopped; });
    // The status is reset and announced first, so the window's actions are off before the grid
    // empties.
    F.ActionStatus = TDACActionStatus();
    emit ActionStatusChanged();
    if (F.Grid) {
        FKeys->Detach();
        F.Model.ShowEmpty();
    }
    F.SelectedRowIndex = 1;
    F.ControlDecodingError = false;
    // The interchange gets aToObject false and no item, after the decoding flag has been cleared.
    if (F.ObjectControlsInterchange) F.ObjectControlsInterchange(false, nullptr);
    if (F.Grid) F.Grid->setEnabled(false);
}

void TDACGUIConnector::SetEnableEditing(bool aValue)
{
    // An unchanged value returns at once, so the controls are not refilled.
    if (aValue == F.EnableEditing) return;
    F.EnableEditing = aValue;
    // With no open list the item is null and the action status is left alone; the grid and the
    // controls still follow the new value.
    TDACDatabaseClassItem* item = F.ObjectList && F.ObjectList->IsOpen() ? SelectedObject() : nullptr;
    if (item) item->SetEnableControls(aValue);
    if (F.Grid) {
        // The grid stays disabled while the connector is stopped, even when editing is turned on.
        F.Grid->setEnabled(aValue && F.State != gsStopped);
        FGrid.ApplySelectionColours();
    }
    if (F.ObjectList && F.ObjectList->IsOpen()) F.SetActionStatus(item);
    if (F.ObjectControlsInterchange && F.State != gsStopped) F.ObjectControlsInterchange(false, item);
}

// --- selection ---

void TDACGUIConnector::SelectRowFromItemID(const QString& aItemIDOfRowToSelect)
{
    // Selection queries are answered by the selection part, using the 1-based row numbers the user
    // sees.
    FSelection->SelectRowFromItemID(aItemIDOfRowToSelect);
}

TDACDatabaseClassItem* TDACGUIConnector::SelectedObject() const
{
    return FSelection->SelectedObject();
}

QString TDACGUIConnector::SelectedItemID() const
{
    return FSelection->SelectedItemID();
}

int TDACGUIConnector::RowCount() const
{
    return FSelection->RowCount();
}

bool TDACGUIConnector::GridHasData() const
{
    return FSelection->GridHasData();
}

QString TDACGUIConnector::ItemIDOfRowIndex(int aRowIndex) const
{
    return FSelection->ItemIDOfRowIndex(aRowIndex);
}

TDACDatabaseClassItem* TDACGUIConnector::ObjectFromItemID(const QString& aItemID) const
{
    return FSelection->ObjectFromItemID(aItemID);
}

TDACDatabaseClassItem* TDACGUIConnector::ObjectFromRowIndex(int aRowIndex) const
{
    return FSelection->ObjectFromRowIndex(aRowIndex);
}

int TDACGUIConnector::RowIndexFromItemID(const QString& aItemID)
{
    return FSelection->RowIndexFromItemID(aItemID);
}

void TDACGUIConnector::GotoFirstRow()
{
    FNavigation->GotoFirstRow();
}

void TDACGUIConnector::GotoPriorRow()
{
    FNavigation->GotoPriorRow();
}

void TDACGUIConnector::GotoNextRow()
{
    FNavigation->GotoNextRow();
}

void TDACGUIConnector::GotoLastRow()
{
    FNavigation->GotoLastRow();
}

// --- editing ---

void TDACGUIConnector::ControlChangeEventHandler()
{
    // Editing commands, their dialogs and the save question belong to the edit-actions part.
    FEdit->ControlChangeEventHandler();
}

TDialogResult TDACGUIConnector::SaveSelectedRow(bool aConfirmation, bool aGridRefocus)
{
    return FEdit->SaveSelectedRow(aConfirmation, aGridRefocus);
}

TDialogResult TDACGUIConnector::SaveSelectedRow(bool aGridRefocus, const QString& aSaveQuery, TDialogButtons aButtons)
{
    return FEdit->SaveSelectedRow(aGridRefocus, aSaveQuery, aButtons);
}

bool TDACGUIConnector::CancelChangesSelectedRow(bool aConfirmation)
{
    return FEdit->CancelChangesSelectedRow(aConfirmation);
}

bool TDACGUIConnector::CancelChangesSelectedRow(bool aConfirmation, const QString& aDialogText)
{
    return FEdit->CancelChangesSelectedRow(aConfirmation, aDialogText);
}

bool TDACGUIConnector::DeleteSelectedRow(bool aConfirmation)
{
    return FEdit->DeleteSelectedRow(aConfirmation);
}

int TDACGUIConnector::InsertRow()
{
    return FEdit->InsertRow();
}

const QString& TDACGUIConnector::SaveQuery() const
{
    return FEdit->SaveQuery();
}

// --- grid services ---

void TDACGUIConnector::SortByColumn(int aColumn)
{
    // Sorting, clipboard, find, filter and column hiding belong to the grid-tools part.
    FTools->SortByColumn(aColumn);
}

void TDACGUIConnector::CopyGridToClipBoard()
{
    FTools->CopyGridToClipBoard();
}

void TDACGUIConnector::CopyRowToClipBoard()
{
    FTools->CopyRowToClipBoard();
}

void TDACGUIConnector::FindRow(bool aWithFindDialog)
{
    FTools->FindRow(aWithFindDialog);
}

bool TDACGUIConnector::SetFilterText(const QString& aText)
{
    return FTools->SetFilterText(aText);
}

void TDACGUIConnector::SetColumnHidden(int aColumn, bool aHidden)
{
    FTools->SetColumnHidden(aColumn, aHidden);
}

void TDACGUIConnector::RefreshRowOf(const QString& aItemID)
{
    // The row refresh goes to the selection part, not to the grid tools.
    FSelection->RefreshRowOf(aItemID);
}
