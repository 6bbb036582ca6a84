/*
 * Checks the report helpers: multi-pattern replacement, building a file name from a run's number
 * and name, picking report sections out of summary lines, and writing HTML pages. A recording
 * viewer only collects the paths it is asked to open. The page tests write a summary into the
 * temporary directory and call ShowRunSummaryReport or ShowMemoInBrowser with a context aimed at
 * its tmp subfolder. They then read back the page whose path the viewer recorded.
 */
#include "Exceptions.h"
#include "RecordingViewer.h"
#include "Report.h"
#include "TempDir.h"
#include "CaseName.h"

#include <QFile>

// One table row for StringReplaceMulti; PrintTo makes gtest print only the case name instead of
// dumping the whole struct.
struct ReplaceCase {
    const char* name;
    QString text;
    QStringList oldPatterns, newPatterns;
    // The cases show that the first flag picks every occurrence over only the first one, and the
    // second makes matching ignore case.
    TReplaceFlags flags;
    QString result;
    friend void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }
};

class StringReplaceMultiTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(StringReplaceMultiTest, ReplacesEachPatternInTurn)
{
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(StringReplaceMulti(c.text, c.oldPatterns, c.newPatterns, c.flags), c.result) << c.name;
}

// Patterns apply in order, each on the previous result: in the first case X to b gives abbb, then
// b to c gives accc, so the b that was already in the text is changed too.
INSTANTIATE_TEST_SUITE_P(Cases, StringReplaceMultiTest,
                         ::testing::Values(ReplaceCase{"all, in turn", "aXbX", {"X", "b"}, {"b", "c"}, {true, false}, "accc"},
                                           ReplaceCase{"first only", "aXbX", {"X"}, {"-"}, {false, false}, "a-bX"},
                                           ReplaceCase{"ignoring case", "axbX", {"X"}, {"-"}, {true, true}, "a-b-"},
                                           ReplaceCase{"case matters", "axbX", {"X"}, {"-"}, {true, false}, "axb-"}),
    [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.name); });

TEST(StringReplaceMultiCheckTest, PatternArraysMustMatch)
{
    // Pattern lists of different lengths are refused with an error rather than pairing only the
    // entries that fit.
    EXPECT_EQ(ErrorOf([] { StringReplaceMulti("a", {"a", "b"}, {"c"}, {}); }), "Pattern array lengths differ");
}

TEST(RunReportBaseNameTest, LeavesNoCharacterAFileNameCannotHold)
{
    // The run number and an underscore come first; each character a file name cannot hold becomes
    // one underscore, while spaces stay.
    EXPECT_EQ(RunReportBaseName(7, "Test R1/2"), "7_Test R1_2");
    EXPECT_EQ(RunReportBaseName(3, "R1 stream drift only"), "3_R1 stream drift only");
    EXPECT_EQ(RunReportBaseName(3, "a<b>c:d\"e/f\\g|h?i*j"), "3_a_b_c_d_e_f_g_h_i_j");
    // Dots are kept but both slashes are replaced, so the result cannot point into another folder.
    EXPECT_EQ(RunReportBaseName(12, "../../etc"), "12_.._.._etc");
    // Control characters are replaced one for one: CR, LF, the NUL character and DEL each give one
    // underscore, so a, CR, LF, b, NUL, c, DEL turns into a__b_c_.
    EXPECT_EQ(RunReportBaseName(5, QString("a\r\nb") + QChar(0) + "c\x7f"), "5_a__b_c_");
}

// lines is the text of a summary and shown is what ExtractReportSections must return for it.
struct SectionCase {
    const char* name;
    QStringList lines;
    QStringList shown;
    friend void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }
};

class ReportSectionsTest : public ::testing::TestWithParam<SectionCase> {};

TEST_P(ReportSectionsTest, ShowsTheSectionsWithTheirSurroundings)
{
    EXPECT_EQ(ExtractReportSections(GetParam().lines), GetParam().shown) << GetParam().name;
}

