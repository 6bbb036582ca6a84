// `diff`: the unified difference of two runs' input files, now and as calculated, with its exit codes.
#include "CommandLineFixture.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;

using namespace commandlinetest;

TEST_F(CommandLineTest, DiffPrintsTheUnifiedDifferenceOfTwoRunsInputsAndSaysByItsExitCodeWhetherTheyDiffer)
{
    const struct {
        QStringList Args;
        int Code;
        const char* Err;
    } cases[] = {
        {{"diff", "1", "1"}, 0, ""},
        {{"diff", "1"}, 2, "diff needs two run ids: kavelo diff RUN1 RUN2"},
        {{"diff", "1", "99"}, 2, "Run 99 not found in the database"},
        {{"diff", "1", "x"}, 2, "\"x\" is not a run id"},
        {{"diff", "1", "3", "--project", "Example"}, 2, "--project is not an option of diff"},
        {{"diff", "1", "3", "--calculated"}, 4, "Run 1 has no calculated input file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const TProgramResult r = RunProgram(c.Args);
        EXPECT_EQ(r.Code, c.Code) << r.Err.toStdString();
        EXPECT_THAT(r.Err.toStdString(), HasSubstr(c.Err));
        EXPECT_EQ(r.Out, "");
    }

    const TProgramResult now = RunProgram({"diff", "1", "3"});
    ASSERT_EQ(now.Code, 1) << now.Err.toStdString();
    EXPECT_TRUE(now.Out.startsWith("--- Run 1 D1 ditch drift only (now)\n+++ Run 3 R1 stream drift only (now)\n@@ -"))
        << now.Out.toStdString();
    // the two water bodies' names differ
    EXPECT_THAT(now.Out.toStdString(), HasSubstr("\n-D1_Ditch "));

    UseModel(KAVELO_MODEL);
    const TProgramResult calculation = RunProgram({"calculate", "--project", "Example", "--runs", "1,3", "--cores", "2"});
    ASSERT_EQ(calculation.Code, 0) << calculation.Err.toStdString();
    // the input files the results came from are the ones written now, but for the titles
    const TProgramResult calculated = RunProgram({"diff", "1", "3", "--calculated"});
    ASSERT_EQ(calculated.Code, 1) << calculated.Err.toStdString();
    EXPECT_EQ(QString(calculated.Out).replace("(calculated)", "(now)"), now.Out);
    EXPECT_EQ(RunProgram({"diff", "3", "3", "--calculated"}).Code, 0);
}

TEST_F(CommandLineTest, DiffEscapesControlCharactersOfRunNamesInItsHeaderLines)
{
    // stored by an older version: a line feed that would forge a "+++" line, an escape sequence for the terminal
    Execute(QStringLiteral("UPDATE RUNS SET CAPTION = 'R1' || ASCII_CHAR(10) || '+++ forged' || ASCII_CHAR(27) || '[31m' || "
                           "ASCII_CHAR(92) WHERE RUNID = 3"));
    const TProgramResult r = RunProgram({"diff", "1", "3"});
    ASSERT_EQ(r.Code, 1) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.startsWith("--- Run 1 D1 ditch drift only (now)\n+++ Run 3 R1\\n+++ forged\\x1b[31m\\\\ (now)\n@@ -"))
        << r.Out.toStdString();
    EXPECT_FALSE(r.Out.contains(QChar(0x1B)));
    EXPECT_EQ(r.Out.count(QStringLiteral("\n+++ ")), 1) << r.Out.toStdString();
}
