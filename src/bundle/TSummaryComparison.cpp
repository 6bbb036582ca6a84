/*
 * Gathers, run by run, how a new summary differs from the bundled one. Substances are paired by
 * name, and each compartment's maximum and time-weighted averages are compared by relative
 * difference; for each quantity name the largest difference is kept with its run and substance. A
 * substance or quantity present on one side only is recorded as a problem instead.
 */
#include "TSummaryComparison.h"

#include "DelphiFormat.h"

#include <cmath>

// Relative to the larger magnitude: 2 against 1 gives 0.5, and 0 against any nonzero value gives
// 1. An infinity against a finite value gives NaN.
double TSummaryComparison::RelativeDifference(double aA, double aB)
{
    if (aA == aB) return 0;
    const double scale = std::max(std::fabs(aA), std::fabs(aB));
    return std::fabs(aA - aB) / scale;
}

void TSummaryComparison::AddQuantity(int aRunID, const QString& aSubstance, const QString& aQuantity, bool aHasA, double aA, bool aHasB,
                                     double aB)
{
    if (aHasA != aHasB) {
        FProblems << Format("Run %d, %s: %s is in the %s summary only", {aRunID, aSubstance, aQuantity,
                                                                          aHasA ? QStringLiteral("bundled") : QStringLiteral("new")});
        return;
    }
    // Absent on both sides counts as no difference.
    if (!aHasA) return;
    const double relative = RelativeDifference(aA, aB);
    // NaN is never equal: it counts as a difference of 1
    const double counted = std::isnan(relative) ? 1.0 : relative;
    if (counted == 0) return;
    TLargest& largest = FLargest[aQuantity];
    // An entry still holding run 0 is taken as unset and replaced by the first difference.
    if (counted > largest.Relative || largest.RunID == 0) largest = {counted, aRunID, aSubstance};
}

void TSummaryComparison::AddMaxima(int aRunID, const QString& aSubstance, const QString& aCompartment, const TQuantityMaxima& aA,
                                   const TQuantityMaxima& aB)
{
    AddQuantity(aRunID, aSubstance, aCompartment + QStringLiteral(" max"), aA.HasMax, aA.Max, aB.HasMax, aB.Max);
    // Each window is right-aligned to three places: a 21-day window is named "water twa  21 d".
    for (int i = 0; i < kTwaWindowCount; ++i)
        AddQuantity(aRunID, aSubstance, QStringLiteral("%1 twa %2 d").arg(aCompartment).arg(kTwaWindowDays[static_cast<size_t>(i)], 3),
                    aA.HasTwa[static_cast<size_t>(i)], aA.Twa[static_cast<size_t>(i)], aB.HasTwa[static_cast<size_t>(i)],
                    aB.Twa[static_cast<size_t>(i)]);
}

// Each bundled substance is compared with the first new one of its name, and new-only substances
// are listed afterwards.
void TSummaryComparison::Add(int aRunID, const QVector<TSubstanceMaxima>& aBundled, const QVector<TSubstanceMaxima>& aNew)
{
    for (const TSubstanceMaxima& bundled : aBundled) {
        const auto found = std::find_if(aNew.begin(), aNew.end(), [&](const TSubstanceMaxima& s) { return s.Name == bundled.Name; });
        if (found == aNew.end()) {
            FProblems << Format("Run %d: %s is in the bundled summary only", {aRunID, bundled.Name});
            continue;
        }
        AddMaxima(aRunID, bundled.Name, QStringLiteral("water"), bundled.Water, found->Water);
        AddMaxima(aRunID, bundled.Name, QStringLiteral("sediment"), bundled.Sediment, found->Sediment);
    }
    for (const TSubstanceMaxima& s : aNew)
        if (std::none_of(aBundled.begin(), aBundled.end(), [&](const TSubstanceMaxima& b) { return b.Name == s.Name; }))
            FProblems << Format("Run %d: %s is in the new summary only", {aRunID, s.Name});
}
