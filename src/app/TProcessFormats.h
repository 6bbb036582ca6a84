#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// The process-wide number and date formats. Fixed at start-up, so that
// numbers and dates read and written by the program do not depend on the
// user's regional settings; the previous separators come back at shutdown.
struct TFormatSettings {
    QString DecimalSeparator;
    QString ThousandSeparator;
    QString DateSeparator;
    QString ShortDateFormat;
    QString TimeSeparator;
    QString LongTimeFormat;
    QString ShortTimeFormat;
};

class TProcessFormats {
public:
    // The formats the program runs with.
    static TFormatSettings Fixed();
    // The formats in force now.
    static const TFormatSettings& Current();

    // Remembers the separators in force and fixes every format; a second call keeps the first memory.
    static void Fix();
    // Restores the remembered separators; nothing happens when Fix was not called.
    static void Restore();
    static bool IsFixed();
};
