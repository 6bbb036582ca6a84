/*
 * Builds a row-and-list layer on TDACDatabase. Each TDACDatabaseClassItem holds a state
 * (isUnknown, isBrowse, isEdited, isInserted, isDeleted), whose transitions ChangeItemState
 * enforces, and writes itself through a TDACSaver as an update, an insert or a delete.
 * TDACDatabaseClass owns the rows in FObjectList and keeps rows marked for deletion but not yet
 * written in FDeletedObjectList. It maps ItemIDs to list positions in dictionaries that are
 * rebuilt on the next lookup once FDictUnItemIDValidity is cleared. Open must run before any list
 * access, since CheckAssigned asserts on a missing list. Save writes one row, while SaveAll writes
 * every pending row in one transaction and changes row states only after the commit.
 */
#include "TDACDatabaseClass.h"

#include <algorithm>

namespace {
// True only for the five declared states, so a value cast into the enum from outside its range is
// caught before the transition table is consulted.
bool InEnum(TDACItemState aState)
{
    return aState >= isUnknown && aState <= isDeleted;
}

// Rows in isBrowse or isEdited exist in the database, so deleting them needs a write; an
// isInserted row was never stored and can simply be dropped.
bool IsStored(TDACItemState aState)
{
    return aState == isBrowse || aState == isEdited;
}
}  // namespace

// Gives names for error messages; a value outside the enum falls past the switch and shows as its
// number, e.g. 7 becomes "7".
QString ItemStateName(TDACItemState aState)
{
    switch (aState) {
    case isUnknown: return QStringLiteral("isUnknown");
    case isBrowse: return QStringLiteral("isBrowse");
    case isEdited: return QStringLiteral("isEdited");
    case isInserted: return QStringLiteral("isInserted");
    case isDeleted: return QStringLiteral("isDeleted");
    }
    return QString::number(static_cast<int>(aState));
}

// --- row ---

TDACDatabaseClassItem::TDACDatabaseClassItem(TDACDatabaseClass* aOwner, const QString& aTableName, const QString& aItemIDFieldName,
                                             TFieldType aItemIDDataType, bool aItemIDSaveable)
    : FdcOwner(aOwner), FTableName(aTableName), FItemIDFieldName(aItemIDFieldName), FItemIDDataType(aItemIDDataType),
      FItemIDSaveable(aItemIDSaveable)
{
    // The owner is required because _CanDelete, _CanEdit, Save and the column lookups by name all
    // dereference it.
    KAVELO_ASSERT(FdcOwner != nullptr, Format("%s.%s : Owner not assigned", {ClassName(), "Create"}));
}

// Checks both states, then the allowed moves: Unknown to Browse or Inserted; Browse to Edited or
// Deleted; Edited to Browse, Edited or Deleted; Inserted to Browse, Deleted or Edited; Deleted to
// nothing. A refused move raises a plain Exception and leaves the state unchanged.
void TDACDatabaseClassItem::ChangeItemState(TDACItemState aNewState)
{
    if (!InEnum(FItemState)) throw Exception(Format("%s.%s : Invalid old state", {ClassName(), "ChangeItemState"}));
    if (!InEnum(aNewState))
        throw Exception(Format("%s.%s : Invalid new state (old state=%s)", {ClassName(), "ChangeItemState", ItemStateName(FItemState)}));
    bool allowed = false;
    // Kept apart from aNewState because one allowed move (isInserted asked to become isEdited)
    // stores a different state than the one asked for.
    TDACItemState result = aNewState;
    switch (FItemState) {
    case isUnknown: allowed = aNewState == isBrowse || aNewState == isInserted; break;
    case isBrowse: allowed = aNewState == isEdited || aNewState == isDeleted; break;
    case isEdited: allowed = aNewState == isBrowse || aNewState == isEdited || aNewState == isDeleted; break;
    case isInserted:
        allowed = aNewState == isBrowse || aNewState == isDeleted || aNewState == isEdited;
        // a new row stays new however often it is edited
        if (aNewState == isEdited) result = isInserted;
        break;
    // isDeleted is final for this method; only UndoDelete leaves it, and it does so by writing
    // FItemState directly.
    case isDeleted: allowed = false; break;
    }
    if (!allowed)
        throw Exception(Format("%s.%s : Invalid new state (old state=%s, new state=%s",
                               {ClassName(), "ChangeItemState", ItemStateName(FItemState), ItemStateName(aNewState)}));
    FItemState = result;
}

// Raises a plain Exception, not EDACStateValueError, so a wrong state is never turned into a false
// answer by CanEdit, CanDelete or Validate.
void TDACDatabaseClassItem::CheckState(bool aPasses, const char* aGuard, const char* aText) const
{
    if (!aPasses) throw Exception(Format("%s.%s : %s", {ClassName(), aGuard, aText}));
}

