#pragma once

#include "TwaWindows.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <array>

// One year used of one quantity: its annual maximum and, per window, the largest time-weighted
// average of the windows that start in the year's target period.
struct TAnnualQuantity {
    double Max = 0;
    std::array<bool, kTwaWindowCount> HasTwa{};
    std::array<double, kTwaWindowCount> Twa{};
};

struct TAnnualValues {
    int Year = 0;
    TAnnualQuantity Water;     // CON_DISS, ug/L
    TAnnualQuantity Sediment;  // CNT_SED1, ug/kg
};

// The routes by which substance entered the water body in the day before its global maximum.
enum class TPeakRoute { Drift, Deposition, Drainage, RunOff, Erosion, Upstream, Formation };
inline constexpr int kPeakRouteCount = 7;

struct TPeakRoutes {
    bool Has = false;  // the summary gives them
    std::array<double, kPeakRouteCount> Mass{};  // g

    // The route that brought the most, -1 when none brought anything.
    int Driving() const;
    // Its part of all that entered, 0-1.
    double Share() const;
    // "drainage (96 %)", "none" when nothing entered, empty when the summary has no routes.
    QString Text() const;
    // "spray drift", "deposition", "drainage", "run-off", "erosion", "upstream", "formation"
    static QString Name(int aRoute);
};

struct TSubstanceAnnual {
    QString Name;
    TPeakRoutes Routes;
    QVector<TAnnualValues> Years;
};

// The model's section of annual values and entry routes in a summary file
// ("* KAVELO REPORT: Annual values and entry routes").
namespace TSummaryAnnual {

extern const char* const kSectionTitle;

// Every substance of the section in the summary's order; empty when the summary has no such
// section (a model that does not write it). Raises EConvertError naming the line for a section
// that is not in its documented form.
QVector<TSubstanceAnnual> Parse(const QByteArray& aSummary);

}  // namespace TSummaryAnnual
