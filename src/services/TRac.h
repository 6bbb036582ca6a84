#pragma once

#include "TRacKind.h"

#include <QString>
#include <QVector>

class TDACDatabase;

// A regulatory acceptable concentration of one substance of a project (a RACS row).
struct TRac {
    qint64 ID = 0;
    QString Substance;  // the code the results use
    QString Group;      // organism group
    TRacKind Kind = TRacKind::Acute;
    int WindowDays = 0;  // 0: the global maximum, else the window of a time-weighted average
    double Value = 0;
    QString Unit;
    QString Source;

    // "Fish acute", "Aquatic invertebrates chronic TWA 7 d", "Sediment dwellers sediment max."
    QString Caption() const;
};

namespace TRacs {
// The RACs of a project in the order they were made; raises for a stored kind that is not known.
QVector<TRac> OfProject(TDACDatabase& aDatabase, int aProjectID);
}  // namespace TRacs
