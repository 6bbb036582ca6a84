#include "WriterFixture.h"

#include "RecordingViewer.h"
#include "SpecialEnvUtils.h"
#include "TApplicationSettings.h"
#include "TCalculationProgress.h"
#include "TDateField.h"
#include "TModel.h"
#include "TRunFiles.h"
#include "TfrmApplicationSchemes.h"
#include "TfrmExecuteOptions.h"
#include "TfrmFindInGrid.h"
#include "TfrmInitialConcentrations.h"
#include "TfrmRuns.h"
#include "ui_TfrmExecuteOptions.h"
#include "ui_TfrmRuns.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace writertest;

namespace {

constexpr int kProject = 3;
constexpr int kSelectedColumn = 2;
constexpr int kResultsColumn = 5;
constexpr int kSubstanceColumn = 6;
const char* const kUnknown = "{00000000-0000-0000-0000-000000000000}";

// The runs window of the example project over the stand-in plug-in, with a
// model program beside the program and every dialog scripted.
class RunsWindowTest : public WriterTest {
public:
    void SetUp() override
    {
        WriterTest::SetUp();
        TfrmFindInGrid::CreateSingleton(".UK");
    }
    void TearDown() override
    {
        FTester.reset();
        FWindow.reset();
        FDialogs.Verify();
        TfrmFindInGrid::DestroySingleton();
        WriterTest::TearDown();
    }
    void UseModel(const QString& aProgram)
    {
        ASSERT_TRUE(QFile::link(aProgram, TModel::ModelProgramPath()));
        ASSERT_TRUE(
            QFile::link(QStringLiteral(KAVELO_MET_ROOT), TApplicationSettings::GetSingleton().DriveRoot() + QStringLiteral("PELKA")));
    }
    // With aCores 0 the run options dialog asks.
    TfrmRuns& Open(int aCores = 2, bool aExecute = true)
    {
        FWindow = std::make_unique<TfrmRuns>(&DB(), kProject);
        FTester =
            std::make_unique<QAbstractItemModelTester>(FWindow->Connector().Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        if (aCores > 0)
            FWindow->SetOptionsSource([aCores, aExecute](int, TCalculationOptions& aOptions) {
                aOptions.Cores = aCores;
                aOptions.Execute = aExecute;
                return true;
            });
        FWindow->show();
        return *FWindow;
    }
    TfrmRuns& W() { return *FWindow; }
    // A grid cell as the user sees it; rows from 1.
    QString Cell(int aRow, int aColumn) { return W().Connector().Model()->Cell(aRow - 1, aColumn); }
    int RowOf(int aRunID) { return W().Connector().Model()->RowOfItemID(QString::number(aRunID)) + 1; }
    QString Results(int aRunID) { return Cell(RowOf(aRunID), kResultsColumn); }
    static QString Stored(int aRunID) { return TCollectionGenerator::GenRun(aRunID, false)->Item(0)->RUNRESULTS(); }
    static bool StoredSelected(int aRunID) { return TCollectionGenerator::GenRun(aRunID, false)->Item(0)->SELECTED(); }
    QString RunFile(int aRunID, const char* aExtension) const
    {
        return RunDir() + QStringLiteral("/%1.%2").arg(aRunID).arg(QString::fromLatin1(aExtension));
    }
    // The names of the run's files, sorted.
    QStringList RunFileNames(int aRunID) const
    {
        QStringList names;
        for (const QString& path : TRunFiles::RunFilesIn(RunDir(), aRunID)) names << QFileInfo(path).fileName();
        names.sort();
        return names;
    }
    // The user double-clicks the run's row.
    void DoubleClick(int aRunID)
    {
        QTableView* grid = W().Grid();
        const QModelIndex index = grid->model()->index(RowOf(aRunID) - 1, 3);
        grid->scrollTo(index);
        const QPoint at = grid->visualRect(index).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    void SelectOnly(std::initializer_list<int> aRunIDs)
    {
        W().actDeselectAllRuns->trigger();
        for (int id : aRunIDs) DoubleClick(id);
        for (int id : aRunIDs) ASSERT_EQ(Cell(RowOf(id), kSelectedColumn), "Yes") << id;
    }
    void Select(int aRunID) { W().Connector().SelectRowFromItemID(QString::number(aRunID)); }

    std::unique_ptr<TfrmRuns> FWindow;
    std::unique_ptr<QAbstractItemModelTester> FTester;
};

}  // namespace

TEST_F(RunsWindowTest, ShowsTheRunsOfTheProjectWithTheSubstanceChoice)
{
    DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET SUBSTANCEGUID='%1' WHERE RUNID=4").arg(kUnknown));
    Open();
    EXPECT_EQ(W().Connector().Model()->rowCount(), 12);
    EXPECT_EQ(Cell(1, 1), "1");
    EXPECT_EQ(Cell(1, 3), "D1 ditch drift only");
    EXPECT_EQ(Cell(1, kSubstanceColumn), "Parent-A");
    EXPECT_EQ(Cell(RowOf(4), kSubstanceColumn), "<unknown substance>");
    EXPECT_EQ(Cell(1, kSelectedColumn), "Yes");
    EXPECT_EQ(Cell(2, kSelectedColumn), "");
    EXPECT_TRUE(W().findChild<QGroupBox*>("grpBrowse")->title().contains(" Runs of project Example "));
    const QStringList headers = [&] {
        QStringList h;
        for (int c = 1; c < W().Connector().Model()->columnCount(); ++c)
            h << W().Connector().Model()->headerData(c, Qt::Horizontal).toString();
        return h;
    }();
    EXPECT_EQ(headers.size(), 48);
    EXPECT_EQ(headers.mid(0, 6), (QStringList{"ID", "Selected", "Name", "Description", "Results", "SubstanceCode"}));
    EXPECT_EQ(headers.last(), "LateralFluxes");

    // complete substances first, the incomplete ones after them and marked
    QComboBox* substances = W().Form()->cbxSubstance;
    bool incompleteSeen = false;
    for (int i = 0; i < substances->count(); ++i) {
        const bool incomplete = substances->itemText(i).endsWith(" (incomplete)");
        EXPECT_FALSE(incompleteSeen && !incomplete) << substances->itemText(i).toStdString();
        incompleteSeen = incompleteSeen || incomplete;
    }
    EXPECT_TRUE(incompleteSeen);
    EXPECT_EQ(substances->currentText(), "Parent-A");
}

TEST_F(RunsWindowTest, ThreeSelectedRunsAreCalculatedOnTwoCores)
{
    UseModel(QStringLiteral(KAVELO_MODEL));
    Open();
    SelectOnly({1, 2, 6});
    // run 2's substance sorbs strongly: the user goes on
    FDialogs.Expect("question", "Koc >= 30.000 L/kg", QStringLiteral("OK")).Expect("information", "Finished all 3 runs.");
    W().actCalculate->trigger();
    for (int run : {1, 2, 6}) {
        EXPECT_EQ(Results(run), "Available") << run;
        EXPECT_EQ(Stored(run), "Available") << run;
    }
    EXPECT_EQ(Results(3), "");
    EXPECT_TRUE(W().actCalculate->isEnabled());
    EXPECT_TRUE(W().Grid()->isEnabled());
    Select(6);
    EXPECT_EQ(W().Form()->edtRunResults->text(), "Available");
    EXPECT_EQ(W().Form()->memErrorMessages->toPlainText(), "Results available.");
}

TEST_F(RunsWindowTest, ARunOfAnUnknownSubstanceEndsWithAnErrorAndTheOthersRunAfterYes)
{
    UseModel(QStringLiteral(KAVELO_MODEL));
    DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET SUBSTANCEGUID='%1' WHERE RUNID=2").arg(kUnknown));
    Open();
    SelectOnly({1, 2, 6});
    FDialogs.Expect("error", QStringLiteral("Substance not found: %1").arg(kUnknown))
        .Expect("question", "One or more runs contain an invalid or incomplete substance and cannot run. Continue with the other runs?",
                QStringLiteral("Yes"))
        .Expect("information", "Finished all 2 runs.");
    W().actCalculate->trigger();
    EXPECT_EQ(Results(1), "Available");
    EXPECT_EQ(Results(6), "Available");
    EXPECT_EQ(Results(2), "Error");
    EXPECT_EQ(ReadText(RunFile(2, "err")), QStringLiteral("Substance not found: %1\r\n").arg(kUnknown).toLatin1());
    Select(2);
    EXPECT_EQ(W().Form()->memErrorMessages->toPlainText().trimmed(), QStringLiteral("Substance not found: %1").arg(kUnknown));
    // the failed run is chosen again on its own
    W().actSelectFailedRuns->trigger();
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
    SelectOnly({1, 6});
    FDialogs.Expect("information", "Finished all 2 runs.");
    W().actCalculate->trigger();
    ASSERT_EQ(Results(1), "Available");
    const auto files = [this] {
        QMap<QString, QByteArray> contents;
        for (const QString& name : QDir(RunDir()).entryList(QDir::Files)) contents.insert(name, ReadText(RunDir() + "/" + name));
        return contents;
    };
    const QMap<QString, QByteArray> before = files();

    SelectOnly({1, 2, 6});
    FDialogs.Expect("error", QStringLiteral("Substance not found: %1").arg(kUnknown))
        .Expect("question", "Continue with the other runs?", QStringLiteral("No"));
    W().actCalculate->trigger();
    EXPECT_EQ(files(), before);
    for (int run : {1, 6}) {
        EXPECT_EQ(Results(run), "Available") << run;
        EXPECT_EQ(Stored(run), "Available") << run;
    }
    EXPECT_EQ(Stored(2), "");
    EXPECT_FALSE(QFileInfo::exists(RunFile(2, "err")));
}

TEST_F(RunsWindowTest, ASaveRefusesAnEntryModelWithoutItsFileAndWarnsAboutIgnoredEntries)
{
    Open();
    Select(4);  // a drainage run
    QLineEdit* file = W().findChild<QLineEdit*>("edtLatEntryFile");
    ASSERT_EQ(file->text(), "D3_maize.m2t");
    file->clear();
    QTest::keyClick(file, Qt::Key_Space);
    FDialogs.Expect("error", "File name cannot be empty: Model MACRO reads the drainage entries from it (tab Entries)");
    W().actSave->trigger();
    EXPECT_EQ(TCollectionGenerator::GenRun(4, false)->Item(0)->LATENTRYFILE(), "D3_maize.m2t");
    FDialogs.Expect("question", "Do you want to cancel the changes", "Yes");
    W().actCancel->trigger();

    // drainage entries with a drift-only model: saved, and the user hears they are ignored
    QComboBox* model = W().findChild<QComboBox*>("cbxLateralEntryModel");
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
    for (const char* file : {"3.txw", "3.lck", "3_Hydrology.csv"}) WriteText(RunDir() + "/" + file, "x");
    DB().ExecuteDirect("UPDATE RUNS SET RUNRESULTS='Prepared' WHERE RUNID=3");
    SelectOnly({1});
    FDialogs.Expect("information", "Finished all 1 runs.");
    W().actCalculate->trigger();
    EXPECT_EQ(Results(1), "Available");
    EXPECT_EQ(Results(3), "Error");
    EXPECT_EQ(RunFileNames(3), (QStringList{"3.err", "3.txw"}));
    Select(3);
    EXPECT_THAT(W().Form()->memErrorMessages->toPlainText().toStdString(),
                ::testing::HasSubstr("the calculation ended before the model finished"));
}

TEST_F(RunsWindowTest, GenerateOnlyLeavesTheStatusesEmpty)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    Open(2, false);
    SelectOnly({1, 6});
    ASSERT_TRUE(QDir().mkpath(RunDir()));
    WriteText(RunFile(1, "sum"), "an old result");
    FDialogs.Expect("information", "Finished all 2 runs.");
    W().actCalculate->trigger();
    for (int run : {1, 6}) {
        EXPECT_EQ(Results(run), "") << run;
        EXPECT_TRUE(QFileInfo::exists(RunFile(run, "txw"))) << run;
        EXPECT_FALSE(QFileInfo::exists(RunFile(run, "times"))) << run;
    }
    EXPECT_FALSE(QFileInfo::exists(RunFile(1, "sum")));
}

TEST_F(RunsWindowTest, ACancelEndsTheRunningModelsAndKeepsTheFinishedRuns)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    TScopedEnvVariable slow(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("60000"));
    TScopedEnvVariable quick(QStringLiteral("KAVELO_FAKE_MS_1"), QStringLiteral("10"));
    TScopedEnvVariable partial(QStringLiteral("KAVELO_FAKE_PARTIAL"), QStringLiteral("1"));
    Open();
    SelectOnly({1, 2, 3, 4, 5, 6});
    FDialogs.Expect("question", "Koc >= 30.000 L/kg", QStringLiteral("OK"));
    bool disabledWhileRunning = false;
    QStringList shownWhileRunning;
    QObject::connect(&W(), &TfrmRuns::CalculationStarted, &W(), [&](TCalculation* aCalculation) {
        QObject::connect(aCalculation, &TCalculation::Progress, &W(), [&, aCalculation](int aFinished, int aBusy, int) {
            if (aFinished == 1 && aBusy == 2 && !aCalculation->CancelRequested()) {
                disabledWhileRunning = !W().actCalculate->isEnabled() && !W().actProjects->isEnabled() && !W().Grid()->isEnabled();
                shownWhileRunning = QStringList{Results(1), Results(4), W().Progress()->Bar()->text()};
                // the window is not closed while the models run
                W().close();
                EXPECT_TRUE(W().isVisible());
                EXPECT_TRUE(W().Progress()->isVisible());
                FDialogs.Expect("question", "Stop the calculation? Finished runs keep their results. (confirmation, default No)",
                                QStringLiteral("Yes"));
                W().Progress()->CancelButton()->click();
            }
        });
    });
    W().actCalculate->trigger();
    EXPECT_TRUE(disabledWhileRunning);
    // each status change showed in its row at once: run 1 ended, run 4 waited
    EXPECT_EQ(shownWhileRunning, (QStringList{"Available", "Prepared", "1 of 6 runs finished"}));
    EXPECT_FALSE(W().Progress()->isVisible());
    EXPECT_EQ(Results(1), "Available");
    // no lock and no partial output of a stopped model is left to be read as a result
    EXPECT_TRUE(QDir(RunDir()).entryList({"*.lck"}, QDir::Files).isEmpty());
    for (int run = 2; run <= 6; ++run) {
        EXPECT_EQ(RunFileNames(run), (QStringList{QStringLiteral("%1.outputs").arg(run), QStringLiteral("%1.sha256").arg(run),
                                                  QStringLiteral("%1.txw").arg(run)}))
            << run;
        EXPECT_EQ(Results(run), "") << run;
    }
    EXPECT_TRUE(W().actCalculate->isEnabled());
}

