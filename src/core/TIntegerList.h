#pragma once

#include <QString>
#include <memory>
#include <vector>

// A growing list of integers.
class TIntegerList {
public:
    int Add(int aValue);
    void RemoveLast();
    void Clear() { FArray.clear(); }
    int Count() const { return static_cast<int>(FArray.size()); }
    int Items(int aIndex) const;
    int operator[](int aIndex) const { return Items(aIndex); }
    int IndexOf(int aValue) const;
    void Replace(int aIndex, int aValue);
    // The index of aValue, added at the end when absent.
    int EnsureContains(int aValue);
    void Sort();
    const std::vector<int>& GetArray() const { return FArray; }
    // Creates aTarget when absent, clears it when aReplace, then appends this list.
    void Clone(std::unique_ptr<TIntegerList>& aTarget, bool aReplace) const;
    // Every value formatted with aFormat (for example "%d"), joined by aSeparator.
    QString Text(const QString& aSeparator, const QString& aFormat) const;
    QString ValuesList() const;
    QString ValuesList(const QString& aSeparator) const;
    // "(F IN (1,2,...)) OR (F IN (201,...))": groups of at most 200 values,
    // so that long selections stay within the server's limits.
    QString SQLIn(const QString& aField) const;

private:
    std::vector<int> FArray;
};
