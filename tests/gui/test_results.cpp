// The Results window over the example project, two runs calculated by the stand-in model.
#include "WriterFixture.h"

#include "CalculationRun.h"
#include "TApplicationSettings.h"
#include "TCalculation.h"
#include "TModel.h"
#include "TResultExport.h"
#include "TSummaryMaxima.h"
#include "TRiskMatrix.h"
#include "TRunFiles.h"
#include "TfrmResults.h"
#include "TfrmRuns.h"
#include "TBundleArchive.h"
#include "TBundleWriter.h"
#include "ui_TfrmResults.h"

#include <gmock/gmock.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QMenuBar>
#include <QTableView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QTest>

#include <unistd.h>

using namespace writertest;

namespace {

// Project id that every window, calculation, RAC query and bundle in these tests is opened on;
// SetUp calculates its runs 1 and 3.
constexpr int kProject = 3;

// Fixture shared by all tests: the first SetUp calculates and keeps the result in the static
// FCalculated, and each SetUp then restores that copy. Open builds the window with a model tester
// on its proxy and waits for its rows. TearDown takes the tester down before the window.
class ResultsWindowTest : public WriterTest {
public:
    // The first test calculates; every test, the first too, then starts from a copy of the
    // database and run files that left: the model's run is not what these tests look at.
    void SetUp() override
    {
        WriterTest::SetUp();
        // QFile::link never overwrites an existing path, so this assertion fails if the model
        // program's path already exists when SetUp runs.
        ASSERT_TRUE(QFile::link(QStringLiteral(KAVELO_MODEL), TModel::ModelProgramPath()));
        // Makes the PELKA folder under the configured drive root a link to KAVELO_MET_ROOT, beside
        // the model link above.
        ASSERT_TRUE(
            QFile::link(QStringLiteral(KAVELO_MET_ROOT), TApplicationSettings::GetSingleton().DriveRoot() + QStringLiteral("PELKA")));
        // FCalculated is static, so only the suite's first SetUp finds no kept directory and pays
        // for the calculation.
        if (!FCalculated.Dir) {
            // Applies the fixture's ShortRuns(2) statement to the database before TCalculation
            // reads the runs.
            DB().ExecuteDirect(ShortRuns(2));
            TCalculation calculation(kProject);
            // Registered before calculating so the "Finished" box is answered when it appears;
            // Verify afterwards fails if it never came.
            FDialogs.Expect("information", "Finished");
            TCalculationOptions options;
            options.Cores = 2;
            // Runs 1 and 3 only, on two cores; run 2 stays uncalculated and gives the "not
            // calculated" row and the empty cells the sort test needs.
            CalculateToEnd(calculation, {1, 3}, options);
            FDialogs.Verify();
            // run 3's results came from other inputs
            DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET RUNRESULTS='Outdated' WHERE RUNID=3"));
            // Kept after run 3 is marked Outdated, so every restored copy already carries that
            // status.
            ASSERT_NO_FATAL_FAILURE(KeepCalculation(FCalculated));
        }
        // Every test, the first included, starts from the kept copy, so edits such as deleted
        // checksum files, RAC updates or SELECTED flags never reach the next test.
        RestoreCalculation(FCalculated);
    }
    // Releases the kept calculation once, after the suite's last test.
    static void TearDownTestSuite() { FCalculated.Dir.reset(); }
    void TearDown() override
    {
        // The tester watches the window's proxy, so it is destroyed before the window that owns
        // that model.
        FTester.reset();
        FWindow.reset();
        // Dialog expectations left unanswered by a test fail here, before the base teardown.
        FDialogs.Verify();
        WriterTest::TearDown();
    }
    // aSelected holds run ids; with a non-empty list the window opens showing only those runs (see
    // the test with {3}).
    TfrmResults& Open(const QList<int>& aSelected = {})
    {
        FWindow = std::make_unique<TfrmResults>(kProject, QStringLiteral("Example"), aSelected);
        // Fatal mode aborts on the first model-consistency violation, including those raised while
        // sorting and filtering.
        FTester = std::make_unique<QAbstractItemModelTester>(FWindow->Proxy(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        FWindow->show();
        // Waits for the background read to finish, so row counts taken by the caller are final.
        WaitForRows();
        return *FWindow;
    }
    // The summaries the window reads off its thread are on screen.
    void WaitForRows() { ASSERT_TRUE(QTest::qWaitFor([&] { return !FWindow->Reading(); }, 20000)); }
    // Reads "<run id>.sum" from the run directory, the file every expected value in these tests is
    // computed from.
    QVector<TSubstanceMaxima> Summary(int aRunID) const { return TSummaryMaxima::Read(RunDir() + QStringLiteral("/%1.sum").arg(aRunID)); }
    // Reads through the proxy, so rows come in sorted and filtered order; Qt::UserRole gives the
    // raw value, DisplayRole the formatted text.
    QVariant Shown(int aRow, int aColumn, int aRole = Qt::DisplayRole) const { return FWindow->Proxy()->index(aRow, aColumn).data(aRole); }

    std::unique_ptr<TfrmResults> FWindow;
    std::unique_ptr<QAbstractItemModelTester> FTester;
    // Static so that one calculation serves every test of the suite.
    static TKeptCalculation FCalculated;
};

// Out-of-class definition the static member needs.
WriterTest::TKeptCalculation ResultsWindowTest::FCalculated;

}  // namespace

TEST_F(ResultsWindowTest, RowsAreThoseOfTheSummaryFilesAndAnOutdatedRunIsMarked)
{
    TfrmResults& w = Open();
    const QVector<TSubstanceMaxima> one = Summary(1), three = Summary(3);
    ASSERT_GE(one.size(), 2);
    ASSERT_GE(three.size(), 1);
    // every run of the project; those without results in one row each
    const int runs = static_cast<int>(TResultTable::ProjectRuns(kProject).size());
    // Each calculated run contributes one row per substance and every other run one row; e.g. 3
    // project runs, run 1 with 2 substances and run 3 with 1, give 2 + 1 + 3 − 2 = 4 rows.
    ASSERT_EQ(w.Proxy()->rowCount(), one.size() + three.size() + runs - 2);
    // rows by run id, a run's substances in the summary's order
    const auto firstRowOf = [&](int aRunID) {
        for (int r = 0; r < w.Proxy()->rowCount(); ++r)
            if (Shown(r, TResultTable::colRun).toInt() == aRunID) return r;
        return -1;
    };
    // From its first row a run's rows are expected to be consecutive and in summary order, which
    // is why the row is only incremented below.
    for (const auto& [run, summary] : {std::pair{1, one}, std::pair{3, three}}) {
        int row = firstRowOf(run);
        ASSERT_GE(row, 0);
        for (const TSubstanceMaxima& s : summary) {
            SCOPED_TRACE(QStringLiteral("run %1 %2").arg(run).arg(s.Name).toStdString());
            EXPECT_EQ(Shown(row, TResultTable::colRun).toInt(), run);
            EXPECT_EQ(Shown(row, TResultTable::colSubstance).toString(), s.Name);
            EXPECT_EQ(Shown(row, TResultTable::colRole).toString(), s.Parent ? "parent" : "metabolite");
            // Exact comparison: UserRole must hold the summary's double unrounded, unlike the
            // 4-digit text checked further down.
            EXPECT_EQ(Shown(row, TResultTable::colWaterMax, Qt::UserRole).toDouble(), s.Water.Max);
            // a maximum of 0 has no date
            if (s.Water.Max == 0)
                EXPECT_TRUE(Shown(row, TResultTable::colWaterMaxDate, Qt::UserRole).isNull());
            else
                EXPECT_EQ(Shown(row, TResultTable::colWaterMaxDate, Qt::UserRole).toDateTime(), s.Water.MaxDate);
            EXPECT_EQ(Shown(row, TResultTable::colSedimentMax, Qt::UserRole).toDouble(), s.Sediment.Max);
            // For water a missing TWA window must be a null cell; for sediment only the windows
            // present are compared.
            for (int k = 0; k < kTwaWindowCount; ++k) {
                const QVariant water = Shown(row, TResultTable::colWaterTwa + k, Qt::UserRole);
                EXPECT_EQ(water.isNull(), !s.Water.HasTwa[k]);
                if (s.Water.HasTwa[k]) {
                    EXPECT_EQ(water.toDouble(), s.Water.Twa[k]);
                }
                const QVariant sediment = Shown(row, TResultTable::colSedimentTwa + k, Qt::UserRole);
                if (s.Sediment.HasTwa[k]) {
                    EXPECT_EQ(sediment.toDouble(), s.Sediment.Twa[k]);
                }
            }
            // 4 significant digits on screen
            EXPECT_EQ(Shown(row, TResultTable::colWaterMax).toString(),
                      s.Water.Max == 0 ? QStringLiteral("0") : QLocale::c().toString(s.Water.Max, 'g', 4));
            // Only run 3's rows, the Outdated one, get a foreground colour, grey (150, 150, 150);
            // Available rows have none.
            const QVariant grey = Shown(row, TResultTable::colWaterTwa, Qt::ForegroundRole);
            EXPECT_EQ(Shown(row, TResultTable::colStatus).toString(), run == 3 ? "Outdated" : "Available");
            EXPECT_EQ(grey.isValid(), run == 3);
            if (run == 3) {
                EXPECT_EQ(grey.value<QColor>(), QColor(150, 150, 150));
            }
            ++row;
        }
    }
    // not calculated: shown so, no values
    const int row = firstRowOf(2);
    ASSERT_GE(row, 0);
    EXPECT_EQ(Shown(row, TResultTable::colStatus).toString(), "not calculated");
    EXPECT_TRUE(Shown(row, TResultTable::colWaterMax, Qt::UserRole).isNull());
    EXPECT_EQ(Shown(row, TResultTable::colWaterMax).toString(), "");
    // The count label explains the greying whenever some run is not "Available".
    EXPECT_THAT(w.Form()->lblCount->text().toStdString(), ::testing::HasSubstr("not \"Available\" (values greyed)"));
    // units in the headers
    EXPECT_EQ(w.Proxy()->headerData(TResultTable::colWaterMax, Qt::Horizontal).toString(), "Global max. water\n(µg/L)");
    // Tooltip of the tenth sediment TWA column, which the expected text names as the 100-day
    // window.
    EXPECT_EQ(w.Proxy()->headerData(TResultTable::colSedimentTwa + 9, Qt::Horizontal, Qt::ToolTipRole).toString(),
              "TWA sediment 100 d (µg/kg)");
}

TEST_F(ResultsWindowTest, SortsNumbersAsNumbersDatesAsDatesWithEmptyCellsLast)
{
    TfrmResults& w = Open();
    QTableView* grid = w.Form()->grdResults;
    // Casts make the braced list all int; a maximum, the fourth water TWA window and a date column
    // are checked.
    for (const int column : {int(TResultTable::colWaterMax), TResultTable::colWaterTwa + 3, int(TResultTable::colSedimentMaxDate)}) {
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            SCOPED_TRACE(column);
            grid->sortByColumn(column, order);
            bool seenEmpty = false;
            QVariant previous;
            // Walks the sorted rows: once a null cell is seen no value may follow, in both orders,
            // and each value must be in order against the last non-null one.
            for (int r = 0; r < w.Proxy()->rowCount(); ++r) {
                const QVariant v = Shown(r, column, Qt::UserRole);
                // continue leaves previous at the last value, so empty cells do not break the
                // ordering check.
                if (v.isNull()) {
                    seenEmpty = true;
                    continue;
                }
                EXPECT_FALSE(seenEmpty) << "a value after an empty cell in row " << r;
                if (previous.isValid()) {
                    // The date column compares as QDateTime, the others as doubles, so "10" cannot
                    // sort before "9" as text would.
                    const bool inOrder =
                        column == TResultTable::colSedimentMaxDate
                            ? (order == Qt::AscendingOrder ? previous.toDateTime() <= v.toDateTime()
                                                           : previous.toDateTime() >= v.toDateTime())
                            : (order == Qt::AscendingOrder ? previous.toDouble() <= v.toDouble() : previous.toDouble() >= v.toDouble());
                    EXPECT_TRUE(inOrder) << "row " << r;
                }
                previous = v;
            }
            // Each sort must meet at least one empty cell, which run 2's row supplies.
            EXPECT_TRUE(seenEmpty);
        }
    }
}

TEST_F(ResultsWindowTest, FiltersBySubstanceAndLocationAndCopiesTheSelectionWithHeaders)
{
    TfrmResults& w = Open();
    const QVector<TSubstanceMaxima> one = Summary(1);
    // The name of run 1's second substance is used as the filter.
    const QString metabolite = one[1].Name;
    w.SetSubstanceFilter(metabolite);
    ASSERT_GE(w.Proxy()->rowCount(), 1);
    for (int r = 0; r < w.Proxy()->rowCount(); ++r) EXPECT_EQ(Shown(r, TResultTable::colSubstance).toString(), metabolite);
    // An empty string clears the filter before the next one is set.
    w.SetSubstanceFilter(QString());
    // Location of the first row once the substance filter is cleared.
    const QString location = Shown(0, TResultTable::colLocation).toString();
    w.SetLocationFilter(location);
    const int ofLocation = w.Proxy()->rowCount();
    // Expects at least as many rows as run 1 has substances for that location.
    EXPECT_GE(ofLocation, one.size());
    for (int r = 0; r < ofLocation; ++r) EXPECT_EQ(Shown(r, TResultTable::colLocation).toString(), location);
    w.SetLocationFilter(QString());

    // the first two rows, three columns of them
    QItemSelectionModel* selection = w.Form()->grdResults->selectionModel();
    // Starts from no selection so only the six cells below are copied.
    selection->clearSelection();
    // Three non-adjacent columns of the first two rows; the copy keeps just those columns, with a
    // header line.
    for (int r = 0; r < 2; ++r)
        for (const int c : {TResultTable::colRun, TResultTable::colSubstance, TResultTable::colWaterTwa})
            selection->select(w.Proxy()->index(r, c), QItemSelectionModel::Select);
    // CopySelection returns the text and also puts it on the clipboard.
    const QString text = w.CopySelection();
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    // trimmed drops the final newline, leaving the header and two rows.
    const QStringList lines = text.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Run\tSubstance\tTWA water 1 d (µg/L)");
    // Rows 0 and 1 are run 1's first two substances; the TWA is written with FullNumber, not the
    // 4-digit text on screen.
    EXPECT_EQ(lines[1], QStringLiteral("1\t%1\t%2").arg(one[0].Name, TResultExport::FullNumber(one[0].Water.Twa[0])));
    EXPECT_EQ(lines[2], QStringLiteral("1\t%1\t%2").arg(one[1].Name, TResultExport::FullNumber(one[1].Water.Twa[0])));
}

TEST_F(ResultsWindowTest, SelectedRunsOnlyAndExportOfTheRowsShown)
{
    // Opening with run 3 selected switches the run combo to its second entry, showing selected
    // runs only.
    TfrmResults& w = Open({3});
    EXPECT_EQ(w.Form()->cbxRuns->currentIndex(), 1);
    const QVector<TSubstanceMaxima> three = Summary(3);
    ASSERT_EQ(w.Proxy()->rowCount(), three.size());
    const QString file = FDir.filePath(QStringLiteral("three.csv"));
    // offered in the project's folder
    FDialogs.Expect("save file", QFileInfo(RunDir()).absolutePath() + "/Example results.xlsx", file);
    // The information box reports the rows written and the path.
    FDialogs.Expect("information", QStringLiteral("Exported %1 rows to \"%2\".").arg(three.size()).arg(file));
    w.Form()->btnExport->click();
    const QList<QByteArray> lines = ReadText(file).trimmed().split('\n');
    ASSERT_EQ(lines.size(), three.size() + 1);
    // CSV rows begin with run, caption, status, substance and role.
    EXPECT_TRUE(lines[1].startsWith("3,R1 stream drift only,Outdated," + three[0].Name.toUtf8() + ",parent,"));
    // offered where the last export went
    FDialogs.Expect("save file", FDir.filePath(QStringLiteral("Example results.xlsx")), FDir.filePath(QStringLiteral("three.txt")));
    FDialogs.Expect("error", "choose a file name ending in .xlsx, .csv or .json");
    w.Form()->btnExport->click();
    // Showing all runs rereads the summaries, so the rows are awaited before counting.
    w.SetSelectedRunsOnly(false);
    WaitForRows();
    EXPECT_GT(w.Proxy()->rowCount(), three.size());
}

// An export named like the open database (or linked to it) is refused with its reason; the
// database stays as it was, whichever format the name asks for.
TEST_F(ResultsWindowTest, AnExportNeverReplacesTheDatabase)
{
    TfrmResults& w = Open();
    const QString database = DB().DBPath();
    const QByteArray before = ReadText(database);
    // A symbolic link to the database, named as a CSV export.
    const QString linked = FDir.filePath(QStringLiteral("results.csv"));
    ASSERT_TRUE(QFile::link(database, linked));
    const QString hard = FDir.filePath(QStringLiteral("results.json"));
    // A POSIX hard link, named as JSON: it has no link of its own to detect, so it must be
    // recognised as the database file itself.
    ASSERT_EQ(::link(QFile::encodeName(database).constData(), QFile::encodeName(hard).constData()), 0);
    // The database path, the symbolic link and the hard link in turn; each must be refused with
    // its own reason, checked per click by Verify.
    for (const QString& target : {database, linked, hard}) {
        FDialogs.Expect("save file", "Export results", target);
        FDialogs.Expect("error", target == linked ? "is a symbolic link" : "is the database file");
        w.Form()->btnExport->click();
        FDialogs.Verify();
    }
    // The database's bytes are compared whole, so any write through a link would show.
    EXPECT_EQ(ReadText(database), before);
}

TEST_F(ResultsWindowTest, TheRunsWindowOpensItFromItsToolbarAndItsViewMenu)
{
    TfrmRuns runs(&DB(), kProject);
    runs.show();
    auto* toolbar = runs.findChild<QToolBar*>(QStringLiteral("tlbRuns"));
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->actions().contains(runs.actResults));
    // Every top-level menu is searched for the "Results..." entry, not only one menu.
    bool inMenu = false;
    for (QAction* menu : runs.findChild<QMenuBar*>(QStringLiteral("mnuRuns"))->actions())
        if (menu->menu())
            for (QAction* a : menu->menu()->actions()) inMenu = inMenu || a->text() == "Results...";
    EXPECT_TRUE(inMenu);
    int rows = -1;
    // The zero-delay timer runs once an event loop turns; trigger returns only after the results
    // window is closed below, so rows holds its count when checked.
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* results = qobject_cast<TfrmResults*>(top); results && results->isVisible()) {
                // The window reads its rows off its thread, so they are awaited before counting.
                EXPECT_TRUE(QTest::qWaitFor([&] { return !results->Reading(); }, 20000));
                rows = results->Proxy()->rowCount();
                results->Form()->btnClose->click();
            }
    });
    runs.actResults->trigger();
    EXPECT_GT(rows, 2);
}