TEST_F(RunsWindowTest, AChangedSubstanceInvalidatesAvailableResultsOnce)
{
    DB().ExecuteDirect("UPDATE RUNS SET RUNRESULTS='Available' WHERE RUNID IN (1, 3)");
    ASSERT_TRUE(QDir().mkpath(RunDir()));
    for (int run : {1, 3}) WriteText(RunFile(run, "sum"), "a result");
    Open();
    Select(1);
    // the user changes Parent-A in the plug-in's window: its checksum is no longer the stored one
    QString edited;
    W().SetSubstanceEditor([&](const QString& aGUID) {
        edited = aGUID;
        DB().ExecuteDirect("UPDATE RUNS SET SUBSTANCECHECKSUM='before the edit' WHERE RUNID IN (1, 2, 3)");
    });
    FDialogs.Expect("warning",
                    "The substance of the next runs is changed; the results are invalidated:\n\r\n\r"
                    "- project Example, Run D1 ditch drift only, Substance Parent-A\n\r"
                    "- project Example, Run R1 stream drift only, Substance Parent-A");
    W().actSubstance->trigger();
    EXPECT_EQ(edited, kParentA);
    EXPECT_EQ(FDialogs.Log.size(), 1);
    EXPECT_EQ(Results(1), "Invalid");
    EXPECT_EQ(Results(3), "Invalid");
    EXPECT_EQ(Results(2), "");
    // nothing changed since: nothing said, and a refresh keeps "Invalid"
    W().SetSubstanceEditor([](const QString&) {});
    W().actSubstance->trigger();
    W().Refresh();
    EXPECT_EQ(Results(1), "Invalid");
    EXPECT_EQ(FDialogs.Log.size(), 1);
}

