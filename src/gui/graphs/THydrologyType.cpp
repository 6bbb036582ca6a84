#include "THydrologyType.h"

THydrologyType HydrologyTypeFromLocationCaption(const QString& aCaption)
{
    if (aCaption.size() < 4) return htUnknown;
    switch (aCaption.at(3).toUpper().unicode()) {
    case 'P': return htPond;
    case 'S': return htStream;
    case 'D': return htDitch;
    default: return htUnknown;
    }
}
