/*
 * Tests the list-and-row layer over the ITEMS table. The fixture fills ITEMS with rows 1 to 3 by
 * direct SQL and then opens a TdcITEMS list over them ordered by ITEMID, so every test starts with
 * three browse rows at indexes 0 to 2. Tests change rows through Set, Insert, Delete and
 * CancelChanges, write them with Save or SaveAll, and then check both the item states and the
 * stored columns, read back with direct SQL, to compare the list's view with the table. Errors are
 * compared as the text ErrorOf returns, so message wording is part of what is tested.
 */
#include "DbTest.h"
#include "TestTables.h"

using ::testing::HasSubstr;

namespace {
class CollectionTest : public DbTest {
protected:
    QStringList Schema() const override { return kTestTablesSchema; }
    // The order matters: the base SetUp runs first, then the connection, then the rows, and the
    // list is opened only after the rows exist. ResetHighestID follows the direct inserts so that
    // the next identifier handed out is 4, which InsertedRowsStayInsertedUntilSaved and
    // BulkIdentifiersComeFromOneReservation both expect.
    void SetUp() override
    {
        DbTest::SetUp();
        Connect();
        FDB->GetNewID("ITEMS", "ITEMID");  // identifier 0 stays unused
        for (int id = 1; id <= 3; ++id)
            FDB->ExecuteDirect(QString("INSERT INTO ITEMS (ITEMID, NAME, COUNTER, FLAG, LOCKED) VALUES (%1, 'item %1', %1, 'NO', 'NO')").arg(id));
        FDB->ResetHighestID("ITEMS");
        // Opened with omReplace after the inserts, so Count() is 3 and Row(0) holds ITEMID 1.
        FList = std::make_unique<TdcITEMS>(FDB.get());
        FList->SetOrderBy("ITEMID");
        FList->Open(omReplace);
    }
    // The list was built on FDB.get(), so it is released before the base teardown runs.
    void TearDown() override
    {
        FList.reset();
        DbTest::TearDown();
    }
    // Reads the table and not the list, so it shows what was really written; for example, after
    // another session sets COUNTER to 99, Stored(1, "COUNTER") gives "99" even though the list
    // still holds 1.
    QString Stored(qint64 aID, const QString& aColumn)
    {
        return Fetch(aColumn, "ITEMS", QString("ITEMID=%1").arg(aID)).toString();
    }
    // Counts rows in the table itself, so a deferred delete that has not been saved still counts.
    int Rows() { return Fetch("COUNT(*)", "ITEMS").toInt(); }
    std::unique_ptr<TdcITEMS> FList;
};

// A row of a table whose key is text.
class TdciCODES : public TDACDatabaseClassItem {
public:
    // Uses the text column CODE as the key, with the key marked saveable, and starts the row in
    // isInserted, so Save writes an INSERT with the quoted key.
    TdciCODES(TDACDatabaseClass* aOwner, const QString& aCode) : TDACDatabaseClassItem(aOwner, "CODES", "CODE", ftString, true)
    {
        SetItemID(aCode);
        ChangeItemState(isInserted);
    }
    QString Caption;

protected:
    // Passes an empty old value for CAPTION, so on an inserted row the caption is always
    // collected, even when it is empty.
    void _AddSaveValues(TDACSaver* aSaver) override
    {
        TDACDatabaseClassItem::_AddSaveValues(aSaver);
        aSaver->AddValueAsString("CAPTION", 40, QString(), Caption);
    }
};
}  // namespace

