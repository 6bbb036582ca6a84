/*
 * Paints a message over a table view as a child of its viewport, sized to the viewport. The
 * constructor parents it to the viewport, follows the viewport's resizes through an event filter
 * and repaints when header sections change. paintEvent asks Text for the message, which is empty
 * once the model has rows, so nothing is drawn then. The NotAvailable text is repeated in every
 * shown column of the first row, while any other text is drawn once across that row.
 */
#include "TEmptyGridText.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>

TEmptyGridText::TEmptyGridText(QTableView* aGrid, TText aText) : QWidget(aGrid->viewport()), FGrid(aGrid), FText(std::move(aText))
{
    setObjectName(QStringLiteral("EmptyGridText"));
    // Mouse events pass through to the viewport beneath, so the overlay does not take clicks from
    // the grid.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(aGrid->viewport()->rect());
    aGrid->viewport()->installEventFilter(this);
    // the columns move under the text when they are resized, moved or scrolled
    connect(aGrid->horizontalHeader(), &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(aGrid->horizontalHeader(), &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    connect(aGrid->horizontalHeader(), &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
    show();
}

QString TEmptyGridText::NotAvailable()
{
    return tr("<not available>");
}

QString TEmptyGridText::Text() const
{
    // No model, a model with rows and a null FText all give an empty text, and paintEvent then
    // draws nothing.
    if (!FGrid->model() || FGrid->model()->rowCount() > 0) return QString();
    return FText ? FText() : QString();
}

bool TEmptyGridText::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aWatched == FGrid->viewport() && aEvent->type() == QEvent::Resize) setGeometry(FGrid->viewport()->rect());
    return QWidget::eventFilter(aWatched, aEvent);
}

void TEmptyGridText::paintEvent(QPaintEvent*)
{
    const QString text = Text();
    if (text.isEmpty()) return;
    QPainter painter(this);
    painter.setPen(palette().color(FGrid->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const QHeaderView* header = FGrid->horizontalHeader();
    const int height = FGrid->verticalHeader()->defaultSectionSize();
    // Any other text is one line across the viewport's width, inset 3 pixels on each side, in the
    // height of one row.
    if (text != NotAvailable()) {
        painter.drawText(QRect(3, 0, width() - 6, height), Qt::AlignLeft | Qt::AlignVCenter, text);
        return;
    }
    // the empty collection's row: the text in every shown column
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c)) continue;
        // sectionViewportPosition follows horizontal scrolling, so each cell stays under its
        // column when the grid is scrolled.
        const QRect cell(header->sectionViewportPosition(c), 0, header->sectionSize(c), height);
        painter.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}
