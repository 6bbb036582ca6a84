/*
 * Drives the runs window TfrmRuns of the example project through its actions, grid, fields and
 * dialogs, and checks what it shows, what it stores in the database and which files it leaves in
 * the run folder. RunsWindowTest builds a fresh window at each Open and watches both its proxy and
 * source models with QAbstractItemModelTester in fatal mode. It answers the calculation options
 * itself unless told to let the dialog ask. Expected dialogs are queued on FDialogs with a part of
 * their text and, for questions, the button to press; TearDown verifies them once the window is
 * gone. RowOf turns run identifiers into 1-based grid rows, while Stored and StoredSelected read a
 * run back from the database to compare the screen with what was saved.
 */
#include "WriterFixture.h"

#include "RecordingViewer.h"
#include "SpecialEnvUtils.h"
#include "TApplicationSettings.h"
#include "TCalculationProgress.h"
#include "TDateField.h"
#include "TModel.h"
#include "TRunFiles.h"
#include "TWorkLock.h"
#include "TfrmApplicationSchemes.h"
#include "TfrmCompareGraphs.h"
#include "TfrmCompareInputs.h"
#include "TfrmGraph01.h"
#include "TfrmExecuteOptions.h"
#include "TfrmFindInGrid.h"
#include "TfrmGraphBook.h"
#include "TfrmGraphsPredefinedKAVELO.h"
#include "TfrmInitialConcentrations.h"
#include "TfrmRuns.h"
#include "WheelSupport.h"
#include "ui_TfrmExecuteOptions.h"
#include "ui_TfrmGraphsPredefinedKAVELO.h"
#include "ui_TfrmRuns.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

using namespace writertest;

namespace {

// kProject is the project the window opens on; the new-run test checks a saved run gets this
// PROJECTID. The column numbers index the grid model, and the header test pins 1 to Selected, 4 to
// Results and 5 to SubstanceCode.
constexpr int kProject = 3;
constexpr int kSelectedColumn = 1;
constexpr int kResultsColumn = 4;
constexpr int kSubstanceColumn = 5;
// A substance GUID the tests write into RUNS.SUBSTANCEGUID where no substance is to be found: the
// grid then shows "<unknown substance>" and a calculation reports "Substance not found" with it.
const char* const kUnknown = "{00000000-0000-0000-0000-000000000000}";

// The runs window of the example project over the stand-in plug-in, with a
// model program beside the program and every dialog scripted.
class RunsWindowTest : public WriterTest {
public:
    void SetUp() override
    {
        // The base fixture comes first. The find-in-grid singleton is created for each test and
        // destroyed in TearDown, so no test sees another's.
        WriterTest::SetUp();
        TfrmFindInGrid::CreateSingleton(".UK");
    }
    void TearDown() override
    {
        // The model testers go before the window because they watch models the window holds.
        // FDialogs.Verify runs after the window is destroyed, so dialogs raised while it goes must
        // be expected as well. The singleton and the base fixture are torn down last, in the
        // reverse order of SetUp.
        FTester.reset();
        FSourceTester.reset();
        FWindow.reset();
        FDialogs.Verify();
        TfrmFindInGrid::DestroySingleton();
        WriterTest::TearDown();
    }
    void UseModel(const QString& aProgram)
    {
        // Links the given model program to the path TModel reads it from, and the KAVELO_MET_ROOT
        // folder to PELKA under the drive root. QFile::link fails when the link already exists, so
        // a test calls this once, before Open.
        ASSERT_TRUE(QFile::link(aProgram, TModel::ModelProgramPath()));
        ASSERT_TRUE(
            QFile::link(QStringLiteral(KAVELO_MET_ROOT), TApplicationSettings::GetSingleton().DriveRoot() + QStringLiteral("PELKA")));
    }
    // With aCores 0 the run options dialog asks.
    TfrmRuns& Open(int aCores = 2, bool aExecute = true)
    {
        // Each call builds a new window on kProject and replaces the one held. With
        // FailureReportingMode::Fatal, any inconsistency in the grid's models stops the test at
        // once. A positive aCores installs an options source that sets the cores and Execute and
        // returns true, so no options dialog appears. With aCores 0 the window keeps its own
        // source, which shows TfrmExecuteOptions.
        FWindow = std::make_unique<TfrmRuns>(&DB(), kProject);
        FTester =
            std::make_unique<QAbstractItemModelTester>(FWindow->Connector().Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        FSourceTester = std::make_unique<QAbstractItemModelTester>(FWindow->Connector().SourceModel(),
                                                                   QAbstractItemModelTester::FailureReportingMode::Fatal);
        if (aCores > 0)
            FWindow->SetOptionsSource([aCores, aExecute](int, TCalculationOptions& aOptions) {
                aOptions.Cores = aCores;
                aOptions.Execute = aExecute;
                return true;
            });
        FWindow->show();
        // Open returns only after the statuses checked once the window shows are in, so a test
        // starts on settled Results cells.
        WaitForStatuses();
        return *FWindow;
    }
    // The statuses the window checks off its thread are all shown.
    void WaitForStatuses() { ASSERT_TRUE(QTest::qWaitFor([&] { return !W().CheckingStatuses(); }, 20000)); }
    TfrmRuns& W() { return *FWindow; }
    // The user clicks Calculate; the test's loop runs until the calculation it started ended.
    void Calculate()
    {
        // A refused start, such as nothing ticked or the options cancelled, leaves Calculating()
        // false; returning then avoids waiting for a CalculationEnded that never comes.
        W().actCalculate->trigger();
        if (!W().Calculating()) return;
        // Calculating() was true after the trigger, so the end is still to come and connecting
        // only now cannot miss it; the local loop keeps events flowing while the models run.
        QEventLoop loop;
        QObject::connect(&W(), &TfrmRuns::CalculationEnded, &loop, &QEventLoop::quit);
        loop.exec();
        // The end of a calculation can start new status checks, and the tests read the Results
        // cells right after Calculate returns.
        WaitForStatuses();
    }
    // A grid cell as the user sees it; rows from 1.
    QString Cell(int aRow, int aColumn) { return W().Connector().Model()->Cell(aRow - 1, aColumn); }
    // RowOfItemID counts from 0, so a run missing from the grid gives 0 here, which the delete
    // test relies on.
    int RowOf(int aRunID) { return W().Connector().Model()->RowOfItemID(QString::number(aRunID)) + 1; }
    // The grid's Results cell can differ from the stored status: "Outdated" and "checking…" are
    // shown but never stored.
    QString Results(int aRunID) { return Cell(RowOf(aRunID), kResultsColumn); }
    // Stored and StoredSelected build the run afresh from the database with
    // TCollectionGenerator::GenRun, apart from the window's objects, so they show what a save
    // really wrote.
    static QString Stored(int aRunID) { return TCollectionGenerator::GenRun(aRunID, false)->Item(0)->RUNRESULTS(); }
    static bool StoredSelected(int aRunID) { return TCollectionGenerator::GenRun(aRunID, false)->Item(0)->SELECTED(); }
    QString RunFile(int aRunID, const char* aExtension) const
    {
        // Example: RunFile(3, "err") is RunDir() + "/3.err".
        return RunDir() + QStringLiteral("/%1.%2").arg(aRunID).arg(QString::fromLatin1(aExtension));
    }
    // The names of the run's files, sorted.
    QStringList RunFileNames(int aRunID) const
    {
        QStringList names;
        // TRunFiles::RunFilesIn decides which files belong to the run. The names are sorted so
        // that comparisons do not depend on directory order.
        for (const QString& path : TRunFiles::RunFilesIn(RunDir(), aRunID)) names << QFileInfo(path).fileName();
        names.sort();
        return names;
    }
    // The user double-clicks the run's row.
    void DoubleClick(int aRunID)
    {
        QTableView* grid = W().Grid();
        // Column 2 is the Name column; RowOf counts from 1 and the model from 0.
        const QModelIndex index = grid->model()->index(RowOf(aRunID) - 1, 2);
        // The row is scrolled into view first, since the visual rectangle of a row out of sight
        // lies outside the viewport and the click would miss.
        grid->scrollTo(index);
        const QPoint at = grid->visualRect(index).center();
        // The single click makes the row current before the double click, which toggles the run's
        // Selected tick, as later tests show.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    void SelectOnly(std::initializer_list<int> aRunIDs)
    {
        // Every run is unticked, then each given run is double-clicked once. A duplicate
        // identifier would untick its run again and fail the check below.
        W().actDeselectAllRuns->trigger();
        for (int id : aRunIDs) DoubleClick(id);
        for (int id : aRunIDs) ASSERT_EQ(Cell(RowOf(id), kSelectedColumn), "Yes") << id;
    }
    // Makes the run the current row without touching its tick, unlike DoubleClick.
    void Select(int aRunID) { W().Connector().SelectRowFromItemID(QString::number(aRunID)); }

    // FWindow owns the window; the two testers watch its models and must be reset before it.
    std::unique_ptr<TfrmRuns> FWindow;
    std::unique_ptr<QAbstractItemModelTester> FTester;
    std::unique_ptr<QAbstractItemModelTester> FSourceTester;
};

}  // namespace

TEST_F(RunsWindowTest, ShowsTheRunsOfTheProjectWithTheSubstanceChoice)
{
    // Run 4 gets kUnknown before Open, so the first load already meets a substance it cannot
    // resolve.
    DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET SUBSTANCEGUID='%1' WHERE RUNID=4").arg(kUnknown));
    Open();
    // The example project has 12 runs, and row 1 is run 1 while the grid keeps its opening order.
    EXPECT_EQ(W().Connector().Model()->rowCount(), 12);
    EXPECT_EQ(Cell(1, 0), "1");
    EXPECT_EQ(Cell(1, 2), "D1 ditch drift only");
    EXPECT_EQ(Cell(1, kSubstanceColumn), "Parent-A");
    EXPECT_EQ(Cell(RowOf(4), kSubstanceColumn), "<unknown substance>");
    EXPECT_EQ(Cell(1, kSelectedColumn), "Yes");
    EXPECT_EQ(Cell(2, kSelectedColumn), "");
    EXPECT_TRUE(W().findChild<QGroupBox*>("grpBrowse")->title().contains(" Runs of project Example "));
    const QStringList headers = [&] {
        QStringList h;
        for (int c = 0; c < W().Connector().Model()->columnCount(); ++c)
            h << W().Connector().Model()->headerData(c, Qt::Horizontal).toString();
        return h;
    }();
    EXPECT_EQ(headers.size(), 48);
    EXPECT_EQ(headers.mid(0, 6), (QStringList{"ID", "Selected", "Name", "Description", "Results", "SubstanceCode"}));
    EXPECT_EQ(headers.last(), "LateralFluxes");

    // complete substances first, the incomplete ones after them and marked
    QComboBox* substances = W().Form()->cbxSubstance;
    // Once an item ending in " (incomplete)" has been seen, no complete item may follow. The check
    // after the loop demands at least one incomplete item.
    bool incompleteSeen = false;
    for (int i = 0; i < substances->count(); ++i) {
        const bool incomplete = substances->itemText(i).endsWith(" (incomplete)");
        EXPECT_FALSE(incompleteSeen && !incomplete) << substances->itemText(i).toStdString();
        incompleteSeen = incompleteSeen || incomplete;
    }
    EXPECT_TRUE(incompleteSeen);
    // The current substance is that of run 1, the first row.
    EXPECT_EQ(substances->currentText(), "Parent-A");
}

TEST_F(RunsWindowTest, ThreeSelectedRunsAreCalculatedOnTwoCores)
{
    UseModel(QStringLiteral(KAVELO_MODEL));
    DB().ExecuteDirect(ShortRuns(2));
    Open();
    // Three runs on Open's default of two cores.
    SelectOnly({1, 2, 6});
    // run 2's substance sorbs strongly: the user goes on
    FDialogs.Expect("question", "Koc >= 30.000 L/kg", QStringLiteral("OK")).Expect("information", "Finished all 3 runs.");
    // The question about Koc is answered with OK so the calculation goes on, and the final
    // information counts the three runs.
    Calculate();
    for (int run : {1, 2, 6}) {
        EXPECT_EQ(Results(run), "Available") << run;
        EXPECT_EQ(Stored(run), "Available") << run;
    }
    // Run 3 was not ticked, so its Results cell stays empty.
    EXPECT_EQ(Results(3), "");
    // After the end the Calculate action and the grid are enabled again; while models run both are
    // off, as the cancel test checks.
    EXPECT_TRUE(W().actCalculate->isEnabled());
    EXPECT_TRUE(W().Grid()->isEnabled());
    Select(6);
    // The result field and message memo of the current run follow its new status.
    EXPECT_EQ(W().Form()->edtRunResults->text(), "Available");
    EXPECT_EQ(W().Form()->memErrorMessages->toPlainText(), "Results available.");
}

TEST_F(RunsWindowTest, ARunOfAnUnknownSubstanceEndsWithAnErrorAndTheOthersRunAfterYes)
{
    UseModel(QStringLiteral(KAVELO_MODEL));
    DB().ExecuteDirect(ShortRuns(2));
    // Run 2 gets a substance that cannot be found, and it is one of the three ticked runs.
    DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET SUBSTANCEGUID='%1' WHERE RUNID=2").arg(kUnknown));
    Open();
    SelectOnly({1, 2, 6});
    // Three dialogs in order: the error naming the GUID, the question whether to go on (answered
    // Yes), and the summary. Its lines are separated by "\r" and name each failed run with its
    // cause.
    FDialogs.Expect("error", QStringLiteral("Substance not found: %1").arg(kUnknown))
        .Expect("question", "One or more runs contain an invalid or incomplete substance and cannot run. Continue with the other runs?",
                QStringLiteral("Yes"))
        .Expect("error", QStringLiteral("3 runs: 2 Available, 1 Error (run 2)\rRun 2: Substance not found: %1").arg(kUnknown));
    Calculate();
    EXPECT_EQ(Results(1), "Available");
    EXPECT_EQ(Results(6), "Available");
    EXPECT_EQ(Results(2), "Error");
    // The run's .err file holds the message as Latin-1 text ending in "\r\n", and ReadText
    // compares bytes.
    EXPECT_EQ(ReadText(RunFile(2, "err")), QStringLiteral("Substance not found: %1\r\n").arg(kUnknown).toLatin1());
    Select(2);
    EXPECT_EQ(W().Form()->memErrorMessages->toPlainText().trimmed(), QStringLiteral("Substance not found: %1").arg(kUnknown));
    // the failed run is chosen again on its own
    W().actSelectFailedRuns->trigger();
    // Select failed runs ticks exactly the run in error, unticks the others, and stores the ticks
    // in the database.
    EXPECT_TRUE(StoredSelected(2));
    EXPECT_FALSE(StoredSelected(1));
    EXPECT_FALSE(StoredSelected(6));
}

TEST_F(RunsWindowTest, NoToTheOtherRunsLeavesEveryRunAsItWas)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET SUBSTANCEGUID='%1' WHERE RUNID=2").arg(kUnknown));
    Open();
    // A first calculation of runs 1 and 6 leaves results and files to compare against later.
    SelectOnly({1, 6});
    FDialogs.Expect("information", "Finished all 2 runs.");
    Calculate();
    ASSERT_EQ(Results(1), "Available");
    // Maps each file name in the run folder to its bytes, so equality below means no file was
    // added, removed or rewritten.
    const auto files = [this] {
        QMap<QString, QByteArray> contents;
        for (const QString& name : QDir(RunDir()).entryList(QDir::Files)) contents.insert(name, ReadText(RunDir() + "/" + name));
        return contents;
    };
    const QMap<QString, QByteArray> before = files();

