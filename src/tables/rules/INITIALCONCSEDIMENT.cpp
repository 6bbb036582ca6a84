// The rules of a point of the sediment's initial content profile. Zero is a
// valid depth and concentration: only a missing value is empty.
#include "INITIALCONCSEDIMENT.gen.h"

void TdciINITIALCONCSEDIMENT::ValidateRules()
{
    Refuse(IsNullDouble(FDEPTHNew), "Depth cannot be empty");
    Refuse(!(FDEPTHNew >= 0), "Depth cannot be less than 0");
    Refuse(!(FCONCENTRATIONNew >= 0), "Concentration cannot be less than 0");
}
