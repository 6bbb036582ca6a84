#pragma once

#include "TRiskMatrix.h"

#include <QAbstractTableModel>

// The rows of the risk matrix: run, names, substance, status, one PEC/RAC per column of the
// matrix, the worst ratio and the verdict. Qt::DisplayRole shows 3 significant digits,
// Qt::UserRole the typed value that sorting and copying use; passes are green, failures red.
class TRiskItemModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum : int { colRun, colCaption, colLocation, colWaterBody, colEntryRoute, colSubstance, colStatus, colFirstRac };

    using QAbstractTableModel::QAbstractTableModel;
    void SetMatrix(TRiskMatrix aMatrix);
    const TRiskMatrix& Matrix() const { return FMatrix; }
    int WorstColumn() const { return colFirstRac + static_cast<int>(FMatrix.Columns.size()); }
    int VerdictColumn() const { return WorstColumn() + 1; }
    int RouteColumn() const { return VerdictColumn() + 1; }

    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& aIndex, int aRole = Qt::DisplayRole) const override;
    QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole = Qt::DisplayRole) const override;

private:
    QVariant Value(const TRiskRow& aRow, int aColumn) const;
    TRiskVerdict VerdictOf(const TRiskRow& aRow, int aColumn) const;
    QString ToolTip(const TRiskRow& aRow, int aColumn) const;

    TRiskMatrix FMatrix;
};
