/*
 * Two editor windows in one: the application schemes on the left and, beside them, the
 * applications of the scheme selected. Each time the schemes half shows a row, ControlsShown hands
 * that scheme to the applications half, which swaps in a collection filtered on the scheme's key.
 * The scheme's LOCKED and FOCUS flags are copied at that moment and then decide which application
 * controls may be edited, which rows may be added, removed or copied, and whether the date row is
 * visible. Either half with an unsaved row or a control decoding error turns editing off in the
 * other, and a scheme's deletion first finds the runs that use it so that their files can be
 * removed once it is gone.
 */
#include "TfrmApplicationSchemes.h"

#include "DelphiFormat.h"
#include "KaveloTables.gen.h"
#include "TDayMonthSelector.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>

namespace {
TEditorWindow::TTexts SchemeTexts()
{
    return {
        .Name = QStringLiteral("TfrmApplicationSchemes"),
        .SingleItemCaption = TfrmApplicationSchemes::tr("item of ApplicationSchemes"),
        .CaptionFormat = TfrmApplicationSchemes::tr("%s Application schemes and applications"),
        .UnsavedMessage =
            TfrmApplicationSchemes::tr("Changes have not been saved to this item of ApplicationSchemes, save or cancel first."),
        .BrowseTitle = TfrmApplicationSchemes::tr(" Browse application schemes "),
        .EditTitle = TfrmApplicationSchemes::tr(" Edit application scheme "),
        .NameColumn = QStringLiteral("CAPTION"),
    };
}
// No name column is given, so the applications have no caption column for the window's texts.
TEditorWindow::TTexts ApplicationTexts()
{
    return {
        .Name = QStringLiteral("TSchemeApplications"),
        .SingleItemCaption = TSchemeApplications::tr("item of AbsoluteApplications"),
        .CaptionFormat = TSchemeApplications::tr("%s Application schemes and applications"),
        .UnsavedMessage = TSchemeApplications::tr("Changes have not been saved to this item of ApplicationSchemes, save or cancel first."),
        .BrowseTitle = TSchemeApplications::tr(" Browse applications "),
        .EditTitle = TSchemeApplications::tr(" Edit application "),
        .NameColumn = QString(),
    };
}
QString NumberLabel()
{
    return TSchemeApplications::tr("Application number:");
}
constexpr int kBaseYear = 2001;
constexpr int kInterceptionColumn = 4;  // model column: the identifier column comes first

QString DriftText(double aDrift)
{
    // A null drift shows as an empty text; any other value gets four decimals, so 2.5 shows as
    // "2.5000".
    return IsNullDouble(aDrift) ? QString() : Format("%1.4f", {aDrift});
}

// "dd-mmm" with the month's short name of the user's regional settings.
QString AnnualDateText(TDateTime aDate)
{
    if (IsNullDouble(aDate)) return QString();
    int year, month, day;
    DecodeDate(aDate, year, month, day);
    // The year is dropped: the 5th of March shows as "05-" followed by the system locale's short
    // month name.
    return QStringLiteral("%1-%2").arg(day, 2, 10, QLatin1Char('0')).arg(QLocale::system().monthName(month, QLocale::ShortFormat));
}

TdciABSOLUTEAPPLICATIONS* Application(TDACDatabaseClassItem* aItem)
{
    // An unchecked cast; a null item stays null.
    return static_cast<TdciABSOLUTEAPPLICATIONS*>(aItem);
}
}  // namespace

// --- the applications of a scheme ---

