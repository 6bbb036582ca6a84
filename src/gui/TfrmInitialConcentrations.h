#pragma once

// The initial content profile of the sediment of one run (depth and content),
// edited on the run's own detail list. Opened modally from the runs window
// after the save question for the run:
//
//     TfrmInitialConcentrations window(database, runID, this);
//     window.exec();
//
// Raises when the run is not in the database. The profile of a locked run, or
// of a run of a locked project, is shown but cannot change.

#include "TEditorWindow.h"

class TdcINITIALCONCSEDIMENT;
class TdcRUNS;

class TfrmInitialConcentrations : public TEditorWindow {
    Q_OBJECT
public:
    TfrmInitialConcentrations(TDACDatabase* aDatabase, qint64 aRunID, QWidget* aParent = nullptr);
    ~TfrmInitialConcentrations() override;

    // The run's identifier.
    const QString& ItemID() const { return FItemID; }
    // The run's sediment profile; it belongs to the run row.
    TdcINITIALCONCSEDIMENT* Runs_dcInitialConcSediment() const { return FRuns_dcInitialConcSediment; }

protected:
    void OpenCollection() override;
    int CopyRow(int aCollectionIndex) override;
    bool SaveCopyAtOnce() const override { return false; }
    void CopyShown(TDACDatabaseClassItem* aCopy) override;

private:
    std::unique_ptr<TdcRUNS> FRun;
    TdcINITIALCONCSEDIMENT* FRuns_dcInitialConcSediment;
    QString FItemID;
    QLineEdit* FDepth;
};
