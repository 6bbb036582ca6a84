/*
 * Collects the column values of one row and writes them with INSERT, UPDATE or DELETE, or checks
 * whether a key is free. Each AddValueAs method compares the old and new values to mark the value
 * modified, then stores it in FAValues. It is kept as a bound parameter, an inline SQL literal or,
 * for floats and date-times, a number that Resolve turns into the server's literal only when a
 * statement is built. The write methods assemble a TStatement, whose text carries "?" for each
 * bound value and whose marks let Shown rebuild a readable statement for error messages. Inserts
 * and updates clear the values after their statement runs, and PrimaryKeyOK clears them on every
 * exit.
 */
#include "TDACSaver.h"

#include <algorithm>
#include <cstring>

namespace {
const char* const kClass = "TDACSaver";

bool SameDouble(double a, double b)
{
    // Identical bit patterns count as equal even where == is false, as for a NaN; == also catches
    // values whose bits differ, such as 0.0 and -0.0.
    return std::memcmp(&a, &b, sizeof a) == 0 || a == b;
}

// The text of a quoted SQL literal, which the engine converts to the column
// type exactly as it would the literal.
bool UnquotedLiteral(const QString& aLiteral, QString& aText)
{
    if (aLiteral.size() < 2 || !aLiteral.startsWith(QLatin1Char('\'')) || !aLiteral.endsWith(QLatin1Char('\''))) return false;
    // Strips the outer quotes and undoubles the inner ones: 'it''s' gives it's, and '' gives an
    // empty text.
    aText = aLiteral.mid(1, aLiteral.size() - 2);
    aText.replace(QStringLiteral("''"), QStringLiteral("'"));
    return true;
}

// A key literal as the value to bind: a whole number, a quoted text or nothing.
bool KeyParam(const QString& aLiteral, QVariant& aParam)
{
    bool isNumber = false;
    // A whole number such as 42 binds as a 64-bit integer and a quoted text binds as its inner
    // text; anything else returns false, and the caller writes the literal into the SQL.
    const qint64 number = aLiteral.toLongLong(&isNumber);
    if (isNumber) {
        aParam = number;
        return true;
    }
    QString text;
    if (!UnquotedLiteral(aLiteral, text)) return false;
    aParam = text;
    return true;
}
}  // namespace

QString TFieldValue::ValueSQL() const
{
    // Gives the value as SQL text for Shown: an unbound value shows its inline SQL, and a bound
    // text is quoted again.
    if (!Bound()) return InlineSQL;
    // Memo text comes back unquoted; Shown itself prints a memo's name instead.
    if (FieldType == ftMemo) return Param.toString();
    if (Param.isNull()) return QStringLiteral("NULL");
    if (Param.typeId() == QMetaType::QString) return QuotedStr(Param.toString());
    return Param.toString();
}

TDACSaver::TDACSaver(TDACDatabase* aDBNotOwned) : FDB(aDBNotOwned)
{
    KAVELO_ASSERT(FDB != nullptr, Format("%s.%s: Database object not assigned", {kClass, "Create"}));
    KAVELO_ASSERT(FDB->Connected(), Format("%s.%s: Database not connected", {kClass, "Create"}));
    FAValues.reserve(50);
    // The server's boolean literals are converted once: a quoted literal becomes a bound text, and
    // any other literal stays inline SQL.
    FTrue = BindingOf(FDB->ServerBooleanToStr(true, true));
    FFalse = BindingOf(FDB->ServerBooleanToStr(false, true));
}

void TDACSaver::Clear()
{
    FAValues.clear();
    FCollected = 0;
    FValuesHasModifications = false;
    FValuesHasMemos = false;
}

TDACSaver::TBinding TDACSaver::BindingOf(const QString& aLiteral)
{
    QString text;
    // NULL gives an empty binding with no inline text, a quoted literal is bound as its text, and
    // anything else, such as a number literal, is written into the SQL as given.
    if (aLiteral == QLatin1String("NULL")) return {QVariant(), QString()};
    if (UnquotedLiteral(aLiteral, text)) return {text, QString()};
    return {QVariant(), aLiteral};
}

bool TDACSaver::Skip(const QString& aFieldName, bool aModified)
{
    // the name is checked without the copy trimmed() makes: a row passes every column here
    KAVELO_ASSERT(std::any_of(aFieldName.begin(), aFieldName.end(), [](QChar c) { return !c.isSpace(); }),
                  Format("%s.%s: Empty field name", {kClass, "AddValue"}));
    // Every value offered is counted, whether it is skipped or not.
    ++FCollected;
    // Values are dropped only when FKeepModifiedOnly is set and the value did not change.
    return FKeepModifiedOnly && !aModified;
}

