#pragma once

#include "TEditorWindow.h"

// The regulatory acceptable concentrations of one project's substances, against which the
// Results window's Risk tab judges its runs. Opened modally from the projects window, the runs
// window and the Results window:
//
//     TfrmRacs window(database, projectID, this);
//     window.exec();
class TfrmRacs : public TEditorWindow {
    Q_OBJECT
public:
    TfrmRacs(TDACDatabase* aDatabase, int aProjectID, QWidget* aParent = nullptr);

protected:
    void NewRowDefaults(TDACDatabaseClassItem* aItem) override;
    int CopyRow(int aCollectionIndex) override;
};
