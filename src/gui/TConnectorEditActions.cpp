/*
 * Carries out the row commands of a grid connector on the bound collection. Each command holds the
 * connector in gsBusy through TBusy while it saves, takes back, deletes or inserts the selected
 * item, keeps the item model's rows in step with the collection, and ends by recomputing the
 * action status. The questions come from the caption given at construction. The selection part
 * finds the selected item, maps it to its collection index and selects a row again afterwards.
 */
#include "TConnectorEditActions.h"

#include "Exceptions.h"
#include "TConnectorSelection.h"

#include <algorithm>

TConnectorEditActions::TConnectorEditActions(TConnectorContext& aContext, TConnectorSelection& aSelection,
                                             const QString& aSingleItemCaption)
    : F(aContext),
      FSelection(aSelection),
      FSaveQuery(SaveQuestion(aSingleItemCaption)),
      FDeleteQuery(DeleteQuestion(aSingleItemCaption)),
      FCancelChangesQuery(CancelChangesQuestion(aSingleItemCaption))
{
}

bool TConnectorEditActions::RowChangeChecks()
{
    // Invalid control input cannot be saved, so only taking it back is offered; answering No
    // returns false and keeps the selection on the row.
    if (F.ControlDecodingError)
        return CancelChangesSelectedRow(true, TConnectorContext::Tr("Invalid input provided, do you want to lose these changes?"));
    const TDACDatabaseClassItem* item = FSelection.SelectedObject();
    if (item && (item->ItemState() == isEdited || item->ItemState() == isInserted)) {
        // Yes saves and No takes back, so either lets the move go on; Cancel, or a failed save
        // that turns into Cancel, keeps the selection where it is.
        const TDialogResult r = SaveSelectedRow(true, true);
        return r == TDialogResult::Yes || r == TDialogResult::No || r == TDialogResult::OK;
    }
    return true;
}

void TConnectorEditActions::ControlChangeEventHandler()
{
    // Accepted only in gsInteractive; in any other state, including the gsBusy that TBusy sets
    // during the other commands, it throws.
    if (F.State != gsInteractive) F.Fail("ControlChangeEventHandler", QStringLiteral("State is not interactive"));
    TConnectorContext::TBusy busy(F);
    // The flag is reset before the controls are read into the item, so afterwards it reflects only
    // this change.
    F.ControlDecodingError = false;
    TDACDatabaseClassItem* item = FSelection.SelectedObject();
    if (item) F.ObjectControlsInterchange(true, item);
    FSelection.RefreshSelectedRow();
    F.SetActionStatus(item);
}

TDialogResult TConnectorEditActions::SaveSelectedRow(bool aConfirmation, bool aGridRefocus)
{
    // The other overload takes a null query string, not an empty one, as meaning no question.
    if (!aConfirmation) {
        // no question: the answer counts as Yes
        return SaveSelectedRow(aGridRefocus, QString(), TDialogButtons::YesNoCancel);
    }
    return SaveSelectedRow(aGridRefocus, FSaveQuery, TDialogButtons::YesNoCancel);
}

void TConnectorEditActions::RemoveInsertedSelected()
{
    // the row that takes the removed one's place in the grid is selected
    const int row = F.SelectedRowIndex;
    const int index = FSelection.CollectionIndexOf(FSelection.SelectedObject());
    // Begin and End bracket the collection delete, so the model reports the removal around it.
    F.Model.BeginRemoveRow(index);
    F.ObjectList->Delete(index, false);
    F.Model.EndRemoveRow();
    F.ControlDecodingError = false;
    // TBusy is taken only after the removal. Resets is bumped so that a user's move begun before
    // the removal is seen as stale.
    TConnectorContext::TBusy busy(F);
    ++F.Resets;
    // With no row left, the selection shows none instead of selecting a row index.
    if (FSelection.RowCount() == 0) {
        FSelection.ShowNoRow();
        return;
    }
    // The one-based row read before the removal is clamped to the new count. Removing row 5 of 5
    // leaves 4 rows and min(5, 4) selects row 4; removing row 2 of 5 selects the row that moved up
    // into place 2.
    FSelection.SelectRowFromItemID(FSelection.ItemIDOfRowIndex(std::min(row, FSelection.RowCount())));
}