// The cases show several rules. A section comes with its neighbouring lines. The water and mass
// balances section is left out, so a summary holding only that section gives nothing. A section on
// the first line gets an empty line in place of the missing line before it. Only an unindented
// start with the exact case begins a section, so B appears only as the line before C, and the
// lowercase end line stays inside C.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportSectionsTest,
    ::testing::Values(
        SectionCase{"a section with the line before and after",
                    {"intro", "*****", "* KAVELO REPORT: Doses", "dose 1", "* End of KAVELO REPORT: Doses", "*****", "outro"},
                    {"*****", "* KAVELO REPORT: Doses", "dose 1", "* End of KAVELO REPORT: Doses", "*****", "", ""}},
        SectionCase{"only the mass balances",
                    {"*****", "* KAVELO REPORT: Water and mass balances", "m", "* End of KAVELO REPORT: Water and mass balances", "x"},
                    {}},
        SectionCase{"end marker on the last line",
                    {"* KAVELO REPORT: A", "a", "* End of KAVELO REPORT: A"},
                    {"", "* KAVELO REPORT: A", "a", "* End of KAVELO REPORT: A"}},
        SectionCase{"markers compare case and start",
                    {"x", "* kavelo report: A", " * KAVELO REPORT: B", "* KAVELO REPORT: C", "* end of KAVELO REPORT: C", "c",
                     "* End of KAVELO REPORT: C"},
                    {" * KAVELO REPORT: B", "* KAVELO REPORT: C", "* end of KAVELO REPORT: C", "c", "* End of KAVELO REPORT: C"}},
        SectionCase{"two sections around the hidden one",
                    {"-", "* KAVELO REPORT: A", "* End of KAVELO REPORT: A", "", "* KAVELO REPORT: Water and mass balances",
                     "* End of KAVELO REPORT: Water and mass balances", "=", "* KAVELO REPORT: B", "* End of KAVELO REPORT: B"},
                    {"-", "* KAVELO REPORT: A", "* End of KAVELO REPORT: A", "", "", "", "=", "* KAVELO REPORT: B",
                     "* End of KAVELO REPORT: B"}}),
    [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.name); });

// SetUp makes a tmp subfolder in the test's own directory for the pages; FViewer records page
// paths instead of opening them.
class SummaryReportTest : public TempDirTest {
protected:
    // The two version strings appear in the page header lines; the viewer is handed over by
    // pointer.
    TReportContext Context() { return TReportContext{Path("tmp"), "6.6.4", "KORA 4.4.2", &FViewer}; }
    QStringList PageLines(const QString& aPage) const
    {
        // Pages are read as Latin-1 and split on CRLF, so a page ending in CRLF yields a final
        // empty string.
        return QString::fromLatin1(ReadBytes("tmp/" + aPage)).split("\r\n");
    }
    void SetUp() override { QDir(FDir.path()).mkdir("tmp"); }
    TRecordingViewer FViewer;
};

TEST_F(SummaryReportTest, WritesThePageOfTheRunAndOpensIt)
{
    WriteBytes("7.sum", "head\r\n*****\r\n* KAVELO REPORT: Doses\r\nDose  1 <g>\r\n* End of KAVELO REPORT: Doses\r\n");
    EXPECT_TRUE(ShowRunSummaryReport(TReportRun{7, "Test R1/2", Path("7.sum")}, Context()));
    // The page name comes from RunReportBaseName, so the slash became an underscore, while the
    // title keeps the run name as given.
    ASSERT_EQ(FViewer.Pages, QStringList{Path("tmp") + "/7_Test R1_2.htm"});
    const QStringList lines = PageLines("7_Test R1_2.htm");
    EXPECT_EQ(lines[2], "<TITLE>7_Test R1/2 - report</TITLE>");
    // The first 18 lines are the fixed page head; the body holds the heading, three header lines,
    // two blank lines, the kept summary lines and the closing tags.
    const QStringList body = lines.mid(18);
    ASSERT_EQ(body.size(), 13);
    EXPECT_EQ(body[0], "<P class=\"FontTitle1\">Summary report: Test R1/2</P>");
    EXPECT_EQ(body[1], "KAVELO&nbsp;GUI&nbsp;version&nbsp;&nbsp;:&nbsp;6.6.4<BR>");
    EXPECT_EQ(body[2], "KORA&nbsp;version&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;:&nbsp;KORA&nbsp;4.4.2<BR>");
    EXPECT_TRUE(body[3].startsWith("Report&nbsp;generated&nbsp;on&nbsp;:&nbsp;")) << body[3].toStdString();
    // Each kept line ends in BR, every space becomes nbsp so runs of spaces survive, and angle
    // brackets are escaped; head is not among the kept lines.
    EXPECT_EQ(body.mid(4), (QStringList{"<BR>", "<BR>", "*****<BR>", "*&nbsp;KAVELO&nbsp;REPORT:&nbsp;Doses<BR>",
                                        "Dose&nbsp;&nbsp;1&nbsp;&lt;g&gt;<BR>", "*&nbsp;End&nbsp;of&nbsp;KAVELO&nbsp;REPORT:&nbsp;Doses<BR>",
                                        "</BODY>", "</HTML>", ""}));
}

