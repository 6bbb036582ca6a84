/*
 * Decides which row of the connector's grid is selected. Fill checks the setup, bumps F.Resets,
 * repopulates the model, applies the proxy's sort again and selects by id. Every selection goes
 * through SelectRowFromItemID: the view's current row moves, F.SelectedRowIndex is set, the item
 * goes to the controls and the action status, and the row-changed listeners are told after the
 * TBusy scope. The remaining methods convert between the 1-based row index, the proxy's 0-based
 * row, the item id and the collection index.
 */
#include "TConnectorSelection.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "IDialogs.h"
#include "TConnectorGrid.h"
#include "TConnectorSelectionModel.h"

void TConnectorSelection::Fill(const QString& aItemIDOfRowToSelect)
{
    // Each Require fails with the given context when its setup is missing.
    F.Require(F.ObjectList != nullptr, "PrepareUserControls", "No ObjectList defined");
    F.Require(F.ObjectList->IsOpen(), "PrepareUserControls", "ObjectList is not open");
    F.Require(!F.Grid.isNull(), "PrepareUserControls", "No Grid defined");
    F.Require(static_cast<bool>(F.PopulateGridRow), "PrepareUserControls", "No PopulateGridRow defined");
    TConnectorContext::TBusy busy(F);
    ++F.Resets;
    if (F.ObjectList->Count() > 0) {
        F.Model.ShowRows();
        // A negative sort column means unsorted; otherwise the new rows are sorted as before.
        if (F.Proxy.SortColumn() >= 0) F.Proxy.sort(F.Proxy.SortColumn(), F.Proxy.SortOrder());
        SelectAfterRowsChanged(aItemIDOfRowToSelect);
    } else {
        F.Model.ShowEmpty();
        ShowNoRow();
    }
}

void TConnectorSelection::ShowNoRow()
{
    // The index stays 1 even when there is no row; GridHasData tells the two cases apart.
    F.SelectedRowIndex = 1;
    if (F.Selection) F.Selection->clear();
    if (F.ObjectControlsInterchange) F.ObjectControlsInterchange(false, nullptr);
    F.SetActionStatus(nullptr);
}

void TConnectorSelection::SelectAfterRowsChanged(const QString& aItemIDToSelect)
{
    if (RowCount() == 0) {
        ShowNoRow();
        return;
    }
    // a row the filter hides gives way to the first one without a word
    const bool hidden = !aItemIDToSelect.isEmpty() && F.Proxy.RowOfItemID(aItemIDToSelect) < 0 && F.Model.RowOfItemID(aItemIDToSelect) >= 0;
    SelectRowFromItemID(hidden ? QString() : aItemIDToSelect);
}

