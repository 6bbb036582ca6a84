/*
 * Describes each predefined graph and pulls its plotted values out of the model's result tables.
 * GraphSpec gives a graph's axis captions, drawing style and series, and each series names a value
 * field through its Variable. The route overload narrows the lateral graphs to what actually
 * enters the run. FillSeries turns a table and such a Variable into a dated series: a
 * name-to-member map of the record finds the field, and only rows of the chosen substance and year
 * are copied, in table order. GraphListCaption and AllGraphKinds serve lists of the graphs.
 */
#include "TGraphSeries.h"

#include "DelphiFormat.h"
#include "Exceptions.h"

#include <QCoreApplication>
#include <QHash>

#include <utility>

// The specs are built once, on the first call, with their texts translated at that moment, and
// they live until the program ends, so the returned reference stays valid. Each series pairs a
// caption with the record field it plots and a colour. The porewater series of both sediment
// graphs carry true as their fourth value and so go to the right axis; only those two specs set a
// right caption. Only the distribution graph is stacked.
const TGraphSpec& GraphSpec(TGraphKind aKind)
{
    // the model writes the sediment's content per kg (dry sediment, or its organic matter), the pore water's per litre
    static const QString sedimentCaption = QCoreApplication::translate("TGraphSeries", "Content (µg.kg⁻¹) DW or OM");
    static const QString porewaterCaption = QCoreApplication::translate("TGraphSeries", "Concentration in porewater (µg.L⁻¹)");
    static const QString massCaption = QCoreApplication::translate("TGraphSeries", "Mass (g)");
    // Entries must stay in the order of TGraphKind, because the lookup below uses the enum's value
    // as the index: Concentration is entry 0 and Discharge entry 9.
    static const QList<TGraphSpec> specs = {
        {TGraphKind::Concentration,
         "Concentration",
         QCoreApplication::translate("TGraphSeries", "Concentration (µg.L⁻¹)"),
         QString(),
         false,
         {{QCoreApplication::translate("TGraphSeries", "Dissolved"), QStringLiteral("Con_diss"), 0x0000FF},
          {QCoreApplication::translate("TGraphSeries", "Total"), QStringLiteral("Con_total"), 0xA85418}}},
        {TGraphKind::Sediment1,
         "Sediment1",
         sedimentCaption,
         porewaterCaption,
         false,
         {{QCoreApplication::translate("TGraphSeries", "Sediment DW"), QStringLiteral("Cnt_sed1"), 0xFF0000},
          {QCoreApplication::translate("TGraphSeries", "Sediment OM"), QStringLiteral("Cnt_OMsed1"), 0x000000},
          {QCoreApplication::translate("TGraphSeries", "Porewater"), QStringLiteral("Con_sed1"), 0x008000, true}}},
        {TGraphKind::Sediment2,
         "Sediment2",
         sedimentCaption,
         porewaterCaption,
         false,
         {{QCoreApplication::translate("TGraphSeries", "Sediment DW"), QStringLiteral("Cnt_sed2"), 0xFF0000},
          {QCoreApplication::translate("TGraphSeries", "Sediment OM"), QStringLiteral("Cnt_OMsed2"), 0x000000},
          {QCoreApplication::translate("TGraphSeries", "Porewater"), QStringLiteral("Con_sed2"), 0x008000, true}}},
        {TGraphKind::MassBalanceWaterLayer,
         "MassBalanceWaterLayer",
         massCaption,
         QString(),
         false,
         {{QCoreApplication::translate("TGraphSeries", "Remaining"), QStringLiteral("Remaining"), 0xE31A1C},
          {QCoreApplication::translate("TGraphSeries", "Spray drift (+)"), QStringLiteral("Spray_drift"), 0x6A3D9A},
          {QCoreApplication::translate("TGraphSeries", "Drainage (+)"), QStringLiteral("Drainage"), 0x1F78B4},
          {QCoreApplication::translate("TGraphSeries", "Upstream (+)"), QStringLiteral("Upstream"), 0xCAB2D6},
          {QCoreApplication::translate("TGraphSeries", "Formed (+)"), QStringLiteral("Formed"), 0xB2DF8A},
          {QCoreApplication::translate("TGraphSeries", "From sediment (+)"), QStringLiteral("From_sedim"), 0xFDBF6F},
          {QCoreApplication::translate("TGraphSeries", "To sediment (+)"), QStringLiteral("To_sedim"), 0xFF7F00},
          {QCoreApplication::translate("TGraphSeries", "Transformed (-)"), QStringLiteral("Transformed"), 0x33A02C},
          {QCoreApplication::translate("TGraphSeries", "Volatilized (-)"), QStringLiteral("Volatilized"), 0xA6CEE3},
          {QCoreApplication::translate("TGraphSeries", "Downstream (-)"), QStringLiteral("Downstream"), 0xFB9A99}}},
        {TGraphKind::MassBalanceSediment,
         "MassBalanceSediment",
         massCaption,
         QString(),
         false,
         {{QCoreApplication::translate("TGraphSeries", "Remaining"), QStringLiteral("Current"), 0xFF0000},
          {QCoreApplication::translate("TGraphSeries", "Erosion (+)"), QStringLiteral("Erosion"), 0x377EB8},
          {QCoreApplication::translate("TGraphSeries", "Formed (+)"), QStringLiteral("Formed"), 0xB2DF8A},
          {QCoreApplication::translate("TGraphSeries", "From waterlayer (+)"), QStringLiteral("From_water"), 0xFF7F00},
          {QCoreApplication::translate("TGraphSeries", "To waterlayer (-)"), QStringLiteral("To_water"), 0xFDBF6F},
          {QCoreApplication::translate("TGraphSeries", "Transformed (-)"), QStringLiteral("Transformed"), 0x33A02C},
          {QCoreApplication::translate("TGraphSeries", "Downward seepage (-)"), QStringLiteral("Downward"), 0xA65628}}},
        {TGraphKind::Distribution,
         "Distribution",
         massCaption,
         QString(),
         true,
         {{QCoreApplication::translate("TGraphSeries", "Mass sorbed in sediment"), QStringLiteral("Sedim_sorbed"), 0xB66608},
          {QCoreApplication::translate("TGraphSeries", "Mass in liquid phase in sediment"), QStringLiteral("Sedim_porew"), 0x5AFFF2},
          {QCoreApplication::translate("TGraphSeries", "Mass sorbed to macrophytes in water layer"), QStringLiteral("Macrophytes"),
           0x4DAF4A},
          {QCoreApplication::translate("TGraphSeries", "Mass sorbed to suspended solids in water layer"), QStringLiteral("Susp_solids"),
           0xFF8F0B},
          {QCoreApplication::translate("TGraphSeries", "Mass in liquid phase in water layer"), QStringLiteral("Water_diss"), 0x377EB8}}},
        {TGraphKind::LateralWaterFlow,
         "LateralWaterFlow",
         QCoreApplication::translate("TGraphSeries", "Lateral water flow (m³.m⁻².h⁻¹)"),
         QString(),
         false,
         {{QCoreApplication::translate("TGraphSeries", "Drainage"), QStringLiteral("Drain_flow"), 0x000000},
          {QCoreApplication::translate("TGraphSeries", "Run-off"), QStringLiteral("Runoff_flow"), 0x377EB8}}},
        {TGraphKind::LateralMassFlux,
         "LateralMassFlux",
         QCoreApplication::translate("TGraphSeries", "Mass flux (g.m⁻².h⁻¹)"),
         QString(),
         false,
         {{QCoreApplication::translate("TGraphSeries", "Drain"), QStringLiteral("Drain_flux"), 0x000000},
          {QCoreApplication::translate("TGraphSeries", "Run-off"), QStringLiteral("Runoff_flux"), 0x377EB8},
          {QCoreApplication::translate("TGraphSeries", "Erosion"), QStringLiteral("Erosion_flux"), 0xA65628}}},
        {TGraphKind::WaterDepth,
         "WaterDepth",
         QCoreApplication::translate("TGraphSeries", "Water depth (m)"),
         QString(),
         false,
         {{QCoreApplication::translate("TGraphSeries", "Water depth"), QStringLiteral("Water_depth"), 0xFF0000}}},
        {TGraphKind::Discharge,
         "Discharge",
         QCoreApplication::translate("TGraphSeries", "Discharge (m³.h⁻¹)"),
         QString(),
         false,
         {{QCoreApplication::translate("TGraphSeries", "Discharge"), QStringLiteral("Discharge"), 0x000000}}},
    };
    return specs.at(static_cast<int>(aKind));
}

