#pragma once

#include "TCascadedRuns.h"
#include "TEditorWindow.h"

class QPushButton;

// The locations: a weather file with a water layer and a sediment.
class TfrmLocations : public TEditorWindow {
    Q_OBJECT
public:
    // The editors behind the "..." buttons, each opened modally on the referenced row.
    using TOpenEditor = std::function<void(const QString& aItemID)>;
    TfrmLocations(TDACDatabase* aDatabase, TOpenEditor aWaterLayerEditor, TOpenEditor aSedimentEditor, QWidget* aParent = nullptr);
    explicit TfrmLocations(TDACDatabase* aDatabase, QWidget* aParent = nullptr);

    // The weather file choice of btnOpenMeteoFile.
    void ChooseMeteoFile();

protected:
    bool AskCascade(TDACDatabaseClassItem* aItem, bool& aAsked) override;
    void RowDeleted() override;
    int CopyRow(int aCollectionIndex) override;
    bool SaveCopyAtOnce() const override { return false; }
    void ControlsShown(TDACDatabaseClassItem* aItem) override;

private:
    TCascadedRuns FCascadedRuns{Database()};
    QLineEdit* FMeteoFile;
    QPushButton* FOpenMeteoFile;
};