void TConnectorEditActions::ShowTakenBack(TDACDatabaseClassItem* aItem)
{
    F.ControlDecodingError = false;
    // Values flow from the item to the controls (false), the reverse of
    // ControlChangeEventHandler's true.
    F.ObjectControlsInterchange(false, aItem);
    FSelection.RefreshSelectedRow();
}

TDialogResult TConnectorEditActions::SaveSelectedRow(bool aGridRefocus, const QString& aSaveQuery, TDialogButtons aButtons)
{
    F.Require(static_cast<bool>(F.ObjectControlsInterchange), "SaveSelectedRow", "No ObjectControlsInterchange defined");
    F.RequireObjectList("SaveSelectedRow");
    F.Require(static_cast<bool>(F.PopulateGridRow), "SaveSelectedRow", "No PopulateGridRow defined");
    // A null query means no question, and the answer counts as Yes; a given query must hold text
    // other than blanks, or the assertion fails.
    const bool confirmation = !aSaveQuery.isNull();
    if (confirmation) KAVELO_ASSERT(!aSaveQuery.trimmed().isEmpty(), QStringLiteral("Empty question string"));
    TDialogResult result = TDialogResult::No;
    {
        TConnectorContext::TBusy busy(F);
        TDACDatabaseClassItem* item = FSelection.SelectedObject();
        if (item && (item->ItemState() == isEdited || item->ItemState() == isInserted)) {
            // The positive answer is Yes when the buttons offer it, else OK, so a button set
            // without Yes still passes a positive answer to Ask.
            const TDialogResult positive = DialogOffers(aButtons, TDialogResult::Yes) ? TDialogResult::Yes : TDialogResult::OK;
            result = confirmation ? Dialogs().Ask(TDialogKind::Confirmation, aSaveQuery, aButtons, positive) : TDialogResult::Yes;
            switch (result) {
            case TDialogResult::Yes:
            case TDialogResult::OK:
                try {
                    // A failed save shows its message and counts as Cancel: the item stays
                    // changed, the row stays selected and the action status is not recomputed.
                    F.ObjectList->Save(FSelection.CollectionIndexOf(item));
                } catch (const Exception& e) {
                    Dialogs().ShowError(e.Message());
                    result = TDialogResult::Cancel;
                    break;
                }
                // After a save the controls are refilled from the saved item, then the grid row is
                // redrawn, then the after-save handler runs, then the row-changed listeners.
                F.ObjectControlsInterchange(false, item);
                FSelection.RefreshSelectedRow();
                if (F.AfterSaveHandler) F.AfterSaveHandler(item);
                FSelection.NotifyRowChanged(item);
                break;
            case TDialogResult::No:
                // No on a new row removes it from the grid and the collection; on an edited row,
                // the item's changes are taken back instead.
                if (item->ItemState() == isInserted) {
                    RemoveInsertedSelected();
                } else {
                    item->CancelChanges();
                    ShowTakenBack(item);
                    FSelection.NotifyRowChanged(item);
                }
                break;
            case TDialogResult::Cancel: break;
            // Any answer other than Yes, OK, No or Cancel throws.
            default: throw Exception(QStringLiteral("Internal error"));
            }
        }
        // An unchanged or missing item leaves the result at No, so the status is still recomputed;
        // only Cancel skips it.
        if (result != TDialogResult::Cancel) F.SetActionStatus(FSelection.SelectedObject());
        if (aGridRefocus && F.Grid->isVisible()) F.Grid->setFocus();
    }
    return result;
}

bool TConnectorEditActions::CancelChangesSelectedRow(bool aConfirmation)
{
    return CancelChangesSelectedRow(aConfirmation, FCancelChangesQuery);
}

