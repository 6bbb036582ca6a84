// The rules of a mitigation factor: a setting (distance, class or width) and percentages.
#include "MITIGATIONFACTORS.gen.h"

#include <cmath>

void TdciMITIGATIONFACTORS::ValidateRules()
{
    Refuse(IsNullDouble(FSETTINGNew) || !std::isfinite(FSETTINGNew) || FSETTINGNew < 0,
           "A distance, class or width must be a number of at least 0");
    Refuse(IsNullDouble(FFACTORNew), "Enter a factor (%).");
    CheckRange(FFACTORNew, 0.0, 100.0, "A factor must lie between 0 and 100 %");
    if (!IsNullDouble(FERODEDFACTORNew)) CheckRange(FERODEDFACTORNew, 0.0, 100.0, "A factor must lie between 0 and 100 %");
}
