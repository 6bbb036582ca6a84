/*
 * Declares an editor window over a database that answers the base's cascade question for an item
 * and copies a row given its collection index.
 */
#pragma once

#include "TEditorWindow.h"

// The sediment building blocks.
class TfrmBuildingBlocks : public TEditorWindow {
    Q_OBJECT
public:
    explicit TfrmBuildingBlocks(TDACDatabase* aDatabase, QWidget* aParent = nullptr);

protected:
    bool AskCascade(TDACDatabaseClassItem* aItem, bool& aAsked) override;
    int CopyRow(int aCollectionIndex) override;
};
