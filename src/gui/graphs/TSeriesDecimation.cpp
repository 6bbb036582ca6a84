/*
 * Thins a sorted time series for drawing, in two steps. SplitIntoColumns finds, once per set of
 * keys, where each pixel column starts. Decimate then keeps a few points per column for each
 * series over those keys. DecimateToColumns does both steps for one series, drawn as a line.
 */
#include "TSeriesDecimation.h"

#include <algorithm>
#include <cmath>

TColumnSplit SplitIntoColumns(const QVector<double>& aKeys, double aLower, double aUpper, int aColumns)
{
    TColumnSplit split;
    const auto first = aKeys.begin();
    // the view's points and one neighbour either side
    qsizetype begin = std::lower_bound(first, aKeys.end(), aLower) - first;
    qsizetype end = std::upper_bound(first + begin, aKeys.end(), aUpper) - first;
    // before and after are each 0 or 1, so the range widens by at most one point at either end and
    // never runs past the array. The binary searches need aKeys sorted rising.
    const bool before = begin > 0, after = end < aKeys.size();
    begin -= before;
    end += after;
    // Every point is kept when there are no columns, when the view is empty or reversed, or when
    // there are at most 4 points per column. For example, 13 points over 2 columns exceed 8 and
    // are split.
    split.AllPoints =
        aColumns < 1 || !(aUpper > aLower) || end - begin <= static_cast<qsizetype>(kFullResolutionPointsPerColumn) * aColumns;
    if (split.AllPoints) {
        split.Starts = {begin, end};
        return split;
    }
    // the neighbour before the view, each column from its first point at or beyond its left edge (empty
    // columns fall away), the neighbour after the view
    const qsizetype viewBegin = begin + before, viewEnd = end - after;
    split.Starts.reserve(aColumns + 3);
    // A start is added only when it lies past the last one, so a column with no points adds
    // nothing and Starts stays strictly rising.
    const auto start = [&split](qsizetype aIndex) {
        if (aIndex > split.Starts.back()) split.Starts.push_back(aIndex);
    };
    split.Starts.push_back(begin);
    start(viewBegin);
    const double width = (aUpper - aLower) / aColumns;
    qsizetype at = viewBegin;
    for (int c = 1; c < aColumns; ++c) {
        // Each search begins at the previous column's start, so the searches never go back over
        // earlier keys. Keys 0 to 99 viewed from 10 to 20 in 2 columns give Starts 9, 10, 15, 21,
        // 22: the left neighbour, two columns, then the right neighbour.
        at = std::lower_bound(first + at, first + viewEnd, aLower + c * width) - first;
        start(at);
    }
    start(viewEnd);
    start(end);
    return split;
}

TDecimatedSeries Decimate(const QVector<double>& aKeys, const QVector<double>& aValues, const TColumnSplit& aSplit, TDecimation aKind)
{
    TDecimatedSeries out;
    if (aSplit.Starts.size() < 2) return out;
    if (aSplit.AllPoints) {
        const qsizetype begin = aSplit.Starts.front(), count = aSplit.Starts.back() - begin;
        out.Keys = aKeys.mid(begin, count);
        out.Values = aValues.mid(begin, count);
        return out;
    }
    // There are at most 4 points per column and one column fewer than Starts, so this bound always
    // holds; the vectors are cut down to n at the end.
    const qsizetype most = 4 * static_cast<qsizetype>(aSplit.Starts.size());
    out.Keys.resize(most);
    out.Values.resize(most);
    double* keys = out.Keys.data();
    double* values = out.Values.data();
    const double* fromKeys = aKeys.constData();
    const double* from = aValues.constData();
    qsizetype n = 0;
    for (size_t c = 0; c + 1 < aSplit.Starts.size(); ++c) {
        const qsizetype firstIndex = aSplit.Starts[c], last = aSplit.Starts[c + 1] - 1;
        qsizetype low = firstIndex, high = firstIndex;
        double lowValue = from[firstIndex], highValue = lowValue;
        for (qsizetype i = firstIndex + 1; i <= last; ++i) {
            const double v = from[i];
            if (v < lowValue) {
                lowValue = v;
                low = i;
            }
            if (v > highValue) {
                highValue = v;
                high = i;
            }
        }
        if (aKind == TDecimation::Area) {
            // The value farthest from 0 wins, and a tie goes to the high one. A column of 3, 7, 1,
            // 5 is drawn flat at 7 from its first key to its last.
            const double top = std::abs(highValue) >= std::abs(lowValue) ? highValue : lowValue;
            keys[n] = fromKeys[firstIndex];
            values[n++] = top;
            if (last != firstIndex) {
                keys[n] = fromKeys[last];
                values[n++] = top;
            }
            continue;
        }
        // The indices satisfy first <= min <= max <= last, so comparing each index with the one
        // before it drops every repeat. The values 3, 7, 1, 5 keep all four points, and a
        // single-point column keeps one.
        qsizetype picked[4] = {firstIndex, std::min(low, high), std::max(low, high), last};
        for (int p = 0; p < 4; ++p)
            if (p == 0 || picked[p] != picked[p - 1]) {
                keys[n] = fromKeys[picked[p]];
                values[n++] = from[picked[p]];
            }
    }
    out.Keys.resize(n);
    out.Values.resize(n);
    return out;
}

TDecimatedSeries DecimateToColumns(const QVector<double>& aKeys, const QVector<double>& aValues, double aLower, double aUpper, int aColumns)
{
    return Decimate(aKeys, aValues, SplitIntoColumns(aKeys, aLower, aUpper, aColumns));
}
