/*
 * Runs a modal editor for one collection: a grid of its rows beside a form of bound controls, both
 * driven by a TDACGUIConnector. Grid columns and form controls are declared first with
 * AddGridColumn and the Add…Edit and AddLookup calls. The connector then calls back into
 * InitGridColumns, RowTexts, RowValues, Interchange and NewRowDefaults to build the grid and to
 * move values between the controls and the selected item. On the first show, Refresh opens the
 * collection, fills the lookup lists and starts the connector. Every action runs inside Guarded,
 * and status messages remember the row they concern so UpdateActions can clear them once they are
 * stale.
 */
#include "TEditorWindow.h"

#include "TApplicationSettings.h"

#include "DateTimeUtils.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "TApplicationTexts.h"
#include "TWheelGuard.h"
#include "TWindowPlacement.h"
#include "ui_TEditorWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <cmath>

// Returns true when aWindow is visible and not active, and no popup is open, no modal dialog other
// than aWindow is active, and the active window is neither aWindow nor one of its descendants. It
// also returns true when no window of the application is active at all.
bool WindowWasLeftForAnother(QWidget* aWindow)
{
    if (!aWindow->isVisible() || aWindow->isActiveWindow()) return false;
    if (QApplication::activePopupWidget()) return false;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != aWindow) return false;
    for (QWidget* w = QApplication::activeWindow(); w; w = w->parentWidget())
        if (w == aWindow) return false;
    return true;
}

