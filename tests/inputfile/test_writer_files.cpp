/*
 * Checks the program's writer of the model's input file against stored reference files and
 * database edits. Each test changes rows through DB().ExecuteDirect, then calls the fixture's
 * Write, which returns the file's lines, or ErrorOfWrite, which returns the refusal message. A
 * second Write argument of true leaves a .txw file in RunDir(), and false leaves none. Some tests
 * drive TSaveToKaveloMFile directly, setting an output option before CreateInputFile and reading
 * getInputList. The last test reads the reference files without writing anything, checking that
 * every keyword on a value line is known to IsInputFileKeyword.
 */
#include "WriterFixture.h"

#include "TTableSupport.h"

using ::testing::HasSubstr;
using namespace writertest;

namespace {

// One parameter row: the run to write, the reference file name under KAVELO_GOLDEN_DIR, and
// whether to pass true as Write's third argument; false passes std::nullopt, leaving the choice to
// the writer.
struct TGoldenCase {
    int RunID;
    const char* File;
    bool HighKoc;
};

class WriterGoldenTest : public WriterTest, public ::testing::WithParamInterface<TGoldenCase> {};

// The whole file, byte for byte, against its reviewed reference (README.md of this folder).
TEST_P(WriterGoldenTest, FileMatchesTheReviewedReference)
{
    const TGoldenCase c = GetParam();
    Write(c.RunID, true, c.HighKoc ? std::optional<bool>(true) : std::nullopt);
    QByteArray written = ReadText(RunDir() + QStringLiteral("/%1.txw").arg(c.RunID));
    ASSERT_FALSE(written.isEmpty());
    // The temporary test folder differs on every run, so it is replaced by the fixed text <ROOT>
    // that the references hold.
    written.replace(FDir.path().toUtf8(), "<ROOT>");
    const QString golden = QStringLiteral(KAVELO_GOLDEN_DIR "/") + QString::fromLatin1(c.File);
    // With the variable set, the reference is overwritten by the written bytes before the
    // comparison, so the test then passes and the new file needs checking by hand.
    if (qEnvironmentVariableIsSet("KAVELO_UPDATE_GOLDEN")) WriteText(golden, written);
    const QByteArray expected = ReadText(golden);
    // An empty read is reported as a missing reference file, so a bad path fails here rather than
    // as a byte mismatch.
    ASSERT_FALSE(expected.isEmpty()) << "no reference file " << golden.toStdString();
    if (written != expected) {
        // Both sides are decoded from ANSI and split on CRLF, so the first differing line is
        // reported with its 1-based number instead of as two byte blobs.
        const QStringList a = FromAnsi(written).split(QStringLiteral("\r\n")), b = FromAnsi(expected).split(QStringLiteral("\r\n"));
        for (int i = 0; i < std::min(a.size(), b.size()); ++i)
            ASSERT_EQ(a[i].toStdString(), b[i].toStdString()) << "line " << i + 1 << " of " << c.File;
        // Reached only when no shared line differed, which leaves the line counts as the reported
        // difference.
        FAIL() << c.File << ": " << a.size() << " lines written, " << b.size() << " expected";
    }
}

// Names each instance after its run, e.g. run 5 gives the suffix "run5", since gtest test names
// cannot hold the dots of the file names.
std::string GoldenName(const ::testing::TestParamInfo<TGoldenCase>& aInfo)
{
    return "run" + std::to_string(aInfo.param.RunID);
}

// Only run 2 passes the high-Koc choice as true; the other runs let the writer choose.
INSTANTIATE_TEST_SUITE_P(ExampleRuns, WriterGoldenTest,
                         ::testing::Values(TGoldenCase{1, "1_ditch_drift_year_by_year.txw", false},
                                           TGoldenCase{2, "2_pond_drift_high_koc.txw", true},
                                           TGoldenCase{3, "3_stream_drift_upstream_factors.txw", false},
                                           TGoldenCase{4, "4_drainage_two_soil_metabolites.txw", false},
                                           TGoldenCase{5, "5_runoff_two_soil_metabolites_pat.txw", false},
                                           TGoldenCase{6, "6_ditch_initial_contents.txw", false},
                                           TGoldenCase{7, "7_constant_one_segment_long_meteo.txw", false},
                                           TGoldenCase{8, "8_constant_two_segments_optdis_input.txw", false},
                                           TGoldenCase{9, "9_drainage_one_soil_metabolite_folder.txw", false},
                                           TGoldenCase{10, "10_drainage_two_soil_metabolites_folder.txw", false},
                                           TGoldenCase{11, "11_drainage_one_soil_metabolite.txw", false},
                                           TGoldenCase{12, "12_runoff_folder.txw", false}),
                         GoldenName);

TEST_F(WriterTest, FileIsWindows1252WithCRLFOnEveryLine)
{
    const QStringList lines = Write(1);
    const QByteArray bytes = ReadText(RunDir() + QStringLiteral("/1.txw"));
    // The file ends with the closing comment and a rule of "*" and 95 dashes, each followed by
    // CRLF, including the last line.
    EXPECT_TRUE(bytes.endsWith("* End of KAVELO input file\r\n" + ("*" + QByteArray(95, '-')) + "\r\n"));
    // Equal counts of CRLF and of bare LF against the line count show that every line ends with
    // CRLF and that no lone LF occurs.
    EXPECT_EQ(bytes.count("\r\n"), lines.size());
    EXPECT_EQ(bytes.count('\n'), lines.size());
    EXPECT_TRUE(bytes.contains("[01-Jan-1900 \x96 31-Dec-9999]"));  // the en dash as its one byte
    Write(8);
    // The literal is split after \x91 because C hex escapes are greedy and 'C' is a hex digit;
    // "\x91Constant" would parse as one escape \x91C.
    EXPECT_TRUE(ReadText(RunDir() + QStringLiteral("/8.txw")).contains("(OptFloWat is \x91" "Constant\x92 and NumSeg > 1)"));
}

// Run 2's metabolite sorbs above the bound, run 1's compounds below it.
TEST_F(WriterTest, AFOCUSProjectsRunOfHighSorptionTakesTheThinnerSedimentWhateverItsLocationSays)
{
    // The same SedimentTypeID line, holding the location's own sediment type or the thinner
    // FOCUS_HighKoc one.
    const QString own = QStringLiteral("FOCUS                     SedimentTypeID    ! Name of sediment type [1|25 characters]");
    const QString thin = QStringLiteral("FOCUS_HighKoc             SedimentTypeID    ! Name of sediment type [1|25 characters]");
    EXPECT_TRUE(Write(2, false).contains(own));  // not a FOCUS project
    EXPECT_TRUE(Write(1, false).contains(own));
    DB().ExecuteDirect("UPDATE PROJECTS SET FOCUS='YES'");
    // Passing false as the third argument forces the location's own sediment; leaving it out lets
    // the writer pick, and for run 2 in a FOCUS project it picks the thin one.
    const QStringList normal = Write(2, false, false), highKoc = Write(2, false);
    EXPECT_TRUE(highKoc.contains(thin));
    EXPECT_TRUE(normal.contains(own));
    EXPECT_TRUE(Write(1, false).contains(own));
    // the finer segmentation shows in the horizons table
    EXPECT_GT(highKoc.size(), normal.size());
}

TEST_F(WriterTest, InterceptionIsWrittenForAFOCUSProjectOnly)
{
    // Returns the two rows after the "table Loadings" header; if the header were missing, indexOf
    // gives -1 and mid(0, 2) yields the file's first two lines, so the comparison fails instead of
    // crashing.
    const auto rows = [this] {
        const QStringList lines = Write(1, false);
        const qsizetype table = lines.indexOf(QStringLiteral("table Loadings"));
        return lines.mid(table + 1, 2);
    };
    // Outside a FOCUS project the fourth column is 0 for both applications.
    EXPECT_EQ(rows(), QStringList({"15-Apr-1975-09h00       Not_known      0.5      0      1.3795E+000    0",
                                   "15-May-1975-09h00       Not_known      0.5      0      1.3795E+000    0"}));
    DB().ExecuteDirect("UPDATE PROJECTS SET FOCUS='YES'");
    // In a FOCUS project the same applications carry 0.25 and 0.5 in that column.
    EXPECT_EQ(rows(), QStringList({"15-Apr-1975-09h00       Not_known      0.5      0.25   1.3795E+000    0",
                                   "15-May-1975-09h00       Not_known      0.5      0.5    1.3795E+000    0"}));
}

// Saving replaces the input file alone: the run's old results stay until its model starts.
TEST_F(WriterTest, SavingReplacesTheInputFileAndLeavesTheOldResults)
{
    // The names include run 7's other outputs and look-alikes of other runs (70.txw, 17.err), so a
    // cleanup matching on a prefix or suffix would show up.
    const QStringList files{"7.err", "7_x.csv", "7.txw", "7.sum", "70.txw", "17.err"};
    ASSERT_TRUE(QDir().mkpath(RunDir()));
    for (const QString& name : files) WriteText(RunDir() + QLatin1Char('/') + name, "old");
    // A preview (false) must not touch any file, not even 7.txw.
    Write(7, false);
    for (const QString& name : files) EXPECT_EQ(ReadText(RunDir() + QLatin1Char('/') + name), "old") << name.toStdString();
    // Saving rewrites 7.txw with content starting with the header rule.
    Write(7, true);
    EXPECT_TRUE(ReadText(RunDir() + QStringLiteral("/7.txw")).startsWith("*---"));
    for (const QString& name : files)
        if (name != QStringLiteral("7.txw")) EXPECT_EQ(ReadText(RunDir() + QLatin1Char('/') + name), "old") << name.toStdString();
    // no temporary file stays behind
    EXPECT_EQ(QDir(RunDir()).entryList(QDir::Files).size(), files.size());
}

TEST_F(WriterTest, APreviewTouchesNoFolder)
{
    // The run folder must not exist yet, so its absence afterwards shows the preview did not
    // create it.
    ASSERT_FALSE(QFileInfo::exists(RunDir()));
    const QStringList lines = Write(3, false);
    EXPECT_FALSE(QFileInfo::exists(RunDir()));
    // The first line of a preview is the header rule of "*" and 95 dashes.
    EXPECT_EQ(lines.first(), QStringLiteral("*") + QString(95, QLatin1Char('-')));
}

TEST_F(WriterTest, RefusalsNameWhatIsWrongAndSaveNothing)
{
    ASSERT_TRUE(QDir().mkpath(RunDir()));
    // An old error file shows that a refused write leaves earlier output untouched.
    WriteText(RunDir() + QStringLiteral("/1.err"), "old");
    const struct {
        QString Change;
        std::string Message;
    } cases[] = {
        // stored before saving refused them: the rest of the line would be a comment, the keyword's value missing
        {"UPDATE LOCATIONS SET CAPTION='D1 ! old' WHERE LOCATIONID=(SELECT LOCATIONID FROM RUNS WHERE RUNID=1)",
         "The input file of run 1 cannot be written: location name \"D1 ! old\" cannot hold \"!\": the model's input file reads the "
         "rest of its line as a comment"},
        {"UPDATE LOCATIONS SET CAPTION=' timend D1' WHERE LOCATIONID=(SELECT LOCATIONID FROM RUNS WHERE RUNID=1)",
         "The input file of run 1 cannot be written: location name \" timend D1\" cannot start with \"timend\", a keyword of the "
         "model's input file: the model would find no value before it"},
        // stored by another program: a line break in a name would add lines to the keyword file
        {"UPDATE LOCATIONS SET CAPTION='D1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'TimEnd' WHERE LOCATIONID=(SELECT LOCATIONID FROM RUNS "
         "WHERE RUNID=1)",
         "TSaveToKaveloMFile.CreateInputFile : Run 1: line 34 of the input file would hold the control character U+000D after \"D1\""},
        {"UPDATE RUNS SET SUBSTANCEGUID='{00000000-0000-0000-0000-000000000000}' WHERE RUNID=1",
         "Unknown substance found with substance GUID: \"{00000000-0000-0000-0000-000000000000}\"\n\rSelect an existing substance first"},
        {QStringLiteral("UPDATE RUNS SET SUBSTANCEGUID='%1' WHERE RUNID=1").arg(kIncompleteB),
         "Incomplete substance found with substance code: \"Incomplete-B\"\n\rAdd the missing values before a calculation is possible"},
        {"UPDATE ABSOLUTEAPPLICATIONS SET DATEOFAPPLICATION='1976-02-29' WHERE APPLICATIONSSCHEMEID=1 AND APPLICATIONNR=2",
         "Application 2 of application scheme 1 is dated 29-Feb, a day the year 1975 of the run does not have"},
        {"UPDATE WATERLAYER SET HTWCKMANNING=NULL WHERE WATERLAYERID=1",
         "The input file of run 1 cannot be written: the Manning coefficient is empty (water layer D1_Ditch, K-Manning (m[1/3]/s))"},
    };
    // Only the substance is restored after each case, so the location, application and water-layer
    // changes accumulate; each expected message therefore also relies on which check the writer
    // reaches first.
    for (const auto& c : cases) {
        DB().ExecuteDirect(c.Change);
        EXPECT_EQ(ErrorOfWrite(1), c.Message);
        EXPECT_EQ(ReadText(RunDir() + QStringLiteral("/1.err")), "old");
        EXPECT_FALSE(QFileInfo::exists(RunDir() + QStringLiteral("/1.txw")));
        // kParentA is put back so that the following case starts from a known substance.
        DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET SUBSTANCEGUID='%1' WHERE RUNID=1").arg(kParentA));
    }
    // a "!" in an entry file's path would end the path where the model reads a comment
    DB().ExecuteDirect("UPDATE RUNS SET LATENTRYFILE='/data/drain!age/D3_maize.m2t' WHERE RUNID=4");
    // Run 4 is checked on its own lateral-entry file; the path stays stored, but the test moves on
    // to other runs.
    EXPECT_EQ(ErrorOfWrite(4), "The input file of run 4 cannot be written: the lateral-entry file \"/data/drain!age/D3_maize.m2t\" has a "
                               "\"!\" in its path, where the model's input reads a comment: rename the folder or the file");
    // A plain file named "plain" stands where a folder is needed, so creating plain/Example/KAVELO
    // under the project path fails with the directory error.
    WriteText(FDir.filePath(QStringLiteral("plain")), "a file, not a folder");
    DB().ExecuteDirect(QStringLiteral("UPDATE PROJECTS SET PATH='%1'").arg(FDir.filePath(QStringLiteral("plain/Example"))));
    EXPECT_EQ(ErrorOfWrite(2), Format("Could not create directory \"%s\"", {FDir.filePath(QStringLiteral("plain/Example/KAVELO"))}).toStdString());

    // Run 999 has no RUNS row; the writer must throw with that message rather than write an empty
    // file.
    TSaveToKaveloMFile writer;
    try {
        writer.CreateInputFile(999, true);
        ADD_FAILURE() << "run 999 written";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().toStdString(), "Unable to fill collections TdcRUNS: no row with RUNID=999");
    }
}