// Like the other state checks below, this refuses isUnknown and isDeleted; only the save check
// also accepts isDeleted.
void TDACDatabaseClassItem::CheckItemStateForCancelChanges() const
{
    CheckState(FItemState == isBrowse || FItemState == isEdited || FItemState == isInserted, "CheckItemStateForCancelChanges",
               "Wrong state for cancelling object changes");
}

void TDACDatabaseClassItem::CheckItemStateForRead() const
{
    CheckState(FItemState == isBrowse || FItemState == isEdited || FItemState == isInserted, "CheckItemStateForRead",
               "Wrong state for reading object properties");
}

void TDACDatabaseClassItem::CheckItemStateForUpdate() const
{
    CheckState(FItemState == isBrowse || FItemState == isEdited || FItemState == isInserted, "CheckItemStateForUpdate",
               "Wrong state for updating object properties");
}

void TDACDatabaseClassItem::CheckItemStateForDelete() const
{
    CheckState(FItemState == isBrowse || FItemState == isEdited || FItemState == isInserted, "CheckItemStateForDelete",
               "Wrong state for deleting object");
}

void TDACDatabaseClassItem::CheckItemStateForSave() const
{
    // isDeleted passes here because a row marked for deletion still has to be written as a delete.
    CheckState(FItemState == isBrowse || FItemState == isEdited || FItemState == isInserted || FItemState == isDeleted,
               "CheckItemStateForSave", "Wrong state for saving object");
}

void TDACDatabaseClassItem::CheckItemStateForDetails() const
{
    CheckState(FItemState == isBrowse || FItemState == isEdited || FItemState == isInserted, "CheckItemStateForDetails",
               "Wrong state for getting details");
}

void TDACDatabaseClassItem::CheckItemStateForIsLocked() const
{
    CheckState(FItemState == isBrowse || FItemState == isEdited || FItemState == isInserted, "CheckItemStateForIsLocked",
               "Wrong state for getting lock state");
}

void TDACDatabaseClassItem::CheckItemStateForItemIDOverride() const
{
    // Only a row that is not yet stored may change its identifier, since stored rows are updated
    // and deleted by it.
    CheckState(FItemState == isInserted, "CheckItemStateForItemIDOverride", "Wrong state for ItemID override");
}

// Called with true by CancelChanges and with false by ChangesWritten; at this level there are no
// values to copy.
void TDACDatabaseClassItem::_CopyValues(bool) {}

// Clears the saver first so that values queued for an earlier row do not carry over into this
// row's statement.
void TDACDatabaseClassItem::_AddSaveValues(TDACSaver* aSaver)
{
    KAVELO_ASSERT(aSaver != nullptr, Format("%s.%s : Saver not assigned", {ClassName(), "_AddSaveValues"}));
    aSaver->Clear();
}

// A wrong state raises a plain Exception, while list or record locks raise EDACStateValueError,
// which CanDelete(false) turns into false.
void TDACDatabaseClassItem::_CanDelete()
{
    CheckItemStateForDelete();
    if (FdcOwner->ObjectListLocked()) throw EDACStateValueError(QStringLiteral("This list of items is locked for deleting"));
    if (IsLocked()) throw EDACStateValueError(QStringLiteral("This record is locked for deleting"));
}

void TDACDatabaseClassItem::_CanEdit()
{
    // the skip applies to one check only, whatever its outcome
    const bool skip = FSkipIsLockedCheck;
    FSkipIsLockedCheck = false;
    // The state check runs even when the skip is set; only the two lock checks are skipped.
    CheckItemStateForUpdate();
    if (!skip) {
        if (FdcOwner->ObjectListLocked()) throw EDACStateValueError(QStringLiteral("This list of items is locked for editing"));
        if (IsLocked()) throw EDACStateValueError(QStringLiteral("This record is locked for editing"));
    }
}

// At this level only the state is checked; WriteChanges calls it before any value is queued, so a
// refusal queues nothing.
void TDACDatabaseClassItem::_Validate()
{
    CheckItemStateForSave();
}

// Only marks the row; nothing reaches the database until Save or SaveAll writes it.
void TDACDatabaseClassItem::Delete()
{
    _CanDelete();
    ChangeItemState(isDeleted);
}

// Bypasses ChangeItemState because isDeleted allows no move; the list's Delete uses this to
// restore a row whose immediate delete failed.
void TDACDatabaseClassItem::UndoDelete(TDACItemState aFormerState)
{
    KAVELO_ASSERT(FItemState == isDeleted && aFormerState != isDeleted && InEnum(aFormerState),
                  Format("%s.%s : Wrong state for undoing a delete", {ClassName(), "UndoDelete"}));
    FItemState = aFormerState;
}

