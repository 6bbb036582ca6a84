/*
 * Builds a chart window on QCustomPlot and keeps the drawn data in step with the view.
 * AddLineSeries and AddStackedAreaSeries register series that share key vectors where their dates
 * match, each with a check-box legend entry. ScaleAxes then derives the time span and both value
 * scales, and ApplyRanges turns those scales into axis ranges with pixel end offsets. After every
 * layout, UpdateShownPoints decimates each series to the pixel columns of the visible range.
 * TChartTools reaches the window through hooks, and exports call LayOutFor with their own width,
 * which first restores every point. FFollowScale records whether the user has zoomed or dragged
 * away from the scaled view.
 */
#include "TfrmGraph01.h"

#include "OutputTarget.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "TCsvText.h"
#include "TChartTickers.h"
#include "TChartTools.h"
#include "TSeriesDecimation.h"
#include "TfrmGraphOptions.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

const QColor kBackWall(0xEE, 0xEE, 0xEE);
constexpr int kChartTitlePixels = 13;
constexpr int kAxisTitlePixels = 16;
constexpr int kCheckBoxSize = 11;
// Room per date label: an axis rect 550 pixels wide gets 550 / 110 = 5 date ticks, always kept
// within 2..8.
constexpr int kDateLabelPixels = 110;
// Series with at most this many dates are antialiased (AddSeries); an hourly year of 8760 points
// still is.
constexpr int kSmoothedPoints = 20000;
// the pixel columns assumed for a chart not laid out yet
constexpr int kNominalColumns = 1920;

QFont PixelFont(int aPixels, bool aBold = false)
{
    QFont f;
    f.setPixelSize(aPixels);
    f.setBold(aBold);
    return f;
}

// A legend entry with a check box: ticked while its series is shown.
class TCheckLegendItem : public QCPPlottableLegendItem {
public:
    // The left margin leaves room for the check box and 6 pixels of gap; Refresh greys the text at
    // once if the series starts hidden.
    TCheckLegendItem(QCPLegend* aLegend, QCPAbstractPlottable* aPlottable) : QCPPlottableLegendItem(aLegend, aPlottable)
    {
        setMargins(QMargins(kCheckBoxSize + 6, 0, 0, 0));
        Refresh();
    }
    // Only the text colour changes here; the check mark follows visible() at the next draw, so
    // callers must replot afterwards, as SetSeriesVisible does.
    void Refresh() { setTextColor(mPlottable->visible() ? Qt::black : Qt::gray); }
    // the check box lies in the item's margin: a click on it counts as on the item
    double selectTest(const QPointF& aPos, bool aOnlySelectable, QVariant* aDetails = nullptr) const override
    {
        if (aOnlySelectable && !mSelectable) return -1;
        // A value just under the plot's selection tolerance counts as a hit, so any point of the
        // outer rect, the check-box margin included, reaches legendClick.
        if (mOuterRect.contains(aPos.toPoint())) return mParentPlot->selectionTolerance() * 0.99;
        return QCPPlottableLegendItem::selectTest(aPos, aOnlySelectable, aDetails);
    }

protected:
    void draw(QCPPainter* aPainter) override
    {
        QCPPlottableLegendItem::draw(aPainter);
        // a file shows the series, not the switches of the window
        if (mParentPlot->property(kChartExportingProperty).toBool()) return;
        // The box sits 2 pixels inside the item's left edge, in the margin the constructor
        // reserved, centred vertically on the text.
        const QRect box(mOuterRect.left() + 2, mRect.center().y() - kCheckBoxSize / 2, kCheckBoxSize, kCheckBoxSize);
        aPainter->setPen(QPen(Qt::black, 1));
        aPainter->setBrush(Qt::white);
        aPainter->drawRect(box);
        // The tick is two strokes: down from the left to the bottom centre, then up to the top
        // right.
        if (mPlottable->visible()) {
            aPainter->setPen(QPen(Qt::black, 2));
            aPainter->drawLine(QPointF(box.left() + 2, box.center().y()), QPointF(box.center().x(), box.bottom() - 2));
            aPainter->drawLine(QPointF(box.center().x(), box.bottom() - 2), QPointF(box.right() - 2, box.top() + 2));
        }
    }
};

