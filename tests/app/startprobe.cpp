// A second process for the start-up tests.
//   hold <marker-folder> <title>: holds the instance marker of a window title,
//     prints "HELD", prints "FRONT" for every request to come to the front,
//     and ends when its standard input closes.
//   run <executable-path> <client-dir> <marker-folder>: the headless program
//     for an executable at that path; prints "RUNNING" once started up and
//     waits for its standard input to close before shutting down.
#include "IDialogs.h"
#include "TConsoleDialogs.h"
#include "THeadlessRun.h"
#include "TInstanceMarker.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {
// Serves the event loop (and so the marker's requests) until standard input closes.
void WaitForStdinClosed()
{
    QSocketNotifier notifier(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&notifier] {
        char buf[256];
        if (read(STDIN_FILENO, buf, sizeof buf) <= 0) {
            notifier.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    QCoreApplication::exec();
}

void OnFront()
{
    std::printf("FRONT\n");
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    TConsoleDialogs dialogs(stdout);
    TScopedDialogs installed(dialogs);
    if (args.size() == 4 && args[1] == QLatin1String("hold")) {
        TInstanceMarker marker(args[3], args[2]);
        if (!marker.Acquire()) {
            std::printf("REFUSED\n");
            return 1;
        }
        marker.SetOnBringToFront(OnFront);
        std::printf("HELD\n");
        std::fflush(stdout);
        WaitForStdinClosed();
        return 0;
    }
    if (args.size() == 5 && args[1] == QLatin1String("run")) {
        THeadlessOptions options;
        options.Startup.ExecutablePath = args[2];
        options.Startup.ClientDir = args[3];
        options.MarkerFolder = args[4];
        options.WhileRunning = [](TInstanceMarker& aMarker) {
            aMarker.SetOnBringToFront(OnFront);
            std::printf("RUNNING\n");
            std::fflush(stdout);
            WaitForStdinClosed();
        };
        return RunHeadless(options);
    }
    std::fprintf(stderr, "usage: kavelo_startprobe hold <marker-folder> <title> | run <exe> <client-dir> <marker-folder>\n");
    return 2;
}
