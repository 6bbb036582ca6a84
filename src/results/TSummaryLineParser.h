#pragma once

#include "AnsiText.h"
#include "DelphiFormat.h"
#include "Exceptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

// What the parsers of the summary's sections share: words, numbers and errors that name the
// line of the whole summary and the section.
class TSummaryLineParser {
public:
    // aText: the whole summary, for the line numbers of messages
    TSummaryLineParser(std::string_view aText, const char* aSection) : FText(aText), FSection(aSection) {}

protected:
    static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

    static std::string_view Trimmed(std::string_view s)
    {
        while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
        while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
        return s;
    }

    // The blank-separated words of a line, at most aMax; aMax + 1 when there are more.
    static int Words(std::string_view aLine, std::string_view* aWords, int aMax)
    {
        int n = 0;
        size_t i = 0;
        while (i < aLine.size()) {
            while (i < aLine.size() && IsBlank(aLine[i])) ++i;
            if (i >= aLine.size()) break;
            const size_t start = i;
            while (i < aLine.size() && !IsBlank(aLine[i])) ++i;
            if (n == aMax) return n + 1;
            aWords[n++] = aLine.substr(start, i - start);
        }
        return n;
    }

    // Starts a line: the messages name it.
    std::string_view Begin(std::string_view aLine)
    {
        FLineStart = aLine.data();
        return Trimmed(aLine);
    }

    double Number(std::string_view aText, std::string_view aLine) const
    {
        double value = 0;
        const auto [end, error] = std::from_chars(aText.data(), aText.data() + aText.size(), value);
        if (error != std::errc() || end != aText.data() + aText.size() || !std::isfinite(value)) Fail("a number", aLine);
        return value;
    }

    [[noreturn]] void Fail(const char* aExpected, std::string_view aLine) const
    {
        throw EConvertError(Format("Line %d, in the section \"%s\", is not %s: \"%s\"",
                                   {static_cast<int>(std::count(FText.data(), FLineStart, '\n')) + 1, QString::fromLatin1(FSection),
                                    QString::fromLatin1(aExpected), FromAnsi(aLine.data(), static_cast<qsizetype>(aLine.size()))}));
    }

private:
    std::string_view FText;
    const char* FSection;
    const char* FLineStart = nullptr;
};
