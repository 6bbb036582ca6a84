#pragma once

#include "DelphiFormat.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// aCondition in parentheses when it holds an OR, for joining with AND.
QString GuardedCondition(const QString& aCondition);

// Named conditions of a SELECT: each is keyed by its format (upper case, no
// blanks), so setting the same condition again replaces it. Removed
// conditions leave a free slot that the next new one fills.
//
// A bound condition marks its values with "?" and keeps them apart from the
// text, so the statement text stays the same whatever the values are and its
// prepared form can be reused.
class TDACFilter {
public:
    void FilterAdd(const QString& aFormat, std::initializer_list<TFormatArg> aValues);
    void FilterAdd(const QString& aFormat, const QString& aValuesText, int aCount, const QVariantList& aParams = {});
    // aCondition with "?" for each value of aParams; the condition is its own format.
    void FilterAddBound(const QString& aCondition, const QVariantList& aParams);
    void FilterRemove(const QString& aFormat);
    void AddWhereClause(const QString& aWhereClause) { FWhereClause = aWhereClause.trimmed(); }
    const QString& WhereClause() const { return FWhereClause; }
    void FiltersClear();
    QString FullFilterString() const;
    // The values of the bound conditions, in the order of their "?" in FullFilterString.
    QVariantList FullFilterParams() const;
    // The used conditions in slot order.
    int Count() const;
    QString FilterFormat(int aIndex) const;
    QString FilterValues(int aIndex) const;
    int FilterCount(int aIndex) const;
    QVariantList FilterParams(int aIndex) const;
    // The slot of a condition, or -1.
    int IndexOf(const QString& aFormat) const;

private:
    static QString CleanFormat(const QString& aFormat);
    int UsedSlot(int aIndex, const char* aMethod) const;
    QStringList FFormatList;
    QStringList FValuesList;
    std::vector<int> FValuesCount;
    std::vector<QVariantList> FParams;
    QString FWhereClause;
};
