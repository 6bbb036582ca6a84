#pragma once

#include "TDACDatabase.h"
#include "TDACTypes.h"

#include <QString>
#include <vector>

// One collected column of a row to write.
struct TFieldValue {
    QString Name;
    QString ValueSQL;  // SQL literal or "NULL"; the raw text for a memo
    TFieldType FieldType = ftUnknown;
    int FieldSize = -1;
    bool Modified = false;
};

// Turns the values of one row into one INSERT, UPDATE or DELETE, and tests
// whether key values are still free.
class TDACSaver {
public:
    explicit TDACSaver(TDACDatabase* aDBNotOwned);
    void Clear();
    bool PendingUpdates() const { return !FAValues.empty(); }
    const std::vector<TFieldValue>& Values() const { return FAValues; }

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
    // The statement as shown in messages (":NAME" for memos) and as run ("?").
    struct TStatement {
        QString Shown;
        QString Run;
        QStringList Memos;
        void Add(const QString& aText)
        {
            Shown += aText;
            Run += aText;
        }
        void AddValue(const TFieldValue& aValue);
    };
    void Add(const QString& aFieldName, TFieldType aType, int aSize, bool aModified, const QString& aValueSQL);
    int Execute(const TStatement& aStatement);
    void CheckOneRow(int aRows, const TStatement& aStatement);
    TDACDatabase* FDB;
    std::vector<TFieldValue> FAValues;
    bool FValuesHasModifications = false;
    bool FValuesHasMemos = false;
};
