/*
 * Keeps a table's field definitions in parallel lists indexed by column position, plus a hash from
 * name to position. AddNormalField and AddExpressionField normalise the name to trimmed upper
 * case, refuse duplicates and hand over to Append. Append is the one place the lists grow, so all
 * of them stay the same length. Lookups by name through IndexOf scan the name list, and lookups by
 * position only check the range.
 */
#include "TDACRecordSetDefs.h"

namespace {
const int kMaxExpressionFieldName = 30;
const int kCutExpressionFieldName = 26;
}  // namespace

void TDACRecordSetDefs::CheckFieldNameUniqueness(const QString& aName) const
{
    if (FFieldNames.contains(aName))
        throw Exception(Format("%s.%s: Field name \"%s\" defined more than once", {ClassName(), "CheckFieldNameUniqueness", aName}));
}

void TDACRecordSetDefs::AddNormalField(const QString& aName, TFieldType aFieldType, TDACFieldOrigin aOrigin)
{
    const QString name = aName.trimmed().toUpper();
    KAVELO_ASSERT(!name.isEmpty(), Format("%s.%s: Empty fieldname", {ClassName(), "AddNormalField"}));
    KAVELO_ASSERT(aOrigin != foExpression, Format("%s.%s: Field Expression cannot be defined with %s method, use AddFieldExpression.",
                                                  {ClassName(), "AddNormalField", "AddNormalField"}));
    CheckFieldNameUniqueness(name);
    Append(name, QString(), aFieldType, aOrigin);
}

void TDACRecordSetDefs::Append(const QString& aName, const QString& aExpression, TFieldType aFieldType, TDACFieldOrigin aOrigin)
{
    // Inserted before the name is appended, so the stored position is the new field's index.
    FFieldIndex.insert(aName, static_cast<int>(FFieldNames.size()));
    FFieldNames << aName;
    // Expression fields enter the select list as "expression AS NAME", trimmed at both ends.
    FSelectList << (aExpression.isEmpty() ? aName : (aExpression + QStringLiteral(" AS ") + aName).trimmed());
    FFieldExpression << aExpression;
    FFieldIsExpression.push_back(!aExpression.isEmpty());
    FFieldTypes.push_back(aFieldType);
    FFieldOrigins.push_back(aOrigin);
}

void TDACRecordSetDefs::AddExpressionField(const QString& aName, TFieldType aFieldType, const QString& aExpression)
{
    QString name = aName.trimmed().toUpper();
    KAVELO_ASSERT(!name.isEmpty(), Format("%s.%s: Empty fieldname", {ClassName(), "AddExpressionField"}));
    KAVELO_ASSERT(!aExpression.trimmed().isEmpty(), Format("%s.%s: Empty field expression", {ClassName(), "AddExpressionField"}));
    // the server's identifier limit: keep the name short and unique by position
    if (name.size() > kMaxExpressionFieldName) name = name.left(kCutExpressionFieldName) + Format("_%.3d", {Count()});
    CheckFieldNameUniqueness(name);
    Append(name, aExpression, aFieldType, foExpression);
}

int TDACRecordSetDefs::IndexOf(const QString& aField) const
{
    // A linear search on the normalised name; the FieldIndex hash is not used here.
    const int i = static_cast<int>(FFieldNames.indexOf(aField.trimmed().toUpper()));
    if (i < 0) throw Exception(Format("%s.%s: Field \"%s\" not found", {ClassName(), "IndexOf", aField}));
    return i;
}

int TDACRecordSetDefs::IndexOf(int aField) const
{
    // Only a range check; the position is returned unchanged.
    if (aField < 0 || aField >= Count()) throw Exception(Format("%s.%s: Field \"%d\" not found", {ClassName(), "IndexOf", aField}));
    return aField;
}