// Tries all 25 from/to pairs, each on a fresh row. rowIn reaches isEdited and isDeleted by way of
// isBrowse, because a direct step from isUnknown to either of them is refused.
TEST_F(CollectionTest, ItemStateMachineEveryTransition)
{
    TDACDatabaseClass* owner = FList.get();
    const auto rowIn = [owner](TDACItemState aState) {
        auto row = std::make_unique<TDACDatabaseClassItem>(owner, "T", "ID", ftLargeint, true);
        switch (aState) {
        case isUnknown: break;
        case isBrowse: row->ChangeItemState(isBrowse); break;
        case isEdited: row->ChangeItemState(isBrowse), row->ChangeItemState(isEdited); break;
        case isInserted: row->ChangeItemState(isInserted); break;
        case isDeleted: row->ChangeItemState(isBrowse), row->ChangeItemState(isDeleted); break;
        }
        return row;
    };
    // Rows of expected are the old state and columns the new one. For example, isInserted to
    // isEdited gives isInserted, so a new row stays new when it is edited; isEdited to isEdited is
    // allowed and changes nothing; every change away from isDeleted is refused.
    const TDACItemState all[] = {isUnknown, isBrowse, isEdited, isInserted, isDeleted};
    // expected state after the change, or isUnknown for a refusal (no allowed change ends in isUnknown)
    const TDACItemState expected[5][5] = {
        /* isUnknown  */ {isUnknown, isBrowse, isUnknown, isInserted, isUnknown},
        /* isBrowse   */ {isUnknown, isUnknown, isEdited, isUnknown, isDeleted},
        /* isEdited   */ {isUnknown, isBrowse, isEdited, isUnknown, isDeleted},
        /* isInserted */ {isUnknown, isBrowse, isInserted, isUnknown, isDeleted},
        /* isDeleted  */ {isUnknown, isUnknown, isUnknown, isUnknown, isUnknown},
    };
    for (int from = 0; from < 5; ++from)
        for (int to = 0; to < 5; ++to) {
            auto row = rowIn(all[from]);
            const std::string msg = ErrorOf([&] { row->ChangeItemState(all[to]); });
            // A refusal names both states and leaves the row in its old state.
            if (expected[from][to] == isUnknown) {
                EXPECT_EQ(msg, ("TDACDatabaseClassItem.ChangeItemState : Invalid new state (old state=" + ItemStateName(all[from]) +
                                ", new state=" + ItemStateName(all[to]))
                                   .toStdString());
                EXPECT_EQ(row->ItemState(), all[from]);
            } else {
                EXPECT_EQ(msg, "no error") << from << "->" << to;
                EXPECT_EQ(row->ItemState(), expected[from][to]) << from << "->" << to;
            }
        }
    // A value outside the enum is refused too, and then the message names only the old state.
    auto row = rowIn(isBrowse);
    EXPECT_EQ(ErrorOf([&] { row->ChangeItemState(static_cast<TDACItemState>(7)); }),
              "TDACDatabaseClassItem.ChangeItemState : Invalid new state (old state=isBrowse)");
}

// A row in isUnknown can't be read, saved or given a new key. An override needs isInserted and a
// non-empty value. A string key is quoted with its apostrophe doubled, so "it's" becomes 'it''s'.
// A deleted row passes the save check but not a second delete check. An ftFloat key that is not
// saveable refuses both the override and the conversion for SQL.
TEST_F(CollectionTest, ItemStateGuardsAndIdentifiers)
{
    TDACDatabaseClass* owner = FList.get();
    TDACDatabaseClassItem row(owner, "T", "ID", ftString, true);
    EXPECT_EQ(ErrorOf([&] { row.CheckItemStateForRead(); }), "TDACDatabaseClassItem.CheckItemStateForRead : Wrong state for reading object properties");
    EXPECT_EQ(ErrorOf([&] { row.CheckItemStateForSave(); }), "TDACDatabaseClassItem.CheckItemStateForSave : Wrong state for saving object");
    EXPECT_EQ(ErrorOf([&] { row.ItemIDOverride("x"); }), "TDACDatabaseClassItem.CheckItemStateForItemIDOverride : Wrong state for ItemID override");
    row.ChangeItemState(isInserted);
    EXPECT_EQ(ErrorOf([&] { row.ItemIDOverride(""); }), "TDACDatabaseClassItem.ItemIDOverride : New ItemID is empty");
    row.ItemIDOverride("it's");
    EXPECT_EQ(row.PrepareItemIDForDB(), "'it''s'");
    EXPECT_EQ(ErrorOf([&] { row.EnsureDetailDefaults(); }), "TDACDatabaseClassItem.EnsureDetailDefaults : Wrong state for getting details");
    row.ChangeItemState(isBrowse);
    row.ChangeItemState(isDeleted);
    EXPECT_NO_THROW(row.CheckItemStateForSave());
    EXPECT_EQ(ErrorOf([&] { row.CheckItemStateForDelete(); }), "TDACDatabaseClassItem.CheckItemStateForDelete : Wrong state for deleting object");
    TDACDatabaseClassItem fixed(owner, "T", "ID", ftFloat, false);
    fixed.ChangeItemState(isInserted);
    EXPECT_EQ(ErrorOf([&] { fixed.ItemIDOverride("1"); }), "TDACDatabaseClassItem.ItemIDOverride : ItemID is not saveable");
    EXPECT_EQ(ErrorOf([&] { fixed.PrepareItemIDForDB(); }), "TDACDatabaseClassItem.PrepareItemIDForDB : Unknown Field Type for converting ID");
}