TEST_F(RunsWindowTest, ALockedRunKeepsItsTimeStepsAndOutputChoicesAdjustable)
{
    DB().ExecuteDirect("UPDATE RUNS SET LOCKED='YES', TIMSTPWAT=600 WHERE RUNID=1");
    Open();
    Select(1);
    Ui::TfrmRuns& f = *W().Form();
    EXPECT_TRUE(W().findChild<QLineEdit*>("edtRunsCaption")->isReadOnly());
    EXPECT_FALSE(f.cbxSubstance->isEnabled());
    EXPECT_FALSE(f.edtTimStpWat->isReadOnly());
    EXPECT_TRUE(f.chkMassBalSediment->isEnabled());
    f.edtTimStpWat->setText("900");
    f.chkMassBalSediment->setChecked(true);
    EXPECT_TRUE(W().actSave->isEnabled());
    W().actSave->trigger();
    auto run = TCollectionGenerator::GenRun(1, false);
    EXPECT_EQ(run->Item(0)->TIMSTPWAT(), 900);
    EXPECT_TRUE(run->Item(0)->MASSBALSEDIMENT());
    EXPECT_TRUE(run->Item(0)->LOCKED());

    // the second target layer: its depth and the layer choice follow the tick
    ASSERT_FALSE(f.chkOptThicknessSedimentOutput2->isChecked());
    EXPECT_TRUE(f.edtThicknessSedimentOutput2->isReadOnly());
    EXPECT_FALSE(f.cbxTargetLayer->isEnabled());
    f.chkOptThicknessSedimentOutput2->setChecked(true);
    EXPECT_FALSE(f.edtThicknessSedimentOutput2->isReadOnly());
    EXPECT_TRUE(f.cbxTargetLayer->isEnabled());
    f.cbxTargetLayer->setCurrentIndex(f.cbxTargetLayer->count() - 1);
    f.chkOptThicknessSedimentOutput2->setChecked(false);
    EXPECT_TRUE(f.edtThicknessSedimentOutput2->isReadOnly());
    EXPECT_EQ(f.cbxTargetLayer->currentIndex(), 0);
    FDialogs.Expect("question", "Do you want to cancel the changes to this item of Runs?", QStringLiteral("Yes"));
    W().actCancel->trigger();

    // a locked run is selected for a calculation like any other
    const bool selected = StoredSelected(1);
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
    W().actSelectAllRuns->trigger();
    for (int run = 1; run <= 12; ++run) EXPECT_EQ(Cell(RowOf(run), kSelectedColumn), "Yes") << run;
    DoubleClick(3);
    EXPECT_FALSE(StoredSelected(3));
    EXPECT_EQ(Cell(RowOf(3), kSelectedColumn), "");

    ASSERT_TRUE(QDir().mkpath(RunDir()));
    // run 1: its model outputs, its comma-separated files and a lock a killed model left, 2,400 bytes
    for (const char* file : {"1.sum", "1.err", "1.txw", "1_Hydrology.csv", "1_ConcentrationsTgt_p.csv", "1.lck"})
        WriteText(RunDir() + "/" + file, QByteArray(400, 'x'));
    WriteText(RunDir() + "/10.sum", QByteArray(500, 'x'));
    WriteText(RunDir() + "/3.sum", "x");
    DB().ExecuteDirect("UPDATE RUNS SET RUNRESULTS='Invalid' WHERE RUNID=1");
    W().actDeselectAllRuns->trigger();
    DoubleClick(1);
    FDialogs.Expect("question", "Delete the results of 1 run (2 KB)? (confirmation, default No)", QStringLiteral("No"));
    W().actDeleteOutput->trigger();
    EXPECT_EQ(RunFileNames(1).size(), 6) << "deleted without a Yes";
    FDialogs.Expect("question", "Delete the results of 1 run (2 KB)?", QStringLiteral("Yes"));
    W().actDeleteOutput->trigger();
    EXPECT_EQ(QDir(RunDir()).entryList(QDir::Files), (QStringList{"10.sum", "3.sum"}));
    EXPECT_EQ(Results(1), "");
    EXPECT_EQ(Stored(1), "");
    EXPECT_EQ(Results(3), "Available");  // the refresh read the files
    FDialogs.Expect("information", "Run 1 has no output to delete.");
    W().actDeleteOutput->trigger();
    // nothing ticked: the highlighted run
    W().actDeselectAllRuns->trigger();
    Select(10);
    FDialogs.Expect("question", "Delete the results of 1 run (500 bytes)?", QStringLiteral("Yes"));
    W().actDeleteOutput->trigger();
    EXPECT_EQ(QDir(RunDir()).entryList(QDir::Files), (QStringList{"3.sum"}));
    EXPECT_FALSE(StoredSelected(10));

    FDialogs.Expect("question", "Do you want to close the application ? (confirmation, default No)", QStringLiteral("No"));
    W().actExit->trigger();
    EXPECT_TRUE(W().isVisible());
    FDialogs.Expect("question", "Do you want to close the application ?", QStringLiteral("Yes"));
    W().actExit->trigger();
    EXPECT_FALSE(W().isVisible());
    EXPECT_FALSE(W().GotoProjects());

    Open();
    W().actProjects->trigger();
    EXPECT_FALSE(W().isVisible());
    EXPECT_TRUE(W().GotoProjects());
}

