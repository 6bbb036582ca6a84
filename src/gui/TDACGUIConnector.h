#pragma once

#include "IDialogs.h"
#include "TConnectorRules.h"
#include "TDACDatabaseClass.h"
#include "TDACItemModel.h"

#include <QColor>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class TDateField;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;

class QWidget;

enum TDACGUIConnectorState { gsStopping, gsStopped, gsBusy, gsInteractive };

class TDACGUIConnector;
class TEmptyGridText;

// Lets the connector veto a row change that the view makes itself (mouse,
// keys), before the view moves its current row.
class TConnectorSelectionModel : public QItemSelectionModel {
    Q_OBJECT
public:
    TConnectorSelectionModel(QAbstractItemModel* aModel, TDACGUIConnector* aConnector);
    void setCurrentIndex(const QModelIndex& aIndex, QItemSelectionModel::SelectionFlags aCommand) override;
    void select(const QModelIndex& aIndex, QItemSelectionModel::SelectionFlags aCommand) override;
    void select(const QItemSelection& aSelection, QItemSelectionModel::SelectionFlags aCommand) override;

private:
    TDACGUIConnector* FConnector;
};

// Binds a collection of rows to a grid (a QTableView over a TDACItemModel)
// and to the edit controls of a window: it keeps the grid and the collection
// in step, moves values between controls and the selected row, asks before
// unsaved changes are lost, and tells the window which actions are allowed.
// Grid rows are numbered as the user sees them: row 1 is the first data row.
class TDACGUIConnector : public QObject {
    Q_OBJECT
public:
    using TInitGridSetter = std::function<void()>;
    using TPopulateGridRow = std::function<QStringList(TDACDatabaseClassItem* aItem)>;
    using TObjectControlsInterchange = std::function<void(bool aToObject, TDACDatabaseClassItem* aItem)>;
    using TItemEvent = std::function<void(TDACDatabaseClassItem* aItem)>;
    using TRowChangingListener = std::function<void(TDACGUIConnector* aSender, int aOldRow, int aNewRow, bool& aAllow)>;
    using TKeyHandler = std::function<void(QKeyEvent* aEvent)>;

    explicit TDACGUIConnector(const QString& aSingleItemCaption, QObject* aParent = nullptr);
    ~TDACGUIConnector() override;

    QString ClassName() const { return QStringLiteral("TDACGUIConnector"); }

    // --- set-up ---
    void SetGrid(QTableView* aGrid);
    QTableView* Grid() const { return FGrid; }
    // The rows as the grid shows them (sorted, filtered), and all rows in collection order.
    TGridProxyModel* Model() { return &FProxy; }
    TDACItemModel* SourceModel() { return &FModel; }
    // what an empty grid shows instead of rows
    QString EmptyGridText() const;
    void SetObjectList(TDACDatabaseClass* aObjectList);
    TDACDatabaseClass* ObjectList() const { return FObjectList; }
    void ClearObjectList();
    void SetInitGridSetter(TInitGridSetter aSetter);
    void SetPopulateGridRow(TPopulateGridRow aPopulate);
    // The typed values the columns sort by (dates, numbers); without it a column sorts by its text.
    void SetRowValues(TDACItemModel::TRowValues aValues) { FModel.SetRowValues(std::move(aValues)); }
    void SetObjectControlsInterchange(TObjectControlsInterchange aInterchange);
    void SetAfterSaveHandler(TItemEvent aHandler) { FAfterSaveHandler = std::move(aHandler); }
    // A new row's values beyond the table's own, set before the row is shown.
    void SetNewRowHandler(TItemEvent aHandler) { FNewRowHandler = std::move(aHandler); }
    void SetAfterKeyUp(TKeyHandler aHandler) { FAfterKeyUp = std::move(aHandler); }
    // The Insert and Delete keys of the grid run these instead of the plain row commands, so a
    // window's own questions (rows that a delete takes along) are asked for keys as for buttons.
    void SetKeyCommands(std::function<void()> aInsert, std::function<void()> aDelete)
    {
        FInsertKey = std::move(aInsert);
        FDeleteKey = std::move(aDelete);
    }
    // Lets the window take actions away that the rows themselves would allow (buttons and keys alike).
    void SetActionStatusFilter(std::function<void(TDACActionStatus& aStatus)> aFilter) { FActionStatusFilter = std::move(aFilter); }
    void AddRowChangingListener(TRowChangingListener aListener);
    void ClearRowChangingListeners() { FRowChangingListeners.clear(); }
    void AddRowChangedListener(TItemEvent aListener);
    void ClearRowChangedListeners() { FRowChangedListeners.clear(); }
    int AddGridColumn(const QString& aText, int aWidth, Qt::Alignment aAlignment, TSortStyle aSortStyle);

