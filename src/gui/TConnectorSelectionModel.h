#pragma once

#include <QItemSelectionModel>

class TConnectorNavigation;

// Lets the connector veto a row change that the view makes itself (mouse,
// keys), before the view moves its current row.
class TConnectorSelectionModel : public QItemSelectionModel {
    Q_OBJECT
public:
    TConnectorSelectionModel(QAbstractItemModel* aModel, TConnectorNavigation* aNavigation, QObject* aParent);
    void setCurrentIndex(const QModelIndex& aIndex, QItemSelectionModel::SelectionFlags aCommand) override;
    void select(const QModelIndex& aIndex, QItemSelectionModel::SelectionFlags aCommand) override;
    void select(const QItemSelection& aSelection, QItemSelectionModel::SelectionFlags aCommand) override;

private:
    TConnectorNavigation* FNavigation;
};
