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

    // Finds the runs aCondition selects: a condition on RUNS (as r) built from keys only.
    void Find(const QString& aCondition);
    int Count() const { return static_cast<int>(FRuns.size()); }
    // The runs with their projects, one a line, for the question.
    QString Names() const;
    // Removes the files of the runs found; the runs that kept files are reported
    // together. Forgets the runs.
    void RemoveFiles();
    void Clear() { FRuns.clear(); }

private:
    struct TRun {
        qint64 ID;
        QString Caption;
        QString Project;
        QString ProjectPath;
    };
    TDACDatabase* FDatabase;
    QList<TRun> FRuns;
};