TGraphSpec GraphSpec(TGraphKind aKind, TLateralEntryRoute aRoute)
{
    // This works on a copy of the shared spec, so the list that GraphSpec(aKind) returns is never
    // narrowed.
    TGraphSpec spec = GraphSpec(aKind);
    // Only the two lateral graphs are narrowed, and only for a known drainage or run-off route;
    // drift-only and unknown routes keep every series.
    if (aKind != TGraphKind::LateralWaterFlow && aKind != TGraphKind::LateralMassFlux) return spec;
    if (aRoute != TLateralEntryRoute::Drainage && aRoute != TLateralEntryRoute::RunOff) return spec;
    const bool drainage = aRoute == TLateralEntryRoute::Drainage;
    // For a drained run this keeps the series whose Variable starts with "Drain_", and for a
    // run-off run it keeps the others. For the mass flux under run-off that leaves Runoff_flux and
    // Erosion_flux; under drainage it leaves Drain_flux alone.
    spec.Series.removeIf(
        [drainage](const TSeriesSpec& aSeries) { return aSeries.Variable.startsWith(QLatin1String("Drain_")) != drainage; });
    return spec;
}

QString GraphListCaption(TGraphKind aKind)
{
    // The switch names every kind, so the empty string after it is reached only by a value outside
    // the enum.
    switch (aKind) {
    case TGraphKind::Concentration: return QCoreApplication::translate("TGraphSeries", "Concentration in water");
    case TGraphKind::Sediment1: return QCoreApplication::translate("TGraphSeries", "Sediment 0-1 cm");
    case TGraphKind::Sediment2: return QCoreApplication::translate("TGraphSeries", "Sediment 0-5 cm");
    case TGraphKind::MassBalanceWaterLayer: return QCoreApplication::translate("TGraphSeries", "Mass balance water layer");
    case TGraphKind::MassBalanceSediment: return QCoreApplication::translate("TGraphSeries", "Mass balance sediment");
    case TGraphKind::Distribution: return QCoreApplication::translate("TGraphSeries", "Distribution of mass");
    case TGraphKind::LateralWaterFlow: return QCoreApplication::translate("TGraphSeries", "Lateral water flow");
    case TGraphKind::LateralMassFlux: return QCoreApplication::translate("TGraphSeries", "Lateral mass flux");
    case TGraphKind::WaterDepth: return QCoreApplication::translate("TGraphSeries", "Water depth");
    case TGraphKind::Discharge: return QCoreApplication::translate("TGraphSeries", "Discharge");
    }
    return QString();
}

