#pragma once

#include "DateTimeUtils.h"

#include <qcustomplot.h>

// Chart keys are seconds since 1970 (UTC), which the date ticker labels.
double DateTimeToChartKey(TDateTime aDate);
TDateTime ChartKeyToDateTime(double aKey);

// Dates "dd/mm/yyyy" at whole days at least a day apart, 4 minor ticks between.
// Zoomed in to under two days the ticks may fall within a day and read the time as well.
class TDateAxisTicker : public QCPAxisTickerDateTime {
public:
    TDateAxisTicker();

protected:
    double getTickStep(const QCPRange& aRange) override;
    int getSubTickCount(double aTickStep) override;
    QString getTickLabel(double aTick, const QLocale& aLocale, QChar aFormatChar, int aPrecision) override;

private:
    double FStep = 86400;
};

// Value labels with the fewest decimals that tell the ticks apart, a shared
// power of ten only for very small or very large values (AxisTickLabels).
class TValueAxisTicker : public QCPAxisTicker {
protected:
    QVector<QString> createLabelVector(const QVector<double>& aTicks, const QLocale& aLocale, QChar aFormatChar, int aPrecision) override;
};
