#pragma once

#include "TCascadedRuns.h"
#include "TEditorWindow.h"

#include <QTabWidget>
#include <optional>

class QStackedWidget;

// Tab captions drawn by the window: enabled tabs black upright, disabled ones grey italic.
class TWaterLayerTabs : public QTabWidget {
    Q_OBJECT
public:
    explicit TWaterLayerTabs(QWidget* aParent);
};

// The water layers, with the parameters of their hydrology type on its own tab.
class TfrmWaterLayer : public TEditorWindow {
    Q_OBJECT
public:
    explicit TfrmWaterLayer(TDACDatabase* aDatabase, QWidget* aParent = nullptr);

    enum TTab { tabGeneral, tabWatercourse, tabPond, tabConstant };
    QTabWidget* Tabs() const { return FTabs; }
    // Whether a tab carries the panel saying its parameters do not apply.
    bool TabPanelShown(TTab aTab) const;

    static QString NotAvailableText();

protected:
    void ControlsShown(TDACDatabaseClassItem* aItem) override;
    void ControlsToObject(TDACDatabaseClassItem* aItem) override;
    int CopyRow(int aCollectionIndex) override;
    bool SaveCopyAtOnce() const override { return false; }
    bool AskCascade(TDACDatabaseClassItem* aItem, bool& aAsked) override;
    void RowDeleted() override;
    void showEvent(QShowEvent* aEvent) override;

private:
    QFormLayout* AddPage(TTab aTab, const QString& aCaption);
    void SetTabs(const QVariant& aHydrologyType);
    QLineEdit* CoefficientEdit(const QVariant& aHydrologyType) const;
    void ShowDispersion(TDACDatabaseClassItem* aItem);
    void DispersionChosen(QComboBox* aChosen);

    TWaterLayerTabs* FTabs;
    QList<QStackedWidget*> FPages;  // per tab: the parameters, or the panel
    QComboBox* FDispersion;
    QComboBox* FDispersion1;
    QLineEdit* FCoefficient;   // on "Watercourse"
    QLineEdit* FCoefficient1;  // on "Constant"
    std::optional<QVariant> FAppliedType;  // the hydrology type the tabs show, once set
    TCascadedRuns FCascadedRuns{Database()};
    bool FFirstActivation = true;
};