TEST_F(ResultsWindowTest, TheRunsWindowsFileMenuExportsADossierBundleAndVerifiesIt)
{
    // Ticks runs 1 and 3 and unticks every other run, so the bundle takes exactly two runs.
    DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET SELECTED = CASE WHEN RUNID IN (1, 3) THEN 'YES' ELSE 'NO' END"));
    TfrmRuns runs(&DB(), kProject);
    runs.show();
    QStringList fileMenu;
    // The File menu's text includes its "&" mnemonic.
    for (QAction* menu : runs.findChild<QMenuBar*>(QStringLiteral("mnuRuns"))->actions())
        if (menu->menu() && menu->text() == QStringLiteral("&File"))
            for (QAction* a : menu->menu()->actions()) fileMenu << a->text();
    EXPECT_TRUE(fileMenu.contains(QStringLiteral("Export dossier bundle…")));
    EXPECT_TRUE(fileMenu.contains(QStringLiteral("Verify dossier bundle…")));

    // the project's own database is made from the template an installation keeps
    const QString shipped = TApplicationSettings::GetSingleton().Layout().TemplateDatabase();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(shipped).absolutePath()));
    // Installs the test template at the expected path only when no template is there yet.
    ASSERT_TRUE(QFile::exists(shipped) || QFile::copy(TTemplateTestDatabase::TemplatePath(), shipped));
    const QString bundle = QDir(RunDir()).absoluteFilePath(QStringLiteral("../dossier.tar.gz"));
    // the ticked runs; those not "Available" (what the windows of earlier tests left decides) go in marked when the user says so
    const QStringList incomplete = TBundleWriter::IncompleteRuns(kProject, {1, 3});
    if (!incomplete.isEmpty())
        FDialogs.Expect("question", "are not \"Available\": " + incomplete.join(QStringLiteral(", ")) + ".", QStringLiteral("Yes"));
    FDialogs.Expect("save file", "Export dossier bundle", bundle);
    FDialogs.Expect("information", "Bundled 2 runs of project \"Example\"");
    runs.actExportBundle->trigger();
    FDialogs.Verify();
    ASSERT_TRUE(QFileInfo(bundle).isFile());

    // the bundled database opens in the runs window with the bundled runs
    const QString database = QDir(RunDir()).absoluteFilePath(QStringLiteral("../bundled.fdb"));
    {
        // The reader is scoped so the archive is closed before the extracted database is opened.
        TBundleArchiveReader reader(bundle);
        QString name;
        qint64 size = 0;
        // Copies the entry named project.fdb out of the archive; every other entry is skipped.
        while (reader.Next(name, size))
            if (name == QStringLiteral("project.fdb")) WriteText(database, reader.ReadAll(size));
    }
    {
        TDACDatabase bundled;
        ConnectTestDatabase(bundled, database);
        {
            // The window is destroyed in its own scope before the connection it uses is closed.
            TfrmRuns window(&bundled, kProject);
            window.show();
            // Only the two bundled runs are in the bundled database.
            EXPECT_EQ(window.Connector().Model()->rowCount(), 2);
        }
        bundled.Disconnect();
    }

    FDialogs.Expect("open file", "Verify dossier bundle", bundle);
    FDialogs.Expect("question", "Every file matches the manifest", QStringLiteral("Yes"));
    // Incomplete runs went into the bundle without results, so verification does not calculate
    // them again.
    FDialogs.Expect("information", incomplete.isEmpty() ? QStringLiteral("Calculated 2 runs again: every summary's numbers are identical.")
                                                        : QStringLiteral("bundled without results, not calculated again"));
    runs.actVerifyBundle->trigger();
    FDialogs.Verify();

    // bytes that are no bundle are refused with the reason
    const QString noise = QDir(RunDir()).absoluteFilePath(QStringLiteral("1.sum"));
    FDialogs.Expect("open file", "Verify dossier bundle", noise);
    FDialogs.Expect("error", "cannot be read");
    runs.actVerifyBundle->trigger();
}