    // Run 2, whose substance cannot be found, is now ticked with the two calculated runs.
    SelectOnly({1, 2, 6});
    FDialogs.Expect("error", QStringLiteral("Substance not found: %1").arg(kUnknown))
        .Expect("question", "Continue with the other runs?", QStringLiteral("No"));
    // Answering No leaves the folder byte for byte as before. Runs 1 and 6 keep Available, and run
    // 2 gets neither a status nor an .err file.
    Calculate();
    EXPECT_EQ(files(), before);
    for (int run : {1, 6}) {
        EXPECT_EQ(Results(run), "Available") << run;
        EXPECT_EQ(Stored(run), "Available") << run;
    }
    EXPECT_EQ(Stored(2), "");
    EXPECT_FALSE(QFileInfo::exists(RunFile(2, "err")));
}

TEST_F(RunsWindowTest, FailedRunsAreCountedAndNamedWithTheirCauseAtTheEnd)
{
    UseModel(QStringLiteral(KAVELO_MODEL));
    DB().ExecuteDirect(ShortRuns(2));
    // the drainage and run-off runs find no entry files
    Open();
    // Runs 4 and 5 fail, while run 1 succeeds.
    SelectOnly({1, 4, 5});
    // Only the start of the summary is fixed here; the causes are checked line by line below.
    FDialogs.Expect("error", "3 runs: 1 Available, 2 Error (runs 4, 5)\rRun 4: ");
    Calculate();
    ASSERT_FALSE(FDialogs.Log.isEmpty());
    // Split on "\r", the summary is a heading plus one line per failed run, 3 lines in all.
    const QStringList lines = FDialogs.Log.last().split(QLatin1Char('\r'));
    ASSERT_EQ(lines.size(), 3) << FDialogs.Log.last().toStdString();
    for (int i : {1, 2}) {
        const int run = i == 1 ? 4 : 5;
        EXPECT_EQ(Results(run), "Error") << run;
        // the model's first error below the comment lines of its error file
        const QString prefix = QStringLiteral("Run %1: ").arg(run);
        ASSERT_TRUE(lines.at(i).startsWith(prefix)) << lines.at(i).toStdString();
        // The cause is the rest of the line after "Run N: ". It must name the run's entry file and
        // also appear in the run's .err file.
        const QString cause = lines.at(i).mid(prefix.size());
        EXPECT_TRUE(cause.startsWith("Error in ")) << cause.toStdString();
        EXPECT_TRUE(cause.contains(run == 4 ? "D3_maize.m2t" : "R1_maize.p2t")) << cause.toStdString();
        EXPECT_TRUE(QString::fromLatin1(ReadText(RunFile(run, "err"))).contains(cause)) << run;
    }
    EXPECT_EQ(Results(1), "Available");
}

TEST_F(RunsWindowTest, TheWheelOverAFieldScrollsThePageAndChangesNothingUntilTheFieldHasTheFocus)
{
    Open();
    Select(1);
    // At 420 pixels high the run's page is taller than the window, as the assertion below checks,
    // so the page can scroll.
    W().resize(900, 420);
    // The focus goes to the grid, so none of the combo boxes has it when the wheel turns over
    // them.
    QApplication::setActiveWindow(&W());
    W().Grid()->setFocus();
    QScrollBar* bar = W().findChild<QScrollArea*>("scrPanels")->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the page of a run is taller than the window";
    for (const char* name : {"cbxLocation", "cbxSubstance", "cbxApplicationScheme"}) {
        QComboBox* combo = W().findChild<QComboBox*>(name);
        ASSERT_NE(combo, nullptr) << name;
        ASSERT_GT(combo->count(), 1) << name;
        const QString before = combo->currentText();
        // Starting each combo box at scroll position 0 makes any scroll show as a value above 0.
        bar->setValue(0);
        // TurnWheel turns the wheel once over the combo box.
        TurnWheel(combo, -1);
        EXPECT_EQ(combo->currentText(), before) << name;
        EXPECT_FALSE(combo->hasFocus()) << name;
        EXPECT_FALSE(W().HasUnsavedRow()) << name;
        EXPECT_GT(bar->value(), 0) << name << ": the page scrolls instead";
    }
    // clicked into, the field takes the wheel as always
    QComboBox* location = W().findChild<QComboBox*>("cbxLocation");
    // The index before the turn; it must change once the field has the focus.
    const int index = location->currentIndex();
    location->setFocus();
    // The direction is chosen so the index can move: -1 while an item follows the current one,
    // otherwise 1.
    TurnWheel(location, location->currentIndex() + 1 < location->count() ? -1 : 1);
    EXPECT_NE(location->currentIndex(), index);
    // The changed location leaves the run unsaved, so the test cancels it with Yes to leave
    // nothing pending.
    EXPECT_TRUE(W().HasUnsavedRow());
    FDialogs.Expect("question", "Do you want to cancel the changes", "Yes");
    W().actCancel->trigger();
}

TEST_F(RunsWindowTest, ASaveRefusesAnEntryModelWithoutItsFileAndWarnsAboutIgnoredEntries)
{
    Open();
    Select(4);  // a drainage run
    QLineEdit* file = W().findChild<QLineEdit*>("edtLatEntryFile");
    // Run 4 holds D3_maize.m2t as its entry file.
    ASSERT_EQ(file->text(), "D3_maize.m2t");
    file->clear();
    // The field is emptied and a space typed, so the change arrives as a key press. A lone space
    // counts as an empty name, and the save must refuse it.
    QTest::keyClick(file, Qt::Key_Space);
    FDialogs.Expect("error", "File name cannot be empty: Model MACRO reads the drainage entries from it (tab Entries)");
    W().actSave->trigger();
    // The refused save leaves the stored file name as it was.
    EXPECT_EQ(TCollectionGenerator::GenRun(4, false)->Item(0)->LATENTRYFILE(), "D3_maize.m2t");
    FDialogs.Expect("question", "Do you want to cancel the changes", "Yes");
    W().actCancel->trigger();

    // drainage entries with a drift-only model: saved, and the user hears they are ignored
    QComboBox* model = W().findChild<QComboBox*>("cbxLateralEntryModel");
    // With DriftOnly the drainage entries are kept but ignored, so the save goes through after a
    // warning rather than an error.
    model->setCurrentIndex(model->findText("DriftOnly"));
    FDialogs.Expect("warning",
                    "Type Drainage: its entries are ignored, Model DriftOnly calculates spray drift entries only (tab Entries).");
    W().actSave->trigger();
    EXPECT_EQ(TCollectionGenerator::GenRun(4, false)->Item(0)->OPTLATENTRYMODEL(), 4);
}

TEST_F(RunsWindowTest, ARunADeadCalculationLeftPreparedIsSettledAtTheNextCalculate)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    Open();
    // left by a program that was killed while run 3's model ran
    ASSERT_TRUE(QDir().mkpath(RunDir()));
    // A model lock, an input file and an output file of run 3, as a killed program leaves them,
    // together with the stored status Prepared set next.
    for (const char* file : {"3.txw", "3.lck", "3_Hydrology.csv"}) WriteText(RunDir() + "/" + file, "x");
    DB().ExecuteDirect("UPDATE RUNS SET RUNRESULTS='Prepared' WHERE RUNID=3");
    SelectOnly({1});
    FDialogs.Expect("information", "Finished the run.");
    // Only run 1 is ticked, yet the same calculation settles the stale run 3.
    Calculate();
    EXPECT_EQ(Results(1), "Available");
    EXPECT_EQ(Results(3), "Error");
    // The lock and output are removed and an .err file is added, while the input file stays.
    EXPECT_EQ(RunFileNames(3), (QStringList{"3.err", "3.txw"}));
    Select(3);
    EXPECT_THAT(W().Form()->memErrorMessages->toPlainText().toStdString(),
                ::testing::HasSubstr("the calculation ended before the model finished"));
}

// Input files alone: no model starts, so a run's old results stay and say what they are.
TEST_F(RunsWindowTest, GenerateOnlyWritesTheInputsAndKeepsOldResults)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    // Execute is false, so only input files are written.
    Open(2, false);
    SelectOnly({1, 6});
    ASSERT_TRUE(QDir().mkpath(RunDir()));
    // An old summary file for run 1 that must survive.
    WriteText(RunFile(1, "sum"), "an old result");
    FDialogs.Expect("information", "Finished all 2 runs.");
    Calculate();
    EXPECT_EQ(Results(1), "Available");
    // Run 6 had no results and gets none from input files alone.
    EXPECT_EQ(Results(6), "");
    for (int run : {1, 6}) {
        EXPECT_TRUE(QFileInfo::exists(RunFile(run, "txw"))) << run;
        // No .times file shows that no model ran.
        EXPECT_FALSE(QFileInfo::exists(RunFile(run, "times"))) << run;
    }
    // The old summary stays byte for byte, and run 1 still shows Available from it.
    EXPECT_EQ(ReadText(RunFile(1, "sum")), "an old result");
}

TEST_F(RunsWindowTest, TheWindowGoingWhileItsModelsRunEndsThemWithoutCallingBackIntoIt)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    // With these settings of the KAVELO_FAKEMODEL program, run 1 finishes while runs 2 and 3 are
    // still busy, the moment the loop waits for.
    TScopedEnvVariable slow(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("60000"));
    TScopedEnvVariable quick(QStringLiteral("KAVELO_FAKE_MS_1"), QStringLiteral("10"));
    Open();
    SelectOnly({1, 2, 3});
    FDialogs.Expect("question", "Koc >= 30.000 L/kg", QStringLiteral("OK"));
    QEventLoop loop;
    // The calculation object exists only once CalculationStarted is emitted, so the Progress
    // connection is made inside that slot. The arguments are the finished and busy counts; the
    // third is unused here.
    QObject::connect(&W(), &TfrmRuns::CalculationStarted, &W(), [&](TCalculation* aCalculation) {
        QObject::connect(aCalculation, &TCalculation::Progress, &loop, [&](int aFinished, int aBusy, int) {
            // One run done and two busy is the point at which the window is destroyed.
            if (aFinished == 1 && aBusy == 2) loop.quit();
        });
    });
    W().actCalculate->trigger();
    ASSERT_TRUE(W().Calculating());
    // This loop returns at that progress point, not at the end of the calculation.
    loop.exec();
    // as when the program quits: the calculation goes with its window
    FWindow.reset();
    // Run 1's status was stored before the window went; runs 2 and 3 were ended without a status
    // being stored.
    EXPECT_EQ(Stored(1), "Available");
    for (int run : {2, 3}) EXPECT_EQ(Stored(run), "") << run;
}

// Calculate with no run ticked says so before anything else (no options, no calculation).
TEST_F(RunsWindowTest, CalculateWithNothingTickedSaysSoFirst)
{
    bool asked = false;
    Open();
    // The source records whether it was asked: "return asked = true" sets the flag and returns
    // true.
    FWindow->SetOptionsSource([&asked](int, TCalculationOptions&) { return asked = true; });
    W().actDeselectAllRuns->trigger();
    FDialogs.Expect("information", "No run is ticked in the Selected column: tick the runs to calculate.");
    // The information comes first and the source is never called, so no options are asked and no
    // calculation starts.
    W().actCalculate->trigger();
    EXPECT_FALSE(W().Calculating());
    EXPECT_FALSE(asked);
}

