#pragma once

#include <QString>

class TDACDatabase;

// The rules of switching the program's database file, without windows. The
// database client takes the stop signals over when it attaches: the caller
// installs its own again after TrialOpen and Connect.
class TDatabaseFile {
public:
    // The same file, also through a link or another spelling of its path.
    static bool SameFile(const QString& aPath, const QString& aOther);
    // The template the program's databases are made from ("_PELKA.FDB"): never the database in use.
    static bool IsTemplate(const QString& aPath);
    // Opens aPath beside aCurrent (its client folder, the settings' login) and
    // closes it again, so that the database in use stays connected when aPath
    // cannot be used; raises naming the file and the possible causes.
    static void TrialOpen(TDACDatabase& aCurrent, const QString& aPath);
    // Connects aDatabase to aPath, locked like the start-up's file so that no
    // second program takes it meanwhile.
    static void Connect(TDACDatabase& aDatabase, const QString& aPath);
};
