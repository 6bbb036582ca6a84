/*
 * Sets up a database schema and hand-written classes for ITEMS that follow one pattern. A
 * definition singleton lists the fields, a record set is bound to those definitions, a row item
 * keeps an Old and a New copy of its values, and a collection holds the rows. TdcITEMS::Open reads
 * the filtered and ordered record set and turns each record into a TdciITEMS through LoadFrom.
 * Insert makes a row with a fresh key, and edits go through TdciITEMS::Set. The protected
 * overrides supply the base item with copying, saving, comparing and checking for those two
 * copies.
 */
#pragma once

// A table with every column kind and an integer key, and one with a text key,
// with their definitions, record sets, rows and collections written by hand
// the way the generated table classes are.
#include "TDACDatabaseClass.h"
#include "TDACRecordSet.h"

// FLAG and LOCKED are VARCHAR(3) columns that the row reads as Booleans, and NOTES is a text blob
// read as a memo.
inline const QStringList kTestTablesSchema{
    "CREATE TABLE ITEMS (ITEMID BIGINT NOT NULL PRIMARY KEY, NAME VARCHAR(40) NOT NULL, COUNTER INTEGER, BIGNUM BIGINT, "
    "AMOUNT DOUBLE PRECISION, STAMP TIMESTAMP, FLAG VARCHAR(3), NOTES BLOB SUB_TYPE TEXT, LOCKED VARCHAR(3))",
    "CREATE TABLE CODES (CODE VARCHAR(10) NOT NULL PRIMARY KEY, CAPTION VARCHAR(40) NOT NULL)"};

// Field definitions for ITEMS per database kind. The constructor is private and is reached through
// CreateSingleton, which Defs calls.
class TrsdITEMS : public TDACRecordSetDefsOf<TrsdITEMS> {
    friend class TDACRecordSetDefsOf<TrsdITEMS>;

public:
    static constexpr const char* SingletonClassName = "TrsdITEMS";
    static TDACRecordSetDefs& Defs(TDACServerDBType aDBType) { return CreateSingleton(aDBType); }
    QString BrowseFrom() const override { return "ITEMS"; }
    QString SaveFrom() const override { return "ITEMS"; }
    QString Where() const override { return ""; }
    QString GroupBy() const override { return ""; }
    // ITEMID is the key column.
    QString NameID() const override { return "ITEMID"; }

private:
    explicit TrsdITEMS(TDACServerDBType aDBType) : TDACRecordSetDefsOf<TrsdITEMS>(aDBType)
    {
        AddNormalField("ITEMID", ftLargeint);
        AddNormalField("NAME", ftString);
        AddNormalField("COUNTER", ftInteger);
        AddNormalField("BIGNUM", ftLargeint);
        AddNormalField("AMOUNT", ftFloat);
        AddNormalField("STAMP", ftDateTime);
        AddNormalField("FLAG", ftString);
        AddNormalField("NOTES", ftMemo);
        AddNormalField("LOCKED", ftString);
        // This field's value comes from the SQL expression, not from a stored column.
        AddExpressionField("NAME_LENGTH_OF_THIS_ITEM_IN_CHARACTERS", ftInteger, "CHAR_LENGTH(NAME)");
    }
};

class TrsITEMS : public TDACRecordSet {
public:
    // Fields default to all columns, and the definitions come from TrsdITEMS::Defs.
    TrsITEMS(TDACDatabase* aDB, const QStringList& aFields = {"*"}) : TDACRecordSet(aDB, false, aFields, &TrsdITEMS::Defs, "TrsITEMS") {}
};

class TdcITEMS;

class TdciITEMS : public TDACDatabaseClassItem {
public:
    // One copy of a row's values. Numbers start at the null markers, so an unset value is told
    // apart from zero.
    struct TValues {
        qint64 ITEMID = NullInt64;
        QString NAME;
        int COUNTER = NullInteger;
        qint64 BIGNUM = NullInt64;
        double AMOUNT = NullDouble;
        TDateTime STAMP = NullDouble;
        bool FLAG = false;
        QString NOTES;
        bool LOCKED = false;
        // AMOUNT and STAMP are compared bit by bit, so two NaNs with the same bits count as equal,
        // which == would not allow, while 0.0 and -0.0 differ.
        bool operator==(const TValues& o) const
        {
            return ITEMID == o.ITEMID && NAME == o.NAME && COUNTER == o.COUNTER && BIGNUM == o.BIGNUM &&
                   std::memcmp(&AMOUNT, &o.AMOUNT, sizeof AMOUNT) == 0 && std::memcmp(&STAMP, &o.STAMP, sizeof STAMP) == 0 &&
                   FLAG == o.FLAG && NOTES == o.NOTES && LOCKED == o.LOCKED;
        }
    };
    explicit TdciITEMS(TDACDatabaseClass* aOwner) : TDACDatabaseClassItem(aOwner, "ITEMS", "ITEMID", ftLargeint, true) {}
    QString ClassName() const override { return "TdciITEMS"; }

