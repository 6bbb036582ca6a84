/*
 * Runs the main window: a grid of the database's projects, with edits for the selected one. Both
 * are driven by a TDACGUIConnector over a TdcPROJECTS list, which SetUpProjects builds and
 * DropProjects tears down in that order. The constructor wires every action, button and edit
 * through Guarded. The list itself starts only on the first show, on the project remembered in the
 * registry for this database file. Opening a project hides this window while the runs window is
 * open. Closing, inserting, copying, refreshing and switching the database file first settle the
 * unsaved row through SaveOrDiscard, and a force-close flag lets closeEvent skip its question.
 */
#include "TfrmProjects.h"
#include "TfrmRacs.h"

#include "DateTimeUtils.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "HTMLViewer.h"
#include "KaveloTables.gen.h"
#include "TApplicationSettings.h"
#include "TApplicationTexts.h"
#include "TCloseSignals.h"
#include "TConsoleDialogs.h"
#include "TDACDatabase.h"
#include "TDBVersion.h"
#include "TDatabaseFile.h"
#include "TProcessFormats.h"
#include "TQtDialogs.h"
#include "TRegistryKey.h"
#include "TWindowPlacement.h"
#include "TfrmFindInGrid.h"
#include "TfrmProjectCaption.h"
#include "TfrmRuns.h"
#include "ui_TfrmProjects.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
// A date as the windows show it: the program's short date and the long time.
QString DateText(TDateTime aValue)
{
    // A null date gives an empty text, which RowValues turns into a null value.
    if (IsNullDouble(aValue)) return QString();
    // the day-month-year pattern in the program's own letters; minutes are "nn" there
    QString date = TProcessFormats::Current().ShortDateFormat;
    date.replace(QStringLiteral("mm"), QStringLiteral("MM"));
    // For example, a short date format "dd-mm-yyyy" becomes the Qt pattern "dd-MM-yyyy HH:mm:ss".
    return DateTimeToQDateTime(aValue).toString(date + QStringLiteral(" HH:mm:ss"));
}

// Wait cursor while a piece of work runs.
class TWaitCursorScope {
public:
    // The destructor restores the cursor on any exit, including when an exception passes through,
    // as in actCopyProjectsExecute.
    TWaitCursorScope() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursorScope() { QApplication::restoreOverrideCursor(); }
    TWaitCursorScope(const TWaitCursorScope&) = delete;
    TWaitCursorScope& operator=(const TWaitCursorScope&) = delete;
};
}  // namespace