TEST_F(RunsWindowTest, AStatusTheDatabaseRefusesMidCalculationLeavesTheWindowUpAndTheRunError)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    // as a full disk would: the result of run 6 cannot be stored
    DB().ExecuteDirect(QStringLiteral("CREATE EXCEPTION E_STATUS_REFUSED 'the disk is full'"));
    // The trigger refuses only the change of run 6 to Available, so the later change to Error is
    // stored.
    DB().ExecuteDirect(
        QStringLiteral("CREATE TRIGGER T_REFUSE_STATUS FOR RUNS BEFORE UPDATE AS BEGIN "
                       "IF (NEW.RUNID = 6 AND NEW.RUNRESULTS = 'Available') THEN EXCEPTION E_STATUS_REFUSED; END"));
    Open();
    SelectOnly({1, 6});
    // The cause in the summary quotes the refused status; the database's own message appears in
    // the run's memo below.
    FDialogs.Expect("error", "2 runs: 1 Available, 1 Error (run 6)\rRun 6: the status \"Available\" could not be saved: ");
    Calculate();
    // The refusal ends the calculation normally: the window stays usable and Calculate is enabled
    // again.
    EXPECT_FALSE(W().Calculating());
    EXPECT_EQ(Results(1), "Available");
    EXPECT_EQ(Results(6), "Error");
    EXPECT_EQ(Stored(6), "Error");
    EXPECT_TRUE(W().actCalculate->isEnabled());
    Select(6);
    EXPECT_THAT(W().Form()->memErrorMessages->toPlainText().toStdString(), ::testing::HasSubstr("the disk is full"));
}

TEST_F(RunsWindowTest, ACancelEndsTheRunningModelsAndKeepsTheFinishedRuns)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    TScopedEnvVariable slow(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("60000"));
    TScopedEnvVariable quick(QStringLiteral("KAVELO_FAKE_MS_1"), QStringLiteral("10"));
    // With these settings run 1 ends quickly, while the others would run long.
    TScopedEnvVariable partial(QStringLiteral("KAVELO_FAKE_PARTIAL"), QStringLiteral("1"));
    Open();
    // Six runs on two cores, so runs 4 to 6 are still waiting when runs 2 and 3 are busy.
    SelectOnly({1, 2, 3, 4, 5, 6});
    FDialogs.Expect("question", "Koc >= 30.000 L/kg", QStringLiteral("OK"));
    // Filled at the moment of cancelling and checked once Calculate returns.
    bool disabledWhileRunning = false;
    QStringList shownWhileRunning;
    QObject::connect(&W(), &TfrmRuns::CalculationStarted, &W(), [&](TCalculation* aCalculation) {
        QObject::connect(aCalculation, &TCalculation::Progress, &W(), [&, aCalculation](int aFinished, int aBusy, int) {
            // Progress can still arrive after the cancel was requested; CancelRequested keeps the
            // slot from closing and cancelling a second time.
            if (aFinished == 1 && aBusy == 2 && !aCalculation->CancelRequested()) {
                // The Calculate action, the Projects action and the grid must all be off while
                // models run.
                disabledWhileRunning = !W().actCalculate->isEnabled() && !W().actProjects->isEnabled() && !W().Grid()->isEnabled();
                // The results of run 1 (ended) and run 4 (waiting), with the progress bar text at
                // that moment.
                shownWhileRunning = QStringList{Results(1), Results(4), W().Progress()->Bar()->text()};
                // the window is not closed while the models run
                W().close();
                // close() is refused while models run, so the window and its progress stay
                // visible.
                EXPECT_TRUE(W().isVisible());
                EXPECT_TRUE(W().Progress()->isVisible());
                // asked first, and told afterwards what the stop cost
                FDialogs
                    .Expect("question", "Stop the calculation? Finished runs keep their results. (confirmation, default No)",
                            QStringLiteral("Yes"))
                    .Expect("information",
                            "The calculation was cancelled. Stopped without a result: runs 2, 3. Not started, earlier results kept: runs 4, 5, 6. Kept with their status: run 1.");
                // The cancel is clicked from inside the progress slot, and the confirmation and
                // the final information queued just before answer it.
                W().Progress()->CancelButton()->click();
            }
        });
    });
    Calculate();
    EXPECT_TRUE(disabledWhileRunning);
    // each status change showed in its row at once: run 1 ended, run 4 waited
    EXPECT_EQ(shownWhileRunning, (QStringList{"Available", "Prepared", "1 of 6 runs finished"}));
    // The progress is hidden once the calculation ended.
    EXPECT_FALSE(W().Progress()->isVisible());
    EXPECT_EQ(Results(1), "Available");
    // no lock and no partial output of a stopped model is left to be read as a result
    EXPECT_TRUE(QDir(RunDir()).entryList({"*.lck"}, QDir::Files).isEmpty());
    // the runs whose model never started have their new input and nothing else of this calculation
    for (int run = 2; run <= 6; ++run) {
        // A started model leaves outputs, a checksum and its input. The names are in sorted order,
        // as RunFileNames returns them.
        const QStringList started{QStringLiteral("%1.outputs").arg(run), QStringLiteral("%1.sha256").arg(run), QStringLiteral("%1.txw").arg(run)};
        // Runs 2 and 3 had started; runs 4 to 6 only got their input file.
        EXPECT_EQ(RunFileNames(run), run <= 3 ? started : QStringList{QStringLiteral("%1.txw").arg(run)}) << run;
        // None of the stopped or waiting runs shows a status.
        EXPECT_EQ(Results(run), "") << run;
    }
    EXPECT_TRUE(W().actCalculate->isEnabled());
}

TEST_F(RunsWindowTest, AChangedSubstanceInvalidatesAvailableResultsOnce)
{
    // Runs 1 and 3 have results and run 2 none, and each run with results gets a summary file.
    DB().ExecuteDirect("UPDATE RUNS SET RUNRESULTS='Available' WHERE RUNID IN (1, 3)");
    ASSERT_TRUE(QDir().mkpath(RunDir()));
    for (int run : {1, 3}) WriteText(RunFile(run, "sum"), "a result");
    Open();
    Select(1);
    // the user changes Parent-A in the plug-in's window: its checksum is no longer the stored one
    QString edited;
    // The substance editor is replaced: it records the GUID it was opened on and stores another
    // checksum for runs 1 to 3, so the stored checksum no longer matches, as after an edit of the
    // substance.
    W().SetSubstanceEditor([&](const QString& aGUID) {
        edited = aGUID;
        DB().ExecuteDirect("UPDATE RUNS SET SUBSTANCECHECKSUM='before the edit' WHERE RUNID IN (1, 2, 3)");
    });
    // Only the runs with results, 1 and 3, are listed, each on a line after "\n\r"; run 2 is not.
    FDialogs.Expect("warning",
                    "The substance of the next runs is changed; the results are invalidated:\n\r\n\r"
                    "- project Example, Run D1 ditch drift only, Substance Parent-A\n\r"
                    "- project Example, Run R1 stream drift only, Substance Parent-A");
    W().actSubstance->trigger();
    EXPECT_EQ(edited, kParentA);
    // Exactly one dialog so far: the warning.
    EXPECT_EQ(FDialogs.Log.size(), 1);
    EXPECT_EQ(Results(1), "Invalid");
    EXPECT_EQ(Results(3), "Invalid");
    // Run 2 had nothing to invalidate.
    EXPECT_EQ(Results(2), "");
    // nothing changed since: nothing said, and a refresh keeps "Invalid"
    W().SetSubstanceEditor([](const QString&) {});
    // An editor that changes nothing: the runs are Invalid already, so no second warning is due.
    W().actSubstance->trigger();
    // Refresh must keep "Invalid" although the summary files are there, as the refresh table below
    // also shows.
    W().Refresh();
    EXPECT_EQ(Results(1), "Invalid");
    EXPECT_EQ(FDialogs.Log.size(), 1);
}

TEST_F(RunsWindowTest, ALockedRunKeepsItsTimeStepsAndOutputChoicesAdjustable)
{
    // TIMSTPWAT 600 gives a known time step to change to 900.
    DB().ExecuteDirect("UPDATE RUNS SET LOCKED='YES', TIMSTPWAT=600 WHERE RUNID=1");
    Open();
    Select(1);
    Ui::TfrmRuns& f = *W().Form();
    // The locked run's name and substance are fixed, while its time step and output choices stay
    // editable.
    EXPECT_TRUE(W().findChild<QLineEdit*>("edtRunsCaption")->isReadOnly());
    EXPECT_FALSE(f.cbxSubstance->isEnabled());
    EXPECT_FALSE(f.edtTimStpWat->isReadOnly());
    EXPECT_TRUE(f.chkMassBalSediment->isEnabled());
    f.edtTimStpWat->setText("900");
    f.chkMassBalSediment->setChecked(true);
    EXPECT_TRUE(W().actSave->isEnabled());
    // The save keeps the run locked.
    W().actSave->trigger();
    auto run = TCollectionGenerator::GenRun(1, false);
    EXPECT_EQ(run->Item(0)->TIMSTPWAT(), 900);
    EXPECT_TRUE(run->Item(0)->MASSBALSEDIMENT());
    EXPECT_TRUE(run->Item(0)->LOCKED());

    // the second target layer: its depth and the layer choice follow the tick
    ASSERT_FALSE(f.chkOptThicknessSedimentOutput2->isChecked());
    EXPECT_TRUE(f.edtThicknessSedimentOutput2->isReadOnly());
    EXPECT_FALSE(f.cbxTargetLayer->isEnabled());
    // Ticking enables the depth and the layer choice. Unticking makes the depth read-only again
    // and sets the layer back to index 0.
    f.chkOptThicknessSedimentOutput2->setChecked(true);
    EXPECT_FALSE(f.edtThicknessSedimentOutput2->isReadOnly());
    EXPECT_TRUE(f.cbxTargetLayer->isEnabled());
    f.cbxTargetLayer->setCurrentIndex(f.cbxTargetLayer->count() - 1);
    f.chkOptThicknessSedimentOutput2->setChecked(false);
    EXPECT_TRUE(f.edtThicknessSedimentOutput2->isReadOnly());
    EXPECT_EQ(f.cbxTargetLayer->currentIndex(), 0);
    // The unsaved tick changes are cancelled before the double click.
    FDialogs.Expect("question", "Do you want to cancel the changes to this item of Runs?", QStringLiteral("Yes"));
    W().actCancel->trigger();

    // a locked run is selected for a calculation like any other
    const bool selected = StoredSelected(1);
    // Locking does not stop the tick from toggling.
    DoubleClick(1);
    EXPECT_EQ(StoredSelected(1), !selected);
}

TEST_F(RunsWindowTest, TheCorrectionFactorsButtonOfALockedRunNeedsAStandardStream)
{
    struct Case {
        int Run;
        const char* Locked;
        bool Enabled;
    };
    // run 1 lies at a ditch, run 3 at a stream
    const Case cases[] = {{1, "NO", true}, {1, "YES", false}, {3, "YES", true}};
    // The cases share one database, so the second sets run 1 locked on top of the first. Each case
    // opens its own window and drops it at the end. Unlocked, the button is enabled even at a
    // ditch.
    for (const Case& c : cases) {
        DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET LOCKED='%1' WHERE RUNID=%2").arg(c.Locked).arg(c.Run));
        Open();
        Select(c.Run);
        EXPECT_EQ(W().findChild<QPushButton*>("btnCF")->isEnabled(), c.Enabled) << c.Run << " locked " << c.Locked;
        FWindow.reset();
    }
}

