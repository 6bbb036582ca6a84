#pragma once

#include "HTMLViewer.h"
#include "TCalculation.h"
#include "TOutdatedCheck.h"
#include "TEditorWindow.h"
#include "TKORAInterface.h"
#include "TQtDialogs.h"

#include <QColor>
#include <QPointer>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTimeEdit;
class TdcLOCATIONS;
class TRunService;
class TdciRUNS;
class TCalculationProgress;
class TColumnChooser;
class TValueMapper;
struct TMitigationPlan;
namespace Ui {
class TfrmRuns;
}

// The runs of one project: the grid and the pages of a run, the substance
// choice, the calculation of the selected runs and the views of their files.
// Shown with exec(); afterwards GotoProjects() tells whether the user went
// back to the projects or chose to close the application.
class TfrmRuns : public TEditorWindow {
    Q_OBJECT
public:
    TfrmRuns(TDACDatabase* aDatabase, int aProjectID, QWidget* aParent = nullptr);
    ~TfrmRuns() override;

    bool GotoProjects() const { return FGotoProjects; }
    int ProjectID() const { return FProjectID; }
    Ui::TfrmRuns* Form() const { return FUi.get(); }

    // One substance of the choice: complete ones first, then the incomplete ones.
    struct TSubstance {
        QString GUID;
        QString Code;
        bool Complete = true;
        QStringList Info;
        QString Caption() const { return Complete ? Code : Code + QStringLiteral(" (incomplete)"); }
    };
    const QList<TSubstance>& Substances() const { return FSubstances; }
    static QString UnknownSubstanceText() { return QStringLiteral("<unknown substance>"); }

    // The calculation's choices; the run options dialog by default. False: the user cancelled.
    using TOptionsSource = std::function<bool(int aMaxCores, TCalculationOptions& aOptions)>;
    void SetOptionsSource(TOptionsSource aSource) { FOptionsSource = std::move(aSource); }
    // The plug-in's editor of a substance (its OpenUI by default).
    void SetSubstanceEditor(std::function<void(const QString& aGUID)> aEditor) { FSubstanceEditor = std::move(aEditor); }
    // Where pages and documents are opened (the browser by default; not owned).
    void SetHTMLViewer(IHTMLViewer* aViewer) { FViewer = aViewer; }
    // The progress of a calculation with its Cancel button, hidden between calculations.
    TCalculationProgress* Progress() const { return FProgress; }
    // The calculation under way, nullptr between calculations.
    TCalculation* Calculation() const { return FCalculation; }
    bool Calculating() const { return FCalculation != nullptr; }