TfrmProjects::TfrmProjects(TDACDatabase& aDatabase, QWidget* aParent)
    : QMainWindow(aParent), FUi(std::make_unique<Ui::TfrmProjects>()), FDatabase(aDatabase), FProjectService(&aDatabase)
{
    FUi->setupUi(this);
    // on a screen smaller than the controls need, the window scrolls instead of cutting the buttons off
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrCentral"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The form built by setupUi becomes the scroll area's widget, and the scroll area becomes the
    // central widget.
    scroll->setWidget(takeCentralWidget());
    setCentralWidget(scroll);
    resize(900, 620);
    TWindowPlacement::Attach(this);
    // ViewDocument goes through FViewer, which points at the viewer that FOwnViewer keeps alive.
    FOwnViewer = std::make_unique<TQtHTMLViewer>();
    FViewer = FOwnViewer.get();
    // The default way to open a project's runs is a modal runs window. Its GotoProjects answer
    // tells btnOpenRunsClick whether to come back or close the program.
    FOpenRuns = [this](int aProjectID) {
        TfrmRuns runs(&Database(), aProjectID, this);
        runs.exec();
        return runs.GotoProjects();
    };
    setWindowTitle(TApplicationTexts::ApplicationNameVersion());

    // --- actions ---
    FPosition = new QLabel(FUi->statusbar);
    FPosition->setObjectName(QStringLiteral("lblPosition"));
    FUi->statusbar->addPermanentWidget(FPosition);
    const auto icon = [this](QAction* aAction, QStyle::StandardPixmap aIcon) { aAction->setIcon(style()->standardIcon(aIcon)); };
    icon(FUi->actDeleteProjects, QStyle::SP_DialogDiscardButton);
    icon(FUi->actInsertProjects, QStyle::SP_FileIcon);
    icon(FUi->actSaveProjects, QStyle::SP_DialogSaveButton);
    icon(FUi->actCancelProjects, QStyle::SP_DialogCancelButton);
    icon(FUi->actFirstProjects, QStyle::SP_MediaSkipBackward);
    icon(FUi->actLastProjects, QStyle::SP_MediaSkipForward);
    icon(FUi->actCopyProjects, QStyle::SP_FileDialogNewFolder);
    // shortcuts of actions outside the menus and the tool bar work too
    addActions({FUi->actCopyGridProjects, FUi->actCopyGridRowProjects, FUi->actFindInGridProjects, FUi->actRefreshGridProjects});
    auto* gridMenu = new QMenu(this);
    gridMenu->setObjectName(QStringLiteral("popGridProjects"));
    gridMenu->addActions({FUi->actCopyGridProjects, FUi->actCopyGridRowProjects, FUi->actFindInGridProjects});
    // The click point is in viewport coordinates and is mapped to the screen for the popup.
    connect(FUi->grdProjects, &QWidget::customContextMenuRequested, this,
            [this, gridMenu](const QPoint& aAt) { gridMenu->popup(FUi->grdProjects->viewport()->mapToGlobal(aAt)); });

    // Every action handler runs inside Guarded, so its exceptions go to ShowErrorsOf instead of
    // out of the slot.
    const auto on = [this](QAction* aAction, std::function<void()> aHandler) {
        connect(aAction, &QAction::triggered, this, [this, aHandler] { Guarded(aHandler); });
    };
    on(FUi->actInsertProjects, [this] { actInsertProjectsExecute(); });
    on(FUi->actCopyProjects, [this] { actCopyProjectsExecute(); });
    on(FUi->actDeleteProjects, [this] { actDeleteProjectsExecute(); });
    on(FUi->actSaveProjects, [this] { FgcProjects->SaveSelectedRow(false, true); });
    on(FUi->actCancelProjects, [this] { FgcProjects->CancelChangesSelectedRow(true); });
    on(FUi->actFirstProjects, [this] { FgcProjects->GotoFirstRow(); });
    on(FUi->actLastProjects, [this] { FgcProjects->GotoLastRow(); });
    on(FUi->actCopyGridProjects, [this] { FgcProjects->CopyGridToClipBoard(); });
    on(FUi->actCopyGridRowProjects, [this] { FgcProjects->CopyRowToClipBoard(); });
    on(FUi->actFindInGridProjects, [this] { FgcProjects->FindRow(true); });
    on(FUi->actRefreshGridProjects, [this] { actRefreshGridProjectsExecute(); });
    on(FUi->actOpenDatabase, [this] { actOpenDatabaseExecute(); });
    // The RACs action is made here and placed just before Open database in the File menu.
    auto* racs = new QAction(tr("R&ACs of the project..."), this);
    racs->setObjectName(QStringLiteral("actRacsProjects"));
    FUi->mnuFile->insertAction(FUi->actOpenDatabase, racs);
    on(racs, [this] { OpenRacs(); });
    on(FUi->actClose, [this] { close(); });
    on(FUi->actHelp, [this] { ViewDocument(TApplicationSettings::GetSingleton().HelpManualURL()); });
    on(FUi->Whatsnew1, [this] { ViewDocument(TApplicationSettings::GetSingleton().ReleaseNotesURL()); });
    connect(FUi->btnOpenRuns, &QPushButton::clicked, this, [this] { Guarded([this] { btnOpenRunsClick(); }); });
    // Exit triggers the Close action, so it meets the same closing question as closing the window
    // itself.
    connect(FUi->btnExit, &QPushButton::clicked, FUi->actClose, &QAction::trigger);
    connect(FUi->grdProjects, &QTableView::doubleClicked, this, [this] { Guarded([this] { btnOpenRunsClick(); }); });

    // --- edit controls ---
    connect(FUi->edtProjectsCaption, &QLineEdit::textChanged, this, [this] {
        // Non-ASCII characters are stripped before the connector sees the change; the signal
        // blocker inside keeps this handler from running nested.
        KeepASCIIOnly(FUi->edtProjectsCaption);
        Guarded([this] { FgcProjects->ControlChangeEventHandler(); });
    });
    for (QLineEdit* edit : {FUi->edtProjectsDescription, FUi->edtProjectsPath})
        connect(edit, &QLineEdit::textChanged, this, [this] { Guarded([this] { FgcProjects->ControlChangeEventHandler(); }); });
    connect(FUi->memComment, &QPlainTextEdit::textChanged, this, [this] { Guarded([this] { FgcProjects->ControlChangeEventHandler(); }); });

    // Only the connector is set up here; showEvent starts the list on the first show.
    Guarded([this] { SetUpProjects(); });
    FItemID.clear();
    FFormActivated = false;
    FForceCloseApplication = false;
}

