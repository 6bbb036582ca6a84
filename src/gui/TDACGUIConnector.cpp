#include "TDACGUIConnector.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "TDateField.h"
#include "TEmptyGridText.h"
#include "TStringGridUtils.h"
#include "TfrmFindInGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWheelEvent>

#include <utility>

namespace {
// Draws cells without the focus rectangle: the whole row is the selection.
class TNoFocusDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override
    {
        QStyleOptionViewItem option(aOption);
        option.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(aPainter, option, aIndex);
    }
};
}  // namespace

// --- selection model ---

TConnectorSelectionModel::TConnectorSelectionModel(QAbstractItemModel* aModel, TDACGUIConnector* aConnector)
    : QItemSelectionModel(aModel, aConnector), FConnector(aConnector)
{
}

void TConnectorSelectionModel::setCurrentIndex(const QModelIndex& aIndex, QItemSelectionModel::SelectionFlags aCommand)
{
    const int old = currentIndex().row();
    if (aIndex.isValid() && old >= 0 && aIndex.row() != old) {
        // the save question's dialog would run inside the view's click and this change
        if (FConnector->RowChangeAsks()) {
            FConnector->DeferRowChange(aIndex.row());
            return;
        }
        if (!FConnector->BeforeRowChange(old, aIndex.row())) return;
        QItemSelectionModel::setCurrentIndex(aIndex, aCommand);
        FConnector->AfterRowChange(aIndex.row());
        return;
    }
    QItemSelectionModel::setCurrentIndex(aIndex, aCommand);
}

void TConnectorSelectionModel::select(const QModelIndex& aIndex, QItemSelectionModel::SelectionFlags aCommand)
{
    select(QItemSelection(aIndex, aIndex), aCommand);
}

void TConnectorSelectionModel::select(const QItemSelection& aSelection, QItemSelectionModel::SelectionFlags aCommand)
{
    // a selection of another row than the current one is a move that was refused
    for (const QModelIndex& i : aSelection.indexes())
        if (currentIndex().isValid() && i.row() != currentIndex().row()) return;
    QItemSelectionModel::select(aSelection, aCommand);
}

// --- connector ---

// gsBusy for the lifetime of the object; the state before comes back, also on failure.
class TDACGUIConnector::TBusy {
public:
    explicit TBusy(TDACGUIConnector* aConnector) : FConnector(aConnector), FBefore(aConnector->FState) { FConnector->FState = gsBusy; }
    ~TBusy() { FConnector->FState = FBefore; }

private:
    TDACGUIConnector* FConnector;
    TDACGUIConnectorState FBefore;
};

TDACGUIConnector::TDACGUIConnector(const QString& aSingleItemCaption, QObject* aParent)
    : QObject(aParent),
      FSaveQuery(SaveQuestion(aSingleItemCaption)),
      FDeleteQuery(DeleteQuestion(aSingleItemCaption)),
      FCancelChangesQuery(CancelChangesQuestion(aSingleItemCaption))
{
}

TDACGUIConnector::~TDACGUIConnector()
{
    if (FState == gsInteractive) {
        try {
            Stop();
        } catch (const Exception&) {
            // the window goes anyway
        }
    }
    FRowChangingListeners.clear();
    FRowChangedListeners.clear();
}

void TDACGUIConnector::Fail(const char* aMethod, const QString& aText) const
{
    throw EAssertionFailed(Format("%s.%s : %s", {ClassName(), QString::fromLatin1(aMethod), aText}), __FILE__, __LINE__);
}

void TDACGUIConnector::Require(bool aCondition, const char* aMethod, const char* aText) const
{
    if (!aCondition) Fail(aMethod, QString::fromLatin1(aText));
}

void TDACGUIConnector::RequireObjectList(const char* aMethod) const
{
    Require(FObjectList != nullptr, aMethod, "No ObjectList defined");
    Require(FObjectList->IsOpen(), aMethod, "ObjectList is not open");
    Require(!FGrid.isNull(), aMethod, "No Grid defined");
}

void TDACGUIConnector::SetGrid(QTableView* aGrid)
{
    Require(aGrid != nullptr, "SetGrid", "Object not assigned");
    FGrid = aGrid;
    FGrid->setModel(&FProxy);
    QItemSelectionModel* former = FGrid->selectionModel();
    FSelection = new TConnectorSelectionModel(&FProxy, this);
    FGrid->setSelectionModel(FSelection);
    // the view no longer refers to the one it made itself
    delete former;
    FEmptyText = new TEmptyGridText(
        FGrid, [this] { return FModel.rowCount() == 0 ? TEmptyGridText::NotAvailable() : tr("No row matches the filter."); });
    FGrid->setEnabled(false);
}

void TDACGUIConnector::SetObjectList(TDACDatabaseClass* aObjectList)
{
    Require(aObjectList != nullptr, "SetObjectList", "Object not assigned");
    FObjectList = aObjectList;
    FModel.SetCollection(aObjectList);
}

void TDACGUIConnector::ClearObjectList()
{
    FObjectList = nullptr;
    FModel.SetCollection(nullptr);
}

void TDACGUIConnector::SetInitGridSetter(TInitGridSetter aSetter)
{
    Require(static_cast<bool>(aSetter), "SetInitGridSetter", "Object not assigned");
    FInitGridSetter = std::move(aSetter);
}

