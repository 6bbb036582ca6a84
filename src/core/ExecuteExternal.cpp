#include "ExecuteExternal.h"

#include "AnsiText.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "FileUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif
#ifdef Q_OS_WIN
#define NOMINMAX
#include <windows.h>
#undef Yield  // an old macro of windows.h, not our Yield
#endif

namespace {
constexpr auto kYieldInterval = std::chrono::milliseconds(20);

int ExitCodeOf(int aStatus)
{
#ifdef Q_OS_UNIX
    if (WIFEXITED(aStatus)) return WEXITSTATUS(aStatus);
    return kExitCodeNegative;  // ended by a signal
#else
    return aStatus < 0 ? kExitCodeNegative : aStatus;
#endif
}
}  // namespace

bool IsGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

QString ExternalCommandLine(const QString& aProgramPath, const QString& aParameters)
{
    return QStringLiteral("\"%1\" %2").arg(aProgramPath, aParameters);
}

TExternalProcess::~TExternalProcess()
{
    // never leave a zombie or an orphan behind
    if (Running()) {
        Terminate();
        Wait(false);
    }
}

bool TExternalProcess::TerminateRequested() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FTerminated;
}

bool TExternalProcess::Running() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FPid > 0 && !FReaped;
}

int TExternalProcess::StartError() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FStartError;
}

int TExternalProcess::EndSignal() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FEndSignal;
}

#ifdef Q_OS_UNIX

bool TExternalProcess::Start(const QString& aProgramPath, const QString& aParameters, const QString& aWorkingDir,
                             TWindowMode aWindowMode)
{
    if (TerminateRequested()) return false;
    // Everything the child needs is made before the fork: between fork and exec
    // a threaded process may only make async-signal-safe calls.
    std::vector<QByteArray> args{QFile::encodeName(aProgramPath)};
    for (const QString& p : QProcess::splitCommand(aParameters)) args.push_back(p.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray dir = aWorkingDir.trimmed().isEmpty() ? QByteArray() : QFile::encodeName(aWorkingDir);
    const bool hide = aWindowMode == TWindowMode::wmHIDE;

    // the child reports a failed exec through this pipe; a successful exec closes it
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
#ifdef Q_OS_LINUX
        // the model must never outlive us: it dies with the thread that waits for it
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);  // we died before the line above
#else
        (void)parent;
#endif
        // A group of its own: a Ctrl+C in the terminal reaches this program, which
        // ends its model processes itself, and not the models behind its back.
        ::setpgid(0, 0);
        int error = 0;
        const auto toNull = [&error](int aFd, int aFlags) {
            const int fd = ::open("/dev/null", aFlags);
            if (fd < 0 || ::dup2(fd, aFd) < 0) error = errno;
            if (fd >= 0 && fd != aFd) ::close(fd);
        };
        toNull(0, O_RDONLY);
        if (hide) {
            toNull(1, O_WRONLY);
            toNull(2, O_WRONLY);
        }
        if (error == 0 && !dir.isEmpty() && ::chdir(dir.constData()) != 0) error = errno;
        if (error == 0) {
            ::execve(argv[0], argv.data(), environ);
            error = errno;
        }
        while (::write(report[1], &error, sizeof error) < 0 && errno == EINTR) {
        }
        ::_exit(127);
    }
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        return false;
    }
    int childError = 0;
    ssize_t got;
    while ((got = ::read(report[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (got > 0) {
        // never started: reap the child that could not exec
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        std::lock_guard<std::mutex> lock(FMutex);
        FStartError = childError;
        return false;
    }
    std::lock_guard<std::mutex> lock(FMutex);
    FPid = pid;
    FReaped = false;
    FStartError = 0;
    FEndSignal = 0;
    if (FTerminated) ::kill(pid, SIGKILL);  // asked to end while it was being started
    else if (FPaused) ::kill(pid, SIGSTOP);  // asked to hold while it was being started
    return true;
}

int TExternalProcess::Wait(bool aYieldWhileWaiting)
{
    pid_t pid;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        if (FPid <= 0 || FReaped) return kExitCodeNotStarted;
        pid = static_cast<pid_t>(FPid);
    }
    // wait without reaping, so that Terminate never signals a recycled pid
    // errno means something only after a failed call: a stale one must not end the wait early
    siginfo_t info{};
    for (;;) {
        info.si_pid = 0;
        const int r = waitid(P_PID, pid, &info, WEXITED | WNOWAIT | (aYieldWhileWaiting ? WNOHANG : 0));
        if (r == 0 && info.si_pid == pid) break;
        if (r != 0 && errno != EINTR) break;  // nothing left to wait for
        if (r == 0 && aYieldWhileWaiting) {
            Yield();
            std::this_thread::sleep_for(kYieldInterval);
        }
    }
    // the program has ended (or was never ours): reaping cannot block, so the
    // lock that Terminate needs is held only for a moment
    std::lock_guard<std::mutex> lock(FMutex);
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    FReaped = true;
    if (r == pid && WIFSIGNALED(status)) FEndSignal = WTERMSIG(status);
    return r == pid ? ExitCodeOf(status) : kExitCodeNegative;
}

void TExternalProcess::Terminate()
{
    std::lock_guard<std::mutex> lock(FMutex);
    FTerminated = true;
    if (FPid > 0 && !FReaped) ::kill(static_cast<pid_t>(FPid), SIGKILL);
}

void TExternalProcess::Pause(bool aPaused)
{
    std::lock_guard<std::mutex> lock(FMutex);
    FPaused = aPaused;
    if (FPid > 0 && !FReaped) ::kill(static_cast<pid_t>(FPid), aPaused ? SIGSTOP : SIGCONT);
}

int MachineCoreCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    return QThread::idealThreadCount();
}

#else

// Elsewhere the waiting thread owns a QProcess and ends it when asked.
namespace {
thread_local std::unique_ptr<QProcess> tlProcess;
}  // namespace

#ifdef Q_OS_WIN
// One job for every program we start; the system closes its handle when this
// process ends, however it ends, and then kills what still runs in it.
HANDLE OwnJob()
{
    static const HANDLE job = [] {
        HANDLE h = CreateJobObjectW(nullptr, nullptr);
        if (h) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
            limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            SetInformationJobObject(h, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        }
        return h;
    }();
    return job;
}
#endif

bool TExternalProcess::Start(const QString& aProgramPath, const QString& aParameters, const QString& aWorkingDir,
                             TWindowMode aWindowMode)
{
    if (TerminateRequested()) return false;
    tlProcess = std::make_unique<QProcess>();
    if (!aWorkingDir.trimmed().isEmpty()) tlProcess->setWorkingDirectory(aWorkingDir);
    if (aWindowMode == TWindowMode::wmHIDE) tlProcess->setStandardOutputFile(QProcess::nullDevice());
    tlProcess->start(aProgramPath, QProcess::splitCommand(aParameters));
    if (!tlProcess->waitForStarted(-1)) {
        std::lock_guard<std::mutex> lock(FMutex);
        FStartError = QFileInfo::exists(aProgramPath) ? EACCES : ENOENT;
        return false;
    }
#ifdef Q_OS_WIN
    HANDLE child = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(tlProcess->processId()));
    const bool inJob = child && OwnJob() && AssignProcessToJobObject(OwnJob(), child);
    if (child) CloseHandle(child);
    if (!inJob) {
        // a program that could outlive us is not started
        tlProcess->kill();
        tlProcess->waitForFinished(-1);
        tlProcess.reset();
        return false;
    }
#endif
    std::lock_guard<std::mutex> lock(FMutex);
    FPid = tlProcess->processId();
    FReaped = false;
    return true;
}