void StyleAxis(QCPAxis* aAxis)
{
    aAxis->grid()->setVisible(false);
    aAxis->setLabelFont(PixelFont(kAxisTitlePixels));
    aAxis->setTickLength(0, 6);
    aAxis->setSubTickLength(0, 4);
    aAxis->setTickPen(QPen(Qt::black, 2));
    aAxis->setSubTickPen(QPen(Qt::black, 1));
}

// A frame line of the back wall without ticks or labels.
void FrameAxis(QCPAxis* aAxis)
{
    aAxis->setVisible(true);
    aAxis->grid()->setVisible(false);
    aAxis->setTicks(false);
    aAxis->setTickLabels(false);
}

// The unit of an axis caption: the text in its last brackets, "m³.h⁻¹" of "Discharge (m³.h⁻¹)".
QString UnitOf(const QString& aCaption)
{
    const qsizetype close = aCaption.lastIndexOf(QLatin1Char(')'));
    const qsizetype open = close < 0 ? -1 : aCaption.lastIndexOf(QLatin1Char('('), close);
    // With no ')' or no '(' before the last ')', the unit is empty; CsvBytes then writes the
    // series name alone.
    return open < 0 ? QString() : aCaption.mid(open + 1, close - open - 1).trimmed();
}

// aText broken at blanks into lines no wider than aWidth pixels in aFont (a word wider than that keeps its own line).
QString WrappedText(const QString& aText, const QFont& aFont, int aWidth)
{
    const QFontMetrics metrics(aFont);
    // Text that fits comes back unchanged, as does any text when the width is not positive, which
    // happens before the chart is laid out.
    if (aWidth <= 0 || metrics.horizontalAdvance(aText) <= aWidth) return aText;
    QStringList lines;
    QString line;
    for (const QString& word : aText.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // The first word of a line is always placed, even when it alone is too wide.
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > aWidth) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty()) lines << line;
    return lines.join(QLatin1Char('\n'));
}

QString DateText(TDateTime aDate)
{
    // Rounding to 1/1440 of a day, the minute, lets a value stored a fraction short of midnight
    // print as a plain date instead of 23:59.
    const QDateTime t = DateTimeToQDateTime(std::round(aDate * 1440.0) / 1440.0);
    return t.toString(t.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yyyy hh:mm"));
}

}  // namespace

