#include "TWheelGuard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QWidget>

void TWheelGuard::Guard(QWidget* aWindow)
{
    auto* guard = aWindow->findChild<TWheelGuard*>(QString(), Qt::FindDirectChildrenOnly);
    if (!guard) guard = new TWheelGuard(aWindow);
    QList<QWidget*> controls;
    for (QComboBox* combo : aWindow->findChildren<QComboBox*>()) controls << combo;
    // spin boxes, and the date and time fields
    for (QAbstractSpinBox* spin : aWindow->findChildren<QAbstractSpinBox*>()) controls << spin;
    for (QWidget* control : controls) {
        // Qt's own WheelFocus would give them the focus with the first step of the wheel
        if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
        // a filter installed again is not installed twice
        control->installEventFilter(guard);
    }
}

bool TWheelGuard::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    if (aEvent->type() == QEvent::Wheel) {
        const auto* control = static_cast<QWidget*>(aWatched);
        if (!control->hasFocus()) {
            // ignored: the application hands the wheel on to the control's parents, so the form scrolls
            aEvent->ignore();
            return true;
        }
    }
    return QObject::eventFilter(aWatched, aEvent);
}
