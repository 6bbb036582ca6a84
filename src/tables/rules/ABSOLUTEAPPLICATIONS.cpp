// The rules of one application of a scheme.
#include "ABSOLUTEAPPLICATIONS.gen.h"

void TdciABSOLUTEAPPLICATIONS::ValidateRules()
{
    Refuse(FAPPLICATIONNRNew < 0, "Application number cannot be less than 0");
    CheckRange(FRATENew, 0.0, 1000000.0, "Dosage out of range [0 .. 1000000]");
    CheckRange(FDRIFTPERCNew, 0.0, 100.0, "Drift percentage out of range [0 .. 100]");
}
