// The editor window pattern beyond one table: lookups with their "..." button,
// integer fields, and the message when a window with unsaved changes is left.
#include "TfrmBuildingBlocks.h"
#include "WindowTest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// Horizons with their building block, the smallest window with a lookup.
class THorizonsWindow : public TEditorWindow {
public:
    // The window edits SEDIMENTXBUILDINGBLOCK rows through a grid, an integer edit and a
    // building-block lookup.
    explicit THorizonsWindow(TDACDatabase* aDB) : TEditorWindow(aDB, Texts())
    {
        SetCollection(std::make_unique<TdcSEDIMENTXBUILDINGBLOCK>(aDB));
        AddGridColumn("Horizon no.", 60, "LAYERID");
        AddGridColumn("Building Block", 90, "BUILDINGBLOCKID");
        AddIntegerEdit("edtLayer", "Horizon no.:", "LAYERID");
        // The lookup lists BUILDINGBLOCKS by CAPTION but stores BUILDINGBLOCKID. The lambda gets
        // the selected block's key when the "..." button is pressed.
        AddLookup("cbxBuildingBlock", "Sediment Building Block code:", "BUILDINGBLOCKID", std::make_unique<TdcBUILDINGBLOCKS>(aDB),
                  "CAPTION", [this, aDB](const QString& aID) {
                      // The key is recorded so tests can see which block the button opened.
                      Opened << aID;
                      // what the user did in the other window
                      aDB->ExecuteDirect("UPDATE BUILDINGBLOCKS SET CAPTION = 'Renamed' WHERE BUILDINGBLOCKID = " + aID);
                  });
        OfferRefresh();
    }
    // The keys passed to the lookup's callback, in order.
    QStringList Opened;

private:
    // UnsavedMessage and SingleItemCaption reappear word for word in the dialogs the tests expect.
    static TTexts Texts()
    {
        TTexts t;
        t.Name = "THorizonsWindow";
        t.SingleItemCaption = "item of SedimentxBuildingBlock";
        t.CaptionFormat = "%s Horizons";
        t.UnsavedMessage = "Changes have not been saved to this item of SedimentxBuildingBlock, save or cancel first.";
        t.BrowseTitle = " Browse Sediment Horizons ";
        t.EditTitle = " Edit Sediment Horizon ";
        return t;
    }
};

using EditorWindow = WindowTest;

TEST_F(EditorWindow, ALookupShowsNamesStoresKeysAndItsButtonReloadsOnTheSameRow)
{
    {
        // The block ends before the window opens, so the new Clay row is saved and this collection
        // is gone first.
        TdcBUILDINGBLOCKS blocks(FDB.get());
        blocks.Open(omEmpty);
        blocks.Item(blocks.Insert())->SetCAPTION("Clay");
        blocks.Item(0)->Save();
    }
    // The key of the new Clay row, which the lookup must store.
    const QString clay = Fetch("BUILDINGBLOCKID", "BUILDINGBLOCKS", "CAPTION='Clay'").toString();
    THorizonsWindow& window = Open<THorizonsWindow>();
    // At least two rows are needed so Key_Down can move to a second horizon.
    ASSERT_GE(window.Connector().RowCount(), 2);
    EXPECT_EQ(Cell(1, 1).toStdString(), "FOCUS");
    // The selected row's ID is kept to check that the same row is still selected after the reload.
    QTest::keyClick(window.Grid(), Qt::Key_Down);
    const QString horizon = window.Connector().SelectedItemID();

    // choosing a block stores its key and shows its name at once
    auto* combo = window.findChild<QComboBox*>("cbxBuildingBlock");
    combo->setCurrentIndex(combo->findText("Clay"));
    // The grid shows the block's name as soon as it is chosen, before anything is saved.
    EXPECT_EQ(Cell(2, 1).toStdString(), "Clay");
    EXPECT_EQ(window.Connector().SelectedObject()->Value("BUILDINGBLOCKID").toString(), clay);
    EXPECT_TRUE(window.actSave->isEnabled());

    // "..." asks about the change first, opens the block's editor, then reloads
    FDialogs.Expect("question", "Save the item of SedimentxBuildingBlock ?", "Yes");
    QTest::mouseClick(window.findChild<QToolButton*>("cbxBuildingBlockLookup"), Qt::LeftButton);
    // The callback received the key of Clay.
    EXPECT_EQ(window.Opened, QStringList{clay});
    EXPECT_EQ(window.Connector().SelectedItemID(), horizon);
    EXPECT_EQ(Cell(2, 1).toStdString(), "Renamed");
    EXPECT_EQ(combo->currentText().toStdString(), "Renamed");
    // The "Yes" answer stored Clay's key in the database.
    EXPECT_EQ(Fetch("BUILDINGBLOCKID", "SEDIMENTXBUILDINGBLOCK", "SEDIMENTXBUILDINGBLOCKID=" + horizon).toString(), clay);
}

