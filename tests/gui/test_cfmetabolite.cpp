// The correction factors of a run's water metabolites, named as the stand-in
// substance plug-in names them.
#include "CommonKORAConstants.h"
#include "TKORAInterface.h"
#include "TRegistryKey.h"
#include "TSubstanceChanges.h"
#include "TfrmCFMetaboliteUpstreamCatchment.h"
#include "WindowTest.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// Substance GUIDs of the plug-in set up in SetUp; the tests depend on which water metabolites each
// of them has.
const QString kParentA = "{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2C01}";
const QString kHighKocC = "{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2C08}";
const QString kIncompleteB = "{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2C07}";

// Window tests of TfrmCFMetaboliteUpstreamCatchment against the test database, with the KORA
// plug-in library chosen through the registry in SetUp.
class CFMetaboliteWindow : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The registry value is written before the singleton is created, so the library given by
        // KORA_STANDIN is in place when the interface is set up.
        TRegistryKey(TRegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\Velderwerk\\KORA"))
            .WriteString(QStringLiteral("kora_dll"), KORA_STANDIN);
        TKORAInterface::CreateSingleton(".");
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the base fixture first, then the plug-in
        // singleton.
        WindowTest::TearDown();
        TKORAInterface::DestroySingleton();
    }
    // A run of aSubstance whose factors follow the plug-in's water metabolites, as the runs window keeps them.
    qint64 Run(const QString& aSubstance)
    {
        TdcRUNS runs(FDB.get());
        runs.Open(omEmpty);
        TdciRUNS* run = runs.Item(runs.Insert());
        // FRuns numbers both the scheme and the caption, so the second call makes "Scheme 2" and
        // "Run 2".
        MakeValid(*run, NewScheme(QStringLiteral("Scheme %1").arg(++FRuns)));
        run->SetSUBSTANCEGUID(aSubstance);
        run->SetCAPTION(QStringLiteral("Run %1").arg(FRuns));
        // The run is saved first so that it exists, with its substance, when SyncCorrectionFactors
        // adds its factor rows.
        run->Save();
        // Adds one row per water metabolite of the substance; the first test shows that each
        // starts at factor 0.
        TSubstanceChanges::SyncCorrectionFactors(*run);
        return run->RUNID();
    }
    void Factor(qint64 aRun, const QString& aGUID, double aFactor)
    {
        TdcCFMETABOLITEUPSTREAMCATCHMENT rows(FDB.get());
        rows.Open(omEmpty);
        TdciCFMETABOLITEUPSTREAMCATCHMENT* r = rows.Item(rows.Insert());
        r->SetRUNID(static_cast<int>(aRun));
        r->SetSUBSTANCEGUID(aGUID);
        r->SetCORRECTIONFACTOR(aFactor);
        r->Save();
    }
    TfrmCFMetaboliteUpstreamCatchment& Open(qint64 aRun)
    {
        // The window is built before it is shown, so its models exist for the testers set up
        // below.
        auto window = std::make_unique<TfrmCFMetaboliteUpstreamCatchment>(FDB.get(), static_cast<int>(aRun));
        TfrmCFMetaboliteUpstreamCatchment& result = *window;
        // Fatal testers on both the proxy model and its source abort the test on any model error
        // from showing the window onward; they are replaced before FWindow, so old testers never
        // outlive the old window's models.
        FTester =
            std::make_unique<QAbstractItemModelTester>(window->Connector().Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        FSourceTester = std::make_unique<QAbstractItemModelTester>(window->Connector().SourceModel(),
                                                                   QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The fixture owns the window; the returned reference stays valid until the next Open or
        // teardown.
        FWindow = std::move(window);
        result.show();
        return result;
    }
    QStringList Column(int aColumn)
    {
        QStringList cells;
        // Rows are counted from 1 up to RowCount, and the cells come back in grid order.
        for (int row = 1; row <= FWindow->Connector().RowCount(); ++row) cells << Cell(row, aColumn);
        return cells;
    }
    // Looks a line edit up by object name; the result is null if the window has none with that
    // name.
    QLineEdit* Edit(const char* aName) { return FWindow->findChild<QLineEdit*>(aName); }

    TSettingsSandbox FSettings;
    // Counts the runs made by Run in this test, giving unique scheme and caption names.
    int FRuns = 0;
};

TEST_F(CFMetaboliteWindow, ListsExactlyThePluginsWaterMetabolitesOfTheRunsSubstance)
{
    // the stand-in's Parent-A has sediment and soil metabolites beside these
    const QList<std::pair<QString, QStringList>> cases{{kParentA, {"MetWat-A1", "MetWS-A3"}}, {kHighKocC, {"MetKoc-C1"}}};
    for (const auto& [substance, codes] : cases) {
        TKORAEntryList water;
        // The plug-in's own list is the reference: its size must match the expected codes before
        // the window is compared.
        TKORAInterface::GetMetaboliteGUIDList(substance, CommonKORAConstants::CompartmentWater, true, true, water);
        ASSERT_EQ(water.size(), codes.size()) << substance.toStdString();
        // Each pass of the loop opens a new window, which replaces the previous one.
        Open(Run(substance));
        EXPECT_EQ(Column(0), codes) << substance.toStdString();
        // Synced rows start with factor 0, shown as "0".
        EXPECT_EQ(Column(1), QStringList(codes.size(), "0"));
    }
}

TEST_F(CFMetaboliteWindow, ShowsThePluginsCodesTheirIncompletenessAndUnknownSubstances)
{
    const qint64 run = Run(kParentA);
    // The synced rows are removed, so only the four rows below fill the grid.
    FDB->ExecuteDirect(QStringLiteral("DELETE FROM CFMETABOLITEUPSTREAMCATCHMENT WHERE RUNID=%1").arg(run));
    Factor(run, "{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2C02}", 0.25);
    // A metabolite the plug-in marks as incomplete is shown with "(incomplete)" after its code.
    Factor(run, kIncompleteB, 1);
    // A GUID the plug-in does not know and the blank one both show as "unknown substance" but keep
    // their factors.
    Factor(run, "{00000000-0000-0000-0000-00000000DEAD}", 0.5);
    Factor(run, "  ", 0);
    TfrmCFMetaboliteUpstreamCatchment& window = Open(run);
    // The title puts the program name and version in front of the window's caption.
    EXPECT_EQ(window.windowTitle().toStdString(), "FOCUS_KAVELO_6.6.4 - Correction Factor water metabolites");
    EXPECT_EQ(Column(0), (QStringList{"MetWat-A1", "Incomplete-B (incomplete)", "unknown substance", "unknown substance"}));
    EXPECT_EQ(Column(1), (QStringList{"0.25", "1", "0.5", "0"}));
    // The code field shows the same display text as the grid's first column and cannot be edited.
    QLineEdit* code = Edit("edtCFMetaboliteUpstreamCatchmentSubstanceGUID");
    EXPECT_EQ(code->text().toStdString(), "MetWat-A1");
    EXPECT_TRUE(code->isReadOnly());
    // Moving to the next row updates the editor, and the window's item id follows the connector's
    // selection.
    window.Connector().GotoNextRow();
    EXPECT_EQ(code->text().toStdString(), "Incomplete-B (incomplete)");
    EXPECT_EQ(window.CFMetaboliteUpstreamCatchmentItemID(), window.Connector().SelectedItemID());
}

TEST_F(CFMetaboliteWindow, OnlyTheFactorChangesWithinItsRange)
{
    const qint64 run = Run(kParentA);
    TfrmCFMetaboliteUpstreamCatchment& window = Open(run);
    EXPECT_FALSE(window.actInsert->isVisible());
    EXPECT_FALSE(window.actDelete->isVisible());
    EXPECT_FALSE(window.actCopy->isVisible());
    QStringList menu;
    for (QAction* a : window.GridMenu()->actions()) menu << a->text();
    EXPECT_EQ(menu, (QStringList{"Copy grid to clipboard", "Copy row to clipboard", "Find...", "Find Next", "Refresh"}));
    // the rows are the plug-in's: the Insert key adds none
    QTest::keyClick(window.Grid(), Qt::Key_Insert);
    // Still only the two synced rows.
    EXPECT_EQ(window.Connector().RowCount(), 2);

    QLineEdit* factor = Edit("edtCFMetaboliteUpstreamCatchmentCORRECTIONFACTOR");
    factor->selectAll();
    // 1.0001 lies just above the upper bound 1, so saving shows the range error.
    QTest::keyClicks(factor, "1.0001");
    FDialogs.Expect("error", "Fraction metabolite formed in water from spray drift mass in upstream catchment out of range [0 .. 1]");
    window.actSave->trigger();
    factor->selectAll();
    // 0.75 lies within [0 .. 1] and saves without a dialog.
    QTest::keyClicks(factor, "0.75");
    window.actSave->trigger();
    // The row is read back by the selected CFID, to check the stored factor and that the first
    // cell still shows the metabolite's text.
    const QString guid = Fetch("SUBSTANCEGUID", "CFMETABOLITEUPSTREAMCATCHMENT", "CFID=" + window.Connector().SelectedItemID()).toString();
    EXPECT_EQ(Fetch("CORRECTIONFACTOR", "CFMETABOLITEUPSTREAMCATCHMENT", "CFID=" + window.Connector().SelectedItemID()).toDouble(), 0.75);
    EXPECT_EQ(Cell(1, 0), MetaboliteDisplayText(guid));

    // the Delete key still removes a row, after the standard question
    FDialogs.Expect("question", "Do you really want to delete this item of CFMetaboliteUpstreamCatchment ?", "OK");
    // Of the two synced rows, one is deleted and one is left for this run.
    QTest::keyClick(window.Grid(), Qt::Key_Delete);
    EXPECT_EQ(Count("CFMETABOLITEUPSTREAMCATCHMENT", QStringLiteral("RUNID=%1").arg(run)), 1);
}

TEST_F(CFMetaboliteWindow, TheFactorsOfALockedRunOrOfARunOfALockedProjectAreShownOnly)
{
    // Covers both a locked run and a run of a locked project; LockRun is told which through its
    // second argument.
    for (bool byProject : {false, true}) {
        const qint64 run = Run(kParentA);
        LockRun(run, byProject);
        TfrmCFMetaboliteUpstreamCatchment& window = Open(run);
        EXPECT_EQ(window.Connector().RowCount(), 2);
        EXPECT_TRUE(Edit("edtCFMetaboliteUpstreamCatchmentCORRECTIONFACTOR")->isReadOnly()) << byProject;
        // Delete does nothing here: no question is expected and both rows stay.
        QTest::keyClick(window.Grid(), Qt::Key_Delete);
        EXPECT_EQ(Count("CFMETABOLITEUPSTREAMCATCHMENT", QStringLiteral("RUNID=%1").arg(run)), 2);
        EXPECT_FALSE(window.actSave->isEnabled());
    }
}

TEST_F(CFMetaboliteWindow, CloseAcceptsAndCancelRejectsAfterTheSaveQuestion)
{
    const qint64 run = Run(kParentA);
    TfrmCFMetaboliteUpstreamCatchment& window = Open(run);
    QLineEdit* factor = Edit("edtCFMetaboliteUpstreamCatchmentCORRECTIONFACTOR");
    factor->selectAll();
    QTest::keyClicks(factor, "0.5");
    // Cancel with an unsaved edit asks about saving; answering Cancel keeps the window open with
    // the edit still in it.
    FDialogs.Expect("question", "Save the item of CFMetaboliteUpstreamCatchment ?", "Cancel");
    QTest::mouseClick(window.btnCancel, Qt::LeftButton);
    EXPECT_TRUE(window.isVisible());
    // Escape takes the edit back and stays; once nothing is left unsaved it closes
    FDialogs.Expect("question", "Do you want to cancel the changes to this item of CFMetaboliteUpstreamCatchment?", "Yes");
    QTest::keyClick(factor, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.actSave->isEnabled());
    QTest::keyClick(factor, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
    // The 0.5 never reached the database.
    EXPECT_EQ(Count("CFMETABOLITEUPSTREAMCATCHMENT", QStringLiteral("RUNID=%1 AND CORRECTIONFACTOR=0.5").arg(run)), 0);

    // Shown again with nothing unsaved, the window is closed as accepted by its close button.
    window.show();
    QTest::mouseClick(window.CloseButton(), Qt::LeftButton);
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(CFMetaboliteWindow, AnInactiveWindowTakesNoInputUnlessItHasUnsavedChanges)
{
    TfrmCFMetaboliteUpstreamCatchment& window = Open(Run(kParentA));
    QWidget* edit = window.findChild<QGroupBox*>("grpEdit");
    QWidget other;
    other.show();
    // Whether the window is active decides whether the edit group and the grid take input.
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(edit->isEnabled());
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(window.Grid()->isEnabled());
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(window.Grid()->isEnabled());

    QLineEdit* factor = Edit("edtCFMetaboliteUpstreamCatchmentCORRECTIONFACTOR");
    factor->selectAll();
    QTest::keyClicks(factor, "0.3");
    // Leaving with an unsaved edit shows the message once events are processed, and the edit group
    // stays enabled so the change can be saved or cancelled.
    QApplication::setActiveWindow(&other);
    FDialogs.Expect("information", "Changes have not been saved to this item of CFMetaboliteUpstreamCatchment, save or cancel first.");
    QCoreApplication::processEvents();
    EXPECT_TRUE(FDialogs.AllShown());
    EXPECT_TRUE(edit->isEnabled());
}

TEST_F(CFMetaboliteWindow, FindNextAndCancelComeFromItsFormBesideTheEditorsOwn)
{
    TfrmCFMetaboliteUpstreamCatchment& window = Open(Run(kParentA));
    EXPECT_EQ(window.actFindNext->objectName().toStdString(), "actFindNext");
    EXPECT_EQ(window.actFindNext->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_FALSE(window.actFindNext->toolTip().isEmpty());
    EXPECT_TRUE(window.GridMenu()->actions().contains(window.actFindNext));
    EXPECT_TRUE(window.GridMenu()->actions().contains(window.actRefresh));
    EXPECT_TRUE(window.actions().contains(window.actFindNext)) << "F3 anywhere in the window";
    // the rows are the plug-in's: no button to add, delete or copy one
    for (QAction* a : {window.actInsert, window.actDelete, window.actCopy}) EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
    EXPECT_EQ(window.btnCancel->text().toStdString(), "Cancel");
    EXPECT_TRUE(window.btnCancel->isVisible());
    // Cancel sits in the same container as the close button.
    EXPECT_EQ(window.btnCancel->parentWidget(), window.CloseButton()->parentWidget());
}

}  // namespace
