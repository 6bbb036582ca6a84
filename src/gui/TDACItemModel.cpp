#include "TDACItemModel.h"

#include "NullValues.h"

#include <QLocale>
#include <algorithm>
#include <limits>
#include <numeric>

namespace {
// Row texts kept at most; a grid shows a few dozen rows at a time.
constexpr int MaxCachedRows = 4096;
}  // namespace

TDACItemModel::TDACItemModel(QObject* aParent) : QAbstractTableModel(aParent)
{
    FColumns << TColumn{QStringLiteral("ItemID"), 1, Qt::AlignLeft | Qt::AlignVCenter, TSortStyle::Text};
}

void TDACItemModel::SetCollection(TDACDatabaseClass* aCollection)
{
    beginResetModel();
    FCollection = aCollection;
    FMode = TMode::Empty;
    FOrder.clear();
    FTexts.clear();
    endResetModel();
}

void TDACItemModel::SetRowTexts(TRowTexts aRowTexts)
{
    FRowTexts = std::move(aRowTexts);
    FTexts.clear();
}

int TDACItemModel::AddColumn(const TColumn& aColumn)
{
    const int index = FColumns.size();
    beginInsertColumns(QModelIndex(), index, index);
    FColumns << aColumn;
    FTexts.clear();
    endInsertColumns();
    return index;
}

void TDACItemModel::ShowEmpty()
{
    beginResetModel();
    FMode = TMode::Empty;
    FOrder.clear();
    FTexts.clear();
    endResetModel();
}

void TDACItemModel::ShowFilling()
{
    beginResetModel();
    FMode = TMode::Filling;
    FOrder.clear();
    FTexts.clear();
    endResetModel();
}

void TDACItemModel::ShowRows()
{
    beginResetModel();
    FMode = TMode::Rows;
    FTexts.clear();
    FOrder.resize(FCollection && FCollection->IsOpen() ? static_cast<size_t>(FCollection->Count()) : 0);
    std::iota(FOrder.begin(), FOrder.end(), 0);
    if (FOrder.empty()) FMode = TMode::Empty;
    else if (FSortColumn >= 0) SortRows();
    endResetModel();
}

void TDACItemModel::AppendRow(int aCollectionIndex)
{
    if (FMode != TMode::Rows) {
        // the empty row makes way for the first real one
        beginResetModel();
        FMode = TMode::Rows;
        FOrder.assign(1, aCollectionIndex);
        endResetModel();
        return;
    }
    const int row = static_cast<int>(FOrder.size());
    beginInsertRows(QModelIndex(), row, row);
    FOrder.push_back(aCollectionIndex);
    endInsertRows();
}

void TDACItemModel::RefreshRow(int aRow)
{
    if (aRow < 0 || aRow >= rowCount()) return;
    if (TDACDatabaseClassItem* item = ItemAt(aRow)) FTexts.remove(item);
    emit dataChanged(index(aRow, 0), index(aRow, columnCount() - 1));
}

void TDACItemModel::ForgetSort()
{
    FSortColumn = -1;
}

TDACDatabaseClassItem* TDACItemModel::ItemAt(int aRow) const
{
    if (FMode != TMode::Rows || aRow < 0 || aRow >= static_cast<int>(FOrder.size())) return nullptr;
    return FCollection->Item(FOrder[static_cast<size_t>(aRow)]);
}

QString TDACItemModel::ItemIDAt(int aRow) const
{
    const TDACDatabaseClassItem* item = ItemAt(aRow);
    return item ? item->ItemID() : QString();
}

int TDACItemModel::RowOfItemID(const QString& aItemID) const
{
    for (int row = 0; row < static_cast<int>(FOrder.size()) && FMode == TMode::Rows; ++row)
        if (ItemAt(row)->ItemID() == aItemID) return row;
    return -1;
}

const QStringList& TDACItemModel::Texts(int aRow) const
{
    return TextsOf(ItemAt(aRow));
}

const QStringList& TDACItemModel::TextsOf(TDACDatabaseClassItem* aItem) const
{
    static const QStringList none;
    TDACDatabaseClassItem* item = aItem;
    if (!item || !FRowTexts) return none;
    auto it = FTexts.constFind(item);
    if (it != FTexts.constEnd()) return *it;
    if (FTexts.size() >= MaxCachedRows) FTexts.clear();
    return *FTexts.insert(item, FRowTexts(item));
}