// An isEdited row returns to isBrowse after its values are restored; an isInserted row keeps its
// state because it is still not stored.
void TDACDatabaseClassItem::CancelChanges()
{
    CheckItemStateForCancelChanges();
    _CopyValues(true);
    if (FItemState != isInserted) ChangeItemState(isBrowse);
}

// A row is never locked at this level, but the state is checked first, so asking an isUnknown or
// isDeleted row raises.
bool TDACDatabaseClassItem::IsLocked()
{
    CheckItemStateForIsLocked();
    return false;
}

namespace {
// Runs a check; a refusal the user can correct becomes false unless the caller insists.
bool Able(bool aMustBeAble, const std::function<void()>& aCheck)
{
    try {
        aCheck();
    } catch (const EDACStateValueError&) {
        // With aMustBeAble the same refusal is rethrown, so the caller sees its text instead of
        // false; any other exception type passes through untouched.
        if (aMustBeAble) throw;
        return false;
    }
    return true;
}
}  // namespace

bool TDACDatabaseClassItem::CanDelete(bool aMustBeAble)
{
    return Able(aMustBeAble, [this] { _CanDelete(); });
}

bool TDACDatabaseClassItem::CanEdit(bool aMustBeAble)
{
    return Able(aMustBeAble, [this] { _CanEdit(); });
}

bool TDACDatabaseClassItem::Validate(bool aMustBeAble)
{
    return Able(aMustBeAble, [this] { _Validate(); });
}

// Queues the row's SQL in aSaver according to its state and answers whether anything was queued.
// It does not change the state; ChangesWritten does that, which lets SaveAll delay state changes
// until its transaction has committed.
bool TDACDatabaseClassItem::WriteChanges(TDACSaver& aSaver)
{
    switch (FItemState) {
    case isEdited:
    case isInserted:
        _Validate();
        // Only an update can limit itself to modified values; an insert needs every column.
        aSaver.SetKeepModifiedOnly(FItemState == isEdited);
        _AddSaveValues(&aSaver);
        // Example: an isInserted row with a saveable identifier goes to InsertWithID with the
        // prepared ID; one without a saveable identifier goes to InsertWithoutID with only the
        // table name.
        if (FItemState == isEdited)
            aSaver.Update(FTableName, FItemIDFieldName, PrepareItemIDForDB());
        else if (FItemIDSaveable)
            aSaver.InsertWithID(FTableName, FItemIDFieldName, PrepareItemIDForDB());
        else
            aSaver.InsertWithoutID(FTableName);
        return true;
    case isDeleted: WriteDelete(aSaver); return true;
    case isBrowse: return false;
    // The only declared state left here is isUnknown, and the save check raises for it, as it does
    // for values outside the enum.
    default: CheckItemStateForSave(); return false;
    }
}

// SaveAll also calls this directly for rows held in the deleted list, whatever state those rows
// are in.
void TDACDatabaseClassItem::WriteDelete(TDACSaver& aSaver)
{
    aSaver.Delete(FTableName, FItemIDFieldName, PrepareItemIDForDB());
}

// Needs the state from before the write: only edits and inserts get their values copied and move
// to isBrowse, and a deleted row is left as it is for its list to remove.
void TDACDatabaseClassItem::ChangesWritten(TDACItemState aFormerState)
{
    if (aFormerState != isEdited && aFormerState != isInserted) return;
    _CopyValues(false);
    ChangeItemState(isBrowse);
    // Runs after the move to isBrowse because EnsureDetailDefaults raises for a row still in
    // isInserted.
    if (aFormerState == isInserted) EnsureDetailDefaults();
}

// Writes this row alone. It returns false for an unchanged isBrowse row. If writing throws,
// ChangesWritten is never reached and the row keeps its state and values.
bool TDACDatabaseClassItem::Save()
{
    TDACSaver saver(FdcOwner->DBNotOwned());
    const TDACItemState former = FItemState;
    if (!WriteChanges(saver)) return false;
    ChangesWritten(former);
    return true;
}

// At this level it only refuses a row still in isInserted; ChangesWritten calls it once the row is
// already isBrowse.
void TDACDatabaseClassItem::EnsureDetailDefaults()
{
    if (FItemState == isInserted) throw Exception(Format("%s.%s : Wrong state for getting details", {ClassName(), "EnsureDetailDefaults"}));
}

// The checks run in order: the state first, then an empty identifier, then whether the identifier
// may be saved at all.
void TDACDatabaseClassItem::ItemIDOverride(const QString& aItemID)
{
    CheckItemStateForItemIDOverride();
    if (aItemID.isEmpty()) throw Exception(Format("%s.%s : New ItemID is empty", {ClassName(), "ItemIDOverride"}));
    if (!FItemIDSaveable) throw Exception(Format("%s.%s : ItemID is not saveable", {ClassName(), "ItemIDOverride"}));
    FItemID = aItemID;
}