TEditorWindow::TEditorWindow(TDACDatabase* aDatabase, const TTexts& aTexts, QWidget* aParent)
    : QDialog(aParent), FUi(std::make_unique<Ui::TEditorWindow>()), FDatabase(aDatabase), FTexts(aTexts)
{
    FUi->setupUi(this);
    setObjectName(aTexts.Name);
    TWindowPlacement::Attach(this, aTexts.Name);
    setModal(true);
    setResult(QDialog::Rejected);
    // The connector is a child of the window and is freed along with it.
    FConnector = new TDACGUIConnector(aTexts.SingleItemCaption, this);
    FNavigator = FUi->navigator;
    FGrid = FUi->grid;
    FEditGroup = FUi->grpEdit;
    FForm = FUi->editForm;
    FClose = FUi->btnClose;
    FStatusBar = new QStatusBar(this);
    FStatusBar->setObjectName(QStringLiteral("stbEditor"));
    FStatusBar->setSizeGripEnabled(false);
    FPosition = new QLabel(FStatusBar);
    FPosition->setObjectName(QStringLiteral("lblPosition"));
    FStatusBar->addPermanentWidget(FPosition);
    FUi->layout->addWidget(FStatusBar);
    FUi->grpBrowse->setTitle(aTexts.BrowseTitle);
    FEditGroup->setTitle(aTexts.EditTitle);

    // --- navigator and pop-up menu: the actions are the form's ---
    actDelete = FUi->actDelete;
    actInsert = FUi->actInsert;
    actSave = FUi->actSave;
    actCancel = FUi->actCancel;
    actFirst = FUi->actFirst;
    actLast = FUi->actLast;
    actCopy = FUi->actCopy;
    actClose = FUi->actClose;
    actCopyGrid = FUi->actCopyGrid;
    actCopyRow = FUi->actCopyRow;
    actFind = FUi->actFind;
    actRefresh = FUi->actRefresh;
    actHelp = new QAction(tr("Help"), this);
    actHelp->setObjectName(QStringLiteral("actHelp"));
    // F1 also where the platform names no help key
    QList<QKeySequence> helpKeys = QKeySequence::keyBindings(QKeySequence::HelpContents);
    if (!helpKeys.contains(QKeySequence(Qt::Key_F1))) helpKeys << QKeySequence(Qt::Key_F1);
    actHelp->setShortcuts(helpKeys);
    // This context lets F1 work while the focus is on any child control, including when the editor
    // sits inside another window.
    actHelp->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(actHelp);
    connect(actHelp, &QAction::triggered, this, [this] { Guarded([this] { FHelpViewer->ViewURL(HelpURL()); }); });
    FGridMenu = FUi->mnuGrid;
    const auto icon = [this](QAction* aAction, QStyle::StandardPixmap aIcon) { aAction->setIcon(style()->standardIcon(aIcon)); };
    icon(actDelete, QStyle::SP_DialogDiscardButton);
    icon(actInsert, QStyle::SP_FileIcon);
    icon(actSave, QStyle::SP_DialogSaveButton);
    icon(actCancel, QStyle::SP_DialogCancelButton);
    icon(actFirst, QStyle::SP_MediaSkipBackward);
    icon(actLast, QStyle::SP_MediaSkipForward);
    icon(actCopy, QStyle::SP_FileDialogNewFolder);
    // every button in sight, never behind the tool bar's overflow arrow
    FNavigator->setMinimumWidth(FNavigator->sizeHint().width());

    // The request gives its point in the viewport's coordinates, so it is mapped from the viewport
    // and not from the grid itself.
    connect(FGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& aAt) { FGridMenu->popup(FGrid->viewport()->mapToGlobal(aAt)); });
    // The Close button goes through actClose, so it reaches done and the question about saving.
    connect(FClose, &QPushButton::clicked, actClose, &QAction::trigger);

    // --- binding ---
    FConnector->SetGrid(FGrid);
    // The connector calls these back: for the grid's columns, for each item's texts and typed sort
    // values, for moving values between the controls and an item, and for the defaults of an
    // inserted row.
    FConnector->SetInitGridSetter([this] { InitGridColumns(); });
    FConnector->SetPopulateGridRow([this](TDACDatabaseClassItem* aItem) { return RowTexts(aItem); });
    FConnector->SetRowValues([this](TDACDatabaseClassItem* aItem) { return RowValues(aItem); });
    FConnector->SetObjectControlsInterchange([this](bool aToObject, TDACDatabaseClassItem* aItem) { Interchange(aToObject, aItem); });
    FConnector->SetNewRowHandler([this](TDACDatabaseClassItem* aItem) { NewRowDefaults(aItem); });
    FConnector->SetEnableEditing(true);
    connect(FConnector, &TDACGUIConnector::ActionStatusChanged, this, &TEditorWindow::UpdateActions);
    connect(FConnector, &TDACGUIConnector::StatusMessage, this, &TEditorWindow::ShowStatus);
    FConnector->AddRowChangedListener([this](TDACDatabaseClassItem*) { UpdatePosition(); });

    connect(actDelete, &QAction::triggered, this, [this] { Guarded([this] { DeleteSelected(); }); });
    // The Insert and Delete keys in the grid trigger the actions, so they pass through the same
    // guard and status messages as the buttons.
    FConnector->SetKeyCommands([this] { actInsert->trigger(); }, [this] { actDelete->trigger(); });
    connect(actInsert, &QAction::triggered, this, [this] {
        Guarded([this] {
            FConnector->InsertRow();
            ShowStatus(tr("New row: fill in its fields and save it."));
        });
    });
    connect(actSave, &QAction::triggered, this, [this] {
        Guarded([this] {
            // Taken before saving: a refused save that leaves the same row selected goes to
            // SaveRefused, while a save that changed the selection does not.
            TDACDatabaseClassItem* item = FConnector->SelectedObject();
            if (FConnector->SaveSelectedRow(false, true) == TDialogResult::Yes)
                ShowStatus(tr("Saved."));
            else if (item && FConnector->SelectedObject() == item)
                SaveRefused(item);
        });
    });
    connect(actCancel, &QAction::triggered, this, [this] {
        Guarded([this] {
            if (FConnector->CancelChangesSelectedRow(true)) ShowStatus(tr("Changes taken back."));
        });
    });
    connect(actFirst, &QAction::triggered, this, [this] { Guarded([this] { FConnector->GotoFirstRow(); }); });
    connect(actLast, &QAction::triggered, this, [this] { Guarded([this] { FConnector->GotoLastRow(); }); });
    connect(actCopy, &QAction::triggered, this, [this] { Guarded([this] { CopySelected(); }); });
    connect(actCopyGrid, &QAction::triggered, this, [this] { Guarded([this] { FConnector->CopyGridToClipBoard(); }); });
    connect(actCopyRow, &QAction::triggered, this, [this] { Guarded([this] { FConnector->CopyRowToClipBoard(); }); });
    connect(actFind, &QAction::triggered, this, [this] { Guarded([this] { FConnector->FindRow(true); }); });
    connect(actClose, &QAction::triggered, this, [this] { Guarded([this] { done(QDialog::Accepted); }); });
    connect(actRefresh, &QAction::triggered, this, [this] {
        Guarded([this] {
            const TDialogResult answer = FConnector->SaveSelectedRow(true, true);
            // Anything else, such as Cancel, leaves the window as it is. The selected ItemID is
            // remembered so that Refresh starts on that row again.
            if (answer == TDialogResult::Yes || answer == TDialogResult::No) {
                FItemIDToSelect = FConnector->SelectedItemID();
                Refresh();
            }
        });
    });
}

void TEditorWindow::OfferRefresh()
{
    // Puts the refresh action in the grid's menu, but only for windows that call this.
    FGridMenu->addAction(actRefresh);
}

void TEditorWindow::StackPanels()
{
    FUi->panels->setDirection(QBoxLayout::TopToBottom);
}

void TEditorWindow::SetBrowseTitle(const QString& aTitle)
{
    FUi->grpBrowse->setTitle(aTitle);
}

TEditorWindow::~TEditorWindow()
{
    // The connector is stopped and its list cleared before the lookups and an owned collection are
    // freed, so it never points at a freed collection.
    if (FConnector->State() == gsInteractive) FConnector->Stop();
    FConnector->ClearObjectList();
    FLookups.clear();
    FOwnedCollection.reset();
}

double TEditorWindow::ScaleFactor() const
{
    // Measured against 96 dpi: at 144 dpi the factor is 1.5, so a 21-pixel row becomes
    // lround(31.5) = 32 pixels.
    return logicalDpiX() / 96.0;
}

