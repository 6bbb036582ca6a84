/*
 * Sets up the QTableView of a grid connector. It binds the view to the proxy model with the
 * connector's own selection model and adds the text shown when no row is there. On the first Init
 * it configures whole-row single selection without in-place editing. It colours the selected row
 * by whether editing is enabled. Columns are added to the item model, and their widths are copied
 * to the grid whenever one is set.
 */
#include "TConnectorGrid.h"

#include "TConnectorSelectionModel.h"
#include "TEmptyGridText.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyledItemDelegate>

namespace {
// Draws cells without the focus rectangle: the whole row is the selection.
class TNoFocusDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override
    {
        QStyleOptionViewItem option(aOption);
        // Clearing State_HasFocus on a copy of the option keeps the cell focus frame from being
        // drawn inside the selected row.
        option.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(aPainter, option, aIndex);
    }
};
}  // namespace

void TConnectorGrid::SetGrid(QTableView* aGrid, TConnectorNavigation* aNavigation)
{
    F.Require(aGrid != nullptr, "SetGrid", "Object not assigned");
    F.Grid = aGrid;
    F.Grid->setModel(&F.Proxy);
    // The view's own selection model is fetched before it is replaced, so that it can be deleted
    // once the new one is set.
    QItemSelectionModel* former = F.Grid->selectionModel();
    F.Selection = new TConnectorSelectionModel(&F.Proxy, aNavigation, F.Owner);
    F.Grid->setSelectionModel(F.Selection);
    // the view no longer refers to the one it made itself
    delete former;
    // The empty-grid text tells an empty model apart from a filter that hides every row.
    FEmptyText = new TEmptyGridText(F.Grid, [this] {
        return F.Model.rowCount() == 0 ? TEmptyGridText::NotAvailable() : TConnectorContext::Tr("No row matches the filter.");
    });
    F.Grid->setEnabled(false);
}

int TConnectorGrid::AddColumn(const QString& aText, int aWidth, Qt::Alignment aAlignment, TSortStyle aSortStyle)
{
    const int index = F.Model.AddColumn({aText, aWidth, aAlignment | Qt::AlignVCenter, aSortStyle});
    // Before SetGrid the width is only stored in the model; Init copies it to the grid later.
    if (F.Grid) F.Grid->setColumnWidth(index, aWidth);
    return index;
}

void TConnectorGrid::Init(const std::function<void(int aColumn)>& aHeaderClicked)
{
    // Init runs once; later calls, including ones with a different aHeaderClicked, are ignored.
    if (FInitialised) return;
    QTableView* grid = F.Grid;
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    grid->setWordWrap(false);
    grid->setItemDelegate(new TNoFocusDelegate(grid));
    grid->horizontalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setMinimumHeight(21);
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setSortIndicatorShown(true);
    grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grid->horizontalHeader()->setHighlightSections(false);
    ApplySelectionColours();
    // InitGridSetter runs after the defaults above, so it can override them, and before the widths
    // are copied, so columns it adds get their widths.
    if (F.InitGridSetter) F.InitGridSetter();
    for (int c = 0; c < F.Model.columnCount(); ++c) grid->setColumnWidth(c, F.Model.Column(c).Width);
    // Header clicks reach aHeaderClicked with the clicked column's index; the connection ends when
    // the header or Owner is destroyed.
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, F.Owner, aHeaderClicked);
    FInitialised = true;
}

void TConnectorGrid::ApplySelectionColours()
{
    if (!F.Grid) return;
    QPalette p = F.Grid->palette();
    const QPalette standard = QApplication::palette();
    const QColor back = F.EnableEditing ? RowSelectColor() : RowSelectDisabledColor();
    // a disabled grid's selected row keeps its text readable, grey as in a read-only edit: the
    // button-face colour on the disabled selection colour would blank the row out
    const QColor text = F.EnableEditing ? standard.color(QPalette::WindowText) : standard.color(QPalette::Dark);
    // All three colour groups get the same colours, so the selected row looks the same when the
    // grid loses focus or is disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Highlight, back);
        p.setColor(g, QPalette::HighlightedText, text);
    }
    F.Grid->setPalette(p);
}

QList<int> TConnectorGrid::VisibleColumns() const
{
    QList<int> columns;
    for (int c = 0; c < F.Model.columnCount(); ++c)
        if (!F.Proxy.IsColumnHidden(c)) columns << c;
    return columns;
}

QString TConnectorGrid::EmptyGridText() const
{
    // Before SetGrid there is no empty-grid text, and a null string is returned.
    return FEmptyText ? FEmptyText->Text() : QString();
}