// Moves a stored row between isBrowse and isEdited as _IsUnchanged answers, so undoing edits by
// hand clears isEdited. Other declared states are left alone, and values outside the enum raise.
void TDACDatabaseClassItem::DetermineItemState()
{
    switch (FItemState) {
    case isBrowse:
        if (!_IsUnchanged()) ChangeItemState(isEdited);
        break;
    case isEdited:
        if (_IsUnchanged()) ChangeItemState(isBrowse);
        break;
    case isUnknown:
    case isInserted:
    case isDeleted: break;
    default: throw Exception(Format("%s.%s : internal error", {ClassName(), "DetermineItemState"}));
    }
}

// Returns the identifier as SQL text: string identifiers go through QuotedStr, and numeric ones
// are passed as they stand, e.g. ID 42 gives 42.
QString TDACDatabaseClassItem::PrepareItemIDForDB() const
{
    switch (FItemIDDataType) {
    case ftString: return QuotedStr(FItemID);
    case ftInteger:
    case ftLargeint: return FItemID;
    default: throw Exception(Format("%s.%s : Unknown Field Type for converting ID", {ClassName(), "PrepareItemIDForDB"}));
    }
}

// Returns the identifier as a bound parameter value: with ftInteger the text "42" becomes the
// qint64 42, while "4x" raises instead of binding a wrong number.
QVariant TDACDatabaseClassItem::ItemIDParam() const
{
    // a row without its identifier yet matches no stored row
    if (FItemID.isEmpty()) return QVariant();
    switch (FItemIDDataType) {
    case ftString: return FItemID;
    case ftInteger:
    case ftLargeint: {
        bool ok = false;
        const qint64 id = FItemID.toLongLong(&ok);
        if (!ok) throw Exception(Format("%s.%s : ItemID \"%s\" is not a number", {ClassName(), "ItemIDParam", FItemID}));
        return id;
    }
    default: throw Exception(Format("%s.%s : Unknown Field Type for converting ID", {ClassName(), "ItemIDParam"}));
    }
}

// No columns exist at this level, so every index raises.
QVariant TDACDatabaseClassItem::Value(int aColumn) const
{
    throw Exception(Format("%s.%s : No column %d", {ClassName(), "Value", aColumn}));
}

void TDACDatabaseClassItem::SetValue(int aColumn, const QVariant&)
{
    throw Exception(Format("%s.%s : No column %d", {ClassName(), "SetValue", aColumn}));
}

// The name is looked up through the owner's ColumnIndex, which raises on an unknown name before
// Value is reached.
QVariant TDACDatabaseClassItem::Value(const QString& aColumn) const
{
    return Value(FdcOwner->ColumnIndex(aColumn));
}

void TDACDatabaseClassItem::SetValue(const QString& aColumn, const QVariant& aValue)
{
    SetValue(FdcOwner->ColumnIndex(aColumn), aValue);
}

// --- collection ---

const TDACColumnList& TDACDatabaseClass::ColumnList() const
{
    // A static empty list gives a valid reference to return when a class defines no columns.
    static const TDACColumnList none;
    return none;
}

// Searches linearly and compares names without regard to case, so the first match wins, e.g.
// "name" finds a column named "Name".
int TDACDatabaseClass::ColumnIndex(const QString& aColumn) const
{
    const TDACColumnList& columns = ColumnList();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].Name.compare(aColumn, Qt::CaseInsensitive) == 0) return i;
    throw Exception(Format("%s.%s : No column %s", {ClassName(), "ColumnIndex", aColumn}));
}

// The database is not owned by this object; it must be assigned and connected when this object is
// created and must outlive it.
TDACDatabaseClass::TDACDatabaseClass(TDACDatabase* aDBNotOwned) : FDBNotOwned(aDBNotOwned)
{
    KAVELO_ASSERT(FDBNotOwned != nullptr, Format("%s.%s : Database object not assigned", {ClassName(), "Create"}));
    KAVELO_ASSERT(FDBNotOwned->Connected(), Format("%s.%s : Database not connected", {ClassName(), "Create"}));
}

TDACDatabaseClass::~TDACDatabaseClass() = default;

// Dropping the lists also ends any reserved identifier block and invalidates the dictionaries,
// since their positions refer to the old rows.
void TDACDatabaseClass::DropLists()
{
    FObjectList.reset();
    FDeletedObjectList.reset();
    FBulkIDsInUse = false;
    FDictUnItemIDValidity = false;
}

// omAdd keeps the current rows, creating an empty list if none exists. Any other mode drops
// everything, including pending deletions, without the pending-change check that Close makes.
void TDACDatabaseClass::Open(TOpenMode aOpenMode)
{
    if (aOpenMode == omAdd) {
        if (!FObjectList) FObjectList = std::make_unique<TItemList>();
        FDictUnItemIDValidity = false;
        return;
    }
    DropLists();
    FObjectList = std::make_unique<TItemList>();
}