// The UPDATE writes only the columns this row changed. COUNTER=99, set by another session,
// survives the save of NAME. A value that is changed and then set back to its loaded value puts
// the row back in isBrowse, so Save returns false and the list no longer reports changes.
TEST_F(CollectionTest, EditSavesOnlyTheChangedColumns)
{
    ASSERT_EQ(FList->Count(), 3);
    TdciITEMS* row = FList->Row(0);
    EXPECT_EQ(row->Values().NAME, "item 1");
    row->Set([](auto& v) { v.NAME = "renamed"; });
    EXPECT_EQ(row->ItemState(), isEdited);
    EXPECT_TRUE(FList->IsModified());
    // another user changes a column this row did not touch
    FDB->ExecuteDirect("UPDATE ITEMS SET COUNTER = 99 WHERE ITEMID = 1");
    EXPECT_TRUE(FList->Save(0));
    EXPECT_EQ(row->ItemState(), isBrowse);
    EXPECT_EQ(Stored(1, "NAME"), "renamed");
    EXPECT_EQ(Stored(1, "COUNTER"), "99");
    // changed and changed back: nothing to write
    row->Set([](auto& v) { v.COUNTER = 5; });
    row->Set([](auto& v) { v.COUNTER = 1; });
    EXPECT_EQ(row->ItemState(), isBrowse);
    EXPECT_FALSE(FList->Save(0));
    EXPECT_FALSE(FList->IsModified());
    FList->Close();
}

// Checks that each column type survives a save and a reopen: quotes of both kinds, 2^50 (more than
// 32 bits), a small double, a date, a boolean, and a memo of over 5000 characters that contains
// colons.
TEST_F(CollectionTest, ValuesRoundTripWithTheirLiterals)
{
    TdciITEMS* row = FList->Row(1);
    const QString quoted = "O'Brien's \"ditch\"";
    const QString memo = QString(5000, QChar('x')) + "it's: :NOTES";
    row->Set([&](auto& v) {
        v.NAME = quoted;
        v.BIGNUM = qint64(1) << 50;
        v.AMOUNT = 1.5e-7;
        v.STAMP = EncodeDate(2023, 3, 4);
        v.FLAG = true;
        v.NOTES = memo;
    });
    FList->SaveAll();
    FList->Open(omReplace);
    const auto& v = FList->Row(1)->Values();
    EXPECT_EQ(v.NAME, quoted);
    EXPECT_EQ(v.BIGNUM, qint64(1) << 50);
    EXPECT_DOUBLE_EQ(v.AMOUNT, 1.5e-7);
    EXPECT_DOUBLE_EQ(v.STAMP, EncodeDate(2023, 3, 4));
    EXPECT_TRUE(v.FLAG);
    EXPECT_EQ(v.NOTES, memo);
    // the null marker is written as NULL
    FList->Row(1)->Set([](auto& x) {
        x.AMOUNT = NullDouble;
        x.STAMP = NullDouble;
        x.NOTES.clear();
    });
    FList->Save(1);
    EXPECT_EQ(Fetch("COUNT(*)", "ITEMS", "ITEMID = 2 AND AMOUNT IS NULL AND STAMP IS NULL AND NOTES = ''").toInt(), 1);
}

