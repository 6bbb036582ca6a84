#pragma once

#include <QStringList>

class TDACDatabase;

// Repairs what programs sharing the database file may have left incomplete:
// the tables a newer program added (an older database gets them, empty but for
// the reference rows they come with, its rows untouched), every run's detail rows and defaults, then every identifier counter of
// SYSTABLES re-aligned with the largest identifier of its table. The counters
// come last, so identifiers drawn for the runs' details count as well.
class TDatabaseCompletion {
public:
    static void Complete(TDACDatabase& aDatabase);
    // Creates every table of the schema that the database lacks, with its keys; answers
    // the tables created.
    static QStringList CompleteTables(TDACDatabase& aDatabase);
    // The reference rows of the tables just created that come with the database.
    static void SeedTables(TDACDatabase& aDatabase, const QStringList& aCreated);
    // Every run gets the detail rows that must exist for it.
    static void CompleteRuns(TDACDatabase& aDatabase);
    static void ResetAllHighestIDs(TDACDatabase& aDatabase);
};
