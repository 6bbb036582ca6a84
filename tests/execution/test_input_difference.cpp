/*
 * Tests TInputDifference, which turns a run's input into a titled TInputText of lines with a
 * column entry per line: Current for the input as it would be written now, Calculated for the
 * input kept from the last calculation. Compare pairs two texts line by line into TDiffRow
 * records, Fold collapses unchanged stretches, and Unified writes them as unified-diff text.
 * Database tests read Current, change rows with direct SQL, then read it again. Pure tests build
 * texts with Text and check exact indexes.
 */
#include "CalculationRun.h"
#include "CalculationFixture.h"

#include "SpecialEnvUtils.h"
#include "TCalculation.h"
#include "TInputDifference.h"
#include "TRunStatuses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace calculationtest;

namespace {

// Adds direct SQL on the project database and a way to locate the data rows of a named table in
// the written input.
class InputDifferenceTest : public CalculationTest {
public:
    void Sql(const QString& aStatement) { DB().ExecuteDirect(aStatement); }
    // The rows of the table that starts with "table aName" (lines that start with a date or number).
    static QList<int> TableRows(const QStringList& aLines, const QString& aName)
    {
        QList<int> rows;
        // The header must match the whole line, so "table FraPrtDauWat (mol.mol-1)" is not found
        // by the name alone; a missing table gives an empty list.
        const qsizetype start = aLines.indexOf(QStringLiteral("table ") + aName);
        if (start < 0) return rows;
        // Returned values are indexes into aLines, the same numbering as TDiffRow::Right, so the
        // test can compare them directly; for the lines of the keyword test, "Loadings" gives {8}.
        for (qsizetype i = start + 1; i < aLines.size() && aLines.at(i).trimmed() != QLatin1String("end_table"); ++i)
            if (!aLines.at(i).isEmpty() && aLines.at(i).at(0).isDigit()) rows << static_cast<int>(i);
        return rows;
    }
};

// The fixed title is why the unified headers in the pure tests read "--- text" and "+++ text";
// Columns is left empty.
TInputText Text(const QStringList& aLines)
{
    TInputText t;
    t.Title = QStringLiteral("text");
    t.Lines = aLines;
    return t;
}

}  // namespace

TEST_F(InputDifferenceTest, TheDifferenceOfARunAndItsCopyIsEmpty)
{
    // Run 30 gets run 1's settings under another caption, so only the titles may differ.
    Sql(CopyRow("RUNS", "RUNID", 1, 30, {{"CAPTION", "'copy of run 1'"}, {"SELECTED", "'NO'"}}));
    const TInputText original = TInputDifference::Current(1);
    const TInputText copy = TInputDifference::Current(30);
    EXPECT_EQ(original.Title, "Run 1 D1 ditch drift only (now)");
    EXPECT_EQ(copy.Title, "Run 30 copy of run 1 (now)");
    ASSERT_GT(original.Lines.size(), 100);
    EXPECT_EQ(original.Columns.size(), original.Lines.size());
    const QList<TDiffRow> rows = TInputDifference::Compare(original, copy);
    EXPECT_TRUE(TInputDifference::Equal(rows));
    // Equal texts still give one Same row per line, not an empty list.
    EXPECT_EQ(rows.size(), original.Lines.size());
    // With nothing changed, Unified writes no headers at all.
    EXPECT_EQ(TInputDifference::Unified(original, copy), "");
    // everything folds into one row
    const QList<TDiffRow> folded = TInputDifference::Fold(rows);
    ASSERT_EQ(folded.size(), 1);
    EXPECT_EQ(folded.first().Kind, TDiffKind::Folded);
    // A folded row's Count is the number of lines it stands for.
    EXPECT_EQ(folded.first().Count, original.Lines.size());
}

