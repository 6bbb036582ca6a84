#pragma once

#include "Singleton.h"

class TDACDatabase;

// The version number of the connected database's structure (SYSDBINFO),
// compared when the user switches database files.
class TDBVersion : public TSingleton<TDBVersion> {
    friend class TSingleton<TDBVersion>;

public:
    static constexpr const char* SingletonClassName = "TDBVersion";

    // The structure this program reads and writes (schema/data/SYSDBINFO.csv); a database of a
    // newer one came from a newer program and is refused before anything is written to it.
    static constexpr int Supported = 1;

    // DBVERSION of the first SYSDBINFO row of the application's database.
    int DBVersion() const;
    // Raises Exception naming both versions when aDatabase's structure is newer than Supported.
    static void CheckNotNewer(TDACDatabase& aDatabase);
    // The same of any connected database.
    static int DBVersionOf(TDACDatabase& aDatabase);

private:
    TDBVersion() = default;
    ~TDBVersion() override = default;
};
