/*
 * Runs the program without windows from the entry check to the shutdown and turns the outcome into
 * the exit code. The instance marker is built before the entry check so the check can test it, and
 * WhileRunning gets that same marker. Shutdown runs even when WhileRunning throws an Exception.
 */
#include "THeadlessRun.h"

#include "IDialogs.h"
#include "TApplicationTexts.h"
#include "TInstanceMarker.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
void Print(std::FILE* aOut, const QString& aLine)
{
    std::fprintf(aOut, "%s\n", aLine.toLocal8Bit().constData());
}
}  // namespace

int RunHeadless(const THeadlessOptions& aOptions)
{
    // An empty ExecutablePath falls back to the running binary; the entry check gets that binary's
    // folder.
    const QString exe =
        aOptions.Startup.ExecutablePath.isEmpty() ? QCoreApplication::applicationFilePath() : aOptions.Startup.ExecutablePath;
    TApplicationLifetime lifetime(aOptions.Startup);
    TInstanceMarker marker(TApplicationTexts::ApplicationNameVersion(), aOptions.MarkerFolder);
    switch (TApplicationLifetime::CheckEntry(marker, QFileInfo(exe).absolutePath(), aOptions.MarkerFolder)) {
    case TApplicationLifetime::ecAlreadyRunning:
        Print(stderr, QStringLiteral("%1 is already running.").arg(TApplicationTexts::ApplicationNameVersion()));
        // A second start is no failure, so the exit code is 0.
        return 0;
    case TApplicationLifetime::ecShellWithoutLockFile:
        Dialogs().ShowError(TApplicationLifetime::ShellRunningMessage());
        return 1;
    case TApplicationLifetime::ecStart: break;
    }

    if (!lifetime.StartUpOrShowFailure()) return 1;
    int code = 0;
    try {
        if (aOptions.WhileRunning) aOptions.WhileRunning(marker);
    } catch (const Exception& e) {
        Dialogs().ShowError(e.Message());
        code = 1;
    }
    // Any failure reported by the shutdown makes the code 1, whatever the callback did.
    const QStringList failures = lifetime.ShutDown();
    for (const QString& f : failures) Dialogs().ShowError(f);
    if (!failures.isEmpty()) return 1;
    if (code == 0) Print(aOptions.Out, QStringLiteral("Shut down cleanly."));
    return code;
}
