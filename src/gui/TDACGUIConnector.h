#pragma once

#include "IDialogs.h"
#include "TConnectorContext.h"
#include "TConnectorGrid.h"
#include "TConnectorSelectionModel.h"
#include "TControlBinding.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTableView>
#include <functional>
#include <memory>

class TConnectorEditActions;
class TConnectorGridTools;
class TConnectorKeys;
class TConnectorNavigation;
class TConnectorSelection;

// Binds a collection of rows to a grid (a QTableView over a TDACItemModel)
// and to the edit controls of a window: it keeps the grid and the collection
// in step, moves values between controls and the selected row, asks before
// unsaved changes are lost, and tells the window which actions are allowed.
// The work is done by its parts (grid, selection, navigation, edit actions,
// grid tools, keys, control binding); this class puts them together.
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
    QTableView* Grid() const { return F.Grid; }
    // The rows as the grid shows them (sorted, filtered), and all rows in collection order.
    TGridProxyModel* Model() { return &F.Proxy; }
    TDACItemModel* SourceModel() { return &F.Model; }
    // what an empty grid shows instead of rows
    QString EmptyGridText() const { return FGrid.EmptyGridText(); }
    void SetObjectList(TDACDatabaseClass* aObjectList);
    TDACDatabaseClass* ObjectList() const { return F.ObjectList; }
    void ClearObjectList();
    void SetInitGridSetter(TInitGridSetter aSetter);
    void SetPopulateGridRow(TPopulateGridRow aPopulate);
    // The typed values the columns sort by (dates, numbers); without it a column sorts by its text.
    void SetRowValues(TDACItemModel::TRowValues aValues) { F.Model.SetRowValues(std::move(aValues)); }
    void SetObjectControlsInterchange(TObjectControlsInterchange aInterchange);
    void SetAfterSaveHandler(TItemEvent aHandler) { F.AfterSaveHandler = std::move(aHandler); }
    // A new row's values beyond the table's own, set before the row is shown.
    void SetNewRowHandler(TItemEvent aHandler) { F.NewRowHandler = std::move(aHandler); }
    void SetAfterKeyUp(TKeyHandler aHandler) { F.AfterKeyUp = std::move(aHandler); }
    // The Insert and Delete keys of the grid run these instead of the plain row commands, so a
    // window's own questions (rows that a delete takes along) are asked for keys as for buttons.
    void SetKeyCommands(std::function<void()> aInsert, std::function<void()> aDelete)
    {
        F.InsertKey = std::move(aInsert);
        F.DeleteKey = std::move(aDelete);
    }
    // Lets the window take actions away that the rows themselves would allow (buttons and keys alike).
    void SetActionStatusFilter(std::function<void(TDACActionStatus& aStatus)> aFilter) { F.ActionStatusFilter = std::move(aFilter); }
    void AddRowChangingListener(TRowChangingListener aListener);
    void ClearRowChangingListeners() { F.RowChangingListeners.clear(); }
    void AddRowChangedListener(TItemEvent aListener);
    void ClearRowChangedListeners() { F.RowChangedListeners.clear(); }
    int AddGridColumn(const QString& aText, int aWidth, Qt::Alignment aAlignment, TSortStyle aSortStyle)
    {
        return FGrid.AddColumn(aText, aWidth, aAlignment, aSortStyle);
    }

    // --- life ---
    void Init();
    void Start(const QString& aItemIDOfRowToSelect);
    void Stop();
    TDACGUIConnectorState State() const { return F.State; }
    const TDACActionStatus& ActionStatus() const { return F.ActionStatus; }
    bool EnableEditing() const { return F.EnableEditing; }
    void SetEnableEditing(bool aValue);

    // --- selection ---
    void SelectRowFromItemID(const QString& aItemIDOfRowToSelect);
    int SelectedRowIndex() const { return F.SelectedRowIndex; }
    TDACDatabaseClassItem* SelectedObject() const;
    QString SelectedItemID() const;
    int RowCount() const;  // rows shown
    bool GridHasData() const;
    bool RowBof() const { return F.SelectedRowIndex <= 1; }
    bool RowEof() const { return F.SelectedRowIndex >= RowCount(); }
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
    void SetActionStatus(TDACDatabaseClassItem* aObjectItem) { F.SetActionStatus(aObjectItem); }
    TDialogResult SaveSelectedRow(bool aConfirmation, bool aGridRefocus);
    TDialogResult SaveSelectedRow(bool aGridRefocus, const QString& aSaveQuery, TDialogButtons aButtons);
    bool CancelChangesSelectedRow(bool aConfirmation);
    bool CancelChangesSelectedRow(bool aConfirmation, const QString& aDialogText);
    bool DeleteSelectedRow(bool aConfirmation);
    int InsertRow();
    bool ControlDecodingError() const { return F.ControlDecodingError; }
    // Why the last control marked red refuses its text, and that control (while there is a decoding error).
    QString DecodingErrorText() const { return FBinding.DecodingErrorText(); }
    QWidget* DecodingErrorControl() const { return FBinding.DecodingErrorControl(); }
    const QString& SaveQuery() const;

    // --- grid services ---
    void SortByColumn(int aColumn);
    void CopyGridToClipBoard();
    void CopyRowToClipBoard();
    void FindRow(bool aWithFindDialog);
    // Shows only the rows with aText in a visible column, after the save question; false when the
    // user kept the row he edits.
    bool SetFilterText(const QString& aText);
    QString FilterText() const { return F.Proxy.FilterText(); }
    void SetColumnHidden(int aColumn, bool aHidden);
    bool IsColumnHidden(int aColumn) const { return F.Proxy.IsColumnHidden(aColumn); }
    // The row of the item shows its values anew.
    void RefreshRowOf(const QString& aItemID);

    // --- controls ---
    double TEditToDouble(QLineEdit* aEdit, const QColor& aNoErrorColor) { return FBinding.TEditToDouble(aEdit, aNoErrorColor); }
    int TEditToInteger(QLineEdit* aEdit, const QColor& aNoErrorColor) { return FBinding.TEditToInteger(aEdit, aNoErrorColor); }
    qint64 TEditToInt64(QLineEdit* aEdit, const QColor& aNoErrorColor) { return FBinding.TEditToInt64(aEdit, aNoErrorColor); }
    void SetTEdit(QLineEdit* aTEdit, const QString& aText, bool aEnabled, int aMaxLength)
    {
        TControlBinding::SetTEdit(aTEdit, aText, aEnabled, aMaxLength);
    }
    void SetTMemo(QPlainTextEdit* aTMemo, const QString& aText, bool aEnabled) { TControlBinding::SetTMemo(aTMemo, aText, aEnabled); }
    void SetTCheckBox(QCheckBox* aTCheckBox, bool aChecked, bool aEnabled)
    {
        TControlBinding::SetTCheckBox(aTCheckBox, aChecked, aEnabled);
    }
    void SetTDateTimePicker(QDateTimeEdit* aTDateTimePicker, const QDateTime& aDateTime, bool aEnabled)
    {
        TControlBinding::SetTDateTimePicker(aTDateTimePicker, aDateTime, aEnabled);
    }
    void SetTDateField(TDateField* aField, const QDate& aDate, bool aEnabled) { TControlBinding::SetTDateField(aField, aDate, aEnabled); }
    void SetTComboBox(QComboBox* aTComboBox, bool aEnabled) { TControlBinding::SetTComboBox(aTComboBox, aEnabled); }
    void SetTRadioGroup(QButtonGroup* aTRadioGroup, int aItemIndex, bool aEnabled)
    {
        TControlBinding::SetTRadioGroup(aTRadioGroup, aItemIndex, aEnabled);
    }
    // The values of edit controls, with the decoding error they mark.
    TControlBinding& Controls() { return FBinding; }
    static QColor ErrorColor() { return TControlBinding::ErrorColor(); }
    static QColor GridRowSelectColor() { return TConnectorGrid::RowSelectColor(); }
    static QColor GridRowSelectDisabledColor() { return TConnectorGrid::RowSelectDisabledColor(); }

signals:
    void ActionStatusChanged();
    // What a grid service did, for the window's status line.
    void StatusMessage(const QString& aText);

private:
    TConnectorContext F{this};
    TConnectorGrid FGrid{F};
    TControlBinding FBinding{F.ControlDecodingError};
    std::unique_ptr<TConnectorSelection> FSelection;
    std::unique_ptr<TConnectorEditActions> FEdit;
    std::unique_ptr<TConnectorNavigation> FNavigation;
    std::unique_ptr<TConnectorGridTools> FTools;
    TConnectorKeys* FKeys;
};
