#pragma once

#include "IDialogs.h"
#include "TConnectorContext.h"

class TConnectorSelection;

// What the user does to the selected row of a connector's grid: save, take
// back, delete, insert, each with its question; and the question that may
// stop a move away from a changed row.
class TConnectorEditActions {
public:
    TConnectorEditActions(TConnectorContext& aContext, TConnectorSelection& aSelection, const QString& aSingleItemCaption);

    // A bound control changed: its value goes into the selected row.
    void ControlChangeEventHandler();
    TDialogResult SaveSelectedRow(bool aConfirmation, bool aGridRefocus);
    TDialogResult SaveSelectedRow(bool aGridRefocus, const QString& aSaveQuery, TDialogButtons aButtons);
    bool CancelChangesSelectedRow(bool aConfirmation);
    bool CancelChangesSelectedRow(bool aConfirmation, const QString& aDialogText);
    bool DeleteSelectedRow(bool aConfirmation);
    int InsertRow();
    // The save (or take-back) question of a changed row before the selection leaves it; false stays.
    bool RowChangeChecks();
    const QString& SaveQuery() const { return FSaveQuery; }

private:
    void RemoveInsertedSelected();
    // The item's values were taken back: controls and grid row show them again.
    void ShowTakenBack(TDACDatabaseClassItem* aItem);

    TConnectorContext& F;
    TConnectorSelection& FSelection;
    QString FSaveQuery, FDeleteQuery, FCancelChangesQuery;
};
