#include "TDACSaver.h"

#include <cstring>

namespace {
const char* const kClass = "TDACSaver";

bool SameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || a == b;
}
}  // namespace

TDACSaver::TDACSaver(TDACDatabase* aDBNotOwned) : FDB(aDBNotOwned)
{
    KAVELO_ASSERT(FDB != nullptr, Format("%s.%s: Database object not assigned", {kClass, "Create"}));
    KAVELO_ASSERT(FDB->Connected(), Format("%s.%s: Database not connected", {kClass, "Create"}));
    FAValues.reserve(50);
}

void TDACSaver::Clear()
{
    FAValues.clear();
    FValuesHasModifications = false;
    FValuesHasMemos = false;
}

void TDACSaver::Add(const QString& aFieldName, TFieldType aType, int aSize, bool aModified, const QString& aValueSQL)
{
    KAVELO_ASSERT(!aFieldName.trimmed().isEmpty(), Format("%s.%s: Empty field name", {kClass, "AddValue"}));
    FAValues.push_back({aFieldName, aValueSQL, aType, aSize, aModified});
    FValuesHasModifications = FValuesHasModifications || aModified;
    FValuesHasMemos = FValuesHasMemos || aType == ftMemo;
}

void TDACSaver::AddValueAsInteger(const QString& aFieldName, int aFieldValueOld, int aFieldValueNew)
{
    Add(aFieldName, ftInteger, -1, aFieldValueOld != aFieldValueNew,
        IsNullInteger(aFieldValueNew) ? QStringLiteral("NULL") : QString::number(aFieldValueNew));
}

void TDACSaver::AddValueAsInteger(const QString& aFieldName, qint64 aFieldValueOld, qint64 aFieldValueNew)
{
    Add(aFieldName, ftLargeint, -1, aFieldValueOld != aFieldValueNew,
        IsNullInt64(aFieldValueNew) ? QStringLiteral("NULL") : QString::number(aFieldValueNew));
}

void TDACSaver::AddValueAsDouble(const QString& aFieldName, double aFieldValueOld, double aFieldValueNew)
{
    Add(aFieldName, ftFloat, -1, !SameDouble(aFieldValueOld, aFieldValueNew),
        IsNullDouble(aFieldValueNew) ? QStringLiteral("NULL") : FDB->ServerFloatToStr(true, aFieldValueNew));
}

void TDACSaver::AddValueAsString(const QString& aFieldName, int aFieldSize, const QString& aFieldValueOld, const QString& aFieldValueNew)
{
    Add(aFieldName, ftString, aFieldSize, aFieldValueOld != aFieldValueNew, QuotedStr(aFieldValueNew));
}

void TDACSaver::AddValueAsBoolean(const QString& aFieldName, bool aFieldValueOld, bool aFieldValueNew, bool aOldIsNull, bool aNewIsNull)
{
    const bool modified = aOldIsNull != aNewIsNull || (!aNewIsNull && aFieldValueOld != aFieldValueNew);
    Add(aFieldName, ftBoolean, -1, modified, aNewIsNull ? QStringLiteral("NULL") : FDB->ServerBooleanToStr(aFieldValueNew, true));
}

void TDACSaver::AddValueAsDateTime(const QString& aFieldName, TDateTime aFieldValueOld, TDateTime aFieldValueNew)
{
    Add(aFieldName, ftDateTime, -1, !SameDouble(aFieldValueOld, aFieldValueNew),
        IsNullDouble(aFieldValueNew) ? QStringLiteral("NULL") : FDB->ServerDateTimeToStr(true, aFieldValueNew));
}

void TDACSaver::AddValueAsMemo(const QString& aFieldName, const QString& aFieldValueOld, const QString& aFieldValueNew)
{
    if (FDB->DBType() != dtDBXFirebirdEmbedded && FDB->DBType() != dtDBXFirebirdEmbeddedLckFile)
        throw Exception(Format("%s.%s: DBType not supported", {kClass, "AddValueAsMemo"}));
    Add(aFieldName, ftMemo, -1, aFieldValueOld != aFieldValueNew, aFieldValueNew);
}

void TDACSaver::TStatement::AddValue(const TFieldValue& aValue)
{
    if (aValue.FieldType == ftMemo) {
        Shown += QLatin1Char(':') + aValue.Name;
        Run += QLatin1Char('?');
        Memos << aValue.ValueSQL;
    } else {
        Add(aValue.ValueSQL);
    }
}

int TDACSaver::Execute(const TStatement& aStatement)
{
    try {
        auto query = FDB->Connection().CreateQuery();
        query->Prepare(aStatement.Run);
        for (qsizetype i = 0; i < aStatement.Memos.size(); ++i) query->SetParam(static_cast<int>(i), aStatement.Memos[i]);
        return query->Execute();
    } catch (EDatabaseError& e) {
        e.ReplaceMessage(MessageWithSQL(e.Message(), aStatement.Shown));
        throw;
    }
}

void TDACSaver::CheckOneRow(int aRows, const TStatement& aStatement)
{
    if (aRows != 1)
        throw EDatabaseError(MessageWithSQL(Format("Internal error, expected 1 affected record, but found %d.", {aRows}), aStatement.Shown));
}