TEST_F(RunsWindowTest, ACopiedRunTakesItsDetailsAndADeleteAsksAboutThem)
{
    Open();
    Select(6);
    TdcINITIALCONCSEDIMENT* sourceContents = static_cast<TdciRUNS*>(W().Connector().SelectedObject())->INITIALCONCSEDIMENT();
    sourceContents->Open(omReplace);
    const int count = sourceContents->Count();
    sourceContents->Close();
    ASSERT_GT(count, 0);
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

    FDialogs.Expect(
        "question",
        QStringLiteral("Deleting this item will also delete %1 item(s) from table InitialConcSediment, do you want to continue ?")
            .arg(count),
        QStringLiteral("Cancel"));
    W().actDelete->trigger();
    EXPECT_EQ(W().Connector().SelectedObject(), copy);
}

TEST_F(RunsWindowTest, TheCorrectionFactorsFollowTheSubstanceAtRefreshAndAfterASave)
{
    const auto factors = [](int aRunID) {
        auto run = TCollectionGenerator::GenRun(aRunID, false);
        TdcCFMETABOLITEUPSTREAMCATCHMENT* rows = run->Item(0)->CFMETABOLITEUPSTREAMCATCHMENT();
        rows->Open(omReplace);
        QStringList result;
        for (int i = 0; i < rows->Count(); ++i) result << QString::number(rows->Item(i)->CORRECTIONFACTOR());
        std::sort(result.begin(), result.end());
        return result;
    };
    DB().ExecuteDirect("UPDATE RUNS SET LOCKED='YES' WHERE RUNID=6");
    ASSERT_EQ(factors(1), (QStringList{"0.5", "1"}));
    ASSERT_LT(factors(3).size(), 2);
    ASSERT_TRUE(factors(6).isEmpty());
    Open();
    // once the runs are on screen
    ASSERT_TRUE(QTest::qWaitFor([&] { return factors(3).size() == 2; }, 10000));
    EXPECT_EQ(factors(3), (QStringList{"0", "0"}));
    EXPECT_EQ(factors(1), (QStringList{"0.5", "1"}));
    EXPECT_TRUE(factors(6).isEmpty());  // locked

    // another substance, saved: its water metabolites (none) decide
    Select(1);
    QComboBox* substances = W().Form()->cbxSubstance;
    substances->setCurrentIndex(substances->findText("Drain-D"));
    W().actSave->trigger();
    EXPECT_EQ(TCollectionGenerator::GenRun(1, false)->Item(0)->SUBSTANCEGUID(), kDrainD);
    EXPECT_EQ(TCollectionGenerator::GenRun(1, false)->Item(0)->SUBSTANCECHECKSUM(), TKORAInterface::GetSubstanceChecksumByGUID(kDrainD));
    EXPECT_TRUE(factors(1).isEmpty());
}

