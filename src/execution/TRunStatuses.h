#pragma once

#include "TRunStatus.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The status a run shows, wherever it is shown or used. The results of a run
// belong to the input file they came from, whose SHA-256 lies beside them with
// those of the files it names for the model (TInputRecord): a run whose results
// came from another input file than the one it would get now (written in
// memory, its files untouched), or from other contents of a named file, shows
// "Outdated" instead of its stored status. Nothing of it is stored.
class TRunStatuses {
public:
    static QString OutdatedText() { return RunStatusText(TRunStatus::Outdated); }
    // Shown while the check of a run with results has not told its status yet.
    static QString CheckingText() { return RunStatusText(TRunStatus::Checking); }
    // What the report and the window say of outdated results.
    static QString OutdatedMessage()
    {
        return QStringLiteral("These results were calculated from other inputs than the run has now: calculate again");
    }
    // The stored statuses of a run with results of its own on disk.
    static bool HasResults(const QString& aStoredStatus);
    // Results that belong to other inputs than the run has now: "Outdated", and
    // "Invalid" (its substance changed in the plug-in).
    static bool FromOtherInputs(const QString& aStatus);

    // The status of the runs aRunIDs of the project (an empty list: every run of
    // the project), by run id: the stored RUNRESULTS, or "Outdated". Runs of
    // other projects are left out.
    static QMap<int, QString> Effective(int aProjectID, const QList<int>& aRunIDs);
    // The same of one run of any project; empty for a run that does not exist.
    static QString Effective(int aRunID);

    // The input file the run would get now, written in memory as the statuses
    // compare it (the output choice its results were calculated with, the thinner
    // sediment of a high sorption run), with the table columns of each line.
    // Raises what the writer refuses; an unknown run is EInOutError.
    struct TCurrentInput {
        QStringList Lines;
        QList<QStringList> Columns;
    };
    static TCurrentInput CurrentInput(int aRunID);
};
