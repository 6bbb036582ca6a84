#include "TWindowedProgram.h"

#include "TApplicationTexts.h"
#include "TCloseSignals.h"
#include "TDACDatabase.h"
#include "TInstanceMarker.h"
#include "TQtDialogs.h"
#include "TfrmFindInGrid.h"
#include "TfrmProjects.h"

#include <QApplication>
#include <QFileInfo>

#include <optional>

TStartupOptions WindowedStartup(TStartupOptions aOptions)
{
    if (!aOptions.CreateFindDialog) aOptions.CreateFindDialog = [] { TfrmFindInGrid::CreateSingleton(QStringLiteral(".UK")); };
    if (!aOptions.DestroyFindDialog) aOptions.DestroyFindDialog = [] { TfrmFindInGrid::DestroySingleton(); };
    return aOptions;
}

int RunWindowedProgram(const TWindowedOptions& aOptions)
{
    QApplication::setApplicationName(TApplicationTexts::ApplicationNameVersion());
    // the main window ends the program, also while a modal window of it is the only one shown
    QApplication::setQuitOnLastWindowClosed(false);
    TQtDialogs dialogs;
    TScopedDialogs installed(dialogs);
    // a signal during the start-up is kept: the program closes once it is up
    TCloseSignals closeSignals;

    const QString exe = aOptions.Startup.ExecutablePath.isEmpty() ? QApplication::applicationFilePath() : aOptions.Startup.ExecutablePath;
    TInstanceMarker marker(TApplicationTexts::ApplicationNameVersion(), aOptions.MarkerFolder);
    switch (TApplicationLifetime::CheckEntry(marker, QFileInfo(exe).absolutePath(), aOptions.MarkerFolder)) {
    case TApplicationLifetime::ecAlreadyRunning: return 0;
    case TApplicationLifetime::ecShellWithoutLockFile: Dialogs().ShowError(TApplicationLifetime::ShellRunningMessage()); return 1;
    case TApplicationLifetime::ecStart: break;
    }

    // the program is up before its window exists; the window goes before the program shuts down
    std::optional<TBlockedStopSignals> blocked(std::in_place);
    TApplicationLifetime lifetime(WindowedStartup(aOptions.Startup));
    const bool started = lifetime.StartUpOrShowFailure();
    // the database client took the stop signals over when it attached
    TCloseSignals::Install();
    blocked.reset();
    if (!started) return 1;
    TfrmProjects window(TDACDatabaseConnection::GetSingleton().GetDACDatabase());
    marker.SetOnBringToFront([&window] { window.BringToFront(); });
    QObject::connect(&window, &TfrmProjects::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    window.show();
    if (aOptions.WhenShown) aOptions.WhenShown(window);
    // from the message loop: an exit asked for before it runs would be forgotten
    closeSignals.OnSignal([&window] { QMetaObject::invokeMethod(&window, &TfrmProjects::CloseOnSignal, Qt::QueuedConnection); });
    return QApplication::exec();
}