namespace {
// Closes the next modal window once it shows and tells its class and title.
struct TModalSeen {
    QString ClassName;
    QString Title;
    QWidget* Window = nullptr;
};
void CloseNextModal(TModalSeen& aSeen, const std::function<void(QWidget*)>& aLook = {})
{
    QTimer::singleShot(0, [&aSeen, aLook] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            ADD_FAILURE() << "no modal window";
            return;
        }
        aSeen.ClassName = QString::fromLatin1(modal->metaObject()->className());
        aSeen.Title = modal->windowTitle();
        if (aLook) aLook(modal);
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
    CloseNextModal(seen, [&](QWidget* aWindow) { location = static_cast<TEditorWindow*>(aWindow)->Connector().SelectedItemID(); });
    W().actScenarios->trigger();
    EXPECT_EQ(seen.ClassName, "TfrmLocations");
    EXPECT_EQ(location, QString::number(TCollectionGenerator::GenRun(3, false)->Item(0)->LOCATIONID()));
    EXPECT_EQ(W().Connector().SelectedItemID(), "3");
}

TEST_F(RunsWindowTest, TheGraphsOfACalculatedRunOpenForItsWaterBody)
{
    UseModel(QStringLiteral(KAVELO_MODEL));
    FWindow = nullptr;
    Open();
    W().SetOptionsSource([](int, TCalculationOptions& aOptions) {
        aOptions.Cores = 1;
        aOptions.OutputOption = TOutputOption::AllGraphs;
        return true;
    });
    SelectOnly({3});
    FDialogs.Expect("information", "Finished all 1 runs.");
    W().actCalculate->trigger();
    ASSERT_FALSE(Results(3).isEmpty());
    Select(3);
    TModalSeen seen;
    CloseNextModal(seen);
    W().actGraphs->trigger();
    EXPECT_EQ(seen.ClassName, "TfrmGraphsPredefinedKAVELO");
}

TEST_F(RunsWindowTest, ANewRunBelongsToTheProjectAndStoresTheChosenSubstance)
{
    Open();
    W().actInsert->trigger();
    Ui::TfrmRuns& f = *W().Form();
    W().findChild<QLineEdit*>("edtRunsCaption")->setText("New run");
    QComboBox* location = W().findChild<QComboBox*>("cbxLocation");
    location->setCurrentIndex(location->findText("D1_Ditch"));
    QComboBox* scheme = W().findChild<QComboBox*>("cbxApplicationScheme");
    scheme->setCurrentIndex(0);
    f.cbxSubstance->setCurrentIndex(f.cbxSubstance->findText("HighKoc-C"));
    EXPECT_EQ(Cell(W().Connector().SelectedRowIndex(), kSubstanceColumn), "HighKoc-C");
    // a new run starts and ends on the same day: the simulation needs a period first
    FDialogs.Expect("error", "Begin date simulation equals end date simulation");
    W().actSave->trigger();
    ASSERT_EQ(static_cast<TdciRUNS*>(W().Connector().SelectedObject())->ItemState(), isInserted);
    f.dtpEndDate->setDate(QDate(1970, 12, 31));
    W().actSave->trigger();
    auto* run = static_cast<TdciRUNS*>(W().Connector().SelectedObject());
    ASSERT_EQ(run->ItemState(), isBrowse);
    auto stored = TCollectionGenerator::GenRun(static_cast<int>(run->RUNID()), false);
    EXPECT_EQ(stored->Item(0)->PROJECTID(), kProject);
    EXPECT_EQ(stored->Item(0)->SUBSTANCECHECKSUM(), TKORAInterface::GetSubstanceChecksumByGUID(stored->Item(0)->SUBSTANCEGUID()));
    EXPECT_EQ(TKORAInterface::GetSubstanceCodeByGUID(stored->Item(0)->SUBSTANCEGUID()), "HighKoc-C");
    EXPECT_EQ(W().Form()->edtRunID->text(), QString::number(run->RUNID()));
}

// The offscreen screen (800 x 800) is smaller than the window's controls need, as a laptop at 200 %.
TEST_F(RunsWindowTest, TheWindowFitsTheScreenAndItsPanelsScrollInsteadOfLeavingIt)
{
    Open();
    const QRect screen = W().screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(W().geometry())) << W().width() << "x" << W().height();
    EXPECT_LE(W().minimumWidth(), screen.width());
    EXPECT_LE(W().minimumHeight(), screen.height());
    auto* panels = W().findChild<QScrollArea*>("scrPanels");
    ASSERT_NE(panels, nullptr);
    EXPECT_TRUE(screen.contains(QRect(panels->mapToGlobal(QPoint(0, 0)), panels->size())));
}