TEST_F(ResultsWindowTest, TheRiskTabJudgesTheSameRowsAgainstTheRacsAndFollowsTheirEdits)
{
    // the copy a test starts from lies in another folder than the one run 1's input named: without
    // the record of that input the run is "Available" as it was calculated
    QFile::remove(TRunFiles::InputChecksumFileIn(RunDir(), 1));
    TfrmResults& w = Open();
    // Tab 1 is the Risk tab.
    w.ShowTab(1);
    // A local tester on the risk proxy; it is destroyed when the test ends, before TearDown
    // destroys the window.
    QAbstractItemModelTester riskTester(w.RiskProxy(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QVector<TRac> racs = TRacs::OfProject(DB(), kProject);
    ASSERT_GE(racs.size(), 3) << "the example's RACs";
    TRiskItemModel* model = w.RiskModel();
    // Compared with the unfiltered table model: both hold one row per run and substance.
    ASSERT_EQ(model->rowCount(), w.Model()->rowCount()) << "one row per run and substance, as the table";
    const auto cellText = [&](int aRow, int aColumn) { return w.RiskProxy()->index(aRow, aColumn).data().toString(); };
    int judged = 0, outdated = 0;
    for (int r = 0; r < w.RiskProxy()->rowCount(); ++r) {
        const int run = w.RiskProxy()->index(r, TRiskItemModel::colRun).data().toInt();
        const QString substance = cellText(r, TRiskItemModel::colSubstance);
        for (int c = 0; c < model->Matrix().Columns.size(); ++c) {
            const TRiskColumn& column = model->Matrix().Columns[c];
            const int shown = TRiskItemModel::colFirstRac + c;
            const TRac* rac = nullptr;
            // The RAC matching this row's substance and the column's group, kind and window; with
            // several matches the last one wins.
            for (const TRac& candidate : racs)
                if (candidate.Substance == substance && candidate.Group == column.Group && candidate.Kind == column.Kind &&
                    candidate.WindowDays == column.WindowDays)
                    rac = &candidate;
            SCOPED_TRACE(QStringLiteral("run %1 %2 %3 %4").arg(run).arg(substance, column.Caption(), cellText(r, TRiskItemModel::colStatus)).toStdString());
            // A column without a RAC for this substance shows an empty cell.
            if (!rac) {
                EXPECT_EQ(cellText(r, shown), "");
                continue;
            }
            const QString status = cellText(r, TRiskItemModel::colStatus);
            // Any status other than "Available" replaces the ratio and the verdict, without a
            // background colour.
            if (status != QStringLiteral("Available")) {
                // outdated, failed or not calculated: its status, never a pass
                EXPECT_EQ(cellText(r, shown), status);
                EXPECT_FALSE(w.RiskProxy()->index(r, shown).data(Qt::BackgroundRole).isValid());
                EXPECT_EQ(cellText(r, model->VerdictColumn()), status);
                // At least three such cells of run 3 are expected.
                if (run == 3) ++outdated;
                continue;
            }
            // by hand, from the summary the model wrote
            const QVector<TSubstanceMaxima> summary = Summary(run);
            const TSubstanceMaxima* s = nullptr;
            for (const TSubstanceMaxima& m : summary)
                if (m.Name == substance) s = &m;
            ASSERT_NE(s, nullptr);
            const TQuantityMaxima& q = rac->Kind == TRacKind::Sediment ? s->Sediment : s->Water;
            // WindowDays 0 means the global maximum; otherwise the TWA of the window
            // TwaWindowIndex maps the days to.
            const double pec = rac->WindowDays == 0 ? q.Max : q.Twa[static_cast<size_t>(TwaWindowIndex(rac->WindowDays))];
            // For example a PEC of 0.5 against a RAC of 2 gives 0.25, shown as "0.25" with 3
            // significant digits and a green background.
            const double ratio = pec / rac->Value;
            EXPECT_DOUBLE_EQ(w.RiskProxy()->index(r, shown).data(Qt::UserRole).toDouble(), ratio);
            EXPECT_EQ(cellText(r, shown), QLocale::c().toString(ratio, 'g', 3));
            const QColor back = w.RiskProxy()->index(r, shown).data(Qt::BackgroundRole).value<QBrush>().color();
            // A ratio of exactly 1 still passes (green); only above 1 is red.
            EXPECT_EQ(back, ratio <= 1 ? QColor(198, 239, 206) : QColor(255, 199, 206));
            ++judged;
        }
    }
    EXPECT_GE(judged, 3);
    EXPECT_GE(outdated, 3);

    // the filters of the table apply; the summary counts the rows shown
    w.SetSubstanceFilter(QStringLiteral("Parent-A"));
    ASSERT_GE(w.RiskProxy()->rowCount(), 2);
    for (int r = 0; r < w.RiskProxy()->rowCount(); ++r) EXPECT_EQ(cellText(r, TRiskItemModel::colSubstance), "Parent-A");

    // a RAC edited elsewhere judges the rows anew: every RAC of Parent-A a million times higher passes
    DB().ExecuteDirect(QStringLiteral("UPDATE RACS SET RACVALUE = RACVALUE * 1e6 WHERE SUBSTANCECODE = 'Parent-A'"));
    w.ReloadRacs();
    // Only run 1 counts as calculated: run 3 is Outdated and run 2 not calculated.
    EXPECT_EQ(w.Form()->lblRiskSummary->text(), "Parent-A: 1 of 1 calculated runs pass");
    int row1 = -1;
    for (int r = 0; r < w.RiskProxy()->rowCount(); ++r)
        if (w.RiskProxy()->index(r, TRiskItemModel::colRun).data().toInt() == 1) row1 = r;
    ASSERT_GE(row1, 0);
    EXPECT_EQ(cellText(row1, model->VerdictColumn()), "pass");

    // a copy of the verdict and the first RAC with their headers
    QItemSelectionModel* selection = w.Form()->grdRisk->selectionModel();
    selection->clearSelection();
    // Run, first RAC and verdict columns of run 1's row.
    for (const int c : {static_cast<int>(TRiskItemModel::colRun), static_cast<int>(TRiskItemModel::colFirstRac), model->VerdictColumn()})
        selection->select(w.RiskProxy()->index(row1, c), QItemSelectionModel::Select);
    const QStringList lines = w.CopySelection().trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    // The header line uses the RAC column's caption.
    EXPECT_EQ(lines[0], QStringLiteral("Run\t%1\tVerdict").arg(model->Matrix().Columns[0].Caption()));
    EXPECT_EQ(lines[1], QStringLiteral("1\t%1\tpass")
                            .arg(TResultExport::FullNumber(w.RiskProxy()->index(row1, TRiskItemModel::colFirstRac).data(Qt::UserRole).toDouble())));
}

// The PEC basis chosen in the tab judges the same rows by the years' values; beside each row the
// route that drove its peak.
TEST_F(ResultsWindowTest, ATemporalPercentileBasisJudgesByTheYearsAndTheRouteOfThePeakIsShown)
{
    // As in the previous test, run 1 stays "Available" without its input record.
    QFile::remove(TRunFiles::InputChecksumFileIn(RunDir(), 1));
    TfrmResults& w = Open();
    w.ShowTab(1);
    // The percentile box is enabled only while a non-global basis is chosen.
    EXPECT_FALSE(w.Form()->spnPercentile->isEnabled());
    w.Form()->cbxBasis->setCurrentIndex(1);
    EXPECT_TRUE(w.Form()->spnPercentile->isEnabled());
    w.Form()->spnPercentile->setValue(50);
    const TRiskMatrix& matrix = w.RiskModel()->Matrix();
    EXPECT_EQ(matrix.Basis.Percentile, 50);
    EXPECT_TRUE(w.Form()->lblRiskSummary->text().endsWith(" (PEC: the 50th percentile of the annual values)"))
        << w.Form()->lblRiskSummary->text().toStdString();
    int checked = 0;
    // Only run 1's rows are checked, against its own summary's annual values.
    for (int r = 0; r < matrix.Rows.size(); ++r) {
        const TRiskRow& row = matrix.Rows[r];
        if (row.Result.RunID != 1) continue;
        const QVector<TSubstanceMaxima> summary = Summary(1);
        const TSubstanceMaxima* s = nullptr;
        for (const TSubstanceMaxima& m : summary)
            if (m.Name == row.Result.Substance) s = &m;
        ASSERT_NE(s, nullptr);
        ASSERT_FALSE(s->Years.isEmpty());
        EXPECT_EQ(w.RiskModel()->index(r, w.RiskModel()->RouteColumn()).data().toString(), s->Routes.Text());
        for (const TRiskCell& cell : row.Cells) {
            // Cells without a pass or fail verdict have no PEC to check.
            if (cell.Verdict != TRiskVerdict::Pass && cell.Verdict != TRiskVerdict::Fail) continue;
            const TRac& rac = matrix.Racs[cell.Rac];
            // (year, value) pairs from which the percentile function returns both the PEC and the
            // year it was taken from; the cell must store both.
            QVector<std::pair<int, double>> values;
            for (const TAnnualValues& y : s->Years) {
                const TAnnualQuantity& q = rac.Kind == TRacKind::Sediment ? y.Sediment : y.Water;
                values.append({y.Year, rac.WindowDays == 0 ? q.Max : q.Twa[static_cast<size_t>(TwaWindowIndex(rac.WindowDays))]});
            }
            double pec = 0;
            int year = 0;
            ASSERT_TRUE(TTemporalPercentile::Of(values, 50, pec, year));
            EXPECT_EQ(cell.Pec, pec);
            EXPECT_EQ(cell.Year, year);
            // The cell's column is its position in row.Cells, found by pointer difference, offset
            // by colFirstRac.
            EXPECT_DOUBLE_EQ(w.RiskModel()->index(r, TRiskItemModel::colFirstRac + static_cast<int>(&cell - row.Cells.data())).data(Qt::UserRole).toDouble(),
                             pec / rac.Value);
            ++checked;
        }
    }
    EXPECT_GE(checked, 1);
    EXPECT_EQ(w.RiskModel()->headerData(w.RiskModel()->RouteColumn(), Qt::Horizontal).toString(), "Peak driven by");
    // back to the global maximum
    w.Form()->cbxBasis->setCurrentIndex(0);
    // Index 0 returns the basis to the global maximum.
    EXPECT_TRUE(w.RiskModel()->Matrix().Basis.Global());
}

// The workbook holds the table's sheets and, the project having RACs, the risk sheets; with the
// Risk tab shown, CSV and JSON are the matrix.
TEST_F(ResultsWindowTest, ExportsTakeTheRiskSheetsAndTheMatrixOfTheTabShown)
{
    TfrmResults& w = Open();
    const QString book = FDir.filePath(QStringLiteral("both.xlsx"));
    w.ExportTo(book);
    // The workbook's sheet names are read with python3 and openpyxl, which must be installed,
    // allowing up to 60 seconds.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import sys, openpyxl; print(','.join(openpyxl.load_workbook(sys.argv[1]).sheetnames))"), book});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList sheets = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char(','));
    EXPECT_EQ(sheets.first(), "All runs");
    // The last four sheets are the risk sheets, since the project has RACs.
    EXPECT_EQ(sheets.mid(sheets.size() - 4), (QStringList{"Risk", "Risk summary", "RACs", "Annual values"}));

    const QString table = FDir.filePath(QStringLiteral("table.csv")), matrix = FDir.filePath(QStringLiteral("matrix.csv"));
    // With the table tab shown, CSV is the table; after ShowTab(1) the same format writes the risk
    // matrix.
    w.ExportTo(table);
    w.ShowTab(1);
    w.ExportTo(matrix);
    EXPECT_TRUE(ReadText(table).startsWith("run,caption,status,substance,role,water_max,"));
    EXPECT_TRUE(ReadText(matrix).startsWith("run,caption,location,water_body,entry_route,status,substance,role,organism_group,kind,"));
    const QString json = FDir.filePath(QStringLiteral("matrix.json"));
    w.ExportTo(json);
    // The JSON holds one "racs" entry per RAC of the project.
    EXPECT_EQ(QJsonDocument::fromJson(ReadText(json)).object().value("racs").toArray().size(), TRacs::OfProject(DB(), kProject).size());
}
