#pragma once

#include "NullValues.h"
#include "TRiskMatrix.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class TDACDatabase;
class TMitigationCatalogue;

// One combination of measures; a null double is "none".
struct TMitigationChoice {
    double Buffer = NullDouble;  // m
    double Nozzle = NullDouble;  // %
    double Strip = NullDouble;   // m

    // "buffer 10 m, nozzle 90 %, strip 20 m", "no mitigation"
    QString Text() const;
    // fewest metres of buffer and strip, then the lowest nozzle class
    bool LessRestrictiveThan(const TMitigationChoice& aOther) const;
};

// The settings to try of each measure: every buffer with every nozzle class and every strip.
struct TMitigationPlan {
    QVector<double> Buffers;  // an empty list leaves that measure out
    QVector<double> Nozzles;
    QVector<double> Strips;
    QString CropGroup = QStringLiteral("Field crops");

    // Every combination; a run without run-off and erosion (aRunoff false) gets no strips.
    QVector<TMitigationChoice> Combinations(bool aRunoff) const;
    // Raises naming a setting the database's default tables lack, or a plan without any measure.
    void Check(const TMitigationCatalogue& aCatalogue) const;
    // "5,10,20" (a "none" in the list: without that measure); raises naming aWhat ("--buffer").
    static QVector<double> ParseList(const QString& aText, const QString& aWhat);
};

// A run made by Create.
struct TMitigationVariant {
    int SourceRunID = 0;
    int RunID = 0;
    QString Caption;
    TMitigationChoice Choice;
};

struct TMitigationCreation {
    QVector<TMitigationVariant> Variants;
    // what was left out, one line each ("Run 1 D1 ditch drift only: no run-off or erosion, no strips")
    QStringList Notes;
};

// A run's place among the variants: the run it was made from (itself for an original) and its measures.
struct TMitigationLink {
    int SourceRunID = 0;
    TMitigationChoice Choice;
};

// The least restrictive combination of one original run and substance whose cells all pass.
struct TMitigationRanking {
    int SourceRunID = 0;
    QString SourceCaption;
    QString Substance;
    bool HasRacs = true;
    int Candidates = 0;  // the original and its variants that have this substance's row
    int Calculated = 0;  // of those, the runs that are "Available"
    bool Found = false;
    int RunID = 0;       // the passing run, when found
    QString Caption;
    TMitigationChoice Choice;

    // "Run 5 R1 stream runoff, Parent-A: run 40 "..." passes every RAC (buffer 5 m, ...; 36 of 37 calculated)"
    QString Text() const;
};

namespace TMitigationVariants {
// A run of that lateral-entry model (RUNS.OPTLATENTRYMODEL) has run-off and erosion, which strips reduce.
bool HasRunoff(int aLateralEntryModel);
// Makes one run per run of aRunIDs and combination of the plan, named after the run and its measures,
// each a copy of its run with the measures' tables; all in one transaction: every run is made or none.
TMitigationCreation Create(TDACDatabase& aDatabase, int aProjectID, const QList<int>& aRunIDs, const TMitigationPlan& aPlan);
// The links of the runs that have a mitigation row; a run without one is an original without measures.
QHash<int, TMitigationLink> Links(TDACDatabase& aDatabase, const QList<int>& aRunIDs);
// Per original run with variants among the matrix's rows and substance: the least restrictive passing run.
QVector<TMitigationRanking> Rank(const TRiskMatrix& aMatrix, const QHash<int, TMitigationLink>& aLinks);
}  // namespace TMitigationVariants
