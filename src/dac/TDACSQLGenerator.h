#pragma once

#include "TDACFilter.h"

#include <QString>
#include <QStringList>

// Builds a SELECT statement from its parts; the filter's conditions join the
// fixed WHERE text.
class TDACSQLGenerator {
public:
    void SelectFieldsAdd(const QString& aField);
    void SelectFieldsClear() { FSelectFieldNameList.clear(); }
    void FromSet(const QString& aFrom);
    void FromClear() { FFromString.clear(); }
    void WhereSet(const QString& aWhere);
    void WhereClear() { FWhereString.clear(); }
    void FilterAdd(const QString& aFormat, std::initializer_list<TFormatArg> aValues) { FDACFilter.FilterAdd(aFormat, aValues); }
    void FilterAdd(const QString& aFormat, const QString& aValuesText, int aCount) { FDACFilter.FilterAdd(aFormat, aValuesText, aCount); }
    void FilterRemove(const QString& aFormat) { FDACFilter.FilterRemove(aFormat); }
    void FiltersClear() { FDACFilter.FiltersClear(); }
    void AddWhereClause(const QString& aWhereClause) { FDACFilter.AddWhereClause(aWhereClause); }
    QString FullFilterString() const { return FDACFilter.FullFilterString(); }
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
    QString CountSQLString(const QString& aFieldName) const;

private:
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
