/*
 * Shows several graph windows as pages of one resizable top-level window, with a list of their
 * captions beside them; choosing a row shows the page of the same index. AddGraph appends one page
 * and one row together, so row i and page i belong to the same graph, which Graph, CurrentGraph
 * and SetCurrentGraph rely on. Closing deletes the book and its pages, and TWindowPlacement keeps
 * its size and place.
 */
#include "TfrmGraphBook.h"

#include "TWindowPlacement.h"
#include "TfrmGraph01.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>

TfrmGraphBook::TfrmGraphBook(QWidget* aOwner, const QString& aCaption) : QDialog(aOwner)
{
    setObjectName(QStringLiteral("frmGraphBook"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setWindowTitle(aCaption);

    FSplitter = new QSplitter(Qt::Horizontal, this);
    FlstGraphs = new QListWidget(FSplitter);
    FlstGraphs->setObjectName(QStringLiteral("lstGraphs"));
    FlstGraphs->setToolTip(tr("The graphs of this request: choose one to show it"));
    FlstGraphs->setUniformItemSizes(true);
    FlstGraphs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FlstGraphs->setMinimumWidth(fontMetrics().averageCharWidth() * 16);
    FPages = new QStackedWidget(FSplitter);
    FPages->setObjectName(QStringLiteral("pgsGraphs"));
    FSplitter->addWidget(FlstGraphs);
    FSplitter->addWidget(FPages);
    // The list keeps its width as the window grows; the pages take all extra width, and neither
    // side can be collapsed away.
    FSplitter->setStretchFactor(0, 0);
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setChildrenCollapsible(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FSplitter);
    connect(FlstGraphs, &QListWidget::currentRowChanged, FPages, &QStackedWidget::setCurrentIndex);

    // the chart's designed size beside a list of readable titles, within the screen
    QSize wanted(fontMetrics().averageCharWidth() * 32 + 794, 458 + 60);
    // Example: with an average character width of 7 the wish is 1018 by 518; a 1280 by 720
    // available area bounds it to 1152 by 648, so it stays.
    if (const QScreen* s = aOwner ? aOwner->screen() : QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(s->availableGeometry().size() * 9 / 10);
    resize(wanted);
    FPlacement = TWindowPlacement::Attach(this, QStringLiteral("TfrmGraphBook"));
}

bool TfrmGraphBook::OpenedAtStoredPlace() const
{
    return FPlacement->PlaceRestored();
}

void TfrmGraphBook::AddGraph(TfrmGraph01* aGraph, const QString& aCaption)
{
    // a page, not a window of its own
    aGraph->setWindowFlags(Qt::Widget);
    aGraph->setSizeGripEnabled(false);
    FPages->addWidget(aGraph);
    auto* item = new QListWidgetItem(aCaption, FlstGraphs);
    // every caption whole, unless one is very long (its tooltip has it whole)
    const int wanted = FlstGraphs->fontMetrics().horizontalAdvance(aCaption) + 2 * FlstGraphs->frameWidth() + 16;
    // The minimum only grows: caption width plus frames plus 16, capped at 40 average characters.
    // Example: a 7-pixel average caps at 280, so a 300-pixel caption with a 1-pixel frame asks 318
    // and gets 280.
    FlstGraphs->setMinimumWidth(qMax(FlstGraphs->minimumWidth(), qMin(wanted, fontMetrics().averageCharWidth() * 40)));
    item->setToolTip(aGraph->Title());
    // Selecting the first row shows its page through the row-to-page connection.
    if (FlstGraphs->count() == 1) FlstGraphs->setCurrentRow(0);
}

int TfrmGraphBook::GraphCount() const
{
    return FPages->count();
}

TfrmGraph01* TfrmGraphBook::Graph(int aIndex) const
{
    // Null for an index with no page, or for a page that is no TfrmGraph01.
    return qobject_cast<TfrmGraph01*>(FPages->widget(aIndex));
}

TfrmGraph01* TfrmGraphBook::CurrentGraph() const
{
    return qobject_cast<TfrmGraph01*>(FPages->currentWidget());
}

void TfrmGraphBook::SetCurrentGraph(int aIndex)
{
    FlstGraphs->setCurrentRow(aIndex);
}
