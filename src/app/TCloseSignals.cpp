/*
 * Carries termination signals to the event loop through a pipe. The signal handler only sets flags
 * and writes a byte; a QSocketNotifier on the pipe's read end drains it and runs the OnSignal
 * handler on the main thread. A handler cannot reach an object, so the pipe, the saved previous
 * actions and the flag pointer live at file scope, which allows one TCloseSignals at a time.
 * TBlockedStopSignals masks the same three stop signals on its thread while it lives.
 */
#include "TCloseSignals.h"

#include "Exceptions.h"

#include <QSocketNotifier>

#include <csignal>
#include <iterator>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#endif

namespace {
#ifdef Q_OS_UNIX
// SIGPIPE last: only who asks for it takes it
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};
constexpr int kAllSignals = static_cast<int>(std::size(kSignals));
// How many of kSignals are handled: 3 leaves SIGPIPE out, 4 takes it. The destructor restores this
// same number.
int gSignalCount = kAllSignals - 1;
int gPipe[2] = {-1, -1};
struct sigaction gOld[kAllSignals];
#endif
volatile std::sig_atomic_t gSignalled = 0;
volatile std::sig_atomic_t* gFlag = nullptr;

#ifdef Q_OS_UNIX
extern "C" void OnCloseSignal(int)
{
    gSignalled = 1;
    if (gFlag) *gFlag = 1;
    const char byte = 1;
    // a full pipe already holds a byte: one is enough
    [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
}
#endif
}  // namespace

TCloseSignals::TCloseSignals(bool aAlsoPipe, volatile std::sig_atomic_t* aFlag)
{
#ifdef Q_OS_UNIX
    // An open read end marks a live object; the destructor sets both ends back to -1 so another
    // can be made.
    if (gPipe[0] >= 0) throw Exception(QStringLiteral("TCloseSignals: the signals are taken already"));
    // Non-blocking, so the handler's write never stalls on a full pipe and the drain loop stops
    // when the pipe is empty. O_CLOEXEC keeps both ends out of child processes.
    if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) throw Exception(QStringLiteral("TCloseSignals: no pipe for the signals"));
    gSignalled = 0;
    gFlag = aFlag;
    gSignalCount = aAlsoPipe ? kAllSignals : kAllSignals - 1;
    // The previous actions are saved before Install replaces them, so the destructor can give them
    // back.
    for (int i = 0; i < gSignalCount; ++i) sigaction(kSignals[i], nullptr, &gOld[i]);
    Install();
    FNotifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] {
        char buf[64];
        // Reads until the empty pipe fails the read, so several signals since the last wake-up
        // give one call.
        while (::read(gPipe[0], buf, sizeof buf) > 0) {
        }
        if (FOnSignal) FOnSignal();
    });
#endif
}

TCloseSignals::~TCloseSignals()
{
#ifdef Q_OS_UNIX
    // The notifier goes first, while its descriptor is still open.
    FNotifier.reset();
    for (int i = 0; i < gSignalCount; ++i) sigaction(kSignals[i], &gOld[i], nullptr);
    gFlag = nullptr;
    ::close(gPipe[0]);
    ::close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
#endif
}

void TCloseSignals::Install()
{
#ifdef Q_OS_UNIX
    if (gPipe[1] < 0) return;
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < gSignalCount; ++i) sigaction(kSignals[i], &action, nullptr);
#endif
}

bool TCloseSignals::Signalled()
{
    return gSignalled != 0;
}

void TCloseSignals::OnSignal(std::function<void()> aHandler)
{
    FOnSignal = std::move(aHandler);
    // gSignalled is only cleared by the constructor, so a signal that came before the handler was
    // given is answered at once.
    if (Signalled() && FOnSignal) FOnSignal();
}

TBlockedStopSignals::TBlockedStopSignals()
{
#ifdef Q_OS_UNIX
    sigset_t set;
    sigemptyset(&set);
    // kAllSignals - 1 leaves out SIGPIPE, the last entry.
    for (int i = 0; i < kAllSignals - 1; ++i) sigaddset(&set, kSignals[i]);
    pthread_sigmask(SIG_BLOCK, &set, &FOld);
#endif
}

TBlockedStopSignals::~TBlockedStopSignals()
{
#ifdef Q_OS_UNIX
    // Signals that were held pending are delivered once the old mask is back.
    pthread_sigmask(SIG_SETMASK, &FOld, nullptr);
#endif
}
