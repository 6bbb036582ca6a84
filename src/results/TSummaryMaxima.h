#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

#include "TwaWindows.h"

#include <array>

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
};

// The model's section of global maxima and time-weighted averages in a summary file
// ("* KAVELO REPORT: Maxima and time-weighted averages"). Only that section is parsed.
namespace TSummaryMaxima {

extern const char* const kSectionTitle;

// Every substance of the section, in the summary's order; empty when the summary has no
// such section (a model that does not write it). Raises EConvertError naming the line for
// a section that is not in its documented form.
QVector<TSubstanceMaxima> Parse(const QByteArray& aSummary);
// The same from a file; empty when the file does not exist. Raises EInOutError when it
// cannot be read, EConvertError (with the file's name) for a malformed section.
QVector<TSubstanceMaxima> Read(const QString& aSummaryFile);

}  // namespace TSummaryMaxima
