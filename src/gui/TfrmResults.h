#pragma once

#include "TOutdatedCheck.h"
#include "TResultTable.h"
#include "TRiskItemModel.h"

#include <QHash>
#include <QPointer>
#include <QAbstractTableModel>
#include <QDialog>
#include <QSortFilterProxyModel>

#include <functional>
#include <memory>

namespace Ui {
class TfrmResults;
}

// The rows of the results table; Qt::DisplayRole shows 4 significant digits, Qt::UserRole
// carries the typed value (int, double, QDateTime, text) that sorting uses.
class TResultItemModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void SetRows(QVector<TResultRow> aRows);
    const QVector<TResultRow>& Rows() const { return FRows; }

    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& aIndex, int aRole = Qt::DisplayRole) const override;
    QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole = Qt::DisplayRole) const override;

private:
    QVector<TResultRow> FRows;
};

// Sorts by the typed values (Qt::UserRole: int, double, QDateTime, text; empty cells last) and
// keeps the rows of one substance and one location, read from the given columns of the source
// model; an empty filter keeps every row.
class TResultFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    TResultFilterModel(int aSubstanceColumn, int aLocationColumn, QObject* aParent = nullptr)
        : QSortFilterProxyModel(aParent), FSubstanceColumn(aSubstanceColumn), FLocationColumn(aLocationColumn)
    {
    }
    void SetSubstance(const QString& aSubstance);
    void SetLocation(const QString& aLocation);
    // Keeps only the source rows aKeep accepts as well; none: every row.
    void SetRowFilter(std::function<bool(int aSourceRow)> aKeep);

protected:
    bool filterAcceptsRow(int aSourceRow, const QModelIndex& aSourceParent) const override;
    bool lessThan(const QModelIndex& aLeft, const QModelIndex& aRight) const override;

private:
    int FSubstanceColumn;
    int FLocationColumn;
    std::function<bool(int)> FKeep;
    QString FSubstance;
    QString FLocation;
};

// The maxima and time-weighted averages of the project's runs, or of its selected runs: one
// row per run and substance, sortable and filtered by substance and location; runs that are
// not "Available" are marked and their values greyed. Its second tab judges the same rows
// against the project's RACs. Copies the selection as tab-separated text and exports the rows
// shown as CSV, JSON (of the tab shown) or workbook (both).
class TfrmResults : public QDialog {
    Q_OBJECT
public:
    TfrmResults(int aProjectID, const QString& aProjectCaption, const QList<int>& aSelectedRunIDs, QWidget* aParent = nullptr);
    ~TfrmResults() override;

    // Reads the rows again (the choice of runs changed, or the runs were calculated): the runs
    // at once, their check for outdated inputs and their summaries off the window thread;
    // RowsShown tells when they are on screen.
    void Reload();
    // The summaries of the last Reload are still being read.
    bool Reading() const { return FReading; }
    // Reads the project's RACs again and judges the rows anew, without reading a file.
    void ReloadRacs();
    // The RAC editor of the project; the matrix follows what it saved.
    void EditRacs();
    // Shows the table (0) or the risk matrix (1).
    void ShowTab(int aTab);
    void SetSelectedRunsOnly(bool aSelectedOnly);
    void SetSubstanceFilter(const QString& aSubstance);
    void SetLocationFilter(const QString& aLocation);
    // The selected cells as tab-separated text with their headers, also put on the clipboard.
    QString CopySelection();
    // Asks for a file and writes the rows shown; the extension (.csv, .json, .xlsx) says how.
    void Export();
    void ExportTo(const QString& aPath);

    TResultItemModel* Model() const { return FModel; }
    TResultFilterModel* Proxy() const { return FProxy; }
    TRiskItemModel* RiskModel() const { return FRiskModel; }
    TResultFilterModel* RiskProxy() const { return FRiskProxy; }
    // The matrix of the rows shown, with its summary.
    TRiskMatrix ShownMatrix() const;
    // What the RACs are compared with: the global values, or the percentile (1-100) of the years' values.
    TPecBasis Basis() const;
    void SetBasis(double aPercentile);
    Ui::TfrmResults* Form() const { return FUi.get(); }
    // The source rows shown, in the order shown.
    QVector<TResultRow> ShownRows() const;
    // Per run with mitigation variants among the rows and substance, the least restrictive
    // combination that passes every RAC, or that none does (one line each; empty without variants).
    QString MitigationRanking() const;

signals:
    void RowsShown();

private:
    void StatusesChecked(TOutdatedCheck* aCheck, int aReload);
    void ReadSummaries(int aReload);
    void ShowRows(QVector<TResultRow> aRows);
    void FillFilters();
    void ApplyFilters();
    void UpdateCount();
    void Judge();
    void ShowMitigationRanking(const TRiskMatrix& aMatrix);
    bool RiskShown() const;
    QString CopyRiskSelection();
    void Guarded(const std::function<void()>& aAction);

    std::unique_ptr<Ui::TfrmResults> FUi;
    int FProjectID;
    QString FProjectCaption;
    QList<int> FSelectedRunIDs;
    QString FExportFolder;
    TResultItemModel* FModel;
    TResultFilterModel* FProxy;
    TRiskItemModel* FRiskModel;
    TResultFilterModel* FRiskProxy;
    QVector<TRac> FRacs;
    class QLabel* FMitigationRanking = nullptr;
    // which Reload the rows read off the window thread belong to
    int FReload = 0;
    bool FReading = false;
    // the runs of the last Reload while their statuses are checked, and what the check told so far
    QVector<TResultRun> FPendingRuns;
    QHash<int, QString> FStatuses;
    QPointer<TOutdatedCheck> FCheck;
};