// The object names of aActions, separators left out.
QStringList Names(const QList<QAction*>& aActions)
{
    // Separators are left out, so the lists compare command names only.
    QStringList names;
    for (const QAction* a : aActions)
        if (!a->isSeparator()) names << a->objectName();
    return names;
}

TEST_F(EditorWindow, ItsCommandsAreNamedActionsWithTipsAndTheSaveKeyWorksFromAField)
{
    THorizonsWindow& window = Open<THorizonsWindow>();
    EXPECT_EQ(Names(window.Navigator()->actions()),
              QStringList({"actDelete", "actInsert", "actSave", "actCancel", "actFirst", "actLast", "actCopy"}));
    EXPECT_EQ(Names(window.GridMenu()->actions()), QStringList({"actCopyGrid", "actCopyRow", "actFind", "actRefresh"}));
    // actClose is checked as well, although it is on neither the navigator nor the grid menu.
    for (QAction* a : window.Navigator()->actions() + window.GridMenu()->actions() + QList<QAction*>{window.actClose}) {
        SCOPED_TRACE(a->objectName().toStdString());
        EXPECT_FALSE(a->text().isEmpty());
        EXPECT_FALSE(a->toolTip().isEmpty());
        EXPECT_NE(a->toolTip(), a->text()) << "a tip of its own, not the caption again";
    }
    for (QAction* a : window.Navigator()->actions()) {
        // mid(3) drops the "act" prefix, so actSave must read "Save".
        EXPECT_EQ(a->text(), a->objectName().mid(3)) << "the short caption on the button";
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
    }
    EXPECT_EQ(window.actSave->shortcut(), QKeySequence(QKeySequence::Save));
    EXPECT_EQ(window.actFind->shortcut(), QKeySequence(QKeySequence::Find));
    // Find anywhere in the window, not only where the pop-up menu is
    EXPECT_TRUE(window.actions().contains(window.actFind));

    QTest::keyClick(window.Grid(), Qt::Key_Down);
    const QString horizon = window.Connector().SelectedItemID();
    auto* layer = window.findChild<QLineEdit*>("edtLayer");
    layer->selectAll();
    QTest::keyClicks(layer, "7");
    ASSERT_TRUE(window.actSave->isEnabled());
    // a window's keys reach it while it is the active one
    QApplication::setActiveWindow(&window);
    QTest::keyClick(layer, Qt::Key_S, Qt::ControlModifier);
    // Saving clears the change, so actSave is disabled again.
    EXPECT_FALSE(window.actSave->isEnabled());
    EXPECT_EQ(Fetch("LAYERID", "SEDIMENTXBUILDINGBLOCK", "SEDIMENTXBUILDINGBLOCKID=" + horizon).toInt(), 7);
}

TEST_F(EditorWindow, RefreshFromThePopUpMenuAsksFirstAndKeepsTheRow)
{
    THorizonsWindow& window = Open<THorizonsWindow>();
    ASSERT_TRUE(window.GridMenu()->actions().contains(window.actRefresh));
    QTest::keyClick(window.Grid(), Qt::Key_Down);
    const QString horizon = window.Connector().SelectedItemID();
    auto* layer = window.findChild<QLineEdit*>("edtLayer");
    layer->selectAll();
    QTest::keyClicks(layer, "77");
    // The row is changed behind the window's back so the refresh can be seen to reload it.
    FDB->ExecuteDirect("UPDATE SEDIMENTXBUILDINGBLOCK SET NUMBEROFSEGMENTS = 9 WHERE SEDIMENTXBUILDINGBLOCKID = " + horizon);
    // "No" drops the typed 77 instead of saving it.
    FDialogs.Expect("question", "Save the item of SedimentxBuildingBlock ?", "No");
    window.actRefresh->trigger();
    EXPECT_EQ(window.Connector().SelectedItemID(), horizon);
    EXPECT_EQ(window.Connector().SelectedObject()->Value("NUMBEROFSEGMENTS").toInt(), 9);
    EXPECT_NE(layer->text().toStdString(), "77");
    // After the refresh the grid's tip gives the row count, for example "5 rows".
    EXPECT_EQ(window.Grid()->toolTip().toStdString(), QStringLiteral("%1 rows").arg(window.Connector().RowCount()).toStdString());
}

