/*
 * Estimates how many bytes a run's graph output will take and phrases that estimate for display.
 * ExpectedBytes gets rows from the simulated days and the print step, and columns and files from
 * the chosen outputs and compounds. Text calls it and scales the byte count into kB, MB or GB.
 */
#include "TOutputSize.h"

#include "DelphiFormat.h"

#include <algorithm>

namespace TOutputSize {

double ExpectedBytes(const TOutputSizeChoice& aChoice)
{
    // Negative day counts count as zero, so there are never fewer than the two fixed rows.
    const double days = std::max(aChoice.Days, 0.0);
    // Two rows are always counted. Option 6 and any unknown option add nothing to them. Example:
    // 365 days with option 2 give 367 rows, and with option 4 they give 2 + 365/28 ≈ 15.04.
    double rows = 2;
    switch (aChoice.PrintOption) {
    case 1: rows += days * 24; break;
    case 2: rows += days; break;
    case 3: rows += days / 10; break;
    case 4: rows += days / 28; break;
    case 5: rows += days / 365; break;
    // A PrintDays below 1 is taken as 1, which keeps the division defined.
    case 7: rows += days / std::max(aChoice.PrintDays, 1); break;
    default: break;
    }
    // Columns per compound: concentrations take 5, or 8 with the second target layer.
    const double perCompound = (aChoice.Concentrations ? (aChoice.SecondTargetLayer ? 8 : 5) : 0) + (aChoice.MassBalanceWater ? 12 : 0) +
                               (aChoice.MassBalanceSediment ? 7 : 0) + (aChoice.Distribution ? 5 : 0) +
                               (aChoice.LateralFluxes ? 5 : 0);
    // Each chosen output writes one file per compound, while hydrology writes one file in all. A
    // Compounds below 1 counts as 1, here and in the columns.
    const int files = (aChoice.Hydrology ? 1 : 0) + std::max(aChoice.Compounds, 1) * ((aChoice.Concentrations ? 1 : 0) + (aChoice.MassBalanceWater ? 1 : 0) +
                                                                                     (aChoice.MassBalanceSediment ? 1 : 0) + (aChoice.Distribution ? 1 : 0) +
                                                                                     (aChoice.LateralFluxes ? 1 : 0));
    const double columns = (aChoice.Hydrology ? 2 : 0) + perCompound * std::max(aChoice.Compounds, 1);
    // With no output chosen there are no files, so the estimate is 0 and Text answers that there
    // is no graph output.
    if (files == 0) return 0;
    // a number is about 15 characters with its comma, a row's time stamp about 30 in each file
    return rows * (columns * 15 + 30.0 * files);
}

QString Text(const TOutputSizeChoice& aChoice)
{
    const double bytes = ExpectedBytes(aChoice);
    if (bytes <= 0) return QStringLiteral("No graph output");
    const char* const units[] = {"kB", "MB", "GB"};
    // Units are decimal, 1000 bytes to the kB. The loop stops at GB, so larger sizes stay in GB.
    // Example: 367 rows with concentrations for one compound give 367 × (5 × 15 + 30) = 38535
    // bytes, which is 38.535 and shows as "39 kB".
    double value = bytes / 1000;
    int unit = 0;
    while (value >= 1000 && unit < 2) value /= 1000, ++unit;
    // Values under 10 keep one decimal, for example "3.5 MB". Larger values are rounded to whole
    // units.
    const QString amount = value < 10 ? Format("%.1f %s", {value, units[unit]}) : Format("%.0f %s", {value, units[unit]});
    return Format("Expected size of the graph output: about %s (%d %s)",
                  {amount, std::max(aChoice.Compounds, 1), aChoice.Compounds == 1 ? "compound" : "compounds"});
}

}  // namespace TOutputSize