TEST_F(RunsWindowTest, SelectingDeletingOutputsAndTheCloseQuestion)
{
    Open();
    // Select all ticks every one of the 12 runs.
    W().actSelectAllRuns->trigger();
    for (int run = 1; run <= 12; ++run) EXPECT_EQ(Cell(RowOf(run), kSelectedColumn), "Yes") << run;
    // A double click unticks run 3 and stores that at once.
    DoubleClick(3);
    EXPECT_FALSE(StoredSelected(3));
    EXPECT_EQ(Cell(RowOf(3), kSelectedColumn), "");

    ASSERT_TRUE(QDir().mkpath(RunDir()));
    // run 1: its model outputs, its comma-separated files and a lock a killed model left, 2,400 bytes
    for (const char* file : {"1.sum", "1.err", "1.txw", "1_Hydrology.csv", "1_ConcentrationsTgt_p.csv", "1.lck"})
        WriteText(RunDir() + "/" + file, QByteArray(400, 'x'));
    // Files of runs 10 and 3 that must survive run 1's delete: 10.sum starts with "1" but belongs
    // to another run.
    WriteText(RunDir() + "/10.sum", QByteArray(500, 'x'));
    WriteText(RunDir() + "/3.sum", "x");
    // Run 1 is marked Invalid; after the delete its status is cleared.
    DB().ExecuteDirect("UPDATE RUNS SET RUNRESULTS='Invalid' WHERE RUNID=1");
    W().actDeselectAllRuns->trigger();
    DoubleClick(1);
    // The question names the run, its caption and the size of its six files, 2,400 bytes shown as
    // 2 KB, and defaults to No.
    FDialogs.Expect("question", "Delete the results of run 1 \"D1 ditch drift only\" (2 KB)? (confirmation, default No)", QStringLiteral("No"));
    W().actDeleteOutput->trigger();
    // No keeps all six files.
    EXPECT_EQ(RunFileNames(1).size(), 6) << "deleted without a Yes";
    FDialogs.Expect("question", "Delete the results of run 1 \"D1 ditch drift only\" (2 KB)?", QStringLiteral("Yes"));
    W().actDeleteOutput->trigger();
    // Yes removes the six and leaves the other runs' files.
    EXPECT_EQ(QDir(RunDir()).entryList(QDir::Files), (QStringList{"10.sum", "3.sum"}));
    // After the delete the statuses are read from the folder again, which gives run 3 Available
    // from its 3.sum.
    WaitForStatuses();
    EXPECT_EQ(Results(1), "");
    EXPECT_EQ(Stored(1), "");
    EXPECT_EQ(Results(3), "Available");  // the refresh read the files
    // A second delete finds nothing of run 1 and says so.
    FDialogs.Expect("information", "Run 1 has no output to delete.");
    W().actDeleteOutput->trigger();
    // nothing ticked: the highlighted run
    W().actDeselectAllRuns->trigger();
    // With no tick, the output of the current run 10 is the one deleted.
    Select(10);
    FDialogs.Expect("question", "Delete the results of run 10 \"", QStringLiteral("Yes"));
    W().actDeleteOutput->trigger();
    EXPECT_EQ(QDir(RunDir()).entryList(QDir::Files), (QStringList{"3.sum"}));
    // Run 10 stays unticked.
    EXPECT_FALSE(StoredSelected(10));

    // Exit asks first and defaults to No.
    FDialogs.Expect("question", "Do you want to close the application ? (confirmation, default No)", QStringLiteral("No"));
    W().actExit->trigger();
    EXPECT_TRUE(W().isVisible());
    FDialogs.Expect("question", "Do you want to close the application ?", QStringLiteral("Yes"));
    W().actExit->trigger();
    EXPECT_FALSE(W().isVisible());
    // GotoProjects is false after Exit and true after the Projects action closed the window.
    EXPECT_FALSE(W().GotoProjects());

    // A new window, since Exit closed the first one.
    Open();
    W().actProjects->trigger();
    EXPECT_FALSE(W().isVisible());
    EXPECT_TRUE(W().GotoProjects());
}

TEST_F(RunsWindowTest, ACopiedRunTakesItsDetailsAndADeleteAsksAboutThem)
{
    Open();
    Select(6);
    // The detail rows of run 6's initial sediment contents are counted first, because the copy
    // must carry as many.
    TdcINITIALCONCSEDIMENT* sourceContents = static_cast<TdciRUNS*>(W().Connector().SelectedObject())->INITIALCONCSEDIMENT();
    sourceContents->Open(omReplace);
    const int count = sourceContents->Count();
    sourceContents->Close();
    ASSERT_GT(count, 0);
    // The copy is saved at once (isBrowse), with empty results and "_copy" appended to the name.
    W().actCopy->trigger();
    TdciRUNS* copy = static_cast<TdciRUNS*>(W().Connector().SelectedObject());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->CAPTION(), "D6 ditch initial contents_copy");
    EXPECT_EQ(copy->ItemState(), isBrowse);
    EXPECT_EQ(copy->RUNRESULTS(), "");
    TdcINITIALCONCSEDIMENT* contents = copy->INITIALCONCSEDIMENT();
    contents->Open(omReplace);
    EXPECT_EQ(contents->Count(), count);
    contents->Close();

    // Deleting a run with detail rows names their count and table; Cancel keeps the copy as the
    // current object.
    FDialogs.Expect(
        "question",
        QStringLiteral("Deleting this item will also delete %1 item(s) from table InitialConcSediment, do you want to continue ?")
            .arg(count),
        QStringLiteral("Cancel"));
    W().actDelete->trigger();
    EXPECT_EQ(W().Connector().SelectedObject(), copy);
}

TEST_F(RunsWindowTest, ADeletedRunTakesItsFilesAlongAndARunAModelStillWritesStays)
{
    ASSERT_TRUE(QDir().mkpath(RunDir()));
    // 12.txw, 12.sum and 12_Hydrology.csv belong to run 12. 1.txw and 120.sum belong to other runs
    // and must stay.
    for (const char* file : {"12.txw", "12.sum", "12_Hydrology.csv", "1.txw", "120.sum"}) WriteText(RunDir() + "/" + file, "x");
    Open();
    Select(12);
    TWorkLock model;
    // Holding run 12's model lock file, as a running model does, makes the window refuse the
    // delete, and run 12 stays current.
    ASSERT_TRUE(model.TryAcquire(TRunFiles::ModelLockFile(12)));
    FDialogs.Expect("error", "Run 12 is still being calculated by a model process: it cannot be deleted now.");
    W().actDelete->trigger();
    EXPECT_EQ(W().Connector().SelectedItemID(), "12");
    // Once released, the lock no longer stops the delete.
    model.Release();

    FDialogs.Expect("question", "Do you really want to delete this item of Runs ?", "OK");
    W().actDelete->trigger();
    // RowOf gives 0 for a run no longer in the grid.
    EXPECT_EQ(RowOf(12), 0);
    QVariant runs;
    // The run's row is gone from the database, and only its own files are gone from the folder.
    DB().SingleValueFetch(QStringLiteral("COUNT(*)"), QStringLiteral("RUNS"), runs, QStringLiteral("RUNID=12"));
    EXPECT_EQ(runs.toInt(), 0);
    QStringList left = QDir(RunDir()).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{"1.txw", "120.sum"}));
}

TEST_F(RunsWindowTest, TheCorrectionFactorsFollowTheSubstanceAtRefreshAndAfterASave)
{
    // Reads the run's correction factors from the database and sorts them as strings, so the order
    // of the rows does not matter.
    const auto factors = [](int aRunID) {
        auto run = TCollectionGenerator::GenRun(aRunID, false);
        TdcCFMETABOLITEUPSTREAMCATCHMENT* rows = run->Item(0)->CFMETABOLITEUPSTREAMCATCHMENT();
        rows->Open(omReplace);
        QStringList result;
        for (int i = 0; i < rows->Count(); ++i) result << QString::number(rows->Item(i)->CORRECTIONFACTOR());
        std::sort(result.begin(), result.end());
        return result;
    };
    // Run 6 is locked, so the window must leave its factors alone.
    DB().ExecuteDirect("UPDATE RUNS SET LOCKED='YES' WHERE RUNID=6");
    // Before the window opens, run 1 has two factors, run 3 fewer than two and run 6 none.
    ASSERT_EQ(factors(1), (QStringList{"0.5", "1"}));
    ASSERT_LT(factors(3).size(), 2);
    ASSERT_TRUE(factors(6).isEmpty());
    Open();
    // once the runs are on screen
    ASSERT_TRUE(QTest::qWaitFor([&] { return factors(3).size() == 2; }, 10000));
    // The factors are filled after the window shows, not at once, hence the wait of up to 10
    // seconds above. Run 3 then has two factors of 0, and run 1 keeps its own.
    EXPECT_EQ(factors(3), (QStringList{"0", "0"}));
    EXPECT_EQ(factors(1), (QStringList{"0.5", "1"}));
    EXPECT_TRUE(factors(6).isEmpty());  // locked

    // another substance, saved: its water metabolites (none) decide
    Select(1);
    QComboBox* substances = W().Form()->cbxSubstance;
    // Drain-D has no water metabolites, so saving run 1 with it removes its factors and stores
    // Drain-D's checksum.
    substances->setCurrentIndex(substances->findText("Drain-D"));
    W().actSave->trigger();
    EXPECT_EQ(TCollectionGenerator::GenRun(1, false)->Item(0)->SUBSTANCEGUID(), kDrainD);
    EXPECT_EQ(TCollectionGenerator::GenRun(1, false)->Item(0)->SUBSTANCECHECKSUM(), TKORAInterface::GetSubstanceChecksumByGUID(kDrainD));
    EXPECT_TRUE(factors(1).isEmpty());
}

namespace {
// Closes the next modal window once it shows and tells its class and title.
struct TModalSeen {
    // Filled by CloseNextModal once its timer finds the modal window.
    QString ClassName;
    QString Title;
    QWidget* Window = nullptr;
};
void CloseNextModal(TModalSeen& aSeen, const std::function<void(QWidget*)>& aLook = {})
{
    // A zero-time timer queued before the action that opens the modal fires inside that modal's
    // own event loop, where activeModalWidget is the new window. aSeen is captured by reference
    // and must outlive the timer, while aLook is copied.
    QTimer::singleShot(0, [&aSeen, aLook] {
        QWidget* modal = QApplication::activeModalWidget();
        // No modal window was open when the timer fired, so the action opened none.
        if (!modal) {
            ADD_FAILURE() << "no modal window";
            return;
        }
        aSeen.ClassName = QString::fromLatin1(modal->metaObject()->className());
        aSeen.Title = modal->windowTitle();
        if (aLook) aLook(modal);
        // The modal is taken as a QDialog and rejected after aLook has read it, so the action's
        // dialog ends as with Cancel.
        static_cast<QDialog*>(modal)->reject();
    });
}
}  // namespace

TEST_F(RunsWindowTest, TheLocationsEditorOpensOnTheRunsLocationAndTheRunStaysSelected)
{
    Open();
    Select(3);
    TModalSeen seen;
    QString location;
    // The editor is read while it is open: the item it selects must be the run's location.
    CloseNextModal(seen, [&](QWidget* aWindow) { location = static_cast<TEditorWindow*>(aWindow)->Connector().SelectedItemID(); });
    W().actScenarios->trigger();
    EXPECT_EQ(seen.ClassName, "TfrmLocations");
    EXPECT_EQ(location, QString::number(TCollectionGenerator::GenRun(3, false)->Item(0)->LOCATIONID()));
    // After the editor closes, run 3 is still current.
    EXPECT_EQ(W().Connector().SelectedItemID(), "3");
}

TEST_F(RunsWindowTest, TheGraphsOfACalculatedRunOpenForItsWaterBody)
{
    UseModel(QStringLiteral(KAVELO_MODEL));
    DB().ExecuteDirect(ShortRuns(2));
    FWindow = nullptr;
    Open();
    // One core and every graph in the output, so the run produces what the graphs window draws.
    W().SetOptionsSource([](int, TCalculationOptions& aOptions) {
        aOptions.Cores = 1;
        aOptions.OutputOption = TOutputOption::AllGraphs;
        return true;
    });
    SelectOnly({3});
    FDialogs.Expect("information", "Finished the run.");
    Calculate();
    ASSERT_FALSE(Results(3).isEmpty());
    Select(3);
    TModalSeen seen;
    // the default graphs of the run open in one window named after the run
    int windowsBefore = 0, windowsAfter = 0;
    QStringList books;
    // In the predefined graphs dialog, btnGraph is clicked and the visible top-level windows
    // counted before and after. Exactly one more must appear, a graph book titled after the run.
    CloseNextModal(seen, [&](QWidget* aWindow) {
        auto* graphs = qobject_cast<TfrmGraphsPredefinedKAVELO*>(aWindow);
        if (!graphs) return;
        const auto visible = [] {
            int n = 0;
            for (const QWidget* w : QApplication::topLevelWidgets()) n += w->isVisible() ? 1 : 0;
            return n;
        };
        windowsBefore = visible();
        graphs->Form()->btnGraph->click();
        windowsAfter = visible();
        for (const TfrmGraphBook* book : graphs->GraphBooks()) books << book->windowTitle();
    });
    W().actGraphs->trigger();
    EXPECT_EQ(seen.ClassName, "TfrmGraphsPredefinedKAVELO");
    EXPECT_EQ(windowsAfter, windowsBefore + 1);
    const QString caption = TCollectionGenerator::GenRun(3, false)->Item(0)->CAPTION();
    // The title is "Run 3 ", the run's caption, and a fixed suffix.
    EXPECT_EQ(books, QStringList({QStringLiteral("Run 3 %1 - Graphs - FOCUS_KAVELO_6.6.4").arg(caption)}));
}

