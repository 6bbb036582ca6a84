/*
 * Tests the HTML report builder TKestrelReport. Construction writes an 18-line document head; each
 * Add call then appends body lines in call order. CopyToStringList returns the current lines,
 * SaveToFile writes them to "<folder>/<page>.htm", and ViewReport passes that file to an
 * IHTMLViewer. The tests compare exact markup, including the escaping of text and link targets,
 * and check that bad arguments raise EAssertionFailed.
 */
#include "AnsiText.h"
#include "Exceptions.h"
#include "RecordingViewer.h"
#include "TKestrelReport.h"
#include "TempDir.h"
#include "CaseName.h"

namespace {
// A row of two cells holding thick rules, used above and below tables; kThin holds thin rules and
// separates their rows.
const QString kThick = "<TR><TD COLSPAN=\"1\"><HR SIZE=\"5\" NOSHADE></TD><TD COLSPAN=\"1\"><HR SIZE=\"5\" NOSHADE></TD></TR>";
const QString kThin = "<TR><TD COLSPAN=\"1\"><HR SIZE=\"1\" NOSHADE></TD><TD COLSPAN=\"1\"><HR SIZE=\"1\" NOSHADE></TD></TR>";
const QString kLeftCell = " CLASS=\"TableFirstCell\" Align=\"Left\" VAlign=\"Top\"";
// The run of blanks after "Table" is part of the expected text.
const QString kRightCell = " CLASS=\"Table\"          Align=\"Right\" VAlign=\"Top\"";
}  // namespace

class KestrelReportTest : public TempDirTest {
protected:
    // The body lines added so far (after the 18 lines of the document head).
    QStringList Body() const
    {
        QStringList all;
        FReport.CopyToStringList(all);
        // Drops the fixed head, so only lines added by the test remain.
        return all.mid(18);
    }
    // The title "A & B" checks escaping in the TITLE element, and the page is placed in the test's
    // temporary folder.
    TKestrelReport FReport{"page", "A & B", FDir.path()};
};

TEST_F(KestrelReportTest, StartsWithTheDocumentHead)
{
    QStringList lines;
    FReport.CopyToStringList(lines);
    ASSERT_EQ(lines.size(), 18);
    EXPECT_EQ(lines[0], "<HTML>");
    EXPECT_EQ(lines[2], "<TITLE>A &amp; B</TITLE>");
    // The head declares iso-8859-1, and the saved bytes below use one byte for "é".
    EXPECT_EQ(lines[3], "<META http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">");
    EXPECT_EQ(lines[12], ".Table          {font-family: Arial, Helvetica, sans-serif; font-size: 8pt}");
    EXPECT_EQ(lines[17], "<BODY CLASS=\"FontStandard\" bgcolor=\"#FFFFFF\" text=\"#000000\">");
    EXPECT_EQ(FReport.GetHTMLFileName(), FDir.path() + "/page.htm");
}

struct BodyCase {
    const char* name;
    QString text;
    QString line;
    friend void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }
};

class BodyTextTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(BodyTextTest, KeepsBlanksAndBreaksAtCarriageReturns)
{
    EXPECT_EQ(TKestrelReport::BodyTextLine(GetParam().text), GetParam().line) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BodyTextTest,
    ::testing::Values(BodyCase{"two blanks", "a  b", "a&nbsp;&nbsp;b<BR>"}, BodyCase{"empty", "", "<BR>"},
                      BodyCase{"ends with CR", "x\r", "x<BR><BR>"}, BodyCase{"ends with LF", "x\n", "x\n<BR>"},
                      BodyCase{"line ends and NUL inside", QString("a\rb\nc") + QChar(0) + "d", "abcd<BR>"},
                      BodyCase{"markup shown literally", "<b>\"R&D\"</b> 'x'", "&lt;b&gt;&quot;R&amp;D&quot;&lt;/b&gt;&nbsp;&#39;x&#39;<BR>"},
                      BodyCase{"character outside the page's code page", QString::fromUtf8("\xE2\x88\x9A" "2 \xE2\x80\x93"),
                               QString::fromUtf8("&#8730;2&nbsp;\xE2\x80\x93<BR>")}),
    [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.name); });

