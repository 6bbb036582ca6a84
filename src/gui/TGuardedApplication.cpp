/*
 * Delivers every event through QApplication::notify inside ShowErrorsOf and returns its result.
 */
#include "TGuardedApplication.h"

#include "IDialogs.h"

bool TGuardedApplication::notify(QObject* aReceiver, QEvent* aEvent)
{
    bool handled = false;
    ShowErrorsOf([&] { handled = QApplication::notify(aReceiver, aEvent); });
    return handled;
}
