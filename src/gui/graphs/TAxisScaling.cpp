#include "TAxisScaling.h"

#include <cmath>

namespace {
constexpr double kExponentRange = 0.01;
}

TAxisScale ScaleAxis(double aMin, double aMax)
{
    TAxisScale s;
    s.DataMin = aMin;
    s.DataMax = aMax;
    if (aMin >= 0 && aMax > 0) {
        s.Sign = TAxisSign::Positive;
        s.Lower = 0;
        s.Upper = aMax;
        s.ExponentLabels = aMax < kExponentRange;
    } else if (aMin < 0 && aMax <= 0) {
        s.Sign = TAxisSign::Negative;
        s.Lower = aMin;
        s.Upper = 0;
        // tiny negative values, mirroring the positive rule
        s.ExponentLabels = aMin > -kExponentRange;
    } else {
        s.Sign = TAxisSign::Mixed;
        s.Lower = aMin;
        s.Upper = aMax;
        s.ExponentLabels = std::fabs(aMax - aMin) < kExponentRange;
        s.ZeroLine = true;
        if (!(aMax > aMin)) {
            // no extent to draw: a readable range around the value
            s.Lower = aMin - 1;
            s.Upper = aMin + 1;
        }
    }
    s.MaxOffset = aMax > 0;
    s.MinOffset = aMin < 0;
    return s;
}

double WaterDepthMinimum(THydrologyType aHydrologyType)
{
    return aHydrologyType == htPond ? 1.0 : 0.3;
}

void ApplyWaterDepthMinimum(TAxisScale& aScale, THydrologyType aHydrologyType)
{
    const double minimum = WaterDepthMinimum(aHydrologyType);
    if (aScale.DataMin >= minimum && aScale.DataMax > minimum) {
        aScale.Lower = minimum;
        aScale.MinOffset = false;
    }
}

QString AxisLabelText(double aValue, bool aExponentLabels)
{
    if (!aExponentLabels) {
        QString text = QString::number(aValue, 'f', 3);
        return text == QLatin1String("-0.000") ? QStringLiteral("0.000") : text;
    }
    if (aValue == 0 || !std::isfinite(aValue)) return QStringLiteral("0.0");
    int exponent = static_cast<int>(std::floor(std::log10(std::fabs(aValue))));
    double mantissa = aValue / std::pow(10.0, exponent);
    // one decimal: 9.96 rounds up to the next power of ten
    if (std::fabs(std::round(mantissa * 10) / 10) >= 10) {
        ++exponent;
        mantissa /= 10;
    }
    return QStringLiteral("%1 x10 E%2%3")
        .arg(QString::number(mantissa, 'f', 1), exponent < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(std::abs(exponent));
}

QString SmallExponentLabel(const QString& aLabel)
{
    const int e = aLabel.indexOf(QLatin1Char('E'));
    if (e < 0) return aLabel;
    bool ok = false;
    const int exponent = aLabel.mid(e + 1).trimmed().toInt(&ok);
    return ok && exponent < kSmallestLabelExponent ? QStringLiteral("0.0") : aLabel;
}