TEST_F(KestrelReportTest, TitlesSpacesAndLinks)
{
    FReport.AddTitle1("T1");
    FReport.AddTitle2("T<2>");
    FReport.AddTitle3("T3");
    FReport.AddBlankSpace();
    FReport.AddPageBreak();
    FReport.AddLink("/tmp/a \"b\".htm", "Go & see");
    // Titles map to classes FontTitle1 to FontTitle3; the link's target and text are both escaped.
    EXPECT_EQ(Body(), (QStringList{"<P class=\"FontTitle1\">T1</P>", "<P class=\"FontTitle2\">T&lt;2&gt;</P>",
                                   "<P class=\"FontTitle3\">T3</P>", "<P>&nbsp;</P>", "<DIV CLASS=\"PageBreak\">&nbsp;</DIV>",
                                   "<P CLASS=\"FontTitle2\"><A HREF=\"/tmp/a &quot;b&quot;.htm\">Go &amp; see</A></P>"}));
}

TEST_F(KestrelReportTest, GridWithHeaderAndFooter)
{
    // The table width is the sum of the column widths, 80 + 40 = 120, and BORDER takes the last
    // argument. The first row becomes TH cells; the first column is left-aligned and the rest
    // right-aligned. An empty cell is written as "&nbsp".
    FReport.AddStringGrid(TReportGrid{{{"Name", ""}, {"a", "1"}, {"total", "<2>"}}, {80, 40}}, true, true, 1);
    EXPECT_EQ(Body(), (QStringList{
                          "<TABLE WIDTH=120 BORDER=1 CELLSPACING=0>",
                          kThick,
                          "<TR CLASS=\"TableHeaderRow\"><TH WIDTH=80 Align=\"Left\" VAlign=\"Top\">Name</TH>"
                          "<TH WIDTH=40 Align=\"Right\" VAlign=\"Top\">&nbsp</TH></TR>",
                          kThin,
                          "<TR><TD WIDTH=80" + kLeftCell + ">a</TD><TD WIDTH=40" + kRightCell + ">1</TD></TR>",
                          kThin,
                          "<TR><TD WIDTH=80" + kLeftCell + ">total</TD><TD WIDTH=40" + kRightCell + ">&lt;2&gt;</TD></TR>",
                          kThick,
                          "</TABLE>",
                      }));
}

TEST_F(KestrelReportTest, GridLeavesOutZeroWidthColumns)
{
    // A zero-width column is left out of the cells and of the width, so the width is 30 + 50 = 80;
    // without a header every row uses TD.
    FReport.AddStringGrid(TReportGrid{{{"a", "hidden", ""}}, {30, 0, 50}}, false, false, 0);
    EXPECT_EQ(Body(), (QStringList{
                          "<TABLE WIDTH=80 BORDER=0 CELLSPACING=0>",
                          kThick,
                          "<TR><TD WIDTH=30" + kLeftCell + ">a</TD><TD WIDTH=50" + kRightCell + ">&nbsp</TD></TR>",
                          kThick,
                          "</TABLE>",
                      }));
}

TEST_F(KestrelReportTest, GridWithAlignmentsPerColumn)
{
    // AddStringGrid2 takes one alignment per column and applies it to TH and TD alike.
    FReport.AddStringGrid2(TReportGrid{{{"h1", "h2"}, {"x", "y"}}, {10, 20}},
                           {TReportAlignment::Center, TReportAlignment::Left}, true, false, 2);
    const QStringList body = Body();
    // Table, thick rule, header, thin rule, row, thick rule, end of table: seven lines.
    ASSERT_EQ(body.size(), 7);
    EXPECT_EQ(body[2], "<TR CLASS=\"TableHeaderRow\"><TH WIDTH=10 Align=\"Center\" VAlign=\"Top\">h1</TH>"
                       "<TH WIDTH=20 Align=\"Left\" VAlign=\"Top\">h2</TH></TR>");
    EXPECT_EQ(body[4], "<TR><TD WIDTH=10 CLASS=\"TableFirstCell\" Align=\"Center\" VAlign=\"Top\">x</TD>"
                       "<TD WIDTH=20 CLASS=\"Table\"          Align=\"Left\" VAlign=\"Top\">y</TD></TR>");
    // An alignment count that differs from the widths, or a row with more cells than widths, is
    // refused.
    EXPECT_THROW(FReport.AddStringGrid2(TReportGrid{{}, {10, 20}}, {TReportAlignment::Left}, false, false, 0), EAssertionFailed);
    EXPECT_THROW(FReport.AddStringGrid(TReportGrid{{{"a", "b", "c"}}, {10, 20}}, false, false, 0), EAssertionFailed);
}