TSchemeApplications::TSchemeApplications(TDACDatabase* aDatabase, QWidget* aParent) : TEditorWindow(aDatabase, ApplicationTexts(), aParent)
{
    // Turns the editor window into a plain child widget, so it sits inside the schemes window
    // instead of opening a window of its own.
    setWindowFlags(Qt::Widget);
    layout()->setContentsMargins(0, 0, 0, 0);  // lined up with the schemes beside it
    // The grid and the edit panel are stacked; the first panel takes all the spare height.
    PanelsLayout()->setDirection(QBoxLayout::TopToBottom);
    PanelsLayout()->setStretch(0, 1);
    PanelsLayout()->setStretch(1, 0);
    // Only the schemes window closes; this half has no close button of its own.
    CloseButton()->hide();
    Grid()->setContextMenuPolicy(Qt::NoContextMenu);  // Ctrl+F still finds
    // A first, unfiltered collection; ShowApplicationsOf replaces it for each scheme shown.
    SetCollection(std::make_unique<TdcABSOLUTEAPPLICATIONS>(aDatabase));
    AddGridColumn(tr("Appl. nr"), 50, QStringLiteral("APPLICATIONNR"));
    AddGridColumn(tr("Dosage (kg/ha)"), 85, QStringLiteral("RATE"));
    AddGridColumn(tr("Drift (%)"), 70, QStringLiteral("DRIFTPERC"),
                  [](TDACDatabaseClassItem* aItem) { return DriftText(Application(aItem)->DRIFTPERC()); });
    AddGridColumn(tr("Crop interception (%)"), 120, QStringLiteral("INTERCEPTION"));
    AddGridColumn(tr("Annual appl. date"), 66, QStringLiteral("DATEOFAPPLICATION"),
                  [](TDACDatabaseClassItem* aItem) { return AnnualDateText(Application(aItem)->DATEOFAPPLICATION()); });

    edtAbsoluteApplicationsApplicationNr =
        AddIntegerEdit(QStringLiteral("edtAbsoluteApplicationsApplicationNr"), NumberLabel(), QStringLiteral("APPLICATIONNR"));
    DayMonthSelectorApplicationDate = new TDayMonthSelector(EditGroup());
    DayMonthSelectorApplicationDate->setObjectName(QStringLiteral("DayMonthSelectorApplicationDate"));
    // The selector is set up on the base year, so the date it gives back carries that year, not
    // the year the user is in.
    DayMonthSelectorApplicationDate->init(kBaseYear);
    FDateLabel = new QLabel(tr("Date of application:"), EditGroup());
    FDateLabel->setObjectName(QStringLiteral("lblApplicationDate"));
    EditForm()->addRow(FDateLabel, DayMonthSelectorApplicationDate);
    // A date change goes through the same change handler as the mapped edits, so it marks the row
    // as changed.
    connect(DayMonthSelectorApplicationDate, &TDayMonthSelector::OnChange, this,
            [this] { Guarded([this] { Connector().ControlChangeEventHandler(); }); });
    edtAbsoluteApplicationsRate =
        AddNumberEdit(QStringLiteral("edtAbsoluteApplicationsRate"), tr("Dosage (kg/ha):"), QStringLiteral("RATE"));
    // the drift shows four decimals and the interception is shown only: both are the window's own
    edtAbsoluteApplicationsDriftPerc = new QLineEdit(EditGroup());
    edtAbsoluteApplicationsDriftPerc->setObjectName(QStringLiteral("edtAbsoluteApplicationsDriftPerc"));
    edtAbsoluteApplicationsDriftPerc->setAlignment(Qt::AlignRight);
    EditForm()->addRow(tr("Drift (%):"), edtAbsoluteApplicationsDriftPerc);
    connect(edtAbsoluteApplicationsDriftPerc, &QLineEdit::textChanged, this,
            [this] { Guarded([this] { Connector().ControlChangeEventHandler(); }); });
    // The interception edit gets no change connection: it is never editable.
    edtAbsoluteApplicationsInterception = new QLineEdit(EditGroup());
    edtAbsoluteApplicationsInterception->setObjectName(QStringLiteral("edtAbsoluteApplicationsInterception"));
    edtAbsoluteApplicationsInterception->setAlignment(Qt::AlignRight);
    EditForm()->addRow(tr("Crop interception (%):"), edtAbsoluteApplicationsInterception);

    // a FOCUS scheme's applications are the application timer's: none is added, removed or copied
    Connector().SetActionStatusFilter([this](TDACActionStatus& aStatus) {
        // The filter reads the FOCUS flag stored by the last ShowApplicationsOf, so it follows
        // whichever scheme is shown.
        if (!FSchemeFocus) return;
        aStatus.Delete = false;
        aStatus.Insert = false;
        aStatus.Copy = false;
    });
}

