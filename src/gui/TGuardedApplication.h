#pragma once

#include <QApplication>

// The windowed program's application: an error that a handler of an event (a
// click, a key, a queued call, a timer) lets out is shown as any other error
// instead of leaving through the event loop, which Qt does not survive. The
// windows' own boundary (ShowErrorsOf) catches first; this is the last one.
class TGuardedApplication : public QApplication {
public:
    TGuardedApplication(int& aArgc, char** aArgv) : QApplication(aArgc, aArgv) {}
    bool notify(QObject* aReceiver, QEvent* aEvent) override;
};
