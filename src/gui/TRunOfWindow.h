#pragma once

#include "TDACDatabase.h"

#include <QString>
#include <memory>

class TdcRUNS;

// The one run whose detail rows a window edits, read by its key into a list of
// its own. The list is locked when the run's project is, as the runs window's
// list of that project is, so the run's detail lists lock with it. Raises
// "<aWindowClass>.Create : Run <id> not found" when the run is not there.
std::unique_ptr<TdcRUNS> OpenRunOfWindow(TDACDatabase* aDatabase, qint64 aRunID, const char* aWindowClass);
