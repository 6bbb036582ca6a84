#pragma once

#include "TConnectorRules.h"
#include "TDACDatabaseClass.h"
#include "TDACItemModel.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <functional>

class QKeyEvent;
class QObject;
class TConnectorSelectionModel;

enum TDACGUIConnectorState { gsStopping, gsStopped, gsBusy, gsInteractive };

// What the parts of a grid connector share: the grid, its model, the bound
// collection, the window's call-backs and the state of the selection.
// Grid rows are numbered as the user sees them: row 1 is the first data row.
struct TConnectorContext {
    using TItemEvent = std::function<void(TDACDatabaseClassItem* aItem)>;
    using TObjectControlsInterchange = std::function<void(bool aToObject, TDACDatabaseClassItem* aItem)>;
    using TRowChangingListener = std::function<void(int aOldRow, int aNewRow, bool& aAllow)>;

    explicit TConnectorContext(QObject* aOwner) : Owner(aOwner) {}
    TConnectorContext(const TConnectorContext&) = delete;
    TConnectorContext& operator=(const TConnectorContext&) = delete;

    // The connector's messages keep its name as their translation context.
    static QString Tr(const char* aText);
    [[noreturn]] void Fail(const char* aMethod, const QString& aText) const;
    void Require(bool aCondition, const char* aMethod, const char* aText) const;
    void RequireObjectList(const char* aMethod) const;
    // Recomputes what the window may do with aObjectItem selected, and tells it.
    void SetActionStatus(TDACDatabaseClassItem* aObjectItem);

    // gsBusy for the lifetime of the object; the state before comes back, also on failure.
    class TBusy {
    public:
        explicit TBusy(TConnectorContext& aContext) : FContext(aContext), FBefore(aContext.State) { FContext.State = gsBusy; }
        ~TBusy() { FContext.State = FBefore; }
        TBusy(const TBusy&) = delete;
        TBusy& operator=(const TBusy&) = delete;

    private:
        TConnectorContext& FContext;
        TDACGUIConnectorState FBefore;
    };

    QObject* Owner;  // parent of the parts that are objects, and the target of queued calls
    QPointer<QTableView> Grid;
    TDACItemModel Model;
    TGridProxyModel Proxy{&Model};
    TConnectorSelectionModel* Selection = nullptr;
    TDACDatabaseClass* ObjectList = nullptr;

    std::function<void()> InitGridSetter;
    std::function<QStringList(TDACDatabaseClassItem*)> PopulateGridRow;
    TObjectControlsInterchange ObjectControlsInterchange;
    TItemEvent AfterSaveHandler;
    TItemEvent NewRowHandler;
    std::function<void(QKeyEvent*)> AfterKeyUp;
    std::function<void()> InsertKey;
    std::function<void()> DeleteKey;
    std::function<void(TDACActionStatus&)> ActionStatusFilter;
    QList<TRowChangingListener> RowChangingListeners;
    QList<TItemEvent> RowChangedListeners;
    // the connector's signals
    std::function<void()> ActionStatusChanged;
    std::function<void(const QString&)> StatusMessage;

    TDACGUIConnectorState State = gsStopped;
    TDACActionStatus ActionStatus;
    bool ControlDecodingError = false;
    bool EnableEditing = false;
    bool OwnHint = false;
    int SelectedRowIndex = 1;
    int Resets = 0;  // grid refills, so a user's move can tell it went stale
};
