// The rule of a metabolite's correction factor: a fraction.
#include "CFMETABOLITEUPSTREAMCATCHMENT.gen.h"

void TdciCFMETABOLITEUPSTREAMCATCHMENT::ValidateRules()
{
    CheckRange(FCORRECTIONFACTORNew, 0.0, 1.0,
               "Fraction metabolite formed in water from spray drift mass in upstream catchment out of range [0 .. 1]");
}
