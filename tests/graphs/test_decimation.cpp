#include "ScriptedDialogs.h"
#include "TChartTickers.h"
#include "TSeriesDecimation.h"
#include "TfrmGraph01.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace {

constexpr int kHours = 175000;

// Hourly keys (seconds) and a wavy series with a single-hour spike at aSpikeAt.
struct TSeriesPoints {
    QVector<double> Keys, Values;
};
TSeriesPoints Hourly(int aCount, int aSpikeAt, double aSpike)
{
    TSeriesPoints p;
    std::mt19937 random(47);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    for (int i = 0; i < aCount; ++i) {
        p.Keys.append(3600.0 * i);
        p.Values.append(i == aSpikeAt ? aSpike : 1 + std::sin(i * 0.01) + noise(random));
    }
    return p;
}

// The lowest and highest value of the points with keys in [aFrom, aTo).
std::pair<double, double> Extremes(const QVector<double>& aKeys, const QVector<double>& aValues, double aFrom, double aTo)
{
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (qsizetype i = 0; i < aKeys.size(); ++i)
        if (aKeys[i] >= aFrom && aKeys[i] < aTo) {
            low = std::min(low, aValues[i]);
            high = std::max(high, aValues[i]);
        }
    return {low, high};
}

struct TDecimationCase {
    const char* Name;
    int Count;
    double LowerHour, UpperHour;
    int Columns;
    // every point of the view and its neighbours kept
    bool AllKept;
};

class Decimation : public ::testing::TestWithParam<TDecimationCase> {};

// Every pixel column shows the lowest and the highest value its points have, with
// their own keys, and the points kept are points of the series, in their order.
TEST_P(Decimation, EachColumnKeepsItsExtremesAtTheirKeys)
{
    const TDecimationCase c = GetParam();
    const int spikeAt = c.Count / 3;
    const TSeriesPoints full = Hourly(c.Count, spikeAt, 1000);
    const double lower = 3600 * c.LowerHour, upper = 3600 * c.UpperHour;
    const TDecimatedSeries shown = DecimateToColumns(full.Keys, full.Values, lower, upper, c.Columns);
    ASSERT_EQ(shown.Keys.size(), shown.Values.size());
    ASSERT_FALSE(shown.Keys.isEmpty());
    EXPECT_TRUE(std::is_sorted(shown.Keys.begin(), shown.Keys.end()));
    EXPECT_EQ(std::adjacent_find(shown.Keys.begin(), shown.Keys.end()), shown.Keys.end()) << "a point kept twice";
    for (qsizetype i = 0; i < shown.Keys.size(); ++i) {
        const qsizetype at = std::lower_bound(full.Keys.begin(), full.Keys.end(), shown.Keys[i]) - full.Keys.begin();
        ASSERT_LT(at, full.Keys.size());
        ASSERT_EQ(full.Keys[at], shown.Keys[i]);
        ASSERT_EQ(full.Values[at], shown.Values[i]) << "a value that is not the series' own at " << i;
    }
    // the line runs from the last point before the view to the first after it
    const qsizetype first = std::max<qsizetype>(0, std::lower_bound(full.Keys.begin(), full.Keys.end(), lower) - full.Keys.begin() - 1);
    const qsizetype last =
        std::min<qsizetype>(full.Keys.size() - 1, std::upper_bound(full.Keys.begin(), full.Keys.end(), upper) - full.Keys.begin());
    EXPECT_EQ(shown.Keys.front(), full.Keys[first]);
    EXPECT_EQ(shown.Keys.back(), full.Keys[last]);
    if (c.AllKept) {
        EXPECT_EQ(shown.Keys, full.Keys.mid(first, last - first + 1));
        EXPECT_EQ(shown.Values, full.Values.mid(first, last - first + 1));
        return;
    }
    EXPECT_LE(shown.Keys.size(), 4 * (c.Columns + 2));
    const double width = (upper - lower) / c.Columns;
    for (int column = 0; column < c.Columns; ++column) {
        const double from = lower + column * width, to = column + 1 == c.Columns ? upper + 1 : lower + (column + 1) * width;
        EXPECT_EQ(Extremes(shown.Keys, shown.Values, from, to), Extremes(full.Keys, full.Values, from, to)) << "column " << column;
    }
}

INSTANTIATE_TEST_SUITE_P(Views, Decimation,
                         ::testing::Values(TDecimationCase{"WholeSeries", kHours, 0, kHours - 1, 700, false},
                                           TDecimationCase{"WholeSeriesNarrow", kHours, 0, kHours - 1, 13, false},
                                           TDecimationCase{"AYearInside", kHours, 50000, 58760, 700, false},
                                           TDecimationCase{"AroundTheSpike", kHours, kHours / 3 - 400, kHours / 3 + 400, 150, false},
                                           TDecimationCase{"ViewWiderThanTheSeries", 20000, -5000, 30000, 640, false},
                                           TDecimationCase{"FourPerColumnAllKept", 4 * 640 - 2, 0, 4 * 640 - 3, 640, true},
                                           TDecimationCase{"ZoomedToAFewDays", kHours, kHours / 3 - 72, kHours / 3 + 72, 700, true},
                                           TDecimationCase{"ViewPastTheEnd", kHours, kHours + 10, kHours + 500, 700, true}),
                         [](const ::testing::TestParamInfo<TDecimationCase>& aInfo) { return std::string(aInfo.param.Name); });

