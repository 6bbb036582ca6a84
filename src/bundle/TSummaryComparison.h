#pragma once

#include "TSummaryMaxima.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The numbers of summaries held against the same runs' numbers from another calculation:
// for each quantity ("water max", "sediment twa 7 d") the largest relative difference found.
class TSummaryComparison {
public:
    struct TLargest {
        double Relative = 0;
        int RunID = 0;
        QString Substance;
    };

    // Adds run aRunID's summaries; a substance or value found in one only is a problem naming it.
    void Add(int aRunID, const QVector<TSubstanceMaxima>& aBundled, const QVector<TSubstanceMaxima>& aNew);
    bool Identical() const { return FProblems.isEmpty() && FLargest.isEmpty(); }
    // only the quantities that differ, by name
    const QMap<QString, TLargest>& Largest() const { return FLargest; }
    const QStringList& Problems() const { return FProblems; }
    // |a - b| / max(|a|, |b|); 0 for two zeros
    static double RelativeDifference(double aA, double aB);

private:
    void AddQuantity(int aRunID, const QString& aSubstance, const QString& aQuantity, bool aHasA, double aA, bool aHasB, double aB);
    void AddMaxima(int aRunID, const QString& aSubstance, const QString& aCompartment, const TQuantityMaxima& aA, const TQuantityMaxima& aB);

    QMap<QString, TLargest> FLargest;
    QStringList FProblems;
};
