#include "TConnectorSelectionModel.h"

#include "TConnectorNavigation.h"

TConnectorSelectionModel::TConnectorSelectionModel(QAbstractItemModel* aModel, TConnectorNavigation* aNavigation, QObject* aParent)
    : QItemSelectionModel(aModel, aParent), FNavigation(aNavigation)
{
}

void TConnectorSelectionModel::setCurrentIndex(const QModelIndex& aIndex, QItemSelectionModel::SelectionFlags aCommand)
{
    const int old = currentIndex().row();
    if (aIndex.isValid() && old >= 0 && aIndex.row() != old) {
        // the save question's dialog would run inside the view's click and this change
        if (FNavigation->RowChangeAsks()) {
            FNavigation->DeferRowChange(aIndex.row());
            return;
        }
        if (!FNavigation->BeforeRowChange(old, aIndex.row())) return;
        QItemSelectionModel::setCurrentIndex(aIndex, aCommand);
        FNavigation->AfterRowChange(aIndex.row());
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
