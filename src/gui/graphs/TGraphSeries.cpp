#include "TGraphSeries.h"

#include "DelphiFormat.h"
#include "Exceptions.h"

#include <QHash>

#include <utility>

const TGraphSpec& GraphSpec(TGraphKind aKind)
{
    static const QString sedimentCaption = QStringLiteral("Concentration (µg.L⁻¹) DW or OM");
    static const QString porewaterCaption = QStringLiteral("Concentration in porewater (ug.L⁻¹1)");
    static const QString massCaption = QStringLiteral("Mass (g)");
    static const QList<TGraphSpec> specs = {
        {TGraphKind::Concentration,
         "Concentration",
         QStringLiteral("Concentration (µg.L⁻¹)"),
         QString(),
         false,
         {{"Dissolved", "Con_diss", 0x0000FF}, {"Total", "Con_total", 0xA85418}}},
        {TGraphKind::Sediment1,
         "Sediment1",
         sedimentCaption,
         porewaterCaption,
         false,
         {{"Sediment DW", "Cnt_sed1", 0xFF0000}, {"Sediment OM", "Cnt_OMsed1", 0x000000}, {"Porewater", "Con_sed1", 0x008000, true}}},
        {TGraphKind::Sediment2,
         "Sediment2",
         sedimentCaption,
         porewaterCaption,
         false,
         {{"Sediment DW", "Cnt_sed2", 0xFF0000}, {"Sediment OM", "Cnt_OMsed2", 0x000000}, {"Porewater", "Con_sed2", 0x008000, true}}},
        {TGraphKind::MassBalanceWaterLayer,
         "MassBalanceWaterLayer",
         massCaption,
         QString(),
         false,
         {{"Remaining", "Remaining", 0xE31A1C},
          {"Spray drift (+)", "Spray_drift", 0x6A3D9A},
          {"Drainage (+)", "Drainage", 0x1F78B4},
          {"Upstream (+)", "Upstream", 0xCAB2D6},
          {"Formed (+)", "Formed", 0xB2DF8A},
          {"From sediment (+)", "From_sedim", 0xFDBF6F},
          {"To sediment (+)", "To_sedim", 0xFF7F00},
          {"Transformed (-)", "Transformed", 0x33A02C},
          {"Volatilized (-)", "Volatilized", 0xA6CEE3},
          {"Downstream (-)", "Downstream", 0xFB9A99}}},
        {TGraphKind::MassBalanceSediment,
         "MassBalanceSediment",
         massCaption,
         QString(),
         false,
         {{"Remaining", "Current", 0xFF0000},
          {"Erosion (+)", "Erosion", 0x377EB8},
          {"Formed (+)", "Formed", 0xB2DF8A},
          {"From waterlayer (+)", "From_water", 0xFF7F00},
          {"To waterlayer (-)", "To_water", 0xFDBF6F},
          {"Transformed (-)", "Transformed", 0x33A02C},
          {"Downward seepage (-)", "Downward", 0xA65628}}},
        {TGraphKind::Distribution,
         "Distribution",
         massCaption,
         QString(),
         true,
         {{"Mass sorbed in sediment", "Sedim_sorbed", 0xB66608},
          {"Mass in liquid phase in sediment", "Sedim_porew", 0x5AFFF2},
          {"Mass sorbed to macrophytes in water layer", "Macrophytes", 0x4DAF4A},
          {"Mass sorbed to suspended solids in water layer", "Susp_solids", 0xFF8F0B},
          {"Mass in liquid phase in water layer", "Water_diss", 0x377EB8}}},
        {TGraphKind::LateralWaterFlow,
         "LateralWaterFlow",
         QStringLiteral("Lateral water flow (m³.m⁻².h⁻¹)"),
         QString(),
         false,
         {{"Drainage", "Drain_flow", 0x000000}, {"Run-off", "Runoff_flow", 0x377EB8}}},
        {TGraphKind::LateralMassFlux,
         "LateralMassFlux",
         QStringLiteral("Mass flux (g.m⁻².h⁻¹)"),
         QString(),
         false,
         {{"Drain", "Drain_flux", 0x000000}, {"Run-off", "Runoff_flux", 0x377EB8}, {"Erosion", "Erosion_flux", 0xA65628}}},
        {TGraphKind::WaterDepth,
         "WaterDepth",
         QStringLiteral("Water depth (m)"),
         QString(),
         false,
         {{"Water depth", "Water_depth", 0xFF0000}}},
        {TGraphKind::Discharge,
         "Discharge",
         QStringLiteral("Discharge (m³.h⁻¹)"),
         QString(),
         false,
         {{"Discharge", "Discharge", 0x000000}}},
    };
    return specs.at(static_cast<int>(aKind));
}