TfrmProjects::~TfrmProjects()
{
    // Stops and frees the connector before the projects list it shows.
    DropProjects();
}

TDACDatabase& TfrmProjects::Database() const
{
    return FDatabase;
}

void TfrmProjects::SetUpProjects()
{
    // Dropping first lets this run again after a database switch, replacing both the connector and
    // the list.
    DropProjects();
    FdcProjects = std::make_unique<TdcPROJECTS>(&Database());
    FgcProjects = new TDACGUIConnector(tr("item of Projects"), this);
    FgcProjects->SetGrid(FUi->grdProjects);
    FgcProjects->SetInitGridSetter([this] { InitGrid(); });
    FgcProjects->SetPopulateGridRow([this](TDACDatabaseClassItem* aItem) { return RowTexts(aItem); });
    FgcProjects->SetRowValues([this](TDACDatabaseClassItem* aItem) { return RowValues(aItem); });
    FgcProjects->SetObjectControlsInterchange([this](bool aToObject, TDACDatabaseClassItem* aItem) { Interchange(aToObject, aItem); });
    FgcProjects->SetEnableEditing(true);
    connect(FgcProjects, &TDACGUIConnector::ActionStatusChanged, this, &TfrmProjects::ActionListUpdate);
    // The row and the Save state at the time of the message are kept, so ActionListUpdate can tell
    // when the message is out of date.
    connect(FgcProjects, &TDACGUIConnector::StatusMessage, FUi->statusbar,
            [this](const QString& aText) {
                FUi->statusbar->showMessage(aText);
                FStatusItem = FgcProjects->State() != gsStopped ? FgcProjects->SelectedObject() : nullptr;
                FStatusWhileEditing = FgcProjects->ActionStatus().Save;
            });
    FgcProjects->AddRowChangedListener([this](TDACDatabaseClassItem*) { ActionListUpdate(); });
    // The list is handed over last, after every callback is in place.
    FgcProjects->SetObjectList(FdcProjects.get());
}

void TfrmProjects::DropProjects()
{
    // The connector stops and lets go of the list before it is deleted, and the list is freed only
    // after the connector is gone.
    if (FgcProjects) {
        if (FgcProjects->State() == gsInteractive) FgcProjects->Stop();
        FgcProjects->ClearObjectList();
        delete FgcProjects;
        FgcProjects = nullptr;
    }
    FdcProjects.reset();
}

void TfrmProjects::InitGrid()
{
    // Design sizes are for 96 dpi. At 144 dpi the scale is 1.5, so a row height of 21 becomes
    // lround(31.5) = 32 and a column 145 wide becomes 218.
    const double scale = logicalDpiX() / 96.0;
    const auto scaled = [scale](int aDesign) { return static_cast<int>(std::lround(aDesign * scale)); };
    FUi->grdProjects->verticalHeader()->setDefaultSectionSize(scaled(21));
    FUi->grdProjects->horizontalHeader()->setMinimumHeight(scaled(21));
    FColumnID_ProjectsCaption = FgcProjects->AddGridColumn(tr("Name"), scaled(145), Qt::AlignLeft, TSortStyle::Text);
    FColumnID_ProjectsDescription = FgcProjects->AddGridColumn(tr("Description"), scaled(145), Qt::AlignLeft, TSortStyle::Text);
    // a date column shows its whole date in any font
    const int dateWidth =
        std::max(scaled(125), FUi->grdProjects->fontMetrics().horizontalAdvance(QStringLiteral("00-00-0000 00:00:00")) + scaled(10));
    FColumnID_ProjectsCreationDate = FgcProjects->AddGridColumn(tr("CreationDate"), dateWidth, Qt::AlignLeft, TSortStyle::Text);
    FColumnID_ProjectsModificationDate = FgcProjects->AddGridColumn(tr("ModificationDate"), dateWidth, Qt::AlignLeft, TSortStyle::Text);
    FColumnID_ProjectsComment = FgcProjects->AddGridColumn(tr("Comment"), scaled(135), Qt::AlignLeft, TSortStyle::Text);
    // The minimum width adds both frames, the vertical scroll bar, one pixel and the sum of the
    // column widths, so all columns fit side by side.
    int width = 2 * FUi->grdProjects->frameWidth() + FUi->grdProjects->verticalScrollBar()->sizeHint().width() + 1;
    for (int c = 0; c < FgcProjects->Model()->columnCount(); ++c) width += FgcProjects->Model()->Column(c).Width;
    FUi->grdProjects->setMinimumWidth(width);
}

