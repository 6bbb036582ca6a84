#pragma once

#include "TDACDatabase.h"
#include "TDACFilter.h"
#include "TDACSaver.h"
#include "TDACTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class TDACDatabaseClass;

QString ItemStateName(TDACItemState aState);

// One column of a table class, for code that works on any table (grids,
// copies of rows, find and sort). Kind is the column's C++ kind: ftLargeint,
// ftInteger, ftFloat, ftDateTime, ftString, ftMemo or ftBoolean.
struct TDACClassColumn {
    QString Name;
    TFieldType Kind = ftUnknown;
    int Width = -1;      // declared width in characters; text columns only
    QString Caption;     // empty where the schema gives none
    bool ReadOnly = false;  // a generated key: read through Value only
};
using TDACColumnList = QList<TDACClassColumn>;

// One row of a table: old and new values (in the subclass), the item state
// that decides what Save writes, and the row's identifier as text.
class TDACDatabaseClassItem {
public:
    TDACDatabaseClassItem(TDACDatabaseClass* aOwner, const QString& aTableName, const QString& aItemIDFieldName,
                          TFieldType aItemIDDataType, bool aItemIDSaveable);
    virtual ~TDACDatabaseClassItem() = default;
    TDACDatabaseClassItem(const TDACDatabaseClassItem&) = delete;
    TDACDatabaseClassItem& operator=(const TDACDatabaseClassItem&) = delete;

    virtual QString ClassName() const { return QStringLiteral("TDACDatabaseClassItem"); }
    TDACItemState ItemState() const { return FItemState; }
    TDACDatabaseClass* dcOwner() const { return FdcOwner; }
    bool SkipIsLockedCheck() const { return FSkipIsLockedCheck; }
    void SetSkipIsLockedCheck(bool aValue) { FSkipIsLockedCheck = aValue; }
    bool EnableControls() const { return FEnableControls; }
    void SetEnableControls(bool aValue) { FEnableControls = aValue; }
    const QString& TableName() const { return FTableName; }
    const QString& ItemIDFieldName() const { return FItemIDFieldName; }
    const QString& ItemID() const { return FItemID; }
    TFieldType ItemIDDataType() const { return FItemIDDataType; }
    bool ItemIDSaveable() const { return FItemIDSaveable; }

    virtual void Delete();
    virtual void CancelChanges();
    virtual bool IsLocked();
    virtual bool CanDelete(bool aMustBeAble);
    virtual bool CanEdit(bool aMustBeAble);
    virtual bool Validate(bool aMustBeAble);
    virtual bool Save();
    virtual void EnsureDetailDefaults();
    // Save in two steps, so a collection can write many rows in one
    // transaction and update the rows only after it committed.
    bool WriteChanges(TDACSaver& aSaver);
    void WriteDelete(TDACSaver& aSaver);
    void ChangesWritten(TDACItemState aFormerState);
    // Gives a row whose delete the database refused its former state back.
    void UndoDelete(TDACItemState aFormerState);

    void ItemIDOverride(const QString& aItemID);
    void ChangeItemState(TDACItemState aNewState);
    void DetermineItemState();
    QString PrepareItemIDForDB() const;
    // The identifier as a value to bind (text or number by the identifier's type).
    QVariant ItemIDParam() const;

    void CheckItemStateForCancelChanges() const;
    void CheckItemStateForRead() const;
    void CheckItemStateForUpdate() const;
    void CheckItemStateForDelete() const;
    void CheckItemStateForSave() const;
    void CheckItemStateForDetails() const;
    void CheckItemStateForIsLocked() const;
    void CheckItemStateForItemIDOverride() const;

    // Generic column access, by position in the owner's ColumnList() or by
    // name. A null (the null marker of the column's kind) is an invalid
    // QVariant; date-time columns are QDateTime. SetValue converts and then
    // goes through the column's typed setter, so rules, lock checks and the
    // item state hold as they do for typed code; a value that does not
    // convert raises EDACStateValueError naming the column.
    virtual QVariant Value(int aColumn) const;
    virtual void SetValue(int aColumn, const QVariant& aValue);
    QVariant Value(const QString& aColumn) const;
    void SetValue(const QString& aColumn, const QVariant& aValue);

protected:
    virtual void _CopyValues(bool aRestore);
    virtual void _AddSaveValues(TDACSaver* aSaver);
    virtual bool _IsUnchanged() const { return true; }
    virtual void _CanDelete();
    virtual void _CanEdit();
    virtual void _Validate();
    // Subclasses set the identifier when they load or create a row.
    void SetItemID(const QString& aItemID) { FItemID = aItemID; }

private:
    void CheckState(bool aPasses, const char* aGuard, const char* aText) const;
    TDACItemState FItemState = isUnknown;
    TDACDatabaseClass* FdcOwner;
    bool FSkipIsLockedCheck = false;
    bool FEnableControls = true;
    QString FTableName;
    QString FItemIDFieldName;
    QString FItemID;
    TFieldType FItemIDDataType;
    bool FItemIDSaveable;
};