void TDACGUIConnector::SetPopulateGridRow(TPopulateGridRow aPopulate)
{
    Require(static_cast<bool>(aPopulate), "SetPopulateGridRow", "Object not assigned");
    FPopulateGridRow = std::move(aPopulate);
    FModel.SetRowTexts([this](TDACDatabaseClassItem* aItem) { return FPopulateGridRow(aItem); });
}

void TDACGUIConnector::SetObjectControlsInterchange(TObjectControlsInterchange aInterchange)
{
    Require(static_cast<bool>(aInterchange), "SetObjectControlsInterchange", "Object not assigned");
    FObjectControlsInterchange = std::move(aInterchange);
}

void TDACGUIConnector::AddRowChangingListener(TRowChangingListener aListener)
{
    Require(static_cast<bool>(aListener), "AddRowChangingListener", "RowChangingListener object not assigned");
    FRowChangingListeners << std::move(aListener);
}

void TDACGUIConnector::AddRowChangedListener(TItemEvent aListener)
{
    Require(static_cast<bool>(aListener), "AddRowChangedListener", "RowChangedListener object not assigned");
    FRowChangedListeners << std::move(aListener);
}

int TDACGUIConnector::AddGridColumn(const QString& aText, int aWidth, Qt::Alignment aAlignment, TSortStyle aSortStyle)
{
    const int index = FModel.AddColumn({aText, aWidth, aAlignment | Qt::AlignVCenter, aSortStyle});
    if (FGrid) FGrid->setColumnWidth(index, aWidth);
    return index;
}

// --- life ---

void TDACGUIConnector::InitGrid()
{
    if (FGridInitialised) return;
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    FGrid->setWordWrap(false);
    FGrid->setItemDelegate(new TNoFocusDelegate(FGrid));
    FGrid->horizontalHeader()->setMinimumSectionSize(1);
    FGrid->verticalHeader()->setDefaultSectionSize(18);
    FGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FGrid->verticalHeader()->hide();
    FGrid->horizontalHeader()->setMinimumHeight(21);
    FGrid->horizontalHeader()->setSectionsClickable(true);
    FGrid->horizontalHeader()->setSortIndicatorShown(true);
    FGrid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    FGrid->horizontalHeader()->setHighlightSections(false);
    ApplySelectionColours();
    if (FInitGridSetter) FInitGridSetter();
    for (int c = 0; c < FModel.columnCount(); ++c) FGrid->setColumnWidth(c, FModel.Column(c).Width);
    connect(FGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TDACGUIConnector::SortByColumn);
    FGridInitialised = true;
}

void TDACGUIConnector::Init()
{
    Require(FState == gsStopped, "Init", "DACGUIConnector not in stopped state");
    Require(!FGrid.isNull(), "Init", "No Grid defined");
    InitGrid();
}

void TDACGUIConnector::Start(const QString& aItemIDOfRowToSelect)
{
    Require(FState == gsStopped, "Start", "DACGUIConnector not in stopped state");
    Require(static_cast<bool>(FInitGridSetter), "Start", "No InitGridSetter defined");
    Require(!FGrid.isNull(), "Start", "No Grid defined");
    // keys typed while the window was busy do nothing
    QCoreApplication::removePostedEvents(FGrid, QEvent::KeyPress);
    InitGrid();
    FGrid->installEventFilter(this);
    FGrid->viewport()->installEventFilter(this);
    // the grid's hint counts the rows, unless the window gave it one of its own
    FOwnHint = FGrid->toolTip().isEmpty() || FOwnHint;
    FGrid->setEnabled(true);
    PrepareUserControls(aItemIDOfRowToSelect);
    FState = gsInteractive;
}

void TDACGUIConnector::Stop()
{
    FState = gsStopping;
    auto stopped = qScopeGuard([this] { FState = gsStopped; });
    FActionStatus = TDACActionStatus();
    emit ActionStatusChanged();
    if (FGrid) {
        FGrid->removeEventFilter(this);
        FGrid->viewport()->removeEventFilter(this);
        FModel.ShowEmpty();
    }
    FSelectedRowIndex = 1;
    FControlDecodingError = false;
    if (FObjectControlsInterchange) FObjectControlsInterchange(false, nullptr);
    if (FGrid) FGrid->setEnabled(false);
}

void TDACGUIConnector::SetEnableEditing(bool aValue)
{
    if (aValue == FEnableEditing) return;
    FEnableEditing = aValue;
    TDACDatabaseClassItem* item = FObjectList && FObjectList->IsOpen() ? SelectedObject() : nullptr;
    if (item) item->SetEnableControls(aValue);
    if (FGrid) {
        FGrid->setEnabled(aValue && FState != gsStopped);
        ApplySelectionColours();
    }
    if (FObjectList && FObjectList->IsOpen()) SetActionStatus(item);
    if (FObjectControlsInterchange && FState != gsStopped) FObjectControlsInterchange(false, item);
}

void TDACGUIConnector::ApplySelectionColours()
{
    if (!FGrid) return;
    QPalette p = FGrid->palette();
    const QPalette standard = QApplication::palette();
    const QColor back = FEnableEditing ? GridRowSelectColor() : GridRowSelectDisabledColor();
    // a disabled grid's selected row keeps its text readable, grey as in a read-only edit: the
    // button-face colour on the disabled selection colour would blank the row out
    const QColor text = FEnableEditing ? standard.color(QPalette::WindowText) : standard.color(QPalette::Dark);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Highlight, back);
        p.setColor(g, QPalette::HighlightedText, text);
    }
    FGrid->setPalette(p);
}

