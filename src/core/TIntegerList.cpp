/*
 * A list of ints kept in one std::vector, FArray, in insertion order. Indexed reads, replacement
 * and RemoveLast raise an Exception when the index or size is out of range, instead of touching
 * memory outside the vector. Add, EnsureContains and Clone append to FArray, and Sort reorders it
 * in place. Text is the shared formatter under ValuesList, while SQLIn builds its filter text
 * separately from the same stored order.
 */
#include "TIntegerList.h"

#include "DelphiFormat.h"
#include "Exceptions.h"

#include <algorithm>

namespace {
const char* const kClass = "TIntegerList";
}

int TIntegerList::Add(int aValue)
{
    FArray.push_back(aValue);
    // The new value is the last element, so its index is the new Count minus one: adding to an
    // empty list returns 0.
    return Count() - 1;
}

void TIntegerList::RemoveLast()
{
    // Popping an empty vector is undefined behaviour, so the empty case is turned into an error
    // first.
    if (FArray.empty()) throw Exception(Format("%s.%s : Cannot remove anymore.", {kClass, "RemoveLast"}));
    FArray.pop_back();
}

int TIntegerList::Items(int aIndex) const
{
    // Both bounds are tested before the cast, because a negative int would turn into a huge size_t
    // index.
    if (aIndex < 0 || aIndex >= Count()) throw Exception(Format("%s.%s : Internal error.", {kClass, "GetItem"}));
    return FArray[static_cast<size_t>(aIndex)];
}

int TIntegerList::IndexOf(int aValue) const
{
    auto it = std::find(FArray.begin(), FArray.end(), aValue);
    // Only the first match is reported: for {5, 3, 5}, IndexOf(5) gives 0 and IndexOf(9) gives -1.
    return it == FArray.end() ? -1 : static_cast<int>(it - FArray.begin());
}

void TIntegerList::Replace(int aIndex, int aValue)
{
    if (aIndex < 0 || aIndex >= Count()) throw Exception(Format("%s.%s : Internal error.", {kClass, "Replace"}));
    FArray[static_cast<size_t>(aIndex)] = aValue;
}

int TIntegerList::EnsureContains(int aValue)
{
    int i = IndexOf(aValue);
    // The lookup is a linear scan, so building a set of n distinct values this way takes on the
    // order of n squared comparisons.
    return i >= 0 ? i : Add(aValue);
}

void TIntegerList::Sort()
{
    std::sort(FArray.begin(), FArray.end());
}

void TIntegerList::Clone(std::unique_ptr<TIntegerList>& aTarget, bool aReplace) const
{
    // An empty pointer is allowed; it receives a new empty list before anything is appended.
    if (!aTarget) aTarget = std::make_unique<TIntegerList>();
    if (aReplace) aTarget->Clear();
    // a copy first, so that cloning into itself doubles the list instead of looping
    const std::vector<int> values = FArray;
    aTarget->FArray.insert(aTarget->FArray.end(), values.begin(), values.end());
}

QString TIntegerList::Text(const QString& aSeparator, const QString& aFormat) const
{
    KAVELO_ASSERT(!aFormat.isEmpty(), Format("%s.%s : Empty aFormat argument", {kClass, "Text"}));
    QString r;
    for (size_t i = 0; i < FArray.size(); ++i) {
        if (i > 0) r += aSeparator;
        // Each value is passed as the only argument to Format, so aFormat decides its text; no
        // separator comes before the first value.
        r += Format(aFormat, {FArray[i]});
    }
    return r;
}

QString TIntegerList::ValuesList() const
{
    return ValuesList(QStringLiteral(","));
}

QString TIntegerList::ValuesList(const QString& aSeparator) const
{
    KAVELO_ASSERT(!aSeparator.isEmpty(), Format("%s.%s : Empty aSeparator argument", {kClass, "ValuesList"}));
    return Text(aSeparator, QStringLiteral("%d"));
}

QString TIntegerList::SQLIn(const QString& aField) const
{
    KAVELO_ASSERT(!aField.isEmpty(), Format("%s.%s : Empty aField argument", {kClass, "SQLIn"}));
    // An empty list gives an empty string rather than an IN group with no values, so the caller
    // has to handle the empty case.
    if (FArray.empty()) return QString();
    constexpr size_t kGroup = 200;
    QString r;
    for (size_t i = 0; i < FArray.size(); ++i) {
        // Every 200th index closes the previous group and opens a new one. With 450 values and
        // field F this gives "(F IN (v0,...,v199)) OR (F IN (v200,...,v399)) OR (F IN
        // (v400,...,v449))".
        if (i == 0)
            r += QStringLiteral("(%1 IN (%2").arg(aField).arg(FArray[i]);
        else if (i % kGroup == 0)
            r += QStringLiteral(")) OR (%1 IN (%2").arg(aField).arg(FArray[i]);
        else
            r += QStringLiteral(",%1").arg(FArray[i]);
    }
    // Closes the value list and the parenthesis of the last group that is still open.
    r += QStringLiteral("))");
    return r;
}