// A collection of the rows of one table. Subclasses load the rows in Open and
// create new ones in Insert.
class TDACDatabaseClass {
public:
    explicit TDACDatabaseClass(TDACDatabase* aDBNotOwned);
    virtual ~TDACDatabaseClass();
    TDACDatabaseClass(const TDACDatabaseClass&) = delete;
    TDACDatabaseClass& operator=(const TDACDatabaseClass&) = delete;

    virtual QString ClassName() const { return QStringLiteral("TDACDatabaseClass"); }
    TDACDatabase* DBNotOwned() const { return FDBNotOwned; }

    virtual void Open(TOpenMode aOpenMode);
    virtual void Close();
    virtual bool IsOpen() const { return FObjectList != nullptr; }
    virtual void ReRead(int aObjectListIndex);
    virtual void NonStandardLocatesUpdate(int aObjectListIndex, TDACItemState aItemState);
    virtual int LocateByItemID(int aObjectListIndex, const QString& aItemID, bool aMustFind);
    virtual int LocateByItemID(int aObjectListIndex, qint64 aItemID, bool aMustFind);
    virtual int Insert();
    virtual int Delete(int aObjectListIndex, bool aImmediate);
    virtual bool IsModified() const;
    virtual bool SaveAll();
    virtual void CancelChanges();
    bool CanInsert(bool aMustBeAble);
    void CheckPendingChanges() const;

    // The columns of the rows, in table order; empty for a collection
    // without generated rows.
    virtual const TDACColumnList& ColumnList() const;
    // Position of aColumn in ColumnList(); raises naming it when unknown.
    int ColumnIndex(const QString& aColumn) const;

    int Count() const;
    bool HasItems() const { return Count() > 0; }
    TDACDatabaseClassItem* Item(int aObjectListIndex) const;
    int First() const;
    int Last() const;
    int Next(int aObjectListIndex) const;
    int Prior(int aObjectListIndex) const;
    bool Eof(int aObjectListIndex) const;
    bool Bof(int aObjectListIndex) const;
    bool IsValidIndex(int aObjectListIndex, bool aWithException) const;

    void SetFilter(const QString& aFormat, std::initializer_list<TFormatArg> aValues) { FDACFilter.FilterAdd(aFormat, aValues); }
    // A condition with "?" for each value; the values are bound, not written into the statement.
    void SetBoundFilter(const QString& aCondition, const QVariantList& aParams) { FDACFilter.FilterAddBound(aCondition, aParams); }
    void ClearFilter(const QString& aFormat) { FDACFilter.FilterRemove(aFormat); }
    void ClearAllFilters() { FDACFilter.FiltersClear(); }
    int FilterIndex(const QString& aFormat) const { return FDACFilter.IndexOf(aFormat); }
    void AddWhereClause(const QString& aWhereClause) { FDACFilter.AddWhereClause(aWhereClause); }
    const TDACFilter& Filter() const { return FDACFilter; }
    void SetOrderBy(const QString& aOrderBy);
    const QString& OrderBy() const { return FOrderBy; }
    bool OrderBySet() const { return FOrderBySet; }
    bool ObjectListLocked() const { return FObjectListLocked; }
    void SetObjectListLocked(bool aValue) { FObjectListLocked = aValue; }
    TLocateMethod LocateByItemIDMethod() const { return FLocateByItemIDMethod; }
    void SetLocateByItemIDMethod(TLocateMethod aMethod);

    qint64 GetNewID(const QString& aTableName, const QString& aIDFieldName);
    qint64 GetNewID(const QString& aTableName, const QString& aIDFieldName, int aIncrement, bool aResetFirst);
    bool Save(int aObjectListIndex);
    void SortOn(const std::function<bool(const TDACDatabaseClassItem&, const TDACDatabaseClassItem&)>& aLessThan);
    void SetBulkIDs(const QString& aTableName, const QString& aIDFieldName, int aCount, bool aResetFirst);
    void BulkIDsCancel();
    bool BulkIDsInUse() const { return FBulkIDsInUse; }

protected:
    virtual void _CanInsert();
    // Subclasses add loaded or new rows; answers the row's index.
    int Append(std::unique_ptr<TDACDatabaseClassItem> aItem);
    // Refills a place emptied by ReRead.
    void Replace(int aObjectListIndex, std::unique_ptr<TDACDatabaseClassItem> aItem);
    TDACFilter& FilterForOpen() { return FDACFilter; }

private:
    void DropLists();
    void CheckAssigned(const char* aMethod) const;
    void BuildDictionaries();
    using TItemList = std::vector<std::unique_ptr<TDACDatabaseClassItem>>;
    TDACDatabase* FDBNotOwned;
    std::unique_ptr<TItemList> FObjectList;
    std::unique_ptr<TItemList> FDeletedObjectList;
    TDACFilter FDACFilter;
    QString FOrderBy;
    bool FOrderBySet = false;
    bool FObjectListLocked = false;
    TLocateMethod FLocateByItemIDMethod = lmLinear;
    bool FDictUnItemIDValidity = false;
    QHash<QString, int> FDictUnItemID;
    QHash<int, QString> FDictUnItemIDRev;
    bool FBulkIDsInUse = false;
    qint64 FBulkID = 0;
    qint64 FBulkHighestID = 0;
};