// A flag the file carries must hold a value: NULL is not "No".
TEST_F(WriterTest, NullFlagStopsTheWritingLikeANullNumber)
{
    // Eleven yes/no columns of RUNS; each is set to NULL in turn and then restored.
    for (const char* column : {"RELAXWATERLAYER", "RELAXSEDIMENT", "OPTDELOUTFILES", "OPTTHICKNESSSEDIMENTOUTPUT2", "PRINTCUMULATIVES",
                               "CONCENTRATIONSTGT", "MASSBALWATERLAYER", "MASSBALSEDIMENT", "DISTRIBUTION", "HYDROLOGY", "LATERALFLUXES"}) {
        const QString name = QString::fromLatin1(column);
        QVariant before;
        // The previous value is kept to restore it afterwards; it must be non-null, or the test
        // would not show that NULL is the cause.
        DB().SingleValueFetch(name, QStringLiteral("RUNS"), before, QStringLiteral("RUNID=1"));
        ASSERT_FALSE(before.isNull()) << column;
        DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET %1=NULL WHERE RUNID=1").arg(name));
        // said in the words of the windows, not as a database column
        const std::string error = ErrorOfWrite(1);
        EXPECT_EQ(error.rfind("The input file of run 1 cannot be written: the ", 0), 0u) << error;
        EXPECT_NE(error.find(" is not set ("), std::string::npos) << error;
        // The message must use the window's wording, so the database column name may not appear in
        // it.
        EXPECT_EQ(error.find(column), std::string::npos) << error;
        EXPECT_FALSE(QFileInfo::exists(RunDir() + QStringLiteral("/1.txw"))) << column;
        // The restore quotes the earlier value as text, so the column gets back what it held.
        DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET %1='%2' WHERE RUNID=1").arg(name, before.toString()));
    }
    // the run's own output choices are not written when the user asks for all or none
    DB().ExecuteDirect("UPDATE RUNS SET CONCENTRATIONSTGT=NULL WHERE RUNID=1");
    TSaveToKaveloMFile writer;
    // With AllGraphs the run's own CONCENTRATIONSTGT is not read, so its NULL no longer stops the
    // writing.
    writer.SetOutputOption(TOutputOption::AllGraphs);
    // False builds only the lines in memory, read back through getInputList.
    writer.CreateInputFile(1, false);
    EXPECT_TRUE(writer.getInputList().contains(
        QStringLiteral("Yes         ConcentrationsTgt  ! Concentration in water FOCUS target segment and contents in")));
}

