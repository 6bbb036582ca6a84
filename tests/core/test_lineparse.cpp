/*
 * Checks how TLineParse splits a line into words. A table of lines, separators and the
 * repeated-separator setting is compared with the expected words. Further tests cover WordsFrom, a
 * custom quote character, and the assertions raised for bad settings and indexes.
 */
#include "Exceptions.h"
#include "TLineParse.h"
#include "CaseName.h"

#include <gtest/gtest.h>

// When separateRepetitive is true, each separator ends a word, so two in a row yield an empty
// word. When it is false, runs of separators merge and leading or trailing ones are dropped.
struct ParseCase {
    const char* line;
    const char* separators;
    bool separateRepetitive;
    std::vector<std::string> words;
};

class LineParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(LineParseTest, SplitsIntoWords)
{
    const ParseCase& c = GetParam();
    TLineParse p;
    p.SetSeparators(QString::fromUtf8(c.separators));
    p.SetSeparateRepetitive(c.separateRepetitive);
    p.SetLine(QString::fromUtf8(c.line));
    std::vector<std::string> words;
    // Words are read by index from 0 to Count minus one.
    for (int i = 0; i < p.Count(); ++i) words.push_back(p.Word(i).toStdString());
    EXPECT_EQ(words, c.words) << c.line;
}

// Double quotes keep separators inside one word and are removed; an unclosed quote runs to the end
// of the line. An empty line gives no words when runs merge, but one empty word when every
// separator counts. Spaces around a non-space separator are trimmed off the words.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineParseTest,
    ::testing::Values(ParseCase{"a,,b", ",", true, {"a", "", "b"}},
                      ParseCase{"a,,b", ",", false, {"a", "b"}},
                      ParseCase{"\"x,y\"", ",", false, {"x,y"}},
                      ParseCase{"A   \"B C\"    D", " ", false, {"A", "B C", "D"}},
                      ParseCase{"  lead and trail  ", " ", false, {"lead", "and", "trail"}},
                      ParseCase{",a,", ",", true, {"", "a", ""}},
                      ParseCase{",a,", ",", false, {"a"}},
                      ParseCase{"", ",", false, {}},
                      ParseCase{"", ",", true, {""}},
                      ParseCase{"k1 = v1;k2\t=v2", " =;\t", false, {"k1", "v1", "k2", "v2"}},
                      ParseCase{" x , y ", ",", false, {"x", "y"}},
                      ParseCase{"\"open,quote", ",", false, {"open,quote"}}),
    [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.line); });

// WordsFrom returns the line's own text from the start of the given word to the end of the last
// word. Quotes and inner spacing are kept, and trailing spaces are not.
TEST(LineParse, WordsFromKeepsTheRestOfTheLineWithQuotes)
{
    TLineParse p;
    p.SetSeparators(QStringLiteral(" "));
    p.SetLine(QStringLiteral("Name  \"My run\" rest of it  "));
    ASSERT_EQ(p.Count(), 5);
    EXPECT_EQ(p.WordsFrom(1).toStdString(), "\"My run\" rest of it");
    EXPECT_EQ(p.WordsFrom(4).toStdString(), "it");
}

TEST(LineParse, RefusesBadSettingsAndIndexes)
{
    TLineParse p;
    // Separators may not be empty or contain the quote character. The quote must be a single
    // character that is not a separator.
    EXPECT_THROW(p.SetSeparators(QString()), EAssertionFailed);
    EXPECT_THROW(p.SetSeparators(QStringLiteral(",\"")), EAssertionFailed);
    EXPECT_THROW(p.SetQuoteChar(QStringLiteral("''")), EAssertionFailed);
    EXPECT_THROW(p.SetQuoteChar(QStringLiteral(",")), EAssertionFailed);
    p.SetQuoteChar(QStringLiteral("'"));
    p.SetLine(QStringLiteral("'a,b',c"));
    ASSERT_EQ(p.Count(), 2);
    EXPECT_EQ(p.Word(0).toStdString(), "a,b");
    // Valid indexes run from 0 to Count minus one, and WordsFrom checks the same range.
    EXPECT_THROW(p.Word(2), EAssertionFailed);
    EXPECT_THROW(p.Word(-1), EAssertionFailed);
    EXPECT_THROW(p.WordsFrom(2), EAssertionFailed);
}
