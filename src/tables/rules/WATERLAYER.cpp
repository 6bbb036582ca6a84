// The rules of a water layer: each hydrology type tests only its own
// parameters; the shape of the water body is tested for every type.
#include "TValueRange.h"
#include "WATERLAYER.gen.h"

namespace {
// Hydrology type ids used in the range table below, where a type of 0 marks a range that is
// checked for every water layer whatever its hydrology type.
constexpr int HydrologyPond = 1;
constexpr int HydrologyWaterCourse = 2;
constexpr int HydrologyConstant = 3;
}  // namespace

// Builds the table once, on the first call, as a function-local static (the language makes that
// initialisation happen once even with threads), and hands every caller a reference to that same
// list. Each entry pairs a hydrology type with a column name, bounds, unit and message; the order
// of the entries is the order in which ValidateRules checks them.
const QList<TWaterLayerValueRange>& WaterLayerValueRanges()
{
    // Only packs literal arguments into the nested entry, turning the column and unit into
    // QLatin1String, so each table row fits on one line.
    const auto range = [](int aType, const char* aColumn, double aLow, double aHigh, const char* aUnit, const char* aMessage) {
        return TWaterLayerValueRange{aType, {QLatin1String(aColumn), aLow, aHigh, QLatin1String(aUnit), aMessage}};
    };
    static const QList<TWaterLayerValueRange> ranges{
        range(HydrologyConstant, "HTCONSTFLOWVELOCITY", -100000.0, 100000.0, "m/s", "Flow velocity out of range [-1.00E05 .. 1.00E05]"),
        range(HydrologyConstant, "HTCONSTWATERHEIGHT", 0.001, 10.0, "m", "Water depth out of range [0.001 .. 10]"),
        range(HydrologyConstant, "COFDISPHSINP", 0.0, 1000000000.0, "m2/d", "Dispersion coefficient out of range [0 .. 1.00E09]"),
        range(HydrologyPond, "HTPONDAREA", 0.0, 100.0, "ha", "Pond: Contributing area out of range [0 .. 100]"),
        range(HydrologyPond, "HTPONDBASEFLOW", 0.0, 50.0, "m3/d", "Pond: Base flow out of range [0 .. 50]"),
        range(HydrologyPond, "HTPONDWEIRHEIGHT", 0.1, 5.0, "m", "Pond: Height weir out of range [0.1 .. 5]"),
        range(HydrologyPond, "HTPONDWEIRWIDTH", 0.01, 10.0, "m", "Pond: Width weir out of range [0.01 .. 10]"),
        range(HydrologyPond, "HTPONDAREAEROSION", 0.0, 100.0, "ha", "Pond: Area erosion out of range [0 .. 100]"),
        // the model takes lengths up to 2000 m, so the message names that bound
        range(HydrologyWaterCourse, "HTWCLENGTHRC", 10.0, 2000.0, "m",
              "WaterCourse: Representative channel length out of range [10 .. 2000]"),
        range(HydrologyWaterCourse, "HTWCBOTTOMSLOPERC", 0.0, 0.01, "m/m",
              "WaterCourse: Representative channel bottom slope out of range [0 .. 0.01]"),
        range(HydrologyWaterCourse, "HTWCBOTTOMWIDTHRC", 0.1, 10.0, "m",
              "WaterCourse: Representative channel bottom width out of range [0.1 .. 10]"),
        range(HydrologyWaterCourse, "HTWCSIDESLOPERC", 0.0, 10.0, "hor/ver",
              "WaterCourse: Representative channel side slope out of range [0 .. 10]"),
        range(HydrologyWaterCourse, "HTWCBASEFLOWRC", 0.0, 10000.0, "m3/d",
              "WaterCourse: Representative channel baseflow out of range [0 .. 10000]"),
        range(HydrologyWaterCourse, "HTWCUPSTREAMAREARC", 0.0, 10000.0, "ha",
              "WaterCourse: Representative channel upstream area out of range [0 .. 10000]"),
        range(HydrologyWaterCourse, "HTWCWEIRHEIGHTRC", 0.01, 5.0, "m",
              "WaterCourse: Representative channel weir height out of range [0.01 .. 5]"),
        range(HydrologyWaterCourse, "HTWCWEIRWIDTHRC", 0.01, 10.0, "m",
              "WaterCourse: Representative channel weir width out of range [0.01 .. 10]"),
        range(HydrologyWaterCourse, "HTWCKMANNING", 1.0, 100.0, "m[1/3]/s",
              "WaterCourse: Representative channel K-Manning out of range [1 .. 100]"),
        range(HydrologyWaterCourse, "HTWCALPHA", 1.1, 1.5, "", "WaterCourse: Representative channel Alpha out of range [1.1 .. 1.5]"),
        range(HydrologyWaterCourse, "HTWCBASEFLOWWC", 0.0, 10000.0, "m3/d", "WaterCourse: Base flow out of range [0 .. 10000]"),
        range(HydrologyWaterCourse, "HTWCUPSTREAMAREAWC", 0.0, 10000.0, "ha", "WaterCourse: Upstream area out of range [0 .. 10000]"),
        range(HydrologyWaterCourse, "HTWCPLOTWIDTH", 0.0, 1000.0, "m", "WaterCourse: Width plot out of range [0 .. 1000]"),
        range(HydrologyWaterCourse, "HTWCMARGINEROSION", 0.0, 1000.0, "m", "WaterCourse: Margin erosion out of range [0 .. 1000]"),
        range(0, "BOTTOMWIDTH", 0.05, 100.0, "m", "Bottom width out of range [0.05 .. 100]"),
        range(0, "NUMBEROFSEGMENTS", 1, 1000, "", "Number of segments out of range [1 .. 1000]"),
        range(0, "TOTALLENGTH", 0.05, 10000.0, "m", "Length water layer out of range [0.05 .. 10000]"),
        range(0, "SIDESLOPE", 0.0, 10.0, "hor/ver", "Side slope out of range [0 .. 10]"),
        range(0, "HEIGHTEXCHPERIM", 0.0, 10.0, "m", "Depth defining perimeter out of range [0 .. 10]"),
        range(0, "CONCSUSPSOLID", 0.0, 100000.0, "mg/L", "Concentration suspended solids out of range [0 .. 100000]"),
        range(0, "RATIOORGANICMATSUSPSOLID", 0.0, 1.0, "-", "Mass ratio organic matter out of range [0 .. 1]"),
        range(0, "DRYWEIGHTMACROPHYTES", 0.0, 1000.0, "g/m2", "Macrophytes dry weight out of range [0 .. 1000]"),
    };
    // A reference to the static list stays valid for the rest of the program, so callers may keep
    // it.
    return ranges;
}

