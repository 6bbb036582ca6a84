/*
 * An event filter for the grid and its viewport. It turns each wheel event into a one-line scroll
 * in every state, and handles the grid's keys only while the connector is interactive. Handled
 * keys return true, so the view never acts on them; every other event goes on to QObject's
 * default. Insert and Delete prefer the window's own handlers and otherwise fall back to the edit
 * actions, as the action status allows.
 */
#include "TConnectorKeys.h"

#include "TConnectorContext.h"
#include "TConnectorEditActions.h"
#include "TConnectorGridTools.h"
#include "TConnectorNavigation.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

TConnectorKeys::TConnectorKeys(TConnectorContext& aContext, TConnectorNavigation& aNavigation, TConnectorEditActions& aEdit,
                               TConnectorGridTools& aTools, QObject* aParent)
    : QObject(aParent), F(aContext), FNavigation(aNavigation), FEdit(aEdit), FTools(aTools)
{
}

void TConnectorKeys::Attach()
{
    // F.Grid must be set before attaching, and Detach must later see the same grid to take both
    // filters off.
    F.Grid->installEventFilter(this);
    F.Grid->viewport()->installEventFilter(this);
}

void TConnectorKeys::Detach()
{
    F.Grid->removeEventFilter(this);
    F.Grid->viewport()->removeEventFilter(this);
}

bool TConnectorKeys::eventFilter(QObject* aWatched, QEvent* aEvent)
{
    QTableView* grid = F.Grid;
    if (grid && aWatched == grid->viewport() && aEvent->type() == QEvent::Wheel) {
        // one row per step of the wheel
        const int delta = static_cast<QWheelEvent*>(aEvent)->angleDelta().y();
        // The vertical scroll bar moves one step per wheel event, whatever the size of the delta.
        // The event is consumed even when its vertical delta is zero, as with a purely horizontal
        // wheel.
        if (delta != 0) grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->value() + (delta > 0 ? -1 : 1));
        return true;
    }
    // Keys on the viewport, and every key while not interactive, are left to the view.
    if (aWatched != grid || F.State != gsInteractive) return QObject::eventFilter(aWatched, aEvent);
    if (aEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(aEvent);
        const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
        if (ctrl && key->key() == Qt::Key_End) {
            FNavigation.GotoLastRow();
            return true;
        }
        if (ctrl && key->key() == Qt::Key_Home) {
            FNavigation.GotoFirstRow();
            return true;
        }
        if (key->key() == Qt::Key_Insert && !ctrl) {
            if (F.InsertKey)
                F.InsertKey();
            else if (F.ActionStatus.Insert)
                FEdit.InsertRow();
            // Insert is consumed even when neither handler runs, so the view does nothing with it.
            return true;
        }
        if (key->key() == Qt::Key_Delete && !ctrl) {
            if (F.DeleteKey)
                F.DeleteKey();
            else if (F.ActionStatus.Delete)
                FEdit.DeleteSelectedRow(true);
            return true;
        }
        if (ctrl && key->key() == Qt::Key_F) {
            FTools.FindRow(true);
            return true;
        }
    } else if (aEvent->type() == QEvent::KeyRelease && F.AfterKeyUp) {
        F.AfterKeyUp(static_cast<QKeyEvent*>(aEvent));
    }
    return QObject::eventFilter(aWatched, aEvent);
}
