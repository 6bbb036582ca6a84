#include "TConsoleDialogs.h"
#include "THeadlessRun.h"

#include <QCoreApplication>

// Until the windows exist the program starts up, reports what it opened and shuts down.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    TConsoleDialogs dialogs;
    THeadlessOptions options;
    options.Startup.Dialogs = &dialogs;
    return RunHeadless(options);
}
