#pragma once

#include <QString>

class TDACDatabase;

// The version of the database engine serving aDatabase, as the engine names
// itself; empty when it does not say. Database errors raise.
QString EngineVersion(TDACDatabase& aDatabase);