QStringList TfrmProjects::RowTexts(TDACDatabaseClassItem* aItem) const
{
    const auto* p = static_cast<TdciPROJECTS*>(aItem);
    // The list has one entry per column and is filled through the column IDs that InitGrid got
    // back, not by position.
    QStringList texts(FgcProjects->Model()->columnCount());
    texts[FColumnID_ProjectsCaption] = p->CAPTION();
    texts[FColumnID_ProjectsDescription] = p->DESCRIPTION();
    texts[FColumnID_ProjectsCreationDate] = DateText(p->CREATIONDATE());
    texts[FColumnID_ProjectsModificationDate] = DateText(p->MODIFICATIONDATE());
    // one line of the comment in a cell
    texts[FColumnID_ProjectsComment] = p->COMMENT().simplified();
    return texts;
}

QVariantList TfrmProjects::RowValues(TDACDatabaseClassItem* aItem) const
{
    const auto* p = static_cast<TdciPROJECTS*>(aItem);
    const auto moment = [](TDateTime aValue) { return IsNullDouble(aValue) ? QVariant() : QVariant(DateTimeToQDateTime(aValue)); };
    QVariantList values;
    // An empty text becomes a null value; the two dates are then replaced by QDateTime values in
    // place of their shown text.
    for (const QString& text : RowTexts(aItem)) values << (text.isEmpty() ? QVariant() : QVariant(text));
    values[FColumnID_ProjectsCreationDate] = moment(p->CREATIONDATE());
    values[FColumnID_ProjectsModificationDate] = moment(p->MODIFICATIONDATE());
    return values;
}

void TfrmProjects::Interchange(bool aToObject, TDACDatabaseClassItem* aItem)
{
    auto* p = static_cast<TdciPROJECTS*>(aItem);
    // Toward the row: the four edits are written, and the modification date is stamped with the
    // current time on every transfer.
    if (aToObject) {
        p->SetCAPTION(FUi->edtProjectsCaption->text());
        p->SetDESCRIPTION(FUi->edtProjectsDescription->text());
        p->SetPATH(FUi->edtProjectsPath->text());
        p->SetCOMMENT(FUi->memComment->toPlainText());
        p->SetMODIFICATIONDATE(Now());
        return;
    }
    // With no row, or a row that cannot be edited, the controls are emptied or disabled. Caption
    // and path are always passed as not enabled, so only description and comment can be typed
    // into.
    const bool enabled = p && FgcProjects->EnableEditing() && p->EnableControls() && p->CanEdit(false);
    FgcProjects->SetTEdit(FUi->edtProjectsCaption, p ? p->CAPTION() : QString(), false, FdcProjects->CAPTIONWidth());
    FgcProjects->SetTEdit(FUi->edtProjectsDescription, p ? p->DESCRIPTION() : QString(), enabled, FdcProjects->DESCRIPTIONWidth());
    FgcProjects->SetTEdit(FUi->edtProjectsPath, p ? p->PATH() : QString(), false, FdcProjects->PATHWidth());
    FgcProjects->SetTMemo(FUi->memComment, p ? p->COMMENT() : QString(), enabled);
}