const QList<TGraphKind>& AllGraphKinds()
{
    // Holds the same ten kinds in enum order, which is also the order of the spec table.
    static const QList<TGraphKind> kinds = {
        TGraphKind::Concentration,       TGraphKind::Sediment1,    TGraphKind::Sediment2,        TGraphKind::MassBalanceWaterLayer,
        TGraphKind::MassBalanceSediment, TGraphKind::Distribution, TGraphKind::LateralWaterFlow, TGraphKind::LateralMassFlux,
        TGraphKind::WaterDepth,          TGraphKind::Discharge};
    return kinds;
}

TYearFilter TYearFilter::Year(int aYear)
{
    TYearFilter f;
    f.FAll = false;
    f.FYear = aYear;
    // The year runs from midnight on its first day up to, but not including, midnight on the next
    // year's first day. Every moment of its last day passes, and the next year's first moment does
    // not. FYear keeps the plain year for FilterYear.
    f.FFrom = EncodeDate(aYear, 1, 1);
    f.FTo = EncodeDate(aYear + 1, 1, 1);
    return f;
}

namespace {

// Maps a field's name to a pointer to that double member of the record, so one generic Fill serves
// every table.
template <class TRecord>
using TFieldMap = QHash<QString, double TRecord::*>;

template <class TRecord>
double TRecord::*FieldOf(const TFieldMap<TRecord>& aFields, const QString& aVariable)
{
    // Lookups are exact and case-sensitive. A name missing from the map throws an Exception
    // carrying the name, instead of returning a null member pointer.
    const auto it = aFields.constFind(aVariable);
    if (it == aFields.constEnd()) throw Exception(Format("Unknown variable %s", {aVariable}));
    return it.value();
}

// Keeps each row that aPasses accepts, in table order, with Dates and Values always of equal
// length. An empty table, or one with no passing row, gives two empty vectors.
template <class TRecord, class TPasses>
TSeriesValues Fill(const std::vector<TRecord>& aTable, double TRecord::*aField, TPasses aPasses)
{
    // written through pointers: appending costs more than the copying itself on hourly tables
    TSeriesValues v;
    // Both vectors start at the table's full length, the most rows that can pass; the pointers
    // then write each passing row into the next free slot.
    v.Dates.resize(static_cast<qsizetype>(aTable.size()));
    v.Values.resize(static_cast<qsizetype>(aTable.size()));
    double* date = v.Dates.data();
    double* value = v.Values.data();
    for (const TRecord& row : aTable)
        if (aPasses(row)) {
            *date++ = row.Date;
            *value++ = row.*aField;
        }
    // Shrinks both vectors to the rows actually written. With 8760 rows of which 24 pass, each
    // pointer ends 24 past its start, and both vectors keep 24 entries.
    v.Dates.resize(date - v.Dates.constData());
    v.Values.resize(value - v.Values.constData());
    return v;
}

template <class TRecord>
TSeriesValues FillSubstance(const std::vector<TRecord>& aTable, int aSubstanceNo, const TYearFilter& aFilter,
                            const TFieldMap<TRecord>& aFields, const QString& aVariable)
{
    // The field is looked up before Fill runs, so an unknown variable throws even when the table
    // is empty or no row matches. A row must match both the substance number and the year filter.
    return Fill(aTable, FieldOf(aFields, aVariable),
                [&](const TRecord& r) { return r.SubstanceNo == aSubstanceNo && aFilter.Passes(r.Date); });
}

}  // namespace

