#include "TAxisScaling.h"

#include <algorithm>
#include <cmath>

TAxisScale ScaleAxis(double aMin, double aMax)
{
    TAxisScale s;
    s.DataMin = aMin;
    s.DataMax = aMax;
    if (aMin >= 0 && aMax > 0) {
        s.Sign = TAxisSign::Positive;
        s.Lower = 0;
        s.Upper = aMax;
    } else if (aMin < 0 && aMax <= 0) {
        s.Sign = TAxisSign::Negative;
        s.Lower = aMin;
        s.Upper = 0;
    } else {
        s.Sign = TAxisSign::Mixed;
        s.Lower = aMin;
        s.Upper = aMax;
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
    // a depth barely above the minimum would fill the axis with one value over
    // and over: it keeps the axis from 0
    constexpr double kReadableShare = 0.01;
    if (aScale.DataMin >= minimum && aScale.DataMax - minimum >= kReadableShare * aScale.DataMax) {
        aScale.Lower = minimum;
        aScale.MinOffset = false;
    }
}

namespace {

// "⁻¹²" of -12.
QString Superscript(int aExponent)
{
    static const QChar digits[] = {u'⁰', u'¹', u'²', u'³', u'⁴', u'⁵', u'⁶', u'⁷', u'⁸', u'⁹'};
    QString text = aExponent < 0 ? QStringLiteral("⁻") : QString();
    for (const QChar c : QString::number(std::abs(aExponent))) text += digits[c.digitValue()];
    return text;
}

// The texts of aValues with the fewest decimals (up to 15) that keep each within
// a thousandth of aStep of its value; "-0" reads "0".
QStringList FewestDecimals(const QVector<double>& aValues, double aStep)
{
    QStringList texts;
    for (int decimals = 0; decimals <= 15; ++decimals) {
        texts.clear();
        bool exact = true;
        for (const double v : aValues) {
            QString text = QString::number(v, 'f', decimals);
            exact &= std::fabs(text.toDouble() - v) <= aStep * 1e-3;
            if (text.toDouble() == 0) text = QString::number(0.0, 'f', decimals);
            texts << text;
        }
        if (exact) break;
    }
    return texts;
}

}  // namespace

QStringList AxisTickLabels(const QVector<double>& aTicks)
{
    if (aTicks.isEmpty()) return {};
    double step = 0;
    for (int i = 1; i < aTicks.size(); ++i) {
        const double d = std::fabs(aTicks[i] - aTicks[i - 1]);
        if (d > 0 && (step == 0 || d < step)) step = d;
    }
    const double smallest = std::pow(10.0, kSmallestLabelExponent);
    QVector<double> values = aTicks;
    double largest = 0;
    for (double& v : values) {
        // a tick meant to be 0 often lands a rounding error away from it
        if (std::fabs(v) < smallest || (step > 0 && std::fabs(v) < step * 1e-9) || !std::isfinite(v)) v = 0;
        largest = std::max(largest, std::fabs(v));
    }
    if (step == 0) step = largest > 0 ? largest : 1;
    if (largest == 0 || (largest >= 1e-3 && largest < 1e6)) return FewestDecimals(values, step);
    const int exponent = static_cast<int>(std::floor(std::log10(largest)));
    const double scale = std::pow(10.0, exponent);
    QVector<double> mantissas;
    for (const double v : values) mantissas << v / scale;
    QStringList texts = FewestDecimals(mantissas, step / scale);
    const QString power = QStringLiteral("×10") + Superscript(exponent);
    for (int i = 0; i < texts.size(); ++i)
        if (values[i] != 0) texts[i] += power;
    return texts;
}