void TSchemeApplications::ShowApplicationsOf(TdciAPPLICATIONSCHEMES* aScheme)
{
    // The old collection is about to be replaced, so an edit in progress on it is stopped first.
    if (Connector().State() == gsInteractive) Connector().Stop();
    // A scheme that is inserted but not saved has no key yet and is treated the same as no scheme
    // at all.
    FSchemeID = aScheme && aScheme->ItemState() != isInserted ? aScheme->ItemID() : QString();
    FSchemeLocked = aScheme && aScheme->IsLocked();
    FSchemeFocus = aScheme && aScheme->FOCUS();
    auto applications = std::make_unique<TdcABSOLUTEAPPLICATIONS>(Database());
    if (!FSchemeID.isEmpty()) {
        // Only the rows of this scheme are loaded, and the collection is also given the scheme's
        // key as an integer.
        applications->SetBoundFilter(QStringLiteral("APPLICATIONSSCHEMEID=?"), {FSchemeID.toLongLong()});
        applications->SetAPPLICATIONSSCHEMEID(FSchemeID.toInt());
    }
    applications->SetOrderBy(QStringLiteral("APPLICATIONNR, ABSOLUTEAPPLICATIONID"));
    // a locked scheme keeps its applications; an unsaved one has no key to give them
    applications->SetObjectListLocked(FSchemeID.isEmpty() || FSchemeLocked);
    SetCollection(std::move(applications));
    SetItemIDToSelect(QString());
    Refresh();
    QHeaderView* header = Grid()->horizontalHeader();
    // Section 4 is the interception heading, which takes the grid's spare width; the check skips
    // the call while the header still has fewer sections.
    if (header->count() > kInterceptionColumn) header->setSectionResizeMode(kInterceptionColumn, QHeaderView::Stretch);
}

void TSchemeApplications::OpenCollection()
{
    // With no scheme key the collection opens empty, so nothing is read from the database.
    Collection().Open(FSchemeID.isEmpty() ? omEmpty : omReplace);
}

int TSchemeApplications::CopyRow(int aCollectionIndex)
{
    const int index = CopyByTable<TdcABSOLUTEAPPLICATIONS>(aCollectionIndex);
    // two applications of a scheme never share a number: the user gives the copy its own
    static_cast<TdcABSOLUTEAPPLICATIONS&>(Collection()).Item(index)->SetAPPLICATIONNR(NullInteger);
    return index;
}

void TSchemeApplications::CopyShown(TDACDatabaseClassItem*)
{
    // Shown because a copy here is not saved at once, and it keeps the null number that CopyRow
    // gave it.
    Dialogs().ShowWarning(tr("A copy is made but not yet saved to the database.\r\r") +
                          Format(tr("Please fill in a %s that has not yet been used."), {NumberLabel()}));
    edtAbsoluteApplicationsApplicationNr->setFocus();
}

void TSchemeApplications::ControlsShown(TDACDatabaseClassItem* aItem)
{
    TdciABSOLUTEAPPLICATIONS* application = Application(aItem);
    // With no row, or when the window, the row's controls or the row itself do not allow editing,
    // every edit below is made read-only.
    const bool editable = aItem && Connector().EnableEditing() && aItem->EnableControls() && aItem->CanEdit(false);
    // number, date and dosage are the scheme's own only when it is neither standard nor FOCUS
    const bool own = editable && !FSchemeLocked && !FSchemeFocus;
    // Each edit keeps the text it already has; only whether it can be edited changes here.
    Connector().SetTEdit(edtAbsoluteApplicationsApplicationNr, edtAbsoluteApplicationsApplicationNr->text(), own, 0);
    Connector().SetTEdit(edtAbsoluteApplicationsRate, edtAbsoluteApplicationsRate->text(), own, 0);
    // The drift stays editable for a FOCUS scheme; only a locked scheme fixes it.
    Connector().SetTEdit(edtAbsoluteApplicationsDriftPerc, application ? DriftText(application->DRIFTPERC()) : QString(),
                         editable && !FSchemeLocked, 0);
    // The interception is always shown only, never editable.
    Connector().SetTEdit(edtAbsoluteApplicationsInterception,
                         application ? NumberText(application->Value(QStringLiteral("INTERCEPTION"))) : QString(), false, 0);
    // With no row the selector falls back to the 1st of January of the base year.
    DayMonthSelectorApplicationDate->setDayMonthDate(application ? application->DATEOFAPPLICATION() : EncodeDate(kBaseYear, 1, 1));
    DayMonthSelectorApplicationDate->setEnabled(own);
    // The date row is hidden only while a row of a locked or FOCUS scheme is shown; with no row it
    // stays visible.
    EditForm()->setRowVisible(DayMonthSelectorApplicationDate, !application || (!FSchemeLocked && !FSchemeFocus));
}