TEST_F(WriterTest, LongPlugInNumberTextsAreRoundedWithTheirExponent)
{
    DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET SUBSTANCEGUID='%1' WHERE RUNID=1").arg(kLongL));
    const QStringList lines = Write(1, false);
    // The value takes the first 12 columns and the keyword starts at column 12; a missing keyword
    // returns "no line ..." so the failure names it.
    const auto valueOf = [&lines](const QString& aKeyword) {
        for (const QString& line : lines)
            if (line.mid(12).startsWith(aKeyword + QLatin1Char(' '))) return line.left(12).toStdString();
        return std::string("no line ") + aKeyword.toStdString();
    };
    // Each value fills the 12-character column, padded with spaces, e.g. "1.23457E-10" plus one
    // space.
    EXPECT_EQ(valueOf("KomSed_Long-L"), "1.23457E-10 ");
    EXPECT_EQ(valueOf("DT50WatRef_Long-L"), "123.456789  ");
    EXPECT_EQ(valueOf("DT50SoilRef_Long-L"), "0.123456789 ");
    EXPECT_EQ(valueOf("TemRefTraSoil_Long-L"), "20          ");  // as the plug-in gives it

    // A substance whose plug-in text is not numeric must be refused with the keyword and the raw
    // text quoted.
    DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET SUBSTANCEGUID='%1' WHERE RUNID=1").arg(kOddO));
    EXPECT_EQ(ErrorOfWrite(1),
              "The input file of run 1 cannot be written: TemRefTraSoil_Odd-O from the substance database is not a number: \"twenty degrees C\"");
}

