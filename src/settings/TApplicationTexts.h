#pragma once

#include <QString>

// The program's name and version texts.
class TApplicationTexts {
public:
    // "FOCUS_KAVELO"
    static QString ApplicationName();
    // "major.minor.release" of the build: "6.6.4"
    static QString Version();
    // "FOCUS_KAVELO_6.6.4"; also the main window's title
    static QString ApplicationNameVersion();
    // ApplicationNameVersion + " [major.minor.release]" of TVersionInfo (which must exist)
    static QString ApplicationNameFileVersion();
    static QString ReleaseDate();
    static QString Maker();
};