    // Fills Old from the current record and copies it into New, so the row starts unchanged. It
    // then sets the item ID and the browse state.
    void LoadFrom(const TrsITEMS& aRs)
    {
        Old.ITEMID = aRs.ValInt64("ITEMID");
        Old.NAME = aRs.ValString("NAME");
        Old.COUNTER = aRs.ValInteger("COUNTER");
        Old.BIGNUM = aRs.ValInt64("BIGNUM");
        Old.AMOUNT = aRs.ValDouble("AMOUNT");
        Old.STAMP = aRs.ValDateTime("STAMP");
        Old.FLAG = aRs.ValBoolean("FLAG");
        Old.NOTES = aRs.ValMemo("NOTES");
        Old.LOCKED = aRs.ValBoolean("LOCKED");
        New = Old;
        SetItemID(QString::number(Old.ITEMID));
        ChangeItemState(isBrowse);
    }
    // For a new row only the key is set, in both copies, and the state becomes inserted.
    void InitNew(qint64 aID)
    {
        Old.ITEMID = New.ITEMID = aID;
        SetItemID(QString::number(aID));
        ChangeItemState(isInserted);
    }
    const TValues& Values() const { return New; }
    // Every setter: may this row change, then store and re-evaluate the state.
    void Set(const std::function<void(TValues&)>& aChange)
    {
        // CanEdit runs before the change is applied, so a refusal leaves New as it was. The limit
        // of 40 matches NAME's VARCHAR(40), and DetermineItemState then judges the row from the
        // new values.
        CanEdit(true);
        aChange(New);
        if (New.NAME.size() > 40) throw EDACStateValueError(QString("NAME cannot exceed %1 characters").arg(40));
        DetermineItemState();
    }
    // Counts the calls so a test can see how often EnsureDetailDefaults ran.
    int EnsureDetailDefaultsCalls = 0;
    void EnsureDetailDefaults() override
    {
        TDACDatabaseClassItem::EnsureDetailDefaults();
        ++EnsureDetailDefaultsCalls;
    }

protected:
    // Restoring rolls New back to Old; otherwise the pending New values become the committed Old
    // ones.
    void _CopyValues(bool aRestore) override
    {
        if (aRestore)
            New = Old;
        else
            Old = New;
    }
    // Every column except ITEMID is passed with both its old and new value, and NAME also carries
    // its length limit of 40.
    void _AddSaveValues(TDACSaver* aSaver) override
    {
        TDACDatabaseClassItem::_AddSaveValues(aSaver);
        aSaver->AddValueAsString("NAME", 40, Old.NAME, New.NAME);
        aSaver->AddValueAsInteger("COUNTER", Old.COUNTER, New.COUNTER);
        aSaver->AddValueAsInteger("BIGNUM", Old.BIGNUM, New.BIGNUM);
        aSaver->AddValueAsDouble("AMOUNT", Old.AMOUNT, New.AMOUNT);
        aSaver->AddValueAsDateTime("STAMP", Old.STAMP, New.STAMP);
        aSaver->AddValueAsBoolean("FLAG", Old.FLAG, New.FLAG);
        aSaver->AddValueAsMemo("NOTES", Old.NOTES, New.NOTES);
        aSaver->AddValueAsBoolean("LOCKED", Old.LOCKED, New.LOCKED);
    }
    // The row counts as unchanged when every field matches under TValues' own comparison.
    bool _IsUnchanged() const override { return Old == New; }
    void _Validate() override
    {
        TDACDatabaseClassItem::_Validate();
        // A name that is empty or only spaces is refused, except on a row being deleted.
        if (ItemState() != isDeleted && New.NAME.trimmed().isEmpty()) throw EDACStateValueError("A name is required");
    }

public:
    bool IsLocked() override
    {
        // The base check runs first, but the answer comes from Old.LOCKED, the loaded or committed
        // value, so an unsaved edit to LOCKED does not change it.
        TDACDatabaseClassItem::IsLocked();
        return Old.LOCKED;
    }

private:
    TValues Old;
    TValues New;
};

class TdcITEMS : public TDACDatabaseClass {
public:
    explicit TdcITEMS(TDACDatabase* aDB) : TDACDatabaseClass(aDB) {}
    QString ClassName() const override { return "TdcITEMS"; }
    void Open(TOpenMode aOpenMode) override
    {
        TDACDatabaseClass::Open(aOpenMode);
        // omEmpty leaves the collection without rows.
        if (aOpenMode == omEmpty) return;
        TrsITEMS rs(DBNotOwned());
        // Each filter entry is copied onto the record set with its format, values, count and
        // parameters, before the where clause and any ordering.
        for (int i = 0; i < Filter().Count(); ++i)
            rs.AddFilter(Filter().FilterFormat(i), Filter().FilterValues(i), Filter().FilterCount(i), Filter().FilterParams(i));
        rs.AddWhereClause(Filter().WhereClause());
        if (OrderBySet()) rs.OrderByAdd(OrderBy());
        rs.Open();
        // One TdciITEMS is loaded and appended for each record, in the record set's order.
        while (!rs.Eof()) {
            auto item = std::make_unique<TdciITEMS>(this);
            item->LoadFrom(rs);
            Append(std::move(item));
            rs.Next();
        }
        rs.Close();
        NonStandardLocatesUpdate(InvalidIndex, isUnknown);
    }
    int Insert() override
    {
        // After the base Insert runs, the new item takes its key from GetNewID on ITEMS.ITEMID,
        // and Append's result is returned.
        TDACDatabaseClass::Insert();
        auto item = std::make_unique<TdciITEMS>(this);
        item->InitNew(GetNewID("ITEMS", "ITEMID"));
        return Append(std::move(item));
    }
    // The cast is not checked; it holds because Open and Insert here append only TdciITEMS items.
    TdciITEMS* Row(int i) const { return static_cast<TdciITEMS*>(Item(i)); }
};
