#pragma once

#include <QObject>

struct TConnectorContext;
class TConnectorEditActions;
class TConnectorGridTools;
class TConnectorNavigation;

// The keys and the mouse wheel of a connector's grid while it is interactive:
// Ctrl+Home/End, Insert, Delete, Ctrl+F, and one row per step of the wheel.
class TConnectorKeys : public QObject {
    Q_OBJECT
public:
    TConnectorKeys(TConnectorContext& aContext, TConnectorNavigation& aNavigation, TConnectorEditActions& aEdit,
                   TConnectorGridTools& aTools, QObject* aParent);
    // Starts and stops listening to the grid.
    void Attach();
    void Detach();

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    TConnectorContext& F;
    TConnectorNavigation& FNavigation;
    TConnectorEditActions& FEdit;
    TConnectorGridTools& FTools;
};
