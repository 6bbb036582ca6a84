#pragma once

#include "Singleton.h"

class TDACDatabase;

// The version number of the connected database's structure (SYSDBINFO),
// compared when the user switches database files.
class TDBVersion : public TSingleton<TDBVersion> {
    friend class TSingleton<TDBVersion>;

public:
    static constexpr const char* SingletonClassName = "TDBVersion";

    // DBVERSION of the first SYSDBINFO row of the application's database.
    int DBVersion() const;
    // The same of any connected database.
    static int DBVersionOf(TDACDatabase& aDatabase);

private:
    TDBVersion() = default;
    ~TDBVersion() override = default;
};
