#include "TCalculation.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "IDialogs.h"
#include "KaveloTables.gen.h"
#include "TApplicationSettings.h"
#include "TCollectionGenerator.h"
#include "TDACDatabase.h"
#include "TKORAInterface.h"
#include "TModel.h"
#include "TModelList.h"
#include "TRunChecks.h"
#include "TRunFiles.h"
#include "TSaveToKaveloMFile.h"
#include "TSlurmArray.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <functional>
#include <thread>

namespace {
const char* const kClass = "TCalculation";
}  // namespace

// Runs on the job list's thread: hands everything to the calling thread.
class TCalculation::TProgress : public IRunProgress {
public:
    TProgress(TCalculation* aOwner, int aTotal) : FOwner(aOwner), FTotal(aTotal), FCaption(aOwner->FProgressCaption) {}
    QString Caption() const override { return FCaption; }
    void SetCaption(const QString& aCaption) override
    {
        QMetaObject::invokeMethod(
            FOwner, [owner = FOwner, aCaption] { emit owner->CaptionChanged(aCaption); }, Qt::QueuedConnection);
    }
    void JobsChanged(int aEndedIndex, int aFinished, int aBusy, int /*aToDo*/) override
    {
        QMetaObject::invokeMethod(
            FOwner,
            [owner = FOwner, aEndedIndex, aFinished, aBusy, total = FTotal] {
                if (aEndedIndex >= 0) owner->ApplyFilesStatus(owner->FJobRunIDs.at(aEndedIndex), *owner->FResult);
                emit owner->Progress(aFinished, aBusy, total);
            },
            Qt::QueuedConnection);
    }

private:
    TCalculation* FOwner;
    int FTotal;
    const QString FCaption;
};

TCalculation::TCalculation(int aProjectID, QObject* aParent)
    : QObject(aParent),
      FProjectID(aProjectID),
      FRuns(std::make_unique<TdcRUNS>(&TDACDatabaseConnection::GetSingleton().GetDACDatabase()))
{
    FRuns->SetBoundFilter(QStringLiteral("PROJECTID=?"), {aProjectID});
    FRuns->SetLocateByItemIDMethod(lmDictionary);
}

TCalculation::~TCalculation() = default;

