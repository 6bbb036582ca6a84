/*
 * Holds the parts of one SELECT statement, each trimmed as it is set, and assembles them on
 * request. SQLString and CountSQLString build a single line through TailString, while SQLStrings
 * and SQLText build one line per part through EmitLines. Both paths join the fixed WHERE text and
 * the filter's conditions the same way. When only one of the two is present it goes in as it is;
 * when both are present, each passes through GuardedCondition and they are joined with AND.
 */
#include "TDACSQLGenerator.h"

#include "Exceptions.h"

void TDACSQLGenerator::SelectFieldsAdd(const QString& aField)
{
    // Blank parts throw, which keeps empty clauses out of the assembled text; SelectFieldsSet
    // skips this check.
    if (aField.trimmed().isEmpty()) throw Exception(QStringLiteral("TDACSQLGenerator.SelectFieldsAdd: Empty field."));
    FSelectFieldNameList << aField.trimmed();
}

void TDACSQLGenerator::FromSet(const QString& aFrom)
{
    if (aFrom.trimmed().isEmpty()) throw Exception(QStringLiteral("TDACSQLGenerator.FromSet: No SQL FROM string given."));
    FFromString = aFrom.trimmed();
}

void TDACSQLGenerator::WhereSet(const QString& aWhere)
{
    if (aWhere.trimmed().isEmpty()) throw Exception(QStringLiteral("TDACSQLGenerator.WhereSet: No SQL WHERE string given."));
    FWhereString = aWhere.trimmed();
}

void TDACSQLGenerator::GroupByAdd(const QString& aField)
{
    if (aField.trimmed().isEmpty()) throw Exception(QStringLiteral("TDACSQLGenerator.GroupByAdd: Empty field."));
    FGroupByFieldNameList << aField.trimmed();
}

void TDACSQLGenerator::OrderByAdd(const QString& aField)
{
    if (aField.trimmed().isEmpty()) throw Exception(QStringLiteral("TDACSQLGenerator.OrderByAdd: Empty field."));
    FOrderByFieldNameList << aField.trimmed();
}

QString TDACSQLGenerator::FullSelectString() const
{
    if (FSelectFieldNameList.isEmpty()) throw Exception(QStringLiteral("TDACSQLGenerator.FullSelectString: No fields selected."));
    // Joined with bare commas: fields A, B and "C AS D" give "A,B,C AS D".
    return FSelectFieldNameList.join(QLatin1Char(','));
}

QString TDACSQLGenerator::TailString(bool aWithOrder) const
{
    QString sql;
    const QString filter = FullFilterString();
    // E.g. WHERE "A=1" with filter "B=2" gives " WHERE " plus GuardedCondition("A=1") plus " AND "
    // plus GuardedCondition("B=2"); with no filter it gives " WHERE A=1".
    if (!FWhereString.isEmpty()) sql += QStringLiteral(" WHERE ") + (filter.isEmpty() ? FWhereString : GuardedCondition(FWhereString));
    if (!filter.isEmpty()) sql += FWhereString.isEmpty() ? QStringLiteral(" WHERE ") + filter : QStringLiteral(" AND ") + GuardedCondition(filter);
    if (GroupByActive()) sql += QStringLiteral(" GROUP BY ") + FGroupByFieldNameList.join(QLatin1Char(','));
    if (!FHaving.isEmpty()) sql += QStringLiteral(" HAVING ") + FHaving;
    // CountSQLString passes false, since ordering does not change a count.
    if (aWithOrder && !FOrderByFieldNameList.isEmpty()) sql += QStringLiteral(" ORDER BY ") + FOrderByFieldNameList.join(QLatin1Char(','));
    return sql;
}

QString TDACSQLGenerator::SQLString() const
{
    return QStringLiteral("SELECT ") + FullSelectString() + QStringLiteral(" FROM ") + FFromString + TailString(true);
}

QString TDACSQLGenerator::CountSQLString(const QString& aFieldName) const
{
    // The select list is not used here and may be empty; with GROUP BY active, the query gives one
    // count per group.
    return QStringLiteral("SELECT COUNT(*) AS ") + aFieldName + QStringLiteral(" FROM ") + FFromString + TailString(false);
}

template <class TLine>
void TDACSQLGenerator::EmitLines(TLine&& aLine) const
{
    KAVELO_ASSERT(!FSelectFieldNameList.isEmpty(), QStringLiteral("TDACSQLGenerator.SQLStrings: No fields selected."));
    const qsizetype last = FSelectFieldNameList.size() - 1;
    // Each select field gets its own line: fields A and B give "SELECT A," and then "B".
    for (qsizetype i = 0; i <= last; ++i)
        aLine(i == 0 ? QStringView(u"SELECT ") : QStringView(), FSelectFieldNameList[i], i < last ? QStringView(u",") : QStringView());
    aLine(QStringView(u"FROM "), FFromString, QStringView());
    const QString filter = FullFilterString();
    // These are the same clauses in the same order as TailString, with ORDER BY always included; a
    // change to either must be made in both for SQLString and SQLText to give the same query.
    if (!FWhereString.isEmpty()) aLine(QStringView(u"WHERE "), filter.isEmpty() ? FWhereString : GuardedCondition(FWhereString), QStringView());
    if (!filter.isEmpty()) {
        if (FWhereString.isEmpty())
            aLine(QStringView(u"WHERE "), filter, QStringView());
        else
            aLine(QStringView(u"AND "), GuardedCondition(filter), QStringView());
    }
    if (GroupByActive()) aLine(QStringView(u"GROUP BY "), FGroupByFieldNameList.join(QLatin1Char(',')), QStringView());
    if (!FHaving.isEmpty()) aLine(QStringView(u"HAVING "), FHaving, QStringView());
    if (!FOrderByFieldNameList.isEmpty()) aLine(QStringView(u"ORDER BY "), FOrderByFieldNameList.join(QLatin1Char(',')), QStringView());
}

QStringList TDACSQLGenerator::SQLStrings() const
{
    QStringList lines;
    EmitLines([&lines](QStringView aHead, const QString& aBody, QStringView aTail) {
        QString line;
        // The line is built in place from its three parts, sized once.
        line.reserve(aHead.size() + aBody.size() + aTail.size());
        line += aHead;
        line += aBody;
        line += aTail;
        lines << line;
    });
    return lines;
}

QString TDACSQLGenerator::SQLText() const
{
    QString text;
    // A size guess that avoids regrowing while appending; a guess that is too small only costs a
    // reallocation.
    text.reserve(256 + FSelectFieldNameList.size() * 24);
    EmitLines([&text](QStringView aHead, const QString& aBody, QStringView aTail) {
        // A newline goes before every line but the first.
        if (!text.isEmpty()) text += QLatin1Char('\n');
        text += aHead;
        text += aBody;
        text += aTail;
    });
    return text;
}
