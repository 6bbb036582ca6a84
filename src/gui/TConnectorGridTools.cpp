/*
 * Gives the connector's grid its services that do not edit: sorting on a header click, copying
 * every row or the selected row, finding a row through the find dialog, filtering rows and hiding
 * columns. Sorting and filtering first let FEdit.RowChangeChecks ask the save question inside a
 * TBusy scope. They then record the selected item id, change the proxy and select that id again
 * through FSelection. Filtering and hiding bump F.Resets before reselecting. F.SelectedRowIndex is
 * 1-based, while proxy rows are 0-based.
 */
#include "TConnectorGridTools.h"

#include "DelphiFormat.h"
#include "TConnectorEditActions.h"
#include "TConnectorGrid.h"
#include "TConnectorSelection.h"
#include "TStringGridUtils.h"
#include "TfrmFindInGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QScopeGuard>

void TConnectorGridTools::SortByColumn(int aColumn)
{
    // Only an interactive grid sorts, and only on a valid column whose sort style is not None and
    // when there are rows to sort.
    if (F.State != gsInteractive || aColumn < 0 || aColumn >= F.Model.columnCount()) return;
    if (F.Model.Column(aColumn).Sort == TSortStyle::None || !FSelection.GridHasData()) return;
    {
        TConnectorContext::TBusy busy(F);
        // A cancelled save question leaves the rows as they are; the header's indicator, which the
        // view may already have moved on the click, is set back to the proxy's real sort.
        if (!FEdit.RowChangeChecks()) {
            // the header shows the order the rows have
            F.Grid->horizontalHeader()->setSortIndicator(F.Proxy.SortColumn(), F.Proxy.SortOrder());
            return;
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The scope guard restores the cursor on every way out, exceptions included.
    auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The id is taken before sorting because the sort moves the selected item to another row
    // number.
    const QString id = FSelection.SelectedItemID();
    {
        TConnectorContext::TBusy busy(F);
        const Qt::SortOrder order =
            F.Proxy.SortColumn() == aColumn && F.Proxy.SortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        F.Proxy.sort(aColumn, order);
        F.Grid->horizontalHeader()->setSortIndicator(aColumn, order);
    }
    FSelection.SelectRowFromItemID(id);
}

void TConnectorGridTools::CopyGridToClipBoard()
{
    TStringGridUtils::CopyToClipboard(TStringGridUtils::Text(F.Proxy, {}, true, TDACItemModel::ItemIDRole));
}

void TConnectorGridTools::CopyRowToClipBoard()
{
    if (!FSelection.GridHasData()) return;
    // The 1-based selected row becomes the proxy's 0-based row for the copy.
    TStringGridUtils::CopyToClipboard(TStringGridUtils::Text(F.Proxy, {F.SelectedRowIndex - 1}, false, TDACItemModel::ItemIDRole));
}

void TConnectorGridTools::FindRow(bool aWithFindDialog)
{
    TfrmFindInGrid& dialog = TfrmFindInGrid::GetSingleton();
    // A repeat search with no stored text falls back to opening the dialog.
    if (!aWithFindDialog && dialog.SearchText().isEmpty()) aWithFindDialog = true;
    const TDialogResult r = FEdit.SaveSelectedRow(true, true);
    // Any answer to the save question other than Yes or No, such as a cancel, stops the search.
    if (r != TDialogResult::Yes && r != TDialogResult::No) return;
    QStringList headers;
    for (int c : FGrid.VisibleColumns()) headers << F.Model.Column(c).Header;
    dialog.SetColumns(headers);
    if (aWithFindDialog && dialog.Execute() != QDialog::Accepted) return;
    const QString text = dialog.SearchText();
    if (text.isEmpty()) return;
    QList<int> columns;
    const QString look = dialog.LookInColumn();
    for (int c : FGrid.VisibleColumns())
        if (look.isEmpty() || F.Model.Column(c).Header == look) columns << c;
    const bool down = dialog.SearchDown();
    const int step = down ? 1 : -1;
    // With no rows the loop below never runs, so the modulo never divides by zero.
    const int rows = FSelection.GridHasData() ? FSelection.RowCount() : 0;
    const int selected = F.SelectedRowIndex;
    // past the last row the search goes on from the first (upwards: from the last), the selected row last
    for (int i = 1; i <= rows; ++i) {
        // Adding rows before the second modulo keeps C++'s negative remainder in range. With
        // rows=5 and selected=4 going down, i=1..5 gives rows 5, 1, 2, 3, 4. Going up from 1, i=1
        // gives ((0-1)%5+5)%5+1 = 5.
        const int row = ((selected - 1 + step * i) % rows + rows) % rows + 1;
        for (int c : columns)
            if (CellMatches(F.Proxy.Cell(row - 1, c), text, dialog.Match(), dialog.CaseSensitive())) {
                F.Grid->scrollTo(F.Proxy.index(row - 1, c));
                // A match at or behind the start in the search direction means the search wrapped;
                // this includes the selected row itself, which is tried last.
                const bool wrapped = down ? row <= selected : row >= selected;
                FSelection.SelectRowFromItemID(FSelection.ItemIDOfRowIndex(row));
                if (F.StatusMessage)
                    F.StatusMessage(wrapped ? Format(TConnectorContext::Tr("Found '%s' in row %d, searching on from the %s."),
                                                     {text, row, down ? "top" : "bottom"})
                                            : Format(TConnectorContext::Tr("Found '%s' in row %d."), {text, row}));
                return;
            }
    }
    // Every row in the chosen columns was tried without a match.
    Dialogs().ShowInformation(NotFoundMessage(text));
}

bool TConnectorGridTools::SetFilterText(const QString& aText)
{
    // An unchanged filter counts as success and asks nothing.
    if (aText == F.Proxy.FilterText()) return true;
    if (F.State != gsInteractive) {
        // Outside the interactive state the filter is applied without the save question or
        // reselection.
        F.Proxy.SetFilterText(aText);
        return true;
    }
    {
        TConnectorContext::TBusy busy(F);
        // A cancelled save question keeps the old filter, and the caller gets false.
        if (!FEdit.RowChangeChecks()) return false;
    }
    const QString id = FSelection.SelectedItemID();
    TConnectorContext::TBusy busy(F);
    ++F.Resets;
    F.Proxy.SetFilterText(aText);
    // If the new filter hides the old row, the first row is selected instead.
    FSelection.SelectAfterRowsChanged(id);
    return true;
}

void TConnectorGridTools::SetColumnHidden(int aColumn, bool aHidden)
{
    if (aColumn < 0 || aColumn >= F.Model.columnCount() || aHidden == F.Proxy.IsColumnHidden(aColumn)) return;
    // The view hides the column at once, whatever the state.
    if (F.Grid) F.Grid->setColumnHidden(aColumn, aHidden);
    const QString id = FSelection.SelectedItemID();
    const int rows = FSelection.RowCount();
    F.Proxy.SetColumnHidden(aColumn, aHidden);
    // Reselection is needed only when interactive and when the hidden column changed the row count
    // or which item is selected.
    if (F.State != gsInteractive || (rows == FSelection.RowCount() && id == FSelection.SelectedItemID())) return;
    // a filtered grid may show other rows now
    TConnectorContext::TBusy busy(F);
    ++F.Resets;
    FSelection.SelectAfterRowsChanged(id);
}
