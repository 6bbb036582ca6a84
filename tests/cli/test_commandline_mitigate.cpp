// `mitigate`: the example's run-off run in 36 variants made and calculated by one command, the
// ranking held against the summaries the model wrote; the refusals of bad lists.
#include "CommandLineFixture.h"
#include "ExampleEntryFiles.h"

#include "TSummaryMaxima.h"

#include <QRegularExpression>

#include <gmock/gmock.h>

#include <tuple>

using namespace commandlinetest;
using ::testing::HasSubstr;

namespace {

// Adds nothing to CommandLineTest. It only gives the tests below their own suite name.
class CommandLineMitigateTest : public CommandLineTest {};

// The measures a variant's name carries ("R1 pond run-off B10 N75 S5"): buffer, nozzle class, strip.
std::tuple<double, double, double> Measures(const QString& aCaption)
{
    // A measure that the caption does not name stays 0. A variant without a buffer word therefore
    // counts as 0 m of buffer in the ranking.
    double b = 0, n = 0, s = 0;
    for (const QString& word : aCaption.split(QLatin1Char(' '))) {
        const double value = word.mid(1).toDouble();
        if (word.startsWith(QLatin1Char('B'))) b = value;
        if (word.startsWith(QLatin1Char('N'))) n = value;
        if (word.startsWith(QLatin1Char('S'))) s = value;
    }
    return {b, n, s};
}

}  // namespace

TEST_F(CommandLineMitigateTest, ThirtySixVariantsAreMadeCalculatedAndTheLeastRestrictivePassingOneIsNamed)
{
    // This model writes the summary files that TSummaryMaxima::Read parses below, both for run 5
    // and for every variant.
    UseModel(KAVELO_MODEL);
    // ASSERT_NO_FATAL_FAILURE stops the test here if the helper's own assertions failed, so no
    // calculation runs without its entry files.
    ASSERT_NO_FATAL_FAILURE(WriteExampleEntryFiles(FDir.path()));
    // Run 5 is first calculated without any mitigation. Its summary supplies the peak from which
    // the RAC is scaled.
    const TProgramResult original = RunProgram({"calculate", "--project", "Example", "--runs", "5"});
    ASSERT_EQ(original.Code, 0) << original.Err.toStdString();
    const QVector<TSubstanceMaxima> summary = TSummaryMaxima::Read(RunFile(5, "sum"));
    ASSERT_FALSE(summary.isEmpty());
    // one acute RAC the unmitigated run fails by a factor of 2
    const double rac = summary.first().Water.Max / 2;
    // Clearing every RAC leaves the single one inserted next as the only limit that decides pass
    // or fail.
    Execute(QStringLiteral("DELETE FROM RACS"));
    // The value is written with 17 significant digits, so the stored double reads back as the same
    // number that the comparison in the loop uses.
    Execute(QStringLiteral("INSERT INTO RACS (RACID, PROJECTID, SUBSTANCECODE, ORGANISMGROUP, KIND, WINDOWDAYS, RACVALUE, UNIT) "
                           "VALUES (1, 3, 'Parent-A', 'Fish', 'acute', 0, %1, 'µg/L')")
                .arg(QString::number(rac, 'g', 17)));

    // 4 buffers × 3 nozzle classes × 3 strips make the 36 variants. --yes is accepted only
    // together with --calculate, as the refusal test below checks.
    const TProgramResult r = RunProgram({"mitigate", "--project", "Example", "--runs", "5", "--buffer", "1,5,10,20", "--nozzle", "50,75,90",
                                         "--strip", "5,10,20", "--calculate", "--cores", "2", "--yes"});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    // The progress messages are read from standard error; standard output holds the variant lines
    // and the verdict.
    EXPECT_THAT(r.Err.toStdString(), HasSubstr("Made 36 runs."));
    EXPECT_THAT(r.Err.toStdString(), HasSubstr("Finished all 36 runs."));

    // the least restrictive passing variant, found from the summaries: fewest metres, then the lowest class
    int passed = 0, failed = 0;
    // Starting at 1e300 makes the first passing variant always replace the initial key. The tuple
    // compares in order: total metres of buffer plus strip, then nozzle class, then run id as the
    // last tie-breaker.
    std::tuple<double, double, int> best{1e300, 1e300, 0};
    QString bestCaption;
    // Only lines with exactly three tab-separated fields (id, status, caption) are variant lines.
    // The verdict line and any other output are skipped.
    const QStringList lines = r.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 3) continue;
        const int id = fields[0].toInt();
        EXPECT_EQ(fields[1], QStringLiteral("Available")) << line.toStdString();
        const QVector<TSubstanceMaxima> s = TSummaryMaxima::Read(RunFile(id, "sum"));
        ASSERT_FALSE(s.isEmpty()) << id;
        // A variant fails only when its first substance's water maximum is above the RAC. A
        // maximum equal to the RAC counts as passing.
        if (s.first().Water.Max > rac) {
            ++failed;
            continue;
        }
        ++passed;
        const auto [b, n, st] = Measures(fields[2]);
        // "B5 N90 S5" gives the key (10, 90, id) and "B1 N50 S10" gives (11, 50, id). The first
        // wins, because fewer metres outrank a lower nozzle class.
        const std::tuple<double, double, int> key{b + st, n, id};
        if (key < best) {
            best = key;
            bestCaption = fields[2];
        }
    }
    // Every variant line was counted exactly once, as either a pass or a failure.
    EXPECT_EQ(passed + failed, 36);
    // Both counts must be nonzero; otherwise the choice between variants would not have been
    // exercised.
    ASSERT_GT(passed, 0) << "the RAC lets no variant pass: the test proves nothing";
    ASSERT_GT(failed, 0) << "the RAC lets every variant pass: the test proves nothing";
    // Only the start of the verdict line is fixed here. The text after "the least: " is not
    // checked.
    const QString expected = QStringLiteral("Run 5 R1 pond run-off, Parent-A: run %1 \"%2\" passes every RAC with the least: ")
                                 .arg(std::get<2>(best))
                                 .arg(bestCaption);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(expected); }))
        << expected.toStdString() << "\n" << r.Out.toStdString();
}

