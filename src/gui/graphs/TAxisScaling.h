#pragma once

#include "THydrologyType.h"

#include <QString>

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
    // "#.0 x10 E+0" labels instead of "######0.000"
    bool ExponentLabels = false;
    // a dashed line at 0 across the chart
    bool ZeroLine = false;
};

// The end offset of a value axis, in pixels.
inline constexpr int kAxisEndOffset = 10;
// A left-axis label whose exponent is below this reads "0.0".
inline constexpr int kSmallestLabelExponent = -12;

// Positive (min >= 0, max > 0): 0 to max. Negative (min < 0, max <= 0): min to 0.
// Otherwise mixed: min to max, with a zero line; a mixed axis without extent
// (every value 0) shows -1 to 1 around its value. Exponent labels for ranges
// below 0.01.
TAxisScale ScaleAxis(double aMin, double aMax);

// The water depth axis of a pond starts at 1 m, of other water bodies at 0.3 m,
// unless a depth below that or no depth above it would leave the line off the axis.
void ApplyWaterDepthMinimum(TAxisScale& aScale, THydrologyType aHydrologyType);
double WaterDepthMinimum(THydrologyType aHydrologyType);

// A value label: "######0.000", or "#.0 x10 E+0" with exponent labels.
QString AxisLabelText(double aValue, bool aExponentLabels);
// A label with an exponent below kSmallestLabelExponent reads "0.0".
QString SmallExponentLabel(const QString& aLabel);