// Stringizes the member's name, so each map key is exactly the record field's name, which is what
// TSeriesSpec::Variable must spell. For example, the sediment balance's Remaining series plots the
// field Current.
#define KAVELO_FIELD(Record, Name)           \
    {                                        \
        QStringLiteral(#Name), &Record::Name \
    }

TSeriesValues FillSeries(const TTableConcentrationsTgt& aTable, int aSubstanceNo, const TYearFilter& aFilter, const QString& aVariable)
{
    using R = TConcentrationTgt;
    static const TFieldMap<R> fields = {KAVELO_FIELD(R, Con_diss),   KAVELO_FIELD(R, Con_total), KAVELO_FIELD(R, Cnt_sed1),
                                        KAVELO_FIELD(R, Cnt_OMsed1), KAVELO_FIELD(R, Con_sed1),  KAVELO_FIELD(R, Cnt_sed2),
                                        KAVELO_FIELD(R, Cnt_OMsed2), KAVELO_FIELD(R, Con_sed2)};
    return FillSubstance(aTable, aSubstanceNo, aFilter, fields, aVariable);
}

TSeriesValues FillSeries(const TTableMassBalanceWaterLayer& aTable, int aSubstanceNo, const TYearFilter& aFilter, const QString& aVariable)
{
    using R = TMassBalanceWaterLayer;
    // The map may hold more fields than any spec plots; this one can also fill Atm_deposit and
    // Runoff by name.
    static const TFieldMap<R> fields = {KAVELO_FIELD(R, Remaining),   KAVELO_FIELD(R, Spray_drift), KAVELO_FIELD(R, Atm_deposit),
                                        KAVELO_FIELD(R, Drainage),    KAVELO_FIELD(R, Runoff),      KAVELO_FIELD(R, To_sedim),
                                        KAVELO_FIELD(R, From_sedim),  KAVELO_FIELD(R, Downstream),  KAVELO_FIELD(R, Upstream),
                                        KAVELO_FIELD(R, Transformed), KAVELO_FIELD(R, Formed),      KAVELO_FIELD(R, Volatilized)};
    return FillSubstance(aTable, aSubstanceNo, aFilter, fields, aVariable);
}

TSeriesValues FillSeries(const TTableMassBalanceSediment& aTable, int aSubstanceNo, const TYearFilter& aFilter, const QString& aVariable)
{
    using R = TMassBalanceSediment;
    static const TFieldMap<R> fields = {KAVELO_FIELD(R, Current),  KAVELO_FIELD(R, Erosion),     KAVELO_FIELD(R, From_water),
                                        KAVELO_FIELD(R, To_water), KAVELO_FIELD(R, Transformed), KAVELO_FIELD(R, Formed),
                                        KAVELO_FIELD(R, Downward)};
    return FillSubstance(aTable, aSubstanceNo, aFilter, fields, aVariable);
}

TSeriesValues FillSeries(const TTableDistribution& aTable, int aSubstanceNo, const TYearFilter& aFilter, const QString& aVariable)
{
    using R = TDistribution;
    static const TFieldMap<R> fields = {KAVELO_FIELD(R, Water_diss), KAVELO_FIELD(R, Susp_solids), KAVELO_FIELD(R, Macrophytes),
                                        KAVELO_FIELD(R, Sedim_porew), KAVELO_FIELD(R, Sedim_sorbed)};
    return FillSubstance(aTable, aSubstanceNo, aFilter, fields, aVariable);
}

TSeriesValues FillSeries(const TTableLateralFluxes& aTable, int aSubstanceNo, const TYearFilter& aFilter, const QString& aVariable)
{
    using R = TLateralFluxes;
    static const TFieldMap<R> fields = {KAVELO_FIELD(R, Drain_flow), KAVELO_FIELD(R, Drain_flux), KAVELO_FIELD(R, Runoff_flow),
                                        KAVELO_FIELD(R, Runoff_flux), KAVELO_FIELD(R, Erosion_flux)};
    return FillSubstance(aTable, aSubstanceNo, aFilter, fields, aVariable);
}

TSeriesValues FillSeries(const TTableHydrology& aTable, const TYearFilter& aFilter, const QString& aVariable)
{
    using R = THydrology;
    static const TFieldMap<R> fields = {KAVELO_FIELD(R, Water_depth), KAVELO_FIELD(R, Discharge)};
    // Hydrology rows have no substance number, so only the year filter picks rows; the same lookup
    // still throws for an unknown name.
    return Fill(aTable, FieldOf(fields, aVariable), [&](const R& r) { return aFilter.Passes(r.Date); });
}
