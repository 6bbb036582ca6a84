#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

// How a started program shows itself. On Linux a console program has no
// window: hidden discards its output, minimised and normal let it write to
// our own terminal.
enum class TWindowMode { wmHIDE = 0, wmSHOWMINIMIZED = 1, wmNORMAL = 2 };

inline constexpr int kExitCodeNegative = INT32_MAX;
inline constexpr int kExitCodeNotStarted = -1;

// One started program that another thread may terminate.
class TExternalProcess {
public:
    TExternalProcess() = default;
    ~TExternalProcess();
    TExternalProcess(const TExternalProcess&) = delete;
    TExternalProcess& operator=(const TExternalProcess&) = delete;

    // The program is started with aParameters split at blanks (quotes keep blanks).
    // Answers false when it could not be started. The program never outlives
    // this process: on Linux it is killed when the thread that started it ends,
    // so that thread waits for it; on Windows it runs in a job that ends with us.
    bool Start(const QString& aProgramPath, const QString& aParameters, const QString& aWorkingDir, TWindowMode aWindowMode);
    // Waits for the end; answers the exit code (kExitCodeNegative for a
    // negative code or a killed program). With aYieldWhileWaiting the
    // window message loop keeps running between checks.
    int Wait(bool aYieldWhileWaiting);
    // Ends the program if it runs, and keeps it from starting if it does not
    // yet; safe from any thread.
    void Terminate();
    // Stops the running program where it is (true) or lets it go on (false); on
    // systems without such signals it runs on. Safe from any thread.
    void Pause(bool aPaused);
    bool TerminateRequested() const;
    bool Running() const;
    // Why the last Start failed (an errno value such as ENOENT or EACCES), 0 when it did not.
    int StartError() const;
    // The signal that ended the program, 0 when it ended by itself.
    int EndSignal() const;

private:
    mutable std::mutex FMutex;
    qint64 FPid = -1;
    bool FReaped = false;
    bool FTerminated = false;
    bool FPaused = false;
    int FStartError = 0;
    int FEndSignal = 0;
};

// Starts aProgramPath with aParameters in aWorkingDir (the current folder when
// blank). With aCommandFileName the command line and "pause" are written to
// that file. Answers 0 when not waiting, -1 when the program cannot be
// started, else its exit code (kExitCodeNegative for a negative one).
int ExecuteExternal(const QString& aProgramPath, const QString& aParameters, const QString& aWorkingDir,
                    const QString& aCommandFileName, bool aWait, TWindowMode aWindowMode);

// The quoted program path, a blank and the parameters.
QString ExternalCommandLine(const QString& aProgramPath, const QString& aParameters);

// True on the thread that runs the window message loop.
bool IsGuiThread();

// Logical processors this process may run on.
int MachineCoreCount();
