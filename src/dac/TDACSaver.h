#pragma once

#include "TDACDatabase.h"
#include "TDACTypes.h"

#include <QString>
#include <vector>

// One collected column of a row to write.
struct TFieldValue {
    QString Name;
    TFieldType FieldType = ftUnknown;
    int FieldSize = -1;
    bool Modified = false;
    // The value bound for its "?" (null for NULL; the server's text for the
    // values written as quoted literals, which the engine converts alike).
    QVariant Param;
    // A literal without such a form stays in the statement text.
    QString InlineSQL;
    // A number or date whose literal is only made when a statement needs it
    // (an UPDATE leaves most collected values out).
    bool Deferred = false;
    double Number = 0;
    bool Bound() const { return InlineSQL.isEmpty(); }
    // The value as an SQL literal ("NULL", a number or quoted text; the raw text
    // for a memo); a deferred value has it once a statement was built with it.
    QString ValueSQL() const;
};

// Turns the values of one row into one INSERT, UPDATE or DELETE, and tests
// whether key values are still free. Values are bound, so rows with the same
// columns to write share one prepared statement.
class TDACSaver {
public:
    explicit TDACSaver(TDACDatabase* aDBNotOwned);
    void Clear();
    bool PendingUpdates() const { return FCollected > 0; }
    // The values kept: all collected, or only the modified ones while an update is collected.
    const std::vector<TFieldValue>& Values() const { return FAValues; }
    // An UPDATE writes only modified values: the others need not be kept (the
    // rows of a long list differ in a column or two of many). Off by default.
    void SetKeepModifiedOnly(bool aValue) { FKeepModifiedOnly = aValue; }

    void AddValueAsInteger(const QString& aFieldName, int aFieldValueOld, int aFieldValueNew);
    void AddValueAsInteger(const QString& aFieldName, qint64 aFieldValueOld, qint64 aFieldValueNew);
    void AddValueAsDouble(const QString& aFieldName, double aFieldValueOld, double aFieldValueNew);
    void AddValueAsString(const QString& aFieldName, int aFieldSize, const QString& aFieldValueOld, const QString& aFieldValueNew);
    // A flag that holds no value is written as NULL; one that got a value is always written.
    void AddValueAsBoolean(const QString& aFieldName, bool aFieldValueOld, bool aFieldValueNew, bool aOldIsNull = false, bool aNewIsNull = false);
    void AddValueAsDateTime(const QString& aFieldName, TDateTime aFieldValueOld, TDateTime aFieldValueNew);
    void AddValueAsMemo(const QString& aFieldName, const QString& aFieldValueOld, const QString& aFieldValueNew);

    void InsertWithID(const QString& aTableName, const QString& aIDName, const QString& aIDValue);
    void InsertWithoutID(const QString& aTableName);
    void Update(const QString& aTableName, const QString& aIDName, const QString& aIDValue);
    void Delete(const QString& aTableName, const QString& aIDName, const QString& aIDValue);
    bool PrimaryKeyOK(const QString& aTableName, TDACItemState aItemState, bool aUpperCaseStringFields);

private:
    // The statement as run ("?" and the values); the text for messages, with
    // the literals in place (":NAME" for memos), is only made when one fails.
    struct TStatement {
        struct TMark {
            qsizetype Position;
            const TFieldValue* Value;
            QString Literal;
        };
        QString Run;
        QVariantList Params;
        std::vector<TMark> Marks;
        void Add(const QString& aText) { Run += aText; }
        void AddValue(const TFieldValue& aValue);
        void AddKey(const QString& aLiteral);
        QString Shown() const;
    };
    struct TBinding {
        QVariant Param;
        QString InlineSQL;
    };
    static TBinding BindingOf(const QString& aLiteral);
    // Counts a collected value; true when it is not to be kept.
    bool Skip(const QString& aFieldName, bool aModified);
    void Add(const QString& aFieldName, TFieldType aType, int aSize, bool aModified, QVariant aParam, const QString& aInlineSQL = QString());
    void AddDeferred(const QString& aFieldName, TFieldType aType, bool aModified, double aValue);
    void Resolve(TFieldValue& aValue) const;
    int Execute(const TStatement& aStatement);
    void CheckOneRow(int aRows, const TStatement& aStatement);
    TDACDatabase* FDB;
    std::vector<TFieldValue> FAValues;
    int FCollected = 0;
    bool FKeepModifiedOnly = false;
    bool FValuesHasModifications = false;
    bool FValuesHasMemos = false;
    // a row writes many flags; their two bindings are made once
    TBinding FTrue;
    TBinding FFalse;
};
