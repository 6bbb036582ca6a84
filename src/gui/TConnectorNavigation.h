#pragma once

#include "TConnectorContext.h"

class TConnectorEditActions;
class TConnectorSelection;

// Moves of the selection from row to row, by the window's commands or the
// user's clicks and keys in the grid, each one vetoable: a changed row asks
// its save question first, and the window's row-changing listeners may refuse.
class TConnectorNavigation {
public:
    TConnectorNavigation(TConnectorContext& aContext, TConnectorSelection& aSelection, TConnectorEditActions& aEdit)
        : F(aContext), FSelection(aSelection), FEdit(aEdit)
    {
    }

    void GotoFirstRow();
    void GotoPriorRow();
    void GotoNextRow();
    void GotoLastRow();

    // Used by the selection model: may the user's move from aOldRow to aNewRow
    // (model rows) go on; and what follows when it went.
    bool BeforeRowChange(int aOldModelRow, int aNewModelRow);
    void AfterRowChange(int aNewModelRow);
    // Whether leaving the selected row asks the save question first.
    bool RowChangeAsks() const;
    // The user's move to aNewModelRow, refused for now: the question is asked once the
    // event that moved has ended, then the move goes to that row if it still exists.
    void DeferRowChange(int aNewModelRow);

private:
    void Goto(int aRowIndex);
    void AskDeferredRowChange();
    // The row-changing listeners' verdict on a move from aOldRow to aNewRow, after aAllow so far.
    bool ListenersAllow(int aOldRow, int aNewRow, bool aAllow) const;

    TConnectorContext& F;
    TConnectorSelection& FSelection;
    TConnectorEditActions& FEdit;
    bool FInteractiveChange = false;
    QString FDeferredTarget;  // the row a refused move asked for, by item id
    bool FDeferredPending = false;
};
