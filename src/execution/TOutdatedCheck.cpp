/*
 * Works out run statuses in pieces, keeping the calling thread free for its other events. Start
 * makes a TStatusCheck and reads its files on the single pool thread. Step then runs on the
 * calling thread from a zero-interval single-shot timer, passing each ready batch to the pool for
 * hashing and comparison. Each batch comes back through a queued call to BatchDone, which emits
 * StatusesKnown. FBatches counts the work given to the pool; the check ends once the steps are
 * done and that count is back to zero.
 */
#include "TOutdatedCheck.h"

#include "Exceptions.h"
#include "TInputRecord.h"
#include "TStatusCheck.h"

#include <QTimer>

TOutdatedCheck::TOutdatedCheck(int aProjectID, const QList<int>& aRunIDs, QObject* aParent)
    : QObject(aParent), FProjectID(aProjectID), FRunIDs(aRunIDs), FHashes(std::make_shared<TFileHashes>())
{
    FPool.setMaxThreadCount(1);
    FNextPiece.setSingleShot(true);
    FNextPiece.setInterval(0);
    connect(&FNextPiece, &QTimer::timeout, this, &TOutdatedCheck::Step);
}

TOutdatedCheck::~TOutdatedCheck()
{
    // the queued reports of a piece still in hand go nowhere: their receiver is gone
    FPool.waitForDone();
}

void TOutdatedCheck::Start()
{
    FRunning = true;
    FError.clear();
    FStepsDone = false;
    try {
        FCheck = std::make_shared<TStatusCheck>(FProjectID, FRunIDs);
    } catch (const Exception& e) {
        // reported as the end, after Start returned
        QTimer::singleShot(0, this, [this, error = e.Message()] { Fail(error); });
        return;
    }
    ++FBatches;
    FPool.start([this, check = FCheck] {
        check->ReadFiles();
        QMetaObject::invokeMethod(
            this,
            [this] {
                --FBatches;
                Step();
            },
            Qt::QueuedConnection);
    });
}

void TOutdatedCheck::Step()
{
    // After Fail or the end, Step does nothing more.
    if (!FRunning) return;
    bool more = false;
    QList<TStatusCheck::TReady> ready;
    try {
        more = FCheck->Step();
        ready = FCheck->TakeReady();
    } catch (const Exception& e) {
        Fail(e.Message());
        return;
    } catch (const std::exception& e) {
        Fail(QString::fromLocal8Bit(e.what()));
        return;
    }
    if (!ready.isEmpty()) {
        ++FBatches;
        // The batch holds shared pointers, so the check and the hashes stay alive while the worker
        // uses them.
        FPool.start([this, ready, hashes = FHashes, check = FCheck]() mutable {
            TStatusCheck::HashInputs(ready);
            check->Keep(ready);
            const QHash<int, QString> statuses = TStatusCheck::Compare(ready, *hashes);
            QMetaObject::invokeMethod(this, [this, statuses] { BatchDone(statuses); }, Qt::QueuedConnection);
        });
    }
    if (more) {
        FNextPiece.start();
        return;
    }
    FStepsDone = true;
    EndWhenDone();
}

void TOutdatedCheck::BatchDone(const QHash<int, QString>& aStatuses)
{
    --FBatches;
    if (!FRunning) return;
    emit StatusesKnown(aStatuses);
    EndWhenDone();
}

void TOutdatedCheck::EndWhenDone()
{
    // The end waits for both: Step has nothing more and no batch is still out on the pool.
    if (!FStepsDone || FBatches > 0) return;
    FRunning = false;
    // the stamps for the next check, off this thread as well
    FPool.start([check = FCheck] { check->SaveStamps(); });
    emit Finished();
}

void TOutdatedCheck::Fail(const QString& aError)
{
    FError = aError;
    FRunning = false;
    emit Finished();
}
