// The initial content profile of a run's sediment, edited on the run's own list.
#include "TfrmInitialConcentrations.h"
#include "WindowTest.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

// Fixture that stores runs with their sediment profiles and opens the initial concentrations
// window on one run, keeping the window in FWindow for Edit and the base class's helpers.
class InitialConcentrationsWindow : public WindowTest {
protected:
    // A run with a sediment profile of (depth, content) rows.
    qint64 Run(const QList<std::pair<double, double>>& aProfile)
    {
        // FRuns numbers the captions, so the runs of one test differ: the second call in a test
        // gives "Run 2".
        const qint64 run = NewRun(QStringLiteral("Run %1").arg(++FRuns));
        // The profile rows are inserted into a list opened with omEmpty and each is saved at once,
        // so the database holds the whole profile before any window opens.
        TdcINITIALCONCSEDIMENT rows(FDB.get());
        rows.Open(omEmpty);
        for (const auto& [depth, content] : aProfile) {
            TdciINITIALCONCSEDIMENT* r = rows.Item(rows.Insert());
            r->SetRUNID(static_cast<int>(run));
            r->SetDEPTH(depth);
            r->SetCONCENTRATION(content);
            r->Save();
        }
        return run;
    }
    TfrmInitialConcentrations& Open(qint64 aRun)
    {
        // The window is built before the model testers, so they can watch both the grid's model
        // and its source model from the start. Being fatal, they end the test at the first
        // inconsistent model signal. The returned reference stays valid because FWindow takes
        // ownership.
        auto window = std::make_unique<TfrmInitialConcentrations>(FDB.get(), static_cast<int>(aRun));
        TfrmInitialConcentrations& result = *window;
        FTester =
            std::make_unique<QAbstractItemModelTester>(window->Connector().Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        FSourceTester = std::make_unique<QAbstractItemModelTester>(window->Connector().SourceModel(),
                                                                   QAbstractItemModelTester::FailureReportingMode::Fatal);
        FWindow = std::move(window);
        result.show();
        return result;
    }
    // Looks up a line edit by object name on the window last opened; gives nullptr if there is
    // none.
    QLineEdit* Edit(const char* aName) { return FWindow->findChild<QLineEdit*>(aName); }
    int FRuns = 0;
};

TEST_F(InitialConcentrationsWindow, ShowsTheRunsProfileAndANewRowBelongsToTheRun)
{
    // A first run with a row of its own, so the window must show only the profile of the run it
    // was opened on.
    Run({{0.02, 7}});
    const qint64 run = Run({{0.01, 0.02}, {0, 0.05}});
    TfrmInitialConcentrations& window = Open(run);
    EXPECT_EQ(window.windowTitle().toStdString(), "FOCUS_KAVELO_6.6.4 Initial content sediment");
    EXPECT_EQ(window.ItemID(), QString::number(run));
    ASSERT_EQ(window.Connector().RowCount(), 2);
    // Row 1 holds the depth 0 row although it was inserted second, so the grid does not follow
    // insertion order.
    EXPECT_EQ(Cell(1, 0).toStdString(), "0");
    EXPECT_EQ(Cell(1, 1).toStdString(), "0.05");
    EXPECT_EQ(Cell(2, 0).toStdString(), "0.01");
    EXPECT_EQ(window.GridMenu()->actions().last()->text().toStdString(), "Refresh");

    // Insert, typing both fields and Save must store a row that carries the window's run id, and
    // the run's own list then has 3 rows.
    window.actInsert->trigger();
    QTest::keyClicks(Edit("edtInitialConcSedimentDepth"), "0.05");
    QTest::keyClicks(Edit("edtInitialConcSedimentConcentration"), "0.001");
    window.actSave->trigger();
    EXPECT_EQ(Count("INITIALCONCSEDIMENT", QStringLiteral("RUNID=%1 AND DEPTH=0.05 AND CONCENTRATION=0.001").arg(run)), 1);
    EXPECT_EQ(window.Runs_dcInitialConcSediment()->Count(), 3);
}

TEST_F(InitialConcentrationsWindow, ACopyHasNoDepthUntilTheUserGivesOne)
{
    const qint64 run = Run({{0.01, 0.02}});
    // The window is made active so that focus can move to the depth field after the copy.
    QApplication::setActiveWindow(&Open(run));
    FDialogs.Expect("warning", "A copy is made but not yet saved to the database.\r\rPlease fill in a Depth (m):");
    FWindow->actCopy->trigger();
    QLineEdit* depth = Edit("edtInitialConcSedimentDepth");
    // The copy keeps the content 0.02 but leaves Depth empty with focus in it, and nothing is
    // saved until the user saves.
    EXPECT_EQ(depth->text().toStdString(), "");
    EXPECT_EQ(QApplication::focusWidget(), depth);
    EXPECT_EQ(Edit("edtInitialConcSedimentConcentration")->text().toStdString(), "0.02");
    EXPECT_EQ(Count("INITIALCONCSEDIMENT", QStringLiteral("RUNID=%1").arg(run)), 1);
    // Saving with an empty Depth is refused with this error; only the second Save, after typing a
    // depth, stores the row.
    FDialogs.Expect("error", "Depth cannot be empty");
    FWindow->actSave->trigger();
    QTest::keyClicks(depth, "0.03");
    FWindow->actSave->trigger();
    EXPECT_EQ(Count("INITIALCONCSEDIMENT", QStringLiteral("RUNID=%1 AND DEPTH=0.03 AND CONCENTRATION=0.02").arg(run)), 1);
}

TEST_F(InitialConcentrationsWindow, TheProfileOfALockedRunOrOfARunOfALockedProjectIsShownOnly)
{
    // Both kinds of lock are tried: the run itself, then the run's project.
    for (bool byProject : {false, true}) {
        const qint64 run = Run({{0.01, 0.02}});
        LockRun(run, byProject);
        TfrmInitialConcentrations& window = Open(run);
        EXPECT_EQ(window.Connector().RowCount(), 1);
        EXPECT_TRUE(Edit("edtInitialConcSedimentDepth")->isReadOnly()) << byProject;
        EXPECT_TRUE(Edit("edtInitialConcSedimentConcentration")->isReadOnly()) << byProject;
        for (QAction* a : {window.actInsert, window.actDelete, window.actCopy})
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    }
}

TEST_F(InitialConcentrationsWindow, RefreshAsksAboutChangesAndReadsTheProfileAgain)
{
    const qint64 run = Run({{0.01, 0.02}});
    TfrmInitialConcentrations& window = Open(run);
    QLineEdit* content = Edit("edtInitialConcSedimentConcentration");
    // The content edit is changed but not saved, and then a row is written straight into the table
    // behind the window.
    content->selectAll();
    QTest::keyClicks(content, "0.5");
    FDB->ExecuteDirect(
        QStringLiteral("INSERT INTO INITIALCONCSEDIMENT (INITIALCONCSEDIMENTID, RUNID, DEPTH, CONCENTRATION) VALUES (900, %1, 0.2, 1)")
            .arg(run));
    // Answering No drops the edit, so the refresh shows the original 0.02 and also the row
    // inserted directly, 2 rows in all.
    FDialogs.Expect("question", "Save the item of InitialConcSediment ?", "No");
    window.actRefresh->trigger();
    EXPECT_EQ(window.Connector().RowCount(), 2);
    EXPECT_EQ(Cell(1, 1).toStdString(), "0.02");
}

TEST_F(InitialConcentrationsWindow, ARunThatIsNotThereIsRefused)
{
    // The constructor refuses a run id that is not in the database; ErrorOf hands back the message
    // it raised.
    EXPECT_EQ(ErrorOf([&] { TfrmInitialConcentrations window(FDB.get(), 4711); }), "TfrmInitialConcentrations.Create : Run 4711 not found");
}

}  // namespace
