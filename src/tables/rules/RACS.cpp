// The rules of a regulatory acceptable concentration: a substance, a group, a known kind with
// its unit, a positive value and a window the results table has.
#include "RACS.gen.h"
#include "TRacKind.h"
#include "TwaWindows.h"

#include <cmath>

void TdciRACS::ValidateRules()
{
    Refuse(FSUBSTANCECODENew.trimmed().isEmpty(), "Enter the code of the substance, as the results name it.");
    Refuse(FORGANISMGROUPNew.trimmed().isEmpty(), "Enter an organism group.");
    const std::optional<TRacKind> kind = TRacKinds::Of(FKINDNew);
    if (!kind) throw EDACStateValueError(Format("Kind \"%s\" is not acute, chronic or sediment", {FKINDNew}));
    Refuse(IsNullDouble(FRACVALUENew), "Enter a value for RAC.");
    Refuse(!(FRACVALUENew > 0) || !std::isfinite(FRACVALUENew), "A RAC must be a positive value");
    const QString unit = TRacKinds::Unit(*kind);
    if (FUNITNew != unit)
        throw EDACStateValueError(Format("The unit of a %s RAC is %s, not \"%s\"", {FKINDNew, unit, FUNITNew}));
    const bool isWindow = TwaWindowIndex(FWINDOWDAYSNew) >= 0;
    Refuse(*kind == TRacKind::Acute && FWINDOWDAYSNew != 0, "An acute RAC is compared with the global maximum: its window must be 0");
    Refuse(*kind == TRacKind::Chronic && !isWindow, "The window of a chronic RAC must be one of 1, 2, 4, 7, 14, 21, 28, 42, 50, 100 d");
    Refuse(*kind == TRacKind::Sediment && FWINDOWDAYSNew != 0 && !isWindow,
           "The window of a sediment RAC must be 0 (the maximum) or one of 1, 2, 4, 7, 14, 21, 28, 42, 50, 100 d");
}
