#pragma once

#include "TApplicationLifetime.h"

#include <QString>

#include <cstdio>
#include <functional>

class TInstanceMarker;

struct THeadlessOptions {
    TStartupOptions Startup;
    // Folder of the instance markers; empty: the user's runtime folder.
    QString MarkerFolder;
    std::FILE* Out = stdout;
    // Runs between start-up and shutdown, with the instance marker held (tests hold the program there).
    std::function<void(TInstanceMarker&)> WhileRunning;
};

// The program's life without windows: the entry checks, the start-up, what
// WhileRunning does (the probes of the tests), the shutdown. Messages go
// through the installed dialogs. Answers the process exit code: 0 after a
// clean shutdown (or a second start handed to the running program), 1 when
// the program could not start or shut down cleanly.
int RunHeadless(const THeadlessOptions& aOptions);
