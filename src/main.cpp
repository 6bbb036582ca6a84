#include "TCommandLine.h"
#include "TConsoleDialogs.h"
#include "THeadlessRun.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    // a command runs without windows and needs no display
    if (IsCommandLine(argc, argv)) return RunCommandLine(argc, argv);
    // Until the windows exist the program starts up, reports what it opened and shuts down.
    QCoreApplication app(argc, argv);
    TConsoleDialogs dialogs;
    THeadlessOptions options;
    options.Startup.Dialogs = &dialogs;
    return RunHeadless(options);
}
