#pragma once

#include "TIntegerList.h"

#include <QString>

// Splits a line into words at separator characters; a pair of quote
// characters keeps its separators inside one word.
class TLineParse {
public:
    TLineParse();

    const QString& Separators() const { return FSeparators; }
    void SetSeparators(const QString& aSeparators);
    QChar QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(const QString& aQuoteChar);
    bool SeparateRepetitive() const { return FSeparateRepetitive; }
    // With true every separator ends a word, so neighbouring separators give an empty word.
    void SetSeparateRepetitive(bool aValue) { FSeparateRepetitive = aValue; }

    const QString& Line() const { return FLine; }
    void SetLine(const QString& aLine);

    int Count() const { return FBeginList.Count(); }
    // The word trimmed, without a leading and then a trailing quote character.
    QString Word(int aIndex) const;
    // The rest of the line from word aIndex on, trimmed, quotes kept.
    QString WordsFrom(int aIndex) const;

private:
    void CheckIndex(int aIndex, const char* aMethod) const;

    QString FSeparators;
    QChar FQuoteChar;
    QString FLine;
    TIntegerList FBeginList;  // 1-based start of each word; -1 for an empty word
    TIntegerList FEndList;    // 1-based end of each word; -1 for an empty word
    bool FSeparateRepetitive = false;
};
