#pragma once

#include <QList>
#include <QString>

class TDACDatabase;

// The runs a delete takes along with its row: named in the delete's question,
// and their files removed once the delete went through, so that no output is
// left behind without its run.
class TCascadedRuns {
public:
    explicit TCascadedRuns(TDACDatabase* aDatabase) : FDatabase(aDatabase) {}

    // The runs of a project, of a location, of an application scheme, or of the
    // locations of a water layer (a water layer's delete takes its locations along).
    void FindOfProject(qint64 aProjectID);
    void FindOfLocation(qint64 aLocationID);
    void FindOfApplicationScheme(qint64 aSchemeID);
    void FindOfWaterLayer(qint64 aWaterLayerID);
    int Count() const { return static_cast<int>(FRuns.size()); }
    // The runs with their projects, one a line, for the question.
    QString Names() const;
    // Removes the files of the runs found; the runs that kept files are reported
    // together. Forgets the runs.
    void RemoveFiles();
    void Clear() { FRuns.clear(); }

private:
    // aCondition: a condition on RUNS (as r) with one parameter, aKey.
    void Find(const QString& aCondition, qint64 aKey);

    struct TRun {
        qint64 ID;
        QString Caption;
        QString Project;
        QString ProjectPath;
    };
    TDACDatabase* FDatabase;
    QList<TRun> FRuns;
};
