/*
 * Keeps the named conditions of a SELECT in four parallel lists (key, rendered text, value count,
 * bound values) that share one slot index, and joins the used slots with AND into one WHERE text
 * plus the matching parameter list. FilterAdd normalizes the key through CleanFormat, then
 * replaces the slot with the same key, or fills the first cleared slot, or appends. Because of
 * that, the order of slots, and so the order of the "?" values, stays stable. FilterRemove clears
 * a slot instead of erasing it, so Count, the indexed getters and both joins skip empty keys. The
 * free-form where clause is always joined last.
 */
#include "TDACFilter.h"

#include "Exceptions.h"

namespace {
const char* const kClass = "TDACFilter";
}

QString TDACFilter::CleanFormat(const QString& aFormat)
{
    // Trimming, upper-casing and dropping every blank makes "name = %s" and "NAME=%s" one key: "
    // name like %s " becomes "NAMELIKE%S".
    QString key = aFormat.trimmed().toUpper();
    key.remove(QLatin1Char(' '));
    // An empty key must be refused because an empty entry in FFormatList marks a free slot.
    if (key.isEmpty()) throw Exception(Format("%s.%s: No format given.", {kClass, "CleanFormat"}));
    return key;
}

int TDACFilter::IndexOf(const QString& aFormat) const
{
    // Answers -1 when the condition is absent; a blank aFormat throws in CleanFormat instead of
    // matching a free slot.
    return static_cast<int>(FFormatList.indexOf(CleanFormat(aFormat)));
}

void TDACFilter::FilterAdd(const QString& aFormat, std::initializer_list<TFormatArg> aValues)
{
    if (aFormat.trimmed().isEmpty()) throw Exception(Format("%s.%s: No format given.", {kClass, "FilterAdd"}));
    // The number of format arguments becomes the value count, so a later FilterAdd with the same
    // format must pass the same number of arguments.
    FilterAdd(aFormat, Format(aFormat, aValues), static_cast<int>(aValues.size()));
}

void TDACFilter::FilterAddBound(const QString& aCondition, const QVariantList& aParams)
{
    if (aCondition.trimmed().isEmpty()) throw Exception(Format("%s.%s: No format given.", {kClass, "FilterAddBound"}));
    // The condition is both key and text, and its count is the number of values: "ID IN (?, ?)"
    // with two values counts 2.
    FilterAdd(aCondition, aCondition, static_cast<int>(aParams.size()), aParams);
}

void TDACFilter::FilterAdd(const QString& aFormat, const QString& aValuesText, int aCount, const QVariantList& aParams)
{
    if (aCount < 0) throw Exception(Format("%s.%s: Illegal count value.", {kClass, "FilterAdd"}));
    // An empty aParams is accepted with any count (plain text conditions); otherwise there must be
    // one value per counted value.
    if (!aParams.isEmpty() && aParams.size() != aCount)
        throw Exception(Format("%s.%s: %d values given for %d bound values.", {kClass, "FilterAdd", static_cast<int>(aParams.size()), aCount}));
    const QString key = CleanFormat(aFormat);
    const int existing = static_cast<int>(FFormatList.indexOf(key));
    if (existing >= 0) {
        // Changing the value count of a known key, for example from 1 to 2, throws and leaves the
        // slot as it was.
        if (FValuesCount[static_cast<size_t>(existing)] != aCount)
            throw Exception(Format("%s.%s: Number of values of format %s changed.", {kClass, "FilterAdd", aFormat}));
        FValuesList[existing] = aValuesText;
        FParams[static_cast<size_t>(existing)] = aParams;
        return;
    }
    // An empty string finds the first slot FilterRemove cleared; reusing it keeps the positions of
    // all the other slots.
    const int free = static_cast<int>(FFormatList.indexOf(QString()));
    if (free >= 0) {
        FFormatList[free] = key;
        FValuesList[free] = aValuesText;
        FValuesCount[static_cast<size_t>(free)] = aCount;
        FParams[static_cast<size_t>(free)] = aParams;
    } else {
        FFormatList << key;
        FValuesList << aValuesText;
        FValuesCount.push_back(aCount);
        FParams.push_back(aParams);
    }
}

void TDACFilter::FilterRemove(const QString& aFormat)
{
    const int i = static_cast<int>(FFormatList.indexOf(CleanFormat(aFormat)));
    if (i < 0) throw Exception(Format("%s.%s: Format to remove (%s) does not exist.", {kClass, "FilterRemove", aFormat}));
    // The slot is cleared, not erased, so the slots after it keep their indices and IndexOf
    // answers stay valid.
    FFormatList[i].clear();
    FValuesList[i].clear();
    FValuesCount[static_cast<size_t>(i)] = 0;
    FParams[static_cast<size_t>(i)].clear();
}

void TDACFilter::FiltersClear()
{
    FFormatList.clear();
    FValuesList.clear();
    FValuesCount.clear();
    FParams.clear();
}

QString GuardedCondition(const QString& aCondition)
{
    // "A AND B OR C" would bind the OR last and widen the selection
    if (aCondition.contains(QLatin1String(" OR "), Qt::CaseInsensitive)) return QLatin1Char('(') + aCondition + QLatin1Char(')');
    return aCondition;
}

QString TDACFilter::FullFilterString() const
{
    QStringList parts;
    for (qsizetype i = 0; i < FFormatList.size(); ++i)
        if (!FFormatList[i].isEmpty()) parts << FValuesList[i];
    if (!FWhereClause.isEmpty()) parts << FWhereClause;
    // A single part is returned without parentheses, since nothing is joined to it; with no parts
    // the result is an empty string.
    if (parts.size() == 1) return parts.first();
    QString result;
    // Slots "A=1" and "B=2 OR C=3" plus the where clause "D=4" give "A=1 AND (B=2 OR C=3) AND
    // D=4".
    for (const QString& part : parts) result = result.isEmpty() ? GuardedCondition(part) : Format("%s AND %s", {result, GuardedCondition(part)});
    return result;
}

QVariantList TDACFilter::FullFilterParams() const
{
    QVariantList params;
    for (qsizetype i = 0; i < FFormatList.size(); ++i)
        if (!FFormatList[i].isEmpty()) params += FParams[static_cast<size_t>(i)];
    return params;
}

int TDACFilter::Count() const
{
    return static_cast<int>(FFormatList.size() - FFormatList.count(QString()));
}

int TDACFilter::UsedSlot(int aIndex, const char* aMethod) const
{
    int seen = -1;
    for (qsizetype i = 0; i < FFormatList.size(); ++i)
        if (!FFormatList[i].isEmpty() && ++seen == aIndex) return static_cast<int>(i);
    throw Exception(Format("%s.%s: illegal index (%d)", {kClass, aMethod, aIndex}));
}

QString TDACFilter::FilterFormat(int aIndex) const
{
    return FFormatList[UsedSlot(aIndex, "FilterFormat")];
}

QString TDACFilter::FilterValues(int aIndex) const
{
    return FValuesList[UsedSlot(aIndex, "FilterValues")];
}

int TDACFilter::FilterCount(int aIndex) const
{
    return FValuesCount[static_cast<size_t>(UsedSlot(aIndex, "FilterCount"))];
}

QVariantList TDACFilter::FilterParams(int aIndex) const
{
    return FParams[static_cast<size_t>(UsedSlot(aIndex, "FilterParams"))];
}