TEST_F(WriterTest, NullLateralEntryFileStopsTheWriting)
{
    // Runs 9 and 11 use a drainage file and runs 5 and 12 a run-off file; NULL, empty and
    // all-blank are each refused as empty.
    for (const int run : {9, 11, 5, 12})
        for (const char* value : {"NULL", "''", "'   '"}) {
            DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET LATENTRYFILE=%1 WHERE RUNID=%2").arg(QString::fromLatin1(value)).arg(run));
            EXPECT_EQ(ErrorOfWrite(run), Format("The input file of run %d cannot be written: the %s file name is empty (tab Entries, "
                                                "Drainage or Runoff, File name)",
                                                {run, run == 9 || run == 11 ? "drainage" : "run-off"})
                                             .toStdString())
                << run << " " << value;
        }
}

// The parent's marker is the "_p" before the extension, also in a short name or after an earlier "_p".
TEST_F(WriterTest, MACROMetaboliteFilesReplaceTheParentsMarker)
{
    // The project's MACRO folder, which the writer puts before an entry file given without a
    // folder of its own.
    const QString folder = FDir.filePath(QStringLiteral("Projects/Example/MACRO/maize/"));
    // Stores the entry file for the run, writes a preview and returns the trimmed rows between
    // "table Soil Substances" and end_table, joined by newlines.
    const auto files = [this](int aRun, const QString& aFile) {
        DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET LATENTRYFILE='%1' WHERE RUNID=%2").arg(aFile).arg(aRun));
        const QStringList lines = Write(aRun, false);
        const qsizetype table = lines.indexOf(QStringLiteral("    table Soil Substances"));
        QStringList names;
        for (qsizetype i = table + 1; i < lines.size() && !lines[i].trimmed().startsWith(QStringLiteral("end_table")); ++i)
            names << lines[i].trimmed();
        return names.join(QLatin1Char('\n')).toStdString();
    };
    // Expected files are the parent's first, then one per soil metabolite: "_m" for one, "_m_1"
    // and "_m_2" for two.
    const struct {
        int Run;  // 11: one soil metabolite, 4: two
        QString File;
        QStringList Expected;
    } cases[] = {
        {11, "D4_pond_p.m2t", {folder + "D4_pond_p.m2t", folder + "D4_pond_m.m2t"}},
        {4, "D4_pond_p.m2t", {folder + "D4_pond_p.m2t", folder + "D4_pond_m_1.m2t", folder + "D4_pond_m_2.m2t"}},
        {11, "FOCUS_D4_pond_p.m2t", {folder + "FOCUS_D4_pond_p.m2t", folder + "FOCUS_D4_pond_m.m2t"}},
        // names the earlier rule handled keep their result
        {11, "x_p.txt", {folder + "x_p.txt", folder + "x_m.txt"}},
        {4, "D3_maize_p.m2t", {folder + "D3_maize_p.m2t", folder + "D3_maize_m_1.m2t", folder + "D3_maize_m_2.m2t"}},
        {11, "x_p_a_long_name_without_marker.m2t", {folder + "x_p_a_long_name_without_marker.m2t", folder + "x_p_a_long_name_without_marker.m2t"}},
        // with a folder of its own
        {9, "/data/macro/D4_pond_p.m2t", {"/data/macro/D4_pond_p.m2t", "/data/macro/D4_pond_m.m2t"}},
        {10, "/data/macro/D4_pond_p.m2t", {"/data/macro/D4_pond_p.m2t", "/data/macro/D4_pond_m_1.m2t", "/data/macro/D4_pond_m_2.m2t"}},
    };
    for (const auto& c : cases) EXPECT_EQ(files(c.Run, c.File), c.Expected.join(QLatin1Char('\n')).toStdString()) << c.Run << " " << c.File.toStdString();
}