// The UPDATE for ITEMID 1 affects 0 rows once that row is gone, and the save fails with the SQL in
// the message. The row stays isEdited with its new NAME, so a later save can try again.
TEST_F(CollectionTest, UpdateOfARowDeletedElsewhereFails)
{
    TdciITEMS* row = FList->Row(0);
    row->Set([](auto& v) { v.NAME = "x"; });
    FDB->ExecuteDirect("DELETE FROM ITEMS WHERE ITEMID = 1");
    EXPECT_EQ(ErrorOf([&] { FList->Save(0); }),
              "Internal error, expected 1 affected record, but found 0., SQL=\"UPDATE ITEMS SET NAME='x' WHERE ITEMID=1\"");
    // the row keeps its state and new value for another try
    EXPECT_EQ(row->ItemState(), isEdited);
    EXPECT_EQ(row->Values().NAME, "x");
}

// Validate(false) answers false, and Validate(true) and Save throw EDACStateValueError while the
// row stays isEdited. A 41-character NAME is refused inside Set. CancelChanges restores "item 1"
// and isBrowse. A second cancel fails because it asks for the refused change from isBrowse to
// isBrowse.
TEST_F(CollectionTest, ValidationRefusalsAreAnswersOrErrors)
{
    TdciITEMS* row = FList->Row(0);
    row->Set([](auto& v) { v.NAME = " "; });
    EXPECT_FALSE(row->Validate(false));
    EXPECT_THROW(row->Validate(true), EDACStateValueError);
    EXPECT_THROW(FList->Save(0), EDACStateValueError);
    EXPECT_EQ(row->ItemState(), isEdited);
    EXPECT_EQ(ErrorOf([&] { row->Set([](auto& v) { v.NAME = QString(41, 'n'); }); }), "NAME cannot exceed 40 characters");
    row->CancelChanges();
    EXPECT_EQ(row->Values().NAME, "item 1");
    EXPECT_EQ(row->ItemState(), isBrowse);
    EXPECT_EQ(ErrorOf([&] { row->CancelChanges(); }),
              "TdciITEMS.ChangeItemState : Invalid new state (old state=isBrowse, new state=isBrowse");
}

// A list lock blocks edit, delete and insert. Each check answers false, or throws when asked to.
// SetSkipIsLockedCheck lets exactly one check through: the next CanEdit(true) passes and the one
// after it is refused again. A row's own LOCKED='YES', seen after a reopen, blocks Set and
// immediate deletes, and the table keeps all three rows.
TEST_F(CollectionTest, LocksRefuseEditsAndDeletes)
{
    TdciITEMS* row = FList->Row(0);
    FList->SetObjectListLocked(true);
    EXPECT_FALSE(row->CanEdit(false));
    EXPECT_EQ(ErrorOf([&] { row->CanEdit(true); }), "This list of items is locked for editing");
    EXPECT_EQ(ErrorOf([&] { row->CanDelete(true); }), "This list of items is locked for deleting");
    EXPECT_FALSE(FList->CanInsert(false));
    EXPECT_EQ(ErrorOf([&] { FList->Insert(); }), "The list of items is locked for inserts");
    // a skipped lock check applies once
    row->SetSkipIsLockedCheck(true);
    EXPECT_TRUE(row->CanEdit(true));
    EXPECT_FALSE(row->CanEdit(false));
    FList->SetObjectListLocked(false);
    // the row's own lock column
    FDB->ExecuteDirect("UPDATE ITEMS SET LOCKED = 'YES' WHERE ITEMID = 2");
    FList->Open(omReplace);
    EXPECT_TRUE(FList->Row(1)->IsLocked());
    EXPECT_EQ(ErrorOf([&] { FList->Row(1)->Set([](auto& v) { v.NAME = "x"; }); }), "This record is locked for editing");
    EXPECT_EQ(ErrorOf([&] { FList->Delete(1, true); }), "This record is locked for deleting");
    EXPECT_EQ(Rows(), 3);
}