TfrmGraph01::TfrmGraph01(QWidget* aOwner) : QDialog(aOwner)
{
    setObjectName(QStringLiteral("frmGraph01"));
    // The window deletes itself when closed, so holders must keep it through a guarded pointer
    // such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    FChart1 = new QCustomPlot(this);
    FChart1->setObjectName(QStringLiteral("Chart1"));
    FbtnEditGraph = new QPushButton(tr("graph options..."), this);
    FbtnEditGraph->setObjectName(QStringLiteral("btnEditGraph"));
    FbtnEditGraph->setToolTip(tr("graph settings, print and export function"));
    connect(FbtnEditGraph, &QPushButton::clicked, this, &TfrmGraph01::btnEditGraphClick);

    // The hooks let TChartTools reset the view, get CSV bytes, the file name (falling back to
    // "chart"), the title and a layout for an export width, without depending on this class.
    TChartToolsHooks hooks;
    hooks.ResetView = [this] { ResetView(); };
    hooks.CsvBytes = [this] { return CsvBytes(); };
    hooks.BaseName = [this] { return FExportBaseName.isEmpty() ? QStringLiteral("chart") : FExportBaseName; };
    hooks.Title = [this] { return FTitle; };
    hooks.LayOutFor = [this](int aWidth) { LayOutFor(aWidth); };
    FTools = new TChartTools(FChart1, this, hooks);
    FtbChart = FTools->CreateToolBar(this);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 0, 6, 6);
    buttons->addStretch();
    buttons->addWidget(FbtnEditGraph);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FtbChart);
    layout->addWidget(FChart1, 1);
    layout->addLayout(buttons);
    resize(794, 458);
    move(619, 236);

    // title above, the legend below the chart so that it covers no data
    QCPAxisRect* rect = FChart1->axisRect();
    QCPLayoutGrid* main = FChart1->plotLayout();
    // The axis rect is taken out and put back as row 1, below the title; simplify drops the empty
    // row that taking it leaves behind.
    main->take(rect);
    main->simplify();
    auto* title = new QCPTextElement(FChart1, QString(), PixelFont(kChartTitlePixels, true));
    title->setObjectName(QStringLiteral("ChartTitle"));
    title->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter);
    title->setMargins(QMargins(10, 6, 10, 0));
    main->addElement(0, 0, title);
    main->addElement(1, 0, rect);
    // The legend moves out of the axis rect's inset layout into row 2, below the plot.
    rect->insetLayout()->take(FChart1->legend);
    main->addElement(2, 0, FChart1->legend);
    // Near-zero stretch for the title and legend rows gives almost all of the height to the axis
    // rect.
    main->setRowStretchFactor(0, 0.001);
    main->setRowStretchFactor(2, 0.001);
    FChart1->legend->setAutoMargins(QCP::msNone);
    FChart1->legend->setMargins(QMargins(10, 4, 10, 6));
    FChart1->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    // Resize events of the chart rewrap the title and recount the legend columns (eventFilter).
    FChart1->installEventFilter(this);
    FChart1->legend->setVisible(true);
    FChart1->legend->setBrush(kBackWall);
    FChart1->legend->setFont(PixelFont(12));
    // Only AddSeries puts entries into the legend, as check-box items; the zero lines never get
    // one.
    FChart1->setAutoAddPlottableToLegend(false);

    rect->setBackground(QBrush(kBackWall));
    StyleAxis(FChart1->xAxis);
    StyleAxis(FChart1->yAxis);
    StyleAxis(FChart1->yAxis2);
    FrameAxis(FChart1->xAxis2);
    // The right axis shows only a frame line until a right-axis series turns its ticks and labels
    // on in AddSeries.
    FrameAxis(FChart1->yAxis2);
    FChart1->xAxis->setLabel(tr("Time (d)"));
    FChart1->xAxis->setTicker(QSharedPointer<TDateAxisTicker>::create());
    FLeftTicker = QSharedPointer<TValueAxisTicker>::create();
    FRightTicker = QSharedPointer<TValueAxisTicker>::create();
    FChart1->yAxis->setTicker(FLeftTicker);
    FChart1->yAxis2->setTicker(FRightTicker);

    FChart1->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    FChart1->setNoAntialiasingOnDrag(true);
    rect->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    rect->setRangeZoom(Qt::Horizontal);
    // Dragging moves the time axis and both value axes together; zooming acts on the axes that the
    // wheel handler's orientation selects.
    rect->setRangeDragAxes({FChart1->xAxis}, {FChart1->yAxis, FChart1->yAxis2});
    rect->setRangeZoomAxes({FChart1->xAxis}, {FChart1->yAxis, FChart1->yAxis2});
    connect(FChart1, &QCustomPlot::mouseWheel, this,
            [rect](QWheelEvent* e) { rect->setRangeZoom(e->modifiers() & Qt::ControlModifier ? Qt::Vertical : Qt::Horizontal); });
    connect(FChart1, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent* e) {
        // A double click outside the axis rect, on a legend or a title, leaves the view alone.
        if (FChart1->axisRect()->rect().contains(e->position().toPoint())) ResetView();
    });
    connect(FChart1, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) {
        // No tooltip while a button is held, that is, while dragging.
        if (e->buttons() != Qt::NoButton) return;
        const QString text = ToolTipTextAt(e->position());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(e->globalPosition().toPoint(), text, FChart1);
    });
    connect(FChart1, &QCustomPlot::legendClick, this, [this](QCPLegend*, QCPAbstractLegendItem* aItem, QMouseEvent*) {
        auto* item = dynamic_cast<QCPPlottableLegendItem*>(aItem);
        if (!item) return;
        // Zero lines have no legend item, so a click only ever toggles a series in FSeries.
        for (int i = 0; i < SeriesCount(); ++i)
            if (FSeries[i].Graph == item->plottable()) SetSeriesVisible(i, !FSeries[i].Graph->visible());
    });
    for (QCPAxis* axis : {FChart1->xAxis, FChart1->yAxis, FChart1->yAxis2})
        connect(axis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, &TfrmGraph01::UserChangedRange);
    // the end offsets are pixels: they follow the size of the chart
    connect(FChart1, &QCustomPlot::afterLayout, this, [this] {
        // The end offsets depend on the axis height in pixels, so a followed view is applied again
        // at each new size; the points shown then follow the new width.
        if (FScaled && FFollowScale) ApplyRanges();
        UpdateShownPoints();
        // as many dates as fit side by side
        const int dates = qBound(2, FChart1->axisRect()->width() / kDateLabelPixels, 8);
        // The tick count and replot change only when the count differs, so the queued replot's own
        // layout ends the cycle.
        if (FChart1->xAxis->ticker()->tickCount() != dates) {
            FChart1->xAxis->ticker()->setTickCount(dates);
            FChart1->replot(QCustomPlot::rpQueuedReplot);
        }
    });
}