void TDACSaver::Add(const QString& aFieldName, TFieldType aType, int aSize, bool aModified, QVariant aParam, const QString& aInlineSQL)
{
    TFieldValue& value = FAValues.emplace_back();
    value.Name = aFieldName;
    value.FieldType = aType;
    value.FieldSize = aSize;
    value.Modified = aModified;
    value.Param = std::move(aParam);
    value.InlineSQL = aInlineSQL;
    // Both flags only ever turn on between Clears.
    FValuesHasModifications = FValuesHasModifications || aModified;
    FValuesHasMemos = FValuesHasMemos || aType == ftMemo;
}

void TDACSaver::AddDeferred(const QString& aFieldName, TFieldType aType, bool aModified, double aValue)
{
    if (Skip(aFieldName, aModified)) return;
    Add(aFieldName, aType, -1, aModified, QVariant());
    // A null sentinel stays a null Param with no inline text, so it is written as NULL; other
    // numbers wait for Resolve.
    if (IsNullDouble(aValue)) return;
    FAValues.back().Deferred = true;
    FAValues.back().Number = aValue;
}

void TDACSaver::Resolve(TFieldValue& aValue) const
{
    // Deferred is cleared below, so a second call does nothing.
    if (!aValue.Deferred) return;
    const QString literal =
        aValue.FieldType == ftDateTime ? FDB->ServerDateTimeToStr(true, aValue.Number) : FDB->ServerFloatToStr(true, aValue.Number);
    const TBinding binding = BindingOf(literal);
    aValue.Param = binding.Param;
    aValue.InlineSQL = binding.InlineSQL;
    aValue.Deferred = false;
}

void TDACSaver::AddValueAsInteger(const QString& aFieldName, int aFieldValueOld, int aFieldValueNew)
{
    const bool modified = aFieldValueOld != aFieldValueNew;
    if (Skip(aFieldName, modified)) return;
    // The NullInteger sentinel is written as NULL.
    Add(aFieldName, ftInteger, -1, modified, IsNullInteger(aFieldValueNew) ? QVariant() : QVariant(aFieldValueNew));
}

void TDACSaver::AddValueAsInteger(const QString& aFieldName, qint64 aFieldValueOld, qint64 aFieldValueNew)
{
    const bool modified = aFieldValueOld != aFieldValueNew;
    if (Skip(aFieldName, modified)) return;
    Add(aFieldName, ftLargeint, -1, modified, IsNullInt64(aFieldValueNew) ? QVariant() : QVariant(aFieldValueNew));
}

void TDACSaver::AddValueAsDouble(const QString& aFieldName, double aFieldValueOld, double aFieldValueNew)
{
    AddDeferred(aFieldName, ftFloat, !SameDouble(aFieldValueOld, aFieldValueNew), aFieldValueNew);
}

void TDACSaver::AddValueAsString(const QString& aFieldName, int aFieldSize, const QString& aFieldValueOld, const QString& aFieldValueNew)
{
    // Qt compares a null text and an empty one as equal, so that change does not mark the value
    // modified.
    const bool modified = aFieldValueOld != aFieldValueNew;
    if (Skip(aFieldName, modified)) return;
    // a null text is written as an empty one, as its literal '' was
    Add(aFieldName, ftString, aFieldSize, modified, aFieldValueNew.isNull() ? QString(QLatin1String("")) : aFieldValueNew);
}

void TDACSaver::AddValueAsBoolean(const QString& aFieldName, bool aFieldValueOld, bool aFieldValueNew, bool aOldIsNull, bool aNewIsNull)
{
    // Modified when the value turns NULL, stops being NULL, or both values are set and differ:
    // NULL to false is modified, false to false is not.
    const bool modified = aOldIsNull != aNewIsNull || (!aNewIsNull && aFieldValueOld != aFieldValueNew);
    if (Skip(aFieldName, modified)) return;
    if (aNewIsNull) {
        Add(aFieldName, ftBoolean, -1, modified, QVariant());
        return;
    }
    // Uses the literals prepared in the constructor.
    const TBinding& binding = aFieldValueNew ? FTrue : FFalse;
    Add(aFieldName, ftBoolean, -1, modified, binding.Param, binding.InlineSQL);
}

void TDACSaver::AddValueAsDateTime(const QString& aFieldName, TDateTime aFieldValueOld, TDateTime aFieldValueNew)
{
    AddDeferred(aFieldName, ftDateTime, !SameDouble(aFieldValueOld, aFieldValueNew), aFieldValueNew);
}

