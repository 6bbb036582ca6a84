#pragma once

#include "TExecuteOptions.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

class TWorkLock;

class IRunProgress;

// What one Slurm command did.
struct TSlurmCommandResult {
    bool Started = false;
    bool TimedOut = false;
    int ExitCode = -1;
    QString Out;
    QString Err;
    bool Succeeded() const { return Started && !TimedOut && ExitCode == 0; }
};

// The runs of one calculation as one Slurm job array: task i runs the model
// program for the i-th run in the run folder, which the cluster's nodes see.
// Every Slurm command is a QProcess with an argument list, waited for on the
// calling thread: a calculation follows its array on a worker thread.
class TSlurmArray {
public:
    TSlurmArray(const TSlurmOptions& aOptions, QString aRunDir, QString aModelProgram);
    ~TSlurmArray();

    // What keeps a calculation of aTasks runs from the cluster, empty when
    // nothing: missing commands, a cluster that does not answer or would
    // refuse the array, a run folder its nodes cannot see. Submits nothing.
    QString CheckBeforeSubmit(int aTasks);

    // Submits the array of aRunIDs (their input files written) and follows it
    // until no task is left. A task that ended without a result, not by our
    // cancel, gets an error file naming the job, the task and Slurm's state.
    // aProgress hears of every task that ended. Answers the error that ended
    // the following, empty when none.
    QString Run(const QList<int>& aRunIDs, IRunProgress* aProgress);

    // Cancels the array on the cluster (soon, from the following loop); from any thread.
    void Cancel();
    // The task was ended by the cancel before it left a result: its run gets no status.
    bool Stopped(int aIndex) const { return FStopped.contains(aIndex); }
    // The job id of the submitted array, empty before.
    const QString& JobID() const { return FJobID; }
    // The batch script's path while the array is submitted.
    const QString& ScriptPath() const { return FScriptPath; }

    // Cancels the arrays whose batch scripts a calculation that no longer lives
    // left in aRunDir (killed, or its terminal closed), waits a while for
    // their tasks to end and removes the scripts. Answers what was done, a
    // line per array; nothing when no such script is there.
    static QStringList CancelLeftArrays(const QString& aRunDir, std::chrono::milliseconds aWaitLimit = std::chrono::seconds(60));
    // The batch script of the array.
    static QByteArray BatchScript(const QList<int>& aRunIDs, const QString& aRunDir, const QString& aModelProgram);
    // Why the nodes aNodeHosts cannot see aFolder on a file system of type
    // aFileSystemType when this computer is aThisHost; empty when they can or
    // when it cannot be told.
    static QString SharedFolderProblem(const QString& aFolder, const QString& aFileSystemType, const QStringList& aNodeHosts,
                                       const QString& aThisHost);
    // Why the array's tasks wait, in the user's words, from squeue's reason
    // code ("BeginTime", "Dependency", ...) for job aJobID; empty for "None".
    static QString WaitingText(const QString& aJobID, const QString& aReason);
    // The array indexes of a squeue "%K" field: "3", "4-7", "8,10-12%2".
    static QList<int> ArrayIndexes(const QString& aField);

    void SetPollInterval(std::chrono::milliseconds aInterval) { FPollInterval = aInterval; }
    void SetCommandTimeout(std::chrono::milliseconds aTimeout) { FCommandTimeout = aTimeout; }
    // How long squeue may fail before the cluster counts as not answering.
    void SetNoAnswerLimit(std::chrono::milliseconds aLimit) { FNoAnswerLimit = aLimit; }

private:
    TSlurmCommandResult Command(const QString& aName, const QStringList& aArguments, const QByteArray& aInput = QByteArray());
    static TSlurmCommandResult Command(const QString& aName, const QStringList& aArguments, const QByteArray& aInput,
                                       std::chrono::milliseconds aTimeout);
    QStringList SubmitArguments(int aTasks) const;
    QString NotAnswering(const QString& aName, const TSlurmCommandResult& aResult) const;
    // squeue's tasks of the array, their states and the reasons the pending
    // ones wait; false when it did not answer.
    bool QueuedTasks(QMap<int, QString>& aStates, QMap<int, QString>& aReasons, QString& aError);
    // "STATE (reason, exit code)" of an ended task, as scontrol tells it; when
    // Slurm keeps no record of it, what the queue last said (aLastState, empty
    // when the task was never seen there).
    QString EndedTaskState(int aIndex, const QString& aLastState);
    void Wait(std::chrono::milliseconds aTime);

    TSlurmOptions FOptions;
    QString FRunDir;
    QString FModelProgram;
    QString FJobID;
    QString FScriptPath;
    // Held while the array is followed: a script whose lock nobody holds was left by a dead calculation.
    std::unique_ptr<TWorkLock> FScriptLock;
    QSet<int> FStopped;
    std::atomic<bool> FCancelRequested{false};
    // scancel was called: the polls go on at their pace until the tasks are gone
    bool FCancelSent = false;
    std::mutex FWakeMutex;
    std::condition_variable FWake;
    std::chrono::milliseconds FPollInterval{1000};
    std::chrono::milliseconds FCommandTimeout{30000};
    std::chrono::milliseconds FNoAnswerLimit{120000};
};