TfrmGraph01::~TfrmGraph01()
{
    // the chart's last resizes come while it is taken apart
    FChart1->removeEventFilter(this);
}

void TfrmGraph01::reject()
{
    if (isWindow()) QDialog::reject();
}

bool TfrmGraph01::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aWatched == FChart1 && aEvent->type() == QEvent::Resize) {
        // The width comes from the event; the title is wrapped 20 pixels narrower for its left and
        // right margins of 10.
        UpdateLegendColumns(static_cast<QResizeEvent*>(aEvent)->size().width());
        if (auto* title = qobject_cast<QCPTextElement*>(FChart1->plotLayout()->element(0, 0)))
            title->setText(WrappedText(FTitle, title->font(), static_cast<QResizeEvent*>(aEvent)->size().width() - 20));
    }
    return QDialog::eventFilter(aWatched, aEvent);
}

void TfrmGraph01::LayOutFor(int aWidth)
{
    // A width of 0 or less means the on-screen chart; a positive width is an export drawing of
    // that size.
    const bool screen = aWidth <= 0;
    const int width = screen ? FChart1->width() : aWidth;
    // Exports draw every point; ShowAllPoints clears FShown, so the next on-screen layout
    // decimates again.
    if (!screen) ShowAllPoints();
    UpdateLegendColumns(width);
    if (auto* title = qobject_cast<QCPTextElement*>(FChart1->plotLayout()->element(0, 0)))
        title->setText(WrappedText(FTitle, title->font(), width - 20));
    if (screen) {
        // the next layout counts the date labels of the screen again
        FChart1->replot(QCustomPlot::rpQueuedReplot);
        return;
    }
    // the drawing lays itself out only as it is drawn: its date labels are counted here, from the room the axes take now
    const int axes = FChart1->width() - FChart1->axisRect()->width();
    FChart1->xAxis->ticker()->setTickCount(qBound(2, (width - axes) / kDateLabelPixels, 8));
}

void TfrmGraph01::UpdateLegendColumns(int aChartWidth)
{
    QCPLegend* legend = FChart1->legend;
    // Starting at 1 keeps the division below from dividing by zero on an empty legend.
    int widest = 1;
    // a wrapped legend's grid may hold empty cells
    for (int i = 0; i < legend->itemCount(); ++i)
        if (QCPAbstractLegendItem* item = legend->item(i)) widest = qMax(widest, item->minimumOuterSizeHint().width());
    // Example: chart 800, widest item 150 and a spacing of 8 give 780 / 158 = 4 columns, never
    // more than there are items and never fewer than 1.
    const int columns = qBound(1, (aChartWidth - 20) / (widest + legend->columnSpacing()), qMax(1, legend->itemCount()));
    if (columns == legend->wrap()) return;
    legend->setWrap(columns);
    // Passing true re-lays the existing items into the new wrap, not only those added later.
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst, true);
}

void TfrmGraph01::SetTitle(const QString& aTitle)
{
    FTitle = aTitle;
    setWindowTitle(aTitle);
    // Wraps at the chart's current width; before its first layout the width may be small, and the
    // next resize wraps the title again.
    if (auto* title = qobject_cast<QCPTextElement*>(FChart1->plotLayout()->element(0, 0)))
        title->setText(WrappedText(aTitle, title->font(), FChart1->width() - 20));
    Redraw();
}