void TSchemeApplications::ControlsToObject(TDACDatabaseClassItem* aItem)
{
    TdciABSOLUTEAPPLICATIONS* application = Application(aItem);
    // the date is written only where the user can choose it: a FOCUS scheme's dates stay as they are
    if (DayMonthSelectorApplicationDate->isEnabled() && DayMonthSelectorApplicationDate->HasDate())
        application->SetDATEOFAPPLICATION(DayMonthSelectorApplicationDate->dayMonthDate());
    // the drift is shown with four decimals: text the user left alone keeps the stored value whole
    if (!edtAbsoluteApplicationsDriftPerc->isReadOnly() && edtAbsoluteApplicationsDriftPerc->text() != DriftText(application->DRIFTPERC()))
        application->SetDRIFTPERC(Connector().TEditToDouble(edtAbsoluteApplicationsDriftPerc, QColor(Qt::white)));
}

void TSchemeApplications::changeEvent(QEvent* aEvent)
{
    // Goes straight to QDialog, past TEditorWindow's own handling.
    QDialog::changeEvent(aEvent);
}

// --- the schemes ---

TfrmApplicationSchemes::TfrmApplicationSchemes(TDACDatabase* aDatabase, const QString& aItemID, QWidget* aParent)
    : TEditorWindow(aDatabase, SchemeTexts(), aParent), FItemID(aItemID)
{
    auto schemes = std::make_unique<TdcAPPLICATIONSCHEMES>(aDatabase);
    // Schemes are listed in key order.
    schemes->SetOrderBy(QStringLiteral("APPLICATIONSCHEMEID"));
    SetCollection(std::move(schemes));
    // Builds a grid text function for a boolean column, shown in the server's boolean text.
    const auto flag = [aDatabase](const char* aColumn) {
        return [aDatabase, aColumn](TDACDatabaseClassItem* aItem) {
            return aDatabase->ServerBooleanToStr(aItem->Value(QLatin1String(aColumn)).toBool(), false);
        };
    };
    AddGridColumn(QStringLiteral("ID"), 50, QStringLiteral("APPLICATIONSCHEMEID"));
    AddGridColumn(tr("Name"), 150, QStringLiteral("CAPTION"));
    AddGridColumn(tr("Locked"), 50, QStringLiteral("LOCKED"), flag("LOCKED"));
    AddGridColumn(tr("Focus"), 50, QStringLiteral("FOCUS"), flag("FOCUS"));
    AddTextEdit(QStringLiteral("edtApplicationSchemesCaption"), tr("Name:"), QStringLiteral("CAPTION"));

    // schemes on the left, their applications on the right, the note below both
    FApplications = new TSchemeApplications(aDatabase, this);
    QBoxLayout* panels = PanelsLayout();
    panels->setDirection(QBoxLayout::TopToBottom);
    panels->setStretch(0, 1);
    panels->setStretch(1, 0);
    // The panels area is taken out of the window's layout and set beside the applications at a
    // width ratio of 2 to 3; that row goes first and takes all the spare height.
    auto* window = static_cast<QBoxLayout*>(layout());
    window->removeWidget(PanelsArea());
    auto* columns = new QHBoxLayout;
    columns->addWidget(PanelsArea(), 2);
    columns->addWidget(FApplications, 3);
    window->insertLayout(0, columns, 1);
    auto* note = new QLabel(tr("Note that for FOCUS application schemes the annual date shown is the intended date; PAT has "
                               "allocated dates per year, which are used for the input of KAVELO."),
                            this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);
    // The note goes in at index 1, right below the row of both halves.
    window->insertWidget(1, note);

    // A change in the actions of either half runs LockEachOther, so each half's editing follows
    // the other's state.
    connect(&Connector(), &TDACGUIConnector::ActionStatusChanged, this, &TfrmApplicationSchemes::LockEachOther);
    connect(&FApplications->Connector(), &TDACGUIConnector::ActionStatusChanged, this, &TfrmApplicationSchemes::LockEachOther);
    SetItemIDToSelect(aItemID);
    // Sized to fit both halves side by side.
    resize(1180, 600);
}

