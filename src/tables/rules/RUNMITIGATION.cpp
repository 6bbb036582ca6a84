// The rules of a run's mitigation: every width or class that is set names the table it comes from.
#include "RUNMITIGATION.gen.h"

#include <cmath>

void TdciRUNMITIGATION::ValidateRules()
{
    // A width or class is set when it is not the null marker; an unset one skips every check
    // below.
    const auto set = [](double aValue) { return !IsNullDouble(aValue); };
    Refuse(set(FBUFFERWIDTHNew) && (!std::isfinite(FBUFFERWIDTHNew) || FBUFFERWIDTHNew < 0), "A buffer width must be at least 0 m");
    // A strip width of 0 is refused here, unlike a buffer width of 0 on the line above.
    Refuse(set(FSTRIPWIDTHNew) && (!std::isfinite(FSTRIPWIDTHNew) || FSTRIPWIDTHNew <= 0), "A filter strip width must be more than 0 m");
    // Both bounds are left out here: a class of 0 or 100 is refused, while 50 passes.
    Refuse(set(FNOZZLECLASSNew) && !(FNOZZLECLASSNew > 0 && FNOZZLECLASSNew < 100), "A nozzle class must lie between 0 and 100 %");
    Refuse(set(FBUFFERWIDTHNew) && (FDRIFTTABLEIDNew == NullInt64 || FCROPGROUPNew.trimmed().isEmpty()),
           "A buffer needs the drift table and the crop group its deposition comes from");
    Refuse(set(FNOZZLECLASSNew) && FNOZZLETABLEIDNew == NullInt64, "A nozzle class needs the nozzle table it comes from");
    Refuse(set(FSTRIPWIDTHNew) && FSTRIPTABLEIDNew == NullInt64, "A filter strip needs the strip table it comes from");
}
