#pragma once

#include <QtGlobal>

#include <csignal>
#include <functional>
#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP: the handler only writes to a pipe, the event loop
// reads it and calls the handler given to OnSignal on the main thread, which
// closes the windowed program as a close request would, or cancels what the
// command line does. One object at a time; it gives the previous handlers back
// when destroyed.
class TCloseSignals {
public:
    // aAlsoPipe: SIGPIPE too (a calculation whose standard error's reader ended
    // is cancelled, not killed). aFlag: set to 1 by the handler itself, before
    // the event loop hears of the signal (output that must stop at once).
    explicit TCloseSignals(bool aAlsoPipe = false, volatile std::sig_atomic_t* aFlag = nullptr);
    ~TCloseSignals();
    TCloseSignals(const TCloseSignals&) = delete;
    TCloseSignals& operator=(const TCloseSignals&) = delete;

    // The embedded database client installs handlers of its own when it
    // attaches, which shut its engine down and leave the program on a dead
    // connection: this takes the signals back.
    static void Install();
    // A signal came since the object was made.
    static bool Signalled();
    // Called on the main thread for each signal; at once when one came before.
    void OnSignal(std::function<void()> aHandler);

private:
    std::unique_ptr<QSocketNotifier> FNotifier;
    std::function<void()> FOnSignal;
};

// Holds SIGTERM, SIGINT and SIGHUP back on this thread, and on the threads it
// starts meanwhile, for its lifetime: the database client takes these signals
// over while it attaches and shuts its engine down on one. A signal that came
// meanwhile is delivered when the object ends, to the handlers installed by then.
class TBlockedStopSignals {
public:
    TBlockedStopSignals();
    ~TBlockedStopSignals();
    TBlockedStopSignals(const TBlockedStopSignals&) = delete;
    TBlockedStopSignals& operator=(const TBlockedStopSignals&) = delete;

private:
#ifdef Q_OS_UNIX
    sigset_t FOld;
#endif
};
