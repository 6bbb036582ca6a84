#pragma once

#include "THydrologyType.h"

#include <QString>
#include <QStringList>
#include <QVector>

// How a value axis is scaled from the smallest and largest value of its series.
enum class TAxisSign { Positive, Negative, Mixed };

struct TAxisScale {
    TAxisSign Sign = TAxisSign::Mixed;
    // the range shown before the end offsets
    double Lower = 0, Upper = 0;
    // the data range (Positive and Negative fix one end at 0)
    double DataMin = 0, DataMax = 0;
    // 10 pixels beyond the lower and the upper end
    bool MinOffset = false, MaxOffset = false;
    // a dashed line at 0 across the chart
    bool ZeroLine = false;
};

// The end offset of a value axis, in pixels.
inline constexpr int kAxisEndOffset = 10;
// A tick label whose exponent is below this reads "0".
inline constexpr int kSmallestLabelExponent = -12;

// Positive (min >= 0, max > 0): 0 to max. Negative (min < 0, max <= 0): min to 0.
// Otherwise mixed: min to max, with a zero line; a mixed axis without extent
// (every value 0) shows -1 to 1 around its value.
TAxisScale ScaleAxis(double aMin, double aMax);

// The water depth axis of a pond starts at 1 m, of other water bodies at 0.3 m,
// unless a depth below that would leave the line off the axis, or the depth
// stays within 1 % above the minimum (the axis would be a sliver around one value).
void ApplyWaterDepthMinimum(TAxisScale& aScale, THydrologyType aHydrologyType);
double WaterDepthMinimum(THydrologyType aHydrologyType);

// The labels of an axis's ticks (rising values), with the fewest decimals that
// still give every tick its own exact text: 0, 2, 4, 6 or 0.25, 0.5, 0.75.
// Plain numbers for ordinary magnitudes; when the largest tick is below 0.001
// or from a million up, one shared power of ten: "2.5×10⁻³". A value whose
// exponent is below kSmallestLabelExponent, or that is rounding noise beside
// the step, reads "0".
QStringList AxisTickLabels(const QVector<double>& aTicks);
