#pragma once

#include "TRunInput.h"

#include <QHash>
#include <QPair>

#include <optional>

// The gathering step of a run's input file: reads the run's rows, the rows they name, the
// substance plug-in's values and the settings into a TRunInput. One gatherer serves many runs:
// the rows they share (project, location, sediment, water layer, crop, scheme, reference rows)
// and the plug-in's answers per substance are read once, so keep it no longer than those rows
// stay as they are (one calculation, one check, one window's action).
class TRunInputGather {
public:
    TRunInputGather();
    ~TRunInputGather();
    TRunInputGather(const TRunInputGather&) = delete;
    TRunInputGather& operator=(const TRunInputGather&) = delete;

    // Which outputs the files ask for; without a call the user's setting, else one per run.
    void SetOutputOption(TOutputOption aOption) { FOutputOption = aOption; }

    // Raises what cannot be read ("Unable to fill collections ..."), an unknown or incomplete
    // substance, and a mitigation whose table lacks its setting. aHighSorption overrides the rule
    // that a FOCUS project's run with a compound of high sorption takes the thinner sediment.
    TRunInput Gather(int aRunID, std::optional<bool> aHighSorption = std::nullopt);

    // The compounds an input file of substance aGUID lists: the parent first, then each
    // metabolite once (by its code), as lateral entry type aLatEntryType brings them in;
    // the parent-daughter pairs in water and sediment go to the lists given. None
    // when the plug-in does not know the substance.
    static QList<TRunInputSubstance> Compounds(const QString& aGUID, int aLatEntryType, QStringList* aWaterPairs = nullptr,
                                               QStringList* aSedimentPairs = nullptr);

private:
    template <class TDc>
    TReferenceRow Reference(const char* aTable, const char* aKeyColumn, qint64 aKey);
    bool HighSorption(const QString& aSubstanceGUID);
    void ReadSubstance(TRunInput& aInput);

    // The rows many runs share, read once per key.
    template <class TRow, class TRead>
    const TRow& Shared(QHash<qint64, TRow>& aRows, qint64 aKey, TRead aRead);
    struct TSediment {
        TRowSEDIMENT Row;
        QList<TRowSEDIMENTXBUILDINGBLOCK> Horizons;
    };
    struct TScheme {
        TRowAPPLICATIONSCHEMES Row;
        QList<TRowABSOLUTEAPPLICATIONS> Applications;
        QStringList TimedDates;
    };

    std::optional<TOutputOption> FOutputOption;
    QHash<QPair<QString, qint64>, TReferenceRow> FReferences;
    QHash<QString, bool> FHighSorption;
    QHash<qint64, TRowBUILDINGBLOCKS> FBuildingBlocks;
    QHash<qint64, TRowPROJECTS> FProjects;
    QHash<qint64, TRowLOCATIONS> FLocations;
    QHash<qint64, TSediment> FSediments;
    QHash<qint64, QList<TRowWATERLAYER>> FWaterLayers;
    QHash<qint64, TRowFOCUSCROPS> FCrops;
    QHash<qint64, TScheme> FSchemes;
    QHash<qint64, bool> FLateralEntryTypes;
};
