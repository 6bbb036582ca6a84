/*
 * Checks a reader of line-based result files against a twelve-line sample whose line indexes are
 * marked above it. Searches answer a line index. When nothing matches, a flag chooses between -1
 * and an exception. Navigation steps up or down from a start line, treating empty lines and lines
 * beginning with "*" as non-data.
 */
#include "Exceptions.h"
#include "TVelderwerkFileReader.h"
#include "TempDir.h"

namespace {
// Line indexes:          0           1   2                      3                4   5          6
const QByteArray kFile = "* Title\r\n\r\n  Mass  < 1E-6 kg \r\nheader A, b,c\r\n1 2 3\r\n4 5\r\n*\r\n"
                         // 7            8                       9                  10                          11
                         "\r\n* KAVELO REPORT: Doses\r\nDose 1\r\n* End of KAVELO REPORT: Doses\r\nlast";
}  // namespace

class VelderwerkFileReaderTest : public TempDirTest {
protected:
    void SetUp() override { FPath = WriteBytes("12.sum", kFile); }
    QString FPath;
};

TEST_F(VelderwerkFileReaderTest, LoadsTrimmedLinesAndReadsTheDetectionLimitAsAValue)
{
    TVelderwerkFileReader withLimit(FPath);
    // Twelve, not thirteen: the sample ends in "last" without a line break, so no empty line
    // follows it.
    ASSERT_EQ(withLimit.GetLineCount(), 12);
    // Only the ends are trimmed, so the inner double space stays. By default "< 1E-6" is rewritten
    // to 0.5e-6.
    EXPECT_EQ(withLimit.GetLine(2), "Mass  0.5e-6 kg");
    EXPECT_EQ(withLimit.GetLine(11), "last");
    TVelderwerkFileReader asIs(FPath, 1);
    EXPECT_EQ(asIs.GetLine(2), "Mass  < 1E-6 kg");

    const QString other = WriteBytes("b.sum", "x <1e-6 y < 1e-6\r\n");
    EXPECT_EQ(TVelderwerkFileReader(other).GetLine(0), "x 0.5e-6 y 0.5e-6");
}

TEST_F(VelderwerkFileReaderTest, RefusesMissingFilesAndBadArguments)
{
    EXPECT_EQ(ErrorOf([&] { TVelderwerkFileReader r(Path("none.sum")); }),
              "TVelderwerkFileReader.Create : File \"" + Path("none.sum").toStdString() + "\" does not exist");
    EXPECT_EQ(ErrorOf([] { TVelderwerkFileReader r(""); }), "TVelderwerkFileReader.Create : empty file name.");
    EXPECT_THROW(TVelderwerkFileReader(FPath, 0), EAssertionFailed);
    TVelderwerkFileReader r(FPath, 1);
    EXPECT_THROW(r.GetLine(12), EAssertionFailed);
    EXPECT_THROW(r.DownUntilDataLine(-1, false), EAssertionFailed);
}

TEST_F(VelderwerkFileReaderTest, SearchesIgnoreCase)
{
    TVelderwerkFileReader r(FPath, 1);
    EXPECT_EQ(r.LocateByLine("HEADER a, B,C", true), 3);
    EXPECT_EQ(r.LocateByLine("header", false), -1);
    EXPECT_TRUE(TVelderwerkFileReader::IsInvalidIndex(r.LocateByLine("header", false)));
    EXPECT_EQ(ErrorOf([&] { r.LocateByLine("header", true); }),
              "TVelderwerkFileReader.LocateByLine : Could not locate line=\"header\"");
    EXPECT_EQ(r.LocateByLineWithWords({"C", "HEADER"}, true), 3);
    EXPECT_EQ(r.LocateByLineWithWords({"dose"}, true), 8);
    EXPECT_EQ(ErrorOf([&] { r.LocateByLineWithWords({"HEADER", "Z"}, true); }),
              "TVelderwerkFileReader.LocateByLineWithWords : Could not locate line=\"HEADER,Z\"");
    EXPECT_EQ(r.DownUntilStartingWith(3, "dose", true), 9);
    EXPECT_EQ(r.DownUntilStartingWith(9, "dose", false), -1);
    EXPECT_EQ(ErrorOf([&] { r.DownUntilStartingWith(9, "Dose", true); }),
              "TVelderwerkFileReader.DownUntilStartingWith : Could not locate StartingWith=\"Dose\"");
}

