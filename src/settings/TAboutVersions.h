#pragma once

#include <QString>

// The model, GUI and database versions that the About window shows, read from
// "versionnum.dat" in the program's folder: the first line is skipped, lines
// 2, 3 and 4 are "name = value". Missing file or lines read "Unknown".
struct TAboutVersions {
    QString ModelVersion;
    QString GUIVersion;
    QString DatabaseVersion;

    static TAboutVersions Read(const QString& aAppDir);
    // The database line: version, ", " and the connected database's path.
    QString DatabaseText(const QString& aDatabasePath) const;
};
