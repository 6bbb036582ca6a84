/*
 * Provides what the connector's parts use in common: messages translated under the
 * TDACGUIConnector context, precondition checks that throw EAssertionFailed naming the failing
 * method, and the recomputation of the action status from the collection and the selected item.
 */
#include "TConnectorContext.h"

#include "DelphiFormat.h"
#include "Exceptions.h"

#include <QCoreApplication>

QString TConnectorContext::Tr(const char* aText)
{
    return QCoreApplication::translate("TDACGUIConnector", aText);
}

void TConnectorContext::Fail(const char* aMethod, const QString& aText) const
{
    // The message reads "TDACGUIConnector.Method : text"; the file and line passed are this
    // function's, not the caller's.
    throw EAssertionFailed(Format("%s.%s : %s", {QStringLiteral("TDACGUIConnector"), QString::fromLatin1(aMethod), aText}), __FILE__,
                           __LINE__);
}

void TConnectorContext::Require(bool aCondition, const char* aMethod, const char* aText) const
{
    if (!aCondition) Fail(aMethod, QString::fromLatin1(aText));
}

void TConnectorContext::RequireObjectList(const char* aMethod) const
{
    // The checks run in order and the first one that fails throws, so ObjectList is never
    // dereferenced while it is null.
    Require(ObjectList != nullptr, aMethod, "No ObjectList defined");
    Require(ObjectList->IsOpen(), aMethod, "ObjectList is not open");
    Require(!Grid.isNull(), aMethod, "No Grid defined");
}

void TConnectorContext::SetActionStatus(TDACDatabaseClassItem* aObjectItem)
{
    Require(ObjectList != nullptr && ObjectList->IsOpen(), "SetActionStatus", "ObjectList is not open");
    TActionStatusInput in;
    in.HasObject = aObjectItem != nullptr;
    in.DecodingError = ControlDecodingError;
    in.ListCanInsert = ObjectList->CanInsert(false);
    in.Count = ObjectList->Count();
    if (aObjectItem) {
        in.ObjectCanDelete = aObjectItem->CanDelete(false);
        in.ObjectChanged = aObjectItem->ItemState() == isEdited || aObjectItem->ItemState() == isInserted;
        in.ObjectUnchanged = aObjectItem->ItemState() == isBrowse;
    }
    // With editing off, the status is a default TDACActionStatus whatever the input; the window's
    // filter still sees it and may change it.
    ActionStatus = EnableEditing ? ComputeActionStatus(in) : TDACActionStatus();
    if (ActionStatusFilter) ActionStatusFilter(ActionStatus);
    // The tooltip shows the collection's count, not the number of rows the proxy lets through.
    if (OwnHint && Grid) Grid->setToolTip(Tr("%1 rows").arg(in.Count));
    if (ActionStatusChanged) ActionStatusChanged();
}