TEST_F(CollectionTest, InsertedRowsStayInsertedUntilSaved)
{
    // The new row gets ID "4" from the counter that SetUp reset. Setting values keeps it
    // isInserted, and Close refuses to drop it while unsaved. SaveAll writes it, moves it to
    // isBrowse and calls EnsureDetailDefaults once. A second insert that is then cancelled leaves
    // Count at 4, and the table also stays at 4.
    const int i = FList->Insert();
    TdciITEMS* row = FList->Row(i);
    EXPECT_EQ(row->ItemID(), "4");
    row->Set([](auto& v) { v.NAME = "new"; });
    EXPECT_EQ(row->ItemState(), isInserted);
    EXPECT_EQ(ErrorOf([&] { FList->Close(); }), "TdcITEMS.CheckPendingChanges : Record with ID=4 cannot be closed");
    EXPECT_TRUE(FList->SaveAll());
    EXPECT_EQ(row->ItemState(), isBrowse);
    EXPECT_EQ(row->EnsureDetailDefaultsCalls, 1);
    EXPECT_EQ(Stored(4, "NAME"), "new");
    // cancelled new rows never reach the database
    FList->Insert();
    FList->CancelChanges();
    EXPECT_EQ(FList->Count(), 4);
    FList->Close();
    EXPECT_EQ(Rows(), 4);
}

// The index returned by Delete is where the list stands afterwards: the same index when a row
// follows, the one before when the last row went, and InvalidIndex when the list is empty. With
// three rows, deleting index 2 returns 1; then, with two rows, deleting index 1 returns 0. A
// deferred delete leaves the table untouched until SaveAll, blocks Close, and can be undone with
// CancelChanges.
TEST_F(CollectionTest, DeleteImmediateAndDeferred)
{
    // deferred: waits in the deleted list
    EXPECT_EQ(FList->Delete(2, false), 1);
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(ErrorOf([&] { FList->Close(); }), "TdcITEMS.CheckPendingChanges : 1 uncommitted deleted objects remaining");
    EXPECT_TRUE(FList->IsModified());
    FList->CancelChanges();
    EXPECT_EQ(FList->Count(), 3);
    EXPECT_EQ(FList->Delete(0, false), 0);
    EXPECT_TRUE(FList->SaveAll());
    EXPECT_EQ(Rows(), 2);
    EXPECT_FALSE(FList->IsModified());
    // a deferred delete of a new row frees it without SQL
    FList->Insert();
    EXPECT_EQ(FList->Delete(FList->Last(), false), 1);
    EXPECT_FALSE(FList->IsModified());
    // immediate
    EXPECT_EQ(FList->Delete(1, true), 0);
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(FList->Delete(0, true), InvalidIndex);
    EXPECT_EQ(Rows(), 0);
    EXPECT_THROW(FList->Delete(0, true), EAssertionFailed);
    FList->Close();
}

// When the database refuses the immediate DELETE because REFS points at ITEMID 2, the row is kept
// at the same index, as the same object, still isEdited and with its edited NAME. Once the
// reference is removed, the same call deletes it.
TEST_F(CollectionTest, AnImmediateDeleteTheDatabaseRefusesLeavesTheRowAsItWas)
{
    FDB->ExecuteDirect("CREATE TABLE REFS (ITEMID BIGINT NOT NULL REFERENCES ITEMS (ITEMID))");
    FDB->ExecuteDirect("INSERT INTO REFS (ITEMID) VALUES (2)");
    auto* row = static_cast<TdciITEMS*>(FList->Item(1));
    row->Set([](auto& v) { v.NAME = "renamed"; });
    ASSERT_EQ(row->ItemState(), isEdited);
    EXPECT_THAT(ErrorOf([&] { FList->Delete(1, true); }), HasSubstr("FOREIGN KEY"));
    ASSERT_EQ(FList->Count(), 3);
    EXPECT_EQ(FList->Item(1), row);
    EXPECT_EQ(row->ItemState(), isEdited);
    EXPECT_EQ(row->Values().NAME, "renamed");
    EXPECT_EQ(Rows(), 3);
    // once the reference is gone the same row deletes
    FDB->ExecuteDirect("DELETE FROM REFS");
    EXPECT_EQ(FList->Delete(1, true), 1);
    EXPECT_EQ(Rows(), 2);
    FList->Close();
}

