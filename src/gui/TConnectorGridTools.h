#pragma once

#include "TConnectorContext.h"

class TConnectorEditActions;
class TConnectorGrid;
class TConnectorNavigation;
class TConnectorSelection;

// The services of a connector's grid that do not edit: sorting by a column,
// copying to the clipboard, finding a row, filtering rows and hiding columns.
// Each keeps the selected row where it can, after the save question.
class TConnectorGridTools {
public:
    TConnectorGridTools(TConnectorContext& aContext, const TConnectorGrid& aGrid, TConnectorSelection& aSelection,
                        TConnectorEditActions& aEdit)
        : F(aContext), FGrid(aGrid), FSelection(aSelection), FEdit(aEdit)
    {
    }

    void SortByColumn(int aColumn);
    void CopyGridToClipBoard();
    void CopyRowToClipBoard();
    void FindRow(bool aWithFindDialog);
    // Shows only the rows with aText in a visible column, after the save question; false when the
    // user kept the row he edits.
    bool SetFilterText(const QString& aText);
    void SetColumnHidden(int aColumn, bool aHidden);

private:
    TConnectorContext& F;
    const TConnectorGrid& FGrid;
    TConnectorSelection& FSelection;
    TConnectorEditActions& FEdit;
};
