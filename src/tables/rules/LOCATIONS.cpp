// The rules of a location: name, seepage, an existing weather file, and where
// the copy of a standard location finds its weather file.
#include "LOCATIONS.gen.h"
#include "TValueRange.h"

#include <QFileInfo>

const QList<TValueRange>& LocationValueRanges()
{
    static const QList<TValueRange> ranges{
        {QStringLiteral("LATITUDE"), -90.0, 90.0, QStringLiteral("dec. degrees"), "Latitude out of range [-90 .. 90]"},
        {QStringLiteral("SEEPAGE"), 0.0, 0.01, QStringLiteral("mm/d"), "Seepage out of range [0 .. 0.01]"},
        {QStringLiteral("SEEPAGECONC"), 0.0, 1000.0, QStringLiteral("mg/L"), "Seepage concentration out of range [0 .. 1000]"},
    };
    return ranges;
}

void TdciLOCATIONS::ValidateRules()
{
    Refuse(FCAPTIONNew.trimmed().isEmpty(), "Location name cannot be empty");
    for (const TValueRange& range : LocationValueRanges()) {
        // the name's file check comes between the latitude and the seepage
        if (range.Column == QLatin1String("SEEPAGE")) CheckInputFileName("Location name", FCAPTIONOld, FCAPTIONNew);
        const double value = VariantToDouble(Value(range.Column), range.Column.toLatin1().constData());
        // a latitude not set is allowed: the input file does not carry it
        if (range.Column == QLatin1String("LATITUDE") && IsNullDouble(value)) continue;
        CheckRange(value, range.Low, range.High, range.Message);
    }
    const QString file = METEOFILENAME();
    if (!QFileInfo(file).isFile()) throw EDACStateValueError(QStringLiteral("Meteofile not found: ") + file);
}

void TdciLOCATIONS::CopyRules(const TdciLOCATIONS& aSource, TdciLOCATIONS& aCopy) const
{
    // A standard location names its weather file bare; the copy gets the full
    // path of the standard weather folders: run-off files (an R in the name)
    // or drainage files.
    if (!aSource.FLOCKEDNew) return;
    const QString name = aSource.FMETEOFILENAMENew.trimmed();
    const QString folder = name.contains(QLatin1Char('R')) ? QStringLiteral("PELKA/PRZM/MET/") : QStringLiteral("PELKA/DATA/D_MET/");
    aCopy.FMETEOFILENAMENew = TTableEnvironment::DriveRoot() + folder + name;
}
