#pragma once

#include "TApplicationLifetime.h"

#include <QString>

#include <functional>

class TfrmProjects;

// What the windowed program takes beside the application object.
struct TWindowedOptions {
    // The start-up's choices; empty: those of this process.
    TStartupOptions Startup;
    // Where the instance marker lives; empty: the user's runtime folder.
    QString MarkerFolder;
    // Called once the main window is shown (tests drive it from here).
    std::function<void(TfrmProjects&)> WhenShown;
};

// aOptions with what the windows add to the start-up (the find dialog, made
// once the program is up and gone before it shuts down) unless set already.
TStartupOptions WindowedStartup(TStartupOptions aOptions);

// The program with its windows, from the single-instance check to the end of
// the message loop; the QApplication must exist. Answers the exit code. The
// program starts up before its main window is made (a failed start shows its
// cause and makes no window) and shuts down after the window is gone.
// SIGTERM, SIGINT and SIGHUP close it as a close request that asks nothing.
int RunWindowedProgram(const TWindowedOptions& aOptions = {});