TEST_F(RunsWindowTest, ATypedSimulationDateReachesTheRunAndAnImpossibleOneIsRefusedNamingTheField)
{
    Open();
    Select(1);
    Ui::TfrmRuns& f = *W().Form();
    const auto run = [&] { return static_cast<TdciRUNS*>(W().Connector().SelectedObject()); };
    const QDate begin = run()->Value("STARTDATE").toDateTime().date();
    const auto type = [&](TDateField* aField, const QString& aDigits) {
        aField->setCursorPosition(0);
        QTest::keyClicks(aField, aDigits);
        QTest::keyClick(aField, Qt::Key_Return);
    };
    FDialogs.Expect("error",
                    "End date simulation: \"31-02-1975\" is not a date (day-month-year). The date stays " + f.dtpEndDate->text() + ".");
    type(f.dtpEndDate, "31021975");
    EXPECT_EQ(run()->ItemState(), isBrowse) << "nothing changed";

    type(f.dtpStartDate, "15031975");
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
    const Case cases[] = {
        {1, "Available", "err sum", "Error"}, {2, "", "wrn sum", "Warning"},   {3, "Error", "sum", "Available"},
        {4, "Invalid", "err", "Invalid"},     {5, "Prepared", "", "Prepared"}, {6, "Available", "wrn", "Available"},
    };
    ASSERT_TRUE(QDir().mkpath(RunDir()));
    for (const Case& c : cases) {
        DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET RUNRESULTS='%1' WHERE RUNID=%2").arg(c.Stored).arg(c.Run));
        for (const QString& ext : QString::fromLatin1(c.Files).split(' ', Qt::SkipEmptyParts))
            WriteText(RunFile(c.Run, ext.toLatin1().constData()), "x");
    }
    WriteText(RunDir() + "/notes.err", "not a run's file");
    Open();
    for (const Case& c : cases) {
        EXPECT_EQ(Results(c.Run), c.Shown) << c.Run;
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
    W().actCalculate->trigger();
    ASSERT_EQ(Results(1), "Available");
    ASSERT_EQ(Results(6), "Available");
    const auto background = [&](int aRunID) {
        return W().Connector().Model()->index(RowOf(aRunID) - 1, kResultsColumn).data(Qt::BackgroundRole);
    };
    EXPECT_FALSE(background(1).isValid());

    // the end date changed on the tab Simulation Control and saved
    Ui::TfrmRuns& f = *W().Form();
    Select(1);
    f.dtpEndDate->setDate(f.dtpEndDate->date().addDays(-31));
    W().actSave->trigger();
    EXPECT_EQ(Results(1), "Outdated");
    EXPECT_EQ(background(1).value<QColor>(), TfrmRuns::OutdatedColor());
    EXPECT_EQ(Stored(1), "Available");
    EXPECT_EQ(f.edtRunResults->text(), "Outdated");
    EXPECT_TRUE(f.memErrorMessages->toPlainText().startsWith(
        "These results were calculated from other inputs than the run has now: calculate again\nResults available."))
        << f.memErrorMessages->toPlainText().toStdString();
    EXPECT_EQ(Results(6), "Available");

    // a comment is not in the input file
    Select(6);
    f.memComment->setPlainText("checked by hand");
    W().actSave->trigger();
    EXPECT_EQ(Results(6), "Available");
    EXPECT_EQ(f.edtRunResults->text(), "Available");

    // changed elsewhere (the initial contents), seen at the next refresh
    DB().ExecuteDirect("UPDATE INITIALCONCSEDIMENT SET CONCENTRATION=CONCENTRATION*2+0.001 WHERE RUNID=6");
    W().actRefresh->trigger();
    EXPECT_EQ(Results(6), "Outdated");
    EXPECT_EQ(Stored(6), "Available");

    // the locations editor opened from the run's "..." button changes the water layer of run 1's location
    ASSERT_EQ(Results(1), "Outdated");
    FDialogs.Expect("information", "Finished all 1 runs.");
    SelectOnly({1});
    W().actCalculate->trigger();
    ASSERT_EQ(Results(1), "Available");
    Select(1);
    TModalSeen seen;
    CloseNextModal(seen,
                   [&](QWidget*) { DB().ExecuteDirect("UPDATE WATERLAYER SET HEIGHTEXCHPERIM=HEIGHTEXCHPERIM*0.9 WHERE WATERLAYERID=1"); });
    QTest::mouseClick(W().findChild<QToolButton*>("cbxLocationLookup"), Qt::LeftButton);
    EXPECT_EQ(seen.ClassName, "TfrmLocations");
    EXPECT_EQ(Results(1), "Outdated");
    EXPECT_EQ(f.edtRunResults->text(), "Outdated");

    // outdated results are failed ones to select
    W().actDeselectAllRuns->trigger();
    W().actSelectFailedRuns->trigger();
    for (int run = 1; run <= 12; ++run) EXPECT_EQ(Cell(RowOf(run), kSelectedColumn), run == 1 || run == 6 ? "Yes" : "") << run;
    FDialogs.Expect("information", "Finished all 2 runs.");
    W().actCalculate->trigger();
    EXPECT_EQ(Results(1), "Available");
    EXPECT_EQ(Results(6), "Available");
    EXPECT_FALSE(background(1).isValid());
}

TEST_F(RunsWindowTest, TheRunOptionsDialogDecidesWhetherTheModelRuns)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    Open(0);
    SelectOnly({1, 6});
    // Cancel: nothing is written
    TModalSeen seen;
    CloseNextModal(seen);
    W().actCalculate->trigger();
    EXPECT_EQ(seen.ClassName, "TfrmExecuteOptions");
    EXPECT_FALSE(QFileInfo::exists(RunFile(1, "txw")));
    // only the input files
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TfrmExecuteOptions*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->Form()->rbGenerateOnly->setChecked(true);
        dialog->accept();
    });
    FDialogs.Expect("information", "Finished all 2 runs.");
    W().actCalculate->trigger();
    EXPECT_TRUE(QFileInfo::exists(RunFile(1, "txw")));
    EXPECT_FALSE(QFileInfo::exists(RunFile(1, "times")));
}

