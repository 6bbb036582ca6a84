#pragma once

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace kavelo_model {

// The averaging windows in days, in the order the summary lists them.
inline constexpr std::array<int, 10> kTwaWindows{1, 2, 4, 7, 14, 21, 28, 42, 50, 100};

// The maxima of one quantity (CON_DISS in ug/L or CNT_SED1 in ug/kg) of one substance.
struct TwaResult {
    double Max = 0;
    long long MaxMinute = -1;  // -1: no instant of a year used
    std::array<double, kTwaWindows.size()> Twa{};
    std::array<long long, kTwaWindows.size()> Start{};  // -1: no window fits
};

// Keeps the value of every internal step of one quantity and derives the global maximum
// and the largest time-weighted averages from them. Between two instants the integral is the
// one given with the later instant, else the value is taken as linear; a pulse gives two
// instants at the same minute, the value before and after it.
class TwaSeries {
public:
    // aPeriods: [from, to) in minutes, the target periods of the years used, ascending;
    // aEnd: the run's last minute.
    void Setup(std::vector<std::pair<long long, long long>> aPeriods, long long aEnd);
    // aCounts: the instant counts for the annual maxima (it comes after the loads of its minute).
    // aIntegral: of the value over the minutes since the instant before (NaN: unknown).
    void Sample(long long aMinute, double aValue, bool aCounts, double aIntegral = std::nan(""));
    // A value between two instants that counts for the maximum only.
    void Peak(long long aMinute, double aValue)
    {
        if (FMaxMinute < 0 || aValue > FMax) {
            FMax = aValue;
            FMaxMinute = aMinute;
        }
    }
    TwaResult Result() const;
    // Per target period, in the order given: the largest averages of the windows that start in
    // it (Max is not set: the annual maxima are kept with the years).
    std::vector<TwaResult> ByPeriod() const;
    double Max() const { return FMax; }
    long long MaxMinute() const { return FMaxMinute; }
    // Whether an instant can matter (a window of a period may reach it).
    bool Keeps(long long aMinute) const { return aMinute >= FKeepFrom && aMinute <= FKeepTo; }

private:
    void Windows(TwaResult* aAll, std::vector<TwaResult>* aPeriods) const;

    std::vector<std::pair<long long, long long>> FPeriods;
    long long FEnd = 0;
    long long FKeepFrom = 0, FKeepTo = -1;
    std::vector<long long> FMinutes;
    std::vector<double> FValues;
    std::vector<double> FIntegrals;  // empty while every instant is unknown
    double FMax = 0;
    long long FMaxMinute = -1;
};

}  // namespace kavelo_model
