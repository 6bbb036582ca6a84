#pragma once

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

// One step of the mouse wheel over aWidget (aSteps up, negative: down) as the
// window system delivers it: a spontaneous event that the application hands on
// to the widget's parents while they ignore it, and that gives the focus to a
// widget whose policy takes it by the wheel.
inline void TurnWheel(QWidget* aWidget, int aSteps)
{
    const QPoint at = aWidget->rect().center();
    QWheelEvent wheel(at, aWidget->mapToGlobal(at), QPoint(), QPoint(0, 120 * aSteps), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // straight to notify: sendEvent would make it a synthesized event, which stays with aWidget
    QApplication::instance()->notify(aWidget, &wheel);
}