void TDACDatabaseClass::Close()
{
    // Raises while unsaved changes remain, so Close never throws them away silently.
    CheckPendingChanges();
    DropLists();
}

// Reports the deleted list first, then the first row in the list that is edited, inserted or
// deleted, naming that row's ItemID.
void TDACDatabaseClass::CheckPendingChanges() const
{
    if (FDeletedObjectList && !FDeletedObjectList->empty())
        throw Exception(Format("%s.%s : %d uncommitted deleted objects remaining",
                               {ClassName(), "CheckPendingChanges", static_cast<int>(FDeletedObjectList->size())}));
    if (FObjectList)
        for (const auto& item : *FObjectList)
            if (item && (item->ItemState() == isEdited || item->ItemState() == isInserted || item->ItemState() == isDeleted))
                throw Exception(Format("%s.%s : Record with ID=%s cannot be closed", {ClassName(), "CheckPendingChanges", item->ItemID()}));
}

void TDACDatabaseClass::CheckAssigned(const char* aMethod) const
{
    KAVELO_ASSERT(FObjectList != nullptr, Format("%s.%s : Objectlist not assigned", {ClassName(), aMethod}));
}

int TDACDatabaseClass::Count() const
{
    CheckAssigned("Count");
    return static_cast<int>(FObjectList->size());
}

// Raises on an invalid index; it can still return null for a slot emptied by ReRead.
TDACDatabaseClassItem* TDACDatabaseClass::Item(int aObjectListIndex) const
{
    IsValidIndex(aObjectListIndex, true);
    return (*FObjectList)[static_cast<size_t>(aObjectListIndex)].get();
}

int TDACDatabaseClass::First() const
{
    CheckAssigned("First");
    return FObjectList->empty() ? InvalidIndex : 0;
}

int TDACDatabaseClass::Last() const
{
    CheckAssigned("Last");
    return FObjectList->empty() ? InvalidIndex : Count() - 1;
}

// Clamps instead of stepping past the end: with 3 rows, Next(2) returns 2, so callers detect the
// end with Eof rather than by a changed index.
int TDACDatabaseClass::Next(int aObjectListIndex) const
{
    CheckAssigned("Next");
    return aObjectListIndex < Count() - 1 ? aObjectListIndex + 1 : aObjectListIndex;
}

int TDACDatabaseClass::Prior(int aObjectListIndex) const
{
    CheckAssigned("Prior");
    return aObjectListIndex > 0 ? aObjectListIndex - 1 : aObjectListIndex;
}

// True for an empty list or an index past the last row: with 3 rows, Eof(3) is true and Eof(2) is
// false.
bool TDACDatabaseClass::Eof(int aObjectListIndex) const
{
    CheckAssigned("Eof");
    return FObjectList->empty() || aObjectListIndex > Count() - 1;
}

bool TDACDatabaseClass::Bof(int aObjectListIndex) const
{
    CheckAssigned("Bof");
    return FObjectList->empty() || aObjectListIndex < 0;
}

bool TDACDatabaseClass::IsValidIndex(int aObjectListIndex, bool aWithException) const
{
    CheckAssigned("IsValidIndex");
    // With 3 rows, only 0, 1 and 2 are valid; with none, no index is.
    const bool valid = aObjectListIndex >= 0 && aObjectListIndex <= Count() - 1;
    if (!valid && aWithException)
        throw Exception(Format("%s.%s : Invalid objectlistindex (%d)", {ClassName(), "IsValidIndex", aObjectListIndex}));
    return valid;
}

void TDACDatabaseClass::SetOrderBy(const QString& aOrderBy)
{
    FOrderBy = aOrderBy;
    // Whitespace-only text leaves FOrderBySet false, although FOrderBy keeps the text as given.
    FOrderBySet = !aOrderBy.trimmed().isEmpty();
}

void TDACDatabaseClass::SetLocateByItemIDMethod(TLocateMethod aMethod)
{
    FLocateByItemIDMethod = aMethod;
    // Invalidating the dictionaries makes a switch to lmDictionary build them fresh on its first
    // lookup.
    FDictUnItemIDValidity = false;
}

void TDACDatabaseClass::_CanInsert()
{
    CheckAssigned("_CanInsert");
    // Locks raise EDACStateValueError so that CanInsert(false) can answer false instead.
    if (FObjectListLocked) throw EDACStateValueError(QStringLiteral("The list of items is locked for inserts"));
}

bool TDACDatabaseClass::CanInsert(bool aMustBeAble)
{
    try {
        _CanInsert();
    } catch (const EDACStateValueError&) {
        if (aMustBeAble) throw;
        return false;
    }
    return true;
}