void TDACSaver::InsertWithID(const QString& aTableName, const QString& aIDName, const QString& aIDValue)
{
    KAVELO_ASSERT(!aTableName.isEmpty() && !aIDName.isEmpty() && !aIDValue.isEmpty(),
                  Format("%s.%s: Table name, ID name and ID value are required", {kClass, "InsertWithID"}));
    KAVELO_ASSERT(PendingUpdates(), Format("%s.%s: No values collected", {kClass, "InsertWithID"}));
    TStatement s;
    s.Add(Format("INSERT INTO %s (%s", {aTableName, aIDName}));
    for (const TFieldValue& v : FAValues) s.Add(Format(",%s", {v.Name}));
    s.Add(Format(") VALUES(%s", {aIDValue}));
    for (const TFieldValue& v : FAValues) {
        s.Add(QStringLiteral(","));
        s.AddValue(v);
    }
    s.Add(QStringLiteral(")"));
    Execute(s);
    Clear();
}

void TDACSaver::InsertWithoutID(const QString& aTableName)
{
    KAVELO_ASSERT(!aTableName.isEmpty(), Format("%s.%s: Table name is required", {kClass, "InsertWithoutID"}));
    KAVELO_ASSERT(PendingUpdates(), Format("%s.%s: No values collected", {kClass, "InsertWithoutID"}));
    TStatement s;
    s.Add(Format("INSERT INTO %s (", {aTableName}));
    for (size_t i = 0; i < FAValues.size(); ++i) s.Add((i ? QStringLiteral(",") : QString()) + FAValues[i].Name);
    s.Add(QStringLiteral(") VALUES("));
    for (size_t i = 0; i < FAValues.size(); ++i) {
        if (i) s.Add(QStringLiteral(","));
        s.AddValue(FAValues[i]);
    }
    s.Add(QStringLiteral(")"));
    Execute(s);
    Clear();
}

void TDACSaver::Update(const QString& aTableName, const QString& aIDName, const QString& aIDValue)
{
    KAVELO_ASSERT(!aTableName.isEmpty() && !aIDName.isEmpty() && !aIDValue.isEmpty(),
                  Format("%s.%s: Table name, ID name and ID value are required", {kClass, "Update"}));
    KAVELO_ASSERT(PendingUpdates(), Format("%s.%s: No values collected", {kClass, "Update"}));
    if (!FValuesHasModifications) return;
    TStatement s;
    s.Add(Format("UPDATE %s SET ", {aTableName}));
    bool first = true;
    for (const TFieldValue& v : FAValues) {
        if (!v.Modified) continue;
        s.Add((first ? QString() : QStringLiteral(",")) + v.Name + QLatin1Char('='));
        s.AddValue(v);
        first = false;
    }
    s.Add(Format(" WHERE %s=%s", {aIDName, aIDValue}));
    CheckOneRow(Execute(s), s);
    Clear();
}

void TDACSaver::Delete(const QString& aTableName, const QString& aIDName, const QString& aIDValue)
{
    KAVELO_ASSERT(!PendingUpdates(), Format("%s.%s: Values collected for a delete", {kClass, "Delete"}));
    KAVELO_ASSERT(!aTableName.isEmpty() && !aIDName.isEmpty() && !aIDValue.isEmpty(),
                  Format("%s.%s: Table name, ID name and ID value are required", {kClass, "Delete"}));
    TStatement s;
    s.Add(Format("DELETE FROM %s WHERE %s=%s", {aTableName, aIDName, aIDValue}));
    CheckOneRow(Execute(s), s);
}

bool TDACSaver::PrimaryKeyOK(const QString& aTableName, TDACItemState aItemState, bool aUpperCaseStringFields)
{
    struct TClearAtEnd {
        TDACSaver* Saver;
        ~TClearAtEnd() { Saver->Clear(); }
    } clearAtEnd{this};
    KAVELO_ASSERT(!FValuesHasMemos, Format("%s.%s: Memo fields cannot be part of a key", {kClass, "PrimaryKeyOK"}));
    switch (aItemState) {
    case isBrowse:
        KAVELO_ASSERT(!FValuesHasModifications, Format("%s.%s: Key values of a browsed row were modified", {kClass, "PrimaryKeyOK"}));
        return true;
    case isEdited:
        if (!FValuesHasModifications) return true;
        break;
    case isInserted: break;
    default: throw Exception(Format("%s.%s : internal error", {kClass, "PrimaryKeyOK"}));
    }
    const bool upper = aUpperCaseStringFields && FDB->StringIndexCaseSensitive();
    QString where;
    for (const TFieldValue& v : FAValues) {
        QString column = v.Name.toUpper();
        QString literal = v.ValueSQL.toUpper();
        if (upper && v.FieldType == ftString) column = FDB->ServerSQLUpperCase(column);
        where = where.isEmpty() ? Format("%s=%s", {column, literal}) : Format("%s AND %s=%s", {where, column, literal});
    }
    QVariant count;
    FDB->SingleValueFetch(QStringLiteral("COUNT(*)"), aTableName, count, where);
    return count.toLongLong() == 0;
}