void TEditorWindow::SetCollection(std::unique_ptr<TDACDatabaseClass> aCollection)
{
    FOwnedCollection = std::move(aCollection);
    // The new collection is held before the connector is given it.
    FCollection = FOwnedCollection.get();
    FConnector->SetObjectList(FCollection);
}

void TEditorWindow::SetCollection(TDACDatabaseClass* aCollectionNotOwned)
{
    // The connector is switched first; only then is a previously owned collection freed, so the
    // connector never holds a freed one.
    FConnector->SetObjectList(aCollectionNotOwned);
    FOwnedCollection.reset();
    FCollection = aCollectionNotOwned;
}

QBoxLayout* TEditorWindow::PanelsLayout() const
{
    return FUi->panels;
}

QWidget* TEditorWindow::PanelsArea() const
{
    return FUi->scrPanels;
}

QBoxLayout* TEditorWindow::ButtonsLayout() const
{
    return FUi->bottom;
}

bool TEditorWindow::HasUnsavedRow() const
{
    // busy while it takes a control's change
    const bool running = FConnector->State() == gsInteractive || FConnector->State() == gsBusy;
    TDACDatabaseClassItem* item = running ? FConnector->SelectedObject() : nullptr;
    // Only an item that is being edited or has been inserted but not yet saved counts; a stopped
    // connector gives no row.
    return item && (item->ItemState() == isEdited || item->ItemState() == isInserted);
}

bool TEditorWindow::HasUnsavedChanges() const
{
    // True while the connector offers saving.
    return FConnector->ActionStatus().Save;
}

void TEditorWindow::AddGridColumn(const QString& aHeader, int aDesignWidth, const QString& aColumn,
                                  std::function<QString(TDACDatabaseClassItem*)> aText)
{
    // Only recorded here; the columns reach the grid when the connector calls InitGridColumns.
    FColumns << TColumnDecl{aHeader, aDesignWidth, aColumn, std::move(aText)};
}

void TEditorWindow::InitGridColumns()
{
    const double scale = ScaleFactor();
    FGrid->verticalHeader()->setDefaultSectionSize(static_cast<int>(std::lround(21 * scale)));
    FGrid->horizontalHeader()->setMinimumHeight(static_cast<int>(std::lround(21 * scale)));
    // a grid squeezed by its edit panel still shows a few rows: its header and four
    FGrid->setMinimumHeight(static_cast<int>(std::lround(21 * scale)) * 5 + 2 * FGrid->frameWidth() +
                            FGrid->horizontalScrollBar()->sizeHint().height());
    const TDACColumnList& columns = FCollection->ColumnList();
    for (const TColumnDecl& c : FColumns) {
        TSortStyle sort = TSortStyle::Text;
        Qt::Alignment align = Qt::AlignLeft;
        // A collection column of float or integer kind sorts as a number and is right-aligned. A
        // lookup column, or one without a collection column, stays as left-aligned text.
        if (!c.Column.isEmpty() && !FLookups.contains(c.Column)) {
            const TFieldType kind = columns[FCollection->ColumnIndex(c.Column)].Kind;
            if (kind == ftFloat || kind == ftInteger || kind == ftLargeint) {
                sort = TSortStyle::Number;
                align = Qt::AlignRight;
            }
        }
        // never narrower than its heading
        const int heading = FGrid->horizontalHeader()->fontMetrics().horizontalAdvance(c.Header) + 16;
        // The design width is scaled by the screen factor, for example 80 becomes 120 at 1.5.
        FConnector->AddGridColumn(c.Header, std::max(heading, static_cast<int>(std::lround(c.Width * scale))), align, sort);
    }
    // The sum of the column widths plus both frame edges, the scroll bar and one pixel. Three
    // columns of 100 with a frame of 1 and a 17-pixel scroll bar give 320.
    int width = 2 * FGrid->frameWidth() + FGrid->verticalScrollBar()->sizeHint().width() + 1;
    for (int c = 0; c < FConnector->Model()->columnCount(); ++c) width += FConnector->Model()->Column(c).Width;
    if (FGridWidensWindow) FGrid->setMinimumWidth(width);
    // Called once every column has been added.
    GridColumnsMade();
}

QVBoxLayout* TEditorWindow::BrowseLayout() const
{
    return FUi->browseLayout;
}

QStringList TEditorWindow::RowTexts(TDACDatabaseClassItem* aItem) const
{
    QStringList texts;
    for (const TColumnDecl& c : FColumns) {
        // A column's own text function comes first, then the lookup's name for the stored key, and
        // otherwise the value formatted by NumberText.
        if (c.Text) texts << c.Text(aItem);
        else if (FLookups.contains(c.Column)) texts << LookupName(c.Column, aItem->Value(c.Column));
        else texts << NumberText(aItem->Value(c.Column));
    }
    return texts;
}