// At this level it only checks that inserting is allowed; no row is created and InvalidIndex is
// returned.
int TDACDatabaseClass::Insert()
{
    _CanInsert();
    return InvalidIndex;
}

// Takes ownership of the row. When the dictionaries are valid, the new row is added to them at its
// index, so no rebuild is needed; a null row is stored but not indexed.
int TDACDatabaseClass::Append(std::unique_ptr<TDACDatabaseClassItem> aItem)
{
    CheckAssigned("Append");
    FObjectList->push_back(std::move(aItem));
    const int index = Count() - 1;
    const TDACDatabaseClassItem* item = (*FObjectList)[static_cast<size_t>(index)].get();
    if (FDictUnItemIDValidity && item) {
        FDictUnItemID.insert(item->ItemID(), index);
        FDictUnItemIDRev.insert(index, item->ItemID());
    }
    return index;
}

// The old row object is destroyed, and the dictionaries are invalidated because the new row may
// carry a different ItemID.
void TDACDatabaseClass::Replace(int aObjectListIndex, std::unique_ptr<TDACDatabaseClassItem> aItem)
{
    IsValidIndex(aObjectListIndex, true);
    (*FObjectList)[static_cast<size_t>(aObjectListIndex)] = std::move(aItem);
    FDictUnItemIDValidity = false;
}

qint64 TDACDatabaseClass::GetNewID(const QString& aTableName, const QString& aIDFieldName)
{
    return GetNewID(aTableName, aIDFieldName, 1, false);
}

// Without a reserved block, each call goes to the database counter. With one, each call hands out
// the next reserved number regardless of the table, and aIncrement must be 1. Example: a block
// reserving 5 with highest 105 yields 101 to 105, and a sixth call asserts.
qint64 TDACDatabaseClass::GetNewID(const QString& aTableName, const QString& aIDFieldName, int aIncrement, bool aResetFirst)
{
    if (!FBulkIDsInUse) return FDBNotOwned->GetNewID(aTableName, aIDFieldName, aIncrement, aResetFirst);
    KAVELO_ASSERT(aIncrement == 1 && FBulkID + aIncrement - 1 <= FBulkHighestID,
                  Format("%s.%s : Reserved identifiers exhausted", {ClassName(), "GetNewID"}));
    return FBulkID++;
}

void TDACDatabaseClass::SetBulkIDs(const QString& aTableName, const QString& aIDFieldName, int aCount, bool aResetFirst)
{
    // Cleared first, so that if the database call throws, no stale block stays in use.
    FBulkIDsInUse = false;
    FBulkHighestID = FDBNotOwned->GetNewID(aTableName, aIDFieldName, aCount, aResetFirst);
    // Example: aCount 3 with a highest ID of 50 gives a first ID of 48, so the block is 48, 49 and
    // 50.
    FBulkID = FBulkHighestID - aCount + 1;
    FBulkIDsInUse = true;
}

void TDACDatabaseClass::BulkIDsCancel()
{
    FBulkIDsInUse = false;
}

// Rebuilds both maps from scratch; null slots left by ReRead are skipped.
void TDACDatabaseClass::BuildDictionaries()
{
    FDictUnItemID.clear();
    FDictUnItemIDRev.clear();
    for (int i = 0; i < Count(); ++i) {
        const TDACDatabaseClassItem* item = (*FObjectList)[static_cast<size_t>(i)].get();
        if (!item) continue;
        FDictUnItemID.insert(item->ItemID(), i);
        FDictUnItemIDRev.insert(i, item->ItemID());
    }
    FDictUnItemIDValidity = true;
}

// Tries the given index and the next one first, which is cheap when callers step forward through
// the rows, and only then uses the dictionary or a linear scan. A miss gives InvalidIndex, or
// raises when aMustFind is set.
int TDACDatabaseClass::LocateByItemID(int aObjectListIndex, const QString& aItemID, bool aMustFind)
{
    KAVELO_ASSERT(!aItemID.isEmpty(), QStringLiteral("Empty ItemID string"));
    CheckAssigned("LocateByItemID");
    // The bounds check lets aObjectListIndex be InvalidIndex or the last index without any risk of
    // reading outside the list.
    const auto matches = [this, &aItemID](int i) {
        return i >= 0 && i < Count() && (*FObjectList)[static_cast<size_t>(i)] && (*FObjectList)[static_cast<size_t>(i)]->ItemID() == aItemID;
    };
    int found = InvalidIndex;
    if (matches(aObjectListIndex))
        found = aObjectListIndex;
    else if (matches(aObjectListIndex + 1))
        found = aObjectListIndex + 1;
    else if (FLocateByItemIDMethod == lmDictionary) {
        if (!FDictUnItemIDValidity) BuildDictionaries();
        found = FDictUnItemID.value(aItemID, InvalidIndex);
    } else {
        for (int i = 0; i < Count() && found == InvalidIndex; ++i)
            if (matches(i)) found = i;
    }
    if (found == InvalidIndex && aMustFind)
        throw Exception(Format("%s.%s : Could not locate ItemID=\"%s\"", {ClassName(), "LocateByItemID", aItemID}));
    return found;
}