void TfrmGraph01::SetLeftAxisCaption(const QString& aCaption)
{
    FChart1->yAxis->setLabel(aCaption);
}

void TfrmGraph01::SetRightAxisCaption(const QString& aCaption)
{
    FChart1->yAxis2->setLabel(aCaption);
}

bool TfrmGraph01::UsesRightAxis() const
{
    // Zero lines are not in FSeries, so they never count here.
    return std::any_of(FSeries.begin(), FSeries.end(), [](const TSeries& s) { return s.RightAxis; });
}

void TfrmGraph01::AddLineSeries(const QString& aTitle, QRgb aColour, const TSeriesValues& aValues, bool aRightAxis)
{
    AddSeries(aTitle, aColour, aValues, aValues.Values, aRightAxis, false);
}

void TfrmGraph01::AddStackedAreaSeries(const QString& aTitle, QRgb aColour, const TSeriesValues& aValues)
{
    const TSeries* below = nullptr;
    for (const TSeries& s : FSeries)
        if (s.Graph->channelFillGraph() || s.Graph->brush().style() != Qt::NoBrush) below = &s;
    QVector<double> drawn = aValues.Values;
    if (below) {
        KAVELO_ASSERT(below->Drawn.size() == drawn.size(), "stacked series of different lengths");
        // Stacked drawn values are running sums: areas of 2 then 3 at one date draw the second at
        // 5, filled down to the first at 2.
        for (int i = 0; i < drawn.size(); ++i) drawn[i] += below->Drawn[i];
    }
    QCPGraph* belowGraph = below ? below->Graph : nullptr;
    AddSeries(aTitle, aColour, aValues, std::move(drawn), false, true);
    // The fill runs between this graph and the one below; the first area has none and fills down
    // to 0 on its axis.
    FSeries.back().Graph->setChannelFillGraph(belowGraph);
}

void TfrmGraph01::AddSeries(const QString& aTitle, QRgb aColour, const TSeriesValues& aValues, QVector<double> aDrawn, bool aRightAxis,
                            bool aArea)
{
    QCPAxis* valueAxis = aRightAxis ? FChart1->yAxis2 : FChart1->yAxis;
    QCPGraph* graph = FChart1->addGraph(FChart1->xAxis, valueAxis);
    graph->setName(aTitle);
    // smoothing thousands of hourly segments per pixel column costs five times the
    // whole drawing and shows nothing at that density
    const bool smoothed = aValues.Dates.size() <= kSmoothedPoints;
    graph->setAntialiased(smoothed);
    // unsmoothed lines drawn segment by segment skip the joins, which cost most of their drawing; smoothed
    // segments would show their seams (files always draw whole lines)
    const bool anySmoothed =
        smoothed || std::any_of(FSeries.begin(), FSeries.end(), [](const TSeries& s) { return s.Graph->antialiased(); });
    // Fast polylines stay off while any graph of the chart, old or new, is antialiased.
    FChart1->setPlottingHint(QCP::phFastPolylines, !anySmoothed);
    const QColor colour(aColour);
    if (aArea) {
        graph->setPen(Qt::NoPen);
        graph->setBrush(colour);
    } else {
        graph->setPen(QPen(colour, 2));
    }
    // the series of a chart mostly share their dates: they share their keys, made once
    QVector<double> keys;
    for (const TSeries& s : FSeries)
        if (s.Values.Dates == aValues.Dates) {
            // Copying s.Keys shares its data through Qt's implicit sharing; UpdateShownPoints
            // relies on isSharedWith to split columns once per shared key vector.
            keys = s.Keys;
            break;
        }
    // A series without dates keeps empty keys; ScaleAxes and the tooltip skip it.
    if (keys.isEmpty() && !aValues.Dates.isEmpty()) {
        keys.resize(aValues.Dates.size());
        std::transform(aValues.Dates.begin(), aValues.Dates.end(), keys.begin(), DateTimeToChartKey);
    }
    // its points come with the view it is drawn in
    FShown = TShownView();
    FChart1->legend->addItem(new TCheckLegendItem(FChart1->legend, graph));
    // Resetting the wrap to 0 guarantees UpdateLegendColumns sees a change and re-lays all items,
    // since it returns early when the column count equals the wrap.
    FChart1->legend->setWrap(0);
    UpdateLegendColumns(FChart1->width());
    // Once a series uses the right axis, its ticks and labels stay on.
    if (aRightAxis) {
        FChart1->yAxis2->setTicks(true);
        FChart1->yAxis2->setTickLabels(true);
    }
    FSeries.push_back({graph, aValues, std::move(keys), std::move(aDrawn), aRightAxis});
}

