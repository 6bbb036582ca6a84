#pragma once

#include "DateTimeUtils.h"
#include "TIntegerList.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// One row of each kind of the model's comma-separated output files. Substance 0
// is the parent, n >= 1 the n-th metabolite. Field names double as the variable
// names the graphs ask for.
struct TConcentrationTgt {
    int32_t SubstanceNo;
    double Time;
    TDateTime Date;
    double Con_diss, Con_total, Cnt_sed1, Cnt_OMsed1, Con_sed1;
    // NullDouble unless the second target layer was read
    double Cnt_sed2, Cnt_OMsed2, Con_sed2;
};

struct TMassBalanceWaterLayer {
    int32_t SubstanceNo;
    double Time;
    TDateTime Date;
    double Remaining, Spray_drift, Atm_deposit, Drainage, Runoff, To_sedim, From_sedim, Downstream, Upstream,
        Transformed, Formed, Volatilized;
};

struct TMassBalanceSediment {
    int32_t SubstanceNo;
    double Time;
    TDateTime Date;
    double Current, Erosion, From_water, To_water, Transformed, Formed, Downward;
};

struct TDistribution {
    int32_t SubstanceNo;
    double Time;
    TDateTime Date;
    double Water_diss, Susp_solids, Macrophytes, Sedim_porew, Sedim_sorbed;
};

struct TLateralFluxes {
    int32_t SubstanceNo;
    double Time;
    TDateTime Date;
    double Drain_flow, Drain_flux, Runoff_flow, Runoff_flux, Erosion_flux;
};

struct THydrology {
    double Time;
    TDateTime Date;
    double Water_depth, Discharge;
};

using TTableConcentrationsTgt = std::vector<TConcentrationTgt>;
using TTableMassBalanceWaterLayer = std::vector<TMassBalanceWaterLayer>;
using TTableMassBalanceSediment = std::vector<TMassBalanceSediment>;
using TTableDistribution = std::vector<TDistribution>;
using TTableLateralFluxes = std::vector<TLateralFluxes>;
using TTableHydrology = std::vector<THydrology>;

// The column files of one run, each substance's file read once and kept: the
// rows of all substances share one table per kind, in load order. Callers check
// that a file exists before asking for it. A load that fails leaves its table
// and substance list as they were, so a later call tries again.
class TRead_KAVELOCSVFiles {
public:
    // aKAVELODir is the run's output folder, aTxwRoot the base name of its files
    // (the run identifier); aOptThicknessSedimentOutput2: the run wrote the
    // second target layer.
    void EnsureReadFilesConcentrationsTgt(const QString& aKAVELODir, const QString& aTxwRoot, int aSubstanceNo,
                                          bool aOptThicknessSedimentOutput2);
    void EnsureReadFilesMassBalanceWaterLayer(const QString& aKAVELODir, const QString& aTxwRoot, int aSubstanceNo);
    void EnsureReadFilesMassBalanceSediment(const QString& aKAVELODir, const QString& aTxwRoot, int aSubstanceNo);
    void EnsureReadFilesDistribution(const QString& aKAVELODir, const QString& aTxwRoot, int aSubstanceNo);
    void EnsureReadFilesLateralFluxes(const QString& aKAVELODir, const QString& aTxwRoot, int aSubstanceNo);
    // Reads the run's hydrology file while its table is empty.
    void EnsureReadFilesHydrology(const QString& aKAVELODir, const QString& aTxwRoot);

    static bool ExistsFileConcentrationsTgt(const QString& aKAVELODir, const QString& aTxwRoot, int aSubstanceNo);
    static bool ExistsFileMassBalanceWaterLayer(const QString& aKAVELODir, const QString& aTxwRoot, int aSubstanceNo);
    static bool ExistsFileMassBalanceSediment(const QString& aKAVELODir, const QString& aTxwRoot, int aSubstanceNo);
    static bool ExistsFileDistribution(const QString& aKAVELODir, const QString& aTxwRoot, int aSubstanceNo);
    static bool ExistsFileLateralFluxes(const QString& aKAVELODir, const QString& aTxwRoot, int aSubstanceNo);
    static bool ExistsFileHydrology(const QString& aKAVELODir, const QString& aTxwRoot);

    // "<dir><root>_<kind>_p.csv" for the parent, "..._m<n>.csv" for metabolite n.
    static QString SubstanceFileName(const QString& aKAVELODir, const QString& aTxwRoot, const char* aKind, int aSubstanceNo);
    static QString HydrologyFileName(const QString& aKAVELODir, const QString& aTxwRoot);
    // The substance a concentration file is of: the last word of its title line
    // ("* Table: Concentrations in water and sediment of substance PAR"). Reads only
    // the head of the file; EInOutError when it cannot be opened.
    static QString SubstanceNameOf(const QString& aPath);

    const TTableConcentrationsTgt& GetConcentrationsTgt() const { return FTableConcentrationsTgt; }
    const TTableMassBalanceWaterLayer& GetMassBalanceWaterLayer() const { return FTableMassBalanceWaterLayer; }
    const TTableMassBalanceSediment& GetMassBalanceSediment() const { return FTableMassBalanceSediment; }
    const TTableDistribution& GetDistribution() const { return FTableDistribution; }
    const TTableLateralFluxes& GetLateralFluxes() const { return FTableLateralFluxes; }
    const TTableHydrology& GetHydrology() const { return FTableHydrology; }

    // The header words that find the header line of each kind.
    static const QStringList& HeaderWordsConcentrationsTgt(bool aSecondLayer);
    static const QStringList& HeaderWordsMassBalanceWaterLayer();
    static const QStringList& HeaderWordsMassBalanceSediment();
    static const QStringList& HeaderWordsDistribution();
    static const QStringList& HeaderWordsLateralFluxes();
    static const QStringList& HeaderWordsHydrology();

private:
    TTableConcentrationsTgt FTableConcentrationsTgt;
    TTableMassBalanceWaterLayer FTableMassBalanceWaterLayer;
    TTableMassBalanceSediment FTableMassBalanceSediment;
    TTableDistribution FTableDistribution;
    TTableLateralFluxes FTableLateralFluxes;
    TTableHydrology FTableHydrology;
    TIntegerList FTableConcentrationsTgtSubstNos;
    TIntegerList FTableMassBalanceWaterLayerSubstNos;
    TIntegerList FTableMassBalanceSedimentSubstNos;
    TIntegerList FTableDistributionSubstNos;
    TIntegerList FTableLateralFluxesSubstNos;
};

// A model timestamp: "01-Jan-1980" (11 characters) or "01-Jan-1980-12h30"
// (17; hours at positions 13-14, minutes at 16-17, any character between).
TDateTime DecodeKAVELOTimeStamp(const QString& aTimeStamp);
