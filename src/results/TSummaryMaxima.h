#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

#include "TSummaryAnnual.h"
#include "TwaWindows.h"

#include <array>
#include <functional>
#include <string_view>

// The maxima of one quantity of one substance: dissolved in water (ug/L) or the content
// of target layer 1 of the sediment (ug/kg). Dates carry no time zone (UTC).
struct TQuantityMaxima {
    bool HasMax = false;
    double Max = 0;
    QDateTime MaxDate;
    std::array<bool, kTwaWindowCount> HasTwa{};  // false: no window of that length fits
    std::array<double, kTwaWindowCount> Twa{};
    std::array<QDateTime, kTwaWindowCount> TwaStart;
};

struct TSubstanceMaxima {
    QString Name;
    bool Parent = false;
    TQuantityMaxima Water;
    TQuantityMaxima Sediment;
    // the years used and the routes of the peak, where the summary gives them
    QVector<TAnnualValues> Years;
    TPeakRoutes Routes;
};

// The model's section of global maxima and time-weighted averages in a summary file
// ("* KAVELO REPORT: Maxima and time-weighted averages"). Only that section is parsed.
namespace TSummaryMaxima {

extern const char* const kSectionTitle;

// Calls aLine with each line of the section aTitle up to its end line; false when the summary
// has no such section. Raises EConvertError when the section has no end line.
bool ForEachLine(const QByteArray& aSummary, const char* aTitle, const std::function<void(std::string_view)>& aLine);

// Every substance of the section, in the summary's order, with its annual values and routes; empty when the summary has no
// such section (a model that does not write it). Raises EConvertError naming the line for
// a section that is not in its documented form.
QVector<TSubstanceMaxima> Parse(const QByteArray& aSummary);
// The same from a file; empty when the file does not exist. Raises EInOutError when it
// cannot be read, EConvertError (with the file's name) for a malformed section.
QVector<TSubstanceMaxima> Read(const QString& aSummaryFile);

}  // namespace TSummaryMaxima