// The model takes the profile by increasing depth only, whatever order it was entered in.
TEST_F(WriterTest, InitialSedimentContentsAreWrittenByDepth)
{
    // Rows are inserted out of depth order, and two share depth 0.01 with different contents.
    const struct {
        int ID;
        const char* Depth;
        const char* Content;
    } rows[] = {{9004, "0.05", "0.1"}, {9001, "0.01", "0.3"}, {9003, "0", "0.4"}, {9002, "0.01", "0.2"}};
    for (const auto& r : rows)
        DB().ExecuteDirect(QStringLiteral("INSERT INTO INITIALCONCSEDIMENT (INITIALCONCSEDIMENTID, RUNID, DEPTH, CONCENTRATION) VALUES (%1, 1, %2, %3)")
                               .arg(r.ID)
                               .arg(QString::fromLatin1(r.Depth), QString::fromLatin1(r.Content)));
    const QStringList lines = Write(1, false);
    const qsizetype table = lines.indexOf(QStringLiteral("table interpolate CntSysSedIni (mg.kg-1)"));
    ASSERT_GE(table, 0);
    // Sorted by depth, with depth 0 written as "0." and each column padded to ten characters; the
    // two 0.01 rows come out 0.3 then 0.2, which is both their ID order and their insertion order.
    EXPECT_EQ(lines.mid(table + 1, 5).join(QLatin1Char('|')).toStdString(),
              "0.        0.4       |0.01      0.3       |0.01      0.2       |0.05      0.1       |end_table");
}