TEST_F(RunsWindowTest, TheCompareActionsOpenOnTheTickedRunsOrSayWhatToTick)
{
    Open();
    // one ticked run goes with the current one
    SelectOnly({1});
    // One ticked run, 1, and the current run, 3, make the pair to compare.
    Select(3);
    TModalSeen seen;
    QString summary, right;
    // -1 means the folded check never ran.
    qsizetype folded = -1, opened = -1;
    CloseNextModal(seen, [&](QWidget* aWindow) {
        auto* inputs = static_cast<TfrmCompareInputs*>(aWindow);
        summary = inputs->lblSummary()->text();
        right = inputs->grdDifference()->horizontalHeaderItem(TfrmCompareInputs::colRight)->text();
        // a double click on a folded stretch shows its lines
        const QList<TDiffRow> rows = inputs->Rows();
        // Takes the first folded stretch; without one both values stay -1 and the later checks
        // fail. Worked example: a folded row of Count 7 among 40 rows opens into 7 rows, giving
        // 46, and 46 - 7 + 1 = 40, so opened equals folded exactly when the row became its lines.
        const auto at = std::find_if(rows.begin(), rows.end(), [](const TDiffRow& r) { return r.Kind == TDiffKind::Folded; });
        if (at == rows.end()) return;
        folded = rows.size();
        const int count = at->Count;
        // The table's signal is emitted directly, as a double click on that row would; the row
        // index is its distance from the first row.
        emit inputs->grdDifference()->cellDoubleClicked(static_cast<int>(at - rows.begin()), 0);
        opened = inputs->Rows().size() - count + 1;
    });
    W().actCompareInputs->trigger();
    EXPECT_EQ(seen.ClassName, "TfrmCompareInputs");
    EXPECT_TRUE(summary.contains(" lines differ.")) << summary.toStdString();
    // The right side is the current run 3, marked "(now)".
    EXPECT_EQ(right, "Run 3 R1 stream drift only (now)");
    EXPECT_GT(folded, 0);
    EXPECT_EQ(opened, folded);

    // runs never calculated are listed, not drawn
    SelectOnly({1, 3});
    // Runs 1 and 3 have no results here: none is drawn and both are listed as left out.
    int drawn = -1, listed = -1;
    CloseNextModal(seen, [&](QWidget* aWindow) {
        auto* graphs = static_cast<TfrmCompareGraphs*>(aWindow);
        drawn = graphs->Graph()->SeriesCount();
        listed = graphs->lstLeftOut()->count();
    });
    W().actCompareGraphs->trigger();
    EXPECT_EQ(seen.ClassName, "TfrmCompareGraphs");
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(listed, 2);

    // three ticked runs are not two; one ticked run is no chart
    SelectOnly({1, 3, 6});
    // Compare inputs needs exactly two ticks, and compare graphs at least two.
    FDialogs.Expect("information", "Tick the two runs whose input files to compare.");
    W().actCompareInputs->trigger();
    SelectOnly({1});
    FDialogs.Expect("information", "Tick two or more runs to compare their graphs.");
    W().actCompareGraphs->trigger();
}

TEST_F(RunsWindowTest, ANewRunBelongsToTheProjectAndStoresTheChosenSubstance)
{
    Open();
    // Insert adds a new run to the grid and makes it current.
    W().actInsert->trigger();
    Ui::TfrmRuns& f = *W().Form();
    W().findChild<QLineEdit*>("edtRunsCaption")->setText("New run");
    QComboBox* location = W().findChild<QComboBox*>("cbxLocation");
    location->setCurrentIndex(location->findText("D1_Ditch"));
    QComboBox* scheme = W().findChild<QComboBox*>("cbxApplicationScheme");
    scheme->setCurrentIndex(0);
    f.cbxSubstance->setCurrentIndex(f.cbxSubstance->findText("HighKoc-C"));
    // The grid cell follows the chosen substance before any save.
    EXPECT_EQ(Cell(W().Connector().SelectedRowIndex(), kSubstanceColumn), "HighKoc-C");
    // the simulation needs a period
    const QDate end = f.dtpEndDate->date();
    // Equal start and end dates are refused, and the run stays inserted.
    f.dtpEndDate->setDate(f.dtpStartDate->date());
    FDialogs.Expect("error", "Begin date simulation equals end date simulation");
    W().actSave->trigger();
    ASSERT_EQ(static_cast<TdciRUNS*>(W().Connector().SelectedObject())->ItemState(), isInserted);
    // With the old end date restored, the save succeeds.
    f.dtpEndDate->setDate(end);
    W().actSave->trigger();
    auto* run = static_cast<TdciRUNS*>(W().Connector().SelectedObject());
    ASSERT_EQ(run->ItemState(), isBrowse);
    auto stored = TCollectionGenerator::GenRun(static_cast<int>(run->RUNID()), false);
    EXPECT_EQ(stored->Item(0)->PROJECTID(), kProject);
    // The stored checksum is the substance's current one, which is what later lets a changed
    // substance be detected.
    EXPECT_EQ(stored->Item(0)->SUBSTANCECHECKSUM(), TKORAInterface::GetSubstanceChecksumByGUID(stored->Item(0)->SUBSTANCEGUID()));
    EXPECT_EQ(TKORAInterface::GetSubstanceCodeByGUID(stored->Item(0)->SUBSTANCEGUID()), "HighKoc-C");
    // The new identifier appears in the form.
    EXPECT_EQ(W().Form()->edtRunID->text(), QString::number(run->RUNID()));
}

TEST_F(RunsWindowTest, ANewRunGetsThePeriodOfTheProjectsLastRunNoDepositionAndDailyConcentrations)
{
    // one database: each case's changes come on top of the runs the cases before saved
    const struct {
        const char* Name;
        QStringList Before;  // run before the window opens
        QDate Start, End;
    } cases[] = {
        {"the last run's period",
         {"UPDATE RUNS SET STARTDATE='1980-03-01', ENDDATE='1986-06-30' WHERE RUNID=(SELECT MAX(RUNID) FROM RUNS WHERE PROJECTID=3)"},
         QDate(1980, 3, 1),
         QDate(1986, 6, 30)},
        // a run without a period lends none
        {"the last run with a period",
         {"UPDATE RUNS SET STARTDATE='1982-01-01', ENDDATE='1989-12-31' WHERE RUNID=11",
          "UPDATE RUNS SET ENDDATE=STARTDATE WHERE PROJECTID=3 AND RUNID>11"},
         QDate(1982, 1, 1),
         QDate(1989, 12, 31)},
        {"the standard period without runs", {"DELETE FROM RUNS WHERE PROJECTID=3"}, QDate(1975, 1, 1), QDate(1994, 12, 31)},
    };
    // Each case runs its SQL, opens a new window, inserts and saves a run, then drops the window;
    // the saved run belongs to project 3 and joins the next case's data. Case 2 gives run 11 a
    // period and makes every run above 11 period-less, which includes run 12 and the run case 1
    // saved, so run 11 lends its period. Case 3 deletes all of the project's runs, and the
    // standard 1975-1994 period appears.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const QString& sql : c.Before) DB().ExecuteDirect(sql);
        Open();
        W().actInsert->trigger();
        Ui::TfrmRuns& f = *W().Form();
        EXPECT_EQ(f.dtpStartDate->date(), c.Start);
        EXPECT_EQ(f.dtpEndDate->date(), c.End);
        // No deposition by default.
        EXPECT_EQ(W().findChild<QLineEdit*>("edtFraAtmDepCum24h")->text(), "0");
        // daily rows of the concentrations only: a few MB, not hundreds
        EXPECT_TRUE(f.chkConcentrationsTgt->isChecked());
        for (QCheckBox* output : {f.chkMassBalWaterLayer, f.chkMassBalSediment, f.chkDistribution, f.chkHydrology, f.chkLateralFluxes})
            EXPECT_FALSE(output->isChecked()) << output->objectName().toStdString();
        EXPECT_EQ(f.cbxPrintMethod->currentText(), "Day");
        // saved as shown, without a word about the period
        W().findChild<QLineEdit*>("edtRunsCaption")->setText(QString::fromLatin1(c.Name));
        QComboBox* location = W().findChild<QComboBox*>("cbxLocation");
        location->setCurrentIndex(location->findText("D1_Ditch"));
        W().findChild<QComboBox*>("cbxApplicationScheme")->setCurrentIndex(0);
        // The first substance; any will do here.
        f.cbxSubstance->setCurrentIndex(0);
        W().actSave->trigger();
        auto* run = static_cast<TdciRUNS*>(W().Connector().SelectedObject());
        ASSERT_EQ(run->ItemState(), isBrowse);
        auto stored = TCollectionGenerator::GenRun(static_cast<int>(run->RUNID()), false);
        // The period shown is the one stored.
        EXPECT_EQ(stored->Item(0)->Value("STARTDATE").toDateTime().date(), c.Start);
        EXPECT_EQ(stored->Item(0)->Value("ENDDATE").toDateTime().date(), c.End);
        EXPECT_EQ(stored->Item(0)->FRAATMDEPCUM24H(), 0.0);
        EXPECT_TRUE(stored->Item(0)->CONCENTRATIONSTGT());
        EXPECT_FALSE(stored->Item(0)->HYDROLOGY());
        EXPECT_EQ(stored->Item(0)->OPTDELTIMPRN(), 2);
        FWindow.reset();
    }
}

// The offscreen screen (800 x 800) is smaller than the window's controls need, as a laptop at 200 %.
TEST_F(RunsWindowTest, TheWindowFitsTheScreenAndItsPanelsScrollInsteadOfLeavingIt)
{
    Open();
    const QRect screen = W().screen()->availableGeometry();
    // The window's geometry lies within the available area and its minimum size fits, so it is
    // never forced larger than the screen.
    EXPECT_TRUE(screen.contains(W().geometry())) << W().width() << "x" << W().height();
    EXPECT_LE(W().minimumWidth(), screen.width());
    EXPECT_LE(W().minimumHeight(), screen.height());
    auto* panels = W().findChild<QScrollArea*>("scrPanels");
    ASSERT_NE(panels, nullptr);
    // The panels' scroll area, mapped to screen coordinates, lies on the screen too; its content
    // scrolls instead of growing.
    EXPECT_TRUE(screen.contains(QRect(panels->mapToGlobal(QPoint(0, 0)), panels->size())));
}

TEST_F(RunsWindowTest, ATypedSimulationDateReachesTheRunAndAnImpossibleOneIsRefusedNamingTheField)
{
    Open();
    Select(1);
    Ui::TfrmRuns& f = *W().Form();
    // Reads the current object afresh at each call.
    const auto run = [&] { return static_cast<TdciRUNS*>(W().Connector().SelectedObject()); };
    const QDate begin = run()->Value("STARTDATE").toDateTime().date();
    // The digits are typed from the start of the field, and Return commits them.
    const auto type = [&](TDateField* aField, const QString& aDigits) {
        aField->setCursorPosition(0);
        QTest::keyClicks(aField, aDigits);
        QTest::keyClick(aField, Qt::Key_Return);
    };
    // 31-02-1975 is no date: the error names the field, quotes the typed text as day-month-year
    // and says the end date keeps its current text.
    FDialogs.Expect("error",
                    "End date simulation: \"31-02-1975\" is not a date (day-month-year). The date stays " + f.dtpEndDate->text() + ".");
    type(f.dtpEndDate, "31021975");
    // The refused date does not mark the run as edited.
    EXPECT_EQ(run()->ItemState(), isBrowse) << "nothing changed";

    type(f.dtpStartDate, "15031975");
    // The typed date differs from the stored one, so the equality that follows proves a real
    // change.
    EXPECT_NE(begin, QDate(1975, 3, 15));
    EXPECT_EQ(run()->Value("STARTDATE").toDateTime().date(), QDate(1975, 3, 15));
    EXPECT_EQ(run()->ItemState(), isEdited);
}

TEST_F(RunsWindowTest, TheEditorsOfTheRunsSchemeInitialContentsAndCorrectionFactorsOpenOnTheRun)
{
    Open();
    Select(6);
    const QString scheme = QString::number(TCollectionGenerator::GenRun(6, false)->Item(0)->APPLICATIONSCHEMEID());
    struct Case {
        std::function<void()> Trigger;
        const char* Class;
        QString ItemID;
    };
    // Each case opens a modal window from run 6; an empty ItemID is expected for windows the
    // lambda below does not read.
    const Case cases[] = {
        {[&] { W().actApplicationSchemes->trigger(); }, "TfrmApplicationSchemes", scheme},
        {[&] { W().findChild<QToolButton*>("cbxApplicationSchemeLookup")->click(); }, "TfrmApplicationSchemes", scheme},
        {[&] { W().findChild<QPushButton*>("btnInitialContentSediment")->click(); }, "TfrmInitialConcentrations", "6"},
        {[&] { W().actInitialConditions->trigger(); }, "TfrmInitialConcentrations", "6"},
        {[&] { W().findChild<QPushButton*>("btnCF")->click(); }, "TfrmCFMetaboliteUpstreamCatchment", ""},
        {[&] { W().actAbout->trigger(); }, "TfrmAbout", ""},
    };
    for (const Case& c : cases) {
        TModalSeen seen;
        QString itemID;
        CloseNextModal(seen, [&](QWidget* aWindow) {
            // Only the schemes and initial-contents windows report an item, so for the others
            // itemID stays empty.
            if (auto* schemes = qobject_cast<TfrmApplicationSchemes*>(aWindow)) itemID = schemes->Connector().SelectedItemID();
            if (auto* contents = qobject_cast<TfrmInitialConcentrations*>(aWindow)) itemID = contents->ItemID();
        });
        c.Trigger();
        EXPECT_EQ(seen.ClassName, c.Class);
        EXPECT_EQ(itemID, c.ItemID) << c.Class;
        // back on the same run
        EXPECT_EQ(W().Connector().SelectedItemID(), "6") << c.Class;
    }
}

