#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The program's answers to a script.
enum TCommandLineExit {
    // every run calculated ("Available"), or the command did what it was asked
    ceOK = 0,
    // some run ended otherwise ("Error", "Warning", no result) or failed its checks
    ceRunsFailed = 1,
    // bad usage, an unknown project or run, a question that needs --yes
    ceUsage = 2,
    // the program could not start (its start-up's own message)
    ceCannotStart = 3,
    // diff: an input file could not be written or read, so nothing was compared
    ceCannotCompare = 4,
    // the standard output could not be written (a full disk): what it was to hold is lost
    ceOutputLost = 5,
    // the calculation was cancelled by SIGINT or SIGTERM
    ceCancelled = 130,
};

// A list of run ids and ranges as a user writes it: "1,4,10-20".
struct TRunSpec {
    struct TRange {
        int From = 0;
        int To = 0;
        bool operator==(const TRange&) const = default;
    };
    QList<TRange> Ranges;
    // False with aError naming the part that is wrong.
    static bool Parse(const QString& aText, TRunSpec& aSpec, QString& aError);
};

// True when the arguments ask for the command line (a command, --help,
// --version or any other option) instead of the windowed program; the window
// system's own options (-platform offscreen, -style fusion) leave it windowed.
bool IsCommandLine(int argc, char* argv[]);

// The program without windows for one command: list, check, calculate,
// status, report, results or diff. Creates its own application object and needs no display;
// answers the process exit code (TCommandLineExit).
int RunCommandLine(int argc, char* argv[]);