TEST_F(WriterTest, PATDateWithoutItsApplicationStopsTheWriting)
{
    // Entries have the form "id=date"; the first one is dated 1969, and at least 20 are expected.
    const QStringList dates = TCollectionGenerator::GetPATDateList(2);
    ASSERT_GE(dates.size(), 20);
    EXPECT_THAT(dates.first().toStdString(), ::testing::MatchesRegex("[0-9]+=[0-9][0-9]-[0-9][0-9]-1969"));
    // The application id is the text before "=" of the last entry.
    const QString key = dates.last().section(QLatin1Char('='), 0, 0);
    DB().ExecuteDirect(QStringLiteral("DELETE FROM ABSOLUTEAPPLICATIONS WHERE ABSOLUTEAPPLICATIONID=%1").arg(key));
    // Deleting the application leaves the date list unchanged, so the writer, not the list, must
    // notice the gap.
    ASSERT_EQ(TCollectionGenerator::GetPATDateList(2), dates);  // the timer's dates stay
    // the first date of the missing application is named, even one before the run's start
    const QString first = dates.filter(QRegularExpression(QStringLiteral("^%1=").arg(key))).first().section(QLatin1Char('='), 1);
    EXPECT_EQ(ErrorOfWrite(4),
              Format("No application found for date %s (id = %s). Try to run PAT (in PELKA) again for this run.", {first, key}).toStdString());
    EXPECT_FALSE(QFileInfo::exists(RunDir() + QStringLiteral("/4.txw")));
}

