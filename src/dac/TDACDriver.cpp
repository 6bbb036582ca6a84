#include "TDACDriver.h"

#include "DelphiFormat.h"

bool EDatabaseError::IsUpdateConflict() const
{
    // -913: deadlock or update conflict with a concurrent transaction
    return FSQLCode == -913;
}

QString MessageWithSQL(const QString& aMessage, const QString& aSQL)
{
    return Format("%s, SQL=\"%s\"", {aMessage, aSQL});
}
