// The runs window's views of a run's files, over the example project.
#include "WriterFixture.h"

#include "CalculationRun.h"
#include "CaseName.h"
#include "ErrorOf.h"
#include "RecordingViewer.h"
#include "SpecialEnvUtils.h"
#include "TCalculation.h"
#include "TFileReader.h"
#include "TModel.h"
#include "TRunFileViews.h"
#include "TfrmViewInputFile.h"

using namespace writertest;

namespace {

// Fixture over WriterTest's example project: SetUp makes a tmp folder and sets TMP to it, and the
// expected page paths show the views write their pages there.
class RunFileViewsTest : public WriterTest {
public:
    void SetUp() override
    {
        WriterTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(Temp()));
        // Held in a member so TMP stays set for the whole test rather than only during SetUp.
        FTemp = std::make_unique<TScopedEnvVariable>(QStringLiteral("TMP"), Temp());
    }
    QString Temp() const { return FDir.filePath(QStringLiteral("tmp")); }
    // Gives RunDir()/<id>.<ext>; for example, run 2 with sum gives RunDir()/2.sum.
    QString RunFile(int aRunID, const QString& aExtension) const { return RunDir() + QStringLiteral("/%1.%2").arg(aRunID).arg(aExtension); }
    // The text lines of an opened page.
    QStringList PageText(const QString& aPage) const
    {
        const QStringList lines = QString::fromUtf8(ReadText(aPage)).split(QStringLiteral("\r\n"));
        // Only the first pre and the first closing pre are looked for.
        const qsizetype from = lines.indexOf(QStringLiteral("<pre>")), to = lines.indexOf(QStringLiteral("</pre>"));
        EXPECT_TRUE(from >= 0 && to > from) << aPage.toStdString();
        // Returns the lines strictly between the markers; if either marker is missing or they are
        // out of order, it records a failure and returns an empty list instead of slicing.
        return from >= 0 && to > from ? lines.mid(from + 1, to - from - 1) : QStringList();
    }
    // Pages HTML-escape the file text, so expected lines go through the same escaping before they
    // are compared.
    static QStringList Escaped(QStringList aLines)
    {
        for (QString& line : aLines) line = line.toHtmlEscaped();
        return aLines;
    }

    std::unique_ptr<TScopedEnvVariable> FTemp;
    TRecordingViewer FViewer;
};

TEST_F(RunFileViewsTest, TheInputFileIsShownOnceItWasPrepared)
{
    const QString input = RunFile(1, "txw");
    // Before the input file exists the view throws, and the message names the file's full path.
    EXPECT_EQ(ErrorOf([&] { TRunFileViews::ViewInputFile(1, FViewer); }),
              "Input file " + input.toStdString() +
                  " has not been prepared yet. Use the Calculate button to execute the run or only to create the input file.");
    EXPECT_THROW(TRunFileViews::ViewInputFile(1, FViewer), EDACStateValueError);
    // A refused view must leave no page behind.
    EXPECT_TRUE(FViewer.Pages.isEmpty());

    // The fixture's Write returns the lines it wrote for run 1, and the page must show them one
    // for one.
    const QStringList lines = Write(1);
    TRunFileViews::ViewInputFile(1, FViewer);
    ASSERT_EQ(FViewer.Pages, QStringList{Temp() + "/1.txw.htm"});
    EXPECT_EQ(PageText(FViewer.Pages[0]), Escaped(lines));
    EXPECT_TRUE(QString::fromUtf8(ReadText(FViewer.Pages[0])).contains("<title>1.txw - " + input + "</title>"));
}