bool TConnectorEditActions::CancelChangesSelectedRow(bool aConfirmation, const QString& aDialogText)
{
    F.Require(static_cast<bool>(F.ObjectControlsInterchange), "CancelChangesSelectedRow", "No ObjectControlsInterchange defined");
    F.RequireObjectList("CancelChangesSelectedRow");
    // Declining the question returns false before anything changes and before the busy state is
    // taken.
    if (aConfirmation && !Dialogs().AskYesNo(aDialogText)) return false;
    {
        TConnectorContext::TBusy busy(F);
        TDACDatabaseClassItem* item = FSelection.SelectedObject();
        // An inserted row is removed and an edited one is taken back; an unchanged row with
        // invalid control input only has its controls and grid row refilled from the item.
        if (item && item->ItemState() == isInserted) {
            RemoveInsertedSelected();
        } else if (item && item->ItemState() == isEdited) {
            item->CancelChanges();
            ShowTakenBack(item);
            FSelection.NotifyRowChanged(item);
        } else if (F.ControlDecodingError) {
            ShowTakenBack(item);
        }
        if (F.Grid->isVisible()) F.Grid->setFocus();
        F.SetActionStatus(FSelection.SelectedObject());
    }
    return true;
}

bool TConnectorEditActions::DeleteSelectedRow(bool aConfirmation)
{
    F.RequireObjectList("DeleteSelectedRow");
    F.Require(FSelection.GridHasData(), "DeleteSelectedRow", "The grid is empty");
    F.Require(F.ActionStatus.Delete, "DeleteSelectedRow", "Delete not allowed");
    if (aConfirmation && !Dialogs().AskOKCancel(FDeleteQuery)) return false;
    QString next;
    // The row to select afterwards is chosen before the delete: the next row, else the previous
    // one, else none. Deleting row 3 of 3 picks row 2; deleting the only row leaves next empty.
    if (F.SelectedRowIndex < FSelection.RowCount())
        next = FSelection.ItemIDOfRowIndex(F.SelectedRowIndex + 1);
    else if (F.SelectedRowIndex > 1)
        next = FSelection.ItemIDOfRowIndex(F.SelectedRowIndex - 1);
    {
        TConnectorContext::TBusy busy(F);
        TDACDatabaseClassItem* item = FSelection.SelectedObject();
        const QString id = item->ItemID();
        const int index = FSelection.CollectionIndexOf(item);
        // the views let go of the row while its item still exists
        F.Model.BeginRemoveRow(index);
        try {
            F.ObjectList->Delete(index, true);
        } catch (const Exception& e) {
            // the row is still there, as it was
            F.Model.EndRemoveRow(false);
            // After EndRemoveRow(false), RestoreRow and a reselection by the saved ID bring the
            // views back to the row the failed delete left in place.
            F.Model.RestoreRow(index);
            FSelection.SelectRowFromItemID(id);
            Dialogs().ShowError(e.Message());
            F.SetActionStatus(FSelection.SelectedObject());
            return false;
        }
        F.Model.EndRemoveRow();
        F.ControlDecodingError = false;
        // The grid counts as refilled, so a user's move made before the delete is seen as stale.
        ++F.Resets;
        FSelection.SelectAfterRowsChanged(next);
        F.SetActionStatus(FSelection.SelectedObject());
    }
    return true;
}

int TConnectorEditActions::InsertRow()
{
    F.RequireObjectList("InsertRow");
    F.Require(static_cast<bool>(F.ObjectControlsInterchange), "InsertRow", "No ObjectControlsInterchange defined");
    F.Require(static_cast<bool>(F.PopulateGridRow), "InsertRow", "No PopulateGridRow defined");
    F.Require(F.ActionStatus.Insert, "InsertRow", "Insert not allowed");
    TDACDatabaseClassItem* item = nullptr;
    {
        TConnectorContext::TBusy busy(F);
        // The new item goes to NewRowHandler before the model appends its row.
        const int index = F.ObjectList->Insert();
        item = F.ObjectList->Item(index);
        if (F.NewRowHandler) F.NewRowHandler(item);
        F.Model.AppendRow(index);
        // The proxy may sort or filter, so the new row's place is mapped from its collection
        // index; SelectedRowIndex is one-based, hence row + 1.
        const int row = F.Proxy.RowOfSource(index);
        FSelection.SelectModelRow(row);
        F.SelectedRowIndex = row + 1;
        F.ObjectControlsInterchange(false, item);
        FSelection.RefreshSelectedRow();
        FSelection.NotifyRowChanged(item);
        F.SetActionStatus(item);
    }
    return F.SelectedRowIndex;
}