QVariantList TEditorWindow::RowValues(TDACDatabaseClassItem* aItem) const
{
    // dates and numbers by value; what a window formats itself or looks up sorts by its text
    const QStringList texts = RowTexts(aItem);
    const TDACColumnList& columns = FCollection->ColumnList();
    QVariantList values;
    for (int i = 0; i < FColumns.size(); ++i) {
        const TColumnDecl& c = FColumns[i];
        const QString text = texts.value(i);
        // An empty text becomes an invalid value, which sorts before all others.
        QVariant value = text.isEmpty() ? QVariant() : QVariant(text);
        if (!c.Column.isEmpty() && !FLookups.contains(c.Column)) {
            const TFieldType kind = columns[FCollection->ColumnIndex(c.Column)].Kind;
            const QVariant raw = aItem->Value(c.Column);
            // An empty stored value stays empty even when the column has a text of its own.
            if (!raw.isValid())
                value = QVariant();
            else if (kind == ftDateTime)
                value = raw.typeId() == QMetaType::Double ? DateTimeToQDateTime(raw.toDouble()) : raw.toDateTime();
            else if (!c.Text && (kind == ftFloat || kind == ftInteger || kind == ftLargeint))
                value = kind == ftFloat ? QVariant(raw.toDouble()) : QVariant(raw.toLongLong());
        }
        values << value;
    }
    return values;
}

QWidget* TEditorWindow::AddRow(const QString& aName, const QString& aLabel, QWidget* aControl, QWidget* aField)
{
    aControl->setObjectName(aName);
    // When aField is given it goes into the form in place of the control, while the name is set on
    // the control itself.
    FForm->addRow(aLabel, aField ? aField : aControl);
    return aControl;
}

QLineEdit* TEditorWindow::AddEdit(const QString& aName, const QString& aLabel, const QString& aColumn, int aKind)
{
    auto* edit = new QLineEdit(FEditGroup);
    if (aKind != TBinding::Text) edit->setAlignment(Qt::AlignRight);
    AddRow(aName, aLabel, edit);
    // The binding is what Interchange and BoundControl walk through; the form row alone is not
    // enough.
    FBindings << TBinding{static_cast<TBinding::TKind>(aKind), edit, aColumn};
    // Every change of text, whether typed or set, tells the connector that a control has changed.
    connect(edit, &QLineEdit::textChanged, this, [this] { Guarded([this] { FConnector->ControlChangeEventHandler(); }); });
    return edit;
}

QLineEdit* TEditorWindow::AddTextEdit(const QString& aName, const QString& aLabel, const QString& aColumn)
{
    return AddEdit(aName, aLabel, aColumn, TBinding::Text);
}

QLineEdit* TEditorWindow::AddNumberEdit(const QString& aName, const QString& aLabel, const QString& aColumn)
{
    return AddEdit(aName, aLabel, aColumn, TBinding::Real);
}

QLineEdit* TEditorWindow::AddIntegerEdit(const QString& aName, const QString& aLabel, const QString& aColumn)
{
    return AddEdit(aName, aLabel, aColumn, TBinding::Integer);
}

QComboBox* TEditorWindow::AddLookup(const QString& aName, const QString& aLabel, const QString& aColumn,
                                    std::unique_ptr<TDACDatabaseClass> aLookup, const QString& aLookupNameColumn,
                                    std::function<void(const QString& aItemID)> aOpenEditor)
{
    auto* combo = new QComboBox(FEditGroup);
    QWidget* field = combo;
    // With an opener, the combo box and a "..." button share a row widget, and the button's name
    // is derived from aName.
    if (aOpenEditor) {
        field = new QWidget(FEditGroup);
        auto* row = new QHBoxLayout(field);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(combo, 1);
        auto* button = new QToolButton(field);
        button->setObjectName(aName + QStringLiteral("Lookup"));
        button->setText(QStringLiteral("..."));
        row->addWidget(button);
        FLookupEditors.insert(aColumn, std::move(aOpenEditor));
        connect(button, &QToolButton::clicked, this, [this, aColumn] { Guarded([this, aColumn] { OpenLookupEditor(aColumn); }); });
    }
    AddRow(aName, aLabel, combo, field);
    // The binding's control is the combo box itself, not the row widget that holds the button.
    FBindings << TBinding{TBinding::Lookup, combo, aColumn};
    auto lookup = std::make_shared<TLookup>();
    lookup->Collection = std::move(aLookup);
    lookup->NameColumn = aLookupNameColumn;
    lookup->Combo = combo;
    // Registering the column as a lookup makes RowTexts show names and keeps the column sorting as
    // text.
    FLookups.insert(aColumn, lookup);
    // FillLookups and Interchange block this signal while they fill or set the box, so only the
    // user's choice reaches the connector.
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { FConnector->ControlChangeEventHandler(); }); });
    return combo;
}

void TEditorWindow::SetEditForm(QFormLayout* aForm)
{
    FForm = aForm ? aForm : FUi->editForm;
}