TEST_F(RunsWindowTest, TheHelpMenuOpensItsFourDocuments)
{
    TRecordingViewer viewer;
    Open();
    W().SetHTMLViewer(&viewer);
    for (QAction* action : {W().actUserGuide, W().actAddendum, W().actModelWebPage, W().actWhatsNew}) action->trigger();
    const TApplicationSettings& settings = TApplicationSettings::GetSingleton();
    EXPECT_EQ(viewer.Pages,
              (QStringList{settings.HelpManualURL(), settings.AddendumURL(), settings.ModelWebPageURL(), settings.ReleaseNotesURL()}));
    EXPECT_EQ(viewer.Pages.removeDuplicates(), 0);
}

TEST_F(RunsWindowTest, TheFilesOfTheSelectedRunOpenAsPages)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    TRecordingViewer viewer;
    Open();
    W().SetHTMLViewer(&viewer);
    Select(1);
    FDialogs.Expect("error", "has not been prepared yet. Use the Calculate button");
    W().actViewInputFile->trigger();
    FDialogs.Expect("error", "The error file is not found. Try to calculate the run (again) first.");
    W().actSummaryFile->trigger();
    EXPECT_TRUE(viewer.Pages.isEmpty());

    // the preview is written in memory only
    W().actPreviewInputFile->trigger();
    ASSERT_EQ(viewer.Pages.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(RunFile(1, "txw")));

    SelectOnly({1});
    FDialogs.Expect("information", "Finished all 1 runs.");
    W().actCalculate->trigger();
    Select(1);
    W().actViewInputFile->trigger();
    W().actSummaryFile->trigger();
    W().actReportFile->trigger();
    ASSERT_EQ(viewer.Pages.size(), 4);
    for (const QString& page : viewer.Pages) EXPECT_TRUE(QFileInfo::exists(page)) << page.toStdString();
}