QString TDACItemModel::Cell(int aRow, int aColumn) const
{
    if (aColumn < 0 || aColumn >= FColumns.size() || aRow < 0 || aRow >= rowCount()) return QString();
    if (FMode != TMode::Rows) return aColumn == 0 ? QString() : FMode == TMode::Filling ? FillingText() : NotAvailableText();
    if (aColumn == 0) return ItemIDAt(aRow);
    return Texts(aRow).value(aColumn - 1);
}

int TDACItemModel::rowCount(const QModelIndex& aParent) const
{
    if (aParent.isValid()) return 0;
    return FMode == TMode::Rows ? static_cast<int>(FOrder.size()) : 1;
}

int TDACItemModel::columnCount(const QModelIndex& aParent) const
{
    return aParent.isValid() ? 0 : FColumns.size();
}

QVariant TDACItemModel::data(const QModelIndex& aIndex, int aRole) const
{
    if (!checkIndex(aIndex, CheckIndexOption::IndexIsValid)) return QVariant();
    switch (aRole) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return Cell(aIndex.row(), aIndex.column());
    case Qt::TextAlignmentRole: return QVariant::fromValue(FColumns[aIndex.column()].Alignment);
    case Qt::BackgroundRole: {
        if (!FCellBackground || FMode != TMode::Rows) return QVariant();
        const QColor colour = FCellBackground(aIndex.column(), Cell(aIndex.row(), aIndex.column()));
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    default: return QVariant();
    }
}

QVariant TDACItemModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const
{
    if (aOrientation == Qt::Horizontal && aSection >= 0 && aSection < FColumns.size()) {
        if (aRole == Qt::DisplayRole) return FColumns[aSection].Header;
        if (aRole == Qt::TextAlignmentRole) return QVariant::fromValue(FColumns[aSection].Alignment);
    }
    if (aOrientation == Qt::Vertical && aRole == Qt::DisplayRole && aSection >= 0 && aSection < rowCount()) return aSection + 1;
    return QVariant();
}

Qt::ItemFlags TDACItemModel::flags(const QModelIndex& aIndex) const
{
    if (!aIndex.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void TDACItemModel::sort(int aColumn, Qt::SortOrder aOrder)
{
    if (aColumn < 0 || aColumn >= FColumns.size() || FColumns[aColumn].Sort == TSortStyle::None) return;
    FSortColumn = aColumn;
    FSortOrder = aOrder;
    if (FMode != TMode::Rows) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<TDACDatabaseClassItem*> items;
    for (const QModelIndex& i : before) items << ItemAt(i.row());
    SortRows();
    QModelIndexList after;
    for (int k = 0; k < before.size(); ++k) {
        const int row = items[k] ? RowOfItemID(items[k]->ItemID()) : -1;
        after << (row < 0 ? QModelIndex() : index(row, before[k].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TDACItemModel::SortRows()
{
    const int column = FSortColumn;
    const TSortStyle style = FColumns[column].Sort;
    // each row's key once, not per comparison
    std::vector<QString> texts(FCollection->Count());
    std::vector<double> numbers(FCollection->Count());
    for (int index : FOrder) {
        TDACDatabaseClassItem* item = FCollection->Item(index);
        QString text = column == 0 ? item->ItemID() : TextsOf(item).value(column - 1);
        bool ok = false;
        numbers[static_cast<size_t>(index)] = style == TSortStyle::Number ? QLocale::c().toDouble(text.trimmed(), &ok) : 0;
        if (style == TSortStyle::Number && !ok) numbers[static_cast<size_t>(index)] = -std::numeric_limits<double>::infinity();
        texts[static_cast<size_t>(index)] = std::move(text);
    }
    const bool asc = FSortOrder == Qt::AscendingOrder;
    std::stable_sort(FOrder.begin(), FOrder.end(), [&](int a, int b) {
        const size_t x = static_cast<size_t>(asc ? a : b), y = static_cast<size_t>(asc ? b : a);
        if (style == TSortStyle::Number) return numbers[x] < numbers[y];
        return QString::localeAwareCompare(texts[x], texts[y]) < 0;
    });
}