TfrmApplicationSchemes::~TfrmApplicationSchemes()
{
    // the connectors stop after this part of the window is gone: they must not call it back
    disconnect(&Connector(), &TDACGUIConnector::ActionStatusChanged, this, &TfrmApplicationSchemes::LockEachOther);
    disconnect(&FApplications->Connector(), &TDACGUIConnector::ActionStatusChanged, this, &TfrmApplicationSchemes::LockEachOther);
}

void TfrmApplicationSchemes::LockEachOther()
{
    Guarded([this] {
        // The applications can be edited only while the schemes half has neither an unsaved row
        // nor a decoding error, and the schemes only on the same terms from the applications half.
        FApplications->Connector().SetEnableEditing(!HasUnsavedRow() && !Connector().ControlDecodingError());
        Connector().SetEnableEditing(!FApplications->HasUnsavedRow() && !FApplications->Connector().ControlDecodingError());
    });
}

void TfrmApplicationSchemes::ControlsShown(TDACDatabaseClassItem* aItem)
{
    dciSelectedApplicationScheme = static_cast<TdciAPPLICATIONSCHEMES*>(aItem);
    // A key with "+" for an unsaved row, so scheme "12" while still inserted gives "12+" and, once
    // saved, "12" again; that change reloads its applications, which can now be filtered on the
    // key.
    const QString shown = aItem ? aItem->ItemID() + (aItem->ItemState() == isInserted ? QStringLiteral("+") : QString()) : QString();
    // The same scheme is not loaded again unless the applications' connector has stopped.
    if (shown == FShownScheme && FApplications->Connector().State() != gsStopped) return;
    FShownScheme = shown;
    // FItemID follows the last scheme shown; with no row it keeps its value.
    if (aItem) FItemID = aItem->ItemID();
    FApplications->ShowApplicationsOf(dciSelectedApplicationScheme);
}

bool TfrmApplicationSchemes::HasUnsavedChanges() const
{
    // Also unsaved when the applications half could save.
    return TEditorWindow::HasUnsavedChanges() || FApplications->Connector().ActionStatus().Save;
}

bool TfrmApplicationSchemes::AskSaveBeforeClose()
{
    // The applications half is asked first; when it declines, the schemes half is not asked at
    // all.
    return FApplications->AskSaveBeforeClose() && TEditorWindow::AskSaveBeforeClose();
}

bool TfrmApplicationSchemes::AskCascade(TDACDatabaseClassItem* aItem, bool& aAsked)
{
    aAsked = false;
    // Cleared first, so the runs found for an earlier scheme are never removed for this one.
    FCascadedRuns.Clear();
    if (aItem->ItemState() == isInserted) return true;  // nothing refers to it yet
    auto* scheme = static_cast<TdciAPPLICATIONSCHEMES*>(aItem);
    FCascadedRuns.FindOfApplicationScheme(scheme->ItemID().toLongLong());
    // The runs are asked about first, with their names; declining them skips the question about
    // the applications.
    return AskDependents(*scheme->RUNS(), QStringLiteral("Runs"), aAsked, FCascadedRuns.Names()) &&
           AskDependents(*scheme->ABSOLUTEAPPLICATIONS(), QStringLiteral("AbsoluteApplications"), aAsked);
}

void TfrmApplicationSchemes::RowDeleted()
{
    // Removes the files of the runs found in AskCascade, so that call has to come before the
    // deletion.
    FCascadedRuns.RemoveFiles();
}

int TfrmApplicationSchemes::CopyRow(int aCollectionIndex)
{
    return CopyByTable<TdcAPPLICATIONSCHEMES>(aCollectionIndex);
}

void TfrmApplicationSchemes::CopySaved(TDACDatabaseClassItem* aSource, TDACDatabaseClassItem* aCopy)
{
    // Runs once the copy is saved: the source scheme's details are copied onto the saved copy.
    static_cast<TdciAPPLICATIONSCHEMES*>(aSource)->CopyDetails(static_cast<TdciAPPLICATIONSCHEMES*>(aCopy));
}