int TDACDatabaseClass::LocateByItemID(int aObjectListIndex, qint64 aItemID, bool aMustFind)
{
    // Numbers are compared as text: 42 becomes "42", so a row whose ItemID reads "042" is not
    // found.
    return LocateByItemID(aObjectListIndex, QString::number(aItemID), aMustFind);
}

// Keeps the dictionaries in step after a save or delete at one index. InvalidIndex, or a delete,
// invalidates them; an insert adds the row's current ItemID; an edit changes neither position nor
// ID. Any other state raises.
void TDACDatabaseClass::NonStandardLocatesUpdate(int aObjectListIndex, TDACItemState aItemState)
{
    if (aObjectListIndex == InvalidIndex) {
        FDictUnItemIDValidity = false;
        return;
    }
    switch (aItemState) {
    case isInserted:
        if (FDictUnItemIDValidity && IsValidIndex(aObjectListIndex, false) && Item(aObjectListIndex)) {
            FDictUnItemID.insert(Item(aObjectListIndex)->ItemID(), aObjectListIndex);
            FDictUnItemIDRev.insert(aObjectListIndex, Item(aObjectListIndex)->ItemID());
        }
        break;
    case isDeleted:
        // the rows behind a removed one move up: positions are no longer known
        FDictUnItemIDValidity = false;
        break;
    case isEdited: break;
    default: throw Exception(Format("%s.%s : Invalid itemstate for operation", {ClassName(), "NonStandardLocatesUpdate"}));
    }
}

bool TDACDatabaseClass::Save(int aObjectListIndex)
{
    TDACDatabaseClassItem* item = Item(aObjectListIndex);
    // The state from before the save decides the dictionary update, because a saved row is already
    // isBrowse afterwards.
    const TDACItemState former = item->ItemState();
    const bool written = item->Save();
    if (written) NonStandardLocatesUpdate(aObjectListIndex, former);
    return written;
}

// Returns the index to show next: the same position, or the new last one. Example: with 3 rows,
// deleting index 2 returns 1, and deleting the only row returns InvalidIndex.
int TDACDatabaseClass::Delete(int aObjectListIndex, bool aImmediate)
{
    KAVELO_ASSERT(FObjectList && !FObjectList->empty(), Format("%s.%s : No items to delete", {ClassName(), "Delete"}));
    IsValidIndex(aObjectListIndex, true);
    TDACDatabaseClassItem* item = Item(aObjectListIndex);
    // With true, a lock refusal raises with its own message instead of returning false.
    item->CanDelete(true);
    const auto position = FObjectList->begin() + aObjectListIndex;
    // Immediate mode writes the delete at once for stored rows; deferred mode moves stored rows to
    // the deleted list so that SaveAll writes them later.
    if (aImmediate) {
        const TDACItemState former = item->ItemState();
        item->Delete();
        if (IsStored(former)) {
            try {
                item->Save();
            } catch (...) {
                // the row is still in the database: it stays in the list as it was
                item->UndoDelete(former);
                throw;
            }
        }
        // Erasing destroys the row object, whether or not it was ever stored.
        FObjectList->erase(position);
    } else {
        std::unique_ptr<TDACDatabaseClassItem> taken = std::move(*position);
        FObjectList->erase(position);
        // A row that was never stored has nothing to delete in the database, so it is just
        // destroyed when it goes out of scope here.
        if (taken->ItemState() != isInserted) {
            if (!FDeletedObjectList) FDeletedObjectList = std::make_unique<TItemList>();
            FDeletedObjectList->push_back(std::move(taken));
        }
    }
    NonStandardLocatesUpdate(aObjectListIndex, isDeleted);
    if (FObjectList->empty()) return InvalidIndex;
    return std::min(aObjectListIndex, Count() - 1);
}

bool TDACDatabaseClass::IsModified() const
{
    if (FDeletedObjectList && !FDeletedObjectList->empty()) return true;
    if (!FObjectList) return false;
    return std::any_of(FObjectList->begin(), FObjectList->end(), [](const auto& item) {
        return item && (item->ItemState() == isEdited || item->ItemState() == isInserted || item->ItemState() == isDeleted);
    });
}

