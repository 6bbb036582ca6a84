#pragma once

#include "DateTimeUtils.h"
#include "THydrologyType.h"
#include "TRead_KAVELOCSVFiles.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <QVector>

// The predefined graphs, in the order the graph button builds them.
enum class TGraphKind {
    Concentration,
    Sediment1,
    Sediment2,
    MassBalanceWaterLayer,
    MassBalanceSediment,
    Distribution,
    LateralWaterFlow,
    LateralMassFlux,
    WaterDepth,
    Discharge,
};

struct TSeriesSpec {
    QString Title;
    // a value field of the graph's record
    QString Variable;
    QRgb Colour;
    bool RightAxis = false;
};

struct TGraphSpec {
    TGraphKind Kind;
    // a short name for files: "Concentration", "WaterDepth"
    QString Name;
    QString LeftCaption;
    QString RightCaption;
    // stacked areas instead of lines
    bool Stacked = false;
    QList<TSeriesSpec> Series;
};

const TGraphSpec& GraphSpec(TGraphKind aKind);
// A short name of the graph for lists: "Sediment 0-1 cm".
QString GraphListCaption(TGraphKind aKind);
// The spec with the series of the run's lateral entries: drainage for a
// drained run, run-off (and erosion for the mass flux) for a run-off run, all
// of them when the route is not known or nothing enters. Other kinds as GraphSpec.
TGraphSpec GraphSpec(TGraphKind aKind, TLateralEntryRoute aRoute);
const QList<TGraphKind>& AllGraphKinds();

// Which rows enter a series: those of one calendar year, or all.
class TYearFilter {
public:
    static TYearFilter AllYears() { return TYearFilter(); }
    static TYearFilter Year(int aYear);
    bool Passes(TDateTime aDate) const { return FAll || (aDate >= FFrom && aDate < FTo); }
    bool IsAllYears() const { return FAll; }
    int FilterYear() const { return FYear; }

private:
    bool FAll = true;
    int FYear = 0;
    TDateTime FFrom = 0, FTo = 0;
};

// The dates and values of one variable over the rows of a substance that pass the filter.
struct TSeriesValues {
    QVector<double> Dates;
    QVector<double> Values;
};

// Each fails with "Unknown variable %s" for a name that is not a value field of the record.
TSeriesValues FillSeries(const TTableConcentrationsTgt& aTable, int aSubstanceNo, const TYearFilter& aFilter, const QString& aVariable);
TSeriesValues FillSeries(const TTableMassBalanceWaterLayer& aTable, int aSubstanceNo, const TYearFilter& aFilter, const QString& aVariable);
TSeriesValues FillSeries(const TTableMassBalanceSediment& aTable, int aSubstanceNo, const TYearFilter& aFilter, const QString& aVariable);
TSeriesValues FillSeries(const TTableDistribution& aTable, int aSubstanceNo, const TYearFilter& aFilter, const QString& aVariable);
TSeriesValues FillSeries(const TTableLateralFluxes& aTable, int aSubstanceNo, const TYearFilter& aFilter, const QString& aVariable);
TSeriesValues FillSeries(const TTableHydrology& aTable, const TYearFilter& aFilter, const QString& aVariable);
