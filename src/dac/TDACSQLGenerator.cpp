#include "TDACSQLGenerator.h"

#include "Exceptions.h"

void TDACSQLGenerator::SelectFieldsAdd(const QString& aField)
{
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
    return FSelectFieldNameList.join(QLatin1Char(','));
}

QString TDACSQLGenerator::TailString(bool aWithOrder) const
{
    QString sql;
    const QString filter = FullFilterString();
    if (!FWhereString.isEmpty()) sql += QStringLiteral(" WHERE ") + (filter.isEmpty() ? FWhereString : GuardedCondition(FWhereString));
    if (!filter.isEmpty()) sql += FWhereString.isEmpty() ? QStringLiteral(" WHERE ") + filter : QStringLiteral(" AND ") + GuardedCondition(filter);
    if (GroupByActive()) sql += QStringLiteral(" GROUP BY ") + FGroupByFieldNameList.join(QLatin1Char(','));
    if (!FHaving.isEmpty()) sql += QStringLiteral(" HAVING ") + FHaving;
    if (aWithOrder && !FOrderByFieldNameList.isEmpty()) sql += QStringLiteral(" ORDER BY ") + FOrderByFieldNameList.join(QLatin1Char(','));
    return sql;
}

QString TDACSQLGenerator::SQLString() const
{
    return QStringLiteral("SELECT ") + FullSelectString() + QStringLiteral(" FROM ") + FFromString + TailString(true);
}

QString TDACSQLGenerator::CountSQLString(const QString& aFieldName) const
{
    return QStringLiteral("SELECT COUNT(*) AS ") + aFieldName + QStringLiteral(" FROM ") + FFromString + TailString(false);
}

QStringList TDACSQLGenerator::SQLStrings() const
{
    KAVELO_ASSERT(!FSelectFieldNameList.isEmpty(), QStringLiteral("TDACSQLGenerator.SQLStrings: No fields selected."));
    QStringList lines;
    for (qsizetype i = 0; i < FSelectFieldNameList.size(); ++i) {
        const QString field = FSelectFieldNameList[i] + (i + 1 < FSelectFieldNameList.size() ? QStringLiteral(",") : QString());
        lines << (i == 0 ? QStringLiteral("SELECT ") + field : field);
    }
    lines << QStringLiteral("FROM ") + FFromString;
    const QString filter = FullFilterString();
    if (!FWhereString.isEmpty()) lines << QStringLiteral("WHERE ") + (filter.isEmpty() ? FWhereString : GuardedCondition(FWhereString));
    if (!filter.isEmpty()) lines << (FWhereString.isEmpty() ? QStringLiteral("WHERE ") + filter : QStringLiteral("AND ") + GuardedCondition(filter));
    if (GroupByActive()) lines << QStringLiteral("GROUP BY ") + FGroupByFieldNameList.join(QLatin1Char(','));
    if (!FHaving.isEmpty()) lines << QStringLiteral("HAVING ") + FHaving;
    if (!FOrderByFieldNameList.isEmpty()) lines << QStringLiteral("ORDER BY ") + FOrderByFieldNameList.join(QLatin1Char(','));
    return lines;
}