// Next at the last index and Prior at the first stay put. Eof is true at Count and Bof at -1, and
// Item(3) is refused. The loop runs the same lookups with linear and dictionary search; a search
// from index 2 still finds ID 1 at 0.
TEST_F(CollectionTest, NavigationAndLocate)
{
    EXPECT_EQ(FList->First(), 0);
    EXPECT_EQ(FList->Last(), 2);
    EXPECT_EQ(FList->Next(2), 2);
    EXPECT_EQ(FList->Prior(0), 0);
    EXPECT_TRUE(FList->Eof(3));
    EXPECT_TRUE(FList->Bof(-1));
    EXPECT_EQ(ErrorOf([&] { FList->Item(3); }), "TdcITEMS.IsValidIndex : Invalid objectlistindex (3)");
    for (TLocateMethod method : {lmLinear, lmDictionary}) {
        FList->SetLocateByItemIDMethod(method);
        EXPECT_EQ(FList->LocateByItemID(0, "2", true), 1);
        EXPECT_EQ(FList->LocateByItemID(0, qint64(3), true), 2);
        EXPECT_EQ(FList->LocateByItemID(2, "1", false), 0);
        EXPECT_EQ(FList->LocateByItemID(0, "9", false), InvalidIndex);
        EXPECT_EQ(ErrorOf([&] { FList->LocateByItemID(0, "9", true); }), "TdcITEMS.LocateByItemID : Could not locate ItemID=\"9\"");
        EXPECT_THROW(FList->LocateByItemID(0, "", false), EAssertionFailed);
        // positions follow inserts, deletes and sorting
        const int i = FList->Insert();
        EXPECT_EQ(FList->LocateByItemID(0, FList->Item(i)->ItemID(), true), i);
        FList->Delete(0, false);
        EXPECT_EQ(FList->LocateByItemID(0, "3", true), 1);
        FList->SortOn([](const TDACDatabaseClassItem& a, const TDACDatabaseClassItem& b) { return a.ItemID().toInt() > b.ItemID().toInt(); });
        EXPECT_EQ(FList->LocateByItemID(0, "3", true), FList->Count() - 2);
        FList->CancelChanges();
        FList->Open(omReplace);
    }
    FList->Close();
    // After Close the list is gone, so navigation throws rather than returning an index.
    EXPECT_EQ(ErrorOf([&] { FList->First(); }), "TdcITEMS.First : Objectlist not assigned");
}

// The first open with COUNTER >= 2 in descending order gives IDs 3 and 2. FilterIndex finds
// "COUNTER>=%d" at 0 even though the filters were set with other case and spacing. omAdd adds the
// newly read rows to the two already open, giving 3, and omEmpty leaves the list empty.
TEST_F(CollectionTest, FilterOrderAndOpenModes)
{
    FList->SetFilter("COUNTER >= %d", {2});
    FList->SetOrderBy("ITEMID DESC");
    FList->Open(omReplace);
    ASSERT_EQ(FList->Count(), 2);
    EXPECT_EQ(FList->Item(0)->ItemID(), "3");
    FList->SetFilter("counter>=%d", {3});
    EXPECT_EQ(FList->FilterIndex("COUNTER>=%d"), 0);
    FList->Open(omAdd);  // keeps the open rows
    EXPECT_EQ(FList->Count(), 3);
    FList->Open(omEmpty);
    EXPECT_EQ(FList->Count(), 0);
    FList->ClearAllFilters();
}

// Only a browse row can be reread. The slot of row 1 is left as nullptr after the reread, and the
// edited row 0 makes the reread of that row fail.
TEST_F(CollectionTest, ReReadFreesOnlyBrowseRows)
{
    FList->Row(0)->Set([](auto& v) { v.NAME = "x"; });
    EXPECT_EQ(ErrorOf([&] { FList->ReRead(0); }),
              "TdcITEMS.ReRead : Record with ID=1 cannot be reread because it is not in the isBrowse state");
    FList->ReRead(1);
    EXPECT_EQ(FList->Item(1), nullptr);
    FList->CancelChanges();
}