    // --- life ---
    void Init();
    void Start(const QString& aItemIDOfRowToSelect);
    void Stop();
    TDACGUIConnectorState State() const { return FState; }
    const TDACActionStatus& ActionStatus() const { return FActionStatus; }
    bool EnableEditing() const { return FEnableEditing; }
    void SetEnableEditing(bool aValue);

    // --- selection ---
    void SelectRowFromItemID(const QString& aItemIDOfRowToSelect);
    int SelectedRowIndex() const { return FSelectedRowIndex; }
    TDACDatabaseClassItem* SelectedObject() const;
    QString SelectedItemID() const;
    int RowCount() const;  // rows shown
    bool GridHasData() const;
    bool RowBof() const { return FSelectedRowIndex <= 1; }
    bool RowEof() const { return FSelectedRowIndex >= RowCount(); }
    QString ItemIDOfRowIndex(int aRowIndex) const;
    TDACDatabaseClassItem* ObjectFromItemID(const QString& aItemID) const;
    TDACDatabaseClassItem* ObjectFromRowIndex(int aRowIndex) const;
    int RowIndexFromItemID(const QString& aItemID);
    void GotoFirstRow();
    void GotoPriorRow();
    void GotoNextRow();
    void GotoLastRow();

    // --- editing ---
    void ControlChangeEventHandler();
    void SetActionStatus(TDACDatabaseClassItem* aObjectItem);
    TDialogResult SaveSelectedRow(bool aConfirmation, bool aGridRefocus);
    TDialogResult SaveSelectedRow(bool aGridRefocus, const QString& aSaveQuery, TDialogButtons aButtons);
    bool CancelChangesSelectedRow(bool aConfirmation);
    bool CancelChangesSelectedRow(bool aConfirmation, const QString& aDialogText);
    bool DeleteSelectedRow(bool aConfirmation);
    int InsertRow();
    bool ControlDecodingError() const { return FControlDecodingError; }
    // Why the last control marked red refuses its text, and that control (while there is a decoding error).
    QString DecodingErrorText() const { return FControlDecodingError ? FDecodingErrorText : QString(); }
    QWidget* DecodingErrorControl() const { return FControlDecodingError ? FDecodingErrorControl.data() : nullptr; }
    const QString& SaveQuery() const { return FSaveQuery; }

    // --- grid services ---
    void SortByColumn(int aColumn);
    void CopyGridToClipBoard();
    void CopyRowToClipBoard();
    void FindRow(bool aWithFindDialog);
    // Shows only the rows with aText in a visible column, after the save question; false when the
    // user kept the row he edits.
    bool SetFilterText(const QString& aText);
    QString FilterText() const { return FProxy.FilterText(); }
    void SetColumnHidden(int aColumn, bool aHidden);
    bool IsColumnHidden(int aColumn) const { return FProxy.IsColumnHidden(aColumn); }
    // The row of the item shows its values anew.
    void RefreshRowOf(const QString& aItemID);

