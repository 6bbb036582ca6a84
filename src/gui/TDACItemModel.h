#pragma once

#include "TDACDatabaseClass.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QVariantList>
#include <functional>

// How a grid column sorts when its header is clicked, when the row gives no typed value of its own.
enum class TSortStyle { Text, Number, None };

// The rows of a collection, in collection order, read on demand: each row's
// texts (and typed values) come from the window's callbacks when the view asks
// for them and are kept until the row changes. Row r is the collection's item
// r. An empty collection has no rows.
class TDACItemModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TRole {
        // the value the column sorts by: QDateTime, double, qlonglong or text; invalid when empty
        SortRole = Qt::UserRole + 1,
        // the row's ItemID
        ItemIDRole,
    };
    using TRowTexts = std::function<QStringList(TDACDatabaseClassItem* aItem)>;
    // The typed value of each column; a missing or text entry falls back to the column's sort style.
    using TRowValues = std::function<QVariantList(TDACDatabaseClassItem* aItem)>;
    struct TColumn {
        QString Header;
        int Width = 64;
        Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
        TSortStyle Sort = TSortStyle::Text;
    };

    explicit TDACItemModel(QObject* aParent = nullptr);

    void SetCollection(TDACDatabaseClass* aCollection);
    TDACDatabaseClass* Collection() const { return FCollection; }
    void SetRowTexts(TRowTexts aRowTexts);
    void SetRowValues(TRowValues aRowValues);
    // The background of a cell by its column and text; an invalid colour leaves the view's own.
    using TCellBackground = std::function<QColor(int aColumn, const QString& aText)>;
    void SetCellBackground(TCellBackground aBackground) { FCellBackground = std::move(aBackground); }
    bool HasRowTexts() const { return static_cast<bool>(FRowTexts); }
    // Appends a column; answers its index.
    int AddColumn(const TColumn& aColumn);
    const TColumn& Column(int aIndex) const { return FColumns.at(aIndex); }

    // No rows.
    void ShowEmpty();
    // Every row of the collection.
    void ShowRows();
    // The collection appended its item aCollectionIndex (the last one).
    void AppendRow(int aCollectionIndex);
    // The collection is about to lose item aRow; EndRemoveRow after it did.
    void BeginRemoveRow(int aRow);
    // aGone false: the collection kept the item after all (a delete that failed); RestoreRow
    // brings its row back.
    void EndRemoveRow(bool aGone = true);
    void RestoreRow(int aRow);
    // The row's texts are fetched again.
    void RefreshRow(int aRow);
    // The item's texts are dropped before it is freed.
    void Forget(const TDACDatabaseClassItem* aItem) { FCache.remove(aItem); }

    TDACDatabaseClassItem* ItemAt(int aRow) const;
    QString ItemIDAt(int aRow) const;
    int RowOfItemID(const QString& aItemID) const;
    QString Cell(int aRow, int aColumn) const;
    QVariant SortValue(int aRow, int aColumn) const;

    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& aIndex, int aRole = Qt::DisplayRole) const override;
    QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& aIndex) const override;

private:
    struct TCached {
        QStringList Texts;
        QVariantList Values;
        bool HasValues = false;  // fetched when a sort or an editor asks, not for painting
    };
    const TCached& Cached(int aRow) const;
    TDACDatabaseClass* FCollection = nullptr;
    TRowTexts FRowTexts;
    TRowValues FRowValues;
    TCellBackground FCellBackground;
    QList<TColumn> FColumns;
    int FRows = 0;
    int FRemoving = -1;
    int FKept = -1;  // a collection item whose row is out of the grid for a moment
    mutable QHash<const TDACDatabaseClassItem*, TCached> FCache;
};

// The rows of a TDACItemModel as the grid shows them: sorted by the typed
// values of a column (empty values first), and only those with the filter
// text in one of their visible columns. A row the user is inserting is always
// shown. Rows are counted from 0 in shown order.
class TGridProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TGridProxyModel(TDACItemModel* aSource, QObject* aParent = nullptr);

    TDACItemModel* Source() const { return FSource; }
    const TDACItemModel::TColumn& Column(int aIndex) const { return FSource->Column(aIndex); }

    // Case-blind text searched in the visible columns; empty shows every row.
    void SetFilterText(const QString& aText);
    QString FilterText() const { return FFilterText; }
    void SetColumnHidden(int aColumn, bool aHidden);
    bool IsColumnHidden(int aColumn) const { return FHidden.contains(aColumn); }

    TDACDatabaseClassItem* ItemAt(int aRow) const;
    QString ItemIDAt(int aRow) const;
    int RowOfItemID(const QString& aItemID) const;
    QString Cell(int aRow, int aColumn) const;
    int SourceRow(int aRow) const;
    int RowOfSource(int aSourceRow) const;
    int SortColumn() const { return sortColumn(); }
    Qt::SortOrder SortOrder() const { return sortOrder(); }

    // Empty values before all others; numbers and dates by value; texts case-blind in the user's language's order.
    static bool ValueLess(const QVariant& aLeft, const QVariant& aRight);

protected:
    bool lessThan(const QModelIndex& aLeft, const QModelIndex& aRight) const override;
    bool filterAcceptsRow(int aSourceRow, const QModelIndex& aSourceParent) const override;

private:
    TDACItemModel* FSource;
    QString FFilterText;
    QSet<int> FHidden;
};
