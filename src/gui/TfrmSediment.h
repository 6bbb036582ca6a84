#pragma once

#include "TEditorWindow.h"

class TdciSEDIMENT;

// The horizons of one sediment: the lower half of the sediment window, with
// its own grid, navigator and edit panel.
class TSedimentHorizons : public TEditorWindow {
    Q_OBJECT
public:
    TSedimentHorizons(TDACDatabase* aDatabase, std::function<void(const QString&)> aBuildingBlockEditor, QWidget* aParent);
    // Shows the horizons of aSediment from the first; an unsaved sediment (or none) has none and takes none.
    void ShowHorizonsOf(TdciSEDIMENT* aSediment);

protected:
    void OpenCollection() override;
    int CopyRow(int aCollectionIndex) override;
    bool SaveCopyAtOnce() const override { return false; }
    void CopyShown(TDACDatabaseClassItem* aCopy) override;

private:
    QString FSedimentID;
    QLineEdit* FLayer;
};

// The sediments, and below them the horizons of the selected sediment; a grid
// with unsaved changes locks the other.
class TfrmSediment : public TEditorWindow {
    Q_OBJECT
public:
    using TOpenEditor = std::function<void(const QString& aItemID)>;
    TfrmSediment(TDACDatabase* aDatabase, TOpenEditor aBuildingBlockEditor, QWidget* aParent = nullptr);
    explicit TfrmSediment(TDACDatabase* aDatabase, QWidget* aParent = nullptr);
    ~TfrmSediment() override;

    TSedimentHorizons& Horizons() { return *FHorizons; }
    bool AskSaveBeforeClose() override;

protected:
    bool AskCascade(TDACDatabaseClassItem* aItem, bool& aAsked) override;
    int CopyRow(int aCollectionIndex) override;
    void CopySaved(TDACDatabaseClassItem* aSource, TDACDatabaseClassItem* aCopy) override;
    void ControlsShown(TDACDatabaseClassItem* aItem) override;

private:
    void LockEachOther();

    TSedimentHorizons* FHorizons;
    QString FShownSediment;  // whose horizons are shown
};