TEST_F(InputDifferenceTest, ChangingADosageShowsExactlyTheApplicationLinesWithTheirCaption)
{
    const TInputText before = TInputDifference::Current(1);
    // Doubling every application rate of run 1's scheme should touch only the rows of the Loadings
    // table.
    Sql("UPDATE ABSOLUTEAPPLICATIONS SET RATE=RATE*2 WHERE APPLICATIONSSCHEMEID=(SELECT APPLICATIONSCHEMEID FROM RUNS WHERE RUNID=1)");
    const TInputText after = TInputDifference::Current(1);
    const QList<int> applications = TableRows(after.Lines, QStringLiteral("Loadings"));
    ASSERT_FALSE(applications.isEmpty());

    QList<int> changed;
    for (const TDiffRow& r : TInputDifference::Compare(before, after)) {
        if (r.Kind == TDiffKind::Same) continue;
        EXPECT_EQ(r.Kind, TDiffKind::Changed);
        // A changed line keeps its place, so its left and right indexes agree.
        EXPECT_EQ(r.Left, r.Right);
        EXPECT_EQ(r.Keyword, "Loadings");
        EXPECT_TRUE(r.Caption.startsWith("Dosage (kg/ha); ")) << r.Caption.toStdString();
        EXPECT_TRUE(r.Caption.contains("Drift (%)")) << r.Caption.toStdString();
        changed << r.Right;
    }
    // The changed right indexes must equal the table rows in order: no row missed and none extra.
    EXPECT_EQ(changed, applications);

    // The third argument is the number of context lines around each change.
    const QString unified = TInputDifference::Unified(before, after, 1);
    EXPECT_TRUE(unified.startsWith("--- Run 1 D1 ditch drift only (now)\n+++ Run 1 D1 ditch drift only (now)\n@@ -"))
        << unified.toStdString();
    // The hunk header carries the nearest section comment after the closing "@@".
    EXPECT_TRUE(unified.contains(" @@ Section 8: Loadings\n")) << unified.toStdString();
    EXPECT_EQ(unified.count(QStringLiteral("\n-")), applications.size());
    // The leading "---" header has no newline before it, but "+++" follows one and so is counted
    // once more.
    EXPECT_EQ(unified.count(QStringLiteral("\n+")), applications.size() + 1);  // with the "+++" line
    EXPECT_TRUE(unified.contains(QStringLiteral("\n+") + after.Lines.at(applications.first()) + QLatin1Char('\n')));
}

TEST_F(InputDifferenceTest, TheCalculatedInputIsTheOneWrittenNowUntilTheRunChanges)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    try {
        // A run that was never calculated has no kept input, and Calculated throws EInOutError.
        TInputDifference::Calculated(2);
        ADD_FAILURE() << "a run never calculated has no calculated input";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().startsWith("Run 2 has no calculated input file")) << e.Message().toStdString();
    }
    FDialogs.Expect("information", TCalculation::FinishedText(1));
    TCalculation calculation(kProject);
    ASSERT_TRUE(calculation.CheckHighKoc({1}));
    ASSERT_TRUE(CalculateToEnd(calculation, {1}, Options()).Error.isEmpty());

    const TInputText calculated = TInputDifference::Calculated(1);
    EXPECT_EQ(calculated.Title, "Run 1 D1 ditch drift only (calculated)");
    // Right after calculating, the kept input and the input written now agree line for line.
    EXPECT_TRUE(TInputDifference::Equal(TInputDifference::Compare(calculated, TInputDifference::Current(1))));

    // Moving the end date 31 days earlier must show up as a difference under the TimEnd keyword.
    Sql("UPDATE RUNS SET ENDDATE=ENDDATE-31 WHERE RUNID=1");
    QStringList keywords;
    for (const TDiffRow& r : TInputDifference::Compare(calculated, TInputDifference::Current(1)))
        if (r.Kind != TDiffKind::Same) keywords << r.Keyword;
    EXPECT_TRUE(keywords.contains("TimEnd")) << keywords.join(' ').toStdString();
    // the calculated file names its fields as the one written now does
    const qsizetype hydrologyStep = calculated.Lines.indexOf(
        *std::find_if(calculated.Lines.begin(), calculated.Lines.end(), [](const QString& l) { return l.contains(" TimStpHyd "); }));
    // The kept file has columns of its own, so its lines get the same captions as the current one.
    EXPECT_EQ(TInputDifference::CaptionOf(calculated.Columns.at(hydrologyStep)), "tab Simulation Control, Hydrology time step (s)");
    // After the run changes, its effective status becomes the outdated text.
    EXPECT_EQ(TRunStatuses::Effective(1), TRunStatuses::OutdatedText());
}

TEST(InputDifference, KeywordsAreTheWordBeforeTheCommentOrTheTableOfARow)
{
    const QStringList lines = {
        "* Section 1: Control",                                  // 0
        "600.        TimStpHyd (s)    ! Calculation time step",  // 1
        "D1 ditch                  WaterbodyID       ! ID",      // 2
        "                                  ! respectively",      // 3
        "table FraPrtDauWat (mol.mol-1)",                        // 4
        "PAR         MET1        0.5",                           // 5
        "end_table",                                             // 6
        "table Loadings",                                        // 7
        "01-May-1980-09h00       Not_known      1        0",     // 8
        "end_table",                                             // 9
        "",                                                      // 10
    };
    // A keyword is the word before a "!" that follows a value, or the table name without its unit
    // for a header and its rows. A comment-only line, a section line, "end_table" and a blank line
    // get "".
    const QStringList expected = {"", "TimStpHyd", "WaterbodyID", "", "FraPrtDauWat", "FraPrtDauWat", "", "Loadings", "Loadings", "", ""};
    for (int i = 0; i < lines.size(); ++i) EXPECT_EQ(TInputDifference::KeywordOf(lines, i), expected.at(i)) << lines.at(i).toStdString();
}

