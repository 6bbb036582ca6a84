// The rules of a location: name, seepage, an existing weather file, and where
// the copy of a standard location finds its weather file.
#include "LOCATIONS.gen.h"

#include <QFileInfo>

void TdciLOCATIONS::ValidateRules()
{
    Refuse(FCAPTIONNew.trimmed().isEmpty(), "Location name cannot be empty");
    // not set is allowed: the input file does not carry it
    if (!IsNullDouble(FLATITUDENew)) CheckRange(FLATITUDENew, -90.0, 90.0, "Latitude out of range [-90 .. 90]");
    CheckInputFileName("Location name", FCAPTIONOld, FCAPTIONNew);
    CheckRange(FSEEPAGENew, 0.0, 0.01, "Seepage out of range [0 .. 0.01]");
    CheckRange(FSEEPAGECONCNew, 0.0, 1000.0, "Seepage concentration out of range [0 .. 1000]");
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
