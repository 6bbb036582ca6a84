/*
 * Maps run settings to the graph module's kinds: the fourth letter of a location name to a water
 * body, and a lateral-entry model number to its route.
 */
#include "THydrologyType.h"

THydrologyType HydrologyTypeFromLocationCaption(const QString& aCaption)
{
    // Names shorter than four characters, the empty name included, have no fourth letter.
    if (aCaption.size() < 4) return htUnknown;
    switch (aCaption.at(3).toUpper().unicode()) {
    case 'P': return htPond;
    case 'S': return htStream;
    case 'D': return htDitch;
    default: return htUnknown;
    }
}

TLateralEntryRoute LateralEntryRouteOfModel(int aOptLatEntryModel)
{
    // the keys of the lateral-entry models' reference rows
    switch (aOptLatEntryModel) {
    case 2: return TLateralEntryRoute::Drainage;
    case 3: return TLateralEntryRoute::RunOff;
    case 4: return TLateralEntryRoute::DriftOnly;
    default: return TLateralEntryRoute::Unknown;
    }
}
