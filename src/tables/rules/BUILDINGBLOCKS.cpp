// The rules of a building block: its soil properties.
#include "BUILDINGBLOCKS.gen.h"

// Runs as a chain of refusals, so only the first rule a row breaks is reported; a blank name stops
// the check before any number is looked at.
void TdciBUILDINGBLOCKS::ValidateRules()
{
    Refuse(FCAPTIONNew.trimmed().isEmpty(), "Name cannot be empty");
    CheckRange(FBULKDENSITYNew, 10.0, 3000.0, "Bulk density out of range [10 .. 3000]");
    // Porosity stays strictly between 0 and 1: 0.001 and 0.999 pass because the bounds count as
    // inside, while 0.0005 is refused.
    CheckRange(FPOROSITYNew, 0.001, 0.999, "Porosity out of range [0.001 .. 0.999]");
    CheckRange(FTORTUOSITYNew, 0.0, 1.0, "Tortuosity out of range [0 .. 1]");
    CheckRange(FRATIOORGANICMATTERNew, 0.0, 1.0, "Ratio organic matter out of range [0 .. 1]");
    CheckRange(FLENDISSEDLIQNew, 0.01, 1.0, "Dispersion length out of range [0.01 .. 1]");
}