bool TDACDatabaseClass::SaveAll()
{
    CheckAssigned("SaveAll");
    // All rows are written in one transaction and the row objects change only
    // after it committed: a failure leaves the database and every pending
    // change as they were, so the user can correct and save again.
    struct TWritten {
        TDACDatabaseClassItem* Item;
        TDACItemState Former;
        int Index;
    };
    std::vector<TWritten> written;
    TDACSaver saver(FDBNotOwned);
    // Writes run in order: the deleted list, then rows marked isDeleted within the list, then
    // edits and inserts.
    FDBNotOwned->StartTransaction();
    try {
        if (FDeletedObjectList)
            for (auto& item : *FDeletedObjectList) item->WriteDelete(saver);
        for (int i = 0; i < Count(); ++i) {
            TDACDatabaseClassItem* item = (*FObjectList)[static_cast<size_t>(i)].get();
            // Rows deleted in place are recorded only so they are counted in the result; they are
            // skipped later and removed after the commit.
            if (item && item->ItemState() == isDeleted && item->WriteChanges(saver)) written.push_back({item, isDeleted, i});
        }
        for (int i = 0; i < Count(); ++i) {
            TDACDatabaseClassItem* item = (*FObjectList)[static_cast<size_t>(i)].get();
            if (!item || (item->ItemState() != isEdited && item->ItemState() != isInserted)) continue;
            const TDACItemState former = item->ItemState();
            if (item->WriteChanges(saver)) written.push_back({item, former, i});
        }
        FDBNotOwned->Commit();
    } catch (...) {
        try {
            // A rollback failure of type Exception is dropped, so the rethrow below reports the
            // original error.
            FDBNotOwned->Rollback();
        } catch (const Exception&) {
            // the write error is the one to report
        }
        throw;
    }
    // Computed before the deleted list is reset, so written deletions count toward the true
    // result.
    const bool any = !written.empty() || (FDeletedObjectList && !FDeletedObjectList->empty());
    FDeletedObjectList.reset();
    for (const TWritten& w : written) {
        if (w.Former == isDeleted) continue;
        w.Item->ChangesWritten(w.Former);
        // Dictionary entries for inserted rows are added while indexes still match; the deleted
        // rows are removed only afterwards, which is why removal comes last.
        NonStandardLocatesUpdate(w.Index, w.Former);
    }
    // remove_if shifts later rows forward, so positions change and the dictionaries must be
    // rebuilt.
    const auto removed = std::remove_if(FObjectList->begin(), FObjectList->end(),
                                        [](const auto& item) { return item && item->ItemState() == isDeleted; });
    if (removed != FObjectList->end()) {
        FObjectList->erase(removed, FObjectList->end());
        FDictUnItemIDValidity = false;
    }
    return any;
}

// Pending deletions return, but appended at the end rather than at their former positions.
// Inserted rows are dropped and edited rows restore their values.
void TDACDatabaseClass::CancelChanges()
{
    CheckAssigned("CancelChanges");
    if (FDeletedObjectList) {
        for (auto& item : *FDeletedObjectList) FObjectList->push_back(std::move(item));
        FDeletedObjectList.reset();
    }
    for (int i = 0; i < Count();) {
        TDACDatabaseClassItem* item = (*FObjectList)[static_cast<size_t>(i)].get();
        if (item && item->ItemState() == isInserted) {
            FObjectList->erase(FObjectList->begin() + i);
            // The index is not advanced after an erase, because the next row has moved into this
            // slot.
            continue;
        }
        if (item && item->ItemState() == isEdited) item->CancelChanges();
        ++i;
    }
    FDictUnItemIDValidity = false;
}

// Only an isBrowse row may be reread. Its slot becomes null, which Item then returns and the scans
// and saves of this class skip.
void TDACDatabaseClass::ReRead(int aObjectListIndex)
{
    TDACDatabaseClassItem* item = Item(aObjectListIndex);
    if (item && item->ItemState() != isBrowse)
        throw Exception(Format("%s.%s : Record with ID=%s cannot be reread because it is not in the isBrowse state",
                               {ClassName(), "ReRead", item->ItemID()}));
    (*FObjectList)[static_cast<size_t>(aObjectListIndex)].reset();
    FDictUnItemIDValidity = false;
}

void TDACDatabaseClass::SortOn(const std::function<bool(const TDACDatabaseClassItem&, const TDACDatabaseClassItem&)>& aLessThan)
{
    KAVELO_ASSERT(static_cast<bool>(aLessThan), Format("%s.%s : No compare function", {ClassName(), "SortOn"}));
    CheckAssigned("SortOn");
    // The stable sort keeps rows that compare equal in their current order. Null slots sort after
    // every real row, because a non-null row is ordered before a null one.
    std::stable_sort(FObjectList->begin(), FObjectList->end(), [&aLessThan](const auto& a, const auto& b) {
        if (!a || !b) return static_cast<bool>(a) && !b;
        return aLessThan(*a, *b);
    });
    FDictUnItemIDValidity = false;
}
