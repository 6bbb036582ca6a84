#pragma once

#include <QList>
#include <QString>

#include "TValueRange.h"

class TdciRUNS;

// What a run's save tells without refusing it: a lateral entry type that its
// loading model does not use (tab Entries). Empty when nothing.
QString LateralEntryWarning(const TdciRUNS& aRun);
// What tells that no year is left to evaluate after the warm-up, empty when one is.
QString WarmUpWarning(const TdciRUNS& aRun);

// What a run made in a window starts with, beyond the table's new-row values:
// a period to simulate (that of the project's last run with one, else the
// standard twenty years 1975 to 1994), no atmospheric deposition, and every
// output file the graphs of its results read.
void SetNewRunDefaults(TdciRUNS& aRun);

// A number of a run that its save refuses outside its range.
using TRunValueRange = TValueRange;
// In the order the save checks them.
const QList<TRunValueRange>& RunValueRanges();
