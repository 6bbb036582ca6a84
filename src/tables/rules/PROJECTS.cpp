// The rules of a project: a name, and how a copy differs from its source.
#include "PROJECTS.gen.h"
#include "RACS.gen.h"
#include "RUNS.gen.h"

void TdciPROJECTS::ValidateRules()
{
    Refuse(FCAPTIONNew.trimmed().isEmpty(), "Name cannot be empty");
}

void TdciPROJECTS::CopyRules(const TdciPROJECTS& aSource, TdciPROJECTS& aCopy) const
{
    if (aSource.FFOCUSNew) aCopy.FDESCRIPTIONNew = QStringLiteral("non-FOCUS Step 3 project");
    aCopy.FCREATIONDATENew = Now();
    aCopy.FMODIFICATIONDATENew = Now();
    aCopy.FFOCUSNew = false;
    aCopy.FEXPORTEDNew = false;
    aCopy.FSELECTEDNew = true;
    aCopy.FFOCUSNullNew = aCopy.FEXPORTEDNullNew = aCopy.FSELECTEDNullNew = false;
}

void TdciPROJECTS::CopyDetails(TdciPROJECTS* aTarget)
{
    KAVELO_ASSERT(aTarget != nullptr && aTarget->ItemState() == isBrowse,
                  Format("%s.%s : The target row must be saved", {ClassName(), "CopyDetails"}));
    // the runs of the two standard projects lose their descriptions in a copy
    const bool clearDescriptions = PROJECTID() == 1 || PROJECTID() == 2;
    CopyDetailsRUNS(aTarget, [clearDescriptions](TdciRUNS&, TdciRUNS& aCopy) {
        if (clearDescriptions) aCopy.SetDESCRIPTION(QString());
    });
    CopyDetailsRACS(aTarget);
}