// The top of an area is flat across each column at the column's value farthest from 0, from its
// first to its last point, so that the fill reaches every column's peak.
TEST(AreaDecimation, EachColumnIsFlatAtItsPeak)
{
    const TSeriesPoints full = Hourly(kHours, kHours / 3, 1000);
    QVector<double> negative = full.Values;
    for (double& v : negative) v = -v;
    for (const QVector<double>* values : {&full.Values, static_cast<const QVector<double>*>(&negative)}) {
        const double lower = 0, upper = 3600.0 * (kHours - 1);
        const int columns = 700;
        const TDecimatedSeries shown = Decimate(full.Keys, *values, SplitIntoColumns(full.Keys, lower, upper, columns), TDecimation::Area);
        ASSERT_EQ(shown.Keys.size(), shown.Values.size());
        EXPECT_LE(shown.Keys.size(), 2 * columns);
        EXPECT_TRUE(std::is_sorted(shown.Keys.begin(), shown.Keys.end()));
        const double width = (upper - lower) / columns;
        for (int column = 0; column < columns; ++column) {
            const double from = lower + column * width, to = column + 1 == columns ? upper + 1 : lower + (column + 1) * width;
            const auto [low, high] = Extremes(full.Keys, *values, from, to);
            const double peak = std::abs(high) >= std::abs(low) ? high : low;
            // the column's first and last key, both at its peak
            QVector<double> keys;
            for (qsizetype i = 0; i < shown.Keys.size(); ++i)
                if (shown.Keys[i] >= from && shown.Keys[i] < to) {
                    keys << shown.Keys[i];
                    EXPECT_EQ(shown.Values[i], peak) << "column " << column;
                }
            const auto first = std::lower_bound(full.Keys.begin(), full.Keys.end(), from);
            const auto last = std::lower_bound(full.Keys.begin(), full.Keys.end(), to) - 1;
            EXPECT_EQ(keys, (QVector<double>{*first, *last})) << "column " << column;
        }
    }
}

// A stacked chart whose top area has a single-hour peak: the peak is filled in the area's
// colour up to its full height; zoomed in, the areas are drawn from every point.
TEST(LongStackedChart, APeakNarrowerThanAPixelIsFilledToItsTop)
{
    TSettingsSandbox settings;
    TfrmGraph01 graph(nullptr);
    graph.setAttribute(Qt::WA_DeleteOnClose, false);
    const TDateTime start = EncodeDate(1975, 1, 1);
    constexpr int kPeakAt = 77777;
    TSeriesValues bottom, top;
    for (int i = 0; i < kHours; ++i) {
        bottom.Dates.append(start + i / 24.0);
        bottom.Values.append(1 + 0.5 * std::sin(i * 0.001));
        top.Dates.append(bottom.Dates.last());
        top.Values.append(i == kPeakAt ? 30 : 0.5);
    }
    graph.AddStackedAreaSeries("Sediment", 0xB66608, bottom);
    graph.AddStackedAreaSeries("Water", 0x0000FF, top);
    graph.ScaleAxes();
    graph.show();
    QCustomPlot* chart = graph.Chart1();
    chart->replot();
    const QImage image = chart->grab().toImage();
    const int x = static_cast<int>(std::floor(chart->xAxis->coordToPixel(DateTimeToChartKey(top.Dates[kPeakAt]))));
    const double peak = bottom.Values[kPeakAt] + 30;
    // the pixels whose centres lie under the peak's top are the top area's blue
    const int row = static_cast<int>(std::ceil(chart->yAxis->coordToPixel(peak) + 0.5));
    EXPECT_EQ(image.pixelColor(x, row), QColor(0, 0, 255)) << x << "," << row;
    EXPECT_EQ(image.pixelColor(x, (row + static_cast<int>(chart->yAxis->coordToPixel(2))) / 2), QColor(0, 0, 255));
    // nothing is filled above the peak, nor at that height a few columns away
    EXPECT_NE(image.pixelColor(x, row - 3), QColor(0, 0, 255));
    EXPECT_NE(image.pixelColor(x + 5, row + 5), QColor(0, 0, 255));

    const double key = DateTimeToChartKey(top.Dates[kPeakAt]);
    chart->xAxis->setRange(key - 86400, key + 86400);
    chart->replot();
    const auto data = graph.SeriesGraph(1)->data();
    ASSERT_EQ(data->size(), 2 * 24 + 1 + 2);
    EXPECT_EQ(std::max_element(data->constBegin(), data->constEnd(),
                               [](const QCPGraphData& a, const QCPGraphData& b) { return a.value < b.value; })
                  ->value,
              peak);
    EXPECT_TRUE(graph.SeriesGraph(1)->antialiasedFill());
}

