#pragma once

#include "TDACFilter.h"

#include <QString>
#include <QStringList>

// Builds a SELECT statement from its parts; the filter's conditions join the
// fixed WHERE text.
class TDACSQLGenerator {
public:
    void SelectFieldsAdd(const QString& aField);
    // Fields known to be trimmed and not empty (a table's select list).
    void SelectFieldsSet(const QStringList& aFields) { FSelectFieldNameList = aFields; }
    void SelectFieldsClear() { FSelectFieldNameList.clear(); }
    void FromSet(const QString& aFrom);
    void FromClear() { FFromString.clear(); }
    void WhereSet(const QString& aWhere);
    void WhereClear() { FWhereString.clear(); }
    void FilterAdd(const QString& aFormat, std::initializer_list<TFormatArg> aValues) { FDACFilter.FilterAdd(aFormat, aValues); }
    void FilterAdd(const QString& aFormat, const QString& aValuesText, int aCount, const QVariantList& aParams = {})
    {
        FDACFilter.FilterAdd(aFormat, aValuesText, aCount, aParams);
    }
    void FilterAddBound(const QString& aCondition, const QVariantList& aParams) { FDACFilter.FilterAddBound(aCondition, aParams); }
    void FilterRemove(const QString& aFormat) { FDACFilter.FilterRemove(aFormat); }
    void FiltersClear() { FDACFilter.FiltersClear(); }
    void AddWhereClause(const QString& aWhereClause) { FDACFilter.AddWhereClause(aWhereClause); }
    QString FullFilterString() const { return FDACFilter.FullFilterString(); }
    // The values for the "?" of the statement, in order.
    QVariantList Params() const { return FDACFilter.FullFilterParams(); }
    void GroupByAdd(const QString& aField);
    void GroupByClear() { FGroupByFieldNameList.clear(); }
    bool GroupByActive() const { return !FGroupByFieldNameList.isEmpty(); }
    void OrderByAdd(const QString& aField);
    void OrderByClear() { FOrderByFieldNameList.clear(); }
    void HavingSet(const QString& aHaving) { FHaving = aHaving.trimmed(); }
    void HavingClear() { FHaving.clear(); }
    TDACFilter& Filter() { return FDACFilter; }

    QString SQLString() const;
    QStringList SQLStrings() const;
    // SQLStrings joined by line breaks, made in one go.
    QString SQLText() const;
    QString CountSQLString(const QString& aFieldName) const;

private:
    // Gives each line of SQLStrings in three parts, so callers join them as they need.
    template <class TLine>
    void EmitLines(TLine&& aLine) const;
    QString FullSelectString() const;
    QString TailString(bool aWithOrder) const;
    QStringList FSelectFieldNameList;
    QString FFromString;
    QString FWhereString;
    TDACFilter FDACFilter;
    QStringList FGroupByFieldNameList;
    QStringList FOrderByFieldNameList;
    QString FHaving;
};