TEST_F(RunsWindowTest, ARefreshTakesTheStatusesFromTheRunFolderButKeepsInvalid)
{
    struct Case {
        int Run;
        const char* Stored;
        const char* Files;
        const char* Shown;
    };
    // The table shows the rules: an .err file wins over a .sum (run 1 Error), and a .wrn with a
    // .sum gives Warning (run 2). A .sum alone gives Available even over a stored Error (run 3).
    // Invalid is kept in spite of an .err (run 4), Prepared without files stays (run 5), and a
    // .wrn alone leaves Available (run 6).
    const Case cases[] = {
        {1, "Available", "err sum", "Error"}, {2, "", "wrn sum", "Warning"},   {3, "Error", "sum", "Available"},
        {4, "Invalid", "err", "Invalid"},     {5, "Prepared", "", "Prepared"}, {6, "Available", "wrn", "Available"},
    };
    ASSERT_TRUE(QDir().mkpath(RunDir()));
    for (const Case& c : cases) {
        DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET RUNRESULTS='%1' WHERE RUNID=%2").arg(c.Stored).arg(c.Run));
        // Files lists extensions separated by spaces; an empty list writes nothing.
        for (const QString& ext : QString::fromLatin1(c.Files).split(' ', Qt::SkipEmptyParts))
            WriteText(RunFile(c.Run, ext.toLatin1().constData()), "x");
    }
    // notes.err lies in the folder but belongs to no run, so it changes no status.
    WriteText(RunDir() + "/notes.err", "not a run's file");
    Open();
    for (const Case& c : cases) {
        EXPECT_EQ(Results(c.Run), c.Shown) << c.Run;
        // The refresh also stores what it shows.
        EXPECT_EQ(Stored(c.Run), c.Shown) << c.Run;
    }
}

TEST_F(RunsWindowTest, ResultsOfChangedInputsShowOutdatedInTheirOwnColourUntilTheyAreCalculatedAgain)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    Open();
    SelectOnly({1, 6});
    FDialogs.Expect("information", "Finished all 2 runs.");
    Calculate();
    ASSERT_EQ(Results(1), "Available");
    ASSERT_EQ(Results(6), "Available");
    // An invalid BackgroundRole value means the default colour.
    const auto background = [&](int aRunID) {
        return W().Connector().Model()->index(RowOf(aRunID) - 1, kResultsColumn).data(Qt::BackgroundRole);
    };
    EXPECT_FALSE(background(1).isValid());

    // the end date changed on the tab Simulation Control and saved
    Ui::TfrmRuns& f = *W().Form();
    Select(1);
    // An end date a month earlier, once saved, makes the inputs differ from those the results were
    // made from.
    f.dtpEndDate->setDate(f.dtpEndDate->date().addDays(-31));
    W().actSave->trigger();
    EXPECT_EQ(Results(1), "Outdated");
    EXPECT_EQ(background(1).value<QColor>(), TfrmRuns::OutdatedColor());
    // Outdated is only shown; the stored status stays Available.
    EXPECT_EQ(Stored(1), "Available");
    EXPECT_EQ(f.edtRunResults->text(), "Outdated");
    // The memo starts with the outdated note and then the run's message.
    EXPECT_TRUE(f.memErrorMessages->toPlainText().startsWith(
        "These results were calculated from other inputs than the run has now: calculate again\nResults available."))
        << f.memErrorMessages->toPlainText().toStdString();
    EXPECT_EQ(Results(6), "Available");

    // a comment is not in the input file
    Select(6);
    // The comment is not part of the input file, so saving it keeps Available.
    f.memComment->setPlainText("checked by hand");
    W().actSave->trigger();
    EXPECT_EQ(Results(6), "Available");
    EXPECT_EQ(f.edtRunResults->text(), "Available");

    // changed elsewhere (the initial contents), seen at the next refresh
    DB().ExecuteDirect("UPDATE INITIALCONCSEDIMENT SET CONCENTRATION=CONCENTRATION*2+0.001 WHERE RUNID=6");
    // The change went straight to the database, so the window learns of it only at the refresh.
    W().actRefresh->trigger();
    // checked off the window thread: known after the refresh
    EXPECT_EQ(Results(6), "checking\u2026");
    // Run 2 has no results, so it shows no check.
    EXPECT_EQ(Results(2), "");
    WaitForStatuses();
    EXPECT_EQ(Results(6), "Outdated");
    // The stored status stays Available here as well.
    EXPECT_EQ(Stored(6), "Available");

    // the locations editor opened from the run's "..." button changes the water layer of run 1's location
    ASSERT_EQ(Results(1), "Outdated");
    // Run 1 is calculated again first, so the next outdating comes only from the location change.
    FDialogs.Expect("information", "Finished the run.");
    SelectOnly({1});
    Calculate();
    ASSERT_EQ(Results(1), "Available");
    Select(1);
    TModalSeen seen;
    // The change is made while the locations editor is open, as an edit there would be, and
    // closing the editor re-checks the statuses.
    CloseNextModal(seen,
                   [&](QWidget*) { DB().ExecuteDirect("UPDATE WATERLAYER SET HEIGHTEXCHPERIM=HEIGHTEXCHPERIM*0.9 WHERE WATERLAYERID=1"); });
    QTest::mouseClick(W().findChild<QToolButton*>("cbxLocationLookup"), Qt::LeftButton);
    EXPECT_EQ(seen.ClassName, "TfrmLocations");
    WaitForStatuses();
    EXPECT_EQ(Results(1), "Outdated");
    EXPECT_EQ(f.edtRunResults->text(), "Outdated");

    // outdated results are failed ones to select
    W().actDeselectAllRuns->trigger();
    W().actSelectFailedRuns->trigger();
    // Select failed ticks the outdated runs 1 and 6 and nothing else.
    for (int run = 1; run <= 12; ++run) EXPECT_EQ(Cell(RowOf(run), kSelectedColumn), run == 1 || run == 6 ? "Yes" : "") << run;
    FDialogs.Expect("information", "Finished all 2 runs.");
    Calculate();
    EXPECT_EQ(Results(1), "Available");
    EXPECT_EQ(Results(6), "Available");
    // Calculated again, run 1 loses the outdated colour.
    EXPECT_FALSE(background(1).isValid());
}

TEST_F(RunsWindowTest, TheRunOptionsDialogDecidesWhetherTheModelRuns)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    // Open(0) lets the options dialog ask.
    Open(0);
    SelectOnly({1, 6});
    // Cancel: nothing is written
    TModalSeen seen;
    // The dialog is rejected, and the cancel writes no file.
    CloseNextModal(seen);
    Calculate();
    EXPECT_EQ(seen.ClassName, "TfrmExecuteOptions");
    EXPECT_FALSE(QFileInfo::exists(RunFile(1, "txw")));
    // only the input files
    QTimer::singleShot(0, [] {
        // Accepts the options dialog with Generate only checked. ASSERT_NE inside the lambda
        // leaves only the lambda.
        auto* dialog = qobject_cast<TfrmExecuteOptions*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->Form()->rbGenerateOnly->setChecked(true);
        dialog->accept();
    });
    FDialogs.Expect("information", "Finished all 2 runs.");
    Calculate();
    EXPECT_TRUE(QFileInfo::exists(RunFile(1, "txw")));
    // The input was written, but no model ran.
    EXPECT_FALSE(QFileInfo::exists(RunFile(1, "times")));
}

// The guide and What's new open; the addendum and the model's web page only where the ini file
// names a page for them, else Help leaves them out.
TEST_F(RunsWindowTest, TheHelpMenuOpensItsDocumentsAndLeavesOutThoseWithoutAPage)
{
    // Collects the pages it is asked to open in Pages.
    TRecordingViewer viewer;
    Open();
    W().SetHTMLViewer(&viewer);
    const TApplicationSettings& settings = TApplicationSettings::GetSingleton();
    // The settings of the tests name no addendum page, so Addendum and the model's web page are
    // hidden.
    ASSERT_TRUE(settings.AddendumURL().isEmpty());
    EXPECT_FALSE(W().actAddendum->isVisible());
    EXPECT_FALSE(W().actModelWebPage->isVisible());
    for (QAction* action : {W().actUserGuide, W().actWhatsNew}) action->trigger();
    EXPECT_EQ(viewer.Pages, (QStringList{settings.HelpManualURL(), settings.ReleaseNotesURL()}));
    // removeDuplicates returns the number it removed, so 0 shows the two actions opened two
    // different pages.
    EXPECT_EQ(viewer.Pages.removeDuplicates(), 0);
}

// Also what the user saw while a page was written: the cursor and the status line.
class TWatchingViewer : public TRecordingViewer {
public:
    // Keeps the status bar so its message can be read at each page.
    explicit TWatchingViewer(const QStatusBar* aStatus) : FStatus(aStatus) {}
    // Besides recording the path, notes whether the override cursor at that moment is the wait
    // cursor and what the status bar says.
    void ViewHTMLFile(const QString& aFilePath) override
    {
        TRecordingViewer::ViewHTMLFile(aFilePath);
        const QCursor* cursor = QApplication::overrideCursor();
        // No override cursor counts as not busy.
        Busy << (cursor && cursor->shape() == Qt::WaitCursor);
        Said << FStatus->currentMessage();
    }
    QList<bool> Busy;
    QStringList Said;

private:
    const QStatusBar* FStatus;
};

TEST_F(RunsWindowTest, TheFilesOfTheSelectedRunOpenAsPages)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    Open();
    TWatchingViewer viewer(W().StatusBar());
    W().SetHTMLViewer(&viewer);
    Select(1);
    // Before any calculation the input file does not exist, and neither does the error file the
    // summary action looks for, so no page opens.
    FDialogs.Expect("error", "has not been prepared yet. Use the Calculate button");
    W().actViewInputFile->trigger();
    FDialogs.Expect("error", "The error file is not found. Try to calculate the run (again) first.");
    W().actSummaryFile->trigger();
    EXPECT_TRUE(viewer.Pages.isEmpty());

    // the preview is written in memory only
    W().actPreviewInputFile->trigger();
    // The preview opens one page without writing run 1's input file.
    ASSERT_EQ(viewer.Pages.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(RunFile(1, "txw")));

    SelectOnly({1});
    FDialogs.Expect("information", "Finished the run.");
    Calculate();
    Select(1);
    W().actViewInputFile->trigger();
    W().actSummaryFile->trigger();
    W().actReportFile->trigger();
    // Input, summary and report come after the preview: four pages, each an existing file.
    ASSERT_EQ(viewer.Pages.size(), 4);
    for (const QString& page : viewer.Pages) EXPECT_TRUE(QFileInfo::exists(page)) << page.toStdString();
    // the report takes a moment: the hour-glass and a word while it is written, the outcome afterwards
    EXPECT_TRUE(viewer.Busy.last());
    // The status while the report page was being opened; afterwards the status gives the outcome
    // and the override cursor is gone.
    EXPECT_EQ(viewer.Said.last(), "Opening the report of run 1...");
    EXPECT_EQ(W().StatusBar()->currentMessage(), "Opened the report of run 1 in the browser.");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(RunsWindowTest, EscapeTakesBackAnEditAndNeverClosesTheWindow)
{
    Open();
    Select(6);
    auto* name = W().findChild<QLineEdit*>("edtRunsCaption");
    const QString stored = name->text();
    // end(false) puts the cursor at the end without selecting, so "x" is appended.
    name->end(false);
    QTest::keyClicks(name, "x");
    ASSERT_TRUE(W().actSave->isEnabled());

    // No keeps the edit, Yes takes it back; neither closes anything
    FDialogs.Expect("question", "Do you want to cancel the changes to this item of Runs? (confirmation, default Yes)",
                    QStringLiteral("No"));
    // Escape in an edited field asks, defaulting to Yes; No keeps the text and the window open.
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_TRUE(W().isVisible());
    EXPECT_EQ(name->text(), stored + "x");
    FDialogs.Expect("question", "Do you want to cancel the changes to this item of Runs?", QStringLiteral("Yes"));
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_TRUE(W().isVisible());
    EXPECT_EQ(name->text(), stored);

    // with nothing to take back Escape does nothing at all, on the grid or in a field
    QTest::keyClick(W().Grid(), Qt::Key_Escape);
    // With nothing edited, Escape shows no dialog at all: no close question reaches the log, and
    // the current run stays 6.
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_TRUE(W().isVisible());
    EXPECT_TRUE(FDialogs.Log.filter("close the application").isEmpty());
    EXPECT_EQ(W().Connector().SelectedItemID(), "6");
}

TEST_F(RunsWindowTest, ARunWithoutASchemeOpensTheSchemesWindowOnNoneAndTheToolBarSaysGraphs)
{
    // Run 6 without a scheme.
    DB().ExecuteDirect("UPDATE RUNS SET APPLICATIONSCHEMEID = NULL WHERE RUNID = 6");
    Open();
    Select(6);
    const std::function<void()> opens[] = {
        [&] { W().actApplicationSchemes->trigger(); },
        [&] { W().findChild<QToolButton*>("cbxApplicationSchemeLookup")->click(); },
    };
    for (const auto& open : opens) {
        TModalSeen seen;
        CloseNextModal(seen);
        // The schemes window looks for item "0" and warns before jumping to its first row; both
        // openers give that warning.
        FDialogs.Expect("warning", "Could not locate ItemID=\"0\", jumping to first record.");
        open();
        EXPECT_EQ(seen.ClassName, "TfrmApplicationSchemes");
        EXPECT_TRUE(FDialogs.AllShown());
    }

    auto* toolbar = W().findChild<QToolBar*>("tlbRuns");
    // The toolbar button shows a shorter text than the action's menu text.
    auto* graphs = qobject_cast<QToolButton*>(toolbar->widgetForAction(W().actGraphs));
    ASSERT_NE(graphs, nullptr);
    EXPECT_EQ(graphs->text(), "Graphs");
    EXPECT_EQ(W().actGraphs->text(), "Graphs predef");
}