void TfrmProjects::ActionListUpdate()
{
    const TDACActionStatus& s = FgcProjects->ActionStatus();
    FUi->actDeleteProjects->setEnabled(s.Delete);
    FUi->actInsertProjects->setEnabled(s.Insert);
    FUi->actSaveProjects->setEnabled(s.Save);
    FUi->actCancelProjects->setEnabled(s.Cancel);
    FUi->actFirstProjects->setEnabled(s.First);
    FUi->actLastProjects->setEnabled(s.Last);
    FUi->actCopyProjects->setEnabled(s.Copy);
    if (!FPosition) return;
    // where the user is, and why Save went grey
    const bool rows = FgcProjects->State() != gsStopped && FgcProjects->State() != gsStopping && FgcProjects->GridHasData();
    FPosition->setText(rows ? Format(tr("Project %d of %d"), {FgcProjects->SelectedRowIndex(), FgcProjects->RowCount()})
                            : tr("No projects"));
    const QString refusal = FgcProjects->DecodingErrorText();
    if (!refusal.isEmpty())
        FUi->statusbar->showMessage(refusal);
    else if (FUi->statusbar->currentMessage().contains(QStringLiteral("Save stays off")))
        FUi->statusbar->clearMessage();
    else if (!FUi->statusbar->currentMessage().isEmpty() &&
             ((FgcProjects->State() != gsStopped ? FgcProjects->SelectedObject() : nullptr) != FStatusItem ||
              (!FStatusWhileEditing && FgcProjects->ActionStatus().Save)))
        FUi->statusbar->clearMessage();
}

void TfrmProjects::StartList()
{
    // A running connector stops before its list is reloaded under it.
    if (FgcProjects->State() == gsInteractive) FgcProjects->Stop();
    TProjectService::OpenListed(*FdcProjects);
    StartConnector(FItemID);
}

void TfrmProjects::StartConnector(const QString& aItemID)
{
    if (FgcProjects->State() == gsInteractive) FgcProjects->Stop();
    FgcProjects->Start(aItemID);
    // the window's own keys come before the connector's plain insert and delete
    FUi->grdProjects->removeEventFilter(this);
    FUi->grdProjects->installEventFilter(this);
}

bool TfrmProjects::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    // Only plain or keypad Insert, Delete, Return and Enter are taken, and only while the
    // connector is interactive.
    if (aWatched == FUi->grdProjects && aEvent->type() == QEvent::KeyPress && FgcProjects && FgcProjects->State() == gsInteractive) {
        const auto* key = static_cast<QKeyEvent*>(aEvent);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            switch (key->key()) {
            case Qt::Key_Insert:
                if (FUi->actInsertProjects->isEnabled()) FUi->actInsertProjects->trigger();
                // The key is consumed even when the action is disabled, so it never reaches the
                // grid.
                return true;
            case Qt::Key_Delete:
                if (FUi->actDeleteProjects->isEnabled()) FUi->actDeleteProjects->trigger();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter: Guarded([this] { btnOpenRunsClick(); }); return true;
            default: break;
            }
        }
    }
    return QMainWindow::eventFilter(aWatched, aEvent);
}

void TfrmProjects::Guarded(const std::function<void()>& aAction)
{
    ShowErrorsOf(aAction);
}

int TfrmProjects::RunDialog(QDialog& aDialog)
{
    // FRunDialog, when set, replaces exec for the name dialogs.
    return FRunDialog ? FRunDialog(aDialog) : aDialog.exec();
}

bool TfrmProjects::SaveOrDiscard()
{
    // Without an interactive connector there is no row to save, so callers go on.
    if (FgcProjects->State() != gsInteractive) return true;
    const TDialogResult answer = FgcProjects->SaveSelectedRow(true, true);
    // Yes or No lets the caller go on; any other answer, such as Cancel, stops it.
    return answer == TDialogResult::Yes || answer == TDialogResult::No;
}

// --- the project of the last session ---

namespace {
const QString kLastProject = QStringLiteral("LastProject");
const QString kLastProjectDatabase = QStringLiteral("LastProjectDatabase");
}  // namespace

QString TfrmProjects::LastProject() const
{
    // a project of another database file is not this one's
    const TRegistryKey key(TRegistryRoot::CurrentUser, TApplicationSettings::KaveloKey);
    // Both values must be present, and the stored database path must be the same file as the one
    // open now.
    if (!key.ValueExists(kLastProject) || !key.ValueExists(kLastProjectDatabase)) return QString();
    if (!TDatabaseFile::SameFile(key.ReadString(kLastProjectDatabase), Database().DBPath())) return QString();
    return key.ReadString(kLastProject);
}

