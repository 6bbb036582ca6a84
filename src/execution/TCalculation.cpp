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
#include "TRunStatus.h"
#include "TRunInputGather.h"
#include "TSlurmArray.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <functional>

namespace {
const char* const kClass = "TCalculation";
}  // namespace

// Runs on the worker thread: hands everything to the calling thread, in order.
class TCalculation::TProgress : public IRunProgress {
public:
    TProgress(TCalculation* aOwner, int aTotal) : FOwner(aOwner), FTotal(aTotal), FCaption(aOwner->FProgressCaption) {}
    QString Caption() const override { return FCaption; }
    void SetCaption(const QString& aCaption) override
    {
        QMetaObject::invokeMethod(
            FOwner, [owner = FOwner, caption = WithWaiting(aCaption)] { owner->Tell([&] { emit owner->CaptionChanged(caption); }); },
            Qt::QueuedConnection);
    }
    void Waiting(const QString& aWhy) override
    {
        FWaiting = aWhy;
        QMetaObject::invokeMethod(
            FOwner, [owner = FOwner, aWhy] { owner->Tell([&] { emit owner->Waiting(aWhy); }); }, Qt::QueuedConnection);
    }
    void JobsChanged(int aEndedIndex, int aFinished, int aBusy, int aToDo) override
    {
        // the caption tells the counts of the bar at once, not at its next refresh
        const QString caption =
            WithWaiting(Format("%s --> Simulating: %d finished, %d busy, %d to do.", {FCaption, aFinished, aBusy, aToDo}));
        QMetaObject::invokeMethod(
            FOwner,
            [owner = FOwner, aEndedIndex, aFinished, aBusy, total = FTotal, caption] {
                if (aEndedIndex >= 0) owner->ApplyFilesStatus(owner->FJobRunIDs.at(aEndedIndex));
                owner->Tell([&] {
                    emit owner->CaptionChanged(caption);
                    emit owner->Progress(aFinished, aBusy, total);
                });
            },
            Qt::QueuedConnection);
    }

private:
    QString WithWaiting(const QString& aCaption) const { return FWaiting.isEmpty() ? aCaption : aCaption + QLatin1Char(' ') + FWaiting; }

    TCalculation* FOwner;
    int FTotal;
    const QString FCaption;
    // the worker thread's own: every call comes from it
    QString FWaiting;
};

TCalculation::TCalculation(int aProjectID, QObject* aParent)
    : QObject(aParent), FProjectID(aProjectID), FRuns(std::make_unique<TdcRUNS>(&TDACDatabaseConnection::GetSingleton().GetDACDatabase()))
{
    FRuns->SetBoundFilter(QStringLiteral("PROJECTID=?"), {aProjectID});
    FRuns->SetLocateByItemIDMethod(lmDictionary);
}

TCalculation::~TCalculation()
{
    if (!Running()) return;
    // the window that listened is half gone (its child, this, goes in its destructor): nobody hears the end
    blockSignals(true);
    // the program goes while the models run: they end now, and no run stays "Prepared"
    Cancel();
    JoinWorker();
    try {
        Finish();
    } catch (...) {
        // a status that cannot be stored now is settled at the next start
    }
}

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
    return aJobs == 1 ? QStringLiteral("Finished the run.") : Format("Finished all %d runs.", {aJobs});
}

namespace {
QString RunsText(const QList<int>& aRunIDs)
{
    if (aRunIDs.isEmpty()) return QStringLiteral("none");
    QStringList ids;
    for (int id : aRunIDs) ids << QString::number(id);
    return (aRunIDs.size() == 1 ? QStringLiteral("run ") : QStringLiteral("runs ")) + ids.join(QStringLiteral(", "));
}
}  // namespace

