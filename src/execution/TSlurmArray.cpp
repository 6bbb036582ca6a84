/*
 * Runs the model for many runs as one Slurm job array and follows it by polling the cluster's
 * commands. CheckBeforeSubmit tries the options, the commands on PATH, sinfo's node list, an
 * sbatch --test-only of the same array and the file systems of the run and program folders. Run
 * writes a batch script and its lock file in the run folder, submits it, appends the job id to the
 * script, then polls squeue until every index has left the queue, judging each ended run by its
 * result files. Cancel only sets a flag and wakes the poll wait, and the loop then sends scancel
 * once. CancelLeftArrays later uses the scripts whose lock nobody holds to cancel arrays left
 * behind.
 */
#include "TSlurmArray.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "TModelList.h"
#include "TRunChecks.h"
#include "TWorkLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>

#include <atomic>
#include <thread>

namespace {

// CheckBeforeSubmit looks for each of these on PATH and names the missing ones.
const QStringList kCommands{QStringLiteral("sbatch"), QStringLiteral("squeue"), QStringLiteral("scancel"), QStringLiteral("scontrol"),
                            QStringLiteral("sinfo")};

// File systems that live on one computer: nodes other than this one do not see them.
const QStringList kLocalFileSystems{
    QStringLiteral("ext2"),  QStringLiteral("ext3"),  QStringLiteral("ext4"),    QStringLiteral("xfs"),
    QStringLiteral("btrfs"), QStringLiteral("tmpfs"), QStringLiteral("overlay"), QStringLiteral("zfs"),
    QStringLiteral("f2fs"),  QStringLiteral("vfat"),  QStringLiteral("exfat"),   QStringLiteral("ntfs"),
    QStringLiteral("ntfs3"), QStringLiteral("ramfs"), QStringLiteral("jfs"),     QStringLiteral("reiserfs")};

// A word for the shell, taken literally whatever it holds.
QString ShellQuoted(const QString& aText)
{
    // Each single quote closes the quoted word, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    QString quoted = aText;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString Trimmed(const QString& aText)
{
    QString text = aText;
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
    return text;
}

// The folder itself, or the nearest one above it that exists.
QString ExistingFolder(const QString& aFolder)
{
    QFileInfo info(aFolder);
    // Climbs up one level at a time; the second and third tests stop at the root, where the path
    // and its parent are the same. QStorageInfo needs an existing path, and the run folder may not
    // exist yet.
    while (!info.exists() && !info.absolutePath().isEmpty() && info.absoluteFilePath() != info.absolutePath())
        info = QFileInfo(info.absolutePath());
    return info.absoluteFilePath();
}

QString ShortHostName(const QString& aName)
{
    // "Node1.cluster.local" gives "node1", so names compare whatever their domain or case.
    return aName.section(QLatin1Char('.'), 0, 0).toLower();
}

// Gives every array of this process its own script name; fetch_add keeps two calculations on
// different threads from getting the same number.
std::atomic<int> gScriptCounter{0};

// CancelLeftArrays looks for this marker to find the job id written after submission.
const QByteArray kJobLine = QByteArrayLiteral("# Slurm job array: ");

}  // namespace

TSlurmArray::TSlurmArray(const TSlurmOptions& aOptions, QString aRunDir, QString aModelProgram)
    : FOptions(aOptions), FRunDir(std::move(aRunDir)), FModelProgram(std::move(aModelProgram))
{
}

TSlurmArray::~TSlurmArray() = default;

QByteArray TSlurmArray::BatchScript(const QList<int>& aRunIDs, const QString& aRunDir, const QString& aModelProgram)
{
    // The run ids become the shell's positional parameters; shifting them by the task index leaves
    // the task's own run in $1. With runs 5 9 12, task 2 shifts by 2 and runs the model on 12.
    // Indexes start at 0, matching --array=0-N.
    QStringList ids;
    for (int id : aRunIDs) ids << QString::number(id);
    QString script = QStringLiteral(
                         "#!/bin/sh\n"
                         "# Kavelo job array: task i runs the model for the i-th run below, in the run folder.\n"
                         "set -- %1\n"
                         "shift \"$SLURM_ARRAY_TASK_ID\"\n"
                         "cd %2 || exit 1\n"
                         "exec %3 \"$1\"\n")
                         .arg(ids.join(QLatin1Char(' ')), ShellQuoted(QDir::toNativeSeparators(aRunDir)), ShellQuoted(aModelProgram));
    // exec makes the model's exit code the task's own; a failed cd ends the task with code 1.
    return script.toUtf8();
}

QString TSlurmArray::SharedFolderProblem(const QString& aFolder, const QString& aFileSystemType, const QStringList& aNodeHosts,
                                         const QString& aThisHost)
{
    // Names this computer has, and localhost, are dropped, since those nodes see its local disks;
    // duplicates count once.
    const QString self = ShortHostName(aThisHost);
    QStringList others;
    for (const QString& node : aNodeHosts) {
        const QString name = ShortHostName(node);
        if (name.isEmpty() || name == self || name == QStringLiteral("localhost")) continue;
        if (!others.contains(name)) others << name;
    }
    // Empty unless another node exists and the type is in the local list, so unknown or network
    // types pass. Example: this host "head", nodes "head", "n01", "n02" on ext4 names "n01, n02";
    // on nfs it gives nothing.
    if (others.isEmpty() || !kLocalFileSystems.contains(aFileSystemType.toLower())) return QString();
    return Format(
        "The folder %s is on a file system of this computer only (%s): the cluster's nodes (%s) cannot see it. "
        "Keep the project and the program on a file system that the nodes share.",
        {aFolder, aFileSystemType, others.join(QStringLiteral(", "))});
}

QList<int> TSlurmArray::ArrayIndexes(const QString& aField)
{
    QList<int> indexes;
    QString field = aField.trimmed();
    field.remove(QLatin1Char('['));
    field.remove(QLatin1Char(']'));
    // Brackets are removed and the "%limit" tail dropped: "[8,10-12%2]" becomes "8,10-12", which
    // yields 8, 10, 11, 12.
    field = field.section(QLatin1Char('%'), 0, 0);
    for (const QString& part : field.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool okFrom = false, okTo = false;
        const int from = part.section(QLatin1Char('-'), 0, 0).toInt(&okFrom);
        const int to = part.contains(QLatin1Char('-')) ? part.section(QLatin1Char('-'), 1, 1).toInt(&okTo) : from;
        // A part that does not parse is skipped, not an error; a part without '-' is a single
        // index.
        if (!okFrom || (part.contains(QLatin1Char('-')) && !okTo)) continue;
        for (int i = from; i <= to; ++i) indexes << i;
    }
    return indexes;
}

TSlurmCommandResult TSlurmArray::Command(const QString& aName, const QStringList& aArguments, const QByteArray& aInput)
{
    // The instance's own timeout, which SetCommandTimeout may change.
    return Command(aName, aArguments, aInput, FCommandTimeout);
}

TSlurmCommandResult TSlurmArray::Command(const QString& aName, const QStringList& aArguments, const QByteArray& aInput,
                                         std::chrono::milliseconds aTimeout)
{
    TSlurmCommandResult result;
    const QString program = QStandardPaths::findExecutable(aName);
    // Started stays false, so Succeeded is false and NotAnswering reports the missing program.
    if (program.isEmpty()) {
        result.Err = Format("%s is not on this computer's PATH", {aName});
        return result;
    }
    // on the calculation's worker thread: waiting blocks nobody's events
    QProcess process;
    process.setProgram(program);
    process.setArguments(aArguments);
    process.start();
    // The timeout applies to starting and to finishing separately, so one call may take about
    // twice it, plus the 5 s after a kill.
    if (!process.waitForStarted(static_cast<int>(aTimeout.count()))) {
        result.Err = Format("%s could not be started: %s", {program, process.errorString()});
        return result;
    }
    result.Started = true;
    if (!aInput.isEmpty()) process.write(aInput);
    // Closing stdin tells the program its input has ended; sbatch without a script file reads the
    // script from it.
    process.closeWriteChannel();
    bool timedOut = false;
    // waitForFinished also answers false for a process that has already ended, so only a process
    // still running counts as timed out.
    if (!process.waitForFinished(static_cast<int>(aTimeout.count())) && process.state() != QProcess::NotRunning) {
        timedOut = true;
        // Killed and briefly waited for so its output can still be read.
        process.kill();
        process.waitForFinished(5000);
    }
    result.TimedOut = timedOut;
    // A crashed program gets -1, which Succeeded never accepts.
    result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.Out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.Err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

QString TSlurmArray::NotAnswering(const QString& aName, const TSlurmCommandResult& aResult) const
{
    // The seconds come from FCommandTimeout: the default 30000 ms reads as 30.
    if (aResult.TimedOut)
        return Format("The Slurm cluster does not answer: %s did not end within %d seconds.",
                      {aName, static_cast<int>(FCommandTimeout.count() / 1000)});
    const QString said =
        Trimmed(aResult.Err).isEmpty() ? Format("%s ended with exit code %d", {aName, aResult.ExitCode}) : Trimmed(aResult.Err);
    return QStringLiteral("The Slurm cluster does not answer: ") + said;
}

QStringList TSlurmArray::SubmitArguments(int aTasks) const
{
    // arg fills %1 first, then the %2 after the literal '%': 5 runs with MaxTasks 8 give
    // "--array=0-4%8", at most 8 tasks at once. --parsable makes sbatch print only the job id,
    // which Run reads.
    QStringList arguments{QStringLiteral("--array=0-%1%%2").arg(aTasks - 1).arg(FOptions.MaxTasks), QStringLiteral("--parsable"),
                          // the program's process id tells its arrays from those of other calculations
                          QStringLiteral("--job-name=kavelo-%1").arg(QCoreApplication::applicationPid()),
                          QStringLiteral("--output=/dev/null")};
    if (!FOptions.Partition.isEmpty()) arguments << QStringLiteral("--partition=") + FOptions.Partition;
    arguments << FOptions.ExtraArguments;
    return arguments;
}

QString TSlurmArray::CheckBeforeSubmit(int aTasks)
{
    const QString problem = FOptions.Problem();
    // A problem in the options themselves is told before anything on the cluster is tried.
    if (!problem.isEmpty()) return problem;
    QStringList missing;
    for (const QString& name : kCommands)
        if (QStandardPaths::findExecutable(name).isEmpty()) missing << name;
    if (!missing.isEmpty())
        return Format(missing.size() == 1 ? "The Slurm command %s is not on this computer's PATH: install the Slurm client commands, "
                                            "or calculate on this computer."
                                          : "The Slurm commands %s are not on this computer's PATH: install the Slurm client commands, "
                                            "or calculate on this computer.",
                      {missing.join(QStringLiteral(", "))});

    // One host name per node line; restricted to the chosen partition so only nodes that may run
    // tasks are checked.
    QStringList sinfoArguments{QStringLiteral("--noheader"), QStringLiteral("--Node"), QStringLiteral("--format=%n")};
    if (!FOptions.Partition.isEmpty()) sinfoArguments << QStringLiteral("--partition=") + FOptions.Partition;
    const TSlurmCommandResult nodes = Command(QStringLiteral("sinfo"), sinfoArguments);
    if (!nodes.Succeeded()) return NotAnswering(QStringLiteral("sinfo"), nodes);

    // the controller judges the array as it would be submitted, without keeping it
    const TSlurmCommandResult test = Command(QStringLiteral("sbatch"), QStringList{QStringLiteral("--test-only")} + SubmitArguments(aTasks),
                                             QByteArrayLiteral("#!/bin/sh\ntrue\n"));
    // A timed-out test counts as not answering; any other failure is a refusal, told with Slurm's
    // text.
    if (test.TimedOut) return NotAnswering(QStringLiteral("sbatch"), test);
    if (!test.Succeeded()) return QStringLiteral("The Slurm cluster refuses the job array:\n") + Trimmed(test.Err + test.Out);

    const QStringList hosts = nodes.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The model program's folder is checked as well as the run folder, since each task runs the
    // program on a node.
    for (const QString& folder : {FRunDir, QFileInfo(FModelProgram).absolutePath()}) {
        const QString existing = ExistingFolder(folder);
        const QString type = QString::fromLatin1(QStorageInfo(existing).fileSystemType());
        const QString shared = SharedFolderProblem(QDir::toNativeSeparators(folder), type, hosts, QSysInfo::machineHostName());
        if (!shared.isEmpty()) return shared;
    }
    return QString();
}

void TSlurmArray::Cancel()
{
    {
        // Setting the flag under the mutex keeps a Wait that is about to sleep from missing the
        // notify.
        std::lock_guard<std::mutex> lock(FWakeMutex);
        FCancelRequested = true;
    }
    // a cancel should not wait for the next poll
    FWake.notify_all();
}

void TSlurmArray::Wait(std::chrono::milliseconds aTime)
{
    std::unique_lock<std::mutex> lock(FWakeMutex);
    // Wakes early only while a cancel is asked for and not yet sent; after scancel the polls keep
    // their usual pace.
    FWake.wait_for(lock, aTime, [this] { return FCancelRequested.load() && !FCancelSent; });
}

bool TSlurmArray::QueuedTasks(QMap<int, QString>& aStates, QMap<int, QString>& aReasons, QString& aError)
{
    // Cleared first, so a failed call leaves no states from an earlier poll.
    aStates.clear();
    aReasons.clear();
    // One line per array task, as "index|state|reason"; ArrayIndexes also expands fields that
    // still name ranges.
    const TSlurmCommandResult queue = Command(
        QStringLiteral("squeue"),
        {QStringLiteral("--noheader"), QStringLiteral("--array"), QStringLiteral("--jobs=") + FJobID, QStringLiteral("--format=%K|%T|%r")});
    // a job the controller has forgotten has no task left
    if (!queue.TimedOut && queue.Started && queue.Err.contains(QStringLiteral("Invalid job id"))) return true;
    if (!queue.Succeeded()) {
        aError = NotAnswering(QStringLiteral("squeue"), queue);
        return false;
    }
    for (const QString& line : queue.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString state = line.section(QLatin1Char('|'), 1, 1).trimmed();
        // Everything from the third field on, so a reason holding '|' stays whole; only pending
        // tasks keep a reason.
        const QString reason = line.section(QLatin1Char('|'), 2).trimmed();
        for (int index : ArrayIndexes(line.section(QLatin1Char('|'), 0, 0))) {
            aStates.insert(index, state);
            if (state == QStringLiteral("PENDING")) aReasons.insert(index, reason);
        }
    }
    return true;
}

QString TSlurmArray::WaitingText(const QString& aJobID, const QString& aReason)
{
    // "None" is what squeue shows when a task has no reason to wait.
    if (aReason.isEmpty() || aReason == QStringLiteral("None")) return QString();
    // the reasons a user's own options or the cluster's state cause; others are told as Slurm names them
    static const QMap<QString, const char*> kReasons{
        {QStringLiteral("BeginTime"), "its start time (--begin) has not come"},
        {QStringLiteral("Dependency"), "it depends on a job (--dependency) that has not ended"},
        {QStringLiteral("DependencyNeverSatisfied"),
         "its dependency (--dependency) can never be met: it never starts, cancel the calculation"},
        {QStringLiteral("JobHeldUser"), "it is held: release it with \"scontrol release %s\" or cancel the calculation"},
        {QStringLiteral("JobHeldAdmin"), "an administrator holds it"},
        {QStringLiteral("Resources"), "the cluster has no free resources for it yet"},
        {QStringLiteral("Priority"), "jobs of higher priority come first"},
        {QStringLiteral("PartitionDown"), "its partition is down"},
        {QStringLiteral("PartitionInactive"), "its partition is inactive"},
        {QStringLiteral("ReqNodeNotAvail"), "a node it asks for is not available"},
        {QStringLiteral("QOSMaxJobsPerUserLimit"), "you have as many jobs running as your quality of service allows"},
        {QStringLiteral("AssocGrpCpuLimit"), "your account's CPU limit is reached"},
    };
    // Only the text before the first comma is looked up, so a reason with extra detail still finds
    // its message.
    const auto known = kReasons.constFind(aReason.section(QLatin1Char(','), 0, 0).trimmed());
    // A reason not in the table is quoted as Slurm gives it.
    const QString why = known != kReasons.cend() ? Format(known.value(), {aJobID}) : Format("Slurm gives the reason \"%s\"", {aReason});
    return Format("Job array %s waits: %s.", {aJobID, why});
}

QString TSlurmArray::EndedTaskState(int aIndex, const QString& aLastState)
{
    // The task is addressed as job_index, for example "4711_3".
    const TSlurmCommandResult shown = Command(
        QStringLiteral("scontrol"),
        {QStringLiteral("--oneliner"), QStringLiteral("show"), QStringLiteral("job"), QStringLiteral("%1_%2").arg(FJobID).arg(aIndex)});
    if (!shown.Succeeded() || shown.Out.trimmed().isEmpty()) {
        // a task cancelled while it waited leaves no record of its own
        const QString said = Trimmed(shown.Err).isEmpty() ? QString() : Format("; Slurm says: %s", {Trimmed(shown.Err)});
        if (aLastState == QStringLiteral("PENDING"))
            return Format("CANCELLED (removed from the queue while it was still pending, before it started%s)", {said});
        if (aLastState.isEmpty()) return Format("UNKNOWN (the task was never seen in the queue and Slurm keeps no record of it%s)", {said});
        return Format("UNKNOWN (last seen %s; Slurm keeps no record of it%s)", {aLastState, said});
    }
    QMap<QString, QString> fields;
    // The one-line record is split into KEY=VALUE words; section(1) keeps a value holding '='
    // whole. "JobState=FAILED Reason=NonZeroExitCode ExitCode=1:0" gives "FAILED (reason
    // NonZeroExitCode, exit code 1:0)".
    for (const QString& word : shown.Out.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        fields.insert(word.section(QLatin1Char('='), 0, 0), word.section(QLatin1Char('='), 1));
    return Format("%s (reason %s, exit code %s)", {fields.value(QStringLiteral("JobState"), QStringLiteral("UNKNOWN")),
                                                   fields.value(QStringLiteral("Reason")), fields.value(QStringLiteral("ExitCode"))});
}

QString TSlurmArray::Run(const QList<int>& aRunIDs, IRunProgress* aProgress)
{
    const int total = static_cast<int>(aRunIDs.size());
    // No runs: nothing is submitted and no error is answered.
    if (total == 0) return QString();
    // Cleared so nothing of an earlier Run on this object is reported for this one.
    FStopped.clear();
    FJobID.clear();
    // beside the run files, so that every node finds it; a name of its own per array
    FScriptPath = QDir(FRunDir).filePath(
        QStringLiteral("kavelo-array-%1-%2.sh").arg(QCoreApplication::applicationPid()).arg(gScriptCounter.fetch_add(1)));
    // The lock is held while the array is followed, so CancelLeftArrays in another calculation
    // passes this script by.
    FScriptLock = std::make_unique<TWorkLock>();
    FScriptLock->TryAcquire(FScriptPath + QStringLiteral(".lck"));
    const QByteArray script = BatchScript(aRunIDs, FRunDir, FModelProgram);
    WriteFileAtomically(FScriptPath, script, false);
    // The owner's execute bit is added so sbatch gets a runnable script by path.
    QFile::setPermissions(FScriptPath, QFile::permissions(FScriptPath) | QFileDevice::ExeOwner);
    // Called on every way out after the script exists: removes the file, then drops the lock.
    const auto removeScript = [this] {
        QFile::remove(FScriptPath);
        FScriptPath.clear();
        FScriptLock.reset();
    };

    const TSlurmCommandResult submitted =
        Command(QStringLiteral("sbatch"), SubmitArguments(total) << QStringLiteral("--chdir=") + FRunDir << FScriptPath);
    if (!submitted.Succeeded()) {
        removeScript();
        if (!submitted.Started || submitted.TimedOut) return NotAnswering(QStringLiteral("sbatch"), submitted);
        return QStringLiteral("The Slurm cluster refuses the job array:\n") + Trimmed(submitted.Err + submitted.Out);
    }
    // --parsable prints "jobid" or "jobid;cluster": "4711;main\n" gives "4711".
    FJobID = Trimmed(submitted.Out).section(QLatin1Char(';'), 0, 0).trimmed();
    // the cluster keeps its own copy of the script: this one tells a later
    // calculation which array to cancel should this one die
    try {
        WriteFileAtomically(FScriptPath, script + kJobLine + FJobID.toLatin1() + '\n', false);
    } catch (const Exception&) {
        // without the line the array is only not cancelled after a crash
    }
    // what the queue said of each task when it was last seen there
    QMap<int, QString> lastStates;

    const QString caption = aProgress ? aProgress->Caption() : QString();
    QSet<int> ended;
    FCancelSent = false;
    // lastBusy starts at -1 so the first poll always reports the busy count.
    int refreshes = 0, lastBusy = -1;
    QString waiting;
    // failingSince marks the first of the present run of failed squeue calls; a successful poll
    // resets failing.
    std::chrono::steady_clock::time_point failingSince{};
    bool failing = false;
    QString error;
    while (ended.size() < total) {
        // scancel is sent once; if it fails, following stops, since the array may run on unseen.
        if (FCancelRequested && !FCancelSent) {
            const TSlurmCommandResult cancel = Command(QStringLiteral("scancel"), {FJobID});
            if (!cancel.Succeeded()) {
                error = NotAnswering(QStringLiteral("scancel"), cancel) + Format(" Job array %s may still run.", {FJobID});
                break;
            }
            FCancelSent = true;
        }
        QMap<int, QString> states, reasons;
        QString queueError;
        if (!QueuedTasks(states, reasons, queueError)) {
            const auto now = std::chrono::steady_clock::now();
            if (!failing) failingSince = now, failing = true;
            // squeue may fail for FNoAnswerLimit (120 s by default) in a row before the array is
            // given up.
            if (now - failingSince >= FNoAnswerLimit) {
                error = queueError + Format(" Job array %s may still run; its finished runs keep their results.", {FJobID});
                break;
            }
            Wait(FPollInterval);
            continue;
        }
        failing = false;
        // Kept so EndedTaskState can tell what a task was last seen doing after its record is
        // gone.
        for (auto it = states.cbegin(); it != states.cend(); ++it) lastStates[it.key()] = it.value();
        int busy = 0;
        for (const QString& state : states)
            if (state == QStringLiteral("RUNNING") || state == QStringLiteral("COMPLETING") || state == QStringLiteral("CONFIGURING"))
                ++busy;
        // An index squeue no longer lists has ended; each is handled once, as the ended set
        // guards.
        for (int index = 0; index < total; ++index) {
            if (ended.contains(index) || states.contains(index)) continue;
            ended.insert(index);
            const int runID = aRunIDs.at(index);
            // No result after our scancel marks the run as stopped, with no status; otherwise the
            // run gets an error file naming the Slurm state.
            if (TRunChecks::ResultFromFiles(runID).isEmpty()) {
                if (FCancelSent)
                    FStopped.insert(index);
                else
                    TRunChecks::WriteRunError(runID, Format("Run %d: Slurm job %s, task %d ended in state %s without a result.",
                                                            {runID, FJobID, index, EndedTaskState(index, lastStates.value(index))}));
            }
            // With 10 runs, 3 ended and 2 busy, the listener hears 3 finished, 2 busy, 5 to do.
            if (aProgress)
                aProgress->JobsChanged(index, static_cast<int>(ended.size()), busy, total - static_cast<int>(ended.size()) - busy);
        }
        if (aProgress) {
            // only while nothing runs: a waiting tail of a busy array is no news
            const QString why = busy == 0 && !reasons.isEmpty() && !FCancelSent ? WaitingText(FJobID, reasons.first()) : QString();
            // Told only on a change; an empty text clears what was shown.
            if (why != waiting) aProgress->Waiting(why);
            waiting = why;
            const int finished = static_cast<int>(ended.size());
            if (busy != lastBusy) aProgress->JobsChanged(-1, finished, busy, total - finished - busy);
            lastBusy = busy;
            aProgress->SetCaption(
                Format("%s --> Simulating: %d finished, %d busy, %d to do.", {caption, finished, busy, total - finished - busy}) +
                QString(refreshes++ % 25, QLatin1Char('.')));
        }
        // No wait once the last task has ended.
        if (ended.size() < total) Wait(FPollInterval);
    }
    if (aProgress) {
        // Clears any waiting text and restores the caption the listener had before.
        if (!waiting.isEmpty()) aProgress->Waiting(QString());
        aProgress->SetCaption(caption);
    }
    // Reached after a normal end and after each break, so the script never outlives the following.
    removeScript();
    return error;
}

QStringList TSlurmArray::CancelLeftArrays(const QString& aRunDir, std::chrono::milliseconds aWaitLimit)
{
    QStringList done;
    const QDir dir(aRunDir);
    if (!dir.exists()) return done;
    for (const QString& name : dir.entryList({QStringLiteral("kavelo-array-*.sh")}, QDir::Files)) {
        const QString script = dir.filePath(name);
        const QString lock = script + QStringLiteral(".lck");
        // A held lock means the calculation that wrote this script is still alive.
        if (TWorkLock::HeldByOther(lock)) continue;  // its calculation still follows it
        QFile file(script);
        QString jobID;
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (line.startsWith(kJobLine)) jobID = QString::fromLatin1(line.mid(kJobLine.size())).trimmed();
        file.close();
        static const QRegularExpression kJobID(QStringLiteral("^[0-9]+$"));
        // Only an all-digit id is passed to scancel; a script with none is just removed below.
        if (kJobID.match(jobID).hasMatch()) {
            const TSlurmCommandResult cancel = Command(QStringLiteral("scancel"), {jobID}, QByteArray(), std::chrono::seconds(30));
            // "Invalid job id" means the controller has forgotten the job, which counts as
            // cancelled.
            if (!cancel.Succeeded() && !cancel.Err.contains(QStringLiteral("Invalid job id"))) {
                // kept, so that the next calculation tries again
                done << Format("Job array %s of a calculation that ended unexpectedly could not be cancelled: %s", {jobID, Trimmed(cancel.Err)});
                continue;
            }
            // its runs get their status from their files only once no task writes them
            const auto until = std::chrono::steady_clock::now() + aWaitLimit;
            // Polls every 500 ms until squeue lists no task of the job, fails, or aWaitLimit
            // passes.
            while (std::chrono::steady_clock::now() < until) {
                const TSlurmCommandResult queue =
                    Command(QStringLiteral("squeue"), {QStringLiteral("--noheader"), QStringLiteral("--jobs=") + jobID}, QByteArray(),
                            std::chrono::seconds(30));
                if (!queue.Succeeded() || Trimmed(queue.Out).isEmpty()) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            done << Format("Job array %s of a calculation that ended unexpectedly was cancelled.", {jobID});
        }
        // The script and its lock go after a cancel or when no job id was found.
        QFile::remove(script);
        QFile::remove(lock);
    }
    return done;
}
