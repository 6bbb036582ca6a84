/*
 * Converts day-count dates to chart keys in seconds and back, and supplies the axis tickers: the
 * date ticker keeps the step it chose in getTickStep so getTickLabel can pick its format, and the
 * value ticker hands its labels to AxisTickLabels.
 */
#include "TChartTickers.h"

#include "TAxisScaling.h"

namespace {
constexpr double kUnixEpochDateTime = 25569.0;  // 1970-01-01
constexpr double kSecondsPerDay = 86400.0;
}  // namespace

double DateTimeToChartKey(TDateTime aDate)
{
    return (aDate - kUnixEpochDateTime) * kSecondsPerDay;
}

TDateTime ChartKeyToDateTime(double aKey)
{
    return aKey / kSecondsPerDay + kUnixEpochDateTime;
}

TDateAxisTicker::TDateAxisTicker()
{
    setDateTimeSpec(Qt::UTC);
    setTickCount(6);
}

double TDateAxisTicker::getTickStep(const QCPRange& aRange)
{
    const double step = QCPAxisTickerDateTime::getTickStep(aRange);
    // From a two-day range up, the step is at least a day, so no two ticks read the same date.
    FStep = aRange.size() < 2 * kSecondsPerDay ? step : qMax(step, kSecondsPerDay);
    return FStep;
}

int TDateAxisTicker::getSubTickCount(double)
{
    return 4;
}

QString TDateAxisTicker::getTickLabel(double aTick, const QLocale&, QChar, int)
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(qRound64(aTick * 1000), Qt::UTC);
    // FStep is the step last set by getTickStep.
    return t.toString(FStep < kSecondsPerDay ? QStringLiteral("dd/MM/yyyy hh:mm") : QStringLiteral("dd/MM/yyyy"));
}

QVector<QString> TValueAxisTicker::createLabelVector(const QVector<double>& aTicks, const QLocale&, QChar, int)
{
    const QStringList labels = AxisTickLabels(aTicks);
    return QVector<QString>(labels.begin(), labels.end());
}