    // --- controls ---
    double TEditToDouble(QLineEdit* aEdit, const QColor& aNoErrorColor);
    int TEditToInteger(QLineEdit* aEdit, const QColor& aNoErrorColor);
    qint64 TEditToInt64(QLineEdit* aEdit, const QColor& aNoErrorColor);
    void SetTEdit(QLineEdit* aTEdit, const QString& aText, bool aEnabled, int aMaxLength);
    void SetTMemo(QPlainTextEdit* aTMemo, const QString& aText, bool aEnabled);
    void SetTCheckBox(QCheckBox* aTCheckBox, bool aChecked, bool aEnabled);
    void SetTDateTimePicker(QDateTimeEdit* aTDateTimePicker, const QDateTime& aDateTime, bool aEnabled);
    void SetTDateField(TDateField* aField, const QDate& aDate, bool aEnabled);
    void SetTComboBox(QComboBox* aTComboBox, bool aEnabled);
    void SetTRadioGroup(QButtonGroup* aTRadioGroup, int aItemIndex, bool aEnabled);
    static QColor ErrorColor() { return QColor(Qt::red); }
    static QColor GridRowSelectColor() { return QColor(0xF9, 0xD3, 0xD3); }
    static QColor GridRowSelectDisabledColor() { return QColor(0xEE, 0xEE, 0xEE); }

    // Used by the selection model: may the user's move from aOldRow to aNewRow
    // (model rows) go on; and what follows when it went.
    bool BeforeRowChange(int aOldModelRow, int aNewModelRow);
    void AfterRowChange(int aNewModelRow);
    // Whether leaving the selected row asks the save question first.
    bool RowChangeAsks() const;
    // The user's move to aNewModelRow, refused for now: the question is asked once the
    // event that moved has ended, then the move goes to that row if it still exists.
    void DeferRowChange(int aNewModelRow);

signals:
    void ActionStatusChanged();
    // What a grid service did, for the window's status line.
    void StatusMessage(const QString& aText);

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    class TBusy;
    [[noreturn]] void Fail(const char* aMethod, const QString& aText) const;
    void Require(bool aCondition, const char* aMethod, const char* aText) const;
    void RequireObjectList(const char* aMethod) const;
    void InitGrid();
    void PrepareUserControls(const QString& aItemIDOfRowToSelect);
    void ShowEmptyState();
    void ShowNoRow();
    void SelectAfterRowsChanged(const QString& aItemIDToSelect);
    QList<int> VisibleColumns() const;
    void SelectModelRow(int aModelRow);
    void NotifyRowChanged(TDACDatabaseClassItem* aItem);
    void RefreshSelectedRow();
    int CollectionIndexOf(const TDACDatabaseClassItem* aItem) const;
    bool RowChangeChecks();
    void Goto(int aRowIndex);
    void RemoveInsertedSelected();
    void ApplySelectionColours();
    void MarkEdit(QLineEdit* aEdit, bool aError, const QColor& aNoErrorColor, const char* aExpected);
    void Refill(const QString& aItemIDToSelect);
    void AskDeferredRowChange();

    QString FSaveQuery, FDeleteQuery, FCancelChangesQuery;
    QPointer<QTableView> FGrid;
    TDACItemModel FModel;
    TGridProxyModel FProxy{&FModel};
    TConnectorSelectionModel* FSelection = nullptr;
    QPointer<TEmptyGridText> FEmptyText;
    TDACDatabaseClass* FObjectList = nullptr;
    TInitGridSetter FInitGridSetter;
    TPopulateGridRow FPopulateGridRow;
    TObjectControlsInterchange FObjectControlsInterchange;
    TItemEvent FAfterSaveHandler;
    TItemEvent FNewRowHandler;
    TKeyHandler FAfterKeyUp;
    std::function<void()> FInsertKey;
    std::function<void()> FDeleteKey;
    std::function<void(TDACActionStatus&)> FActionStatusFilter;
    QList<TRowChangingListener> FRowChangingListeners;
    QList<TItemEvent> FRowChangedListeners;
    TDACGUIConnectorState FState = gsStopped;
    TDACActionStatus FActionStatus;
    bool FControlDecodingError = false;
    QString FDecodingErrorText;
    QPointer<QWidget> FDecodingErrorControl;
    bool FEnableEditing = false;
    bool FGridInitialised = false;
    bool FInteractiveChange = false;
    bool FOwnHint = false;
    int FSelectedRowIndex = 1;
    int FResets = 0;  // grid refills, so a user's move can tell it went stale
    QString FDeferredTarget;  // the row a refused move asked for, by item id
    bool FDeferredPending = false;
};