QString TCalculation::EndText(const QList<int>& aRunIDs, const QMap<int, QString>& aStatuses, const QMap<int, QString>& aCauses)
{
    const int total = static_cast<int>(aRunIDs.size());
    const QString available = RunStatusText(TRunStatus::Available);
    if (std::all_of(aRunIDs.cbegin(), aRunIDs.cend(), [&](int aID) { return aStatuses.value(aID) == available; }))
        return FinishedText(total);
    // the usual statuses in their order, then any other; an empty status is a run without a result
    const QString error = RunStatusText(TRunStatus::Error);
    QStringList order{available, RunStatusText(TRunStatus::Warning), error};
    for (int id : aRunIDs)
        if (!order.contains(aStatuses.value(id))) order << aStatuses.value(id);
    QStringList counts;
    QStringList causes;
    for (const QString& status : order) {
        QList<int> runs;
        for (int id : aRunIDs)
            if (aStatuses.value(id) == status) runs << id;
        if (runs.isEmpty()) continue;
        const QString name = status.isEmpty() ? QStringLiteral("without a result") : status;
        counts << (status == available ? Format("%d %s", {static_cast<int>(runs.size()), name})
                                       : Format("%d %s (%s)", {static_cast<int>(runs.size()), name, RunsText(runs)}));
        if (status != error) continue;
        for (int id : runs) {
            const QString cause = aCauses.value(id);
            if (cause.isEmpty()) continue;
            // the writer's and the checks' lines name their run already
            const QString prefix = Format("Run %d: ", {id});
            causes << (cause.startsWith(prefix) ? cause : prefix + cause);
        }
    }
    QString text =
        Format("%d %s: %s", {total, total == 1 ? QStringLiteral("run") : QStringLiteral("runs"), counts.join(QStringLiteral(", "))});
    if (!causes.isEmpty()) text += QLatin1Char('\r') + causes.join(QLatin1Char('\r'));
    return text;
}

QString TCalculation::CancelledText(const TCalculationResult& aResult)
{
    QList<int> kept;
    for (auto it = aResult.Statuses.cbegin(); it != aResult.Statuses.cend(); ++it)
        if (!it.value().isEmpty() && !aResult.StoppedRuns.contains(it.key())) kept << it.key();
    QString text = Format("The calculation was cancelled. Stopped without a result: %s.", {RunsText(aResult.StoppedRuns)});
    if (!aResult.NotStartedRuns.isEmpty())
        text += Format(" Not started, earlier results kept: %s.", {RunsText(aResult.NotStartedRuns)});
    return text + Format(" Kept with their status: %s.", {RunsText(kept)});
}

