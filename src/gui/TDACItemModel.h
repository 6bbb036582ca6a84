#pragma once

#include "TDACDatabaseClass.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <functional>
#include <vector>

// How a grid column sorts when its header is clicked.
enum class TSortStyle { Text, Number, None };

// A grid of the rows of a collection, read on demand: column 0 holds each
// row's identifier, the other columns the texts the window's fill callback
// gives for a row. Nothing copies every cell; a row's texts are fetched when
// the view asks for them and kept until the row changes. An empty collection
// shows one row with "<not available>" (or "<filling...>" while filling).
class TDACItemModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using TRowTexts = std::function<QStringList(TDACDatabaseClassItem* aItem)>;
    struct TColumn {
        QString Header;
        int Width = 64;
        Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
        TSortStyle Sort = TSortStyle::Text;
    };
    enum class TMode { Empty, Filling, Rows };

    explicit TDACItemModel(QObject* aParent = nullptr);

    void SetCollection(TDACDatabaseClass* aCollection);
    TDACDatabaseClass* Collection() const { return FCollection; }
    void SetRowTexts(TRowTexts aRowTexts);
    // The background of a cell by its column and text; an invalid colour leaves the view's own.
    using TCellBackground = std::function<QColor(int aColumn, const QString& aText)>;
    void SetCellBackground(TCellBackground aBackground) { FCellBackground = std::move(aBackground); }
    bool HasRowTexts() const { return static_cast<bool>(FRowTexts); }
    // Appends a column after the identifier column; answers its index.
    int AddColumn(const TColumn& aColumn);
    const TColumn& Column(int aIndex) const { return FColumns.at(aIndex); }

    TMode Mode() const { return FMode; }
    void ShowEmpty();
    void ShowFilling();
    // Every row of the collection, in collection order, sorted again when a sort is active.
    void ShowRows();
    // A row the collection appended at aCollectionIndex.
    void AppendRow(int aCollectionIndex);
    // The row's texts are fetched again.
    void RefreshRow(int aRow);
    void ForgetSort();

    TDACDatabaseClassItem* ItemAt(int aRow) const;
    QString ItemIDAt(int aRow) const;
    int RowOfItemID(const QString& aItemID) const;
    QString Cell(int aRow, int aColumn) const;
    int SortColumn() const { return FSortColumn; }
    Qt::SortOrder SortOrder() const { return FSortOrder; }

    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& aIndex, int aRole = Qt::DisplayRole) const override;
    QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& aIndex) const override;
    void sort(int aColumn, Qt::SortOrder aOrder = Qt::AscendingOrder) override;

    static QString NotAvailableText() { return QStringLiteral("<not available>"); }
    static QString FillingText() { return QStringLiteral("<filling...>"); }

private:
    const QStringList& Texts(int aRow) const;
    const QStringList& TextsOf(TDACDatabaseClassItem* aItem) const;
    void SortRows();
    TDACDatabaseClass* FCollection = nullptr;
    TRowTexts FRowTexts;
    TCellBackground FCellBackground;
    QList<TColumn> FColumns;
    TMode FMode = TMode::Empty;
    std::vector<int> FOrder;  // collection index of each row
    int FSortColumn = -1;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
    mutable QHash<const TDACDatabaseClassItem*, QStringList> FTexts;
};
