#pragma once

#include <QString>

class TdciRUNS;

// What a run's save tells without refusing it: a lateral entry type that its
// loading model does not use (tab Entries). Empty when nothing.
QString LateralEntryWarning(const TdciRUNS& aRun);