void TConnectorSelection::SelectModelRow(int aModelRow)
{
    if (!F.Grid || aModelRow < 0 || aModelRow >= F.Proxy.rowCount()) return;
    const QList<int> visible = FGrid.VisibleColumns();
    // The index uses the first visible column, or column 0 when every column is hidden.
    const QModelIndex index = F.Proxy.index(aModelRow, visible.isEmpty() ? 0 : visible.first());
    F.Grid->scrollTo(index, QAbstractItemView::PositionAtCenter);
    F.Selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TConnectorSelection::SelectRowFromItemID(const QString& aItemIDOfRowToSelect)
{
    F.RequireObjectList("SelectRowFromItemID");
    F.Require(static_cast<bool>(F.ObjectControlsInterchange), "SelectRowFromItemID", "No ObjectControlsInterchange defined");
    int row = 1;
    // An empty id, or a collection of at most one item, selects row 1 without a search.
    if (!aItemIDOfRowToSelect.trimmed().isEmpty() && F.ObjectList->Count() > 1) {
        const int found = F.Proxy.RowOfItemID(aItemIDOfRowToSelect);
        if (found < 0)
            Dialogs().ShowWarning(
                TConnectorContext::Tr("Could not locate ItemID=\"%1\", jumping to first record.").arg(aItemIDOfRowToSelect));
        else
            row = found + 1;
    }
    TDACDatabaseClassItem* item = nullptr;
    {
        TConnectorContext::TBusy busy(F);
        // The 1-based row becomes the proxy's 0-based row.
        SelectModelRow(row - 1);
        F.SelectedRowIndex = row;
        item = ObjectFromRowIndex(row);
        F.ObjectControlsInterchange(false, item);
        F.SetActionStatus(item);
    }
    // Listeners are called after the TBusy scope has ended.
    NotifyRowChanged(item);
}

void TConnectorSelection::NotifyRowChanged(TDACDatabaseClassItem* aItem)
{
    for (const TConnectorContext::TItemEvent& listener : F.RowChangedListeners) listener(aItem);
}

TDACDatabaseClassItem* TConnectorSelection::SelectedObject() const
{
    if (!F.ObjectList || !F.ObjectList->IsOpen()) return nullptr;
    return F.Proxy.ItemAt(F.SelectedRowIndex - 1);
}

QString TConnectorSelection::SelectedItemID() const
{
    const TDACDatabaseClassItem* item = SelectedObject();
    return item ? item->ItemID() : QString();
}

QString TConnectorSelection::ItemIDOfRowIndex(int aRowIndex) const
{
    // Only indexes 1 to RowCount are accepted: index 4 of 3 rows fails.
    if (aRowIndex < 1 || aRowIndex > RowCount()) F.Fail("ItemIDOfRowIndex", QStringLiteral("Illegal row index (%1)").arg(aRowIndex));
    return F.Proxy.ItemIDAt(aRowIndex - 1);
}

TDACDatabaseClassItem* TConnectorSelection::ObjectFromItemID(const QString& aItemID) const
{
    if (aItemID.trimmed().isEmpty() || !F.ObjectList) return nullptr;
    const int index = F.ObjectList->LocateByItemID(InvalidIndex, aItemID, false);
    return index == InvalidIndex ? nullptr : F.ObjectList->Item(index);
}

TDACDatabaseClassItem* TConnectorSelection::ObjectFromRowIndex(int aRowIndex) const
{
    return ObjectFromItemID(ItemIDOfRowIndex(aRowIndex));
}

int TConnectorSelection::RowIndexFromItemID(const QString& aItemID)
{
    // Asserts that the id is not empty.
    KAVELO_ASSERT(!aItemID.trimmed().isEmpty(), Format("%s.%s : Empty ItemID", {QStringLiteral("TDACGUIConnector"), "RowIndexFromItemID"}));
    const int row = F.Proxy.RowOfItemID(aItemID);
    if (row >= 0) return row + 1;
    // An empty grid throws; otherwise an unknown id warns and gives row 1.
    if (!GridHasData()) throw Exception(TConnectorContext::Tr("Could not locate ItemID=\"%1\".").arg(aItemID));
    Dialogs().ShowWarning(TConnectorContext::Tr("Could not locate ItemID=\"%1\", jumping to first record.").arg(aItemID));
    return 1;
}

int TConnectorSelection::CollectionIndexOf(const TDACDatabaseClassItem* aItem) const
{
    // A linear search by pointer identity, giving InvalidIndex when the item is not in the
    // collection.
    for (int i = 0; i < F.ObjectList->Count(); ++i)
        if (F.ObjectList->Item(i) == aItem) return i;
    return InvalidIndex;
}

void TConnectorSelection::RefreshSelectedRow()
{
    // The selected row goes through the proxy to the model's own row, since sorting and filtering
    // reorder rows.
    F.Model.RefreshRow(F.Proxy.SourceRow(F.SelectedRowIndex - 1));
}

void TConnectorSelection::RefreshRowOf(const QString& aItemID)
{
    F.Model.RefreshRow(F.Model.RowOfItemID(aItemID));
}