void TfrmProjects::RememberLastProject(const QString& aItemID)
{
    // An empty ID is never stored, so an empty grid keeps the project remembered earlier.
    if (aItemID.isEmpty()) return;
    TRegistryKey key(TRegistryRoot::CurrentUser, TApplicationSettings::KaveloKey);
    key.WriteString(kLastProject, aItemID);
    // The absolute path is stored, in the form that LastProject compares through SameFile.
    key.WriteString(kLastProjectDatabase, QFileInfo(Database().DBPath()).absoluteFilePath());
}

// --- window events ---

void TfrmProjects::showEvent(QShowEvent* aEvent)
{
    QMainWindow::showEvent(aEvent);
    // Only the first show sets up the list; btnOpenRunsClick hides and shows this window again
    // without restarting it.
    if (FFormActivated) return;
    FFormActivated = true;
    FUi->pgcProjects->setCurrentIndex(0);
    // An ID set before the first show wins over the remembered one.
    if (FItemID.isEmpty()) FItemID = LastProject();
    Guarded([this] { StartList(); });
    FUi->grdProjects->setFocus();
}

void TfrmProjects::changeEvent(QEvent* aEvent)
{
    QMainWindow::changeEvent(aEvent);
    if (aEvent->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible() && FgcProjects && FgcProjects->ActionStatus().Save &&
        !FInvalidDataPosted) {
        // said once the window is left, not while it is being left
        FInvalidDataPosted = true;
        // The flag stops further posts until InvalidData has run and reset it.
        QMetaObject::invokeMethod(this, &TfrmProjects::InvalidData, Qt::QueuedConnection);
    }
}

void TfrmProjects::InvalidData()
{
    FInvalidDataPosted = false;
    // The state is checked again, because the row may be saved or cancelled before the queued call
    // runs.
    if (!FgcProjects || !FgcProjects->ActionStatus().Save || !WindowWasLeftForAnother(this)) return;
    raise();
    activateWindow();
    Dialogs().ShowInformation(tr("Changes have not been saved to this item of Projects, save or cancel first."));
}

void TfrmProjects::closeEvent(QCloseEvent* aEvent)
{
    // A forced close skips both the question and the save.
    bool mayClose = FForceCloseApplication;
    if (!mayClose) {
        // the quit first, which takes a deliberate Yes; only then the unsaved row is saved or dropped,
        // so that a No to quitting never costs an edit
        Guarded([&] {
            mayClose = Dialogs().Ask(TDialogKind::Confirmation, tr("Do you want to close the application ?"), TDialogButtons::YesNo,
                                     TDialogResult::No) == TDialogResult::Yes &&
                       SaveOrDiscard();
        });
    }
    if (!mayClose) {
        aEvent->ignore();
        return;
    }
    // Only a grid with rows has a selection to remember.
    if (FgcProjects && FgcProjects->GridHasData()) {
        try {
            RememberLastProject(FgcProjects->SelectedItemID());
        } catch (const Exception&) {
            // the settings are a convenience: closing goes on
        }
    }
    aEvent->accept();
    // Closed is emitted only for an accepted close.
    emit Closed();
}

void TfrmProjects::CloseOnSignal()
{
    // nobody may be there to answer: questions get their refusing answer and
    // messages go to standard error
    static TConsoleDialogs quiet(stderr);
    // The quiet dialogs are made once and kept for the rest of the program.
    if (&Dialogs() != &quiet) SetDialogs(&quiet);
    bool calculating = false;
    for (TfrmRuns* runs : findChildren<TfrmRuns*>()) {
        if (!runs->Calculating()) continue;
        calculating = true;
        runs->Calculation()->Cancel();
    }
    if (calculating) {
        // the calculation stores the statuses of its runs before the windows go;
        // a message it showed before the signal would keep it waiting
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
        // While any runs window still calculates, this checks again every 50 ms after cancelling
        // the calculation.
        QTimer::singleShot(50, this, &TfrmProjects::CloseOnSignal);
        return;
    }
    // Set first, so that any close that follows asks nothing.
    FForceCloseApplication = true;
    // every event loop ends, the modal windows' too, and none starts again
    QCoreApplication::exit(0);
}