TEST_F(RunsWindowTest, InvalidInputSaysWhyInTheFieldsTipAndTheStatusLine)
{
    Open();
    Select(2);
    const struct {
        const char* Edit;
        const char* Typed;
        const char* Said;
    } cases[] = {
        {"edtThicknessSedimentOutput1", "abc", "Depth of target layer 1 (m): \"abc\" is not a number"},
        {"edtInitYears", "1.5", "Warm-up period [y]: \"1.5\" is not a whole number"},
        {"edtFraAtmDepCum24h", "0,5", "Cumulative fraction atmospheric deposition in 24 hours (-): \"0,5\" is not a number"},
    };
    // For each field, an unreadable text turns Save off, puts the field's label and the reason in
    // the status line with a note that Save stays off, and starts the tooltip with the quoted
    // text. The original text restores all three.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Edit);
        auto* edit = W().findChild<QLineEdit*>(c.Edit);
        ASSERT_NE(edit, nullptr);
        const QString tip = edit->toolTip();
        const QString before = edit->text();
        edit->setText(QString::fromLatin1(c.Typed));
        EXPECT_FALSE(W().actSave->isEnabled());
        EXPECT_TRUE(W().StatusBar()->currentMessage().startsWith(QString::fromUtf8(c.Said)))
            << W().StatusBar()->currentMessage().toStdString();
        EXPECT_TRUE(W().StatusBar()->currentMessage().contains("Save stays off until it is corrected"));
        EXPECT_TRUE(edit->toolTip().startsWith(QStringLiteral("\"%1\" is not").arg(QString::fromLatin1(c.Typed))))
            << edit->toolTip().toStdString();
        // corrected: the field's own tip and an empty line again
        edit->setText(before);
        EXPECT_EQ(edit->toolTip(), tip);
        EXPECT_EQ(W().StatusBar()->currentMessage(), "");
        FDialogs.Expect("question", "Do you want to cancel the changes to this item of Runs?", QStringLiteral("Yes"));
        // Each case cancels its pending edit, so the next case starts from the stored run.
        W().actCancel->trigger();
    }
}

TEST_F(RunsWindowTest, NumberFieldsTellTheirUnitAndRangeAndTheCropWhereItComesFrom)
{
    Open();
    const struct {
        const char* Control;
        const char* Tip;
    } cases[] = {
        {"edtStartDistanceEntries", "In m, from 0 to 10000"},
        {"edtThicknessSedimentOutput1", "In m, from 0.00001 to 1"},
        {"edtTimStpWat", "In s, from 0.001 to 3600"},
        {"edtTimeStepHydrology", "In s, from 0.001 to 3600"},
        {"edtRatioInfiltration", "A fraction, from 0 to 1"},
        {"edtFraAtmDepCum24h", "A fraction, from 0 to 1"},
        {"edtCrop", "A FOCUS run gets its crop from the FOCUS scenario it was made for in the scenario shell PELKA."},
    };
    // Each tooltip begins with the unit and range, or for the crop with where it comes from; more
    // text may follow.
    for (const auto& c : cases) {
        auto* control = W().findChild<QWidget*>(c.Control);
        ASSERT_NE(control, nullptr) << c.Control;
        EXPECT_TRUE(control->toolTip().startsWith(QString::fromLatin1(c.Tip))) << c.Control << ": " << control->toolTip().toStdString();
    }
    EXPECT_EQ(W().findChild<QLabel*>("lblCropHint")->text(), "set by PELKA for FOCUS runs");
}

TEST_F(RunsWindowTest, TheStatusLineAndTitleSayWhereTheUserIs)
{
    Open();
    EXPECT_TRUE(W().windowTitle().endsWith(" - Example")) << W().windowTitle().toStdString();
    // Counts the "Yes" cells of the 12 rows; each comparison adds as 0 or 1.
    const auto ticked = [this] {
        int n = 0;
        for (int row = 1; row <= 12; ++row) n += Cell(row, kSelectedColumn) == "Yes";
        return n;
    };
    const int before = ticked();
    // Run 3 starts unticked, so ticking it raises the count by one.
    ASSERT_FALSE(StoredSelected(3));
    Select(3);
    EXPECT_EQ(W().PositionLabel()->text(), QStringLiteral("Run 3 of 12, %1 selected for calculation").arg(before));
    DoubleClick(3);
    EXPECT_EQ(W().PositionLabel()->text(), QStringLiteral("Run 3 of 12, %1 selected for calculation").arg(before + 1));
    W().actDeselectAllRuns->trigger();
    // Deselecting all says so in the status line, and the position label shows 0.
    EXPECT_EQ(W().StatusBar()->currentMessage(), "No run selected for calculation.");
    EXPECT_EQ(W().PositionLabel()->text(), "Run 3 of 12, 0 selected for calculation");
}

TEST_F(RunsWindowTest, SelectFailedRunsWithNothingFailedSaysSoAndKeepsTheSelection)
{
    Open();
    // Run 1 is ticked, and the action must keep that tick when it finds nothing failed, invalid or
    // outdated.
    ASSERT_TRUE(StoredSelected(1));
    FDialogs.Expect("information", "No run ended with an error or has invalid or outdated results: the selection is kept.");
    W().actSelectFailedRuns->trigger();
    EXPECT_TRUE(StoredSelected(1));
    EXPECT_EQ(Cell(1, kSelectedColumn), "Yes");
}

TEST_F(RunsWindowTest, TabGoesThroughTheRunsComponentsInTheirOrderOnThePage)
{
    Open();
    Select(2);
    // The window must be active for Tab to move the focus.
    W().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&W()));
    QWidget* first = W().findChild<QWidget*>("edtRunsCaption");
    first->setFocus();
    QStringList visited;
    // Ten Tabs from the name field; the checks look only at the relative order of the names
    // visited.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    const auto at = [&](const char* aName) { return visited.indexOf(QString::fromLatin1(aName)); };
    // The location comes before the substance, the substance's button right after it, and the
    // scheme right after the button.
    EXPECT_GE(at("cbxSubstance"), 0) << visited.join(",").toStdString();
    EXPECT_EQ(at("btnSubstance"), at("cbxSubstance") + 1) << visited.join(",").toStdString();
    EXPECT_LT(at("cbxLocation"), at("cbxSubstance")) << visited.join(",").toStdString();
    EXPECT_EQ(at("cbxApplicationScheme"), at("btnSubstance") + 1) << visited.join(",").toStdString();
}

TEST_F(RunsWindowTest, FindIsInTheEditMenuUnderCtrlFAndReadOnlyFieldsShowTheStartOfTheirText)
{
    // 31 characters of words followed by 200 x, far longer than the field.
    const QString description = QStringLiteral("A description that begins here ") + QString(200, QLatin1Char('x'));
    // Run 2 is locked, so its field is read-only; run 3 is editable. Both get the same long text.
    DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET DESCRIPTION='%1', LOCKED='YES' WHERE RUNID=2").arg(description));
    DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET DESCRIPTION='%1' WHERE RUNID=3").arg(description));
    Open();
    auto* edit = W().findChild<QLineEdit*>("edtRunsDescription");
    // an editable field shows the start of a long text too, until the user types in it
    Select(3);
    ASSERT_FALSE(edit->isReadOnly());
    // A cursor at 0 shows the start of the text, in the editable and in the read-only case alike.
    EXPECT_EQ(edit->cursorPosition(), 0);
    Select(2);
    ASSERT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->cursorPosition(), 0);
    QMenu* menu = nullptr;
    // The Edit menu is found by its text "&Edit".
    for (QAction* a : W().findChild<QMenuBar*>("mnuRuns")->actions())
        if (a->text() == "&Edit") menu = a->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions().contains(W().actFind));
    // QKeySequence::Find is the platform's standard find key.
    EXPECT_EQ(W().actFind->shortcut(), QKeySequence(QKeySequence::Find));
}

TEST_F(RunsWindowTest, ARefusedRangeShowsItsFieldAndTheAllowedValues)
{
    Open();
    Select(2);
    const struct {
        const char* Edit;
        const char* Typed;
        const char* Refusal;
        const char* Page;
        const char* Said;
    } cases[] = {
        {"edtThicknessSedimentOutput1", "2", "Depth of first layer out of range [0.00001 .. 1]", "Output Control",
         "Depth of target layer 1 (m): 2 is out of range. In m, from 0.00001 to 1."},
        {"edtStartDistanceEntries", "-5", "Start position out of range [0 .. 10000]", "Entries",
         "Start position (m): -5 is out of range. In m, from 0 to 10000."},
    };
    QTabWidget* pages = W().findChild<QTabWidget*>("pgcRuns");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Edit);
        // The first page is shown before each save, so landing on the field's page proves the
        // refusal switched to it.
        pages->setCurrentIndex(0);
        auto* edit = W().findChild<QLineEdit*>(c.Edit);
        const QString before = edit->text();
        edit->setText(QString::fromLatin1(c.Typed));
        // The refusal dialog names the range; the status line then repeats the field, the typed
        // value and the allowed range.
        FDialogs.Expect("error", c.Refusal);
        W().actSave->trigger();
        EXPECT_EQ(W().StatusBar()->currentMessage().toStdString(), c.Said);
        EXPECT_EQ(pages->tabText(pages->currentIndex()).toStdString(), c.Page);
        edit->setText(before);
        FDialogs.Expect("question", "Do you want to cancel the changes to this item of Runs?", QStringLiteral("Yes"));
        // Cancels the pending edit before the next case.
        W().actCancel->trigger();
    }
}

namespace {

// The run identifiers in the order the grid shows them.
QList<int> ShownRunIDs(TfrmRuns& aWindow)
{
    QList<int> ids;
    const TGridProxyModel* model = aWindow.Connector().Model();
    // ItemIDAt gives each row's item identifier, which for runs is the RUNID as text.
    for (int row = 0; row < model->rowCount(); ++row) ids << model->ItemIDAt(row).toInt();
    return ids;
}

void ClickHeader(TfrmRuns& aWindow, int aColumn)
{
    // Clicks 5 pixels into the column's header section, at half the header's height. Scrolling to
    // the column first keeps that section inside the viewport, where sectionViewportPosition
    // places it.
    QHeaderView* header = aWindow.Grid()->horizontalHeader();
    aWindow.Grid()->scrollTo(aWindow.Connector().Model()->index(0, aColumn));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(aColumn) + 5, header->height() / 2));
}

int ColumnOf(TfrmRuns& aWindow, const QString& aHeader)
{
    // The column whose header text equals aHeader, or -1 when none does.
    const TGridProxyModel* model = aWindow.Connector().Model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->Column(c).Header == aHeader) return c;
    return -1;
}

}  // namespace