TEST_F(WriterTest, OutputOptionDecidesTheSixCSVFlags)
{
    // For the six CSV keywords in a fixed order, collects "Yes" or "No" from the first three
    // columns of each matching line into one space-separated string.
    const auto flags = [](const QStringList& aLines) {
        QString yesNo;
        for (const char* name : {"ConcentrationsTgt ", "MassBalWaterLayer ", "MassBalSediment ", "Distribution ", "Hydrology ", "LateralFluxes "})
            for (const QString& line : aLines)
                if (line.mid(12).startsWith(QLatin1String(name))) yesNo += line.left(3).trimmed() + QLatin1Char(' ');
        return yesNo.trimmed().toStdString();
    };
    // run 1 asks for all but the lateral fluxes
    const auto write = [this](std::optional<TOutputOption> aOption) {
        TSaveToKaveloMFile writer;
        if (aOption) writer.SetOutputOption(*aOption);
        writer.CreateInputFile(1, false);
        return writer.getInputList();
    };
    EXPECT_EQ(flags(write(TOutputOption::SelectedPerRun)), "Yes Yes Yes Yes Yes No");
    EXPECT_EQ(flags(write(TOutputOption::AllGraphs)), "Yes Yes Yes Yes Yes Yes");
    EXPECT_EQ(flags(write(TOutputOption::NoOutput)), "No No No No No No");
    // A stored value of 2 gives the same six flags as AllGraphs when no option is set on the
    // writer.
    TApplicationSettings::GetSingleton().HKCUSetInt(QStringLiteral("OutputOption"), 2);
    EXPECT_EQ(flags(write(std::nullopt)), "Yes Yes Yes Yes Yes Yes");
}

}  // namespace

// A name may not start with a keyword of the input file (it is refused at
// save): every keyword the writer puts on a line of a value is known as one.
TEST(InputFileKeywords, EveryKeywordOfTheWrittenFilesIsKnownToTheNameRule)
{
    // Only the reference files are read; nothing is written in this test.
    const QStringList files = QDir(QStringLiteral(KAVELO_GOLDEN_DIR)).entryList({QStringLiteral("*.txw")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    int keywords = 0;
    for (const QString& name : files) {
        // Rows between a "table" line and "end_table" hold data, not keywords, and are skipped.
        bool inTable = false;
        // Splitting on LF leaves each CR at the line's end, where trimmed() removes it.
        for (const QString& raw : QString::fromLatin1(ReadText(QStringLiteral(KAVELO_GOLDEN_DIR "/") + name)).split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('*'))) continue;
            // Only the words before "!" count; the rest of the line is the model's comment.
            const QStringList words = line.section(QLatin1Char('!'), 0, 0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.isEmpty()) continue;
            if (words.first().compare(QStringLiteral("table"), Qt::CaseInsensitive) == 0) inTable = true;
            if (words.first().compare(QStringLiteral("end_table"), Qt::CaseInsensitive) == 0) inTable = false;
            // A keyword line needs at least a value and a keyword before its "!" comment.
            if (inTable || words.size() < 2 || !line.contains(QLatin1Char('!'))) continue;
            // the keyword follows the value, its unit follows the keyword
            const QString keyword = words.last().startsWith(QLatin1Char('(')) ? words.at(words.size() - 2) : words.last();
            EXPECT_TRUE(IsInputFileKeyword(keyword)) << name.toStdString() << ": " << line.toStdString();
            ++keywords;
        }
    }
    // More than 100 keyword lines must be found, so a scan that skips every line cannot pass.
    EXPECT_GT(keywords, 100);
}
