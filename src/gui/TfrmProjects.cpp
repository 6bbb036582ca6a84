#include "TfrmProjects.h"

#include "DateTimeUtils.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "HTMLViewer.h"
#include "KaveloTables.gen.h"
#include "TApplicationSettings.h"
#include "TApplicationTexts.h"
#include "TCascadedRuns.h"
#include "TCloseSignals.h"
#include "TConsoleDialogs.h"
#include "TDACDatabase.h"
#include "TDBVersion.h"
#include "TEditorWindow.h"
#include "TProcessFormats.h"
#include "TQtDialogs.h"
#include "TRegistryKey.h"
#include "TRunFiles.h"
#include "TWindowPlacement.h"
#include "TfrmFindInGrid.h"
#include "TfrmProjectCaption.h"
#include "TfrmRuns.h"
#include "ui_TfrmProjects.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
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
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
const QString kItemCaption = QStringLiteral("item of Projects");

// A date as the windows show it: the program's short date and the long time.
QString DateText(TDateTime aValue)
{
    if (IsNullDouble(aValue)) return QString();
    // the day-month-year pattern in the program's own letters; minutes are "nn" there
    QString date = TProcessFormats::Current().ShortDateFormat;
    date.replace(QStringLiteral("mm"), QStringLiteral("MM"));
    return DateTimeToQDateTime(aValue).toString(date + QStringLiteral(" HH:mm:ss"));
}

bool IsDelimiter(QChar aChar)
{
    return aChar == QLatin1Char('/') || aChar == QLatin1Char('\\');
}

// Wait cursor while a piece of work runs.
class TWaitCursorScope {
public:
    TWaitCursorScope() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursorScope() { QApplication::restoreOverrideCursor(); }
    TWaitCursorScope(const TWaitCursorScope&) = delete;
    TWaitCursorScope& operator=(const TWaitCursorScope&) = delete;
};