QPushButton* TEditorWindow::AddButtonBeside(QWidget* aControl, const QString& aName, const QString& aText)
{
    int row = -1;
    QFormLayout::ItemRole role = QFormLayout::FieldRole;
    FForm->getWidgetPosition(aControl, &row, &role);
    // The control must be a row of the current form, otherwise this raises an assertion.
    if (row < 0) RaiseAssertion(QStringLiteral("AddButtonBeside: %1 is not in the edit panel").arg(aControl->objectName()), __FILE__, __LINE__);
    auto* field = new QWidget(FEditGroup);
    auto* layout = new QHBoxLayout(field);
    layout->setContentsMargins(0, 0, 0, 0);
    // The control is taken out and its row's field is replaced by the new row widget, so the row's
    // label stays in place.
    FForm->removeWidget(aControl);
    layout->addWidget(aControl, 1);
    auto* button = new QPushButton(aText, field);
    button->setObjectName(aName);
    button->setAutoDefault(false);
    // as narrow as its text: the field keeps the width
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The width is the text's width plus 16 scaled pixels.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(aText) + static_cast<int>(std::lround(16 * ScaleFactor())));
    layout->addWidget(button);
    FForm->setWidget(row, QFormLayout::FieldRole, field);
    return button;
}

QWidget* TEditorWindow::BoundControl(const QString& aColumn) const
{
    for (const TBinding& b : FBindings)
        if (b.Column == aColumn) return b.Control;
    return nullptr;
}

void TEditorWindow::SetRangeTips(const QList<TValueRange>& aRanges)
{
    for (const TValueRange& range : aRanges)
        if (QWidget* control = BoundControl(range.Column)) control->setToolTip(range.Tip());
}

QString TEditorWindow::LookupName(const QString& aColumn, const QVariant& aKey) const
{
    const auto it = FLookups.constFind(aColumn);
    // An unknown column or an empty key gives an empty name. The key is matched as text against
    // the ItemIDs.
    if (it == FLookups.constEnd() || !aKey.isValid()) return QString();
    return (*it)->Names.value(aKey.toString());
}

void TEditorWindow::FillLookups()
{
    for (const auto& lookup : std::as_const(FLookups)) {
        TDACDatabaseClass& dc = *lookup->Collection;
        // Each lookup collection is closed and opened again, so rows added or removed since the
        // last fill are seen.
        if (dc.IsOpen()) dc.Close();
        dc.Open(omReplace);
        lookup->Names.clear();
        // Without this blocker, clearing and refilling the box would report a change to the
        // connector.
        const QSignalBlocker block(lookup->Combo);
        lookup->Combo->clear();
        for (int i = 0; i < dc.Count(); ++i) {
            const QString name = dc.Item(i)->Value(lookup->NameColumn).toString();
            lookup->Names.insert(dc.Item(i)->ItemID(), name);
            // The combo box's data is the ItemID, which Interchange finds again with findData.
            lookup->Combo->addItem(name, dc.Item(i)->ItemID());
        }
    }
}

void TEditorWindow::Interchange(bool aToObject, TDACDatabaseClassItem* aItem)
{
    const QColor white(Qt::white);
    if (aToObject) {
        for (const TBinding& b : FBindings) {
            switch (b.Kind) {
            case TBinding::Text: aItem->SetValue(b.Column, static_cast<QLineEdit*>(b.Control)->text()); break;
            case TBinding::Real: {
                // The connector decodes the text of the edit. A null result stores an empty value
                // instead of a number.
                const double v = FConnector->TEditToDouble(static_cast<QLineEdit*>(b.Control), white);
                aItem->SetValue(b.Column, IsNullDouble(v) ? QVariant() : QVariant(v));
                break;
            }
            case TBinding::Integer: {
                const int v = FConnector->TEditToInteger(static_cast<QLineEdit*>(b.Control), white);
                aItem->SetValue(b.Column, IsNullInteger(v) ? QVariant() : QVariant(v));
                break;
            }
            case TBinding::Lookup: {
                auto* combo = static_cast<QComboBox*>(b.Control);
                // With nothing selected, the item keeps the value it already had.
                if (combo->currentIndex() >= 0) aItem->SetValue(b.Column, combo->currentData());
                break;
            }
            }
        }
        // Called after every binding is written, so a window can add fields of its own.
        ControlsToObject(aItem);
        return;
    }
    // Controls are editable only when there is an item, the connector allows editing, and the item
    // both enables its controls and can be edited.
    const bool enabled = aItem && FConnector->EnableEditing() && aItem->EnableControls() && aItem->CanEdit(false);
    const TDACColumnList& columns = FCollection->ColumnList();
    for (const TBinding& b : FBindings) {
        const QVariant value = aItem ? aItem->Value(b.Column) : QVariant();
        switch (b.Kind) {
        case TBinding::Text:
            FConnector->SetTEdit(static_cast<QLineEdit*>(b.Control), value.toString(), enabled,
                                 columns[FCollection->ColumnIndex(b.Column)].Width);
            break;
        case TBinding::Real:
        case TBinding::Integer: FConnector->SetTEdit(static_cast<QLineEdit*>(b.Control), NumberText(value), enabled, 0); break;
        case TBinding::Lookup: {
            auto* combo = static_cast<QComboBox*>(b.Control);
            FConnector->SetTComboBox(combo, enabled);
            const QSignalBlocker block(combo);
            // A key missing from the list, or an empty value, leaves the box with no selection.
            combo->setCurrentIndex(value.isValid() ? combo->findData(value.toString()) : -1);
            break;
        }
        }
    }
    // Called after every bound control has been filled; aItem may be null.
    ControlsShown(aItem);
}