void TfrmProjects::BringToFront()
{
    // While a project is open this window is hidden and its runs window (or a
    // dialog over that) is the one the user works in: that one comes forward.
    // A minimised window of the program is restored, the hidden one stays hidden.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isMinimized()) w->showNormal();
    // A modal window in front is the one raised; without one, this window is shown and raised.
    QWidget* front = QApplication::activeModalWidget();
    if (!front) {
        front = this;
        show();
    }
    front->raise();
    front->activateWindow();
}

// --- projects ---

void TfrmProjects::actInsertProjectsExecute()
{
    // The unsaved row is settled before the name is asked.
    if (!SaveOrDiscard()) return;
    TfrmProjectCaptionNew dialog(this);
    if (RunDialog(dialog) != QDialog::Accepted) return;
    TNewProject made;
    try {
        made = FProjectService.NewProject(*FdcProjects, dialog.NewCaption(), TApplicationSettings::GetSingleton().ProjectDataPath());
    } catch (const Exception& e) {
        // On failure the connector starts again on the row that was selected, before the error is
        // shown.
        StartConnector(FgcProjects->SelectedItemID());
        Dialogs().ShowError(QStringLiteral(", ") + e.Message() + QStringLiteral("\""));
        return;
    }
    FItemID = made.Project->ItemID();
    // A folder error is reported, but the new project stays and gets selected.
    if (!made.FolderError.isEmpty()) Dialogs().ShowError(made.FolderError);
    StartConnector(FItemID);
    FUi->pgcProjects->setCurrentIndex(0);
}

void TfrmProjects::actCopyProjectsExecute()
{
    if (!SaveOrDiscard()) return;
    auto* source = static_cast<TdciPROJECTS*>(FgcProjects->SelectedObject());
    if (!source) return;
    TfrmProjectCaption dialog(this);
    dialog.SetOriginalCaption(source->CAPTION());
    // The suggested name adds "_copy", so "Rhine" becomes "Rhine_copy".
    dialog.SetNewCaption(source->CAPTION() + QStringLiteral("_copy"));
    if (RunDialog(dialog) != QDialog::Accepted) return;
    TWaitCursorScope wait;
    // The ID is taken before the copy so that the restart after a failure can select the source
    // again; the exception then goes on to Guarded.
    const QString sourceID = source->ItemID();
    TNewProject made;
    try {
        made = FProjectService.CopyProject(*FdcProjects, source, dialog.NewCaption());
    } catch (...) {
        StartConnector(sourceID);
        throw;
    }
    FItemID = made.Project->ItemID();
    if (!made.FolderError.isEmpty()) Dialogs().ShowError(made.FolderError);
    StartConnector(FItemID);
}

void TfrmProjects::actDeleteProjectsExecute()
{
    auto* project = static_cast<TdciPROJECTS*>(FgcProjects->SelectedObject());
    if (!project) return;
    TProjectDeletion going = FProjectService.Deletion(project->PROJECTID());
    // The question comes only when the project has runs; it lists their names below it and has
    // Cancel as the default.
    const bool asked = going.Runs.Count() > 0;
    // what goes cannot be had back: a deliberate OK
    if (asked && Dialogs().Ask(TDialogKind::Confirmation,
                               Format(tr("Deleting this project will also delete the %d runs (including results of calculations) in this "
                                         "project, do you want to continue?"),
                                      {going.Runs.Count()}) +
                                   QStringLiteral("\n\n") + going.Runs.Names(),
                               TDialogButtons::OKCancel, TDialogResult::Cancel) != TDialogResult::OK)
        return;
    // DeleteSelectedRow gets !asked, which is false once the runs question got OK; the files go
    // only when the row was deleted.
    if (!FgcProjects->DeleteSelectedRow(!asked)) return;
    FProjectService.RemoveFilesOf(going);
}

void TfrmProjects::actRefreshGridProjectsExecute()
{
    if (!SaveOrDiscard()) return;
    // The selected row is kept so the reloaded list selects it again.
    FItemID = FgcProjects->SelectedItemID();
    StartList();
}