    // --- commands ---
    void Calculate();
    void SelectAllRuns(bool aSelected);
    void SelectFailedRuns();
    void DeleteOutputOfSelectedRuns();
    void EditSubstances();
    void GoBackToProjects();
    void OpenGraphs();
    // The table of maxima and time-weighted averages of the project's runs.
    void OpenResults();
    // The project's RACs, against which the Results window judges the runs.
    void OpenRacs();
    // One chart of a quantity over the ticked runs.
    void CompareGraphs();
    // The input files of the two ticked runs (or the ticked and the current run) side by side.
    void CompareInputs();
    // The ticked runs (all when none is ticked) as a dossier bundle; a bundle chosen checked and calculated again.
    void ExportBundle();
    void VerifyBundle();
    void OpenLocations();
    // New runs of the ticked runs with the buffers, nozzle classes and filter strips the user
    // chooses, ticked in their place; calculated when asked.
    void MitigationVariants();
    // The mitigation choice: the "Mitigation variants" dialog by default. False: cancelled.
    using TMitigationSource = std::function<bool(int aRuns, int aRunoffRuns, TMitigationPlan& aPlan, bool& aCalculate)>;
    void SetMitigationSource(TMitigationSource aSource) { FMitigationSource = std::move(aSource); }
    // The input file the selected run would get now, after its checks.
    void PreviewInputFile();
    void OpenApplicationSchemes();
    void OpenInitialConcentrations();
    void OpenCorrectionFactors();
    // The project's run folder.
    QString RunDir() const;
    // Updates RUNRESULTS of every run from its files ("Invalid" stays).
    void RefreshRunResults();
    // Finds the runs whose results came from other inputs than they have now: aRunIDs at once,
    // all runs off the window thread (their statuses show "checking…" until known).
    void RefreshOutdated(const QList<int>& aRunIDs = {});
    // The check of all runs has not told every status yet.
    bool CheckingStatuses() const { return FStatusCheck != nullptr; }
    // The status the run shows: its stored one, or "Outdated".
    QString ShownStatus(const TdciRUNS& aRun) const;
    // The background of an "Outdated" status in the grid.
    static QColor OutdatedColor() { return QColor(0xFF, 0xD0, 0x80); }
    // Rebuilds the correction factors of unlocked runs that no longer match their substance.
    void SyncAllCorrectionFactors();
    void done(int aResult) override;

signals:
    // Around a calculation, so a progress display can attach to it.
    void CalculationStarted(TCalculation* aCalculation);
    void CalculationEnded();

public:
    QAction* actCalculate;
    QAction* actPreviewInputFile;
    QAction* actViewInputFile;
    QAction* actReportFile;
    QAction* actSummaryFile;
    QAction* actLogFile;
    QAction* actErrorFile;
    QAction* actSelectAllRuns;
    QAction* actDeselectAllRuns;
    QAction* actSelectFailedRuns;
    QAction* actDeleteOutput;
    QAction* actSubstance;
    QAction* actScenarios;
    QAction* actApplicationSchemes;
    QAction* actInitialConditions;
    QAction* actGraphs;
    QAction* actResults;
    QAction* actRacs;
    QAction* actCompareGraphs;
    QAction* actCompareInputs;
    QAction* actProjects;
    QAction* actExit;
    QAction* actExportBundle;
    QAction* actMitigationVariants;
    QAction* actVerifyBundle;
    QAction* actUserGuide;
    QAction* actAddendum;
    QAction* actModelWebPage;
    QAction* actWhatsNew;
    QAction* actAbout;
    // Shows the runs with its text in a shown column.
    QLineEdit* edtFilter;
    // The grid header's menu: a check per column, whether it is shown (remembered for the next start).
    QMenu* ColumnMenu();

protected:
    void GridColumnsMade() override;
    void OpenCollection() override;
    void ControlsShown(TDACDatabaseClassItem* aItem) override;
    void NewRowDefaults(TDACDatabaseClassItem* aItem) override;
    void SaveRefused(TDACDatabaseClassItem* aItem) override;
    void ControlsToObject(TDACDatabaseClassItem* aItem) override;
    bool AskCascade(TDACDatabaseClassItem* aItem, bool& aAsked) override;
    // the program's main window: leaving it is never one key away
    QString PositionText() override;
    int CopyRow(int aCollectionIndex) override;
    void CopySaved(TDACDatabaseClassItem* aSource, TDACDatabaseClassItem* aCopy) override;
    void RowDeleted() override;

private:
    // The grid's 48 columns, from their table.
    void AddRunColumns();
    static QString DateTimeText(const QVariant& aValue, bool aWithTime);
    void BuildControls();
    // The run's columns that the window's own controls show and edit.
    void MapControls();
    std::unique_ptr<TValueMapper> FMapper;
    void BuildActions();
    void FillSubstanceList();
    void FillOwnLookups();
    QString SubstanceCode(const QString& aGUID) const;
    QString LocationCaption(int aLocationID) const;
    TdciRUNS* SelectedRun() const;
    // The selected run once pending changes are saved, when it is stored; else nullptr.
    TdciRUNS* StoredSelectedRun();
    // An editor of the selected stored run's rows, modal; the runs come back on that run.
    template <class TWindow>
    void OpenEditorOnRun();
    QList<TdciRUNS*> RunsInGridOrder() const;
    // The save question of the selected row; true when the command may go on.
    bool SavePending();
    void RefreshRunRow(int aRunID);
    void RefreshOn(const QString& aItemID);
    // The selection flag of every run as aSelected answers, after the save question, in one transaction.
    bool SaveFlags(const std::function<bool(const TdciRUNS& aRun)>& aSelected);
    void ToggleSelected(const QModelIndex& aIndex);
    void BuildGridTools();
    void ApplyFilter();
    TColumnChooser* FColumnChooser = nullptr;
    void SetCommandsEnabled(bool aEnabled);
    void ChooseLateralEntryFile();
    void SecondTargetLayerToggled(bool aTicked);
    void ShowCorrectionFactorsButton(TdciRUNS* aRun);
    // The expected size of the graph output, from the controls as they are now.
    void ShowExpectedOutput();
    void AfterSave(TDACDatabaseClassItem* aItem);
    void ShowStatusOf(TdciRUNS* aRun);
    // The unit and the allowed values of the run's number fields, as their tips.
    void SetRangeTips();
    // The edit of a run's number column, nullptr when the window has none.
    QWidget* NumberControl(const QString& aColumn) const;
    void SetTabOrder();

    std::unique_ptr<Ui::TfrmRuns> FUi;
    int FProjectID;
    std::unique_ptr<TRunService> FService;
    std::unique_ptr<TdcLOCATIONS> FLocations;
    std::unique_ptr<TDACDatabaseClass> FPrintMethods;
    std::unique_ptr<TDACDatabaseClass> FTargetLayers;
    std::unique_ptr<TDACDatabaseClass> FCrops;
    QList<TSubstance> FSubstances;
    QHash<QString, int> FSubstanceIndex;  // by GUID
    QSet<qint64> FOutdated;
    // the check of all runs, while it runs; the runs it has yet to tell, and those told since by others
    QPointer<TOutdatedCheck> FStatusCheck;
    QSet<qint64> FChecking;
    QSet<qint64> FCheckedSince;
    void StatusesKnown(TOutdatedCheck* aCheck, const QHash<int, QString>& aStatuses);
    void StatusCheckEnded(TOutdatedCheck* aCheck);
    // Fetches the cells of the runs aTold answers for again.
    void RefreshRowsOf(const std::function<bool(qint64 aRunID)>& aTold);
    QString Ferror;
    bool FGotoProjects = false;
    bool FProjectLocked = false;
    bool FSyncPending = false;
    // the run whose row is being deleted, its files go after it
    qint64 FDeletedRunID = -1;
    TCalculation* FCalculation = nullptr;
    TOptionsSource FOptionsSource;
    TMitigationSource FMitigationSource;
    // the Entries tab's mitigation of the run shown, with the tables its factors come from
    QLabel* FMitigationShown = nullptr;
    void BuildMitigation();
    void ShowMitigation(const TdciRUNS* aRun);
    std::function<void(const QString&)> FSubstanceEditor;
    QList<QWidget*> FLockedEditable;
    QPushButton* FLatEntryFileButton = nullptr;
    QPushButton* FCFButton = nullptr;
    QLabel* FExpectedOutput = nullptr;
    // compounds per substance and lateral entry type ("GUID|type"): the plug-in is asked once
    QHash<QString, int> FCompoundCounts;
    QPushButton* FInitialContentButton = nullptr;
    QWidget* FToolbar = nullptr;
    TCalculationProgress* FProgress = nullptr;
    QWidget* FMenuBar = nullptr;
    QHash<QAction*, bool> FActionsBefore;
    TQtHTMLViewer FBrowser;
    IHTMLViewer* FViewer = &FBrowser;
};
