#pragma once

#include <QString>

// The status of a run: what its RUNRESULTS holds, and what a window or report
// shows of it ("Outdated" and "checking…" are shown, never stored). The words
// are the system's own, kept here alone; code decides on the type.
enum class TRunStatus {
    None,       // no result: never calculated, or its outputs were removed
    Preparing,  // its input file is being written
    Prepared,   // its input file is written and its model waits or runs
    Error,
    Warning,
    Available,
    Invalid,    // its substance changed in the plug-in since its results
    Outdated,   // its results came from other inputs than it has now
    Checking,   // shown while that is not known yet
    Other,      // a word this program does not know (another program's)
};

QString RunStatusText(TRunStatus aStatus);
// The status a stored or shown text names; Other for a word not listed above.
TRunStatus RunStatusOf(const QString& aText);
// Results of its own are on disk: "Available" or "Warning".
bool HasResults(TRunStatus aStatus);
// Results that belong to other inputs than the run has now: "Outdated" or "Invalid".
bool FromOtherInputs(TRunStatus aStatus);
// A calculation has it in hand: "Preparing" or "Prepared".
bool InCalculation(TRunStatus aStatus);
