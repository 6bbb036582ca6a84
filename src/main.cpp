#include "TApplicationLifetime.h"
#include "TApplicationTexts.h"
#include "TCommandLine.h"
#include "TDACDatabase.h"
#include "TInstanceMarker.h"
#include "TQtDialogs.h"
#include "TfrmProjects.h"
#include "TfrmRuns.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char* argv[])
{
    // a command runs without windows and needs no display
    if (IsCommandLine(argc, argv)) return RunCommandLine(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(TApplicationTexts::ApplicationNameVersion());
    // the main window ends the program, also while a modal window of it is the only one shown
    QApplication::setQuitOnLastWindowClosed(false);
    TQtDialogs dialogs;
    TScopedDialogs installed(dialogs);

    TInstanceMarker marker(TApplicationTexts::ApplicationNameVersion());
    switch (TApplicationLifetime::CheckEntry(marker, QFileInfo(QApplication::applicationFilePath()).absolutePath())) {
    case TApplicationLifetime::ecAlreadyRunning: return 0;
    case TApplicationLifetime::ecShellWithoutLockFile: Dialogs().ShowError(TApplicationLifetime::ShellRunningMessage()); return 1;
    case TApplicationLifetime::ecStart: break;
    }

    // its creation starts the program up (a failure was shown), its destruction shuts it down
    TfrmProjects window;
    if (!window.Started()) return 1;
    marker.SetOnBringToFront([&window] { window.BringToFront(); });
    window.SetOpenRuns([&window](int aProjectID) {
        TfrmRuns runs(&TDACDatabaseConnection::GetSingleton().GetDACDatabase(), aProjectID, &window);
        runs.exec();
        return runs.GotoProjects();
    });
    QObject::connect(&window, &TfrmProjects::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.show();
    return QApplication::exec();
}
