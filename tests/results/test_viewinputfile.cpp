// The text of a file on its way to the browser.
#include "CaseName.h"
#include "Exceptions.h"
#include "RecordingViewer.h"
#include "TempDir.h"
#include "TfrmViewInputFile.h"

#include <QDir>

#include <optional>

namespace {

class ViewInputFileTest : public TempDirTest {
protected:
    void SetUp() override { ASSERT_TRUE(QDir(FDir.path()).mkdir("tmp")); }
    // Pages are written under the test's "tmp" folder and handed to the recording viewer, whose
    // Pages list names each page shown.
    TReportContext Context() { return TReportContext{Path("tmp"), QString(), QString(), &FViewer}; }
    QString Page(const QString& aName) const { return QString::fromUtf8(ReadBytes("tmp/" + aName)); }
    TRecordingViewer FViewer;
};

TEST_F(ViewInputFileTest, ABlankFileNameIsRefused)
{
    TfrmViewInputFile view(Context());
    for (const QString& name : {QString(), QString("  ")}) {
        // Whitespace-only names count as blank. Both fail an assertion with the same text.
        EXPECT_EQ(ErrorOf([&] { view.SetFileName(name); }), "TfrmViewInputFile.SetFileName : File name is blank");
        EXPECT_THROW(view.SetFileName(name), EAssertionFailed);
    }
    // Without a file name, neither loading nor showing works, and no page reaches the viewer.
    EXPECT_THROW(view.LoadFromFile(), EAssertionFailed);
    EXPECT_THROW(view.ShowInBrowser(), EAssertionFailed);
    EXPECT_TRUE(FViewer.Pages.isEmpty());
}

struct LoadCase {
    const char* name;
    std::optional<QByteArray> bytes;  // none: no file
    std::string error;
    QStringList lines;
};

class ViewInputFileLoad : public ViewInputFileTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(ViewInputFileLoad, LoadsTheFileOrSaysWhyNot)
{
    const LoadCase& c = GetParam();
    if (c.bytes) WriteBytes("7.log", *c.bytes);
    TfrmViewInputFile view(Context());
    // Lines added before loading must be gone afterwards, whether or not the load succeeds.
    view.AddStrings({"left over"});
    view.SetFileName(Path("7.log"));
    // ErrorOf answers "no error" when nothing is thrown.
    EXPECT_EQ(ErrorOf([&] { view.LoadFromFile(); }), c.error);
    EXPECT_EQ(view.Lines(), c.lines);
}

// The last case holds byte 0xB5, which is read as Latin-1 and comes back as µ. A file of only
// blank lines counts as empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewInputFileLoad,
    ::testing::Values(LoadCase{"no file", std::nullopt, TfrmViewInputFile::NotFoundText.toStdString(), {}},
                      LoadCase{"an empty file", QByteArray(), TfrmViewInputFile::EmptyText.toStdString(), {}},
                      LoadCase{"only blank lines", QByteArray(" \r\n\t\r\n"), TfrmViewInputFile::EmptyText.toStdString(), {}},
                      LoadCase{"lines of 8-bit text",
                               QByteArray("* Run 7\r\n\r\nConc  12.5 \xb5g/L\r\nlast"),
                               "no error",
                               {"* Run 7", "", QString::fromUtf8("Conc  12.5 \xc2\xb5g/L"), "last"}}),
    [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.name); });

TEST_F(ViewInputFileTest, ShowsTheLinesAsAPageNamedAfterTheFile)
{
    TfrmViewInputFile view(Context());
    view.SetFileName("/runs/KAVELO/12.sum");
    view.AddStrings({"replaced line", "a <b> & c"});
    // The second AddStrings replaces the first one's lines. Each line is HTML-escaped inside a pre
    // block with CRLF endings.
    view.AddStrings({"Year  Max", "<i>"});
    view.ShowInBrowser();
    // The page takes the file's name plus ".htm", whatever folder the file lies in.
    ASSERT_EQ(FViewer.Pages, QStringList{Path("tmp/12.sum.htm")});
    const QString page = Page("12.sum.htm");
    EXPECT_TRUE(page.contains("<pre>\r\nYear  Max\r\n&lt;i&gt;\r\n</pre>")) << page.toStdString();
    EXPECT_FALSE(page.contains("replaced line"));
    EXPECT_TRUE(page.contains("<body>"));

    // A width lifts the body's maximum width and fixes the width in pixels.
    view.ShowInBrowser(1200);
    EXPECT_TRUE(Page("12.sum.htm").contains("<body style=\"max-width:none;width:1200px\">"));
}

}  // namespace