QString TEditorWindow::HelpTopic() const
{
    return HelpTopicOf(FTexts.Name);
}

QString TEditorWindow::HelpTopicOf(const QString& aWindowName)
{
    // Window names that are not listed here get the general page about editors.
    static const QHash<QString, QString> topics{
        {QStringLiteral("TfrmLocations"), QStringLiteral("editors.html#locations")},
        {QStringLiteral("TfrmWaterLayer"), QStringLiteral("editors.html#water-layers")},
        {QStringLiteral("TfrmSediment"), QStringLiteral("editors.html#sediments")},
        {QStringLiteral("TfrmBuildingBlocks"), QStringLiteral("editors.html#sediments")},
        {QStringLiteral("TfrmApplicationSchemes"), QStringLiteral("editors.html#application-schemes")},
        {QStringLiteral("TfrmInitialConcentrations"), QStringLiteral("editors.html#initial-contents")},
        {QStringLiteral("TfrmCFMetaboliteUpstreamCatchment"), QStringLiteral("editors.html#correction-factors")},
        {QStringLiteral("TfrmRacs"), QStringLiteral("judging.html#the-racs-of-a-project")},
        {QStringLiteral("TfrmRuns"), QStringLiteral("projects-and-runs.html#the-runs-window")},
    };
    return topics.value(aWindowName, QStringLiteral("editors.html#how-every-editor-works"));
}

QString TEditorWindow::HelpURL() const
{
    const QString manual = TApplicationSettings::GetSingleton().HelpManualURL();
    const QUrl url(manual);
    // a manual of another place than the guide has its own pages
    if (!url.isLocalFile() || url.fileName() != QStringLiteral("index.html")) return manual;
    // The topic is resolved next to index.html, which gives a page in the same folder with the
    // topic's anchor.
    return url.resolved(QUrl(HelpTopic())).toString();
}

void TEditorWindow::ShowStatus(const QString& aText)
{
    // The row and whether editing was under way are recorded, so that UpdateActions can tell when
    // this message has gone stale.
    FShowingInputError = false;
    FStatusBar->showMessage(aText);
    FStatusItem = FConnector && FConnector->State() != gsStopped ? FConnector->SelectedObject() : nullptr;
    FStatusWhileEditing = FConnector && FConnector->ActionStatus().Save;
}

QString TEditorWindow::FieldLabel(QWidget* aControl)
{
    // a control may sit in a row of its own with a button beside it
    for (QWidget* w = aControl; w && w->parentWidget(); w = w->parentWidget()) {
        auto* form = qobject_cast<QFormLayout*>(w->parentWidget()->layout());
        if (!form) continue;
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(w))) {
            QString text = label->text().simplified();
            while (text.endsWith(QLatin1Char(':'))) text.chop(1);
            return text;
        }
    }
    return QString();
}

QString TEditorWindow::PositionText()
{
    if (FConnector->State() == gsStopped || FConnector->State() == gsStopping || !FConnector->GridHasData()) return tr("No rows");
    return Format(tr("Row %d of %d"), {FConnector->SelectedRowIndex(), FConnector->RowCount()});
}

void TEditorWindow::UpdatePosition()
{
    FPosition->setText(PositionText());
}

void TEditorWindow::UpdateActions()
{
    UpdatePosition();
    const QString refusal = FConnector->DecodingErrorText();
    // A control's decoding error takes over the status line, prefixed with the field's label when
    // it has one.
    if (!refusal.isEmpty()) {
        const QString label = FieldLabel(FConnector->DecodingErrorControl());
        FStatusBar->showMessage(label.isEmpty() ? refusal : label + QStringLiteral(": ") + refusal);
        FShowingInputError = true;
    } else if (FShowingInputError) {
        FShowingInputError = false;
        FStatusBar->clearMessage();
    } else if (!FStatusBar->currentMessage().isEmpty()) {
        // "Saved.", "Copied." and the like are about a row: another row, or an edit begun since,
        // makes them stale
        TDACDatabaseClassItem* item = FConnector->State() != gsStopped ? FConnector->SelectedObject() : nullptr;
        // The message goes when another row is selected, or when editing began after it was shown.
        if (item != FStatusItem || (!FStatusWhileEditing && FConnector->ActionStatus().Save)) FStatusBar->clearMessage();
    }
    const TDACActionStatus& s = FConnector->ActionStatus();
    actDelete->setEnabled(s.Delete);
    actInsert->setEnabled(s.Insert);
    actSave->setEnabled(s.Save);
    actCancel->setEnabled(s.Cancel);
    actFirst->setEnabled(s.First);
    actLast->setEnabled(s.Last);
    actCopy->setEnabled(s.Copy);
}

