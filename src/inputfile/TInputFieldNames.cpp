/*
 * Maps input columns, named "TABLE.COLUMN", to a phrase for what they hold, the caption under
 * which the user enters them, and a flag. The fixed table kFields becomes a hash on the first
 * lookup, which is kept for the program's life. Field answers from that hash; for a column not in
 * the table it gives an entry whose only filled member is the table name.
 */
#include "TInputFieldNames.h"

#include <QHash>

namespace TInputFieldNames {

namespace {

// One row of kFields: Column is the lookup key, What and Where are copied into TField as text, and
// Flag is copied unchanged; in the table only RUNS columns have it set.
struct TEntry {
    const char* Column;
    // A noun phrase such as "the warm-up period", so it reads inside a sentence.
    const char* What;
    // The tab and caption in the runs window, a grid column, or for referenced tables their
    // editor's caption. Captions can repeat: "Base flow (m3/d)" belongs to both the pond and the
    // watercourse, so only What tells them apart.
    const char* Where;
    bool Flag;
};

// The captions are the windows' own, without their colons.
constexpr TEntry kFields[] = {
    // the run's own columns: the runs window's tab pages, or its grid for what has no control
    {"RUNS.CONAIR", "the concentration in air", "a run column not shown in the runs window", false},
    {"RUNS.INITIALCONCWL", "the initial concentration in the water layer", "tab Run Components, Initial concentration water layer (mg/L)",
     false},
    {"RUNS.INITYEARS", "the warm-up period", "tab Simulation Control, Warm-up period [y]", false},
    {"RUNS.LATENTRYFILE", "the lateral entry file name", "tab Entries, Drainage or Runoff, File name", false},
    {"RUNS.RATIOINFILTRATION", "the fraction infiltrating", "tab Entries, Fraction infiltrating, draining to waterbody (0-1)", false},
    {"RUNS.RATIOUPSTREAMBOUND", "the ratio of the upstream catchment treated", "tab Entries, Ratio of upstream catchment treated (0 - 1)",
     false},
    {"RUNS.THICKNESSSEDEROADDED", "the thickness of the sediment layer that takes the eroded soil",
     "tab Entries, Thickness sediment layer, to which mass sorbed to eroded soil is added (m)", false},
    {"RUNS.THICKNESSSEDIMENTOUTPUT1", "the depth of target layer 1", "tab Output Control, Depth of target layer 1 (m)", false},
    {"RUNS.THICKNESSSEDIMENTOUTPUT2", "the depth of target layer 2", "tab Output Control, Depth of target layer 2 (m)", false},
    {"RUNS.TIMESTEPHYDROLOGY", "the hydrology time step", "tab Simulation Control, Hydrology time step (s)", false},
    {"RUNS.TIMESTEPOUTPUT", "the print time step", "tab Output Control, Print time step", false},
    {"RUNS.TIMESTEPSEDIMENT", "the time step of the sediment layer",
     "tab Simulation Control, Fate simulation sediment layer, (maximal) Time step (s)", false},
    {"RUNS.TIMSTPWAT", "the time step of the water layer", "tab Simulation Control, Fate simulation water layer, (maximal) Time step (s)",
     false},
    {"RUNS.RELAXWATERLAYER", "the stability check of the water layer",
     "tab Simulation Control, Relax criteria stability check, Water layer", true},
    {"RUNS.RELAXSEDIMENT", "the stability check of the sediment", "tab Simulation Control, Relax criteria stability check, Sediment", true},
    {"RUNS.OPTTHICKNESSSEDIMENTOUTPUT2", "the output of a 2nd target layer", "tab Output Control, Output of contents in 2nd target layer",
     true},
    {"RUNS.CONCENTRATIONSTGT", "the concentrations output file",
     "tab Output Control, Concentrations in water and contents in FOCUS sediment target layers", true},
    {"RUNS.MASSBALWATERLAYER", "the water layer mass balance output file", "tab Output Control, Mass balance of substance in water layer",
     true},
    {"RUNS.MASSBALSEDIMENT", "the sediment mass balance output file", "tab Output Control, Mass balance of substance in sediment layer",
     true},
    {"RUNS.DISTRIBUTION", "the distribution output file", "tab Output Control, Distribution of substance in water body", true},
    {"RUNS.HYDROLOGY", "the hydrology output file", "tab Output Control, Hydrology; water depth and discharge", true},
    {"RUNS.LATERALFLUXES", "the lateral fluxes output file",
     "tab Output Control, Lateral water flows and substance fluxes from drainage, runoff and erosion", true},
    {"RUNS.OPTDELOUTFILES", "the removal of the .out file", "grid column OptDelOutFiles", true},
    {"RUNS.PRINTCUMULATIVES", "the printing of cumulatives", "grid column PrintCumulatives", true},
    // the rows the run refers to: their editor's captions
    {"WATERLAYER.TOTALLENGTH", "the length of the water layer", "Length water layer (m)", false},
    {"WATERLAYER.NUMBEROFSEGMENTS", "the number of segments of the water layer", "Number of segments", false},
    {"WATERLAYER.BOTTOMWIDTH", "the bottom width of the water layer", "Bottom Width (m)", false},
    {"WATERLAYER.SIDESLOPE", "the side slope of the water layer", "Side slope (hor/ver)", false},
    {"WATERLAYER.HEIGHTEXCHPERIM", "the depth defining the perimeter", "Depth defining perimeter (m)", false},
    {"WATERLAYER.CONCSUSPSOLID", "the concentration of suspended solids", "Concentration suspended solids (mg/L)", false},
    {"WATERLAYER.RATIOORGANICMATSUSPSOLID", "the organic matter of the suspended solids", "Mass ratio organic matter", false},
    {"WATERLAYER.DRYWEIGHTMACROPHYTES", "the dry weight of the macrophytes", "Macrophytes dry weight (g/m2)", false},
    {"WATERLAYER.COFDISPHSINP", "the dispersion coefficient", "Dispersion coefficient (m2/d)", false},
    {"WATERLAYER.HTCONSTWATERHEIGHT", "the water depth", "Water depth (m)", false},
    {"WATERLAYER.HTCONSTFLOWVELOCITY", "the flow velocity", "Flow velocity (m/s)", false},
    {"WATERLAYER.HTPONDAREA", "the contributing area of the pond", "Contributing area (ha)", false},
    {"WATERLAYER.HTPONDBASEFLOW", "the base flow of the pond", "Base flow (m3/d)", false},
    {"WATERLAYER.HTPONDWEIRHEIGHT", "the weir height of the pond", "Height weir (m)", false},
    {"WATERLAYER.HTPONDWEIRWIDTH", "the weir width of the pond", "Width weir (m)", false},
    {"WATERLAYER.HTPONDAREAEROSION", "the eroding area of the pond", "Area erosion (ha)", false},
    {"WATERLAYER.HTWCUPSTREAMAREAWC", "the upstream area of the watercourse", "Upstream area (ha)", false},
    {"WATERLAYER.HTWCBASEFLOWWC", "the base flow of the watercourse", "Base flow (m3/d)", false},
    {"WATERLAYER.HTWCPLOTWIDTH", "the plot width along the watercourse", "Width plot along watercourse (m)", false},
    {"WATERLAYER.HTWCMARGINEROSION", "the erosion margin", "Margin erosion (m)", false},
    {"WATERLAYER.HTWCLENGTHRC", "the length of the representative channel", "Length (m)", false},
    {"WATERLAYER.HTWCBOTTOMSLOPERC", "the bottom slope of the representative channel", "Bottom slope (m)", false},
    {"WATERLAYER.HTWCBOTTOMWIDTHRC", "the bottom width of the representative channel", "Bottom width (m)", false},
    {"WATERLAYER.HTWCWEIRHEIGHTRC", "the weir height of the representative channel", "Weir height (m)", false},
    {"WATERLAYER.HTWCWEIRWIDTHRC", "the weir width of the representative channel", "Weir width (m)", false},
    {"WATERLAYER.HTWCKMANNING", "the Manning coefficient", "K-Manning (m[1/3]/s)", false},
    {"WATERLAYER.HTWCALPHA", "the alpha of the representative channel", "Alpha (-)", false},
    {"LOCATIONS.SEEPAGE", "the seepage flux", "Seepage flux (mm/d)", false},
    {"LOCATIONS.SEEPAGECONC", "the concentration in the seepage", "Concentration in seepage (mg/L)", false},
    {"SEDIMENTXBUILDINGBLOCK.THICKNESS", "the thickness of a sediment horizon", "Thickness of horizon (m)", false},
    {"SEDIMENTXBUILDINGBLOCK.NUMBEROFSEGMENTS", "the number of segments of a sediment horizon", "No. of segments", false},
    {"BUILDINGBLOCKS.BULKDENSITY", "the dry bulk density of a building block", "Dry bulk density (kg/m3)", false},
    {"BUILDINGBLOCKS.POROSITY", "the porosity of a building block", "Porosity", false},
    {"BUILDINGBLOCKS.TORTUOSITY", "the tortuosity of a building block", "Tortuosity", false},
    {"BUILDINGBLOCKS.RATIOORGANICMATTER", "the organic matter of a building block", "Mass ratio of organic matter (kg/kg)", false},
    {"ABSOLUTEAPPLICATIONS.RATE", "the dosage of an application", "Dosage (kg/ha)", false},
    {"ABSOLUTEAPPLICATIONS.DRIFTPERC", "the drift of an application", "Drift (%)", false},
    {"ABSOLUTEAPPLICATIONS.INTERCEPTION", "the crop interception of an application", "Crop interception (%)", false},
    {"INITIALCONCSEDIMENT.DEPTH", "the depth of an initial content in the sediment", "Initial conditions for pesticides, Depth", false},
    {"INITIALCONCSEDIMENT.CONCENTRATION", "an initial content in the sediment", "Initial conditions for pesticides, Concentration", false},
    {"CFMETABOLITEUPSTREAMCATCHMENT.CORRECTIONFACTOR", "a correction factor of the upstream catchment",
     "tab Entries, CF, Correction Factor", false},
};

// A function-local static built by a lambda: C++ runs the lambda once, on the first call, even if
// several threads make that call at the same time.
const QHash<QString, TField>& Fields()
{
    static const QHash<QString, TField> fields = [] {
        QHash<QString, TField> map;
        for (const TEntry& e : kFields) {
            const QString column = QString::fromLatin1(e.Column);
            // The table is the part before the first dot, e.g. "WATERLAYER" for
            // "WATERLAYER.TOTALLENGTH". QHash::insert replaces, so a column listed twice would
            // keep its later entry.
            map.insert(column,
                       TField{QString::fromLatin1(e.What), QString::fromLatin1(e.Where), column.section(QLatin1Char('.'), 0, 0), e.Flag});
        }
        return map;
    }();
    return fields;
}

}  // namespace

// Example: "RUNS.INITYEARS" returns the warm-up period, entered on tab Simulation Control.
// "RUNS.XYZ" is not listed and returns a default TField with table "RUNS"; a name without a dot
// becomes the table in full.
TField Field(const QString& aColumn)
{
    // Both calls to Fields() return the same hash, so the iterator is compared against its own
    // end.
    const auto it = Fields().constFind(aColumn);
    if (it != Fields().constEnd()) return *it;
    // Default-constructed, so every member other than Table keeps TField's defaults.
    TField unknown;
    unknown.Table = aColumn.section(QLatin1Char('.'), 0, 0);
    return unknown;
}

}  // namespace TInputFieldNames