TGraphSpec GraphSpec(TGraphKind aKind, TLateralEntryRoute aRoute)
{
    TGraphSpec spec = GraphSpec(aKind);
    if (aKind != TGraphKind::LateralWaterFlow && aKind != TGraphKind::LateralMassFlux) return spec;
    if (aRoute != TLateralEntryRoute::Drainage && aRoute != TLateralEntryRoute::RunOff) return spec;
    const bool drainage = aRoute == TLateralEntryRoute::Drainage;
    spec.Series.removeIf(
        [drainage](const TSeriesSpec& aSeries) { return aSeries.Variable.startsWith(QLatin1String("Drain_")) != drainage; });
    return spec;
}

QString GraphListCaption(TGraphKind aKind)
{
    switch (aKind) {
    case TGraphKind::Concentration: return QStringLiteral("Concentration in water");
    case TGraphKind::Sediment1: return QStringLiteral("Sediment 0-1 cm");
    case TGraphKind::Sediment2: return QStringLiteral("Sediment 0-5 cm");
    case TGraphKind::MassBalanceWaterLayer: return QStringLiteral("Mass balance water layer");
    case TGraphKind::MassBalanceSediment: return QStringLiteral("Mass balance sediment");
    case TGraphKind::Distribution: return QStringLiteral("Distribution of mass");
    case TGraphKind::LateralWaterFlow: return QStringLiteral("Lateral water flow");
    case TGraphKind::LateralMassFlux: return QStringLiteral("Lateral mass flux");
    case TGraphKind::WaterDepth: return QStringLiteral("Water depth");
    case TGraphKind::Discharge: return QStringLiteral("Discharge");
    }
    return QString();
}

const QList<TGraphKind>& AllGraphKinds()
{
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
    f.FFrom = EncodeDate(aYear, 1, 1);
    f.FTo = EncodeDate(aYear + 1, 1, 1);
    return f;
}

namespace {

template <class TRecord>
using TFieldMap = QHash<QString, double TRecord::*>;

template <class TRecord>
double TRecord::*FieldOf(const TFieldMap<TRecord>& aFields, const QString& aVariable)
{
    const auto it = aFields.constFind(aVariable);
    if (it == aFields.constEnd()) throw Exception(Format("Unknown variable %s", {aVariable}));
    return it.value();
}

template <class TRecord, class TPasses>
TSeriesValues Fill(const std::vector<TRecord>& aTable, double TRecord::*aField, TPasses aPasses)
{
    TSeriesValues v;
    v.Dates.reserve(static_cast<qsizetype>(aTable.size()));
    v.Values.reserve(static_cast<qsizetype>(aTable.size()));
    for (const TRecord& row : aTable)
        if (aPasses(row)) {
            v.Dates.append(row.Date);
            v.Values.append(row.*aField);
        }
    return v;
}

template <class TRecord>
TSeriesValues FillSubstance(const std::vector<TRecord>& aTable, int aSubstanceNo, const TYearFilter& aFilter,
                            const TFieldMap<TRecord>& aFields, const QString& aVariable)
{
    return Fill(aTable, FieldOf(aFields, aVariable),
                [&](const TRecord& r) { return r.SubstanceNo == aSubstanceNo && aFilter.Passes(r.Date); });
}

}  // namespace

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
    return Fill(aTable, FieldOf(fields, aVariable), [&](const R& r) { return aFilter.Passes(r.Date); });
}
