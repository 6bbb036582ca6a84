#pragma once

// The correction factors of one run's water metabolites for their formation
// from spray-drift mass in the upstream catchment. The rows themselves follow
// the water metabolites of the run's substance (the runs window keeps them in
// step with the substance plug-in); here only their factors change. Opened
// modally from the runs window's "CF" button after the save question for the run:
//
//     TfrmCFMetaboliteUpstreamCatchment window(database, runID, this);
//     window.exec();
//
// Needs the substance plug-in (TKORAInterface) for the metabolites' codes;
// raises when the run is not in the database. The factors of a locked run, or
// of a run of a locked project, are shown but cannot change.

#include "TEditorWindow.h"

namespace Ui {
class TfrmCFMetaboliteUpstreamCatchment;
}
class TdciRUNS;
class TdcRUNS;

// The code of a metabolite as the plug-in names it, " (incomplete)" added when
// the plug-in says so; "unknown substance" when the plug-in does not know it.
QString MetaboliteDisplayText(const QString& aSubstanceGUID);

class TfrmCFMetaboliteUpstreamCatchment : public TEditorWindow {
    Q_OBJECT
public:
    TfrmCFMetaboliteUpstreamCatchment(TDACDatabase* aDatabase, qint64 aRunID, QWidget* aParent = nullptr);
    ~TfrmCFMetaboliteUpstreamCatchment() override;

    TdciRUNS* currentRun() const;
    // The row last shown; empty when none.
    const QString& CFMetaboliteUpstreamCatchmentItemID() const { return FCFMetaboliteUpstreamCatchmentItemID; }

    QAction* actFindNext;
    QPushButton* btnCancel;

protected:
    void OpenCollection() override;
    void ControlsShown(TDACDatabaseClassItem* aItem) override;
    void showEvent(QShowEvent* aEvent) override;
    void changeEvent(QEvent* aEvent) override;
    // a small window with its own Cancel: Escape is its way out
    bool EscapeCloses() const override { return true; }

private:
    void SetPanelEnabled(bool aEnabled);

    std::unique_ptr<Ui::TfrmCFMetaboliteUpstreamCatchment> FCFUi;
    std::unique_ptr<TdcRUNS> FcurrentRun;
    QString FCFMetaboliteUpstreamCatchmentItemID;
    QLineEdit* FSubstance;
};