TEST_F(RunsWindowTest, HeaderClicksSortDatesAndNumbersByValueWithEmptyValuesFirst)
{
    // days of month that sort the other way round than the dates themselves; runs 7 to 12 keep a 1990 date
    DB().ExecuteDirect("UPDATE RUNS SET CREATIONDATE='1990-06-15 10:00:00', MODIFICATIONDATE='1990-06-15 10:00:00'");
    // Worked ascending order: runs 7 to 12 share the 1990 date and keep identifier order, then
    // come 6 (1999), 2 (2023-12-31), 4 (2024-02-15 07:59:59), 3 (08:00), 1 (2024-03-01) and 5
    // (2025). Sorted as the shown day-month-year text, run 2's "31-12-2023" would have come last.
    DB().ExecuteDirect("UPDATE RUNS SET CREATIONDATE='2024-03-01 09:00:00' WHERE RUNID=1");
    DB().ExecuteDirect("UPDATE RUNS SET CREATIONDATE='2023-12-31 23:00:00' WHERE RUNID=2");
    DB().ExecuteDirect("UPDATE RUNS SET CREATIONDATE='2024-02-15 08:00:00' WHERE RUNID=3");
    DB().ExecuteDirect("UPDATE RUNS SET CREATIONDATE='2024-02-15 07:59:59' WHERE RUNID=4");
    DB().ExecuteDirect("UPDATE RUNS SET CREATIONDATE='2025-01-02 00:00:00' WHERE RUNID=5");
    DB().ExecuteDirect("UPDATE RUNS SET CREATIONDATE='1999-11-30 12:00:00' WHERE RUNID=6");
    // Runs 3 and 11 lose their modification date, and run 12's is the only later one. Ascending
    // thus gives 3 and 11, the 1990 ties, then 12; descending gives 12 first and the empty dates
    // last, with the ties still in identifier order.
    DB().ExecuteDirect("UPDATE RUNS SET MODIFICATIONDATE=NULL WHERE RUNID IN (3, 11)");
    DB().ExecuteDirect("UPDATE RUNS SET MODIFICATIONDATE='2001-01-01 00:00:00' WHERE RUNID=12");
    Open();
    const struct {
        const char* Header;
        Qt::SortOrder Direction;
        QList<int> Order;
    } cases[] = {
        // identifiers 1 to 12: as text "10" would come before "2"
        {"ID", Qt::AscendingOrder, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"ID", Qt::DescendingOrder, {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        // across months and years; the ties keep their former order
        {"CreationDate", Qt::AscendingOrder, {7, 8, 9, 10, 11, 12, 6, 2, 4, 3, 1, 5}},
        {"CreationDate", Qt::DescendingOrder, {5, 1, 3, 4, 2, 6, 7, 8, 9, 10, 11, 12}},
        // an empty date comes before every date
        {"ModificationDate", Qt::AscendingOrder, {3, 11, 1, 2, 4, 5, 6, 7, 8, 9, 10, 12}},
        {"ModificationDate", Qt::DescendingOrder, {12, 1, 2, 4, 5, 6, 7, 8, 9, 10, 3, 11}},
    };
    for (const auto& c : cases) {
        const int column = ColumnOf(W(), QLatin1String(c.Header));
        ASSERT_GE(column, 0) << c.Header;
        // from the order of the identifiers, so ties start alike in every case: a first click
        // sorts ascending, the next one descending
        const TGridProxyModel* model = W().Connector().Model();
        // A click on the sorted column flips its direction, so at most two clicks on the ID header
        // reach ID ascending from any state.
        for (int k = 0; k < 2 && (model->SortColumn() != 0 || model->SortOrder() != Qt::AscendingOrder); ++k) ClickHeader(W(), 0);
        ASSERT_EQ(ShownRunIDs(W()), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        // A new column sorts ascending at its first click; the ID column is already ascending and
        // takes no click.
        if (column != 0) ClickHeader(W(), column);
        // A second click turns the order to descending. Ties keep the order they had, which is why
        // the descending date orders list runs 7 to 12 ascending.
        if (c.Direction == Qt::DescendingOrder) ClickHeader(W(), column);
        EXPECT_EQ(ShownRunIDs(W()), c.Order) << c.Header << " " << c.Direction;
        EXPECT_EQ(model->SortColumn(), column);
    }
    // the typed value is the one sorted by, the text the one shown
    const QModelIndex first = W().Connector().Model()->index(RowOf(2) - 1, ColumnOf(W(), "CreationDate"));
    // Display text is day-month-year, the sort value is a UTC QDateTime, and the item identifier
    // has its own role.
    EXPECT_EQ(first.data(Qt::DisplayRole).toString(), "31-12-2023 23:00:00");
    EXPECT_EQ(first.data(TDACItemModel::SortRole).toDateTime(), QDateTime(QDate(2023, 12, 31), QTime(23, 0), Qt::UTC));
    EXPECT_EQ(first.data(TDACItemModel::ItemIDRole).toString(), "2");
    // An empty date has no edit value at all.
    EXPECT_FALSE(W().Connector().Model()->index(RowOf(3) - 1, ColumnOf(W(), "ModificationDate")).data(Qt::EditRole).isValid());
}

TEST_F(RunsWindowTest, SelectAllDeselectAllAndSelectFailedEachStoreTheirFlagsInOneTransaction)
{
    // every stored change of a run's flag notes the transaction it came in
    DB().ExecuteDirect("CREATE TABLE FLAGWRITES (TX BIGINT, RUNID INTEGER)");
    // The trigger logs one row for each run whose SELECTED flag really changes, with the
    // transaction that wrote it.
    DB().ExecuteDirect(
        "CREATE TRIGGER FLAGWRITES_AU FOR RUNS AFTER UPDATE AS BEGIN "
        "IF (NEW.SELECTED IS DISTINCT FROM OLD.SELECTED) THEN "
        "INSERT INTO FLAGWRITES (TX, RUNID) VALUES (CURRENT_TRANSACTION, NEW.RUNID); END");
    DB().ExecuteDirect("UPDATE RUNS SET SELECTED='NO'");
    DB().ExecuteDirect("UPDATE RUNS SET SELECTED='YES' WHERE RUNID IN (1, 2)");
    DB().ExecuteDirect("UPDATE RUNS SET RUNRESULTS='Error' WHERE RUNID IN (2, 7, 9)");
    // The setup's own writes are cleared before the window opens.
    DB().ExecuteDirect("DELETE FROM FLAGWRITES");
    Open();
    // Returns how many flag changes were made, and in how many transactions, since the last call,
    // then empties the log.
    const auto writes = [this] {
        QVariant rows, transactions;
        DB().SingleValueFetch(QStringLiteral("COUNT(*)"), QStringLiteral("FLAGWRITES"), rows);
        DB().SingleValueFetch(QStringLiteral("COUNT(DISTINCT TX)"), QStringLiteral("FLAGWRITES"), transactions);
        DB().ExecuteDirect("DELETE FROM FLAGWRITES");
        return std::pair{rows.toInt(), transactions.toInt()};
    };
    const auto selected = [] {
        QList<int> ids;
        for (int run = 1; run <= 12; ++run)
            if (StoredSelected(run)) ids << run;
        return ids;
    };
    // Runs 1 and 2 were ticked, so Select all changes the other 10, in one transaction.
    W().actSelectAllRuns->trigger();
    EXPECT_EQ(writes(), (std::pair{10, 1}));
    EXPECT_EQ(selected().size(), 12);
    // From 12 ticked runs down to the failed runs 2, 7 and 9: 9 flags change.
    W().actSelectFailedRuns->trigger();
    EXPECT_EQ(writes(), (std::pair{9, 1}));
    EXPECT_EQ(selected(), (QList<int>{2, 7, 9}));
    // Deselect all clears those 3.
    W().actDeselectAllRuns->trigger();
    EXPECT_EQ(writes(), (std::pair{3, 1}));
    EXPECT_TRUE(selected().isEmpty());
    for (int run = 1; run <= 12; ++run) EXPECT_EQ(Cell(RowOf(run), kSelectedColumn), "") << run;
}

TEST_F(RunsWindowTest, ASelectAllTheDatabaseRefusesStoresNoFlagAndTheGridShowsTheStoredOnes)
{
    DB().ExecuteDirect("UPDATE RUNS SET SELECTED='NO'");
    DB().ExecuteDirect("CREATE EXCEPTION NOSELECT 'run 8 may not be selected'");
    // The trigger refuses ticking run 8 only.
    DB().ExecuteDirect(
        "CREATE TRIGGER NOSELECT_BU FOR RUNS BEFORE UPDATE AS BEGIN "
        "IF (NEW.RUNID = 8 AND NEW.SELECTED = 'YES') THEN EXCEPTION NOSELECT; END");
    Open();
    Select(3);
    FDialogs.Expect("error", "run 8 may not be selected");
    // Select all writes every flag in one transaction, so the refusal for run 8 leaves every run
    // unticked. The grid shows the stored flags, not the attempted ones.
    W().actSelectAllRuns->trigger();
    for (int run = 1; run <= 12; ++run) {
        EXPECT_FALSE(StoredSelected(run)) << run;
        EXPECT_EQ(Cell(RowOf(run), kSelectedColumn), "") << run;
    }
    EXPECT_EQ(W().Connector().SelectedItemID(), "3");
    // The current run is unchanged and not in edit.
    EXPECT_EQ(W().Connector().SelectedObject()->ItemState(), isBrowse);
}

TEST_F(RunsWindowTest, TheFilterBoxShowsTheMatchingRunsAndCommandsStillReachTheHiddenOnes)
{
    Open();
    // Run 6, a ditch run, is current before filtering and is hidden by the filter.
    Select(6);
    // Typed in upper case, the filter still matches "stream" in the Name column.
    QTest::keyClicks(W().edtFilter, "STREAM");
    const QList<int> streams = ShownRunIDs(W());
    ASSERT_FALSE(streams.isEmpty());
    ASSERT_LT(streams.size(), 12);
    for (int row = 1; row <= streams.size(); ++row)
        EXPECT_TRUE(Cell(row, 2).contains("stream", Qt::CaseInsensitive)) << Cell(row, 2).toStdString();
    // the run shown before is filtered away: the first match is selected
    EXPECT_EQ(W().Connector().SelectedItemID().toInt(), streams.first());
    // a refresh keeps the filter
    W().actRefresh->trigger();
    EXPECT_EQ(ShownRunIDs(W()), streams);
    // "Select all runs" means all of them, the ones out of sight too
    W().actDeselectAllRuns->trigger();
    W().actSelectAllRuns->trigger();
    for (int run = 1; run <= 12; ++run) EXPECT_TRUE(StoredSelected(run)) << run;
    // a text in no run: no row, no selected run, and inserting is still possible
    W().edtFilter->setText(QStringLiteral("no such run anywhere"));
    // With no row left, the connector shows its empty-grid text and has no current object, yet
    // Insert stays enabled.
    EXPECT_EQ(W().Connector().RowCount(), 0);
    EXPECT_EQ(W().Connector().EmptyGridText(), "No row matches the filter.");
    EXPECT_EQ(W().Connector().SelectedObject(), nullptr);
    ASSERT_TRUE(W().actInsert->isEnabled());
    // a new run shows although its empty name matches no filter
    W().actInsert->trigger();
    EXPECT_EQ(W().Connector().RowCount(), 1);
    ASSERT_NE(W().Connector().SelectedObject(), nullptr);
    EXPECT_EQ(W().Connector().SelectedObject()->ItemState(), isInserted);
    // Clearing the filter with the new run unsaved asks to save; No drops the run, and all 12
    // stored runs return.
    FDialogs.Expect("question", "Save the item of Runs ?", "No");
    W().edtFilter->clear();
    EXPECT_EQ(W().Connector().RowCount(), 12);
    // The inserted run is gone from the collection too.
    EXPECT_EQ(W().Collection().Count(), 12);
}

TEST_F(RunsWindowTest, AnEditedRunAsksBeforeTheFilterChangesAndCancelKeepsRowsAndText)
{
    Open();
    Select(1);
    QLineEdit* caption = W().findChild<QLineEdit*>("edtRunsCaption");
    ASSERT_NE(caption, nullptr);
    caption->setText(QStringLiteral("D1 edited"));
    FDialogs.Expect("question", "Save the item of Runs ?", "Cancel");
    // Typing into the filter while run 1 is edited asks first. Cancel takes the typed x back out
    // of the filter box, keeps all 12 rows and leaves the edit pending.
    QTest::keyClicks(W().edtFilter, "x");
    EXPECT_EQ(W().edtFilter->text(), "");
    EXPECT_EQ(W().Connector().RowCount(), 12);
    EXPECT_EQ(W().Connector().SelectedObject()->ItemState(), isEdited);
}

TEST_F(RunsWindowTest, TheColumnChooserHidesAColumnAndTheNextWindowRemembersIt)
{
    TApplicationSettings& settings = TApplicationSettings::GetSingleton();
    // Hidden columns are kept in the settings under "Runs". They are emptied here and by the scope
    // guard at the end, so other tests start with every column shown.
    settings.SetHiddenGridColumns("Runs", {});
    auto forget = qScopeGuard([&] { settings.SetHiddenGridColumns("Runs", {}); });
    Open();
    const int description = ColumnOf(W(), "Description");
    QMenu* menu = W().ColumnMenu();
    QAction* shown = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "Description") shown = a;
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->isChecked());
    // Triggering the checked menu item hides the column and stores its header.
    shown->trigger();
    EXPECT_TRUE(W().Grid()->isColumnHidden(description));
    EXPECT_EQ(settings.HiddenGridColumns("Runs"), QStringList{"Description"});
    // the filter looks at shown columns only
    const QString text = W().Connector().Model()->Cell(0, description);
    ASSERT_FALSE(text.isEmpty());
    // Filtering with row 0's description while that column is hidden can match only through other
    // columns.
    W().edtFilter->setText(text);
    const int matches = W().Connector().RowCount();
    // The testers go before the window they watch; a new window is then opened from the stored
    // settings.
    FTester.reset();
    FSourceTester.reset();
    FWindow.reset();

    Open();
    EXPECT_TRUE(W().Grid()->isColumnHidden(description));
    EXPECT_FALSE(W().Grid()->isColumnHidden(ColumnOf(W(), "Name")));
    QAction* again = nullptr;
    for (QAction* a : W().ColumnMenu()->actions())
        if (a->text() == "Description") again = a;
    ASSERT_NE(again, nullptr);
    // The reopened window starts with Description hidden and its menu item unchecked.
    EXPECT_FALSE(again->isChecked());
    again->trigger();
    EXPECT_FALSE(W().Grid()->isColumnHidden(description));
    EXPECT_TRUE(settings.HiddenGridColumns("Runs").isEmpty());
    W().edtFilter->setText(text);
    // Shown again, the description text finds more rows than while it was hidden.
    EXPECT_GT(W().Connector().RowCount(), matches);
}

namespace {

TEST_F(RunsWindowTest, TheOutputControlTellsTheExpectedSizeAsTheChoiceChanges)
{
    Open();
    Select(1);
    auto* label = W().findChild<QLabel*>(QStringLiteral("lblExpectedOutput"));
    ASSERT_NE(label, nullptr);
    const QString before = label->text();
    EXPECT_TRUE(before.startsWith("Expected size of the graph output: about ")) << before.toStdString();
    // Toggling the hydrology output changes the estimate, and toggling it back restores the exact
    // text.
    W().findChild<QCheckBox*>(QStringLiteral("chkHydrology"))->toggle();
    EXPECT_NE(label->text(), before);
    W().findChild<QCheckBox*>(QStringLiteral("chkHydrology"))->toggle();
    EXPECT_EQ(label->text(), before);
}

TEST_F(RunsWindowTest, TheGridKeepsAFewRowsInASmallWindow)
{
    Open();
    // At 200 pixels high the grid must still show at least 3 rows of the default height.
    W().resize(W().width(), 200);
    QApplication::processEvents();
    EXPECT_GE(W().Grid()->viewport()->height(), 3 * W().Grid()->verticalHeader()->defaultSectionSize());
}

}  // namespace
