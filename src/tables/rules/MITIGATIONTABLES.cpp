// The rules of a mitigation table: a known kind, a name, a version and the source its factors come from.
#include "MITIGATIONTABLES.gen.h"
#include "TMitigationKind.h"

void TdciMITIGATIONTABLES::ValidateRules()
{
    if (!TMitigationKinds::Of(FKINDNew))
        throw EDACStateValueError(Format("Kind \"%s\" is not drift, nozzle or strip", {FKINDNew}));
    Refuse(FCAPTIONNew.trimmed().isEmpty(), "Enter a name for the mitigation table.");
    Refuse(FVERSIONNew.trimmed().isEmpty(), "Enter the version of the mitigation table.");
    Refuse(FSOURCENew.trimmed().isEmpty(), "Enter the public source of the mitigation table's factors.");
}
