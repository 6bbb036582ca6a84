#pragma once

#include "KaveloTables.gen.h"
#include "TExecuteOptions.h"
#include "TMitigation.h"

#include "ABSOLUTEAPPLICATIONS.row.gen.h"
#include "APPLICATIONSCHEMES.row.gen.h"
#include "BUILDINGBLOCKS.row.gen.h"
#include "CFMETABOLITEUPSTREAMCATCHMENT.row.gen.h"
#include "FOCUSCROPS.row.gen.h"
#include "INITIALCONCSEDIMENT.row.gen.h"
#include "LOCATIONS.row.gen.h"
#include "PROJECTS.row.gen.h"
#include "RUNS.row.gen.h"
#include "SEDIMENT.row.gen.h"
#include "SEDIMENTXBUILDINGBLOCK.row.gen.h"
#include "WATERLAYER.row.gen.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A row of a small reference table found by the key a run's rows give: its caption and
// its own key. Found is false when the table has no such row; the file's lines that need
// it then refuse, as an unknown key always did, and those that do not need it are written.
struct TReferenceRow {
    QString Table;     // "TIMSTP"
    QString KeyColumn; // "OPTTIMSTP"
    qint64 Key = 0;
    bool Found = false;
    QString Caption;
};

// A compound as the substance plug-in describes it: its GUID and its "Name=Value" lines.
struct TRunInputSubstance {
    QString GUID;
    QStringList Info;
};

// An upstream correction factor with the code of the metabolite it is for.
struct TUpstreamFactor {
    TRowCFMETABOLITEUPSTREAMCATCHMENT Row;
    QString SubstanceCode;
};

// Everything a run's model input file is made of, read once from the database, the
// settings and the substance plug-in: the lines follow from this value alone, so the
// file can be made (and tested) without any of them.
struct TRunInput {
    int RunID = 0;
    TRowRUNS Run;
    TRowPROJECTS Project;
    TRowLOCATIONS Location;
    // The sediment the run uses: the location's, or the thinner one of high sorption.
    TRowSEDIMENT Sediment;
    bool HighSorptionSediment = false;
    QList<TRowSEDIMENTXBUILDINGBLOCK> Horizons;
    // The building block of each horizon, by BUILDINGBLOCKID.
    QHash<int, TRowBUILDINGBLOCKS> BuildingBlocks;
    QList<TRowWATERLAYER> WaterLayers;  // one row in practice; the WaterBody table lists every one
    TRowFOCUSCROPS Crop;
    TRowAPPLICATIONSCHEMES Scheme;
    QList<TRowABSOLUTEAPPLICATIONS> Applications;  // by ABSOLUTEAPPLICATIONID
    // "ABSOLUTEAPPLICATIONID=dd-mm-yyyy" per date the application timer stored, by date.
    QStringList TimedApplicationDates;
    // The application method names ("_" for blanks) by APPLICATIONMETHODID, of the timed applications.
    QHash<int, TReferenceRow> ApplicationMethods;
    QList<TRowINITIALCONCSEDIMENT> InitialSediment;  // by depth
    QList<TUpstreamFactor> UpstreamFactors;          // by CFID
    TRunMitigation Mitigation;

    TReferenceRow LoadingHourDay, HydrologyOption, TimeStep, HydrologyType, Dispersion, SedimentProperties, LateralEntryModel,
        PrintTimeStep, TargetLayer;

    // From the substance plug-in.
    QString SubstanceCode;  // of the parent
    QList<TRunInputSubstance> Compounds;  // the parent first, then each metabolite once
    QStringList WaterPairs, SedimentPairs;
    // The soil metabolites whose lateral-entry files the run names (drainage: one, run-off: two at most).
    QList<TRunInputSubstance> SoilMetabolites;

    // From the settings.
    TOutputOption OutputOption = TOutputOption::SelectedPerRun;
    QString DataDir;
    QString DriveRoot;
};
