// The sediment window: the sediments above, the horizons of the selected one
// below. The template's two sediments are standard (locked) ones.
#include "TfrmSediment.h"
#include "WindowTest.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Fixture over WindowTest that builds the user's own sediments, opens the sediment window on one
// of them and checks the horizon grid's models as well as the sediment grid's.
class SedimentWindow : public WindowTest {
protected:
    // A saved sediment of the user's own with horizons 1.. of the standard building block.
    QString NewSediment(const QString& aCaption, int aHorizons)
    {
        TdcSEDIMENT sediments(FDB.get());
        sediments.Open(omEmpty);
        TdciSEDIMENT* s = sediments.Item(sediments.Insert());
        s->SetCAPTION(aCaption);
        s->SetDESCRIPTION("Own " + aCaption);
        s->SetOPTSEDPROPERTIES(1);
        // The sediment is saved before its horizon collection is opened and filled, so the
        // horizons go under a sediment that already has its ItemID.
        s->Save();
        TdcSEDIMENTXBUILDINGBLOCK* horizons = s->SEDIMENTXBUILDINGBLOCK();
        horizons->Open(omEmpty);
        // Layers are numbered from 1 and the thickness is 0.01 times the layer, so NewSediment(…,
        // 3) stores thicknesses 0.01, 0.02 and 0.03; the tests later read "0.02" for row 2 and
        // "0.03" for row 3.
        for (int layer = 1; layer <= aHorizons; ++layer) {
            TdciSEDIMENTXBUILDINGBLOCK* h = horizons->Item(horizons->Insert());
            h->SetLAYERID(layer);
            h->SetBUILDINGBLOCKID(1);
            h->SetTHICKNESS(0.01 * layer);
            h->Save();
        }
        // The ID is a string because the tests paste it straight into SQL conditions such as
        // "SEDIMENTID=" + own.
        return s->ItemID();
    }
    // The default block editor ignores its argument, so only the lookup-button test needs to pass
    // one.
    TfrmSediment& Open(const QString& aItemID, TfrmSediment::TOpenEditor aBlockEditor = [](const QString&) {})
    {
        auto window = std::make_unique<TfrmSediment>(FDB.get(), std::move(aBlockEditor));
        TfrmSediment& result = *window;
        // The testers are attached before the window selects a row or is shown. With Fatal mode,
        // the first inconsistent model signal from the first selection onwards stops the test.
        FTester = std::make_unique<QAbstractItemModelTester>(window->Connector().Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        FSourceTester = std::make_unique<QAbstractItemModelTester>(window->Connector().SourceModel(),
                                                                   QAbstractItemModelTester::FailureReportingMode::Fatal);
        FHorizonTester = std::make_unique<QAbstractItemModelTester>(window->Horizons().Connector().Model(),
                                                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
        FHorizonSourceTester = std::make_unique<QAbstractItemModelTester>(window->Horizons().Connector().SourceModel(),
                                                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The reference taken above stays valid after the move because FWindow now owns the same
        // object.
        FWindow = std::move(window);
        // The row to select is set before show(), so the first row displayed, and the horizons
        // loaded with it, belong to aItemID.
        result.SetItemIDToSelect(aItemID);
        result.show();
        return result;
    }
    void TearDown() override
    {
        // The horizon testers watch models reached through the window, so they are dropped here,
        // before WindowTest::TearDown runs.
        FHorizonTester.reset();
        FHorizonSourceTester.reset();
        WindowTest::TearDown();
    }
    // Assumes Open has run; in this fixture, Open is where FWindow is set to a TfrmSediment.
    TfrmSediment& Window() { return static_cast<TfrmSediment&>(*FWindow); }
    TSedimentHorizons& Horizons() { return Window().Horizons(); }
    // The row is 1-based and the column 0-based: HorizonCell(1, 2) reads model row 0, column 2,
    // the thickness column in these tests.
    QString HorizonCell(int aRow, int aColumn) { return Horizons().Connector().Model()->Cell(aRow - 1, aColumn); }
    // findChild searches the whole window, so this also finds the horizon panel's edits, and it
    // returns nullptr for an unknown name.
    QLineEdit* Edit(const char* aName) { return FWindow->findChild<QLineEdit*>(aName); }

    std::unique_ptr<QAbstractItemModelTester> FHorizonTester;
    std::unique_ptr<QAbstractItemModelTester> FHorizonSourceTester;
};

TEST_F(SedimentWindow, TheHorizonsFollowTheSelectedSedimentAndAStandardOnesCannotBeChanged)
{
    const QString own = NewSediment("Clayey", 2);
    // Sediment "1" is one of the template's standard sediments, so the horizon actions and the
    // thickness edit must be locked.
    TfrmSediment& window = Open("1");
    EXPECT_EQ(window.windowTitle().toStdString(), "FOCUS_KAVELO_6.6.4 Sediments");
    EXPECT_EQ(Cell(1, 2).toStdString(), Fetch("CAPTION", "SEDPROPERTIES", "OPTSEDPROPERTIES=1").toString().toStdString());
    EXPECT_EQ(Horizons().Connector().RowCount(), Count("SEDIMENTXBUILDINGBLOCK", "SEDIMENTID=1"));
    EXPECT_EQ(HorizonCell(1, 0).toStdString(), "1");
    EXPECT_EQ(HorizonCell(1, 1).toStdString(), "FOCUS");
    EXPECT_EQ(HorizonCell(1, 2).toStdString(), "0.004");
    EXPECT_FALSE(Horizons().actInsert->isEnabled());
    EXPECT_FALSE(Horizons().actDelete->isEnabled());
    EXPECT_TRUE(Edit("edtSedimentxBuildingBlockThickness")->isReadOnly());

    // The sediment just inserted is the last one, and moving to it must reload the horizons and
    // unlock editing.
    window.actLast->trigger();
    // ASSERT rather than EXPECT, because every later check assumes the window moved to the user's
    // own sediment.
    ASSERT_EQ(window.Connector().SelectedItemID(), own);
    EXPECT_EQ(Horizons().Connector().RowCount(), 2);
    EXPECT_EQ(HorizonCell(2, 2).toStdString(), "0.02");
    EXPECT_TRUE(Horizons().actInsert->isEnabled());
    EXPECT_FALSE(Edit("edtSedimentxBuildingBlockThickness")->isReadOnly());
}

TEST_F(SedimentWindow, ACopiedSedimentIsSavedWithItsHorizonsAndSelected)
{
    const QString own = NewSediment("Clayey", 3);
    TfrmSediment& window = Open(own);
    // Copying saves at once: the new caption gets "_copy" appended, the copy is selected with
    // nothing left to save, and all three horizons are duplicated while the original keeps its own
    // three.
    window.actCopy->trigger();
    const QString copy = Fetch("SEDIMENTID", "SEDIMENT", "CAPTION='Clayey_copy'").toString();
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(window.Connector().SelectedItemID(), copy);
    EXPECT_FALSE(window.actSave->isEnabled());
    EXPECT_EQ(Count("SEDIMENTXBUILDINGBLOCK", "SEDIMENTID=" + copy), 3);
    EXPECT_EQ(Horizons().Connector().RowCount(), 3);
    EXPECT_EQ(HorizonCell(3, 2).toStdString(), "0.03");
    EXPECT_EQ(Count("SEDIMENTXBUILDINGBLOCK", "SEDIMENTID=" + own), 3);
}

TEST_F(SedimentWindow, AGridWithUnsavedChangesLocksTheOther)
{
    const QString own = NewSediment("Clayey", 2);
    TfrmSediment& window = Open(own);
    // An unsaved sediment edit must lock the horizon side entirely (grid, edits and insert) until
    // the sediment is saved.
    QTest::keyClicks(Edit("edtSedimentDescription"), " and more");
    EXPECT_FALSE(Horizons().Grid()->isEnabled());
    EXPECT_TRUE(Edit("edtSedimentxBuildingBlockThickness")->isReadOnly());
    EXPECT_FALSE(Horizons().actInsert->isEnabled());
    window.actSave->trigger();
    EXPECT_TRUE(Horizons().Grid()->isEnabled());

    QLineEdit* thickness = Edit("edtSedimentxBuildingBlockThickness");
    ASSERT_FALSE(thickness->isReadOnly());
    thickness->selectAll();
    // selectAll before typing makes the text exactly "0.5" instead of appending to the stored
    // value.
    QTest::keyClicks(thickness, "0.5");
    EXPECT_FALSE(window.Grid()->isEnabled());
    EXPECT_TRUE(Edit("edtSedimentCaption")->isReadOnly());
    EXPECT_FALSE(window.actCopy->isEnabled());
    // Each dialog and its answer are queued before the action that raises it; here, answering
    // "Yes" discards the horizon edit, so thickness falls back to layer 1's stored 0.01.
    FDialogs.Expect("question", "Do you want to cancel the changes to this item of SedimentxBuildingBlock?", "Yes");
    Horizons().actCancel->trigger();
    EXPECT_TRUE(window.Grid()->isEnabled());
    EXPECT_FALSE(Edit("edtSedimentCaption")->isReadOnly());
    EXPECT_EQ(thickness->text().toStdString(), "0.01");
}

TEST_F(SedimentWindow, AHorizonCopyHasNoNumberUntilTheUserGivesOne)
{
    const QString own = NewSediment("Clayey", 2);
    // The window is made active so that focusWidget() can report where the copy puts the cursor.
    QApplication::setActiveWindow(&Open(own));
    // Moving to the last horizon, layer 2 (thickness 0.02), makes it the source of the copy.
    Horizons().actLast->trigger();
    FDialogs.Expect("warning", "A copy is made but not yet saved to the database.\n\nPlease fill in a Horizon no.:");
    Horizons().actCopy->trigger();
    QLineEdit* layer = Edit("edtSedimentxBuildingBlockLayerID");
    EXPECT_EQ(layer->text().toStdString(), "");
    EXPECT_EQ(QApplication::focusWidget(), layer);
    EXPECT_EQ(Edit("edtSedimentxBuildingBlockThickness")->text().toStdString(), "0.02");
    FDialogs.Expect("error", "Sub layer no cannot be empty");
    // Three saves in a row: an empty layer number fails, "2" fails because layer 2 exists, and "3"
    // succeeds. keyClicks appends, so the edit first holds "2", and selectAll lets "3" replace it.
    Horizons().actSave->trigger();
    QTest::keyClicks(layer, "2");
    FDialogs.Expect("error", "LAYERID=\"2\" cannot be saved");
    Horizons().actSave->trigger();
    layer->selectAll();
    QTest::keyClicks(layer, "3");
    Horizons().actSave->trigger();
    EXPECT_EQ(Count("SEDIMENTXBUILDINGBLOCK", "SEDIMENTID=" + own + " AND LAYERID=3 AND THICKNESS=0.02"), 1);
    EXPECT_EQ(Horizons().Connector().RowCount(), 3);
}

TEST_F(SedimentWindow, DeletingASedimentAsksAboutItsHorizons)
{
    const QString own = NewSediment("Clayey", 3);
    TfrmSediment& window = Open(own);
    // The count 3 in the question is the number of horizons created by NewSediment. Answering
    // "Cancel" must leave the sediment stored.
    FDialogs.Expect("question", "Deleting this item will also delete 3 item(s) from table SedimentxBuildingBlock, do you want to continue ?", "Cancel");
    window.actDelete->trigger();
    EXPECT_EQ(Count("SEDIMENT", "SEDIMENTID=" + own), 1);
    FDialogs.Expect("question", "Deleting this item will also delete 3 item(s) from table SedimentxBuildingBlock, do you want to continue ?", "OK");
    window.actDelete->trigger();
    // Answering "OK" removes the sediment and, with it, all of its horizons.
    EXPECT_EQ(Count("SEDIMENT", "SEDIMENTID=" + own), 0);
    EXPECT_EQ(Count("SEDIMENTXBUILDINGBLOCK", "SEDIMENTID=" + own), 0);
    // the horizons shown are those of the sediment now selected
    EXPECT_EQ(Horizons().Connector().RowCount(),
              Count("SEDIMENTXBUILDINGBLOCK", "SEDIMENTID=" + window.Connector().SelectedItemID()));
}

TEST_F(SedimentWindow, ANewHorizonBelongsToTheSelectedSedimentAndIsDeletedWithTheStandardQuestion)
{
    const QString own = NewSediment("Clayey", 1);
    Open(own);
    // The new horizon gets layer 2, next to the existing layer 1, and the building block is chosen
    // by its text; the test expects the "FOCUS" entry to be stored as BUILDINGBLOCKID 1.
    Horizons().actInsert->trigger();
    QTest::keyClicks(Edit("edtSedimentxBuildingBlockLayerID"), "2");
    auto* block = FWindow->findChild<QComboBox*>("cbxBuildingBlock");
    block->setCurrentIndex(block->findText("FOCUS"));
    Horizons().actSave->trigger();
    EXPECT_EQ(Count("SEDIMENTXBUILDINGBLOCK", "SEDIMENTID=" + own + " AND LAYERID=2 AND BUILDINGBLOCKID=1"), 1);
    // a horizon has no dependents: the standard question
    FDialogs.Expect("question", "Do you really want to delete this item of SedimentxBuildingBlock ?", "OK");
    Horizons().actDelete->trigger();
    EXPECT_EQ(Count("SEDIMENTXBUILDINGBLOCK", "SEDIMENTID=" + own + " AND LAYERID=2"), 0);
    // After deletion, only the horizon that NewSediment created is left.
    EXPECT_EQ(Horizons().Connector().RowCount(), 1);
}

TEST_F(SedimentWindow, ClosingAsksAboutAnUnsavedHorizon)
{
    const QString own = NewSediment("Clayey", 1);
    TfrmSediment& window = Open(own);
    QLineEdit* segments = Edit("edtSedimentxBuildingBlockNumberOfSegments");
    segments->selectAll();
    // Only the horizon is edited, so the close question names SedimentxBuildingBlock.
    QTest::keyClicks(segments, "6");
    FDialogs.Expect("question", "Save the item of SedimentxBuildingBlock ?", "Cancel");
    // "Cancel" aborts the close; "Yes" saves the horizon and then closes.
    window.actClose->trigger();
    EXPECT_TRUE(window.isVisible());
    FDialogs.Expect("question", "Save the item of SedimentxBuildingBlock ?", "Yes");
    window.actClose->trigger();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(Count("SEDIMENTXBUILDINGBLOCK", "SEDIMENTID=" + own + " AND NUMBEROFSEGMENTS=6"), 1);
}

TEST_F(SedimentWindow, EscapeInTheHorizonsTakesBackTheirEditAndOtherwiseIsTheWindows)
{
    const QString own = NewSediment("Clayey", 1);
    TfrmSediment& window = Open(own);
    QLineEdit* segments = Edit("edtSedimentxBuildingBlockNumberOfSegments");
    const QString stored = segments->text();
    segments->selectAll();
    QTest::keyClicks(segments, "6");
    FDialogs.Expect("question", "Do you want to cancel the changes to this item of SedimentxBuildingBlock?", "Yes");
    // Escape inside a horizon edit asks to discard the edit and, on "Yes", restores the stored
    // text without closing anything.
    QTest::keyClick(segments, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(Horizons().isVisible());
    EXPECT_EQ(segments->text(), stored);
    // nothing left to take back: Escape leaves the window open, its horizons too
    QTest::keyClick(Horizons().Grid(), Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(Horizons().isHidden());
}

TEST_F(SedimentWindow, TheBuildingBlockButtonOpensTheBlocksEditor)
{
    const QString own = NewSediment("Clayey", 1);
    QStringList opened;
    Open(own, [&](const QString& aID) { opened << aID; });
    // The lookup button passes the current horizon's building block ID ("1", from NewSediment) to
    // the injected editor and leaves the horizons as they were.
    QTest::mouseClick(FWindow->findChild<QToolButton*>("cbxBuildingBlockLookup"), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{"1"});
    EXPECT_EQ(Horizons().Connector().RowCount(), 1);
}

}  // namespace