// --- filling and selecting ---

void TDACGUIConnector::PrepareUserControls(const QString& aItemIDOfRowToSelect)
{
    Require(FObjectList != nullptr, "PrepareUserControls", "No ObjectList defined");
    Require(FObjectList->IsOpen(), "PrepareUserControls", "ObjectList is not open");
    Require(!FGrid.isNull(), "PrepareUserControls", "No Grid defined");
    Require(static_cast<bool>(FPopulateGridRow), "PrepareUserControls", "No PopulateGridRow defined");
    TBusy busy(this);
    ++FResets;
    if (FObjectList->Count() > 0) {
        FModel.ShowRows();
        if (FProxy.SortColumn() >= 0) FProxy.sort(FProxy.SortColumn(), FProxy.SortOrder());
        SelectAfterRowsChanged(aItemIDOfRowToSelect);
    } else {
        ShowEmptyState();
    }
}

void TDACGUIConnector::ShowEmptyState()
{
    FModel.ShowEmpty();
    ShowNoRow();
}

void TDACGUIConnector::ShowNoRow()
{
    FSelectedRowIndex = 1;
    if (FSelection) FSelection->clear();
    if (FObjectControlsInterchange) FObjectControlsInterchange(false, nullptr);
    SetActionStatus(nullptr);
}

void TDACGUIConnector::SelectAfterRowsChanged(const QString& aItemIDToSelect)
{
    if (RowCount() == 0) {
        ShowNoRow();
        return;
    }
    // a row the filter hides gives way to the first one without a word
    const bool hidden = !aItemIDToSelect.isEmpty() && FProxy.RowOfItemID(aItemIDToSelect) < 0 && FModel.RowOfItemID(aItemIDToSelect) >= 0;
    SelectRowFromItemID(hidden ? QString() : aItemIDToSelect);
}

QList<int> TDACGUIConnector::VisibleColumns() const
{
    QList<int> columns;
    for (int c = 0; c < FModel.columnCount(); ++c)
        if (!FProxy.IsColumnHidden(c)) columns << c;
    return columns;
}

void TDACGUIConnector::Refill(const QString& aItemIDToSelect)
{
    PrepareUserControls(aItemIDToSelect);
}