void TDACSaver::AddValueAsMemo(const QString& aFieldName, const QString& aFieldValueOld, const QString& aFieldValueNew)
{
    // Memos are accepted only on the two embedded Firebird types.
    if (FDB->DBType() != dtDBXFirebirdEmbedded && FDB->DBType() != dtDBXFirebirdEmbeddedLckFile)
        throw Exception(Format("%s.%s: DBType not supported", {kClass, "AddValueAsMemo"}));
    const bool modified = aFieldValueOld != aFieldValueNew;
    // a memo marks the values as holding one, kept or not, as a key check refuses memos
    FValuesHasMemos = true;
    if (Skip(aFieldName, modified)) return;
    Add(aFieldName, ftMemo, -1, modified, aFieldValueNew.isNull() ? QString(QLatin1String("")) : aFieldValueNew);
}

void TDACSaver::TStatement::AddValue(const TFieldValue& aValue)
{
    if (!aValue.Bound()) {
        Add(aValue.InlineSQL);
        return;
    }
    // The mark records where this "?" sits in Run and points at the value, so FAValues must not
    // change until the statement has been run and shown.
    Marks.push_back({Run.size(), &aValue, QString()});
    Run += QLatin1Char('?');
    // Params follow the order of the "?" marks, which is the order SetParam numbers them.
    Params << aValue.Param;
}

void TDACSaver::TStatement::AddKey(const QString& aLiteral)
{
    QVariant param;
    // A key that is neither a whole number nor a quoted text goes into the SQL as written.
    if (!KeyParam(aLiteral, param)) {
        Add(aLiteral);
        return;
    }
    // There is no value pointer here, so Shown writes the key literal back as given.
    Marks.push_back({Run.size(), nullptr, aLiteral});
    Run += QLatin1Char('?');
    Params << param;
}

QString TDACSaver::TStatement::Shown() const
{
    QString shown;
    qsizetype from = 0;
    for (const TMark& mark : Marks) {
        // Copies the text up to this mark's "?" and then the value in its place, with from
        // skipping the "?" itself: "UPDATE T SET A=? WHERE ID=?" with A bound to x and key 7 shows
        // "UPDATE T SET A='x' WHERE ID=7".
        shown += QStringView(Run).mid(from, mark.Position - from);
        if (!mark.Value)
            shown += mark.Literal;
        else if (mark.Value->FieldType == ftMemo)
            shown += QLatin1Char(':') + mark.Value->Name;
        else
            shown += mark.Value->ValueSQL();
        from = mark.Position + 1;
    }
    shown += QStringView(Run).mid(from);
    return shown;
}

int TDACSaver::Execute(const TStatement& aStatement)
{
    // Declared outside the try so the handler can discard it.
    TDACStatement query;
    try {
        query = FDB->Statement(aStatement.Run);
        // Parameters are numbered from 0 in the order the marks were added.
        for (qsizetype i = 0; i < aStatement.Params.size(); ++i) query->SetParam(static_cast<int>(i), aStatement.Params[i]);
        return query->Execute();
    } catch (EDatabaseError& e) {
        query.Discard();
        // Only database errors get the statement appended; any other exception passes through
        // unchanged.
        e.ReplaceMessage(MessageWithSQL(e.Message(), aStatement.Shown()));
        throw;
    }
}

void TDACSaver::CheckOneRow(int aRows, const TStatement& aStatement)
{
    // Zero rows, when no row has that ID, and more than one row both throw, with the statement
    // shown.
    if (aRows != 1)
        throw EDatabaseError(MessageWithSQL(Format("Internal error, expected 1 affected record, but found %d.", {aRows}), aStatement.Shown()));
}

void TDACSaver::InsertWithID(const QString& aTableName, const QString& aIDName, const QString& aIDValue)
{
    KAVELO_ASSERT(!aTableName.isEmpty() && !aIDName.isEmpty() && !aIDValue.isEmpty(),
                  Format("%s.%s: Table name, ID name and ID value are required", {kClass, "InsertWithID"}));
    KAVELO_ASSERT(PendingUpdates(), Format("%s.%s: No values collected", {kClass, "InsertWithID"}));
    // Every collected value is written, modified or not, so all of them are resolved.
    for (TFieldValue& v : FAValues) Resolve(v);
    TStatement s;
    s.Run.reserve(64 + static_cast<qsizetype>(FAValues.size()) * 24);
    // The ID column comes first, then each value's column: table T with ID 7 and values A and B
    // gives "INSERT INTO T (ID,A,B) VALUES(?,?,?)" when all three bind.
    s.Add(QStringLiteral("INSERT INTO ") + aTableName + QStringLiteral(" (") + aIDName);
    for (const TFieldValue& v : FAValues) {
        s.Run += QLatin1Char(',');
        s.Run += v.Name;
    }
    s.Add(QStringLiteral(") VALUES("));
    s.AddKey(aIDValue);
    for (const TFieldValue& v : FAValues) {
        s.Run += QLatin1Char(',');
        s.AddValue(v);
    }
    s.Add(QStringLiteral(")"));
    // The affected count is not checked for inserts, and Clear runs only if Execute returns, so a
    // failed insert keeps the values.
    Execute(s);
    Clear();
}

