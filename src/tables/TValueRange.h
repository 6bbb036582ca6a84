#pragma once

#include <QList>
#include <QString>

// A number of a row that its save refuses outside [Low .. High] (bounds
// included). One table per table's rules serves both the save check and the
// tips of the windows' fields.
struct TValueRange {
    QString Column;
    double Low;
    double High;
    QString Unit;  // "m", "s", "-" for a fraction, empty for a plain number
    const char* Message;
    // "In m, from 0 to 10000", "A fraction, from 0 to 1", "From 1 to 1000"
    QString Tip() const;
};

// A range of a water layer's number that only one hydrology type uses (0: every type).
struct TWaterLayerValueRange {
    int HydrologyType;
    TValueRange Range;
};

// In the order the saves check them.
const QList<TValueRange>& LocationValueRanges();
const QList<TWaterLayerValueRange>& WaterLayerValueRanges();
// The water layer's ranges without their hydrology types.
QList<TValueRange> WaterLayerRanges();
