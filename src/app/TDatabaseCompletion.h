#pragma once

class TDACDatabase;

// Repairs what programs sharing the database file may have left incomplete:
// every run's detail rows and defaults, then every identifier counter of
// SYSTABLES re-aligned with the largest identifier of its table. The counters
// come last, so identifiers drawn for the runs' details count as well.
class TDatabaseCompletion {
public:
    static void Complete(TDACDatabase& aDatabase);
    static void ResetAllHighestIDs(TDACDatabase& aDatabase);
};
