/*
 * Presents a collection's items as table rows and gives the grid a sorted, filtered view of them.
 * The source model does not read its row count live: ShowRows, AppendRow and the remove and
 * restore pairs set it, and SetCollection and ShowEmpty set it to zero. Row texts and typed sort
 * values come from callbacks and are cached per item pointer. While a removed row's item stays in
 * the collection, FKept makes ItemAt skip it until RestoreRow. The proxy sorts with ValueLess over
 * the source's sort values and filters by case-blind text.
 */
#include "TDACItemModel.h"

#include <QDateTime>
#include <QLocale>

namespace {
// Row texts kept at most; a grid shows a few dozen rows at a time.
constexpr int MaxCachedRows = 4096;

bool IsNumber(const QVariant& aValue)
{
    switch (aValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

bool IsMoment(const QVariant& aValue)
{
    return aValue.typeId() == QMetaType::QDateTime || aValue.typeId() == QMetaType::QDate;
}

QDateTime Moment(const QVariant& aValue)
{
    // A date counts as the start of its day, so it sorts before any later time on that same day.
    return aValue.typeId() == QMetaType::QDate ? aValue.toDate().startOfDay() : aValue.toDateTime();
}
}  // namespace

// --- source model ---

TDACItemModel::TDACItemModel(QObject* aParent) : QAbstractTableModel(aParent) {}

void TDACItemModel::SetCollection(TDACDatabaseClass* aCollection)
{
    // The reset drops the rows and the cached texts; the new collection's rows appear only after
    // ShowRows.
    beginResetModel();
    FCollection = aCollection;
    FRows = 0;
    FCache.clear();
    endResetModel();
}

void TDACItemModel::SetRowTexts(TRowTexts aRowTexts)
{
    FRowTexts = std::move(aRowTexts);
    FCache.clear();
}

void TDACItemModel::SetRowValues(TRowValues aRowValues)
{
    FRowValues = std::move(aRowValues);
    FCache.clear();
}

int TDACItemModel::AddColumn(const TColumn& aColumn)
{
    const int index = FColumns.size();
    beginInsertColumns(QModelIndex(), index, index);
    FColumns << aColumn;
    FCache.clear();
    endInsertColumns();
    return index;
}

void TDACItemModel::ShowEmpty()
{
    beginResetModel();
    FRows = 0;
    FCache.clear();
    endResetModel();
}

void TDACItemModel::ShowRows()
{
    beginResetModel();
    FCache.clear();
    FRows = FCollection && FCollection->IsOpen() ? FCollection->Count() : 0;
    endResetModel();
}

void TDACItemModel::AppendRow(int aCollectionIndex)
{
    // rows are the collection's items in order: an append is the next row
    Q_ASSERT(aCollectionIndex == FRows);
    beginInsertRows(QModelIndex(), FRows, FRows);
    FRows = aCollectionIndex + 1;
    endInsertRows();
}

void TDACItemModel::BeginRemoveRow(int aRow)
{
    Q_ASSERT(aRow >= 0 && aRow < FRows);
    // the item is about to be freed; a later one may get its address
    if (TDACDatabaseClassItem* item = ItemAt(aRow)) FCache.remove(item);
    // FRows still counts the row until EndRemoveRow, so rows keep their items between the two
    // calls.
    FRemoving = aRow;
    beginRemoveRows(QModelIndex(), aRow, aRow);
}

void TDACItemModel::EndRemoveRow(bool aGone)
{
    // A row that is removed but not gone keeps its item in the collection. With items A B C D and
    // row 1 removed this way, FKept is 1, FRows is 3, and rows 0 to 2 show A C D.
    if (!aGone) FKept = FRemoving;
    FRemoving = -1;
    --FRows;
    endRemoveRows();
}

void TDACItemModel::RestoreRow(int aRow)
{
    Q_ASSERT(aRow >= 0 && aRow <= FRows);
    beginInsertRows(QModelIndex(), aRow, aRow);
    // FKept is cleared whatever row comes back, so in that example RestoreRow(1) shows A B C D
    // again.
    FKept = -1;
    ++FRows;
    endInsertRows();
}

void TDACItemModel::RefreshRow(int aRow)
{
    if (aRow < 0 || aRow >= FRows || FColumns.isEmpty()) return;
    FCache.remove(ItemAt(aRow));
    emit dataChanged(index(aRow, 0), index(aRow, columnCount() - 1));
}

TDACDatabaseClassItem* TDACItemModel::ItemAt(int aRow) const
{
    if (aRow < 0 || aRow >= FRows || !FCollection) return nullptr;
    const int index = FKept >= 0 && aRow >= FKept ? aRow + 1 : aRow;
    // An index past the collection's count gives null, so such a row shows empty cells.
    return index < FCollection->Count() ? FCollection->Item(index) : nullptr;
}

QString TDACItemModel::ItemIDAt(int aRow) const
{
    const TDACDatabaseClassItem* item = ItemAt(aRow);
    return item ? item->ItemID() : QString();
}

int TDACItemModel::RowOfItemID(const QString& aItemID) const
{
    for (int row = 0; row < FRows; ++row)
        if (ItemIDAt(row) == aItemID) return row;
    return -1;
}

const TDACItemModel::TCached& TDACItemModel::Cached(int aRow) const
{
    static const TCached none;
    TDACDatabaseClassItem* item = ItemAt(aRow);
    // Rows without an item, or without a texts function, share one empty entry.
    if (!item || !FRowTexts) return none;
    auto it = FCache.constFind(item);
    if (it != FCache.constEnd()) return *it;
    // The cache is not trimmed entry by entry: once it holds 4096 rows, the next new row clears it
    // all and becomes its only entry.
    if (FCache.size() >= MaxCachedRows) FCache.clear();
    return *FCache.insert(item, TCached{FRowTexts(item), {}, false});
}

QString TDACItemModel::Cell(int aRow, int aColumn) const
{
    if (aColumn < 0 || aColumn >= FColumns.size()) return QString();
    return Cached(aRow).Texts.value(aColumn);
}

QVariant TDACItemModel::SortValue(int aRow, int aColumn) const
{
    if (aColumn < 0 || aColumn >= FColumns.size()) return QVariant();
    auto& cached = const_cast<TCached&>(Cached(aRow));
    // Typed values are fetched at most once per cached row, on that row's first sort read.
    if (!cached.HasValues && FRowValues) {
        if (TDACDatabaseClassItem* item = ItemAt(aRow)) cached.Values = FRowValues(item);
        cached.HasValues = true;
    }
    // A typed value wins over the text; columns past the end of the values list fall back to their
    // texts.
    if (aColumn < cached.Values.size()) return cached.Values[aColumn];
    const QString text = cached.Texts.value(aColumn);
    // Blank cells give an invalid value, which ValueLess puts first.
    if (text.trimmed().isEmpty()) return QVariant();
    if (FColumns[aColumn].Sort == TSortStyle::Number) {
        bool ok = false;
        // The C locale reads " 12.5 " (once trimmed) as 12.5, while "1,5" fails and sorts as text.
        const double number = QLocale::c().toDouble(text.trimmed(), &ok);
        if (ok) return number;
    }
    return text;
}

int TDACItemModel::rowCount(const QModelIndex& aParent) const
{
    return aParent.isValid() ? 0 : FRows;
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
    case Qt::EditRole:
    case SortRole: return SortValue(aIndex.row(), aIndex.column());
    case ItemIDRole: return ItemIDAt(aIndex.row());
    case Qt::TextAlignmentRole: return QVariant::fromValue(FColumns[aIndex.column()].Alignment);
    case Qt::BackgroundRole: {
        if (!FCellBackground) return QVariant();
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
    // Row headers count from 1, so section 0 shows 1.
    if (aOrientation == Qt::Vertical && aRole == Qt::DisplayRole && aSection >= 0 && aSection < FRows) return aSection + 1;
    return QVariant();
}

Qt::ItemFlags TDACItemModel::flags(const QModelIndex& aIndex) const
{
    if (!aIndex.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// --- the grid's order and filter ---

TGridProxyModel::TGridProxyModel(TDACItemModel* aSource, QObject* aParent) : QSortFilterProxyModel(aParent), FSource(aSource)
{
    setSourceModel(aSource);
    setSortRole(TDACItemModel::SortRole);
    // a row keeps its place while it is edited; the next sort or filter places it
    setDynamicSortFilter(false);
}

void TGridProxyModel::SetFilterText(const QString& aText)
{
    if (aText == FFilterText) return;
    FFilterText = aText;
    invalidateFilter();
}

void TGridProxyModel::SetColumnHidden(int aColumn, bool aHidden)
{
    // FHidden only narrows which columns the filter searches; a change refilters only while a
    // filter text is set.
    if (aHidden == FHidden.contains(aColumn)) return;
    if (aHidden)
        FHidden.insert(aColumn);
    else
        FHidden.remove(aColumn);
    if (!FFilterText.isEmpty()) invalidateFilter();
}

int TGridProxyModel::SourceRow(int aRow) const
{
    // An out-of-range row gives -1, which the source's ItemAt and ItemIDAt turn into null and an
    // empty ID.
    if (aRow < 0 || aRow >= rowCount()) return -1;
    return mapToSource(index(aRow, 0)).row();
}

int TGridProxyModel::RowOfSource(int aSourceRow) const
{
    // A row that the filter hides, or a model with no columns, gives -1.
    if (aSourceRow < 0 || aSourceRow >= FSource->rowCount() || FSource->columnCount() == 0) return -1;
    const QModelIndex shown = mapFromSource(FSource->index(aSourceRow, 0));
    return shown.isValid() ? shown.row() : -1;
}

TDACDatabaseClassItem* TGridProxyModel::ItemAt(int aRow) const
{
    return FSource->ItemAt(SourceRow(aRow));
}

QString TGridProxyModel::ItemIDAt(int aRow) const
{
    return FSource->ItemIDAt(SourceRow(aRow));
}

int TGridProxyModel::RowOfItemID(const QString& aItemID) const
{
    return RowOfSource(FSource->RowOfItemID(aItemID));
}

QString TGridProxyModel::Cell(int aRow, int aColumn) const
{
    return FSource->Cell(SourceRow(aRow), aColumn);
}

bool TGridProxyModel::ValueLess(const QVariant& aLeft, const QVariant& aRight)
{
    // An invalid value sorts before every valid one, and two invalid values count as equal.
    if (!aRight.isValid()) return false;
    if (!aLeft.isValid()) return true;
    if (IsMoment(aLeft) && IsMoment(aRight)) return Moment(aLeft) < Moment(aRight);
    if (IsNumber(aLeft) && IsNumber(aRight)) return aLeft.toDouble() < aRight.toDouble();
    // numbers and dates before texts in a column that mixes them
    const bool leftTyped = IsNumber(aLeft) || IsMoment(aLeft), rightTyped = IsNumber(aRight) || IsMoment(aRight);
    // A date against a number is typed on both sides, so it falls through to the text comparison.
    if (leftTyped != rightTyped) return leftTyped;
    // case-blind first, also where the user's locale is plain C
    const QString left = aLeft.toString(), right = aRight.toString();
    // Comparing the case-folded texts first puts "apple" before "Banana"; only texts that fold
    // alike, such as "a" and "A", are ordered by the plain comparison.
    const int folded = QString::localeAwareCompare(left.toCaseFolded(), right.toCaseFolded());
    return folded != 0 ? folded < 0 : QString::localeAwareCompare(left, right) < 0;
}

bool TGridProxyModel::lessThan(const QModelIndex& aLeft, const QModelIndex& aRight) const
{
    return ValueLess(FSource->SortValue(aLeft.row(), aLeft.column()), FSource->SortValue(aRight.row(), aRight.column()));
}

bool TGridProxyModel::filterAcceptsRow(int aSourceRow, const QModelIndex& aSourceParent) const
{
    if (FFilterText.isEmpty() || aSourceParent.isValid()) return true;
    const TDACDatabaseClassItem* item = FSource->ItemAt(aSourceRow);
    // An item in the isInserted state is always kept, so the filter never hides a new row.
    if (item && item->ItemState() == isInserted) return true;
    for (int c = 0; c < FSource->columnCount(); ++c)
        if (!FHidden.contains(c) && FSource->Cell(aSourceRow, c).contains(FFilterText, Qt::CaseInsensitive)) return true;
    return false;
}