void TfrmProjects::OpenRacs()
{
    if (!SaveOrDiscard() || !FgcProjects->GridHasData()) return;
    auto* project = static_cast<TdciPROJECTS*>(FgcProjects->SelectedObject());
    // An inserted project that is not yet saved opens nothing.
    if (!project || project->ItemState() == isInserted) return;
    TfrmRacs window(&Database(), static_cast<int>(project->PROJECTID()), this);
    window.exec();
}

void TfrmProjects::btnOpenRunsClick()
{
    if (!SaveOrDiscard() || !FgcProjects->GridHasData()) return;
    auto* project = static_cast<TdciPROJECTS*>(FgcProjects->SelectedObject());
    if (!project || project->ItemState() == isInserted) return;
    FItemID = project->ItemID();
    RememberLastProject(FItemID);
    // This window is hidden while the runs window is open, and shown again when that window
    // returns or throws.
    hide();
    bool gotoProjects = true;
    try {
        gotoProjects = FOpenRuns(static_cast<int>(project->PROJECTID()));
    } catch (...) {
        show();
        throw;
    }
    // A false answer closes the program without the closing question.
    FForceCloseApplication = !gotoProjects;
    show();
    if (FForceCloseApplication) close();
}

void TfrmProjects::ViewDocument(const QString& aURL)
{
    FViewer->ViewURL(aURL);
}

// --- switching the database file ---

void TfrmProjects::TrialOpen(const QString& aPath)
{
    // the database client takes the stop signals over when it attaches
    const auto reinstall = qScopeGuard([] { TCloseSignals::Install(); });
    // The guard installs the close signals again after the trial, including when the trial throws.
    TDatabaseFile::TrialOpen(Database(), aPath);
}

void TfrmProjects::ConnectApplicationDatabase(const QString& aPath)
{
    const auto reinstall = qScopeGuard([] { TCloseSignals::Install(); });
    TDatabaseFile::Connect(Database(), aPath);
}

void TfrmProjects::actOpenDatabaseExecute()
{
    if (!SaveOrDiscard()) return;
    TDACDatabase& db = Database();
    const QString previous = db.DBPath();
    const int previousVersion = TDBVersion::GetSingleton().DBVersion();
    const QString chosen = Dialogs().OpenFileNameIn(tr("Open ") + TApplicationTexts::ApplicationNameVersion() + tr(" database"),
                                                    tr("Firebird databases (*.fdb)|*.FDB|"), QFileInfo(previous).absolutePath());
    if (chosen.isEmpty()) return;
    // A template database file is refused before any connection is tried.
    if (TDatabaseFile::IsTemplate(chosen)) {
        Dialogs().ShowError(Format(tr("Kavelo cannot connect to template database %s."), {chosen}));
        return;
    }
    TWaitCursorScope wait;
    const QString failure = tr("Kavelo cannot connect to the new database: \r\n");
    try {
        // A failed trial leaves the database in use connected and this window unchanged.
        TrialOpen(chosen);
    } catch (const Exception& e) {
        // the trial is there so that the database in use stays connected
        Dialogs().ShowError(failure + e.Message());
        return;
    }
    try {
        // The connector and the list on the old database go before the connection changes.
        DropProjects();
        ConnectApplicationDatabase(chosen);
        const int version = TDBVersion::GetSingleton().DBVersion();
        // On a different version the previous file is connected again, and the steps below then
        // run on it, so the title and the saved file name name the previous file.
        if (version != previousVersion) {
            Dialogs().ShowError(Format(tr("Kavelo cannot connect to the new database version: %d is incorrect, should be: %d"),
                                       {version, previousVersion}));
            ConnectApplicationDatabase(previous);
        }
        SetUpProjects();
        setWindowTitle(Format(tr("%s Projects, DB: %s"), {TApplicationTexts::ApplicationNameVersion(), db.DBPath()}));
        FItemID.clear();
        FUi->pgcProjects->setCurrentIndex(0);
        StartList();
        FUi->grdProjects->setFocus();
        TApplicationSettings::GetSingleton().SaveDatabaseFileName(db.DBPath());
    } catch (const Exception& e) {
        Dialogs().ShowError(failure + e.Message());
        // without a database the program cannot go on: it ends the normal way
        FForceCloseApplication = true;
        close();
    }
}