TEST_F(EditorWindow, AnIntegerFieldRefusesAFraction)
{
    THorizonsWindow& window = Open<THorizonsWindow>();
    auto* layer = window.findChild<QLineEdit*>("edtLayer");
    // The first horizon's LAYERID is 1.
    EXPECT_EQ(layer->text().toStdString(), "1");
    // the standard horizons are not locked: the field is editable
    layer->selectAll();
    QTest::keyClicks(layer, "2.5");
    // "2.5" cannot be read as an integer, so a decoding error is flagged and saving stays
    // disabled.
    EXPECT_TRUE(window.Connector().ControlDecodingError());
    EXPECT_FALSE(window.actSave->isEnabled());
    FDialogs.Expect("question", "Do you want to cancel the changes to this item of SedimentxBuildingBlock?", "Yes");
    // Cancel, answered "Yes", restores the stored 1 and clears the decoding error.
    window.actCancel->trigger();
    EXPECT_EQ(layer->text().toStdString(), "1");
    EXPECT_FALSE(window.Connector().ControlDecodingError());
}

TEST_F(EditorWindow, LeavingAWindowWithUnsavedChangesSaysSo)
{
    TfrmBuildingBlocks& window = Open<TfrmBuildingBlocks>();
    window.actInsert->trigger();
    QTest::keyClicks(window.findChild<QLineEdit*>("edtBuildingBlocksCaption"), "Peat");
    ASSERT_TRUE(window.actSave->isEnabled());
    // This window is made active first so that activating another widget counts as leaving it.
    QApplication::setActiveWindow(&window);
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    FDialogs.Expect("information", "Changes have not been saved to this item of BuildingBlocks, save or cancel first.");
    // The activation change is delivered only when events are processed, and that delivery raises
    // the message.
    QCoreApplication::processEvents();
    EXPECT_TRUE(FDialogs.AllShown());
}

// What the window's own questions and windows do to it: they never bring up the
// unsaved-changes message over themselves.
TEST_F(EditorWindow, ItsOwnQuestionsAndWindowsDoNotCountAsLeavingIt)
{
    TfrmBuildingBlocks& window = Open<TfrmBuildingBlocks>();
    window.actInsert->trigger();
    QTest::keyClicks(window.findChild<QLineEdit*>("edtBuildingBlocksCaption"), "Peat");
    ASSERT_TRUE(window.actSave->isEnabled());
    // Each case makes a widget that takes activation away from the window without counting as
    // leaving it.
    struct Case {
        const char* Name;
        std::function<std::unique_ptr<QWidget>()> Make;
    };
    const Case cases[] = {
        {"a message box of its own",
         [&] { return std::make_unique<QMessageBox>(QMessageBox::Question, "Save", "Save ?", QMessageBox::Yes, &window); }},
        {"a message box without a parent",
         [] {
             auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, "Error", "Failed");
             // With no parent, application modality is what ties the box to the running window.
             box->setWindowModality(Qt::ApplicationModal);
             return box;
         }},
        {"a window opened from it",
         [&] {
             auto dialog = std::make_unique<QDialog>(&window);
             dialog->setModal(true);
             return dialog;
         }},
    };
    for (const Case& c : cases) {
        // The window is made active again before each case, so every case starts from the same
        // state.
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
        std::unique_ptr<QWidget> own = c.Make();
        own->show();
        QApplication::setActiveWindow(own.get());
        QCoreApplication::processEvents();
        // Nothing at all may be logged; the log is joined into the failure text to show what was
        // logged.
        EXPECT_TRUE(FDialogs.Log.isEmpty()) << c.Name << ": " << FDialogs.Log.join(" | ").toStdString();
        own->hide();
        // The log is cleared so one case's messages cannot fail the next.
        FDialogs.Log.clear();
    }
}

}  // namespace
