// The rules of an application scheme, and its copy: the applications first,
// then the PAT dates, each date attached to the copy of its own application.
#include "APPLICATIONSCHEMES.gen.h"
#include "ABSOLUTEAPPLICATIONS.gen.h"
#include "PATAPPLICATIONS.gen.h"

#include <QHash>
#include <limits>

void TdciAPPLICATIONSCHEMES::ValidateRules()
{
    Refuse(FCAPTIONNew.trimmed().isEmpty(), "The caption cannot be empty");
}

void TdciAPPLICATIONSCHEMES::CopyDetails(TdciAPPLICATIONSCHEMES* aTarget)
{
    KAVELO_ASSERT(aTarget != nullptr && aTarget->ItemState() == isBrowse,
                  Format("%s.%s : The target row must be saved", {ClassName(), "CopyDetails"}));
    // Each PAT date follows the copy of the application it belongs to. A date
    // whose application was not copied keeps the distance between keys of the
    // last copied application (none copied: its value unchanged).
    QHash<qint64, qint64> copyOf;
    qint64 offset = 0;
    CopyDetailsABSOLUTEAPPLICATIONS(aTarget, [&](TdciABSOLUTEAPPLICATIONS& aSource, TdciABSOLUTEAPPLICATIONS& aCopy) {
        offset = aCopy.ABSOLUTEAPPLICATIONID() - aSource.ABSOLUTEAPPLICATIONID();
        if (offset < std::numeric_limits<int>::min() || offset > std::numeric_limits<int>::max())
            throw Exception(Format("%s.%s : Key offset %d out of the integer range", {ClassName(), "CopyDetails", offset}));
        copyOf.insert(aSource.ABSOLUTEAPPLICATIONID(), aCopy.ABSOLUTEAPPLICATIONID());
    });
    CopyDetailsPATAPPLICATIONS(aTarget, [&](TdciPATAPPLICATIONS& aSource, TdciPATAPPLICATIONS& aCopy) {
        const qint64 application = aSource.ABSOLUTEAPPLICATIONID();
        if (IsNullInt64(application)) return;
        aCopy.SetABSOLUTEAPPLICATIONID(copyOf.value(application, application + offset));
    });
}
