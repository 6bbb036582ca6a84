// The rules of an output distance: a value, not negative, once per run.
#include "RUNPRINTOUTPUTDISTANCE.gen.h"

#include <algorithm>
#include <cmath>

namespace {
// Equal within a relative tolerance, with an absolute floor near zero.
bool SameDistance(double a, double b)
{
    return std::fabs(a - b) <= std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
}
}  // namespace

void TdciRUNPRINTOUTPUTDISTANCE::ValidateRules()
{
    Refuse(IsNullDouble(FOUTPUTDISTANCENew), "Enter a value for Distance.");
    Refuse(!(FOUTPUTDISTANCENew >= 0), "Negative distance is not allowed");
    TdcRUNPRINTOUTPUTDISTANCE stored(Owner()->DBNotOwned());
    stored.SetBoundFilter(TrsdRUNPRINTOUTPUTDISTANCE::NameRUNID(false) + QStringLiteral("=?"), {FRUNIDNew});
    stored.Open(omReplace);
    bool duplicate = false;
    for (int i = 0; i < stored.Count(); ++i) {
        const TdciRUNPRINTOUTPUTDISTANCE* row = stored.Item(i);
        // a stored row is not its own duplicate
        if (row->ItemID() != ItemID() && SameDistance(row->OUTPUTDISTANCE(), FOUTPUTDISTANCENew)) duplicate = true;
    }
    stored.Close();
    Refuse(duplicate, "The distance cannot be saved because this value is already in the database");
}
