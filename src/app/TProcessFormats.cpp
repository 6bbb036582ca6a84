/*
 * Keeps the process-wide formats in two function-local statics: the settings in force, first taken
 * from the default QLocale, and the memory of what Fix replaced. Fix saves the Qt default locale,
 * the C library's LC_NUMERIC and the two separators only when no memory exists, then switches both
 * libraries to the C locale. Restore puts these back and clears the memory, so IsFixed is true
 * exactly between a Fix and the next Restore.
 */
#include "TProcessFormats.h"

#include <clocale>
#include <string>

namespace {
struct TMemory {
    QLocale Locale;
    std::string NumericLocale;
    QString DecimalSeparator;
    QString ThousandSeparator;
};

TFormatSettings FromLocale(const QLocale& aLocale)
{
    TFormatSettings s;
    s.DecimalSeparator = aLocale.decimalPoint();
    s.ThousandSeparator = aLocale.groupSeparator();
    s.DateSeparator = QStringLiteral("/");
    s.ShortDateFormat = aLocale.dateFormat(QLocale::ShortFormat);
    s.TimeSeparator = QStringLiteral(":");
    s.LongTimeFormat = aLocale.timeFormat(QLocale::LongFormat);
    s.ShortTimeFormat = aLocale.timeFormat(QLocale::ShortFormat);
    return s;
}

TFormatSettings& CurrentSettings()
{
    // Built on first use. Fix reads it before it changes the default locale, so on a first call
    // the remembered separators are the user's.
    static TFormatSettings settings = FromLocale(QLocale());
    return settings;
}

std::optional<TMemory>& Memory()
{
    static std::optional<TMemory> memory;
    return memory;
}
}  // namespace

TFormatSettings TProcessFormats::Fixed()
{
    return {QStringLiteral("."),        QStringLiteral(","),        QStringLiteral("-"),    QStringLiteral("dd-mm-yyyy"),
            QStringLiteral(":"),        QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm")};
}

const TFormatSettings& TProcessFormats::Current()
{
    return CurrentSettings();
}

bool TProcessFormats::IsFixed()
{
    return Memory().has_value();
}

void TProcessFormats::Fix()
{
    if (!Memory()) {
        // A null locale argument only queries the current LC_NUMERIC; a null answer is remembered
        // as "C".
        const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
        Memory() = TMemory{QLocale(), numeric ? numeric : "C", CurrentSettings().DecimalSeparator,
                           CurrentSettings().ThousandSeparator};
    }
    // The C locale has "." and "," as separators, for Qt and for the C library alike.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, "C");
    CurrentSettings() = Fixed();
}

void TProcessFormats::Restore()
{
    if (!Memory()) return;
    // Copied before reset, because reset destroys the object that a reference would point at.
    const TMemory memory = *Memory();
    Memory().reset();
    QLocale::setDefault(memory.Locale);
    std::setlocale(LC_NUMERIC, memory.NumericLocale.c_str());
    // Only the separators were remembered; the date and time formats stay as fixed.
    CurrentSettings().DecimalSeparator = memory.DecimalSeparator;
    CurrentSettings().ThousandSeparator = memory.ThousandSeparator;
}
