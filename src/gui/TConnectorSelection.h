#pragma once

#include "TConnectorContext.h"

class TConnectorGrid;

// Which row of a connector's grid is selected: filling the grid from the
// collection, selecting a row by item id, and the lookups between grid rows,
// item ids and items. Selecting shows the row's values in the controls.
class TConnectorSelection {
public:
    TConnectorSelection(TConnectorContext& aContext, const TConnectorGrid& aGrid) : F(aContext), FGrid(aGrid) {}

    // The rows of the collection, anew, with aItemIDOfRowToSelect selected (the first row when empty).
    void Fill(const QString& aItemIDOfRowToSelect);
    void SelectRowFromItemID(const QString& aItemIDOfRowToSelect);
    // After rows came or went: aItemIDToSelect, or the first row when the filter hides it.
    void SelectAfterRowsChanged(const QString& aItemIDToSelect);
    // No row selected: the controls empty.
    void ShowNoRow();
    // Moves the view's current row, through the veto of the selection model.
    void SelectModelRow(int aModelRow);
    void NotifyRowChanged(TDACDatabaseClassItem* aItem);

    TDACDatabaseClassItem* SelectedObject() const;
    QString SelectedItemID() const;
    int RowCount() const { return F.Proxy.rowCount(); }
    bool GridHasData() const { return F.Proxy.rowCount() > 0; }
    QString ItemIDOfRowIndex(int aRowIndex) const;
    TDACDatabaseClassItem* ObjectFromItemID(const QString& aItemID) const;
    TDACDatabaseClassItem* ObjectFromRowIndex(int aRowIndex) const;
    int RowIndexFromItemID(const QString& aItemID);
    int CollectionIndexOf(const TDACDatabaseClassItem* aItem) const;
    // The grid row shows its item's values anew.
    void RefreshSelectedRow();
    void RefreshRowOf(const QString& aItemID);

private:
    TConnectorContext& F;
    const TConnectorGrid& FGrid;
};
