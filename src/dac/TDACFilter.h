#pragma once

#include "DelphiFormat.h"

#include <QString>
#include <QStringList>
#include <vector>

// aCondition in parentheses when it holds an OR, for joining with AND.
QString GuardedCondition(const QString& aCondition);

// Named conditions of a SELECT: each is keyed by its format (upper case, no
// blanks), so setting the same condition again replaces it. Removed
// conditions leave a free slot that the next new one fills.
class TDACFilter {
public:
    void FilterAdd(const QString& aFormat, std::initializer_list<TFormatArg> aValues);
    void FilterAdd(const QString& aFormat, const QString& aValuesText, int aCount);
    void FilterRemove(const QString& aFormat);
    void AddWhereClause(const QString& aWhereClause) { FWhereClause = aWhereClause.trimmed(); }
    const QString& WhereClause() const { return FWhereClause; }
    void FiltersClear();
    QString FullFilterString() const;
    // The used conditions in slot order.
    int Count() const;
    QString FilterFormat(int aIndex) const;
    QString FilterValues(int aIndex) const;
    int FilterCount(int aIndex) const;
    // The slot of a condition, or -1.
    int IndexOf(const QString& aFormat) const;

private:
    static QString CleanFormat(const QString& aFormat);
    int UsedSlot(int aIndex, const char* aMethod) const;
    QStringList FFormatList;
    QStringList FValuesList;
    std::vector<int> FValuesCount;
    QString FWhereClause;
};
