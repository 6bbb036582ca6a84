/*
 * Carries the selection from row to row, each move vetoable. The selection model calls
 * BeforeRowChange and AfterRowChange around a user's move, or DeferRowChange when leaving would
 * ask the save question. The Goto family serves the window's commands. Each path runs
 * RowChangeChecks and then the row-changing listeners inside TBusy, and compares F.Resets before
 * and after to see whether the rows were filled again meanwhile. FInteractiveChange carries
 * Before's verdict to After.
 */
#include "TConnectorNavigation.h"

#include "Exceptions.h"
#include "IDialogs.h"
#include "TConnectorEditActions.h"
#include "TConnectorSelection.h"

#include <QMetaObject>
#include <utility>

bool TConnectorNavigation::ListenersAllow(int aOldRow, int aNewRow, bool aAllow) const
{
    for (const TConnectorContext::TRowChangingListener& listener : F.RowChangingListeners) {
        // Once the verdict is false no further listener is called; an initial false calls none.
        if (!aAllow) break;
        listener(aOldRow, aNewRow, aAllow);
    }
    return aAllow;
}

bool TConnectorNavigation::BeforeRowChange(int aOldModelRow, int aNewModelRow)
{
    // Cleared first so that any refused or non-interactive move makes AfterRowChange do nothing.
    FInteractiveChange = false;
    // Moves made while not interactive go through unchecked.
    if (F.State != gsInteractive) return true;
    bool allow = false;
    const int resets = F.Resets;
    {
        TConnectorContext::TBusy busy(F);
        allow = FEdit.RowChangeChecks();
        const int newRow = aNewModelRow + 1;
        // Listeners see 1-based rows, and the target must be one of the grid's rows.
        allow = allow && newRow >= 1 && newRow <= FSelection.RowCount();
        allow = ListenersAllow(aOldModelRow + 1, newRow, allow);
        // The row stays, so the action status is shown again for it.
        if (!allow) F.SetActionStatus(FSelection.SelectedObject());
    }
    if (allow && resets != F.Resets) {
        // the grid was filled again under the move: select the target anew
        if (aNewModelRow < FSelection.RowCount()) FSelection.SelectRowFromItemID(FSelection.ItemIDOfRowIndex(aNewModelRow + 1));
        // The view's move is refused because its row numbers belong to the old rows; the same row
        // number of the new rows was selected by id instead.
        return false;
    }
    FInteractiveChange = allow;
    return allow;
}

bool TConnectorNavigation::RowChangeAsks() const
{
    if (F.State != gsInteractive) return false;
    // A control holding text that does not convert always asks.
    if (F.ControlDecodingError) return true;
    const TDACDatabaseClassItem* item = FSelection.SelectedObject();
    return item && (item->ItemState() == isEdited || item->ItemState() == isInserted);
}

void TConnectorNavigation::DeferRowChange(int aNewModelRow)
{
    if (aNewModelRow < 0 || aNewModelRow >= F.Proxy.rowCount()) return;
    const QString target = F.Proxy.ItemIDAt(aNewModelRow);
    if (target.isEmpty()) return;
    FDeferredTarget = target;
    // Only the latest target is kept, and a single queued call serves several refused moves.
    if (FDeferredPending) return;
    FDeferredPending = true;
    // Queued, the question runs after the click or key that moved has ended, not inside the view's
    // handling.
    QMetaObject::invokeMethod(
        F.Owner, [this] { AskDeferredRowChange(); }, Qt::QueuedConnection);
}

void TConnectorNavigation::AskDeferredRowChange()
{
    FDeferredPending = false;
    const QString target = std::exchange(FDeferredTarget, QString());
    // A target that no longer exists, or a state that is no longer interactive, drops the move
    // without a word.
    if (F.State != gsInteractive || F.Proxy.RowOfItemID(target) < 0) return;
    try {
        bool allow = false;
        {
            TConnectorContext::TBusy busy(F);
            // the save question goes first: its answer may move the rows
            const bool checked = FEdit.RowChangeChecks();
            allow = ListenersAllow(F.SelectedRowIndex, F.Proxy.RowOfItemID(target) + 1, checked);
        }
        // Cancel keeps the row and its edits; a No may have taken a new row away, so the target goes by id
        if (!allow || F.Proxy.RowOfItemID(target) < 0) {
            F.SetActionStatus(FSelection.SelectedObject());
            return;
        }
        FSelection.SelectRowFromItemID(target);
    } catch (const Exception& e) {
        // Errors from the checks or the reselection are shown to the user instead of leaving the
        // event loop.
        Dialogs().ShowError(e.Message());
    }
}

void TConnectorNavigation::AfterRowChange(int aNewModelRow)
{
    if (!FInteractiveChange) return;
    FInteractiveChange = false;
    TDACDatabaseClassItem* item = nullptr;
    {
        TConnectorContext::TBusy busy(F);
        // The 0-based model row becomes the 1-based selected row.
        F.SelectedRowIndex = aNewModelRow + 1;
        item = FSelection.SelectedObject();
        F.ObjectControlsInterchange(false, item);
        F.SetActionStatus(item);
    }
    FSelection.NotifyRowChanged(item);
}

void TConnectorNavigation::Goto(int aRowIndex)
{
    // Goto is 1-based, and the current row or a row out of range does nothing.
    if (aRowIndex == F.SelectedRowIndex || aRowIndex < 1 || aRowIndex > FSelection.RowCount()) return;
    const int resets = F.Resets;
    bool allow = true;
    {
        TConnectorContext::TBusy busy(F);
        const bool checked = FEdit.RowChangeChecks();
        allow = ListenersAllow(F.SelectedRowIndex, aRowIndex, checked);
    }
    if (!allow) {
        F.SetActionStatus(FSelection.SelectedObject());
        return;
    }
    // A refill during the save question may shorten the list: Goto(10) with 8 rows left selects
    // row 8.
    if (resets != F.Resets && aRowIndex > FSelection.RowCount()) aRowIndex = FSelection.RowCount();
    FSelection.SelectRowFromItemID(FSelection.ItemIDOfRowIndex(aRowIndex));
}

void TConnectorNavigation::GotoFirstRow()
{
    if (F.SelectedRowIndex != 1) Goto(1);
}

void TConnectorNavigation::GotoPriorRow()
{
    if (F.SelectedRowIndex > 1) Goto(F.SelectedRowIndex - 1);
}

void TConnectorNavigation::GotoNextRow()
{
    if (F.SelectedRowIndex < FSelection.RowCount()) Goto(F.SelectedRowIndex + 1);
}

void TConnectorNavigation::GotoLastRow()
{
    if (F.SelectedRowIndex < FSelection.RowCount()) Goto(FSelection.RowCount());
}