void TEditorWindow::Refresh()
{
    // The order matters: the lookups are filled before the connector starts, so the rows' lookup
    // names exist when their texts are fetched.
    if (FConnector->State() == gsInteractive) FConnector->Stop();
    if (FCollection->IsOpen()) FCollection->Close();
    OpenCollection();
    FillLookups();
    FConnector->Start(FItemIDToSelect);
    UpdatePosition();
}

void TEditorWindow::OpenCollection()
{
    FCollection->Open(omReplace);
}

void TEditorWindow::showEvent(QShowEvent* aEvent)
{
    QDialog::showEvent(aEvent);
    // at every show: a window may have added controls since
    TWheelGuard::Guard(this);
    // an editor inside another window leaves the status line to that window
    FStatusBar->setVisible(isWindow());
    // The collection is opened only on the first show.
    if (FActivated) return;
    FActivated = true;
    // Every "%s" in the caption format is replaced by the application's name and version.
    setWindowTitle(QString(FTexts.CaptionFormat).replace(QStringLiteral("%s"), TApplicationTexts::ApplicationNameVersion()));
    // A failing open is reported, and the window still shows.
    Guarded([this] { Refresh(); });
    FGrid->setFocus();
}

void TEditorWindow::changeEvent(QEvent* aEvent)
{
    QDialog::changeEvent(aEvent);
    // Fires when the window loses activation with unsaved changes; FUnsavedPosted keeps a second
    // message from being queued before the first has run.
    if (aEvent->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible() && HasUnsavedChanges() && !FUnsavedPosted) {
        // said once the window is left, not while it is being left
        FUnsavedPosted = true;
        QMetaObject::invokeMethod(this, &TEditorWindow::ShowUnsavedMessage, Qt::QueuedConnection);
    }
}

void TEditorWindow::keyPressEvent(QKeyEvent* aEvent)
{
    if (aEvent->key() != Qt::Key_Escape || aEvent->modifiers() != Qt::NoModifier) {
        QDialog::keyPressEvent(aEvent);
        return;
    }
    // Escape takes back an edit and does nothing else: closing is never the key
    // that also throws the user's typing away
    aEvent->accept();
    // With an unsaved row or a control that cannot be decoded, Escape only takes the changes back.
    if (HasUnsavedRow() || FConnector->ControlDecodingError()) {
        if (actCancel->isEnabled()) actCancel->trigger();
        return;
    }
    // an editor inside another window leaves the rest to that window
    if (isWindow()) {
        if (EscapeCloses()) reject();
    } else {
        // Ignoring the key passes it on to the parent window.
        aEvent->ignore();
    }
}

void TEditorWindow::ShowUnsavedMessage()
{
    // The flag is reset first so the next departure can post again. Both conditions are checked
    // again, because they may have changed since the message was queued.
    FUnsavedPosted = false;
    if (!HasUnsavedChanges() || !WindowWasLeftForAnother(this)) return;
    raise();
    activateWindow();
    Dialogs().ShowInformation(FTexts.UnsavedMessage);
}

void TEditorWindow::done(int aResult)
{
    // Closing happens only when the question about saving is not answered Cancel.
    if (AskSaveBeforeClose()) QDialog::done(aResult);
}

bool TEditorWindow::AskSaveBeforeClose()
{
    if (FConnector->State() != gsInteractive) return true;
    TDialogResult answer = TDialogResult::Cancel;
    // When the save throws, answer stays Cancel, so the error is shown and the window stays open.
    Guarded([&] { answer = FConnector->SaveSelectedRow(true, false); });
    return answer != TDialogResult::Cancel;
}

void TEditorWindow::Guarded(const std::function<void()>& aAction)
{
    ShowErrorsOf(aAction);
}

bool TEditorWindow::AskCascade(TDACDatabaseClassItem*, bool& aAsked)
{
    // The default asks nothing and allows the delete; DeleteSelected passes the negation of aAsked
    // on to the connector.
    aAsked = false;
    return true;
}

bool TEditorWindow::AskDependents(TDACDatabaseClass& aDependents, const QString& aTableName, bool& aAsked, const QString& aNames)
{
    // Opening the dependents only to count them; they are closed again before the question is
    // asked.
    aDependents.Open(omReplace);
    const int count = aDependents.Count();
    aDependents.Close();
    if (count == 0) return true;
    aAsked = true;
    QString question =
        tr("Deleting this item will also delete %1 item(s) from table %2, do you want to continue ?").arg(count).arg(aTableName);
    if (!aNames.isEmpty()) question += QStringLiteral("\n\n") + aNames;
    // what goes cannot be had back: a deliberate OK
    return Dialogs().Ask(TDialogKind::Confirmation, question, TDialogButtons::OKCancel, TDialogResult::Cancel) == TDialogResult::OK;
}

