#pragma once

#include <QString>

// The kind of water body of a run's location.
enum THydrologyType { htPond, htStream, htDitch, htUnknown };

// From the name of the run's location: its fourth character, any case, "P" a
// pond, "S" a stream, "D" a ditch; anything else (or no name) htUnknown.
THydrologyType HydrologyTypeFromLocationCaption(const QString& aCaption);
