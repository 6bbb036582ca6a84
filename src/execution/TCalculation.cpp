#include "TCalculation.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "IDialogs.h"
#include "KaveloTables.gen.h"
#include "TApplicationSettings.h"
#include "TCollectionGenerator.h"
#include "TDACDatabase.h"
#include "TModel.h"
#include "TModelList.h"
#include "TRunChecks.h"
#include "TRunFiles.h"
#include "TSlurmArray.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QPointer>

#include <algorithm>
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
    int invalidSubstances = 0;
    QStringList busy;
    try {
        for (int id : aRunIDs) {
            if (FCancelRequested) break;
            TdciRUNS* run = RunRow(id);
            if (TRunChecks::ModelStillRuns(id)) {
                // neither its files nor its status are ours to change
                result.BusyRuns << id;
                busy << TRunChecks::ModelStillRunsMessage(id);
                continue;
            }
            touched << id;
            StoreStatus(*run, QStringLiteral("Preparing"));
            QString error;
            if (!TRunChecks::CheckRunSubstance(*run, error)) {
                ++invalidSubstances;
                result.InvalidRuns << id;
                continue;
            }
            if (!TRunChecks::CheckCorrectionFactors(*run, error)) {
                result.InvalidRuns << id;
                continue;
            }
            auto model = std::make_unique<TModel>(id, &FHighKocRuns, run->LATERALENTRYTYPEID());
            model->SetRunWindowMode(aOptions.WindowMode);
            if (aOptions.OutputOption) model->SetOutputOption(*aOptions.OutputOption);
            model->PrepareInput();
            StoreStatus(*run, QStringLiteral("Prepared"));
            list->Add(model.release());
            FJobRunIDs << id;
            // let a window repaint and take a Cancel
            QCoreApplication::processEvents();
        }
        result.Jobs = list->Count();
        if (!busy.isEmpty()) Dialogs().ShowError(busy.join(QLatin1Char('\r')));
        if (invalidSubstances > 0 && result.Jobs > 0 && !FCancelRequested)
            result.Declined = !Dialogs().AskYesNo(
                QStringLiteral("One or more runs contain an invalid or incomplete substance and cannot run. Continue with the other runs?"));
    } catch (const Exception& e) {
        // writing an input file failed: the calculation ends here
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
    for (int id : touched) {
        TdciRUNS* run = RunRow(id);
        if (stopped.contains(id)) {
            StoreStatus(*run, QString());
            result.Statuses[id] = QString();
        } else {
            ApplyFilesStatus(id, result);
        }
    }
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