TEST_F(RunFileViewsTest, APreviewIsTheFileTheRunWouldGetAndTouchesNoFile)
{
    ASSERT_TRUE(QDir().mkpath(RunDir()));
    // An older summary is put in place so the test can see that the preview leaves existing run
    // files alone.
    WriteText(RunFile(1, "sum"), "an older result\r\n");
    for (const bool focus : {false, true}) {
        SCOPED_TRACE(focus ? "FOCUS project" : "other project");
        // The preview is checked once with every project set as FOCUS and once with none.
        DB().ExecuteDirect(focus ? "UPDATE PROJECTS SET FOCUS='YES'" : "UPDATE PROJECTS SET FOCUS='NO'");
        // Cleared on each pass so the assertion sees only this pass's page.
        FViewer.Pages.clear();
        TRunFileViews::PreviewInputFile(1, FViewer);
        // its own page: viewing the written file later does not replace it, nor it that one
        ASSERT_EQ(FViewer.Pages, QStringList{Temp() + "/1.txw (preview).htm"});
        // The preview shows the same lines that Write gives with its second argument false.
        EXPECT_EQ(PageText(FViewer.Pages[0]), Escaped(Write(1, false)));
        EXPECT_TRUE(QString::fromUtf8(ReadText(FViewer.Pages[0])).contains("<h1>1.txw (preview)</h1>"));
        EXPECT_FALSE(QFileInfo::exists(RunFile(1, "txw")));
        EXPECT_TRUE(QFileInfo::exists(RunFile(1, "sum")));
    }
    // a FOCUS project's run of high sorption gets the thinner sediment in its preview too
    FViewer.Pages.clear();
    TRunFileViews::PreviewInputFile(2, FViewer);
    ASSERT_EQ(FViewer.Pages.size(), 1);
    EXPECT_TRUE(PageText(FViewer.Pages[0]).join(QLatin1Char('\n')).contains(QStringLiteral("FOCUS_HighKoc")));
    // An unknown run number is refused with a message naming it.
    EXPECT_EQ(ErrorOf([&] { TRunFileViews::PreviewInputFile(99, FViewer); }), "There is no run 99");
}

// The extension of the run file, the view taken by pointer, and whether its page uses the 1200px
// width, which only the summary view does.
struct FileViewCase {
    const char* name;
    const char* extension;
    void (*view)(int, IHTMLViewer&);
    bool wide;
};

class RunFileViewsFiles : public RunFileViewsTest, public ::testing::WithParamInterface<FileViewCase> {};

TEST_P(RunFileViewsFiles, ShowTheFileOrSayWhyNot)
{
    const FileViewCase& c = GetParam();
    const QString file = RunFile(2, c.extension);
    // A missing file and then an empty one each get their own message; the empty case throws
    // EDACStateValueError, and neither opens a page.
    EXPECT_EQ(ErrorOf([&] { c.view(2, FViewer); }), TfrmViewInputFile::NotFoundText.toStdString());
    WriteText(file, "");
    EXPECT_EQ(ErrorOf([&] { c.view(2, FViewer); }), TfrmViewInputFile::EmptyText.toStdString());
    EXPECT_THROW(c.view(2, FViewer), EDACStateValueError);
    EXPECT_TRUE(FViewer.Pages.isEmpty());

    // The b5 byte is read as Latin-1 and the page is UTF-8, so it comes back as the two UTF-8
    // bytes of the micro sign; the double space survives inside pre.
    WriteText(file, "* KAVELO  6.6.4\r\nConc 1 <2> \xb5g/L\r\n");
    c.view(2, FViewer);
    ASSERT_EQ(FViewer.Pages, QStringList{Temp() + "/2." + c.extension + ".htm"});
    EXPECT_EQ(PageText(FViewer.Pages[0]), (QStringList{"* KAVELO  6.6.4", QString::fromUtf8("Conc 1 &lt;2&gt; \xc2\xb5g/L")}));
    EXPECT_EQ(QString::fromUtf8(ReadText(FViewer.Pages[0])).contains("width:1200px"), c.wide);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunFileViewsFiles,
                         ::testing::Values(FileViewCase{"summary", "sum", &TRunFileViews::ViewSummaryFile, true},
                                           FileViewCase{"log", "log", &TRunFileViews::ViewLogFile, false},
                                           FileViewCase{"error", "err", &TRunFileViews::ViewErrorFile, false}),
                         [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.name); });

struct StatusCase {
    const char* name;
    // Each entry is written as run 4's file with that extension before the status is asked for.
    QMap<QString, QByteArray> files;  // extension -> contents
    QString text;
};