QString TCalculation::SaveErrorText(int aRunID, const QString& aStatus, const QString& aReason)
{
    QString reason = aReason;
    reason.replace(QLatin1Char('\r'), QLatin1Char(' '));
    reason.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return Format("Run %d: the status \"%s\" could not be saved: %s", {aRunID, aStatus, reason.simplified()});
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

bool TCalculation::SaveStatus(int aRunID, const QString& aStatus)
{
    TdciRUNS* run = RunRow(aRunID);
    if (!run) return false;
    QString reason;
    try {
        StoreStatus(*run, aStatus);
    } catch (const Exception& e) {
        reason = e.Message();
    } catch (const std::exception& e) {
        reason = QString::fromLocal8Bit(e.what());
    }
    if (reason.isNull()) {
        FResult.Statuses[aRunID] = aStatus;
        // told once stored, outside the save's error handling: a listener's failure is no refused save
        Tell([&] { emit RunStatusChanged(aRunID, aStatus); });
        return true;
    }
    // the run's files say why its results do not count, for the next look as well
    const QString text = SaveErrorText(aRunID, aStatus, reason);
    FSaveErrors.insert(aRunID, text);
    FResult.Statuses[aRunID] = RunStatusText(TRunStatus::Error);
    try {
        TRunChecks::WriteRunError(aRunID, text);
    } catch (const Exception&) {
        // the message still tells
    }
    bool stored = false;
    try {
        StoreStatus(*run, RunStatusText(TRunStatus::Error));
        stored = true;
    } catch (const Exception&) {
        // the database refuses this run altogether: its files and the message tell
    } catch (const std::exception&) {
    }
    if (stored) Tell([&] { emit RunStatusChanged(aRunID, RunStatusText(TRunStatus::Error)); });
    return false;
}

void TCalculation::ApplyFilesStatus(int aRunID)
{
    QString status;
    try {
        status = TRunChecks::ResultFromFiles(aRunID);
    } catch (const Exception& e) {
        FSaveErrors.insert(aRunID, Format("Run %d: %s", {aRunID, e.Message()}));
        status = RunStatusText(TRunStatus::Error);
    }
    SaveStatus(aRunID, status);
}

bool TCalculation::CheckHighKoc(const QList<int>& aRunIDs)
{
    FRuns->Open(omReplace);
    QList<TdciRUNS*> runs;
    for (int id : aRunIDs)
        if (TdciRUNS* run = RunRow(id)) runs << run;
    return TRunChecks::CheckHighKoc(runs);
}

void TCalculation::Cancel()
{
    FCancelRequested = true;
    std::lock_guard<std::mutex> lock(FListMutex);
    if (FList) FList->Cancel();
    if (FArray) FArray->Cancel();
}

void TCalculation::Pause(bool aPaused)
{
    FPaused = aPaused;
    {
        std::lock_guard<std::mutex> lock(FListMutex);
        if (FList) FList->Pause(aPaused);
    }
    if (aPaused || !FEndWhilePaused) return;
    const QString error = *FEndWhilePaused;
    FEndWhilePaused.reset();
    ModelsEnded(error);
}

QString TCalculation::LeftRunError(int aRunID)
{
    return Format(
        "Run %d: the calculation ended before the model finished (the program was killed, or its terminal closed). "
        "Calculate the run again.",
        {aRunID});
}

QList<int> TCalculation::SettleLeftRuns(int aProjectID, QStringList* aMessages)
{
    TDACDatabase* db = &TDACDatabaseConnection::GetSingleton().GetDACDatabase();
    TdcRUNS runs(db);
    runs.SetBoundFilter(QStringLiteral("RUNRESULTS IN (?, ?)"), {RunStatusText(TRunStatus::Preparing), RunStatusText(TRunStatus::Prepared)});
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

void TCalculation::Start(const QList<int>& aRunIDs, const TCalculationOptions& aOptions)
{
    KAVELO_ASSERT(QCoreApplication::instance() != nullptr, Format("%s.%s : No application object", {kClass, "Start"}));
    if (Running()) throw Exception(Format("%s.%s : A calculation of project %d is running", {kClass, "Start", FProjectID}));
    FRuns->Open(omReplace);
    for (int id : aRunIDs)
        if (!RunRow(id)) throw Exception(Format("%s.%s : Run %d is not a run of project %d", {kClass, "Start", id, FProjectID}));

    FRunIDs = aRunIDs;
    FOptions = aOptions;
    FGather.reset();
    FResult = TCalculationResult();
    FNextToPrepare = 0;
    FProblems.clear();
    FTouched.clear();
    FWriteErrors.clear();
    FSaveErrors.clear();
    FListenerErrors.clear();
    FJobRunIDs.clear();
    FModelsRan = false;
    const bool onCluster = aOptions.Execute && aOptions.Where == TRunPlace::SlurmCluster;
    {
        std::lock_guard<std::mutex> lock(FListMutex);
        FList = std::make_unique<TModelList>(true);
        FArray = onCluster ? std::make_unique<TSlurmArray>(aOptions.Slurm, RunDir(), TModel::ModelProgramPath()) : nullptr;
        if (FCancelRequested) FList->Cancel();
        if (FPaused) FList->Pause(true);
    }
    FStage = TStage::Checking;
    // whatever keeps the cluster from running the runs is told before any run is touched
    Post(onCluster ? &TCalculation::CheckCluster : &TCalculation::CheckRuns);
}

void TCalculation::Post(void (TCalculation::*aStep)())
{
    QTimer::singleShot(0, this, [this, aStep] { Step([this, aStep] { (this->*aStep)(); }); });
}

void TCalculation::Step(const std::function<void()>& aStep)
{
    try {
        aStep();
    } catch (const Exception& e) {
        // the run folder cannot be written, the database went away: the calculation ends here
        EndWithError(e.Message());
    } catch (const std::exception& e) {
        EndWithError(QString::fromLocal8Bit(e.what()));
    }
}

void TCalculation::EndWithError(const QString& aError)
{
    FResult.Error = aError;
    Dialogs().ShowError(aError);
    Finish();
}

void TCalculation::JoinWorker()
{
    if (!FWorker) return;
    FWorker->wait();
    FWorker.reset();
}

void TCalculation::CheckCluster()
{
    const int tasks = static_cast<int>(FRunIDs.size());
    // sinfo and a trial sbatch may take long on a cluster that does not answer
    // a QThread: the Slurm commands' processes want one
    FWorker.reset(QThread::create([this, tasks] {
        QString error;
        try {
            error = FArray->CheckBeforeSubmit(tasks);
        } catch (const Exception& e) {
            error = e.Message();
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        }
        QMetaObject::invokeMethod(
            this, [this, error] { Step([this, &error] { ClusterChecked(error); }); }, Qt::QueuedConnection);
    }));
    FWorker->start();
}

void TCalculation::ClusterChecked(const QString& aError)
{
    JoinWorker();
    if (!aError.isEmpty()) {
        EndWithError(aError);
        return;
    }
    CheckRuns();
}

void TCalculation::CheckRuns()
{
    // Everything that may end in a question is checked and told first:
    // nothing is marked, written or deleted before the user's last answer.
    int invalidSubstances = 0, candidates = 0;
    QStringList busy;
    for (int id : FRunIDs) {
        if (FCancelRequested) break;
        TdciRUNS* run = RunRow(id);
        if (TRunChecks::ModelStillRuns(id)) {
            // neither its files nor its status are ours to change
            FResult.BusyRuns << id;
            busy << TRunChecks::ModelStillRunsMessage(id);
            continue;
        }
        QString error;
        if (!TRunChecks::TellRunSubstance(*run, error)) {
            ++invalidSubstances;
            FProblems.insert(id, error);
        } else if (!TRunChecks::TellCorrectionFactors(*run, error)) {
            FProblems.insert(id, error);
        } else {
            ++candidates;
        }
    }
    if (!busy.isEmpty()) Dialogs().ShowError(busy.join(QLatin1Char('\r')));
    if (invalidSubstances > 0 && candidates > 0 && !FCancelRequested &&
        !Dialogs().AskYesNo(
            QStringLiteral("One or more runs contain an invalid or incomplete substance and cannot run. Continue with the other runs?"))) {
        FResult.Declined = true;
        FResult.InvalidRuns = FProblems.keys();
        Finish();
        return;
    }
    FStage = TStage::Preparing;
    Post(&TCalculation::PrepareNext);
}

void TCalculation::PrepareNext()
{
    // one input file a step: the events in between take a repaint or a Cancel
    while (FNextToPrepare < FRunIDs.size() && !FCancelRequested) {
        const int id = FRunIDs.at(FNextToPrepare++);
        if (FResult.BusyRuns.contains(id)) continue;
        TdciRUNS* run = RunRow(id);
        FTouched << id;
        if (!FProblems.contains(id)) RecordSubstanceChecksum(*run);
        if (!SaveStatus(id, RunStatusText(TRunStatus::Preparing))) continue;
        if (FProblems.contains(id)) {
            TRunChecks::WriteRunError(id, FProblems.value(id));
            FResult.InvalidRuns << id;
            continue;
        }
        auto model = std::make_unique<TModel>(id);
        model->SetRunWindowMode(FOptions.WindowMode);
        if (!FGather) {
            // one gathering for the whole calculation: the shared rows and the plug-in's answers are read once
            FGather = std::make_unique<TRunInputGather>();
            if (FOptions.OutputOption) FGather->SetOutputOption(*FOptions.OutputOption);
        }
        try {
            model->PrepareInput(*FGather);
        } catch (const Exception& e) {
            // the run's old results no longer count: its error file says why, and the other runs go on
            const QString text = InputErrorText(id, e);
            TRunChecks::WriteRunError(id, text);
            FResult.InputFailures << id;
            FWriteErrors << text;
            continue;
        }
        if (!SaveStatus(id, RunStatusText(TRunStatus::Prepared))) continue;
        {
            std::lock_guard<std::mutex> lock(FListMutex);
            FList->Add(model.release());
        }
        FJobRunIDs << id;
        Post(&TCalculation::PrepareNext);
        return;
    }

    FResult.Jobs = FList->Count();
    if (!FWriteErrors.isEmpty()) Dialogs().ShowError(FWriteErrors.join(QLatin1Char('\r')));
    if (FResult.Jobs == 0 || FCancelRequested) {
        Finish();
    } else if (!FOptions.Execute) {
        Dialogs().ShowInformation(FinishedText(FResult.Jobs));
        Finish();
    } else {
        StartModels();
    }
}

void TCalculation::StartModels()
{
    try {
        const QString dataDir = TApplicationSettings::GetSingleton().KaveloDataDir();
        QDir().mkpath(dataDir);
        if (!QDir(dataDir).exists()) throw Exception(Format("Kavelo data directory %s does not exist.", {dataDir}));
        if (!FArray) FList->SetCoresToUseCount(std::clamp(FOptions.Cores, 1, FList->MachineCoreCount()));
        // the cluster's tasks start at once: their runs' old results go as the array is submitted
        if (FArray)
            for (int i = 0; i < FList->Count(); ++i)
                if (auto* model = dynamic_cast<TModel*>(FList->GetObjectToRun(i))) {
                    model->StartOutputs();
                    model->SetOutputsStarted();
                }
    } catch (const Exception& e) {
        EndWithError(e.ClassName() + QStringLiteral(" error raised, with message : ") + e.Message());
        return;
    }
    FStage = TStage::Running;
    FModelsRan = true;
    if (FArray) FArray->SetPollInterval(FSlurmPollInterval);
    FProgress = std::make_unique<TProgress>(this, static_cast<int>(FJobRunIDs.size()));
    FWorker.reset(QThread::create([this] {
        QString error;
        try {
            if (FArray)
                error = FArray->Run(FJobRunIDs, FProgress.get());
            else
                FList->Run(FProgress.get());
        } catch (const Exception& e) {
            error = e.ClassName() + QStringLiteral(" error raised, with message : ") + e.Message();
        } catch (const std::exception& e) {
            error = QStringLiteral("std::exception error raised, with message : ") + QString::fromLocal8Bit(e.what());
        }
        // queued behind the worker's last reports
        QMetaObject::invokeMethod(
            this, [this, error] { Step([this, &error] { ModelsEnded(error); }); }, Qt::QueuedConnection);
    }));
    FWorker->start();
}

void TCalculation::ModelsEnded(const QString& aError)
{
    if (FPaused) {
        // its messages would open on top of the question
        FEndWhilePaused = aError;
        return;
    }
    JoinWorker();
    FResult.Error = aError;
    if (!aError.isEmpty())
        Dialogs().ShowError(aError);
    else
        FTellEnd = !FCancelRequested;
    Finish();
}

void TCalculation::Finish()
{
    // once: an error after the end (a listener of it) finds nothing left to settle
    if (FStage == TStage::Idle) return;
    // the window waits for the end whatever went wrong while settling; that error is told after it
    std::exception_ptr failure;
    try {
        SettleRuns();
    } catch (...) {
        failure = std::current_exception();
    }
    Release();
    Tell([this] { emit Finished(); });
    if (failure) std::rethrow_exception(failure);
    // what the listeners of the end could not do is told after it
    if (!FListenerErrors.isEmpty()) Dialogs().ShowError(std::exchange(FListenerErrors, {}).join(QLatin1Char('\r')));
}

void TCalculation::Release()
{
    {
        std::lock_guard<std::mutex> lock(FListMutex);
        FList.reset();
        FArray.reset();
    }
    FProgress.reset();
    FStage = TStage::Idle;
}

void TCalculation::Tell(const std::function<void()>& aEmit)
{
    // a listener's failure is its own: what was stored stands, and the calculation goes on
    QString error;
    try {
        aEmit();
        return;
    } catch (const EAssertionFailed& e) {
        error = e.FullMessage();
    } catch (const Exception& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    if (!FListenerErrors.contains(error)) FListenerErrors << error;
}

void TCalculation::SettleRuns()
{
    FResult.Cancelled = FCancelRequested;
    // No run is left "Preparing" or "Prepared": each gets what its files say,
    // and a run the cancel stopped gets no status.
    QList<int> stopped;
    if (FArray) {
        // an array never submitted left every run to do, as the job list does
        const bool submitted = FModelsRan && !FArray->JobID().isEmpty();
        for (int i = 0; i < FJobRunIDs.size(); ++i)
            if (submitted ? FArray->Stopped(i) : FResult.Cancelled) stopped << FJobRunIDs.at(i);
    } else {
        // a run whose model never started kept its old results (they go only as its model
        // starts): its files say what it has
        for (int i = 0; FList && i < FList->Count(); ++i) {
            const TJobInfo& job = FList->JobInfo(i);
            if (job.Terminated)
                stopped << FJobRunIDs.at(i);
            else if (FResult.Cancelled && job.Status == TJobInfo::StatusToDo)
                FResult.NotStartedRuns << FJobRunIDs.at(i);
        }
    }
    QStringList notDeleted;
    QString runDir;
    if (!stopped.isEmpty()) {
        try {
            runDir = RunDir();
        } catch (const Exception& e) {
            notDeleted << e.Message();
        }
    }
    for (int id : FTouched) {
        if (stopped.contains(id)) {
            // what a stopped model wrote (its lock, part of its outputs) is no result
            try {
                if (!runDir.isEmpty()) TRunFiles::DeleteRunOutputsIn(runDir, id);
            } catch (const Exception& e) {
                notDeleted << e.Message();
            }
            SaveStatus(id, QString());
            FResult.StoppedRuns << id;
        } else {
            ApplyFilesStatus(id);
        }
    }
    if (FTellEnd) {
        FTellEnd = false;
        // after every run got its status from its files: the message counts what the user will see
        QMap<int, QString> causes;
        bool failed = false;
        for (int id : FTouched) {
            const QString status = FResult.Statuses.value(id);
            // a refused save is its run's cause even where its error file could not be written
            if (RunStatusOf(status) == TRunStatus::Error)
                causes.insert(id, FSaveErrors.contains(id) ? FSaveErrors.value(id) : TRunChecks::FirstErrorLine(id));
            failed = failed || RunStatusOf(status) == TRunStatus::Error || status.isEmpty();
        }
        const QString text = EndText(FTouched, FResult.Statuses, causes);
        if (failed)
            Dialogs().ShowError(text);
        else
            Dialogs().ShowInformation(text);
        // told above
        FSaveErrors.clear();
    }
    if (!notDeleted.isEmpty()) Dialogs().ShowError(notDeleted.join(QLatin1Char('\r')));
    if (!FSaveErrors.isEmpty()) Dialogs().ShowError(QStringList(FSaveErrors.values()).join(QLatin1Char('\r')));
    if (!FListenerErrors.isEmpty()) Dialogs().ShowError(std::exchange(FListenerErrors, {}).join(QLatin1Char('\r')));
}