void TDACGUIConnector::SelectModelRow(int aModelRow)
{
    if (!FGrid || aModelRow < 0 || aModelRow >= FProxy.rowCount()) return;
    const QList<int> visible = VisibleColumns();
    const QModelIndex index = FProxy.index(aModelRow, visible.isEmpty() ? 0 : visible.first());
    FGrid->scrollTo(index, QAbstractItemView::PositionAtCenter);
    FSelection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TDACGUIConnector::SelectRowFromItemID(const QString& aItemIDOfRowToSelect)
{
    RequireObjectList("SelectRowFromItemID");
    Require(static_cast<bool>(FObjectControlsInterchange), "SelectRowFromItemID", "No ObjectControlsInterchange defined");
    int row = 1;
    if (!aItemIDOfRowToSelect.trimmed().isEmpty() && FObjectList->Count() > 1) {
        const int found = FProxy.RowOfItemID(aItemIDOfRowToSelect);
        if (found < 0)
            Dialogs().ShowWarning(tr("Could not locate ItemID=\"%1\", jumping to first record.").arg(aItemIDOfRowToSelect));
        else
            row = found + 1;
    }
    TDACDatabaseClassItem* item = nullptr;
    {
        TBusy busy(this);
        SelectModelRow(row - 1);
        FSelectedRowIndex = row;
        item = ObjectFromRowIndex(row);
        FObjectControlsInterchange(false, item);
        SetActionStatus(item);
    }
    NotifyRowChanged(item);
}

void TDACGUIConnector::NotifyRowChanged(TDACDatabaseClassItem* aItem)
{
    for (const TItemEvent& listener : FRowChangedListeners) listener(aItem);
}

TDACDatabaseClassItem* TDACGUIConnector::SelectedObject() const
{
    if (!FObjectList || !FObjectList->IsOpen()) return nullptr;
    return FProxy.ItemAt(FSelectedRowIndex - 1);
}

QString TDACGUIConnector::SelectedItemID() const
{
    const TDACDatabaseClassItem* item = SelectedObject();
    return item ? item->ItemID() : QString();
}

int TDACGUIConnector::RowCount() const
{
    return FProxy.rowCount();
}

bool TDACGUIConnector::GridHasData() const
{
    return FProxy.rowCount() > 0;
}

QString TDACGUIConnector::ItemIDOfRowIndex(int aRowIndex) const
{
    if (aRowIndex < 1 || aRowIndex > RowCount()) Fail("ItemIDOfRowIndex", QStringLiteral("Illegal row index (%1)").arg(aRowIndex));
    return FProxy.ItemIDAt(aRowIndex - 1);
}

TDACDatabaseClassItem* TDACGUIConnector::ObjectFromItemID(const QString& aItemID) const
{
    if (aItemID.trimmed().isEmpty() || !FObjectList) return nullptr;
    const int index = FObjectList->LocateByItemID(InvalidIndex, aItemID, false);
    return index == InvalidIndex ? nullptr : FObjectList->Item(index);
}

TDACDatabaseClassItem* TDACGUIConnector::ObjectFromRowIndex(int aRowIndex) const
{
    return ObjectFromItemID(ItemIDOfRowIndex(aRowIndex));
}

int TDACGUIConnector::RowIndexFromItemID(const QString& aItemID)
{
    KAVELO_ASSERT(!aItemID.trimmed().isEmpty(), Format("%s.%s : Empty ItemID", {ClassName(), "RowIndexFromItemID"}));
    const int row = FProxy.RowOfItemID(aItemID);
    if (row >= 0) return row + 1;
    if (!GridHasData()) throw Exception(tr("Could not locate ItemID=\"%1\".").arg(aItemID));
    Dialogs().ShowWarning(tr("Could not locate ItemID=\"%1\", jumping to first record.").arg(aItemID));
    return 1;
}

int TDACGUIConnector::CollectionIndexOf(const TDACDatabaseClassItem* aItem) const
{
    for (int i = 0; i < FObjectList->Count(); ++i)
        if (FObjectList->Item(i) == aItem) return i;
    return InvalidIndex;
}

// --- row changes ---

bool TDACGUIConnector::RowChangeChecks()
{
    if (FControlDecodingError) return CancelChangesSelectedRow(true, tr("Invalid input provided, do you want to lose these changes?"));
    const TDACDatabaseClassItem* item = SelectedObject();
    if (item && (item->ItemState() == isEdited || item->ItemState() == isInserted)) {
        const TDialogResult r = SaveSelectedRow(true, true);
        return r == TDialogResult::Yes || r == TDialogResult::No || r == TDialogResult::OK;
    }
    return true;
}

bool TDACGUIConnector::BeforeRowChange(int aOldModelRow, int aNewModelRow)
{
    FInteractiveChange = false;
    if (FState != gsInteractive) return true;
    bool allow = false;
    const int resets = FResets;
    {
        TBusy busy(this);
        allow = RowChangeChecks();
        const int newRow = aNewModelRow + 1;
        allow = allow && newRow >= 1 && newRow <= RowCount();
        for (const TRowChangingListener& listener : FRowChangingListeners) {
            if (!allow) break;
            listener(this, aOldModelRow + 1, newRow, allow);
        }
        if (!allow) SetActionStatus(SelectedObject());
    }
    if (allow && resets != FResets) {
        // the grid was filled again under the move: select the target anew
        if (aNewModelRow < RowCount()) SelectRowFromItemID(ItemIDOfRowIndex(aNewModelRow + 1));
        return false;
    }
    FInteractiveChange = allow;
    return allow;
}

bool TDACGUIConnector::RowChangeAsks() const
{
    if (FState != gsInteractive) return false;
    if (FControlDecodingError) return true;
    const TDACDatabaseClassItem* item = const_cast<TDACGUIConnector*>(this)->SelectedObject();
    return item && (item->ItemState() == isEdited || item->ItemState() == isInserted);
}

void TDACGUIConnector::DeferRowChange(int aNewModelRow)
{
    if (aNewModelRow < 0 || aNewModelRow >= FProxy.rowCount()) return;
    const QString target = FProxy.ItemIDAt(aNewModelRow);
    if (target.isEmpty()) return;
    FDeferredTarget = target;
    if (FDeferredPending) return;
    FDeferredPending = true;
    QMetaObject::invokeMethod(this, [this] { AskDeferredRowChange(); }, Qt::QueuedConnection);
}

void TDACGUIConnector::AskDeferredRowChange()
{
    FDeferredPending = false;
    const QString target = std::exchange(FDeferredTarget, QString());
    if (FState != gsInteractive || FProxy.RowOfItemID(target) < 0) return;
    try {
        bool allow = false;
        {
            TBusy busy(this);
            allow = RowChangeChecks();
            for (const TRowChangingListener& listener : FRowChangingListeners) {
                if (!allow) break;
                listener(this, FSelectedRowIndex, FProxy.RowOfItemID(target) + 1, allow);
            }
        }
        // Cancel keeps the row and its edits; a No may have taken a new row away, so the target goes by id
        if (!allow || FProxy.RowOfItemID(target) < 0) {
            SetActionStatus(SelectedObject());
            return;
        }
        SelectRowFromItemID(target);
    } catch (const Exception& e) {
        Dialogs().ShowError(e.Message());
    }
}

void TDACGUIConnector::AfterRowChange(int aNewModelRow)
{
    if (!FInteractiveChange) return;
    FInteractiveChange = false;
    TDACDatabaseClassItem* item = nullptr;
    {
        TBusy busy(this);
        FSelectedRowIndex = aNewModelRow + 1;
        item = SelectedObject();
        FObjectControlsInterchange(false, item);
        SetActionStatus(item);
    }
    NotifyRowChanged(item);
}

void TDACGUIConnector::Goto(int aRowIndex)
{
    if (aRowIndex == FSelectedRowIndex || aRowIndex < 1 || aRowIndex > RowCount()) return;
    const int resets = FResets;
    bool allow = true;
    {
        TBusy busy(this);
        allow = RowChangeChecks();
        for (const TRowChangingListener& listener : FRowChangingListeners) {
            if (!allow) break;
            listener(this, FSelectedRowIndex, aRowIndex, allow);
        }
    }
    if (!allow) {
        SetActionStatus(SelectedObject());
        return;
    }
    if (resets != FResets && aRowIndex > RowCount()) aRowIndex = RowCount();
    SelectRowFromItemID(ItemIDOfRowIndex(aRowIndex));
}

void TDACGUIConnector::GotoFirstRow()
{
    if (FSelectedRowIndex != 1) Goto(1);
}

void TDACGUIConnector::GotoPriorRow()
{
    if (FSelectedRowIndex > 1) Goto(FSelectedRowIndex - 1);
}

void TDACGUIConnector::GotoNextRow()
{
    if (FSelectedRowIndex < RowCount()) Goto(FSelectedRowIndex + 1);
}

void TDACGUIConnector::GotoLastRow()
{
    if (FSelectedRowIndex < RowCount()) Goto(RowCount());
}

// --- editing ---

void TDACGUIConnector::RefreshSelectedRow()
{
    FModel.RefreshRow(FProxy.SourceRow(FSelectedRowIndex - 1));
}

void TDACGUIConnector::RefreshRowOf(const QString& aItemID)
{
    FModel.RefreshRow(FModel.RowOfItemID(aItemID));
}

void TDACGUIConnector::ControlChangeEventHandler()
{
    if (FState != gsInteractive) Fail("ControlChangeEventHandler", QStringLiteral("State is not interactive"));
    TBusy busy(this);
    FControlDecodingError = false;
    TDACDatabaseClassItem* item = SelectedObject();
    if (item) FObjectControlsInterchange(true, item);
    RefreshSelectedRow();
    SetActionStatus(item);
}

void TDACGUIConnector::SetActionStatus(TDACDatabaseClassItem* aObjectItem)
{
    Require(FObjectList != nullptr && FObjectList->IsOpen(), "SetActionStatus", "ObjectList is not open");
    TActionStatusInput in;
    in.HasObject = aObjectItem != nullptr;
    in.DecodingError = FControlDecodingError;
    in.ListCanInsert = FObjectList->CanInsert(false);
    in.Count = FObjectList->Count();
    if (aObjectItem) {
        in.ObjectCanDelete = aObjectItem->CanDelete(false);
        in.ObjectChanged = aObjectItem->ItemState() == isEdited || aObjectItem->ItemState() == isInserted;
        in.ObjectUnchanged = aObjectItem->ItemState() == isBrowse;
    }
    FActionStatus = FEnableEditing ? ComputeActionStatus(in) : TDACActionStatus();
    if (FActionStatusFilter) FActionStatusFilter(FActionStatus);
    if (FOwnHint && FGrid) FGrid->setToolTip(tr("%1 rows").arg(in.Count));
    emit ActionStatusChanged();
}

TDialogResult TDACGUIConnector::SaveSelectedRow(bool aConfirmation, bool aGridRefocus)
{
    if (!aConfirmation) {
        // no question: the answer counts as Yes
        return SaveSelectedRow(aGridRefocus, QString(), TDialogButtons::YesNoCancel);
    }
    return SaveSelectedRow(aGridRefocus, FSaveQuery, TDialogButtons::YesNoCancel);
}

void TDACGUIConnector::RemoveInsertedSelected()
{
    // the row that takes the removed one's place in the grid is selected
    const int row = FSelectedRowIndex;
    const int index = CollectionIndexOf(SelectedObject());
    FModel.BeginRemoveRow(index);
    FObjectList->Delete(index, false);
    FModel.EndRemoveRow();
    FControlDecodingError = false;
    TBusy busy(this);
    ++FResets;
    if (RowCount() == 0) {
        ShowNoRow();
        return;
    }
    SelectRowFromItemID(ItemIDOfRowIndex(std::min(row, RowCount())));
}

TDialogResult TDACGUIConnector::SaveSelectedRow(bool aGridRefocus, const QString& aSaveQuery, TDialogButtons aButtons)
{
    Require(static_cast<bool>(FObjectControlsInterchange), "SaveSelectedRow", "No ObjectControlsInterchange defined");
    RequireObjectList("SaveSelectedRow");
    Require(static_cast<bool>(FPopulateGridRow), "SaveSelectedRow", "No PopulateGridRow defined");
    const bool confirmation = !aSaveQuery.isNull();
    if (confirmation) KAVELO_ASSERT(!aSaveQuery.trimmed().isEmpty(), QStringLiteral("Empty question string"));
    TDialogResult result = TDialogResult::No;
    {
        TBusy busy(this);
        TDACDatabaseClassItem* item = SelectedObject();
        if (item && (item->ItemState() == isEdited || item->ItemState() == isInserted)) {
            const TDialogResult positive = DialogOffers(aButtons, TDialogResult::Yes) ? TDialogResult::Yes : TDialogResult::OK;
            result = confirmation ? Dialogs().Ask(TDialogKind::Confirmation, aSaveQuery, aButtons, positive) : TDialogResult::Yes;
            switch (result) {
            case TDialogResult::Yes:
            case TDialogResult::OK: try { FObjectList->Save(CollectionIndexOf(item));
                } catch (const Exception& e) {
                    Dialogs().ShowError(e.Message());
                    result = TDialogResult::Cancel;
                    break;
                }
                FObjectControlsInterchange(false, item);
                RefreshSelectedRow();
                if (FAfterSaveHandler) FAfterSaveHandler(item);
                NotifyRowChanged(item);
                break;
            case TDialogResult::No:
                if (item->ItemState() == isInserted) {
                    RemoveInsertedSelected();
                } else {
                    item->CancelChanges();
                    FControlDecodingError = false;
                    FObjectControlsInterchange(false, item);
                    RefreshSelectedRow();
                    NotifyRowChanged(item);
                }
                break;
            case TDialogResult::Cancel: break;
            default: throw Exception(QStringLiteral("Internal error"));
            }
        }
        if (result != TDialogResult::Cancel) SetActionStatus(SelectedObject());
        if (aGridRefocus && FGrid->isVisible()) FGrid->setFocus();
    }
    return result;
}

bool TDACGUIConnector::CancelChangesSelectedRow(bool aConfirmation)
{
    return CancelChangesSelectedRow(aConfirmation, FCancelChangesQuery);
}

bool TDACGUIConnector::CancelChangesSelectedRow(bool aConfirmation, const QString& aDialogText)
{
    Require(static_cast<bool>(FObjectControlsInterchange), "CancelChangesSelectedRow", "No ObjectControlsInterchange defined");
    RequireObjectList("CancelChangesSelectedRow");
    if (aConfirmation && !Dialogs().AskYesNo(aDialogText)) return false;
    {
        TBusy busy(this);
        TDACDatabaseClassItem* item = SelectedObject();
        if (item && item->ItemState() == isInserted) {
            RemoveInsertedSelected();
        } else if (item && item->ItemState() == isEdited) {
            item->CancelChanges();
            FControlDecodingError = false;
            FObjectControlsInterchange(false, item);
            RefreshSelectedRow();
            NotifyRowChanged(item);
        } else if (FControlDecodingError) {
            FControlDecodingError = false;
            FObjectControlsInterchange(false, item);
            RefreshSelectedRow();
        }
        if (FGrid->isVisible()) FGrid->setFocus();
        SetActionStatus(SelectedObject());
    }
    return true;
}

bool TDACGUIConnector::DeleteSelectedRow(bool aConfirmation)
{
    RequireObjectList("DeleteSelectedRow");
    Require(GridHasData(), "DeleteSelectedRow", "The grid is empty");
    Require(FActionStatus.Delete, "DeleteSelectedRow", "Delete not allowed");
    if (aConfirmation && !Dialogs().AskOKCancel(FDeleteQuery)) return false;
    QString next;
    if (FSelectedRowIndex < RowCount())
        next = ItemIDOfRowIndex(FSelectedRowIndex + 1);
    else if (FSelectedRowIndex > 1)
        next = ItemIDOfRowIndex(FSelectedRowIndex - 1);
    {
        TBusy busy(this);
        TDACDatabaseClassItem* item = SelectedObject();
        const QString id = item->ItemID();
        const int index = CollectionIndexOf(item);
        // the views let go of the row while its item still exists
        FModel.BeginRemoveRow(index);
        try {
            FObjectList->Delete(index, true);
        } catch (const Exception& e) {
            // the row is still there, as it was
            FModel.EndRemoveRow(false);
            FModel.RestoreRow(index);
            SelectRowFromItemID(id);
            Dialogs().ShowError(e.Message());
            SetActionStatus(SelectedObject());
            return false;
        }
        FModel.EndRemoveRow();
        FControlDecodingError = false;
        ++FResets;
        SelectAfterRowsChanged(next);
        SetActionStatus(SelectedObject());
    }
    return true;
}

int TDACGUIConnector::InsertRow()
{
    RequireObjectList("InsertRow");
    Require(static_cast<bool>(FObjectControlsInterchange), "InsertRow", "No ObjectControlsInterchange defined");
    Require(static_cast<bool>(FPopulateGridRow), "InsertRow", "No PopulateGridRow defined");
    Require(FActionStatus.Insert, "InsertRow", "Insert not allowed");
    TDACDatabaseClassItem* item = nullptr;
    {
        TBusy busy(this);
        const int index = FObjectList->Insert();
        item = FObjectList->Item(index);
        if (FNewRowHandler) FNewRowHandler(item);
        FModel.AppendRow(index);
        const int row = FProxy.RowOfSource(index);
        SelectModelRow(row);
        FSelectedRowIndex = row + 1;
        FObjectControlsInterchange(false, item);
        RefreshSelectedRow();
        NotifyRowChanged(item);
        SetActionStatus(item);
    }
    return FSelectedRowIndex;
}

// --- grid services ---

void TDACGUIConnector::SortByColumn(int aColumn)
{
    if (FState != gsInteractive || aColumn < 0 || aColumn >= FModel.columnCount()) return;
    if (FModel.Column(aColumn).Sort == TSortStyle::None || !GridHasData()) return;
    {
        TBusy busy(this);
        if (!RowChangeChecks()) {
            // the header shows the order the rows have
            FGrid->horizontalHeader()->setSortIndicator(FProxy.SortColumn(), FProxy.SortOrder());
            return;
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const QString id = SelectedItemID();
    {
        TBusy busy(this);
        const Qt::SortOrder order =
            FProxy.SortColumn() == aColumn && FProxy.SortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        FProxy.sort(aColumn, order);
        FGrid->horizontalHeader()->setSortIndicator(aColumn, order);
    }
    SelectRowFromItemID(id);
}

void TDACGUIConnector::CopyGridToClipBoard()
{
    TStringGridUtils::CopyToClipboard(TStringGridUtils::Text(FProxy, {}, true, TDACItemModel::ItemIDRole));
}

void TDACGUIConnector::CopyRowToClipBoard()
{
    if (!GridHasData()) return;
    TStringGridUtils::CopyToClipboard(TStringGridUtils::Text(FProxy, {FSelectedRowIndex - 1}, false, TDACItemModel::ItemIDRole));
}

void TDACGUIConnector::FindRow(bool aWithFindDialog)
{
    TfrmFindInGrid& dialog = TfrmFindInGrid::GetSingleton();
    if (!aWithFindDialog && dialog.SearchText().isEmpty()) aWithFindDialog = true;
    const TDialogResult r = SaveSelectedRow(true, true);
    if (r != TDialogResult::Yes && r != TDialogResult::No) return;
    QStringList headers;
    for (int c : VisibleColumns()) headers << FModel.Column(c).Header;
    dialog.SetColumns(headers);
    if (aWithFindDialog && dialog.Execute() != QDialog::Accepted) return;
    const QString text = dialog.SearchText();
    if (text.isEmpty()) return;
    QList<int> columns;
    const QString look = dialog.LookInColumn();
    for (int c : VisibleColumns())
        if (look.isEmpty() || FModel.Column(c).Header == look) columns << c;
    const bool down = dialog.SearchDown();
    const int step = down ? 1 : -1;
    const int rows = GridHasData() ? RowCount() : 0;
    // past the last row the search goes on from the first (upwards: from the last), the selected row last
    for (int i = 1; i <= rows; ++i) {
        const int row = ((FSelectedRowIndex - 1 + step * i) % rows + rows) % rows + 1;
        for (int c : columns)
            if (CellMatches(FProxy.Cell(row - 1, c), text, dialog.Match(), dialog.CaseSensitive())) {
                FGrid->scrollTo(FProxy.index(row - 1, c));
                const bool wrapped = down ? row <= FSelectedRowIndex : row >= FSelectedRowIndex;
                SelectRowFromItemID(ItemIDOfRowIndex(row));
                emit StatusMessage(wrapped
                                       ? Format(tr("Found '%s' in row %d, searching on from the %s."), {text, row, down ? "top" : "bottom"})
                                       : Format(tr("Found '%s' in row %d."), {text, row}));
                return;
            }
    }
    Dialogs().ShowInformation(NotFoundMessage(text));
}

bool TDACGUIConnector::SetFilterText(const QString& aText)
{
    if (aText == FProxy.FilterText()) return true;
    if (FState != gsInteractive) {
        FProxy.SetFilterText(aText);
        return true;
    }
    {
        TBusy busy(this);
        if (!RowChangeChecks()) return false;
    }
    const QString id = SelectedItemID();
    TBusy busy(this);
    ++FResets;
    FProxy.SetFilterText(aText);
    SelectAfterRowsChanged(id);
    return true;
}

void TDACGUIConnector::SetColumnHidden(int aColumn, bool aHidden)
{
    if (aColumn < 0 || aColumn >= FModel.columnCount() || aHidden == FProxy.IsColumnHidden(aColumn)) return;
    if (FGrid) FGrid->setColumnHidden(aColumn, aHidden);
    const QString id = SelectedItemID();
    const int rows = RowCount();
    FProxy.SetColumnHidden(aColumn, aHidden);
    if (FState != gsInteractive || (rows == RowCount() && id == SelectedItemID())) return;
    // a filtered grid may show other rows now
    TBusy busy(this);
    ++FResets;
    SelectAfterRowsChanged(id);
}

bool TDACGUIConnector::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (FGrid && aWatched == FGrid->viewport() && aEvent->type() == QEvent::Wheel) {
        // one row per step of the wheel
        const int delta = static_cast<QWheelEvent*>(aEvent)->angleDelta().y();
        if (delta != 0) FGrid->verticalScrollBar()->setValue(FGrid->verticalScrollBar()->value() + (delta > 0 ? -1 : 1));
        return true;
    }
    if (aWatched != FGrid || FState != gsInteractive) return QObject::eventFilter(aWatched, aEvent);
    if (aEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(aEvent);
        const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
        if (ctrl && key->key() == Qt::Key_End) {
            GotoLastRow();
            return true;
        }
        if (ctrl && key->key() == Qt::Key_Home) {
            GotoFirstRow();
            return true;
        }
        if (key->key() == Qt::Key_Insert && !ctrl) {
            if (FInsertKey)
                FInsertKey();
            else if (FActionStatus.Insert)
                InsertRow();
            return true;
        }
        if (key->key() == Qt::Key_Delete && !ctrl) {
            if (FDeleteKey)
                FDeleteKey();
            else if (FActionStatus.Delete)
                DeleteSelectedRow(true);
            return true;
        }
        if (ctrl && key->key() == Qt::Key_F) {
            FindRow(true);
            return true;
        }
    } else if (aEvent->type() == QEvent::KeyRelease && FAfterKeyUp) {
        FAfterKeyUp(static_cast<QKeyEvent*>(aEvent));
    }
    return QObject::eventFilter(aWatched, aEvent);
}

// --- controls ---

namespace {
// The tip a control had before it was marked red, given back when its text converts again.
const char* const kOwnToolTip = "kaveloOwnToolTip";

void RestoreToolTip(QWidget* aControl)
{
    const QVariant own = aControl->property(kOwnToolTip);
    if (!own.isValid()) return;
    aControl->setToolTip(own.toString());
    aControl->setProperty(kOwnToolTip, QVariant());
}
}  // namespace

void TDACGUIConnector::MarkEdit(QLineEdit* aEdit, bool aError, const QColor& aNoErrorColor, const char* aExpected)
{
    QPalette p = aEdit->palette();
    p.setColor(QPalette::Base, aError ? ErrorColor() : aNoErrorColor);
    aEdit->setPalette(p);
    if (!aError) {
        RestoreToolTip(aEdit);
        return;
    }
    FControlDecodingError = true;
    // red alone does not say why Save went grey
    FDecodingErrorText = Format(tr("\"%s\" is not %s: Save stays off until it is corrected (Escape takes the change back)."),
                                {aEdit->text().trimmed(), aExpected});
    FDecodingErrorControl = aEdit;
    if (!aEdit->property(kOwnToolTip).isValid()) aEdit->setProperty(kOwnToolTip, aEdit->toolTip());
    aEdit->setToolTip(FDecodingErrorText);
}

double TDACGUIConnector::TEditToDouble(QLineEdit* aEdit, const QColor& aNoErrorColor)
{
    bool error = false;
    const double v = DecodeDouble(aEdit->text(), error);
    MarkEdit(aEdit, error, aNoErrorColor, "a number");
    return v;
}

int TDACGUIConnector::TEditToInteger(QLineEdit* aEdit, const QColor& aNoErrorColor)
{
    bool error = false;
    const int v = DecodeInteger(aEdit->text(), error);
    MarkEdit(aEdit, error, aNoErrorColor, "a whole number");
    return v;
}

qint64 TDACGUIConnector::TEditToInt64(QLineEdit* aEdit, const QColor& aNoErrorColor)
{
    bool error = false;
    const qint64 v = DecodeInt64(aEdit->text(), error);
    MarkEdit(aEdit, error, aNoErrorColor, "a whole number");
    return v;
}

namespace {
void Colour(QWidget* aControl, bool aEnabled)
{
    const QPalette standard = QApplication::palette();
    QPalette p = aControl->palette();
    p.setColor(QPalette::Base, aEnabled ? standard.color(QPalette::Base) : standard.color(QPalette::Button));
    p.setColor(QPalette::Text, aEnabled ? QColor(Qt::black) : standard.color(QPalette::Dark));
    aControl->setPalette(p);
}
}  // namespace

void TDACGUIConnector::SetTEdit(QLineEdit* aTEdit, const QString& aText, bool aEnabled, int aMaxLength)
{
    const QSignalBlocker block(aTEdit);
    if (aMaxLength > 0) aTEdit->setMaxLength(aMaxLength);
    aTEdit->setText(aText);
    // a long text shows its start, unless the user types in it
    if (!aEnabled || !aTEdit->hasFocus()) aTEdit->setCursorPosition(0);
    aTEdit->setReadOnly(!aEnabled);
    Colour(aTEdit, aEnabled);
    RestoreToolTip(aTEdit);
}

void TDACGUIConnector::SetTMemo(QPlainTextEdit* aTMemo, const QString& aText, bool aEnabled)
{
    const QSignalBlocker block(aTMemo);
    aTMemo->setPlainText(aText);
    aTMemo->setEnabled(aEnabled);
    Colour(aTMemo, aEnabled);
}

void TDACGUIConnector::SetTCheckBox(QCheckBox* aTCheckBox, bool aChecked, bool aEnabled)
{
    const QSignalBlocker block(aTCheckBox);
    aTCheckBox->setChecked(aChecked);
    aTCheckBox->setEnabled(aEnabled);
}

void TDACGUIConnector::SetTDateTimePicker(QDateTimeEdit* aTDateTimePicker, const QDateTime& aDateTime, bool aEnabled)
{
    const QSignalBlocker block(aTDateTimePicker);
    aTDateTimePicker->setDateTime(aDateTime);
    aTDateTimePicker->setEnabled(aEnabled);
    Colour(aTDateTimePicker, aEnabled);
}

void TDACGUIConnector::SetTDateField(TDateField* aField, const QDate& aDate, bool aEnabled)
{
    const QSignalBlocker block(aField);
    aField->setDate(aDate);
    aField->setEnabled(aEnabled);
    Colour(aField, aEnabled);
}

void TDACGUIConnector::SetTComboBox(QComboBox* aTComboBox, bool aEnabled)
{
    const QSignalBlocker block(aTComboBox);
    aTComboBox->setEnabled(aEnabled);
    Colour(aTComboBox, aEnabled);
}

void TDACGUIConnector::SetTRadioGroup(QButtonGroup* aTRadioGroup, int aItemIndex, bool aEnabled)
{
    const QSignalBlocker block(aTRadioGroup);
    const QList<QAbstractButton*> buttons = aTRadioGroup->buttons();
    for (int i = 0; i < buttons.size(); ++i) {
        const QSignalBlocker blockButton(buttons[i]);
        if (i == aItemIndex) buttons[i]->setChecked(true);
        buttons[i]->setEnabled(aEnabled);
    }
}

QString TDACGUIConnector::EmptyGridText() const
{
    return FEmptyText ? FEmptyText->Text() : QString();
}
