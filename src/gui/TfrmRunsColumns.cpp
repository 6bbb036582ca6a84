// The runs grid's columns: one row of the table per column, in the order shown.
#include "TfrmRuns.h"

#include "KaveloTables.gen.h"
#include "TControlBinding.h"

#include <QCoreApplication>

namespace {
// How a grid column shows its table column.
enum class TShown {
    Value,      // the binding's own text of the value, sorted by value
    Number,     // the stored option as a number
    Flag,       // Y or N
    DateTime,   // with the time of day
    Date,       // the day only
    Selected,   // "Yes" for a run ticked for calculation
    Status,     // the status the run shows, "Outdated" included
    Substance,  // the substance's code
    Comment,    // on one line
    Zero,       // the percentile year, always taken at 0
};

// One grid column: Caption is translated in the TfrmRuns context, Width goes to AddGridColumn as
// it stands, Column names the table column, and Shown picks the text function textOf builds for
// it.
struct TRunColumn {
    const char* Caption;
    int Width;
    const char* Column;
    TShown Shown;
};

// Each entry becomes one call of AddGridColumn, in array order. The one entry with an empty
// Column, TargetPercentile, is bound to no table column and shows only the Zero text.
constexpr TRunColumn kRunColumns[] = {
    {"ID", 40, "RUNID", TShown::Value},
    {"Selected", 60, "SELECTED", TShown::Selected},
    {"Name", 160, "CAPTION", TShown::Value},
    {"Description", 160, "DESCRIPTION", TShown::Value},
    {"Results", 70, "RUNRESULTS", TShown::Status},
    {"SubstanceCode", 100, "SUBSTANCEGUID", TShown::Substance},
    {"CreationDate", 150, "CREATIONDATE", TShown::DateTime},
    {"ModificationDate", 150, "MODIFICATIONDATE", TShown::DateTime},
    {"Location", 100, "LOCATIONID", TShown::Value},
    {"FocusCropNr", 80, "FOCUSCROPNR", TShown::Value},
    {"Comment", 120, "COMMENT", TShown::Comment},
    {"Locked", 50, "LOCKED", TShown::Flag},
    {"StartDate", 80, "STARTDATE", TShown::Date},
    {"EndDate", 80, "ENDDATE", TShown::Date},
    {"TimestepSediment", 80, "TIMESTEPSEDIMENT", TShown::Value},
    {"TimestepOutput", 80, "TIMESTEPOUTPUT", TShown::Value},
    {"TimestepHydrology", 80, "TIMESTEPHYDROLOGY", TShown::Value},
    {"ThicknessSedimentOutput1", 80, "THICKNESSSEDIMENTOUTPUT1", TShown::Value},
    {"ThicknessSedimentOutput2", 80, "THICKNESSSEDIMENTOUTPUT2", TShown::Value},
    {"OptThicknessSedimentOutput2", 80, "OPTTHICKNESSSEDIMENTOUTPUT2", TShown::Flag},
    {"NrOfHydrologyCurves", 80, "NROFHYDROLOGYCURVES", TShown::Value},
    // the option columns show the stored option, as the other columns do
    {"OptSimHydrology", 80, "OPTSIMHYDROLOGY", TShown::Number},
    {"OptLatEntryModel", 80, "OPTLATENTRYMODEL", TShown::Number},
    {"LatEntryFile", 120, "LATENTRYFILE", TShown::Value},
    {"OptDelTimPrn", 80, "OPTDELTIMPRN", TShown::Value},
    {"PrintCumulatives", 80, "PRINTCUMULATIVES", TShown::Flag},
    {"SedSysPrn", 80, "SEDSYSPRN", TShown::Value},
    {"SedSysLst", 80, "SEDSYSLST", TShown::Value},
    {"TimStpWat", 80, "TIMSTPWAT", TShown::Value},
    {"OptTimStp", 80, "OPTTIMSTP", TShown::Number},
    {"OptDelOutFiles", 80, "OPTDELOUTFILES", TShown::Flag},
    {"OptReport", 80, "OPTREPORT", TShown::Flag},
    {"TableOutputDepths", 80, "TABLEOUTPUTDEPTHS", TShown::Flag},
    {"OptLoadingHourDay", 80, "OPTLOADINGHOURDAY", TShown::Number},
    {"StartDistanceEntries", 80, "STARTDISTANCEENTRIES", TShown::Value},
    {"EndDistanceEntries", 80, "ENDDISTANCEENTRIES", TShown::Value},
    {"RatioInfiltration", 80, "RATIOINFILTRATION", TShown::Value},
    {"ThicknessSedEroAdded", 80, "THICKNESSSEDEROADDED", TShown::Value},
    {"RatioUpstreamBound", 80, "RATIOUPSTREAMBOUND", TShown::Value},
    {"OptInputUpstreamBound", 80, "OPTINPUTUPSTREAMBOUND", TShown::Flag},
    {"InitYears", 60, "INITYEARS", TShown::Value},
    {"TargetPercentile", 80, "", TShown::Zero},
    {"ConcentrationsTgt", 80, "CONCENTRATIONSTGT", TShown::Flag},
    {"MassBalWaterlayer", 80, "MASSBALWATERLAYER", TShown::Flag},
    {"MassBalSediment", 80, "MASSBALSEDIMENT", TShown::Flag},
    {"Distribution", 80, "DISTRIBUTION", TShown::Flag},
    {"Hydrology", 80, "HYDROLOGY", TShown::Flag},
    {"LateralFluxes", 80, "LATERALFLUXES", TShown::Flag},
};
}  // namespace