// Reserving 3 identifiers hands out 4, 5 and 6 and then asserts. After BulkIDsCancel, GetNewID
// goes on at 7, after the reserved block.
TEST_F(CollectionTest, BulkIdentifiersComeFromOneReservation)
{
    FList->SetBulkIDs("ITEMS", "ITEMID", 3, false);
    EXPECT_EQ(FList->GetNewID("ITEMS", "ITEMID"), 4);
    EXPECT_EQ(FList->GetNewID("ITEMS", "ITEMID"), 5);
    EXPECT_EQ(FList->GetNewID("ITEMS", "ITEMID"), 6);
    EXPECT_THROW(FList->GetNewID("ITEMS", "ITEMID"), EAssertionFailed);
    FList->BulkIDsCancel();
    EXPECT_EQ(FList->GetNewID("ITEMS", "ITEMID"), 7);
}

// The key "a'1" is quoted with its apostrophe doubled in the INSERT. The later TDACSaver checks
// show that each PrimaryKeyOK call consumes the collected values (PendingUpdates is false
// afterwards), which is why a value is added again before each check. Asking with isDeleted is an
// internal error.
TEST_F(CollectionTest, TextKeysAndPrimaryKeyTest)
{
    TdciCODES code(FList.get(), "a'1");
    code.Caption = "A";
    EXPECT_TRUE(code.Save());
    EXPECT_EQ(Fetch("CAPTION", "CODES", "CODE = 'a''1'").toString(), "A");
    // an empty text is written as '', not NULL (the column refuses NULL)
    TdciCODES empty(FList.get(), "e");
    EXPECT_TRUE(empty.Save());
    EXPECT_EQ(Fetch("COUNT(*)", "CODES", "CAPTION = ''").toInt(), 1);
    TDACSaver saver(FDB.get());
    saver.AddValueAsString("CAPTION", 40, QString(), "a");
    EXPECT_FALSE(saver.PrimaryKeyOK("CODES", isInserted, true));
    EXPECT_FALSE(saver.PendingUpdates());
    saver.AddValueAsString("CAPTION", 40, QString(), "b");
    EXPECT_TRUE(saver.PrimaryKeyOK("CODES", isInserted, true));
    saver.AddValueAsString("CAPTION", 40, "A", "A");
    EXPECT_TRUE(saver.PrimaryKeyOK("CODES", isEdited, false));
    saver.AddValueAsString("CAPTION", 40, "A", "A");
    EXPECT_TRUE(saver.PrimaryKeyOK("CODES", isBrowse, true));
    saver.AddValueAsString("CAPTION", 40, "A", "A");
    EXPECT_EQ(ErrorOf([&] { saver.PrimaryKeyOK("CODES", isDeleted, true); }), "TDACSaver.PrimaryKeyOK : internal error");
}

// One failing UPDATE (ID 3 was deleted elsewhere) undoes the whole SaveAll. Row 1 keeps its old
// NAME and the deferred delete of ID 2 is not applied, so the table holds 2 rows. After the
// deferred delete, list indexes are ID 1, ID 3 and the new row. Cancelling index 1 (ID 3) lets the
// retry write ID 1 and the new ID 4, so the table holds 2 rows, and EnsureDetailDefaults still ran
// only once.
TEST_F(CollectionTest, SaveAllWritesEverythingOrNothing)
{
    FList->Row(0)->Set([](auto& v) { v.NAME = "first"; });
    FList->Row(2)->Set([](auto& v) { v.NAME = "third"; });
    FList->Delete(1, false);
    const int i = FList->Insert();
    FList->Row(i)->Set([](auto& v) { v.NAME = "new"; });
    // the third row vanished elsewhere: its UPDATE finds no row
    FDB->ExecuteDirect("DELETE FROM ITEMS WHERE ITEMID = 3");
    EXPECT_THAT(ErrorOf([&] { FList->SaveAll(); }), HasSubstr("expected 1 affected record, but found 0."));
    EXPECT_EQ(Stored(1, "NAME"), "item 1");
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(FList->Row(0)->ItemState(), isEdited);
    EXPECT_EQ(FList->Row(2)->ItemState(), isInserted);
    EXPECT_TRUE(FList->IsModified());
    // corrected, the same changes go through
    FList->Row(1)->CancelChanges();
    EXPECT_TRUE(FList->SaveAll());
    EXPECT_EQ(Stored(1, "NAME"), "first");
    EXPECT_EQ(Stored(4, "NAME"), "new");
    EXPECT_EQ(Rows(), 2);
    EXPECT_FALSE(FList->IsModified());
    EXPECT_EQ(FList->Row(2)->EnsureDetailDefaultsCalls, 1);
    FList->Close();
}