TEST(InputDifference, PairsChangesFoldsLongStretchesAndWritesUnifiedHunks)
{
    QStringList left, right;
    for (int i = 1; i <= 30; ++i) left << QStringLiteral("line %1").arg(i);
    right = left;
    right[4] = "line 5 changed";
    right.insert(20, "new line");
    right.removeAt(28);  // "line 28" (after the insertion)
    const QList<TDiffRow> rows = TInputDifference::Compare(Text(left), Text(right));
    QList<std::tuple<TDiffKind, int, int>> differences;
    for (const TDiffRow& r : rows)
        if (r.Kind != TDiffKind::Same) differences << std::tuple{r.Kind, r.Left, r.Right};
    EXPECT_EQ(differences, (QList<std::tuple<TDiffKind, int, int>>{
                               {TDiffKind::Changed, 4, 4}, {TDiffKind::Added, -1, 20}, {TDiffKind::Removed, 27, -1}}));

    // three lines of context beside each change; the stretches between are folded
    QList<std::tuple<TDiffKind, int, int>> folded;
    for (const TDiffRow& r : TInputDifference::Fold(rows, 3))
        if (r.Kind == TDiffKind::Folded) folded << std::tuple{r.Kind, r.Left, r.Count};
    // the stretches of 4 lines before the first change, of 7 and of 2 lines stay open
    EXPECT_EQ(folded, (QList<std::tuple<TDiffKind, int, int>>{{TDiffKind::Folded, 8, 9}}));

    // Hunk ranges are 1-based start,count. After the inserted line the right side runs one ahead,
    // so the last hunk starts at left 27 but right 28.
    EXPECT_EQ(TInputDifference::Unified(Text(left), Text(right), 1),
              "--- text\n+++ text\n"
              "@@ -4,3 +4,3 @@\n line 4\n-line 5\n+line 5 changed\n line 6\n"
              "@@ -20,2 +20,3 @@\n line 20\n+new line\n line 21\n"
              "@@ -27,3 +28,2 @@\n line 27\n-line 28\n line 29\n");
}

// Two input files of 100,000 lines: a table of every pair of lines would take 40 GB.
TEST(InputDifference, LargeFilesAreComparedWithoutATableOfEveryPairOfLines)
{
    constexpr int kLines = 100000;
    QStringList left;
    // Each line is made unique by its index, except every tenth, which repeats "* comment".
    for (int i = 0; i < kLines; ++i) left << (i % 10 == 5 ? QStringLiteral("* comment") : QStringLiteral("%1 Value_%2 ! row").arg(i % 7).arg(i));
    QStringList right = left;
    QList<int> changed{0, kLines - 1};
    // Changes at 0, 99999 and every thousandth line: 101 in all.
    for (int i = 1000; i < kLines - 1; i += 1000) changed << i;
    for (int i : changed) right[i] += QStringLiteral(" changed");
    constexpr int kAdded = 50500;
    // The added line copies an existing comment, so it cannot be paired by its text alone.
    right.insert(kAdded, QStringLiteral("* comment"));
    right.removeAt(70007);  // left line 70006, a table row

    std::sort(changed.begin(), changed.end());
    QList<std::tuple<TDiffKind, int, int>> expected;
    for (int i : changed) {
        if (i == 71000) expected << std::tuple{TDiffKind::Removed, 70006, -1};
        // the line of the right file: one further between the added and the removed line
        expected << std::tuple{TDiffKind::Changed, i, i > kAdded && i < 70006 ? i + 1 : i};
        if (i == 50000) expected << std::tuple{TDiffKind::Added, -1, kAdded};
    }
    const QList<TDiffRow> rows = TInputDifference::Compare(Text(left), Text(right));
    QList<std::tuple<TDiffKind, int, int>> differences;
    int same = 0;
    for (const TDiffRow& r : rows) {
        if (r.Kind == TDiffKind::Same)
            ++same;
        else
            differences << std::tuple{r.Kind, r.Left, r.Right};
    }
    EXPECT_EQ(differences, expected);
    // Same rows are every left line except the 101 changed and the one removed: 99898.
    EXPECT_EQ(same, kLines - changed.size() - 1);
}