void TDACSaver::InsertWithoutID(const QString& aTableName)
{
    KAVELO_ASSERT(!aTableName.isEmpty(), Format("%s.%s: Table name is required", {kClass, "InsertWithoutID"}));
    KAVELO_ASSERT(PendingUpdates(), Format("%s.%s: No values collected", {kClass, "InsertWithoutID"}));
    for (TFieldValue& v : FAValues) Resolve(v);
    TStatement s;
    s.Run.reserve(64 + static_cast<qsizetype>(FAValues.size()) * 24);
    s.Add(QStringLiteral("INSERT INTO ") + aTableName + QStringLiteral(" ("));
    for (size_t i = 0; i < FAValues.size(); ++i) {
        // A comma goes before every column but the first, since there is no ID column to lead.
        if (i) s.Run += QLatin1Char(',');
        s.Run += FAValues[i].Name;
    }
    s.Add(QStringLiteral(") VALUES("));
    for (size_t i = 0; i < FAValues.size(); ++i) {
        if (i) s.Run += QLatin1Char(',');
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
    // With nothing modified, no statement is run.
    if (!FValuesHasModifications) return;
    for (TFieldValue& v : FAValues)
        if (v.Modified) Resolve(v);
    TStatement s;
    s.Add(QStringLiteral("UPDATE ") + aTableName + QStringLiteral(" SET "));
    bool first = true;
    for (const TFieldValue& v : FAValues) {
        if (!v.Modified) continue;
        if (!first) s.Run += QLatin1Char(',');
        s.Run += v.Name;
        s.Run += QLatin1Char('=');
        s.AddValue(v);
        first = false;
    }
    s.Add(QStringLiteral(" WHERE ") + aIDName + QLatin1Char('='));
    // The key is bound when it is a number or a quoted text, and inlined otherwise.
    s.AddKey(aIDValue);
    CheckOneRow(Execute(s), s);
    Clear();
}

void TDACSaver::Delete(const QString& aTableName, const QString& aIDName, const QString& aIDValue)
{
    // A delete uses only the key, so no collected values may be waiting.
    KAVELO_ASSERT(!PendingUpdates(), Format("%s.%s: Values collected for a delete", {kClass, "Delete"}));
    KAVELO_ASSERT(!aTableName.isEmpty() && !aIDName.isEmpty() && !aIDValue.isEmpty(),
                  Format("%s.%s: Table name, ID name and ID value are required", {kClass, "Delete"}));
    TStatement s;
    s.Add(Format("DELETE FROM %s WHERE %s=", {aTableName, aIDName}));
    s.AddKey(aIDValue);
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
        // An edited row whose key values are unchanged keeps its own key, so no count is needed.
        if (!FValuesHasModifications) return true;
        break;
    // Inserted rows, and edited rows with a changed key, fall through to the count.
    case isInserted: break;
    default: throw Exception(Format("%s.%s : internal error", {kClass, "PrimaryKeyOK"}));
    }
    // Columns get the server's upper-case function only when the caller asks and the server's
    // string index is case-sensitive.
    const bool upper = aUpperCaseStringFields && FDB->StringIndexCaseSensitive();
    QString where;
    QVariantList params;
    for (TFieldValue& v : FAValues) {
        Resolve(v);
        QString column = v.Name.toUpper();
        if (upper && v.FieldType == ftString) column = FDB->ServerSQLUpperCase(column);
        // the values are compared in upper case, whatever the column holds
        QString value = QStringLiteral("?");
        if (!v.Bound())
            value = v.InlineSQL.toUpper();
        else if (v.Param.typeId() == QMetaType::QString)
            params << v.Param.toString().toUpper();
        else
            params << v.Param;
        where += (where.isEmpty() ? QString() : QStringLiteral(" AND ")) + column + QLatin1Char('=') + value;
    }
    QVariant count;
    FDB->SingleValueFetch(QStringLiteral("COUNT(*)"), aTableName, count, where, params);
    // The key is free when no row matches every collected value.
    return count.toLongLong() == 0;
}