// Collecting an edited row keeps only what its UPDATE writes; every other
// collection keeps every value. Either way each value counts as collected.
TEST_F(CollectionTest, AnUpdateKeepsOnlyTheModifiedValues)
{
    // Adds seven values that all keep their old value, except NAME when aNewName differs from
    // "item 1".
    const auto collect = [](TDACSaver& aSaver, const QString& aNewName) {
        aSaver.AddValueAsString("NAME", 40, "item 1", aNewName);
        aSaver.AddValueAsInteger("COUNTER", 1, 1);
        aSaver.AddValueAsInteger("BIGNUM", qint64(7), qint64(7));
        aSaver.AddValueAsDouble("AMOUNT", 0.5, 0.5);
        aSaver.AddValueAsDateTime("STAMP", 45000.0, 45000.0);
        aSaver.AddValueAsBoolean("FLAG", false, false);
        aSaver.AddValueAsMemo("NOTES", "text", "text");
    };
    const auto names = [](const TDACSaver& aSaver) {
        QStringList kept;
        for (const TFieldValue& v : aSaver.Values()) kept << v.Name;
        return kept;
    };
    struct TCase {
        bool KeepModifiedOnly;
        QString NewName;
        QStringList Kept;
    };
    const QStringList all = {"NAME", "COUNTER", "BIGNUM", "AMOUNT", "STAMP", "FLAG", "NOTES"};
    // With KeepModifiedOnly, only a changed NAME is kept, and nothing at all when NAME is
    // unchanged. Without it, all seven are kept. PendingUpdates is true in every case, because
    // each value counts as collected.
    for (const TCase& c : {TCase{true, "renamed", {"NAME"}}, TCase{true, "item 1", {}}, TCase{false, "renamed", all},
                           TCase{false, "item 1", all}}) {
        SCOPED_TRACE(c.KeepModifiedOnly ? "modified only" : "every value");
        TDACSaver saver(FDB.get());
        saver.SetKeepModifiedOnly(c.KeepModifiedOnly);
        collect(saver, c.NewName);
        EXPECT_EQ(names(saver), c.Kept);
        EXPECT_TRUE(saver.PendingUpdates());
        // a memo among the values is refused by a key check even when it was not kept
        EXPECT_THAT(ErrorOf([&] { saver.PrimaryKeyOK("ITEMS", isEdited, false); }), HasSubstr("Memo fields cannot be part of a key"));
        // Even a failed key check clears the collected values.
        EXPECT_FALSE(saver.PendingUpdates());
    }
    // the update writes the kept value, and with nothing modified writes nothing
    FDB->ExecuteDirect("UPDATE ITEMS SET BIGNUM = 7, AMOUNT = 0.5 WHERE ITEMID = 1");
    // In the first pass the UPDATE writes only NAME, so the COUNTER of 42 set elsewhere survives.
    // In the second pass nothing is modified, no column is written, and NAME keeps "renamed" from
    // the first pass.
    for (const QString& name : {QString("renamed"), QString("item 1")}) {
        TDACSaver saver(FDB.get());
        saver.SetKeepModifiedOnly(true);
        collect(saver, name);
        FDB->ExecuteDirect("UPDATE ITEMS SET COUNTER = 42 WHERE ITEMID = 1");
        saver.Update("ITEMS", "ITEMID", "1");
        EXPECT_EQ(Stored(1, "NAME"), "renamed");
        EXPECT_EQ(Stored(1, "COUNTER"), "42");
    }
}