// Formats a stored date for the grid, day first, with hours, minutes and seconds only when
// aWithTime is set.
QString TfrmRuns::DateTimeText(const QVariant& aValue, bool aWithTime)
{
    // An invalid variant gives an empty cell instead of a formatted default date.
    if (!aValue.isValid()) return QString();
    return aValue.toDateTime().toString(aWithTime ? QStringLiteral("dd-MM-yyyy HH:mm:ss") : QStringLiteral("dd-MM-yyyy"));
}

// Adds every entry of kRunColumns to the grid; for each one textOf turns its TShown into a
// function the binding calls per row, or into an empty function for plain values.
void TfrmRuns::AddRunColumns()
{
    // Rows are cast to TdciRUNS without a check, so the lambdas below assume the grid's collection
    // holds runs.
    const auto run = [](TDACDatabaseClassItem* aItem) { return static_cast<TdciRUNS*>(aItem); };
    // without a text the binding shows the value itself
    const auto textOf = [this, run](TShown aShown, const QString& aColumn) -> std::function<QString(TDACDatabaseClassItem*)> {
        switch (aShown) {
        case TShown::Value: return {};
        // The column name is captured by value, so each lambda keeps its own copy after the loop's
        // local string goes away.
        case TShown::Number: return [aColumn](TDACDatabaseClassItem* aItem) { return NumberText(aItem->Value(aColumn)); };
        case TShown::Flag:
            // Any value that converts to false, a null value included, shows N.
            return [aColumn](TDACDatabaseClassItem* aItem) {
                return aItem->Value(aColumn).toBool() ? QStringLiteral("Y") : QStringLiteral("N");
            };
        case TShown::DateTime: return [aColumn](TDACDatabaseClassItem* aItem) { return DateTimeText(aItem->Value(aColumn), true); };
        case TShown::Date: return [aColumn](TDACDatabaseClassItem* aItem) { return DateTimeText(aItem->Value(aColumn), false); };
        // Unticked runs show an empty cell, not a No.
        case TShown::Selected: return [run](TDACDatabaseClassItem* aItem) { return run(aItem)->SELECTED() ? tr("Yes") : QString(); };
        // Status and substance texts come from members of the window, so these lambdas capture
        // this and rely on the window outliving the grid's use of them.
        case TShown::Status: return [this, run](TDACDatabaseClassItem* aItem) { return ShownStatus(*run(aItem)); };
        case TShown::Substance: return [this, run](TDACDatabaseClassItem* aItem) { return SubstanceCode(run(aItem)->SUBSTANCEGUID()); };
        // simplified() trims the ends and turns each run of whitespace, line breaks included, into
        // one space, so "a\n  b" shows as "a b".
        case TShown::Comment: return [run](TDACDatabaseClassItem* aItem) { return run(aItem)->COMMENT().simplified(); };
        // Ignores the row: every run shows 0 in this column.
        case TShown::Zero: return [](TDACDatabaseClassItem*) { return QStringLiteral("0"); };
        }
        // Reached only for a value outside TShown; the empty function makes the binding show the
        // value itself.
        return {};
    };
    for (const TRunColumn& c : kRunColumns) {
        // Testing the first character means an empty Column string gives a null QString for the
        // column name.
        const QString column = *c.Column ? QString::fromLatin1(c.Column) : QString();
        // The caption is looked up under the TfrmRuns context, so the table's captions share a
        // translation context with the class's own tr() texts.
        AddGridColumn(QCoreApplication::translate("TfrmRuns", c.Caption), c.Width, column, textOf(c.Shown, column));
    }
}
