// The rules of a sediment horizon.
#include "SEDIMENTXBUILDINGBLOCK.gen.h"

void TdciSEDIMENTXBUILDINGBLOCK::ValidateRules()
{
    Refuse(FLAYERIDNew == NullInteger, "Sub layer no cannot be empty");
    Refuse(FBUILDINGBLOCKIDNew == NullInteger, "Please select a buildingblock");
    // The negated test also refuses a NaN thickness, which a plain "less than" test would let
    // through.
    Refuse(!(FTHICKNESSNew >= 0.00001), "Thickness cannot be less than 0.00001");
    Refuse(FNUMBEROFSEGMENTSNew < 1, "No of segments cannot be less than 1");
}