QString TCalculation::InputErrorText(int aRunID, const Exception& aError)
{
    if (const auto* notSet = dynamic_cast<const EInputValueNotSet*>(&aError)) return notSet->UserText();
    // one line in the error file; the writer's messages may hold line breaks
    QString text = aError.Message();
    text.replace(QStringLiteral("\n\r"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return Format("Run %d: %s", {aRunID, text.simplified()});
}

QString TCalculation::FinishedText(int aJobs)
{
    return Format("Finished all %d runs.", {aJobs});
}

TdciRUNS* TCalculation::RunRow(int aRunID) const
{
    const int index = FRuns->LocateByItemID(0, qint64(aRunID), false);
    return index == InvalidIndex ? nullptr : FRuns->Item(index);
}

void TCalculation::StoreStatus(TdciRUNS& aRun, const QString& aStatus)
{
    // a locked run still gets its status
    aRun.SetSkipIsLockedCheck(true);
    aRun.SetRUNRESULTS(aStatus);
    aRun.Save();
    emit RunStatusChanged(static_cast<int>(aRun.RUNID()), aStatus);
}

void TCalculation::RecordSubstanceChecksum(TdciRUNS& aRun)
{
    // the results about to be made belong to the substance as the plug-in has it
    // now: a stale checksum would call them invalid at the next look
    if (aRun.SUBSTANCEGUID().isEmpty()) return;
    const QString checksum = TKORAInterface::GetSubstanceChecksumByGUID(aRun.SUBSTANCEGUID());
    if (checksum == aRun.SUBSTANCECHECKSUM()) return;
    aRun.SetSkipIsLockedCheck(true);
    aRun.SetSUBSTANCECHECKSUM(checksum);
}

void TCalculation::ApplyFilesStatus(int aRunID, TCalculationResult& aResult)
{
    TdciRUNS* run = RunRow(aRunID);
    if (!run) return;
    const QString status = TRunChecks::ResultFromFiles(aRunID);
    StoreStatus(*run, status);
    aResult.Statuses[aRunID] = status;
}

bool TCalculation::CheckHighKoc(const QList<int>& aRunIDs)
{
    FRuns->Open(omReplace);
    QList<TdciRUNS*> runs;
    for (int id : aRunIDs)
        if (TdciRUNS* run = RunRow(id)) runs << run;
    const auto project = TCollectionGenerator::GenProject(FProjectID);
    return TRunChecks::CheckHighKoc(runs, project->Item(0)->FOCUS(), FHighKocRuns);
}

void TCalculation::Cancel()
{
    FCancelRequested = true;
    std::lock_guard<std::mutex> lock(FListMutex);
    if (FRunningList) FRunningList->Cancel();
    if (FRunningArray) FRunningArray->Cancel();
}

QString TCalculation::LeftRunError(int aRunID)
{
    return Format("Run %d: the calculation ended before the model finished (the program was killed, or its terminal closed). "
                  "Calculate the run again.",
                  {aRunID});
}

QList<int> TCalculation::SettleLeftRuns(int aProjectID, QStringList* aMessages)
{
    TDACDatabase* db = &TDACDatabaseConnection::GetSingleton().GetDACDatabase();
    TdcRUNS runs(db);
    runs.SetBoundFilter(QStringLiteral("RUNRESULTS IN (?, ?)"), {QStringLiteral("Preparing"), QStringLiteral("Prepared")});
    if (aProjectID != 0) runs.SetBoundFilter(QStringLiteral("PROJECTID=?"), {aProjectID});
    runs.Open(omReplace);
    QList<int> settled;
    if (runs.Count() == 0) return settled;

    QStringList messages;
    // one run that cannot be settled (a project without folder, a file that
    // cannot be deleted) keeps the others from nothing
    const auto guarded = [&messages](const std::function<void()>& aStep) {
        try {
            aStep();
        } catch (const Exception& e) {
            messages << e.Message();
        }
    };
    QSet<QString> runDirs;
    for (int i = 0; i < runs.Count(); ++i) guarded([&] { runDirs.insert(TRunFiles::RunDir(runs.Item(i)->RUNID())); });
    for (const QString& dir : runDirs) messages << TSlurmArray::CancelLeftArrays(dir);
    for (int i = 0; i < runs.Count(); ++i) {
        TdciRUNS& run = *runs.Item(i);
        const qint64 id = run.RUNID();
        guarded([&] {
            // a model of this calculation is still at work: it did not die
            if (TRunChecks::ModelStillRuns(id)) return;
            QString status = TRunChecks::ResultFromFiles(id);
            if (status.isEmpty()) {
                // no result, and what the killed model left is none either; the
                // error file says why, and "--failed" takes the run again
                TRunFiles::DeleteRunOutputsIn(TRunFiles::RunDir(id), id);
                TRunChecks::WriteRunError(id, LeftRunError(id));
                status = TRunChecks::ResultFromFiles(id);
            }
            run.SetSkipIsLockedCheck(true);
            run.SetRUNRESULTS(status);
            run.Save();
            settled << static_cast<int>(id);
        });
    }
    if (aMessages) *aMessages << messages;
    return settled;
}

QString TCalculation::RunDir() const
{
    return TRunFiles::RunDirOf(TCollectionGenerator::GenProject(FProjectID)->Item(0)->PATH());
}

TCalculationResult TCalculation::Run(const QList<int>& aRunIDs, const TCalculationOptions& aOptions)
{
    KAVELO_ASSERT(QCoreApplication::instance() != nullptr, Format("%s.%s : No application object", {kClass, "Run"}));
    TCalculationResult result;
    FRuns->Open(omReplace);
    for (int id : aRunIDs)
        if (!RunRow(id)) throw Exception(Format("%s.%s : Run %d is not a run of project %d", {kClass, "Run", id, FProjectID}));

    FJobRunIDs.clear();
    std::unique_ptr<TSlurmArray> array;
    if (aOptions.Execute && aOptions.Where == TRunPlace::SlurmCluster) {
        // whatever keeps the cluster from running the runs is told before any run is touched
        array = std::make_unique<TSlurmArray>(aOptions.Slurm, RunDir(), TModel::ModelProgramPath());
        result.Error = array->CheckBeforeSubmit(static_cast<int>(aRunIDs.size()));
        if (!result.Error.isEmpty()) {
            Dialogs().ShowError(result.Error);
            return result;
        }
    }
    auto list = std::make_unique<TModelList>(true);
    QList<int> touched;
    QStringList writeErrors;
    try {
        // Everything that may end in a question is checked and told first:
        // nothing is marked, written or deleted before the user's last answer.
        QMap<int, QString> problems;
        int invalidSubstances = 0, candidates = 0;
        QStringList busy;
        for (int id : aRunIDs) {
            if (FCancelRequested) break;
            TdciRUNS* run = RunRow(id);
            if (TRunChecks::ModelStillRuns(id)) {
                // neither its files nor its status are ours to change
                result.BusyRuns << id;
                busy << TRunChecks::ModelStillRunsMessage(id);
                continue;
            }
            QString error;
            if (!TRunChecks::TellRunSubstance(*run, error)) {
                ++invalidSubstances;
                problems.insert(id, error);
            } else if (!TRunChecks::TellCorrectionFactors(*run, error)) {
                problems.insert(id, error);
            } else {
                ++candidates;
            }
        }
        if (!busy.isEmpty()) Dialogs().ShowError(busy.join(QLatin1Char('\r')));
        if (invalidSubstances > 0 && candidates > 0 && !FCancelRequested &&
            !Dialogs().AskYesNo(
                QStringLiteral("One or more runs contain an invalid or incomplete substance and cannot run. Continue with the other runs?"))) {
            result.Declined = true;
            result.InvalidRuns = problems.keys();
            return result;
        }

        for (int id : aRunIDs) {
            if (FCancelRequested) break;
            if (result.BusyRuns.contains(id)) continue;
            TdciRUNS* run = RunRow(id);
            touched << id;
            if (!problems.contains(id)) RecordSubstanceChecksum(*run);
            StoreStatus(*run, QStringLiteral("Preparing"));
            if (problems.contains(id)) {
                TRunChecks::WriteRunError(id, problems.value(id));
                result.InvalidRuns << id;
                continue;
            }
            auto model = std::make_unique<TModel>(id, &FHighKocRuns, run->LATERALENTRYTYPEID());
            model->SetRunWindowMode(aOptions.WindowMode);
            if (aOptions.OutputOption) model->SetOutputOption(*aOptions.OutputOption);
            try {
                model->PrepareInput();
            } catch (const Exception& e) {
                // the run's old results no longer count: its error file says why, and the other runs go on
                const QString text = InputErrorText(id, e);
                TRunChecks::WriteRunError(id, text);
                result.InputFailures << id;
                writeErrors << text;
                continue;
            }
            StoreStatus(*run, QStringLiteral("Prepared"));
            list->Add(model.release());
            FJobRunIDs << id;
            // let a window repaint and take a Cancel
            QCoreApplication::processEvents();
        }
        result.Jobs = list->Count();
        if (!writeErrors.isEmpty()) Dialogs().ShowError(writeErrors.join(QLatin1Char('\r')));
    } catch (const Exception& e) {
        // the run folder cannot be written: the calculation ends here
        result.Error = e.Message();
        Dialogs().ShowError(result.Error);
    }

    QList<int> clusterStopped;
    if (result.Error.isEmpty() && !result.Declined && result.Jobs > 0) {
        try {
            if (aOptions.Execute) {
                const QString dataDir = TApplicationSettings::GetSingleton().KaveloDataDir();
                QDir().mkpath(dataDir);
                if (!QDir(dataDir).exists()) throw Exception(Format("Kavelo data directory %s does not exist.", {dataDir}));
                FResult = &result;
                if (array) {
                    result.Error = RunArray(*array, clusterStopped);
                } else {
                    list->SetCoresToUseCount(std::clamp(aOptions.Cores, 1, list->MachineCoreCount()));
                    result.Error = RunJobs(*list);
                }
                FResult = nullptr;
            }
        } catch (const Exception& e) {
            result.Error = e.ClassName() + QStringLiteral(" error raised, with message : ") + e.Message();
        }
        if (!result.Error.isEmpty())
            Dialogs().ShowError(result.Error);
        else if (!FCancelRequested)
            Dialogs().ShowInformation(FinishedText(result.Jobs));
    }
    result.Cancelled = FCancelRequested;

    // No run is left "Preparing" or "Prepared": each gets what its files say,
    // and a run the cancel stopped gets no status.
    QList<int> stopped = clusterStopped;
    // an array never submitted left every run to do, as the job list does
    const bool listRan = !array || !array->JobID().isEmpty();
    for (int i = 0; i < list->Count(); ++i) {
        if (array) {
            if (!listRan && result.Cancelled) stopped << FJobRunIDs.at(i);
            continue;
        }
        const TJobInfo& job = list->JobInfo(i);
        if (job.Terminated || (result.Cancelled && job.Status == TJobInfo::StatusToDo)) stopped << FJobRunIDs.at(i);
    }
    QStringList notDeleted;
    const QString runDir = stopped.isEmpty() ? QString() : RunDir();
    for (int id : touched) {
        TdciRUNS* run = RunRow(id);
        if (stopped.contains(id)) {
            // what a stopped model wrote (its lock, part of its outputs) is no result
            try {
                TRunFiles::DeleteRunOutputsIn(runDir, id);
            } catch (const Exception& e) {
                notDeleted << e.Message();
            }
            StoreStatus(*run, QString());
            result.Statuses[id] = QString();
        } else {
            ApplyFilesStatus(id, result);
        }
    }
    if (!notDeleted.isEmpty()) Dialogs().ShowError(notDeleted.join(QLatin1Char('\r')));
    return result;
}

QString TCalculation::RunArray(TSlurmArray& aArray, QList<int>& aStopped)
{
    {
        std::lock_guard<std::mutex> lock(FListMutex);
        if (FCancelRequested) return QString();
        FRunningArray = &aArray;
    }
    TProgress progress(this, static_cast<int>(FJobRunIDs.size()));
    QString error;
    try {
        error = aArray.Run(FJobRunIDs, &progress);
    } catch (const Exception& e) {
        error = e.ClassName() + QStringLiteral(" error raised, with message : ") + e.Message();
    }
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    {
        std::lock_guard<std::mutex> lock(FListMutex);
        FRunningArray = nullptr;
    }
    for (int i = 0; i < FJobRunIDs.size(); ++i)
        if (aArray.Stopped(i)) aStopped << FJobRunIDs.at(i);
    return error;
}

QString TCalculation::RunJobs(TModelList& aList)
{
    {
        std::lock_guard<std::mutex> lock(FListMutex);
        if (FCancelRequested) return QString();
        FRunningList = &aList;
    }
    TProgress progress(this, aList.Count());
    QEventLoop loop;
    QString error;
    std::thread worker([&] {
        try {
            aList.Run(&progress);
        } catch (const Exception& e) {
            error = e.ClassName() + QStringLiteral(" error raised, with message : ") + e.Message();
        } catch (const std::exception& e) {
            error = QStringLiteral("std::exception error raised, with message : ") + QString::fromLocal8Bit(e.what());
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    try {
        loop.exec();
    } catch (...) {
        // a failure in the event loop must not leave the worker running behind a destroyed thread object
        aList.Cancel();
        worker.join();
        std::lock_guard<std::mutex> lock(FListMutex);
        FRunningList = nullptr;
        throw;
    }
    worker.join();
    // the last reports of the worker may still wait in the queue
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    {
        std::lock_guard<std::mutex> lock(FListMutex);
        FRunningList = nullptr;
    }
    return error;
}
