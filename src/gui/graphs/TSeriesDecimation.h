#pragma once

#include <QVector>

#include <vector>

// The points of a time series worth drawing in a view of aColumns pixel
// columns from aLower to aUpper (keys rising). Where a column holds more
// points than it can show, it keeps only its first, lowest, highest and last
// point, in their own order: every peak and trough is drawn at its own key
// and its full value, and the line between columns stays the same. Where the
// view holds few points, all of them are kept. One point either side of the
// view is kept, so the line runs to the edges.
struct TDecimatedSeries {
    QVector<double> Keys;
    QVector<double> Values;
};

// Up to this many points per column a view keeps every point.
inline constexpr int kFullResolutionPointsPerColumn = 4;

// Where the points of one set of keys fall in the columns of a view: column i
// holds the points from Starts[i] up to Starts[i + 1]; the neighbours outside
// the view each make a column of their own. Series over the same keys share it.
struct TColumnSplit {
    std::vector<qsizetype> Starts;
    // few points: every one of them is kept
    bool AllPoints = false;
};

// How a column of many points is drawn: as a line through its first, lowest, highest and last
// point; or as the top of an area filled from 0, flat at its value farthest from 0 from its first to
// its last key, so that an unsmoothed fill covers the whole column up to its peak.
enum class TDecimation { Line, Area };

TColumnSplit SplitIntoColumns(const QVector<double>& aKeys, double aLower, double aUpper, int aColumns);
TDecimatedSeries Decimate(const QVector<double>& aKeys, const QVector<double>& aValues, const TColumnSplit& aSplit,
                          TDecimation aKind = TDecimation::Line);
TDecimatedSeries DecimateToColumns(const QVector<double>& aKeys, const QVector<double>& aValues, double aLower, double aUpper,
                                   int aColumns);