int TExternalProcess::Wait(bool aYieldWhileWaiting)
{
    if (!tlProcess) return kExitCodeNotStarted;
    while (!tlProcess->waitForFinished(100)) {
        bool terminate;
        {
            std::lock_guard<std::mutex> lock(FMutex);
            terminate = FTerminated;
        }
        if (terminate) tlProcess->kill();
        if (aYieldWhileWaiting) Yield();
    }
    std::lock_guard<std::mutex> lock(FMutex);
    FReaped = true;
    const int code = tlProcess->exitStatus() == QProcess::NormalExit ? tlProcess->exitCode() : -1;
    tlProcess.reset();
    return ExitCodeOf(code);
}

void TExternalProcess::Terminate()
{
    std::lock_guard<std::mutex> lock(FMutex);
    FTerminated = true;
}

void TExternalProcess::Pause(bool)
{
    // no stop signal here: the program runs on while a question is open
}

int MachineCoreCount()
{
    return QThread::idealThreadCount();
}

#endif

int ExecuteExternal(const QString& aProgramPath, const QString& aParameters, const QString& aWorkingDir,
                    const QString& aCommandFileName, bool aWait, TWindowMode aWindowMode)
{
    KAVELO_ASSERT(!aProgramPath.trimmed().isEmpty(), QStringLiteral("ExecuteExternal: empty program path"));
    const QString commandLine = ExternalCommandLine(aProgramPath, aParameters);
    if (!aCommandFileName.isEmpty())
        WriteFileAtomically(aCommandFileName, AnsiLinesCRLF({commandLine, QStringLiteral("pause")}));
    const QString workingDir = aWorkingDir.trimmed().isEmpty() ? QDir::currentPath() : aWorkingDir;
    if (!aWait) {
        // a program that nobody waits for must not stay behind as a zombie
        return QProcess::startDetached(aProgramPath, QProcess::splitCommand(aParameters), workingDir) ? 0 : kExitCodeNotStarted;
    }
    TExternalProcess process;
    if (!process.Start(aProgramPath, aParameters, workingDir, aWindowMode)) return kExitCodeNotStarted;
    return process.Wait(IsGuiThread());
}
