#pragma once

#include <QObject>

class QWidget;

// Combo boxes, spin boxes and date fields take the mouse wheel only while they
// have the focus: a wheel turned to scroll a form must not change a value it
// passes over (and then be saved with the next "Save?"). Over such a control
// without focus the wheel goes on to the scroll area around it, and the wheel
// never gives these controls the focus; a click or Tab does.
class TWheelGuard : public QObject {
    Q_OBJECT
public:
    // Guards every such control inside aWindow as it is now; again after
    // controls were added. The guard belongs to aWindow.
    static void Guard(QWidget* aWindow);

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    using QObject::QObject;
};
