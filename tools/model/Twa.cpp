#include "Twa.h"

#include "DateTimeUtils.h"
#include "Simulation.h"

#include <algorithm>
#include <cmath>

namespace kavelo_model {

void TwaSeries::Setup(std::vector<std::pair<long long, long long>> aPeriods, long long aEnd)
{
    FPeriods = std::move(aPeriods);
    FEnd = aEnd;
    FMinutes.clear();
    FValues.clear();
    FIntegrals.clear();
    FMax = 0;
    FMaxMinute = -1;
    if (FPeriods.empty()) {
        FKeepFrom = 0;
        FKeepTo = -1;
        return;
    }
    // a window starts in a period and is at most 100 days long: nothing else is needed
    FKeepFrom = FPeriods.front().first;
    FKeepTo = std::min(FEnd, FPeriods.back().second + 1440LL * kTwaWindows.back());
    // an instant per hourly step (and a few at loads): no copying and no fresh pages as they grow
    const size_t hours = static_cast<size_t>((FKeepTo - FKeepFrom) / 60) + 64;
    FMinutes.reserve(hours);
    FValues.reserve(hours);
}

void TwaSeries::Sample(long long aMinute, double aValue, bool aCounts, double aIntegral)
{
    if (aCounts && (FMaxMinute < 0 || aValue > FMax)) {
        FMax = aValue;
        FMaxMinute = aMinute;
    }
    if (!Keeps(aMinute)) return;
    // the instant after the loads of a minute without loads repeats the one before them
    if (!FMinutes.empty() && FMinutes.back() == aMinute && FValues.back() == aValue) return;
    FMinutes.push_back(aMinute);
    FValues.push_back(aValue);
    if (!std::isnan(aIntegral) && FIntegrals.empty()) FIntegrals.assign(FValues.size() - 1, std::nan(""));
    if (!FIntegrals.empty()) FIntegrals.push_back(aIntegral);
}

TwaResult TwaSeries::Result() const
{
    TwaResult r;
    Windows(&r, nullptr);
    r.Max = FMax;
    r.MaxMinute = FMaxMinute;
    return r;
}

std::vector<TwaResult> TwaSeries::ByPeriod() const
{
    std::vector<TwaResult> periods;
    Windows(nullptr, &periods);
    return periods;
}

void TwaSeries::Windows(TwaResult* aAll, std::vector<TwaResult>* aPeriods) const
{
    TwaResult none;
    none.Twa.fill(0);
    none.Start.fill(-1);
    if (aAll) *aAll = none;
    if (aPeriods) aPeriods->assign(FPeriods.size(), none);
    const size_t n = FMinutes.size();
    if (n == 0) return;
    // integral from the first instant to each instant, trapezoids, Kahan-summed: the difference
    // of two sums then stays exact to far more than the printed digits even for a one-day
    // window of a twenty-year run
    std::vector<double> integral(n, 0.0);
    double sum = 0, carry = 0;
    const bool given = !FIntegrals.empty();
    const auto over = [&](size_t k) {
        // the interval's own integral where the sampler knows it, else a trapezoid
        const double length = static_cast<double>(FMinutes[k] - FMinutes[k - 1]);
        if (given && !std::isnan(FIntegrals[k])) return length > 0 ? FIntegrals[k] : 0.0;
        return 0.5 * (FValues[k - 1] + FValues[k]) * length;
    };
    for (size_t k = 1; k < n; ++k) {
        const double term = over(k) - carry;
        const double next = sum + term;
        carry = (next - sum) - term;
        sum = next;
        integral[k] = sum;
    }
    // a substance that is zero throughout (a soil metabolite) has its first window as the largest
    const bool zero = std::all_of(FValues.begin(), FValues.end(), [](double v) { return v == 0; });
    const long long* minutes = FMinutes.data();
    const double* values = FValues.data();
    const double* in = integral.data();
    const long long lastEnd = std::min(FEnd, minutes[n - 1]);
    for (size_t w = 0; w < kTwaWindows.size(); ++w) {
        const long long length = 1440LL * kTwaWindows[w];
        // windows must end by the end of the run: the starts up to lastEnd - length
        const size_t stop = static_cast<size_t>(std::upper_bound(minutes, minutes + n, lastEnd - length) - minutes);
        double best = -1;
        long long bestStart = -1;
        size_t j = 0;
        for (size_t p = 0; p < FPeriods.size(); ++p) {
            const auto& [from, to] = FPeriods[p];
            if (zero && bestStart >= 0 && !aPeriods) break;
            double periodBest = -1;
            long long periodStart = -1;
            size_t i = static_cast<size_t>(std::lower_bound(minutes, minutes + n, from) - minutes);
            const size_t last = std::min(stop, static_cast<size_t>(std::lower_bound(minutes + i, minutes + n, to) - minutes));
            for (; i < last; ++i) {
                const long long end = minutes[i] + length;
                j = std::max(j, i);
                while (j + 1 < n && minutes[j + 1] <= end) ++j;
                // j: the last instant at or before the end; the value is linear up to the next one
                double area = in[j] - in[i];
                if (end > minutes[j]) {
                    const double part = static_cast<double>(end - minutes[j]);
                    const double span = static_cast<double>(minutes[j + 1] - minutes[j]);
                    if (given && !std::isnan(FIntegrals[j + 1])) {
                        area += FIntegrals[j + 1] * part / span;
                    } else {
                        const double value = values[j] + (values[j + 1] - values[j]) * part / span;
                        area += 0.5 * (values[j] + value) * part;
                    }
                }
                if (area > periodBest) {
                    periodBest = area;
                    periodStart = minutes[i];
                    if (zero) break;
                }
            }
            if (periodStart < 0) continue;
            // the earliest of equal averages: periods come in time order
            if (periodBest > best) {
                best = periodBest;
                bestStart = periodStart;
            }
            if (aPeriods) {
                (*aPeriods)[p].Start[w] = periodStart;
                (*aPeriods)[p].Twa[w] = std::max(periodBest, 0.0) / static_cast<double>(length);
            }
        }
        if (aAll && bestStart >= 0) {
            aAll->Start[w] = bestStart;
            aAll->Twa[w] = std::max(best, 0.0) / static_cast<double>(length);
        }
    }
}

void Simulation::SetupTwa()
{
    std::vector<std::pair<long long, long long>> periods;
    if (!FAnnual.empty()) {
        for (const AnnualMaximum& a : FAnnual.front()) {
            if (!a.Counts) continue;
            const int y = a.Year;
            // as the annual maxima: a 29 February bound in a common year is 28 February
            TDateTime first = 0, last = 0;
            TryEncodeDate(y, In.TgtStartMonth, std::min(In.TgtStartDay, In.TgtStartMonth == 2 && !IsLeapYear(y) ? 28 : 31), first);
            TryEncodeDate(y, In.TgtEndMonth, std::min(In.TgtEndDay, In.TgtEndMonth == 2 && !IsLeapYear(y) ? 28 : 31), last);
            periods.emplace_back((static_cast<long long>(first) - In.StartDay) * 1440,
                                 (static_cast<long long>(last) - In.StartDay + 1) * 1440);
        }
    }
    FTwa.assign(FSubs.size(), {});
    FRouteMarks.assign(FSubs.size(), {});
    FRoutesBefore.assign(FSubs.size(), {});
    FDrivers.assign(FSubs.size(), {});
    for (auto& pair : FTwa) {
        pair[0].Setup(periods, FEndMinute);
        pair[1].Setup(periods, FEndMinute);
    }
}

RouteMasses Simulation::RouteTotals(const Sub& u) const
{
    return {u.CumW[wDrift], u.CumW[wDeposit], u.CumW[wDrainage], u.CumW[wRunoff],
            u.CumS[sErosion], u.CumW[wUpstream], u.CumW[wFormed]};
}

void Simulation::MarkRoutes(long long aMinute, bool aAfterLoads)
{
    for (size_t s = 0; s < FSubs.size(); ++s) {
        const RouteMasses now = RouteTotals(FSubs[s]);
        if (!aAfterLoads) {
            FRoutesBefore[s] = now;
            continue;
        }
        std::deque<RouteMark>& marks = FRouteMarks[s];
        marks.push_back({aMinute, FRoutesMinute == aMinute ? FRoutesBefore[s] : now, now});
        // a peak lies at most a step before this instant, and looks back a day from there
        while (marks.size() > 2 && marks[1].Minute <= aMinute - 1440 - 120) marks.pop_front();
    }
    FRoutesMinute = aAfterLoads ? -1 : aMinute;
}

RouteMasses Simulation::RoutesAt(int s, long long aMinute) const
{
    const std::deque<RouteMark>& marks = FRouteMarks[static_cast<size_t>(s)];
    if (marks.empty() || aMinute < marks.front().Minute) return {};
    // the last instant at or before aMinute; the entries are even over a step and the loads
    // come at its end
    size_t i = marks.size() - 1;
    while (i > 0 && marks[i].Minute > aMinute) --i;
    if (marks[i].Minute == aMinute || i + 1 == marks.size()) return marks[i].After;
    const RouteMark& a = marks[i];
    const RouteMark& b = marks[i + 1];
    const double part = static_cast<double>(aMinute - a.Minute) / static_cast<double>(b.Minute - a.Minute);
    RouteMasses r{};
    for (int k = 0; k < kEntryRoutes; ++k) r[k] = a.After[k] + (b.Before[k] - a.After[k]) * part;
    return r;
}

void Simulation::SampleTwa(long long aMinute, bool aAfterLoads)
{
    if (!FTwa.empty()) MarkRoutes(aMinute, aAfterLoads);
    // the instants of the maxima lie in the periods too
    if (FTwa.empty() || !FTwa.front()[0].Keeps(aMinute)) return;
    const bool counts = aAfterLoads && FInWindow && FYearIndex >= 0 && FYearIndex < static_cast<int>(FAnnual.front().size()) &&
                        FAnnual.front()[FYearIndex].Counts;
    for (size_t s = 0; s < FSubs.size(); ++s) {
        // the same values as the annual maxima, so the largest of them is the global maximum
        double c = 0, cnt = 0;
        Downstream(static_cast<int>(s), c, cnt);
        // the water's integral over the step is the one its outflow was booked with; a pulse's
        // second instant has none
        const Sub& u = FSubs[s];
        const size_t last = Cell(FNumSeg - 1, 0);
        const double secant = u.M[last] / u.Cap[last];
        const double integral = 1e3 * 1440.0 * u.StepIntegral * (secant > 0 ? c / secant : 1.0);
        TwaSeries& water = FTwa[s][0];
        const long long maxMinute = water.MaxMinute();
        if (aAfterLoads && counts) {
            // a peak between this step's start and its end: its instant is that sub-step's end
            const double peak = PeakConcentration(static_cast<int>(s));
            if (peak > c) water.Peak(aMinute - FStepMinutes + (u.PeakStep + 1) * FStepMinutes / FSubSteps, 1e3 * peak);
        }
        water.Sample(aMinute, 1e3 * c, counts, integral);
        if (water.MaxMinute() != maxMinute) {
            // a new maximum: what entered in the day before it
            const RouteMasses to = RoutesAt(static_cast<int>(s), water.MaxMinute());
            const RouteMasses from = RoutesAt(static_cast<int>(s), water.MaxMinute() - 1440);
            for (int k = 0; k < kEntryRoutes; ++k) FDrivers[s][k] = std::max(to[k] - from[k], 0.0);
        }
        // the loads reach the water only: the sediment's value before them is the one after
        if (aAfterLoads) FTwa[s][1].Sample(aMinute, cnt, counts);
    }
}

}  // namespace kavelo_model