// A chart of 175,000 hourly points with a single-hour spike: drawn from few points, the
// spike at its full height; zoomed in, from every point; exported, with every point.
class LongChart : public ::testing::Test {
protected:
    void SetUp() override
    {
        FGraph = std::make_unique<TfrmGraph01>(nullptr);
        FGraph->setAttribute(Qt::WA_DeleteOnClose, false);
        const TDateTime start = EncodeDate(1975, 1, 1);
        for (int i = 0; i < kHours; ++i) {
            FValues.Dates.append(start + i / 24.0);
            FValues.Values.append(i == kSpikeAt ? kSpike : 1 + 0.5 * std::sin(i * 0.001));
        }
        FGraph->SetLeftAxisCaption("Concentration (µg.L⁻¹)");
        FGraph->AddLineSeries("Dissolved", 0x0000FF, FValues, false);
        FGraph->ScaleAxes();
        FGraph->show();
        FGraph->Chart1()->replot();
    }
    QVector<double> DrawnValues() const
    {
        QVector<double> values;
        const auto data = FGraph->SeriesGraph(0)->data();
        for (auto it = data->constBegin(); it != data->constEnd(); ++it) values.append(it->value);
        return values;
    }
    static constexpr int kSpikeAt = 123457;
    static constexpr double kSpike = 40;
    TSettingsSandbox FSettings;
    TSeriesValues FValues;
    std::unique_ptr<TfrmGraph01> FGraph;
};

TEST_F(LongChart, TheSpikeIsDrawnAtItsFullHeight)
{
    const QVector<double> drawn = DrawnValues();
    EXPECT_LT(drawn.size(), kHours / 20);
    EXPECT_EQ(*std::max_element(drawn.begin(), drawn.end()), kSpike);
    EXPECT_EQ(*std::min_element(drawn.begin(), drawn.end()), *std::min_element(FValues.Values.begin(), FValues.Values.end()));
    // the painted chart has the line's blue at the spike's top
    QCustomPlot* chart = FGraph->Chart1();
    const QImage image = chart->grab().toImage();
    const double x = chart->xAxis->coordToPixel(DateTimeToChartKey(FValues.Dates[kSpikeAt]));
    const double top = chart->yAxis->coordToPixel(kSpike);
    const double ordinary = chart->yAxis->coordToPixel(2);
    const auto blueNear = [&](double aX, double aY) {
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                if (image.pixelColor(std::lround(aX) + dx, std::lround(aY) + dy) == QColor(0, 0, 255)) return true;
        return false;
    };
    EXPECT_TRUE(blueNear(x, top));
    // 40 days later the line is back among the ordinary values
    const double dayLater = chart->xAxis->coordToPixel(DateTimeToChartKey(FValues.Dates[kSpikeAt]) + 86400 * 40);
    EXPECT_FALSE(blueNear(dayLater, top));
    EXPECT_FALSE(blueNear(dayLater, (top + ordinary) / 2));
}

TEST_F(LongChart, AZoomedViewDrawsEveryPointOfIt)
{
    QCustomPlot* chart = FGraph->Chart1();
    const double spikeKey = DateTimeToChartKey(FValues.Dates[kSpikeAt]);
    chart->xAxis->setRange(spikeKey - 2 * 86400, spikeKey + 2 * 86400);
    chart->replot();
    const auto data = FGraph->SeriesGraph(0)->data();
    // 4 days of hours and the neighbour either side
    ASSERT_EQ(data->size(), 4 * 24 + 1 + 2);
    int i = kSpikeAt - 2 * 24 - 1;
    for (auto it = data->constBegin(); it != data->constEnd(); ++it, ++i) {
        EXPECT_EQ(it->key, DateTimeToChartKey(FValues.Dates[i]));
        EXPECT_EQ(it->value, FValues.Values[i]);
    }
    // back to the whole chart: few points again, the spike among them
    FGraph->ResetView();
    const QVector<double> drawn = DrawnValues();
    EXPECT_LT(drawn.size(), kHours / 20);
    EXPECT_TRUE(drawn.contains(kSpike));
}

TEST_F(LongChart, TheExportsHoldEveryPoint)
{
    const QByteArray csv = FGraph->CsvBytes();
    const QList<QByteArray> lines = csv.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1 + kHours);
    for (int i : {0, kSpikeAt - 1, kSpikeAt, kSpikeAt + 1, kHours - 1})
        EXPECT_EQ(lines[1 + i].trimmed().split(',').at(1).toDouble(), FValues.Values[i]) << i;
    // an image is drawn from every point, and the screen from few again afterwards
    int pointsDrawn = 0;
    QObject::connect(FGraph->Chart1(), &QCustomPlot::afterLayout, FGraph.get(), [&] { pointsDrawn = FGraph->SeriesGraph(0)->dataCount(); });
    QTemporaryDir dir;
    FGraph->ExportPng(dir.filePath("chart.png"));
    EXPECT_EQ(pointsDrawn, kHours);
    FGraph->Chart1()->replot();
    EXPECT_LT(FGraph->SeriesGraph(0)->dataCount(), kHours / 20);
}

}  // namespace
