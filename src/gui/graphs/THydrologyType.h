#pragma once

#include <QString>

// The kind of water body of a run's location.
enum THydrologyType { htPond, htStream, htDitch, htUnknown };

// From the name of the run's location: its fourth character, any case, "P" a
// pond, "S" a stream, "D" a ditch; anything else (or no name) htUnknown.
THydrologyType HydrologyTypeFromLocationCaption(const QString& aCaption);

// What enters the water body from beside it, by the run's lateral-entry model
// (column OPTLATENTRYMODEL of the runs): MACRO drains, PRZM runs off and erodes.
enum class TLateralEntryRoute { Drainage, RunOff, DriftOnly, Unknown };

TLateralEntryRoute LateralEntryRouteOfModel(int aOptLatEntryModel);