TEST_F(SummaryReportTest, AMissingSummaryIsSaidOnThePage)
{
    // Without a summary file the page is still written and opened, with a line naming the quoted
    // path where the sections would be.
    ShowRunSummaryReport(TReportRun{8, "r", Path("8.sum")}, Context());
    const QStringList lines = PageLines("8_r.htm");
    EXPECT_TRUE(lines.contains("Summary&nbsp;file&nbsp;&quot;" + Path("8.sum") + "&quot;&nbsp;not&nbsp;found<BR>"));
}

TEST_F(SummaryReportTest, MarkupInARunNameIsShownLiterally)
{
    // The run name goes into both the title and the heading, so both must escape it.
    ShowRunSummaryReport(TReportRun{9, "<script>alert(1)</script>", Path("9.sum")}, Context());
    ASSERT_EQ(FViewer.Pages.size(), 1);
    const QByteArray page = ReadBytes("tmp/" + QFileInfo(FViewer.Pages[0]).fileName());
    EXPECT_FALSE(page.contains("<script>"));
    EXPECT_TRUE(page.contains("<TITLE>9_&lt;script&gt;alert(1)&lt;/script&gt; - report</TITLE>"));
    EXPECT_TRUE(page.contains("Summary report: &lt;script&gt;alert(1)&lt;/script&gt;</P>"));
}

TEST_F(SummaryReportTest, ExportsTextLinesUnderTheFileName)
{
    // Exported lines sit in a pre block, so spaces stay plain and only markup characters are
    // escaped; the page takes the last part of the path as its name, and the title adds the full
    // path.
    EXPECT_TRUE(ShowMemoInBrowser("/runs/KAVELO/12.sum", {"a  b", "", "<c>"}, Context()));
    ASSERT_EQ(FViewer.Pages, QStringList{Path("tmp") + "/12.sum.htm"});
    const QStringList lines = PageLines("12.sum.htm");
    EXPECT_EQ(lines[0], "<!DOCTYPE html>");
    EXPECT_TRUE(lines.contains("<title>12.sum - /runs/KAVELO/12.sum</title>"));
    const qsizetype body = lines.indexOf("<h1>12.sum</h1>");
    ASSERT_GT(body, 0);
    EXPECT_EQ(lines.mid(body + 1), (QStringList{"<pre>", "a  b", "", "&lt;c&gt;", "</pre>", "</body>", "</html>", ""}));
}

TEST_F(SummaryReportTest, AWriterFailurePropagates)
{
    TReportContext context = Context();
    // A folder that does not exist makes writing throw EInOutError before anything reaches the
    // viewer.
    context.TemporaryFolder = Path("no/such/folder");
    EXPECT_THROW(ShowMemoInBrowser("x.log", {"a"}, context), EInOutError);
    EXPECT_TRUE(FViewer.Pages.isEmpty());
    // A null viewer is refused with EAssertionFailed.
    context.Viewer = nullptr;
    EXPECT_THROW(ShowMemoInBrowser("x.log", {"a"}, context), EAssertionFailed);
}