void TfrmGraph01::SetSeriesVisible(int aIndex, bool aVisible)
{
    // at() throws on an index out of range, before anything changes.
    QCPGraph* graph = FSeries.at(aIndex).Graph;
    graph->setVisible(aVisible);
    for (int i = 0; i < FChart1->legend->itemCount(); ++i)
        if (auto* item = dynamic_cast<TCheckLegendItem*>(FChart1->legend->item(i)); item && item->plottable() == graph) item->Refresh();
    Redraw();
}

void TfrmGraph01::ScaleAxes()
{
    if (FSeries.empty()) throw Exception(tr("No series"));
    constexpr double kLargest = std::numeric_limits<double>::max();
    double firstKey = kLargest, lastKey = -kLargest;
    // Index 0 collects the left axis and index 1 the right one, picked by the series' bool
    // RightAxis.
    double min[2] = {kLargest, kLargest}, max[2] = {-kLargest, -kLargest};
    for (const TSeries& s : FSeries) {
        if (s.Keys.isEmpty()) continue;
        firstKey = std::min(firstKey, s.Keys.front());
        lastKey = std::max(lastKey, s.Keys.back());
        // The range comes from Drawn, so stacked areas are scaled by their sums, not by their own
        // values.
        const auto [lo, hi] = std::minmax_element(s.Drawn.begin(), s.Drawn.end());
        min[s.RightAxis] = std::min(min[s.RightAxis], *lo);
        max[s.RightAxis] = std::max(max[s.RightAxis], *hi);
    }
    // an axis without points scales as if its values were 0
    for (int a = 0; a < 2; ++a)
        if (min[a] > max[a]) min[a] = max[a] = 0;
    // With no points anywhere the keys collapse to 0..0; a single date or a zero-length span is
    // then widened by 43200 on each side so the time axis never has zero width.
    if (firstKey > lastKey) firstKey = lastKey = 0;
    if (!(lastKey > firstKey)) {
        firstKey -= 43200;
        lastKey += 43200;
    }
    FFirstKey = firstKey;
    FLastKey = lastKey;
    FLeftScale = ScaleAxis(min[0], max[0]);
    // A zero line is added only the first time a scale asks for one, and only one per axis; it
    // spans the keys known at that moment.
    if (FLeftScale.ZeroLine && !FZeroLineLeft) FZeroLineLeft = AddZeroLine(FChart1->yAxis);
    if (UsesRightAxis()) {
        FRightScale = ScaleAxis(min[1], max[1]);
        if (FRightScale.ZeroLine && !FZeroLineRight) FZeroLineRight = AddZeroLine(FChart1->yAxis2);
    }
    // FScaled enables ResetView and reapplying after layouts; FFollowScale is set so the scaled
    // view is the current one again.
    FScaled = true;
    FFollowScale = true;
    ApplyRanges();
    UpdateShownPoints();
    Redraw();
}

void TfrmGraph01::SetWaterDepthMinimum(THydrologyType aHydrologyType)
{
    // Only the left scale changes; applying the ranges again resets the view to the scales while
    // FFollowScale keeps its value.
    ApplyWaterDepthMinimum(FLeftScale, aHydrologyType);
    ApplyRanges();
    Redraw();
}

void TfrmGraph01::Redraw()
{
    // a hidden chart is drawn when it is shown
    if (FChart1->isVisible()) FChart1->replot();
}