TEST_F(KestrelReportTest, DataSetAndDataBoundGridTables)
{
    // A data set table spans 100% with no column widths and uses its field names as headers.
    FReport.AddDataSet(TReportDataSet{{"ID", "NAME"}, {{"1", "R&D"}}});
    // Data-bound grid columns give their own title, width and alignment; the width is 30 + 60 =
    // 90, and CLASS comes before WIDTH in the cells.
    FReport.AddDBGrid(TReportDBGrid{{{"Id", 30, TReportAlignment::Right}, {"Name", 60, TReportAlignment::Center}}, {{"2", "b"}}},
                      true, 1);
    EXPECT_EQ(Body(), (QStringList{
                          "<TABLE Width=\"100%\" Border=\"0\" CellSpacing=\"0\">",
                          kThick,
                          "<TR CLASS=\"TableHeaderRow\"><TH Align=\"Left\" VAlign=\"Top\">ID</TH><TH Align=\"Right\" VAlign=\"Top\">NAME</TH></TR>",
                          kThin,
                          "<TR><TD" + kLeftCell + ">1</TD><TD" + kRightCell + ">R&amp;D</TD></TR>",
                          kThick,
                          "</TABLE>",
                          "<TABLE WIDTH=90 BORDER=1 CELLSPACING=0>",
                          kThick,
                          "<TR CLASS=\"TableHeaderRow\"><TH WIDTH=30 Align=\"Right\" VAlign=\"Top\">Id</TH>"
                          "<TH WIDTH=60 Align=\"Center\" VAlign=\"Top\">Name</TH></TR>",
                          kThin,
                          "<TR><TD CLASS=\"TableFirstCell\" WIDTH=30 Align=\"Right\" VAlign=\"Top\">2</TD>"
                          "<TD CLASS=\"Table\" WIDTH=60 Align=\"Center\" VAlign=\"Top\">b</TD></TR>",
                          kThick,
                          "</TABLE>",
                      }));
}

TEST_F(KestrelReportTest, SavesTheWholeDocumentAndOpensIt)
{
    TRecordingViewer viewer;
    // Viewing before saving fails because the page does not exist yet.
    EXPECT_EQ(ErrorOf([&] { FReport.ViewReport(viewer); }),
              "File \"" + FReport.GetHTMLFileName().toStdString() + "\" does not exist");
    // A longer stale page is written first, so the byte comparison below shows the old content is
    // fully replaced.
    WriteBytes("page.htm", "an older, longer page that must not survive in any part");
    FReport.AddBodyText(QString::fromUtf8("caf\xC3\xA9"));
    FReport.SaveToFile();
    FReport.ViewReport(viewer);
    EXPECT_EQ(viewer.Pages, QStringList{FReport.GetHTMLFileName()});
    QStringList lines;
    FReport.CopyToStringList(lines);
    // The saved bytes equal the line list with CRLF endings, and they end with the closing BODY
    // and HTML lines, which the list carries once the report is saved.
    EXPECT_EQ(ReadBytes("page.htm"), AnsiLinesCRLF(lines));
    EXPECT_TRUE(ReadBytes("page.htm").endsWith("caf\xE9<BR>\r\n</BODY>\r\n</HTML>\r\n"));
}

TEST(KestrelReportNameTest, APageStaysInItsFolder)
{
    // Names with "..", empty names or folders, and names containing CR or LF are refused.
    EXPECT_THROW(TKestrelReport("../x", "t", "/tmp"), EAssertionFailed);
    EXPECT_THROW(TKestrelReport("", "t", "/tmp"), EAssertionFailed);
    EXPECT_THROW(TKestrelReport("x", "t", ""), EAssertionFailed);
    EXPECT_THROW(TKestrelReport("7_a\r\nb", "t", "/tmp"), EAssertionFailed);
}

TEST_F(KestrelReportTest, LinksGoToPathsAndFileOrWebAddressesOnly)
{
    // Paths of any form and file, http and https addresses in any case are accepted.
    for (const char* target : {"page.htm", "sub/page.htm", "/tmp/page.htm", "C:\\P\\page.htm", "file:///tmp/p.htm",
                               "HTTPS://example.org/a?b=c:d", "http://example.org", "a:b/../c.htm"})
        EXPECT_NO_THROW(FReport.AddLink(target, "ok")) << target;
    // Other schemes are refused in any case, as are a leading blank, an embedded tab or control
    // character, and the empty target.
    for (const char* target : {"javascript:alert(1)", "JavaScript:alert(1)", " javascript:alert(1)", "java\tscript:alert(1)",
                               "data:text/html,<script>", "vbscript:x", "mailto:a@b", "", "\x01javascript:x"}) {
        EXPECT_EQ(ErrorOf([&] { FReport.AddLink(target, "no"); }),
                  std::string("TKestrelReport.AddLink : The link target \"") + target + "\" is neither a path nor a file, http or https address")
            << target;
    }
    // Each of the eight accepted links added one line; refused links added none.
    EXPECT_EQ(Body().size(), 8);
}
