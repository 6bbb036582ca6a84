#pragma once

#include "TDACGUIConnector.h"
#include "TProjectService.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class IHTMLViewer;
class QLabel;
class QDialog;
class TDACDatabase;
class TdcPROJECTS;
class TdciPROJECTS;
namespace Ui {
class TfrmProjects;
}

// The main window: the list of projects of the program's database, which is
// connected before the window is made and stays until it is gone. Opening a
// project shows the project's runs window while this one hides.
class TfrmProjects : public QMainWindow {
    Q_OBJECT
public:
    // Shows the runs window of a project modally; true when the user went back
    // to the projects, false when the application is to close.
    using TOpenRuns = std::function<bool(int aProjectID)>;
    // Runs a modal dialog of this window and answers its result (tests drive it).
    using TRunDialog = std::function<int(QDialog& aDialog)>;

    // aDatabase: the program's connected database; a switch of the database file reconnects it.
    explicit TfrmProjects(TDACDatabase& aDatabase, QWidget* aParent = nullptr);
    ~TfrmProjects() override;

    TDACGUIConnector& Connector() { return *FgcProjects; }
    TdcPROJECTS& Projects() { return *FdcProjects; }
    bool ForceCloseApplication() const { return FForceCloseApplication; }
    void SetOpenRuns(TOpenRuns aOpenRuns) { FOpenRuns = std::move(aOpenRuns); }
    void SetRunDialog(TRunDialog aRunDialog) { FRunDialog = std::move(aRunDialog); }
    // The viewer of the help documents; not owned.
    void SetHTMLViewer(IHTMLViewer* aViewerNotOwned) { FViewer = aViewerNotOwned; }
    // A second start of the program asks for this: restore and show on top.
    void BringToFront();
    // A stop signal: a running calculation is cancelled, nothing is asked, the
    // program ends with what is saved.
    void CloseOnSignal();

signals:
    // The window closed: the program ends.
    void Closed();

protected:
    void showEvent(QShowEvent* aEvent) override;
    void changeEvent(QEvent* aEvent) override;
    void closeEvent(QCloseEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private slots:
    void InvalidData();

private:
    TDACDatabase& Database() const;
    void SetUpProjects();
    void DropProjects();
    void InitGrid();
    QStringList RowTexts(TDACDatabaseClassItem* aItem) const;
    // The dates as dates, so they sort by time.
    QVariantList RowValues(TDACDatabaseClassItem* aItem) const;
    void Interchange(bool aToObject, TDACDatabaseClassItem* aItem);
    void ActionListUpdate();
    void StartList();
    void StartConnector(const QString& aItemID);
    void Guarded(const std::function<void()>& aAction);
    int RunDialog(QDialog& aDialog);
    bool SaveOrDiscard();
    // The project the user last opened or left selected in this database file; empty: none.
    QString LastProject() const;
    void RememberLastProject(const QString& aItemID);

    void actInsertProjectsExecute();
    void actCopyProjectsExecute();
    void actDeleteProjectsExecute();
    void actRefreshGridProjectsExecute();
    void actOpenDatabaseExecute();
    void btnOpenRunsClick();
    // The RACs of the selected project.
    void OpenRacs();
    void ViewDocument(const QString& aURL);

    void TrialOpen(const QString& aPath);
    void ConnectApplicationDatabase(const QString& aPath);

    std::unique_ptr<Ui::TfrmProjects> FUi;
    TDACDatabase& FDatabase;
    TProjectService FProjectService;
    std::unique_ptr<TdcPROJECTS> FdcProjects;
    TDACGUIConnector* FgcProjects = nullptr;
    QString FItemID;
    bool FFormActivated = false;
    bool FForceCloseApplication = false;
    bool FInvalidDataPosted = false;
    int FColumnID_ProjectsCaption = -1;
    int FColumnID_ProjectsDescription = -1;
    int FColumnID_ProjectsCreationDate = -1;
    int FColumnID_ProjectsModificationDate = -1;
    int FColumnID_ProjectsComment = -1;
    TOpenRuns FOpenRuns;
    TRunDialog FRunDialog;
    std::unique_ptr<IHTMLViewer> FOwnViewer;
    IHTMLViewer* FViewer = nullptr;
    QLabel* FPosition = nullptr;
    // the row and editing state the status line's message was about: it goes when the user moves on
    TDACDatabaseClassItem* FStatusItem = nullptr;
    bool FStatusWhileEditing = false;
};