void TfrmGraph01::UpdateShownPoints()
{
    // During an export the graphs hold every point from ShowAllPoints, which decimation must not
    // replace.
    if (FChart1->property(kChartExportingProperty).toBool()) return;
    const QCPRange range = FChart1->xAxis->range();
    int columns = FChart1->axisRect()->width();
    // An axis rect narrower than 8 end offsets has not been laid out yet, so 1920 columns are
    // assumed.
    if (columns < 8 * kAxisEndOffset) columns = kNominalColumns;
    const TShownView view{range.lower, range.upper, columns};
    // Unchanged range and width need no new points; every zoom, drag or resize changes the view
    // and so recomputes them.
    if (view == FShown) return;
    // series over the same keys share where their columns begin
    const QVector<double>* splitKeys = nullptr;
    TColumnSplit split;
    for (TSeries& s : FSeries) {
        // The column split is recomputed only when the keys' data differs from the previous
        // series', so series of one date set are split once.
        if (!splitKeys || !splitKeys->isSharedWith(s.Keys)) {
            splitKeys = &s.Keys;
            split = SplitIntoColumns(s.Keys, view.Lower, view.Upper, view.Columns);
        }
        // an area of many points per column is filled unsmoothed up to each column's peak; smoothed, the
        // fill of so many points costs most of the drawing
        const bool area = s.Graph->brush().style() != Qt::NoBrush;
        const TDecimatedSeries shown = Decimate(s.Keys, s.Drawn, split, area ? TDecimation::Area : TDecimation::Line);
        s.Graph->setData(shown.Keys, shown.Values, true);
        // An area's fill is antialiased only when the split keeps every point.
        if (area) s.Graph->setAntialiasedFill(split.AllPoints);
    }
    FShown = view;
}

void TfrmGraph01::ShowAllPoints()
{
    for (TSeries& s : FSeries) {
        s.Graph->setData(s.Keys, s.Drawn, true);
        s.Graph->setAntialiasedFill(true);
    }
    FShown = TShownView();
}

QCPGraph* TfrmGraph01::AddZeroLine(QCPAxis* aAxis)
{
    QCPGraph* line = FChart1->addGraph(FChart1->xAxis, aAxis);
    line->setName(tr("Y=0 dashed line"));
    line->setPen(QPen(Qt::black, 1, Qt::DashLine));
    // The line runs from the first to the last key of the current scale, at value 0.
    line->setData({FFirstKey, FLastKey}, {0, 0}, true);
    return line;
}

void TfrmGraph01::ApplyAxisRange(QCPAxis* aAxis, const TAxisScale& aScale)
{
    // pixels of the axis; before the first layout a nominal length
    double pixels = aAxis->axisRect()->height();
    // Example of the offsets: on 300 pixels, an offset of 10 at both ends and a scale of 0..100
    // leave 280 inner pixels at 0.357 units each, giving a range of about -3.57..103.57.
    if (pixels < 8 * kAxisEndOffset) pixels = 300;
    const double inner = pixels - (aScale.MinOffset ? kAxisEndOffset : 0) - (aScale.MaxOffset ? kAxisEndOffset : 0);
    const double perPixel = (aScale.Upper - aScale.Lower) / inner;
    aAxis->setRange(aScale.Lower - (aScale.MinOffset ? kAxisEndOffset * perPixel : 0),
                    aScale.Upper + (aScale.MaxOffset ? kAxisEndOffset * perPixel : 0));
}

void TfrmGraph01::ApplyRanges()
{
    // While set, UserChangedRange ignores the setRange calls below, so applying the scales does
    // not count as the user leaving them.
    FApplyingRange = true;
    FChart1->xAxis->setRange(FFirstKey, FLastKey);
    ApplyAxisRange(FChart1->yAxis, FLeftScale);
    if (UsesRightAxis()) ApplyAxisRange(FChart1->yAxis2, FRightScale);
    FApplyingRange = false;
}

void TfrmGraph01::UserChangedRange()
{
    // Changes before the first ScaleAxes also keep following, since there is no scaled view to
    // leave yet.
    if (!FApplyingRange && FScaled) FFollowScale = false;
}

void TfrmGraph01::ResetView()
{
    // Before ScaleAxes there are no ranges to return to.
    if (!FScaled) return;
    FFollowScale = true;
    ApplyRanges();
    FChart1->replot();
}