TEST_F(RunsWindowTest, EscapeTakesBackAnEditAndNeverClosesTheWindow)
{
    Open();
    Select(6);
    auto* name = W().findChild<QLineEdit*>("edtRunsCaption");
    const QString stored = name->text();
    QTest::keyClicks(name, "x");
    ASSERT_TRUE(W().actSave->isEnabled());

    // No keeps the edit, Yes takes it back; neither closes anything
    FDialogs.Expect("question", "Do you want to cancel the changes to this item of Runs? (confirmation, default Yes)",
                    QStringLiteral("No"));
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_TRUE(W().isVisible());
    EXPECT_EQ(name->text(), stored + "x");
    FDialogs.Expect("question", "Do you want to cancel the changes to this item of Runs?", QStringLiteral("Yes"));
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_TRUE(W().isVisible());
    EXPECT_EQ(name->text(), stored);

    // with nothing to take back Escape does nothing at all, on the grid or in a field
    QTest::keyClick(W().Grid(), Qt::Key_Escape);
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_TRUE(W().isVisible());
    EXPECT_TRUE(FDialogs.Log.filter("close the application").isEmpty());
    EXPECT_EQ(W().Connector().SelectedItemID(), "6");
}

TEST_F(RunsWindowTest, ARunWithoutASchemeOpensTheSchemesWindowOnNoneAndTheToolBarSaysGraphs)
{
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
        FDialogs.Expect("warning", "Could not locate ItemID=\"0\", jumping to first record.");
        open();
        EXPECT_EQ(seen.ClassName, "TfrmApplicationSchemes");
        EXPECT_TRUE(FDialogs.AllShown());
    }

    auto* toolbar = W().findChild<QToolBar*>("tlbRuns");
    auto* graphs = qobject_cast<QToolButton*>(toolbar->widgetForAction(W().actGraphs));
    ASSERT_NE(graphs, nullptr);
    EXPECT_EQ(graphs->text(), "Graphs");
    EXPECT_EQ(W().actGraphs->text(), "Graphs predef");
}