class RunFileViewsStatus : public RunFileViewsTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(RunFileViewsStatus, TheRunStatusTextFollowsTheFiles)
{
    ASSERT_TRUE(QDir().mkpath(RunDir()));
    // QMap iterates in key order, so files are written in extension order, not in the order the
    // case lists them.
    for (auto it = GetParam().files.cbegin(); it != GetParam().files.cend(); ++it) WriteText(RunFile(4, it.key()), it.value());
    EXPECT_EQ(TRunFileViews::RunStatusText(4), GetParam().text);
}

const QString kEmptyError =
    "The error file is empty.\nThe run might be interrupted (e.g. ^C by the user) before error message(s) could be "
    "written to the error file.";
const QString kEmptyWarning =
    "The warning file is empty. The run might be interrupted (e.g. ^C by the user) before warnings could be "
    "written to the warning file.";

// The cases show the order RunStatusText checks. An error file comes first, and an empty one or
// one of only blank lines gives kEmptyError. A warning file comes next: its text is shown with LF
// line breaks, no final break and leading spaces kept, or kEmptyWarning if it is empty. Then a
// summary gives Results available. An input file alone counts for nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunFileViewsStatus,
    ::testing::Values(
        StatusCase{"no files", {}, "No error or warning file found.\nTry to calculate the run (again) first."},
        StatusCase{"an input file only", {{"txw", "x\r\n"}}, "No error or warning file found.\nTry to calculate the run (again) first."},
        StatusCase{"a summary", {{"sum", "s\r\n"}}, "Results available."},
        StatusCase{"warnings before the summary",
                   {{"wrn", "Warning 1\r\n  \xb5g\r\n"}, {"sum", "s\r\n"}},
                   QString::fromUtf8("Warning 1\n  \xc2\xb5g")},
        StatusCase{"an empty warning file", {{"wrn", ""}, {"sum", "s\r\n"}}, kEmptyWarning},
        StatusCase{"errors before warnings", {{"err", "Error: no weather\r\n"}, {"wrn", "w\r\n"}}, "Error: no weather"},
        StatusCase{"an empty error file", {{"err", ""}, {"wrn", "w\r\n"}, {"sum", "s\r\n"}}, kEmptyError},
        StatusCase{"an error file of blank lines", {{"err", "\r\n \r\n"}}, kEmptyError}),
    [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.name); });

TEST_F(RunFileViewsTest, ACalculatedRunShowsItsFilesAndItsReport)
{
    // A real calculation: the model program and the weather root are linked to where the
    // application looks for them, then run 6 is calculated to its end.
    ASSERT_TRUE(QFile::link(QStringLiteral(KAVELO_MODEL), TModel::ModelProgramPath()));
    DB().ExecuteDirect(ShortRuns(2));
    ASSERT_TRUE(QFile::link(QStringLiteral(KAVELO_MET_ROOT), TApplicationSettings::GetSingleton().DriveRoot() + QStringLiteral("PELKA")));
    TCalculation calculation(3);
    // The finishing dialog is registered before the run so the fixture can match it when it
    // appears.
    FDialogs.Expect("information", "Finished the run.");
    TCalculationOptions options;
    CalculateToEnd(calculation, {6}, options);

    EXPECT_EQ(TRunFileViews::RunStatusText(6), "Results available.");
    TRunFileViews::ViewSummaryFile(6, FViewer);
    TRunFileViews::ViewLogFile(6, FViewer);
    // A clean run leaves no error file, so that view reports not found and adds no page; the list
    // ends up holding three pages.
    EXPECT_EQ(ErrorOf([&] { TRunFileViews::ViewErrorFile(6, FViewer); }), TfrmViewInputFile::NotFoundText.toStdString());
    TRunFileViews::ViewReportFile(6, FViewer);
    // The report page follows the number_name pattern of RunReportBaseName.
    ASSERT_EQ(FViewer.Pages, (QStringList{Temp() + "/6.sum.htm", Temp() + "/6.log.htm", Temp() + "/6_D6 ditch initial contents.htm"}));
    // The summary as read by TFileReader, escaped, must match the page text line for line.
    QStringList summary = TFileReader::ReadFileAsArray(RunFile(6, "sum"), true);
    EXPECT_EQ(PageText(FViewer.Pages[0]), Escaped(summary));
    EXPECT_TRUE(QString::fromUtf8(ReadText(FViewer.Pages[2])).contains("D6 ditch initial contents"));
}

}  // namespace