// The same file, also through a link or another spelling of its path.
bool SameFile(const QString& aPath, const QString& aOther)
{
#ifdef Q_OS_UNIX
    struct stat a {};
    struct stat b {};
    if (::stat(QFile::encodeName(aPath).constData(), &a) == 0 && ::stat(QFile::encodeName(aOther).constData(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
#endif
    return QFileInfo(aPath).absoluteFilePath() == QFileInfo(aOther).absoluteFilePath();
}
}  // namespace

TfrmProjects::TfrmProjects(TStartupOptions aOptions, QWidget* aParent) : QMainWindow(aParent), FUi(std::make_unique<Ui::TfrmProjects>())
{
    FUi->setupUi(this);
    // on a screen smaller than the controls need, the window scrolls instead of cutting the buttons off
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrCentral"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(takeCentralWidget());
    setCentralWidget(scroll);
    resize(900, 620);
    TWindowPlacement::Attach(this);
    FOwnViewer = std::make_unique<TQtHTMLViewer>();
    FViewer = FOwnViewer.get();
    FOpenRuns = [this](int aProjectID) {
        TfrmRuns runs(&Database(), aProjectID, this);
        runs.exec();
        return runs.GotoProjects();
    };

    // --- start-up ---
    if (!aOptions.CreateFindDialog) aOptions.CreateFindDialog = [] { TfrmFindInGrid::CreateSingleton(QStringLiteral(".UK")); };
    if (!aOptions.DestroyFindDialog) aOptions.DestroyFindDialog = [] { TfrmFindInGrid::DestroySingleton(); };
    if (!aOptions.YieldHook) aOptions.YieldHook = [] { QCoreApplication::processEvents(); };
    FLifetime = std::make_unique<TApplicationLifetime>(std::move(aOptions));
    FStarted = FLifetime->StartUpOrShowFailure();
    if (!FStarted) return;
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
    connect(FUi->grdProjects, &QWidget::customContextMenuRequested, this,
            [this, gridMenu](const QPoint& aAt) { gridMenu->popup(FUi->grdProjects->viewport()->mapToGlobal(aAt)); });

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
    on(FUi->actClose, [this] { close(); });
    on(FUi->actHelp, [this] { ViewDocument(TApplicationSettings::GetSingleton().HelpManualURL()); });
    on(FUi->Whatsnew1, [this] { ViewDocument(TApplicationSettings::GetSingleton().ReleaseNotesURL()); });
    connect(FUi->btnOpenRuns, &QPushButton::clicked, this, [this] { Guarded([this] { btnOpenRunsClick(); }); });
    connect(FUi->btnExit, &QPushButton::clicked, FUi->actClose, &QAction::trigger);
    connect(FUi->grdProjects, &QTableView::doubleClicked, this, [this] { Guarded([this] { btnOpenRunsClick(); }); });

    // --- edit controls ---
    connect(FUi->edtProjectsCaption, &QLineEdit::textChanged, this, [this] {
        KeepASCIIOnly(FUi->edtProjectsCaption);
        Guarded([this] { FgcProjects->ControlChangeEventHandler(); });
    });
    for (QLineEdit* edit : {FUi->edtProjectsDescription, FUi->edtProjectsPath})
        connect(edit, &QLineEdit::textChanged, this, [this] { Guarded([this] { FgcProjects->ControlChangeEventHandler(); }); });
    connect(FUi->memComment, &QPlainTextEdit::textChanged, this, [this] { Guarded([this] { FgcProjects->ControlChangeEventHandler(); }); });

    Guarded([this] { SetUpProjects(); });
    FItemID.clear();
    FFormActivated = false;
    FForceCloseApplication = false;
}

TfrmProjects::~TfrmProjects()
{
    DropProjects();
    // the shutdown: what the start-up created goes in the reverse order
    FLifetime.reset();
}

TDACDatabase& TfrmProjects::Database() const
{
    return TDACDatabaseConnection::GetSingleton().GetDACDatabase();
}

void TfrmProjects::SetUpProjects()
{
    DropProjects();
    FdcProjects = std::make_unique<TdcPROJECTS>(&Database());
    FgcProjects = new TDACGUIConnector(kItemCaption, this);
    FgcProjects->SetGrid(FUi->grdProjects);
    FgcProjects->SetInitGridSetter([this] { InitGrid(); });
    FgcProjects->SetPopulateGridRow([this](TDACDatabaseClassItem* aItem) { return RowTexts(aItem); });
    FgcProjects->SetRowValues([this](TDACDatabaseClassItem* aItem) { return RowValues(aItem); });
    FgcProjects->SetObjectControlsInterchange([this](bool aToObject, TDACDatabaseClassItem* aItem) { Interchange(aToObject, aItem); });
    FgcProjects->SetEnableEditing(true);
    connect(FgcProjects, &TDACGUIConnector::ActionStatusChanged, this, &TfrmProjects::ActionListUpdate);
    connect(FgcProjects, &TDACGUIConnector::StatusMessage, FUi->statusbar,
            [this](const QString& aText) { FUi->statusbar->showMessage(aText); });
    FgcProjects->AddRowChangedListener([this](TDACDatabaseClassItem*) { ActionListUpdate(); });
    FgcProjects->SetObjectList(FdcProjects.get());
}

void TfrmProjects::DropProjects()
{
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
    const double scale = logicalDpiX() / 96.0;
    const auto scaled = [scale](int aDesign) { return static_cast<int>(std::lround(aDesign * scale)); };
    FUi->grdProjects->verticalHeader()->setDefaultSectionSize(scaled(21));
    FUi->grdProjects->horizontalHeader()->setMinimumHeight(scaled(21));
    FColumnID_ProjectsCaption = FgcProjects->AddGridColumn(QStringLiteral("Name"), scaled(145), Qt::AlignLeft, TSortStyle::Text);
    FColumnID_ProjectsDescription = FgcProjects->AddGridColumn(QStringLiteral("Description"), scaled(145), Qt::AlignLeft, TSortStyle::Text);
    // a date column shows its whole date in any font
    const int dateWidth =
        std::max(scaled(125), FUi->grdProjects->fontMetrics().horizontalAdvance(QStringLiteral("00-00-0000 00:00:00")) + scaled(10));
    FColumnID_ProjectsCreationDate = FgcProjects->AddGridColumn(QStringLiteral("CreationDate"), dateWidth, Qt::AlignLeft, TSortStyle::Text);
    FColumnID_ProjectsModificationDate =
        FgcProjects->AddGridColumn(QStringLiteral("ModificationDate"), dateWidth, Qt::AlignLeft, TSortStyle::Text);
    FColumnID_ProjectsComment = FgcProjects->AddGridColumn(QStringLiteral("Comment"), scaled(135), Qt::AlignLeft, TSortStyle::Text);
    int width = 2 * FUi->grdProjects->frameWidth() + FUi->grdProjects->verticalScrollBar()->sizeHint().width() + 1;
    for (int c = 0; c < FgcProjects->Model()->columnCount(); ++c) width += FgcProjects->Model()->Column(c).Width;
    FUi->grdProjects->setMinimumWidth(width);
}

QStringList TfrmProjects::RowTexts(TDACDatabaseClassItem* aItem) const
{
    const auto* p = static_cast<TdciPROJECTS*>(aItem);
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
    for (const QString& text : RowTexts(aItem)) values << (text.isEmpty() ? QVariant() : QVariant(text));
    values[FColumnID_ProjectsCreationDate] = moment(p->CREATIONDATE());
    values[FColumnID_ProjectsModificationDate] = moment(p->MODIFICATIONDATE());
    return values;
}

void TfrmProjects::Interchange(bool aToObject, TDACDatabaseClassItem* aItem)
{
    auto* p = static_cast<TdciPROJECTS*>(aItem);
    if (aToObject) {
        p->SetCAPTION(FUi->edtProjectsCaption->text());
        p->SetDESCRIPTION(FUi->edtProjectsDescription->text());
        p->SetPATH(FUi->edtProjectsPath->text());
        p->SetCOMMENT(FUi->memComment->toPlainText());
        p->SetMODIFICATIONDATE(Now());
        return;
    }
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
    FPosition->setText(rows ? Format("Project %d of %d", {FgcProjects->SelectedRowIndex(), FgcProjects->RowCount()})
                            : QStringLiteral("No projects"));
    const QString refusal = FgcProjects->DecodingErrorText();
    if (!refusal.isEmpty())
        FUi->statusbar->showMessage(refusal);
    else if (FUi->statusbar->currentMessage().contains(QStringLiteral("Save stays off")))
        FUi->statusbar->clearMessage();
}

void TfrmProjects::StartList()
{
    if (FgcProjects->State() == gsInteractive) FgcProjects->Stop();
    if (FdcProjects->IsOpen()) FdcProjects->Close();
    FdcProjects->ClearAllFilters();
    FdcProjects->SetFilter(QStringLiteral("EXPORTED=%s"), {Database().ServerBooleanToStr(true, true)});
    FdcProjects->Open(omReplace);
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
    if (aWatched == FUi->grdProjects && aEvent->type() == QEvent::KeyPress && FgcProjects && FgcProjects->State() == gsInteractive) {
        const auto* key = static_cast<QKeyEvent*>(aEvent);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            switch (key->key()) {
            case Qt::Key_Insert:
                if (FUi->actInsertProjects->isEnabled()) FUi->actInsertProjects->trigger();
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
    try {
        aAction();
    } catch (const EAssertionFailed& e) {
        Dialogs().ShowError(e.FullMessage());
    } catch (const Exception& e) {
        Dialogs().ShowError(e.Message());
    }
}

int TfrmProjects::RunDialog(QDialog& aDialog)
{
    return FRunDialog ? FRunDialog(aDialog) : aDialog.exec();
}

bool TfrmProjects::SaveOrDiscard()
{
    if (FgcProjects->State() != gsInteractive) return true;
    const TDialogResult answer = FgcProjects->SaveSelectedRow(true, true);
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
    if (!key.ValueExists(kLastProject) || !key.ValueExists(kLastProjectDatabase)) return QString();
    if (!SameFile(key.ReadString(kLastProjectDatabase), Database().DBPath())) return QString();
    return key.ReadString(kLastProject);
}

void TfrmProjects::RememberLastProject(const QString& aItemID)
{
    if (aItemID.isEmpty()) return;
    TRegistryKey key(TRegistryRoot::CurrentUser, TApplicationSettings::KaveloKey);
    key.WriteString(kLastProject, aItemID);
    key.WriteString(kLastProjectDatabase, QFileInfo(Database().DBPath()).absoluteFilePath());
}

// --- window events ---

void TfrmProjects::showEvent(QShowEvent* aEvent)
{
    QMainWindow::showEvent(aEvent);
    if (FFormActivated || !FStarted) return;
    FFormActivated = true;
    FUi->pgcProjects->setCurrentIndex(0);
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
        QMetaObject::invokeMethod(this, &TfrmProjects::InvalidData, Qt::QueuedConnection);
    }
}

void TfrmProjects::InvalidData()
{
    FInvalidDataPosted = false;
    if (!FgcProjects || !FgcProjects->ActionStatus().Save || !WindowWasLeftForAnother(this)) return;
    raise();
    activateWindow();
    Dialogs().ShowInformation(QStringLiteral("Changes have not been saved to this item of Projects, save or cancel first."));
}

void TfrmProjects::closeEvent(QCloseEvent* aEvent)
{
    bool mayClose = !FStarted || FForceCloseApplication;
    if (!mayClose) {
        // as the runs window: the unsaved row first, then the quit, which takes a deliberate Yes
        Guarded([&] {
            mayClose = SaveOrDiscard() && Dialogs().Ask(TDialogKind::Confirmation, QStringLiteral("Do you want to close the application ?"),
                                                        TDialogButtons::YesNo, TDialogResult::No) == TDialogResult::Yes;
        });
    }
    if (!mayClose) {
        aEvent->ignore();
        return;
    }
    if (FStarted && FgcProjects && FgcProjects->GridHasData()) {
        try {
            RememberLastProject(FgcProjects->SelectedItemID());
        } catch (const Exception&) {
            // the settings are a convenience: closing goes on
        }
    }
    aEvent->accept();
    emit Closed();
}

void TfrmProjects::CloseOnSignal()
{
    // nobody may be there to answer: questions get their refusing answer and
    // messages go to standard error
    static TConsoleDialogs quiet(stderr);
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
        QTimer::singleShot(50, this, &TfrmProjects::CloseOnSignal);
        return;
    }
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
    TfrmProjectCaptionNew dialog(this);
    if (RunDialog(dialog) != QDialog::Accepted) return;
    const QString name = dialog.NewCaption();
    FgcProjects->InsertRow();
    auto* project = static_cast<TdciPROJECTS*>(FgcProjects->SelectedObject());
    QString folder;
    try {
        folder = IncludeTrailingPathDelimiter(IncludeTrailingPathDelimiter(TApplicationSettings::GetSingleton().ProjectDataPath()) + name);
        project->SetCAPTION(name);
        project->SetPATH(folder);
        project->SetSELECTED(false);
        // stored before its folder is made: a name another project has touches no folder
        for (int i = 0; i < FdcProjects->Count(); ++i)
            if (FdcProjects->Item(i) == project) FdcProjects->Save(i);
    } catch (const Exception& e) {
        FgcProjects->CancelChangesSelectedRow(false);
        Dialogs().ShowError(QStringLiteral(", ") + e.Message() + QStringLiteral("\""));
        return;
    }
    FItemID = project->ItemID();
    CreateProjectFolder(folder);
    StartConnector(FItemID);
    FUi->pgcProjects->setCurrentIndex(0);
}

void TfrmProjects::CreateProjectFolder(const QString& aPath)
{
    // a folder that is there already keeps what it holds: it may belong to someone
    std::error_code error;
    std::filesystem::create_directories((IncludeTrailingPathDelimiter(aPath) + QStringLiteral("KAVELO")).toStdString(), error);
    if (error) Dialogs().ShowError(QStringLiteral("New directory for project failed with error : ") + QString::number(error.value()));
}

QString TfrmProjects::CopyPath(const QString& aSourcePath, const QString& aSourceCaption, const QString& aNewCaption)
{
    QString path = aSourcePath;
    while (!path.isEmpty() && IsDelimiter(path.back())) path.chop(1);
    qsizetype end = path.size();
    qsizetype lastStart = -1;
    while (end > 0) {
        qsizetype start = end;
        while (start > 0 && !IsDelimiter(path[start - 1])) --start;
        if (lastStart < 0) lastStart = start;
        if (path.mid(start, end - start) == aSourceCaption) return path.left(start) + aNewCaption;
        end = start - 1;
    }
    return path.left(std::max<qsizetype>(lastStart, 0)) + aNewCaption;
}

void TfrmProjects::actCopyProjectsExecute()
{
    if (!SaveOrDiscard()) return;
    auto* source = static_cast<TdciPROJECTS*>(FgcProjects->SelectedObject());
    if (!source) return;
    TfrmProjectCaption dialog(this);
    dialog.SetOriginalCaption(source->CAPTION());
    dialog.SetNewCaption(source->CAPTION() + QStringLiteral("_copy"));
    if (RunDialog(dialog) != QDialog::Accepted) return;
    TWaitCursorScope wait;
    const QString sourceID = source->ItemID();
    int index = InvalidIndex;
    try {
        TdciPROJECTS* copy = source->CopyItem(FdcProjects.get(), index);
        copy->SetCAPTION(dialog.NewCaption());
        // the list shows only these: a copy made here must stay in it
        copy->SetEXPORTED(true);
        copy->SetPATH(CopyPath(source->PATH(), source->CAPTION(), copy->CAPTION()));
        FdcProjects->Save(index);
        source->CopyDetails(copy);
        CreateProjectFolder(copy->PATH());
        RepointLateralEntryFiles(source->PATH(), copy);
        FItemID = copy->ItemID();
    } catch (...) {
        if (index != InvalidIndex && FdcProjects->IsValidIndex(index, false)) {
            try {
                // a saved copy goes from the database with its runs
                FdcProjects->Delete(index, true);
            } catch (const Exception&) {
                // the copy's own error is the one to report
            }
        }
        StartConnector(sourceID);
        throw;
    }
    StartConnector(FItemID);
}

void TfrmProjects::RepointLateralEntryFiles(const QString& aSourcePath, TdciPROJECTS* aCopy)
{
    TdcRUNS* runs = aCopy->RUNS();
    runs->Open(omReplace);
    for (int i = 0; i < runs->Count(); ++i) {
        TdciRUNS* run = runs->Item(i);
        const QString file = run->LATENTRYFILE();
        // a name with a folder already points somewhere on purpose
        if (file.isEmpty() || std::any_of(file.cbegin(), file.cend(), IsDelimiter)) continue;
        const int model = run->OPTLATENTRYMODEL();
        if (model != 2 && model != 3) continue;
        QVariant dirName;
        Database().SingleValueFetch(QStringLiteral("DIR_NAME"), QStringLiteral("FOCUSCROPS"), dirName, QStringLiteral("CROPID=?"),
                                    {run->CROPID()});
        const QString folder = model == 2 ? TRunFiles::DrainageDirOf(aSourcePath, dirName.toString())
                                          : TRunFiles::RunoffDirOf(aSourcePath, dirName.toString(), run->FOCUSCROPNR());
        run->SetLATENTRYFILE(folder + file);
        runs->Save(i);
    }
    runs->Close();
}

void TfrmProjects::actDeleteProjectsExecute()
{
    auto* project = static_cast<TdciPROJECTS*>(FgcProjects->SelectedObject());
    if (!project) return;
    TdcRUNS* runs = project->RUNS();
    runs->Open(omReplace);
    const int runCount = runs->Count();
    runs->Close();
    const bool asked = runCount > 0;
    TCascadedRuns going(&Database());
    if (asked) {
        going.Find(QStringLiteral("r.PROJECTID = %1").arg(project->PROJECTID()));
        // what goes cannot be had back: a deliberate OK
        if (Dialogs().Ask(TDialogKind::Confirmation,
                          Format("Deleting this project will also delete the %d runs (including results of calculations) in this "
                                 "project, do you want to continue?",
                                 {runCount}) +
                              QStringLiteral("\n\n") + going.Names(),
                          TDialogButtons::OKCancel, TDialogResult::Cancel) != TDialogResult::OK)
            return;
    }
    const QString path = project->PATH();
    const qint64 id = project->PROJECTID();
    if (!FgcProjects->DeleteSelectedRow(!asked)) return;
    // a folder the project shares with another keeps everything else
    going.RemoveFiles();
    RemoveProjectFolder(path, id);
}

void TfrmProjects::RemoveProjectFolder(const QString& aPath, qint64 aProjectID)
{
    const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(aPath));
    // only a folder of its own: never a relative or root one, nor one that holds another project's
    if (aPath.trimmed().isEmpty() || QDir::isRelativePath(folder) || QDir(folder).isRoot()) return;
    std::unique_ptr<IDACQuery> query;
    Database().OpenQuery(QStringLiteral("SELECT PROJECTID, PATH FROM PROJECTS"), query);
    while (query->Next()) {
        if (query->Value(0).toLongLong() == aProjectID) continue;
        const QString other = QDir::cleanPath(QDir::fromNativeSeparators(query->Value(1).toString()));
        if (other == folder || other.startsWith(folder + QLatin1Char('/'))) {
            query->Close();
            return;
        }
    }
    query->Close();
    QDir(folder).removeRecursively();
    Yield();
}

void TfrmProjects::actRefreshGridProjectsExecute()
{
    if (!SaveOrDiscard()) return;
    FItemID = FgcProjects->SelectedItemID();
    StartList();
}

void TfrmProjects::btnOpenRunsClick()
{
    if (!SaveOrDiscard() || !FgcProjects->GridHasData()) return;
    auto* project = static_cast<TdciPROJECTS*>(FgcProjects->SelectedObject());
    if (!project || project->ItemState() == isInserted) return;
    FItemID = project->ItemID();
    RememberLastProject(FItemID);
    hide();
    bool gotoProjects = true;
    try {
        gotoProjects = FOpenRuns(static_cast<int>(project->PROJECTID()));
    } catch (...) {
        show();
        throw;
    }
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
    TDACDatabase& current = Database();
    try {
        TDACDatabase trial;
        // the lock shows a file another program uses; the file open now is ours already
        const bool isCurrent = SameFile(aPath, current.DBPath());
        const TApplicationSettings& settings = TApplicationSettings::GetSingleton();
        trial.Connect(isCurrent ? dtDBXFirebirdEmbedded : dtDBXFirebirdEmbeddedLckFile, QString(), aPath, settings.DatabaseUserName(),
                      settings.DatabasePassword(), false, current.ClientDir());
        trial.Disconnect();
        TCloseSignals::Install();
    } catch (const Exception& e) {
        // the database client takes the stop signals over when it attaches
        TCloseSignals::Install();
        const QString lines = QStringLiteral("\r\n");
        throw Exception(Format("Opening file \"%s\" failed.", {aPath}) + lines + lines + QStringLiteral("Possible causes:") + lines +
                        QStringLiteral("  1) this file is not a FireBird file,") + lines +
                        QStringLiteral("  2) this file is not on a local disk,") + lines + QStringLiteral("  3) the file is readonly,") +
                        lines + QStringLiteral("  4) your account has no rights to open this file.") + lines +
                        Format("(SystemText=\"%s\")", {e.Message()}));
    }
}

void TfrmProjects::ConnectApplicationDatabase(const QString& aPath)
{
    TDACDatabase& db = Database();
    const TApplicationSettings& settings = TApplicationSettings::GetSingleton();
    // locked like the file of the start-up, so that no second program takes it meanwhile
    db.Connect(dtDBXFirebirdEmbeddedLckFile, QString(), aPath, settings.DatabaseUserName(), settings.DatabasePassword(), false,
               db.ClientDir());
    // the database client took the stop signals over again
    TCloseSignals::Install();
}

void TfrmProjects::actOpenDatabaseExecute()
{
    if (!SaveOrDiscard()) return;
    TDACDatabase& db = Database();
    const QString previous = db.DBPath();
    const int previousVersion = TDBVersion::GetSingleton().DBVersion();
    const QString chosen =
        Dialogs().OpenFileNameIn(QStringLiteral("Open ") + TApplicationTexts::ApplicationNameVersion() + QStringLiteral(" database"),
                                 QStringLiteral("Firebird databases (*.fdb)|*.FDB|"), QFileInfo(previous).absolutePath());
    if (chosen.isEmpty()) return;
    if (QFileInfo(chosen).fileName() == QLatin1String("_PELKA.FDB")) {
        Dialogs().ShowError(Format("Kavelo cannot connect to template database %s.", {chosen}));
        return;
    }
    TWaitCursorScope wait;
    const QString failure = QStringLiteral("Kavelo cannot connect to the new database: \r\n");
    try {
        TrialOpen(chosen);
    } catch (const Exception& e) {
        // the trial is there so that the database in use stays connected
        Dialogs().ShowError(failure + e.Message());
        return;
    }
    try {
        DropProjects();
        ConnectApplicationDatabase(chosen);
        const int version = TDBVersion::GetSingleton().DBVersion();
        if (version != previousVersion) {
            Dialogs().ShowError(
                Format("Kavelo cannot connect to the new database version: %d is incorrect, should be: %d", {version, previousVersion}));
            ConnectApplicationDatabase(previous);
        }
        SetUpProjects();
        setWindowTitle(Format("%s Projects, DB: %s", {TApplicationTexts::ApplicationNameVersion(), db.DBPath()}));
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
