#pragma once

#include "DateTimeUtils.h"
#include "TRead_KAVELOCSVFiles.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

// What the overlay of several runs can draw: one value of the model's column files.
enum class TCompareQuantity {
    ConcentrationWater,
    ContentSediment,
    WaterDepth,
    Discharge,
    LateralWaterFlow,
    MassFlux,
};

struct TCompareQuantityInfo {
    // "Concentration in water"
    QString Caption;
    // the value axis, with the unit
    QString AxisCaption;
    // a short name for file names: "ConcentrationWater"
    QString Name;
    // of one substance (parent or metabolite); the others are of the water body
    bool PerSubstance;
};

const TCompareQuantityInfo& CompareQuantityInfo(TCompareQuantity aQuantity);
const QList<TCompareQuantity>& AllCompareQuantities();

// A run as the overlay needs it: where its files are and what is shown of it.
struct TCompareRun {
    int RunID = 0;
    QString Caption;
    // as shown: "Available", "Outdated", "Error", empty when not calculated
    QString Status;
    QString RunDir;
    // the run wrote the second sediment target layer
    bool SecondLayer = false;
    // the calendar years of its simulation period; 0 when not known
    int FirstYear = 0;
    int LastYear = 0;
    // "Run 3 R1 stream drift only"
    QString Name() const;
};

struct TOverlaySeries {
    int RunID = 0;
    QString Name;
    QVector<double> Dates;
    QVector<double> Values;
};

// A run that is not drawn, and why.
struct TLeftOutRun {
    int RunID = 0;
    QString Name;
    QString Reason;
};

struct TOverlay {
    TCompareQuantity Quantity = TCompareQuantity::ConcentrationWater;
    // empty for a quantity of the water body
    QString SubstanceCode;
    // 0: the whole period
    int Year = 0;
    QString Title;
    QList<TOverlaySeries> Series;
    QList<TLeftOutRun> LeftOut;
};

// One quantity of several runs over one chart: each run's column files are read
// at most once while the comparison lives, so another quantity, substance or year
// is drawn without reading again.
class TRunComparison {
public:
    explicit TRunComparison(QList<TCompareRun> aRuns);
    ~TRunComparison();
    TRunComparison(const TRunComparison&) = delete;
    TRunComparison& operator=(const TRunComparison&) = delete;

    // The runs of a project in the connected database with their shown status, in
    // the order of their ids; aRunIDs empty: every run.
    static QList<TCompareRun> ProjectRuns(int aProjectID, const QList<int>& aRunIDs);

    const QList<TCompareRun>& Runs() const { return FRuns; }
    // The substance codes in the results of the runs that have results, the parent
    // of the first such run first, each once.
    QStringList SubstanceCodes();
    // The calendar years the results of the runs cover, rising.
    QList<int> Years();

    // Runs without results of their own inputs, without the substance or without
    // values in the year are left out with the reason.
    TOverlay Overlay(TCompareQuantity aQuantity, const QString& aSubstanceCode, int aYear);

    // "Date" and one column per run, on every date of any run (rising); a run
    // without a value on a date has an empty field there.
    static QByteArray Csv(const TOverlay& aOverlay);

private:
    struct TRunData {
        TRead_KAVELOCSVFiles Reader;
        bool CodesRead = false;
        // the substance codes by substance number
        QStringList Codes;
        QString CodesProblem;
    };

    TRunData& Data(int aIndex);
    void ReadCodes(int aIndex);
    // Empty when the run can be drawn, else why not.
    QString WhyNotDrawn(int aIndex, TCompareQuantity aQuantity, const QString& aSubstanceCode, int& aSubstanceNo);
    TOverlaySeries Series(int aIndex, TCompareQuantity aQuantity, int aSubstanceNo, int aYear);

    QList<TCompareRun> FRuns;
    std::vector<std::unique_ptr<TRunData>> FData;
};