TEST_F(CommandLineMitigateTest, BadListsAndSettingsNoTableHasAreRefusedAndNothingIsMade)
{
    // Each case adds its arguments to the same base command, and its message must appear on
    // standard error.
    const struct {
        QStringList Args;
        const char* Message;
    } cases[] = {
        {{"--buffer", "5,x"}, "--buffer \"5,x\": \"x\" is neither a positive number nor none"},
        {{"--nozzle", "90,90"}, "--nozzle \"90,90\" names 90 twice"},
        {{"--buffer", "7"}, "The drift table \"Basic drift values, version 2001\" has no value for crop group \"Field crops\" at 7 m"},
        {{"--strip", "15"}, "The filter strip table \"Vegetated filter strips, version 2007\" has no value at 15 m; it has 5, 10, 20 m"},
        {{}, "Choose at least one buffer, nozzle class or filter strip to try"},
        {{"--buffer", "5", "--yes"}, "--yes needs --calculate"},
    };
    // Every refusal must end with exit code 2.
    for (const auto& c : cases) {
        // The case with no arguments adds no buffer, nozzle or strip at all, which produces the
        // "Choose at least one" refusal.
        const TProgramResult r = RunProgram(QStringList{"mitigate", "--project", "Example", "--runs", "1"} + c.Args);
        EXPECT_EQ(r.Code, 2) << c.Message;
        EXPECT_THAT(r.Err.toStdString(), HasSubstr(c.Message));
    }
    // Leaving out --runs is refused in the same way, before any list is checked.
    const TProgramResult noRuns = RunProgram({"mitigate", "--project", "Example", "--buffer", "5"});
    EXPECT_EQ(noRuns.Code, 2);
    EXPECT_THAT(noRuns.Err.toStdString(), HasSubstr("mitigate needs --runs SPEC"));
    // After all the refusals, the stored statuses still number 6, so no refused command added a
    // run.
    EXPECT_EQ(StoredStatuses().size(), 6);
}
