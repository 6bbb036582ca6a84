#pragma once

#include "TBundleManifest.h"
#include "TExecuteOptions.h"
#include "TSummaryComparison.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

class IRunProgress;
class TModelList;
class TSlurmArray;

// Where the runs of a bundle are calculated again: on this computer's cores, or as one job array on a
// Slurm cluster whose nodes see the folder the bundle is unpacked into.
struct TRerunPlace {
    int Cores = 1;
    std::optional<TSlurmOptions> Slurm;
    std::optional<std::chrono::milliseconds> SlurmPoll;
};

struct TRerunResult {
    // the model program that calculated again, and whether it is the bundled one
    TProgramIdentity Model;
    bool SameModel = false;
    int RunsCompared = 0;
    // runs bundled incomplete, which are not calculated again
    QStringList Skipped;
    // runs that could not be calculated again or left no summary
    QStringList Failures;
    TSummaryComparison Comparison;
    bool Identical() const { return Failures.isEmpty() && Comparison.Identical(); }
};

// Calculates the runs of an unpacked bundle again from their bundled input files, with this
// computer's model program, and holds the new summaries against the bundled ones.
class TBundleRerun {
public:
    // aFolder: the unpacked bundle, where the model runs and writes its files; named "KAVELO" for a cluster
    TBundleRerun(QString aFolder, TBundleManifest aManifest);
    ~TBundleRerun();

    // Blocks until every run ended. aFinished is told each run that ended (on the runner's thread).
    // Raises Exception with the cluster's reason when it would refuse the array.
    TRerunResult Run(const QString& aModelProgram, const TRerunPlace& aPlace,
                     const std::function<void(int aFinished, int aTotal)>& aFinished = {});
    // Ends the running models and starts no other; any thread.
    void Cancel();
    bool Cancelled() const { return FCancelled.load(); }

    // The input with every name of a file it reads that aReplacements knows (by its absolute path,
    // relative names taken from aRunFolder) put in the replacement's place.
    static QByteArray RedirectInput(const QByteArray& aInput, const QString& aRunFolder, const QHash<QString, QString>& aReplacements);

private:
    // The input of the run written for the new calculation; empty with aProblem when it cannot be.
    bool PrepareInput(const TBundleRun& aRun, QString& aProblem) const;
    void RunHere(const QList<const TBundleRun*>& aRuns, const QString& aModelProgram, int aCores, IRunProgress& aProgress);
    void RunOnCluster(const QList<const TBundleRun*>& aRuns, const QString& aModelProgram, const TRerunPlace& aPlace,
                      IRunProgress& aProgress, TRerunResult& aResult);

    QString FFolder;
    TBundleManifest FManifest;
    std::atomic<bool> FCancelled{false};
    std::atomic<TModelList*> FList{nullptr};
    std::atomic<TSlurmArray*> FArray{nullptr};
};
