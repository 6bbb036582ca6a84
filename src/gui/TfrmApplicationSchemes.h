#pragma once

// The application schemes, and beside them the applications of the selected
// scheme. Opened modally from the runs window:
//
//     TfrmApplicationSchemes window(database, QString::number(run->APPLICATIONSCHEMEID()), this);
//     window.exec();
//
// aItemID is the APPLICATIONSCHEMEID (decimal) of the scheme to select; one
// that is not there ("0" for a run without a scheme) selects the first scheme
// after the warning "Could not locate ItemID=...", an empty one selects the
// first without it. ItemID() afterwards names the scheme last shown.

#include "TCascadedRuns.h"
#include "TEditorWindow.h"

class QLabel;
class TDayMonthSelector;
class TdciAPPLICATIONSCHEMES;

// The applications of one scheme: the right half of the schemes window, with
// its own grid, navigator and edit panel. A FOCUS scheme's applications keep
// their number, dosage and date (the application timer's dates hang on them)
// and only their drift may change; a LOCKED scheme's cannot change at all.
class TSchemeApplications : public TEditorWindow {
    Q_OBJECT
public:
    TSchemeApplications(TDACDatabase* aDatabase, QWidget* aParent);
    // Shows the applications of aScheme from the first; an unsaved scheme (or none) has none and takes none.
    void ShowApplicationsOf(TdciAPPLICATIONSCHEMES* aScheme);

    QLineEdit* edtAbsoluteApplicationsApplicationNr;
    TDayMonthSelector* DayMonthSelectorApplicationDate;
    QLineEdit* edtAbsoluteApplicationsRate;
    QLineEdit* edtAbsoluteApplicationsDriftPerc;
    QLineEdit* edtAbsoluteApplicationsInterception;

protected:
    void OpenCollection() override;
    int CopyRow(int aCollectionIndex) override;
    bool SaveCopyAtOnce() const override { return false; }
    void CopyShown(TDACDatabaseClassItem* aCopy) override;
    void ControlsShown(TDACDatabaseClassItem* aItem) override;
    void ControlsToObject(TDACDatabaseClassItem* aItem) override;
    // The schemes window says it for both halves.
    void changeEvent(QEvent* aEvent) override;

private:
    QString FSchemeID;
    bool FSchemeLocked = false;
    bool FSchemeFocus = false;
    QLabel* FDateLabel;
};

class TfrmApplicationSchemes : public TEditorWindow {
    Q_OBJECT
public:
    explicit TfrmApplicationSchemes(TDACDatabase* aDatabase, const QString& aItemID = QString(), QWidget* aParent = nullptr);
    ~TfrmApplicationSchemes() override;

    // The scheme whose applications are shown (before showing: the one to select).
    const QString& ItemID() const { return FItemID; }
    TSchemeApplications& Applications() { return *FApplications; }
    bool AskSaveBeforeClose() override;

protected:
    bool AskCascade(TDACDatabaseClassItem* aItem, bool& aAsked) override;
    void RowDeleted() override;
    int CopyRow(int aCollectionIndex) override;
    void CopySaved(TDACDatabaseClassItem* aSource, TDACDatabaseClassItem* aCopy) override;
    void ControlsShown(TDACDatabaseClassItem* aItem) override;
    bool HasUnsavedChanges() const override;

private:
    void LockEachOther();

    QString FItemID;
    TSchemeApplications* FApplications;
    TdciAPPLICATIONSCHEMES* dciSelectedApplicationScheme = nullptr;  // not owned
    QString FShownScheme;                                            // whose applications are shown
    TCascadedRuns FCascadedRuns{Database()};
};