TEST_F(VelderwerkFileReaderTest, SearchOnTheBytesFindsTheSameLine)
{
    TVelderwerkFileReader r(FPath, 1);
    // The static overload searches the raw bytes and must give the same index as the loaded reader
    // for each word set.
    for (const QStringList& words : {QStringList{"C", "HEADER"}, QStringList{"LAST"}, QStringList{"DOSE", "END"},
                                     QStringList{"MASS"}, QStringList{"NOWHERE"}})
        EXPECT_EQ(TVelderwerkFileReader::LocateByLineWithWords(kFile, words, false), r.LocateByLineWithWords(words, false))
            << words.join(',').toStdString();
    EXPECT_EQ(ErrorOf([] { TVelderwerkFileReader::LocateByLineWithWords(kFile, {"X", "Y"}, true); }),
              "TVelderwerkFileReader.LocateByLineWithWords : Could not locate line=\"X,Y\"");
}

TEST_F(VelderwerkFileReaderTest, NavigatesByDataAndEmptyLines)
{
    TVelderwerkFileReader r(FPath, 1);
    EXPECT_EQ(r.DownUntilDataLine(0, true), 2);
    EXPECT_EQ(r.DownUntilDataLine(11, false), -1);
    EXPECT_EQ(ErrorOf([&] { r.DownUntilDataLine(11, true); }), "Could not DownUntilDataLine starting from LineNo: 11");
    EXPECT_EQ(r.UpUntilDataLine(8, true), 5);
    EXPECT_EQ(ErrorOf([&] { r.UpUntilDataLine(2, true); }), "Could not UpUntilDataLine starting from LineNo: 2");
    // Walks down while the next line is data. From 2 it stops at 5, before the "*" on 6. From 6
    // and from 9 the start comes back. From 10 it reaches the last line.
    EXPECT_EQ(r.DownUntilLastDataLine(2), 5);
    EXPECT_EQ(r.DownUntilLastDataLine(6), 6);
    EXPECT_EQ(r.DownUntilLastDataLine(9), 9);
    EXPECT_EQ(r.DownUntilLastDataLine(10), 11);
    EXPECT_EQ(r.UpUntilFirstDataLine(5), 2);
    EXPECT_EQ(r.UpUntilFirstDataLine(1), 1);
    EXPECT_EQ(r.DownUntilEmptyLine(2), 7);
    EXPECT_EQ(ErrorOf([&] { r.DownUntilEmptyLine(7); }), "Could not DownUntilEmptyLine starting from LineNo: 7");
    EXPECT_EQ(r.UpUntilEmptyLine(7), 1);
    EXPECT_EQ(ErrorOf([&] { r.UpUntilEmptyLine(1); }), "Could not UpUntilEmptyLine starting from LineNo: 1");

    const QString noBreaks = WriteBytes("c.sum", "a\r\nb\r\nc\r\n");
    TVelderwerkFileReader plain(noBreaks, 1);
    EXPECT_EQ(plain.UpUntilFirstDataLine(2), 0);
}

TEST_F(VelderwerkFileReaderTest, ReplacesLinesAndCutsTables)
{
    TVelderwerkFileReader r(FPath, 1);
    r.ReplaceLine(4, "7 8 9 10");
    EXPECT_EQ(r.LocateByLine("7 8 9 10", true), 4);
    // Cells split on any of " ," and a run of separators counts as one. Short rows are padded with
    // empty cells to the widest row, so "4 5" gains two.
    const TStringTable table = r.GetTable(3, 5, " ,");
    EXPECT_EQ(table, (TStringTable{{"header", "A", "b", "c"}, {"7", "8", "9", "10"}, {"4", "5", "", ""}}));
    EXPECT_THROW(r.GetTable(5, 3, ","), EAssertionFailed);
}

TEST_F(VelderwerkFileReaderTest, CopiesAReportSection)
{
    TVelderwerkFileReader r(FPath, 1);
    QStringList report{"old"};
    // The list is replaced, not appended to. The copy stops before the section's end line.
    r.GetKAVELOReport("Doses", report);
    EXPECT_EQ(report, (QStringList{"* KAVELO REPORT: Doses", "Dose 1"}));
    EXPECT_EQ(ErrorOf([&] { r.GetKAVELOReport("Masses", report); }),
              "TVelderwerkFileReader.LocateByLine : Could not locate line=\"* KAVELO REPORT: Masses\"");
}
