// The rules of a point of the water layer's initial concentration profile.
// Zero is a valid distance and concentration: only a missing value is empty.
#include "INITIALCONCWL.gen.h"

void TdciINITIALCONCWL::ValidateRules()
{
    Refuse(IsNullDouble(FDISTANCENew), "Distance cannot be empty");
    Refuse(IsNullDouble(FCONCENTRATIONNew), "Concentration cannot be empty");
    Refuse(!(FDISTANCENew >= 0), "Distance cannot be less than 0");
    Refuse(!(FCONCENTRATIONNew >= 0), "Concentration cannot be less than 0");
}
