#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <memory>

class TStatusCheck;
class TFileHashes;

// The statuses of a project's runs, checked for results of other inputs without
// holding up the thread that owns the database: the run folder is read and the
// files hashed on a worker, the rows are read and the changed runs' input files
// written in memory in short pieces between the events of the calling thread,
// and the statuses are told in batches as they become known.
class TOutdatedCheck : public QObject {
    Q_OBJECT
public:
    // aRunIDs empty: every run of the project.
    TOutdatedCheck(int aProjectID, const QList<int>& aRunIDs, QObject* aParent = nullptr);
    // Waits for the worker's piece in hand; nothing is told after.
    ~TOutdatedCheck() override;

    // Starts and returns; the statuses come with the events of the calling thread.
    void Start();
    bool Running() const { return FRunning; }
    // Why the check stopped early, empty when it did not; complete once Finished was emitted.
    const QString& Error() const { return FError; }

signals:
    // The statuses of some runs by id: the stored one, "Outdated", or "Error" for results whose summary is gone.
    void StatusesKnown(const QHash<int, QString>& aStatuses);
    // Every status asked for was told (or the check failed: Error()).
    void Finished();

private:
    void Step();
    void Fail(const QString& aError);
    void BatchDone(const QHash<int, QString>& aStatuses);
    void EndWhenDone();

    int FProjectID;
    QList<int> FRunIDs;
    std::shared_ptr<TStatusCheck> FCheck;
    std::shared_ptr<TFileHashes> FHashes;
    // one worker: the batches share the file hashes, one after the other
    QThreadPool FPool;
    // the next piece: a timer of its own, so that the other events of the thread come between
    // two pieces (a chain of queued calls would run them all in one go)
    QTimer FNextPiece;
    int FBatches = 0;
    bool FStepsDone = false;
    bool FRunning = false;
    QString FError;
};