int TEditorWindow::CopyRow(int aCollectionIndex)
{
    // every column but a generated key; a copy is never locked
    const TDACDatabaseClassItem* source = FCollection->Item(aCollectionIndex);
    const int index = FCollection->Insert();
    TDACDatabaseClassItem* copy = FCollection->Item(index);
    const TDACColumnList& columns = FCollection->ColumnList();
    for (int i = 0; i < columns.size(); ++i)
        if (!columns[i].ReadOnly && columns[i].Name != QLatin1String("LOCKED")) copy->SetValue(i, source->Value(i));
    return index;
}

void TEditorWindow::DeleteSelected()
{
    TDACDatabaseClassItem* item = FConnector->SelectedObject();
    if (!item) return;
    bool asked = false;
    if (!AskCascade(item, asked)) return;
    if (FConnector->DeleteSelectedRow(!asked)) {
        ShowStatus(tr("Deleted."));
        RowDeleted();
    }
}

void TEditorWindow::CopySelected()
{
    // A pending edit is saved or dropped first; any other answer gives up the copy.
    const TDialogResult answer = FConnector->SaveSelectedRow(true, true);
    if (answer != TDialogResult::Yes && answer != TDialogResult::No) return;
    TDACDatabaseClassItem* source = FConnector->SelectedObject();
    if (!source) return;
    int sourceIndex = InvalidIndex;
    for (int i = 0; i < FCollection->Count(); ++i)
        if (FCollection->Item(i) == source) sourceIndex = i;
    int index = InvalidIndex;
    // Read before the try, so the error message can name the source even when copying fails.
    const QString sourceName = FTexts.NameColumn.isEmpty() ? QString() : source->Value(FTexts.NameColumn).toString();
    try {
        index = CopyRow(sourceIndex);
        TDACDatabaseClassItem* copy = FCollection->Item(index);
        if (!FTexts.NameColumn.isEmpty()) {
            // copies of copies are numbered: a second "_copy" would collide with the first
            const QString base = source->Value(FTexts.NameColumn).toString() + QStringLiteral("_copy");
            QSet<QString> taken;
            for (int i = 0; i < FCollection->Count(); ++i)
                if (i != index) taken.insert(FCollection->Item(i)->Value(FTexts.NameColumn).toString().trimmed().toUpper());
            QString name = base;
            // "Pond" gives "Pond_copy"; if that is taken, in any case, then "Pond_copy2", then
            // "Pond_copy3", and so on.
            for (int n = 2; taken.contains(name.toUpper()); ++n) name = base + QString::number(n);
            copy->SetValue(FTexts.NameColumn, name);
        }
        // Otherwise the copy stays in the collection unsaved.
        if (SaveCopyAtOnce()) {
            FCollection->Save(index);
            CopySaved(source, copy);
        }
    } catch (...) {
        // A copy that was inserted but failed is removed again.
        if (index != InvalidIndex && FCollection->IsValidIndex(index, false)) {
            const TDACDatabaseClassItem* copy = FCollection->Item(index);
            const QString table = copy->TableName();
            bool numeric = false;
            const qint64 id = copy->ItemID().toLongLong(&numeric);
            try {
                FCollection->Delete(index, true);
                // the copy was never stored: its number goes to the next row made
                if (numeric) FCollection->DBNotOwned()->GiveBackNewID(table, id);
            } catch (const Exception&) {
                // the copy's own error is the one to report
            }
        }
        // Rethrows the failure: an Exception comes back with the source's name in front of its
        // message, and any other exception passes through unchanged.
        try {
            throw;
        } catch (const Exception& e) {
            const QString what =
                sourceName.isEmpty() ? tr("The copy was not made: ") : Format(tr("The copy of \"%s\" was not made: "), {sourceName});
            throw Exception(what + e.Message());
        }
    }
    const QString id = FCollection->Item(index)->ItemID();
    FConnector->Stop();
    // Restarting the connector at the copy's ItemID shows the new row and selects it.
    FConnector->Start(id);
    ShowStatus(tr("Copied."));
    // Called once the copy is selected.
    CopyShown(FConnector->SelectedObject());
}

void TEditorWindow::OpenLookupEditor(const QString& aColumn)
{
    // A pending edit is saved or dropped before the other window opens.
    const TDialogResult answer = FConnector->SaveSelectedRow(true, true);
    if (answer != TDialogResult::Yes && answer != TDialogResult::No) return;
    TDACDatabaseClassItem* item = FConnector->SelectedObject();
    const QString current = FConnector->SelectedItemID();
    // The opener gets the selected row's key in this column, or an empty text when no row is
    // selected.
    FLookupEditors.value(aColumn)(item ? item->Value(aColumn).toString() : QString());
    // the other window may have changed or removed rows of both lists
    FConnector->Stop();
    if (FCollection->IsOpen()) FCollection->Close();
    OpenCollection();
    FillLookups();
    const bool stillThere = !current.isEmpty() && FCollection->LocateByItemID(InvalidIndex, current, false) != InvalidIndex;
    // The row that was selected is picked again only if it still exists; otherwise the connector
    // starts without a row to select.
    FConnector->Start(stillThere ? current : QString());
}