QString TfrmGraph01::ToolTipTextAt(const QPointF& aPosition) const
{
    constexpr double kNear = 16;
    double best = kNear;
    QString text;
    const double key = FChart1->xAxis->pixelToCoord(aPosition.x());
    for (const TSeries& s : FSeries) {
        if (!s.Graph->visible() || s.Keys.isEmpty()) continue;
        const QCPAxis* valueAxis = s.RightAxis ? FChart1->yAxis2 : FChart1->yAxis;
        // Only the two points around the cursor's time are tested per series: between Keys[4] and
        // Keys[5], at = 5 tests 4 and 5.
        const int at = static_cast<int>(std::lower_bound(s.Keys.begin(), s.Keys.end(), key) - s.Keys.begin());
        for (int i : {at - 1, at}) {
            if (i < 0 || i >= s.Keys.size()) continue;
            const double distance =
                std::hypot(FChart1->xAxis->coordToPixel(s.Keys[i]) - aPosition.x(), valueAxis->coordToPixel(s.Drawn[i]) - aPosition.y());
            if (distance >= best) continue;
            best = distance;
            text =
                QStringLiteral("%1\n%2: %3").arg(DateText(s.Values.Dates[i]), s.Graph->name(), QString::number(s.Values.Values[i], 'g', 6));
        }
    }
    return text;
}

QByteArray TfrmGraph01::CsvBytes() const
{
    // An owner's source replaces the built CSV entirely, for charts whose series lie on different
    // dates.
    if (FCsvSource) return FCsvSource();
    const int rows = FSeries.empty() ? 0 : static_cast<int>(FSeries.front().Values.Dates.size());
    // Only the number of dates is compared; the first series' dates are written for every column.
    for (const TSeries& s : FSeries) KAVELO_ASSERT(s.Values.Dates.size() == rows, "series of one chart over different dates");
    QByteArray out = "Date";
    for (const TSeries& s : FSeries) {
        const QString unit = UnitOf((s.RightAxis ? FChart1->yAxis2 : FChart1->yAxis)->label());
        out += ',' + CsvField(unit.isEmpty() ? s.Graph->name() : QStringLiteral("%1 (%2)").arg(s.Graph->name(), unit));
    }
    out += "\r\n";
    // a date, then per value a comma and at most 24 characters, then CR LF
    constexpr qsizetype kDate = 16, kValue = 1 + 24, kLineEnd = 2;
    const qsizetype header = out.size();
    out.resize(header + rows * (kDate + kValue * static_cast<qsizetype>(FSeries.size()) + kLineEnd));
    char* p = out.data() + header;
    TCsvMinuteText dates;
    for (int r = 0; r < rows; ++r) {
        // The date goes to the minute writer as a whole number of minutes, 1440 per day.
        p = dates.Write(p, std::llround(FSeries.front().Values.Dates[r] * 1440.0));
        for (const TSeries& s : FSeries) {
            *p++ = ',';
            // to_chars writes the shortest text that reads back to the same double, which fits the
            // 24 characters reserved per value.
            p = std::to_chars(p, p + 24, s.Values.Values[r]).ptr;
        }
        *p++ = '\r';
        *p++ = '\n';
    }
    // The buffer is cut to the bytes actually written.
    out.truncate(p - out.constData());
    return out;
}

void TfrmGraph01::ExportCsv(const QString& aPath) const
{
    WriteOutputFile(aPath, CsvBytes(), tr("the export"));
}

void TfrmGraph01::ExportPng(const QString& aPath) const
{
    // The target is checked before the image is drawn.
    CheckOutputTarget(aPath, tr("the export"));
    FTools->WritePng(aPath, TChartExportSize::Load());
}

void TfrmGraph01::ExportPdf(const QString& aPath) const
{
    CheckOutputTarget(aPath, tr("the export"));
    FTools->WritePdf(aPath, TChartExportSize::Load());
}

void TfrmGraph01::btnEditGraphClick()
{
    // The options dialog is modal, with this window as its parent.
    TfrmGraphOptions options(this);
    options.exec();
}