// Copies only the range part of each entry, in table order, dropping the hydrology type, so the
// result holds every range of every type; a new list is built on each call.
QList<TValueRange> WaterLayerRanges()
{
    // Filled fresh on each call, so a caller may change its copy without touching the shared
    // table.
    QList<TValueRange> ranges;
    // Every entry is taken, including those of hydrology types other than the current record's.
    for (const TWaterLayerValueRange& r : WaterLayerValueRanges()) ranges << r.Range;
    return ranges;
}

// The name is checked first, then the pond's segment rule, then every table range that applies to
// the record's hydrology type.
void TdciWATERLAYER::ValidateRules()
{
    // trimmed() makes a name of only spaces count as empty.
    Refuse(FCAPTIONNew.trimmed().isEmpty(), "Name cannot be empty");
    // Both the stored and the new caption are passed, so the check can see whether the name
    // changed.
    CheckInputFileName("Name", FCAPTIONOld, FCAPTIONNew);
    // the hydrology types exclude each other: this comes first of the pond's checks
    if (FHYDROLOGYTYPEIDNew == HydrologyPond) Refuse(FNUMBEROFSEGMENTSNew != 1, "Number of segments for pond should be 1");
    // For a watercourse (type 2), the loop checks the 14 watercourse rows and the 8 shared rows,
    // 22 in all. For a constant type (3), it checks 3 rows plus the 8 shared rows. A type that
    // matches none of the three, such as a null id, is checked only against the 8 shared rows.
    for (const TWaterLayerValueRange& r : WaterLayerValueRanges()) {
        // Rows of type 0 always pass this filter; rows of any other type pass only when that type
        // equals the record's type.
        if (r.HydrologyType != 0 && r.HydrologyType != FHYDROLOGYTYPEIDNew) continue;
        // dispersion option 0 computes the coefficient; any other makes it an input
        if (r.Range.Column == QLatin1String("COFDISPHSINP") && FOPTDISNew == 0) continue;
        // The value is read by column name, so each table column must be a column of this record.
        // The temporary from toLatin1() lives until the end of the full call, so the pointer from
        // constData() stays valid inside VariantToDouble.
        CheckRange(VariantToDouble(Value(r.Range.Column), r.Range.Column.toLatin1().constData()), r.Range.Low, r.Range.High,
                   r.Range.Message);
    }
}
