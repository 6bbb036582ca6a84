// The grid binding driven as a user drives it: keys and clicks on the
// building blocks window over a database built from schema/.
#include "WindowTest.h"
#include "TfrmBuildingBlocks.h"
#include "TStringGridUtils.h"
#include "TfrmFindInGrid.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QWheelEvent>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

namespace {

class BuildingBlocksWindow : public WindowTest {
protected:
    // Three blocks of the user's beside the standard one.
    void AddBlocks(const QStringList& aNames = {"Clay", "Loam", "Sand"})
    {
        // Rows are written through a collection of their own on the fixture's database, before any
        // window exists. Each insert is saved at once, so the window finds the rows when it loads.
        TdcBUILDINGBLOCKS blocks(FDB.get());
        blocks.Open(omEmpty);
        for (int i = 0; i < aNames.size(); ++i) {
            TdciBUILDINGBLOCKS* b = blocks.Item(blocks.Insert());
            b->SetCAPTION(aNames[i]);
            // Bulk densities step by 100 from 1100, so Clay, Loam and Sand get 1100, 1200 and
            // 1300. The modulo repeats the steps every 15 names, so the 60-name wheel test gets
            // 1100 again at index 15.
            b->SetBULKDENSITY(1100 + 100 * (i % 15));
            b->Save();
        }
    }
    // aBeforeShow gets the window's collection, so a test can set a filter before rows are loaded.
    // The identifier to select is set after that callback runs.
    TfrmBuildingBlocks& Open(const QString& aItemID = QString(), const std::function<void(TDACDatabaseClass&)>& aBeforeShow = {})
    {
        return WindowTest::Open<TfrmBuildingBlocks>([&](TfrmBuildingBlocks& aWindow) {
            if (aBeforeShow) aBeforeShow(aWindow.Collection());
            aWindow.SetItemIDToSelect(aItemID);
        });
    }
    TDACGUIConnector& Connector() { return FWindow->Connector(); }
    QTableView* Grid() { return FWindow->Grid(); }
    QLineEdit* Edit(const char* aName) { return FWindow->findChild<QLineEdit*>(aName); }
    // SelectedRowIndex is 1-based, as is Cell's row, so no conversion is needed here. Column 0 of
    // the view holds the name.
    QString SelectedName() { return Cell(Connector().SelectedRowIndex(), 0); }
    void Type(const char* aEdit, const QString& aText)
    {
        // Selecting everything first makes the typed keys replace the old text, as a user typing
        // over a field would. Each key reaches the connector as a separate edit.
        QLineEdit* edit = Edit(aEdit);
        edit->selectAll();
        QTest::keyClicks(edit, aText);
    }
    // The user's click; a save question it needs comes once the click has ended.
    void ClickRowOnly(int aRow)
    {
        // Rows in these tests are 1-based, while the model's are 0-based, hence aRow - 1. Clicking
        // row 2 hits model row 1 at its cell's centre.
        const QRect r = Grid()->visualRect(Connector().Model()->index(aRow - 1, 0));
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, r.center());
    }
    void ClickRow(int aRow)
    {
        ClickRowOnly(aRow);
        // Processing events lets the save question, which is raised after the click returns, be
        // shown and answered before the test goes on.
        QCoreApplication::processEvents();
    }
    void Press(Qt::Key aKey, Qt::KeyboardModifiers aModifiers = Qt::NoModifier)
    {
        // The key goes to the grid, so Insert, Delete, Ctrl+F and the arrows take the grid's key
        // handling. The event pass afterwards lets any deferred question run.
        QTest::keyClick(Grid(), aKey, aModifiers);
        QCoreApplication::processEvents();
    }
    QVariant Block(const QString& aField, const QString& aWhere) { return Fetch(aField, "BUILDINGBLOCKS", aWhere); }
    // Answers the find dialog once it shows; false when it did not.
    std::shared_ptr<bool> AnswerFind(const std::function<void(TfrmFindInGrid&)>& aAnswer)
    {
        // The find dialog runs modally, so the key or action that opens it does not return until
        // the dialog closes. A zero-delay timer fires inside the dialog's own event loop, and
        // there the active modal widget is the dialog. The flag is shared because the timer's
        // lambda outlives this call; it stays false if no find dialog was active when the timer
        // fired.
        auto shown = std::make_shared<bool>(false);
        QTimer::singleShot(0, [shown, aAnswer] {
            auto* dialog = qobject_cast<TfrmFindInGrid*>(QApplication::activeModalWidget());
            if (!dialog) return;
            *shown = true;
            aAnswer(*dialog);
        });
        return shown;
    }
    // Field order is the order of the brace lists in the tests: Delete, Insert, Save, Cancel,
    // First, Last, Copy.
    struct Actions {
        bool Delete, Insert, Save, Cancel, First, Last, Copy;
    };
    void ExpectActions(const Actions& aExpected)
    {
        const TEditorWindow& w = *FWindow;
        EXPECT_EQ(w.actDelete->isEnabled(), aExpected.Delete);
        EXPECT_EQ(w.actInsert->isEnabled(), aExpected.Insert);
        EXPECT_EQ(w.actSave->isEnabled(), aExpected.Save);
        EXPECT_EQ(w.actCancel->isEnabled(), aExpected.Cancel);
        EXPECT_EQ(w.actFirst->isEnabled(), aExpected.First);
        EXPECT_EQ(w.actLast->isEnabled(), aExpected.Last);
        EXPECT_EQ(w.actCopy->isEnabled(), aExpected.Copy);
    }
};

TEST_F(BuildingBlocksWindow, AnUnknownIdentifierWarnsAndSelectsTheFirstRow)
{
    AddBlocks();
    // The warning comes only when there is more than one row and the identifier matches none of
    // them. The selection then falls back to row 1, the standard block.
    FDialogs.Expect("warning", "Could not locate ItemID=\"424242\", jumping to first record.");
    Open("424242");
    EXPECT_EQ(Connector().State(), gsInteractive);
    EXPECT_EQ(Connector().SelectedRowIndex(), 1);
    EXPECT_EQ(Edit("edtBuildingBlocksCaption")->text().toStdString(), "FOCUS");
    EXPECT_TRUE(FWindow->windowTitle().endsWith(" BuildingBlocks"));
}

TEST_F(BuildingBlocksWindow, WithOneRowTheIdentifierIsNotSearched)
{
    Open("424242");  // no warning: the standard block is the only row
    EXPECT_EQ(Connector().SelectedRowIndex(), 1);
    EXPECT_EQ(SelectedName().toStdString(), "FOCUS");
}

TEST_F(BuildingBlocksWindow, AKnownIdentifierIsSelected)
{
    AddBlocks();
    const QString loam = Block("BUILDINGBLOCKID", "CAPTION='Loam'").toString();
    Open(loam);
    EXPECT_EQ(SelectedName().toStdString(), "Loam");
    EXPECT_EQ(Connector().SelectedItemID(), loam);
}

TEST_F(BuildingBlocksWindow, AnEmptyCollectionShowsNoRowAndOnlyInsert)
{
    // No row has identifier -1, so the filter yields an empty collection while the table still
    // holds four rows.
    Open(QString(), [](TDACDatabaseClass& aBlocks) { aBlocks.SetFilter("BUILDINGBLOCKID=%s", {QStringLiteral("-1")}); });
    EXPECT_EQ(Connector().Model()->rowCount(), 0);
    EXPECT_EQ(Connector().SourceModel()->rowCount(), 0);
    EXPECT_EQ(Connector().SelectedObject(), nullptr);
    EXPECT_FALSE(Grid()->selectionModel()->currentIndex().isValid());
    EXPECT_FALSE(Connector().GridHasData());
    // the zero-row grid still tells the user why it is blank
    EXPECT_EQ(Connector().EmptyGridText(), "<not available>");
    // With no row, only Insert is available; the edit fields cannot be typed into.
    ExpectActions({false, true, false, false, false, false, false});
    EXPECT_FALSE(Edit("edtBuildingBlocksCaption")->isEnabled() && !Edit("edtBuildingBlocksCaption")->isReadOnly());
}

TEST_F(BuildingBlocksWindow, TextInANumberFieldIsRedBlocksSavingAndMovingAsks)
{
    AddBlocks();
    Open();
    ClickRow(2);
    ASSERT_EQ(SelectedName().toStdString(), "Clay");
    // Porosity is a number field, so the letters cannot be decoded. The field turns red, and Save,
    // Insert, First, Last and Copy go off while Delete and Cancel stay on.
    Type("edtBuildingBlocksPorosity", "abc");
    EXPECT_EQ(Edit("edtBuildingBlocksPorosity")->palette().color(QPalette::Base), QColor(Qt::red));
    EXPECT_TRUE(Connector().ControlDecodingError());
    ExpectActions({true, false, false, true, false, false, false});

    // No keeps the row and the text
    FDialogs.Expect("question", "Invalid input provided, do you want to lose these changes?", "No");
    ClickRow(3);
    EXPECT_EQ(SelectedName().toStdString(), "Clay");
    EXPECT_EQ(Edit("edtBuildingBlocksPorosity")->text().toStdString(), "abc");

    // Yes throws the bad text away and moves
    FDialogs.Expect("question", "Invalid input provided, do you want to lose these changes?", "Yes");
    ClickRow(3);
    EXPECT_EQ(SelectedName().toStdString(), "Loam");
    EXPECT_FALSE(Connector().ControlDecodingError());
    // 0.6 is the porosity Clay already had, since AddBlocks sets no porosity; so the discarded
    // text never reached the database.
    EXPECT_EQ(Block("POROSITY", "CAPTION='Clay'").toDouble(), 0.6);
}

TEST_F(BuildingBlocksWindow, AnEditShowsInTheGridAtOnceAndTheSaveQuestionDecides)
{
    AddBlocks();
    Open();
    ClickRow(2);
    Type("edtBuildingBlocksCaption", "Heavy clay");
    // Grid row 2 shows the typed name before anything is saved.
    EXPECT_EQ(Cell(2, 0).toStdString(), "Heavy clay");
    ExpectActions({true, false, true, true, true, true, false});
    FDialogs.Expect("question", "Save the item of BuildingBlocks ?", "Yes");
    Press(Qt::Key_Down);
    EXPECT_EQ(SelectedName().toStdString(), "Loam");
    EXPECT_EQ(Block("COUNT(*)", "CAPTION='Heavy clay'").toInt(), 1);

    Type("edtBuildingBlocksBulkDensity", "1234.5");
    FDialogs.Expect("question", "Save the item of BuildingBlocks ?", "No");
    Press(Qt::Key_Up);
    EXPECT_EQ(SelectedName().toStdString(), "Heavy clay");
    // After No, Loam's row shows its stored 1200 again in column 1, not the 1234.5 that was typed.
    EXPECT_EQ(Cell(3, 1).toStdString(), "1200");
    EXPECT_EQ(Block("BULKDENSITY", "CAPTION='Loam'").toDouble(), 1200.0);

    Type("edtBuildingBlocksCaption", "Clay again");
    FDialogs.Expect("question", "Save the item of BuildingBlocks ?", "Cancel");
    Press(Qt::Key_Down);
    // Cancel leaves the selection on the edited row, which still shows its unsaved name.
    EXPECT_EQ(SelectedName().toStdString(), "Clay again");
}

// What the status line says of a row goes when the user moves on: to another row, or into an edit.
TEST_F(BuildingBlocksWindow, TheStatusOfARowGoesWhenTheUserMovesOn)
{
    AddBlocks();
    Open();
    ClickRow(2);
    Type("edtBuildingBlocksCaption", "Heavy clay");
    FWindow->actSave->trigger();
    // The save message stays until the selection moves; Key_Down then clears it.
    EXPECT_EQ(FWindow->StatusBar()->currentMessage().toStdString(), "Saved.");
    Press(Qt::Key_Down);
    EXPECT_EQ(FWindow->StatusBar()->currentMessage().toStdString(), "");

    Type("edtBuildingBlocksCaption", "Loamy");
    FWindow->actSave->trigger();
    ASSERT_EQ(FWindow->StatusBar()->currentMessage().toStdString(), "Saved.");
    Type("edtBuildingBlocksBulkDensity", "1234");
    // A second save sets the message again, and the first keystroke of a new edit clears it
    // without any row change.
    EXPECT_EQ(FWindow->StatusBar()->currentMessage().toStdString(), "") << "an edit begun after the save";
}

TEST_F(BuildingBlocksWindow, NoToTheSaveQuestionOfANewRowRemovesIt)
{
    AddBlocks();
    Open();
    // Insert appends a fifth row after the four existing ones and selects it. Its bulk density
    // starts at 800.
    Press(Qt::Key_Insert);
    ASSERT_EQ(Connector().Model()->rowCount(), 5);
    EXPECT_EQ(Connector().SelectedRowIndex(), 5);
    EXPECT_EQ(Edit("edtBuildingBlocksBulkDensity")->text().toStdString(), "800");
    Type("edtBuildingBlocksCaption", "Peat");
    FDialogs.Expect("question", "Save the item of BuildingBlocks ?", "No");
    ClickRow(1);
    // No removes the unsaved row altogether, so the count drops back to 4, the database holds no
    // Peat and the collection reports no pending change.
    EXPECT_EQ(Connector().Model()->rowCount(), 4);
    EXPECT_EQ(SelectedName().toStdString(), "FOCUS");
    EXPECT_EQ(Block("COUNT(*)", "CAPTION='Peat'").toInt(), 0);
    EXPECT_FALSE(FWindow->Collection().IsModified());
}

TEST_F(BuildingBlocksWindow, DeletingTheLastRowSelectsTheOneAbove)
{
    AddBlocks();
    Open();
    // Ctrl+End jumps to the last row.
    Press(Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(SelectedName().toStdString(), "Sand");
    FDialogs.Expect("question", "Do you really want to delete this item of BuildingBlocks ?", "OK");
    Press(Qt::Key_Delete);
    EXPECT_EQ(Connector().Model()->rowCount(), 3);
    // Sand was row 4; after its deletion the selection goes to row 3, Loam, the row above.
    EXPECT_EQ(SelectedName().toStdString(), "Loam");
    EXPECT_EQ(Block("COUNT(*)", "CAPTION='Sand'").toInt(), 0);

    // Cancel keeps it; Ctrl+Home goes back to the top
    FDialogs.Expect("question", "Do you really want to delete this item of BuildingBlocks ?", "Cancel");
    Press(Qt::Key_Delete);
    EXPECT_EQ(Connector().Model()->rowCount(), 3);
    Press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Connector().SelectedRowIndex(), 1);
    // the standard block is locked: no delete
    EXPECT_FALSE(FWindow->actDelete->isEnabled());
}

TEST_F(BuildingBlocksWindow, TheWheelScrollsOneRowPerStep)
{
    QStringList names;
    // 60 named blocks plus the standard one give 61 rows, enough that the scroll bar has room for
    // more than three steps.
    for (int i = 0; i < 60; ++i) names << QStringLiteral("Block %1").arg(i, 2, 10, QLatin1Char('0'));
    AddBlocks(names);
    Open();
    QScrollBar* bar = Grid()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 3);
    bar->setValue(0);
    const QPoint at = Grid()->viewport()->rect().center();
    // An angle delta of -120 is one wheel notch downward. The same event sent twice should move
    // the bar by exactly two rows, from 0 to 2.
    QWheelEvent down(at, Grid()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Grid()->viewport(), &down);
    QCoreApplication::sendEvent(Grid()->viewport(), &down);
    EXPECT_EQ(bar->value(), 2);
    // Scrolling moves only the view; the selection stays on row 1.
    EXPECT_EQ(Connector().SelectedRowIndex(), 1);
}

TEST_F(BuildingBlocksWindow, DeletingTheOnlyRowLeavesTheEmptyState)
{
    AddBlocks({"Clay"});
    // The filter leaves Clay as the only visible row, so its deletion empties the grid.
    Open(QString(), [](TDACDatabaseClass& aBlocks) { aBlocks.SetFilter("CAPTION=%s", {QStringLiteral("'Clay'")}); });
    ASSERT_EQ(SelectedName().toStdString(), "Clay");
    FDialogs.Expect("question", "Do you really want to delete this item of BuildingBlocks ?", "OK");
    Press(Qt::Key_Delete);
    EXPECT_EQ(Connector().Model()->rowCount(), 0);
    EXPECT_EQ(Connector().SelectedObject(), nullptr);
    // Once the last row is deleted, the actions match those of a window opened empty, and the edit
    // fields are cleared.
    ExpectActions({false, true, false, false, false, false, false});
    EXPECT_TRUE(Edit("edtBuildingBlocksCaption")->text().isEmpty());
}

TEST_F(BuildingBlocksWindow, ABlockUsedByHorizonsAsksAboutThemInsteadOfTheStandardQuestion)
{
    AddBlocks({"Clay"});
    // A horizon row with id 9000 ties Clay to the first sediment, so Clay is in use when it is
    // deleted.
    FDB->ExecuteDirect("INSERT INTO SEDIMENTXBUILDINGBLOCK (SEDIMENTXBUILDINGBLOCKID, SEDIMENTID, LAYERID, BUILDINGBLOCKID, "
                       "NUMBEROFSEGMENTS, THICKNESS) SELECT 9000, MIN(SEDIMENTID), 99, " +
                       Block("BUILDINGBLOCKID", "CAPTION='Clay'").toString() + ", 1, 0.01 FROM SEDIMENT");
    Open();
    Press(Qt::Key_End, Qt::ControlModifier);
    // Instead of the standard delete question, the user is told how many dependent rows go with
    // the item. On OK, both the block and its horizon row are removed.
    FDialogs.Expect("question", "Deleting this item will also delete 1 item(s) from table SedimentxBuildingBlock, do you want to continue ?", "OK");
    FWindow->actDelete->trigger();
    EXPECT_EQ(Block("COUNT(*)", "CAPTION='Clay'").toInt(), 0);
    EXPECT_EQ(Count("SEDIMENTXBUILDINGBLOCK", "SEDIMENTXBUILDINGBLOCKID=9000"), 0);
}

TEST_F(BuildingBlocksWindow, ADatabaseErrorOnSaveLeavesTheRowEditedAndSaysWhy)
{
    AddBlocks();
    // The check constraint makes any porosity of 0.95 or more fail in the database, while the
    // window itself accepts the value.
    FDB->ExecuteDirect("ALTER TABLE BUILDINGBLOCKS ADD CONSTRAINT CHK_TESTPOROSITY CHECK (POROSITY < 0.95)");
    Open();
    ClickRow(2);
    Type("edtBuildingBlocksPorosity", "0.97");
    FDialogs.Expect("error", "CHK_TESTPOROSITY");
    FWindow->actSave->trigger();
    EXPECT_EQ(SelectedName().toStdString(), "Clay");
    // When the save fails, the row stays in edited state. The grid keeps showing 0.97 in column 2,
    // Save stays enabled so the user can retry, and the stored porosity is unchanged at 0.6.
    EXPECT_EQ(Connector().SelectedObject()->ItemState(), isEdited);
    EXPECT_EQ(Cell(2, 2).toStdString(), "0.97");
    EXPECT_TRUE(FWindow->actSave->isEnabled());
    EXPECT_EQ(Block("POROSITY", "CAPTION='Clay'").toDouble(), 0.6);
}

TEST_F(BuildingBlocksWindow, SortingByAHeaderKeepsTheSelectedRecord)
{
    AddBlocks({"Sand", "Clay", "Loam"});
    Open();
    ClickRow(3);
    ASSERT_EQ(SelectedName().toStdString(), "Clay");
    const QString id = Connector().SelectedItemID();
    QHeaderView* header = Grid()->horizontalHeader();
    // A click on column 0's header sorts by name ascending. Clay, which was row 3, becomes row 1,
    // and the selection follows it by identifier rather than staying at row 3.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    EXPECT_EQ((QStringList{Cell(1, 0), Cell(2, 0), Cell(3, 0), Cell(4, 0)}).join(",").toStdString(), "Clay,FOCUS,Loam,Sand");
    EXPECT_EQ(Connector().SelectedItemID(), id);
    EXPECT_EQ(Connector().SelectedRowIndex(), 1);
    // again: descending; numbers sort as numbers
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    EXPECT_EQ(Cell(1, 0).toStdString(), "Sand");
    EXPECT_EQ(Connector().SelectedItemID(), id);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    // Column 1 compared as text would give 1100,1200,1300,800; compared as numbers, the standard
    // block's 800 comes first.
    EXPECT_EQ((QStringList{Cell(1, 1), Cell(2, 1), Cell(3, 1), Cell(4, 1)}).join(",").toStdString(), "800,1100,1200,1300");
}

TEST_F(BuildingBlocksWindow, CtrlFWithoutHistoryOpensTheDialogAndFinds)
{
    AddBlocks();
    Open();
    const auto shown = AnswerFind([](TfrmFindInGrid& aDialog) {
        EXPECT_EQ(aDialog.LookIn()->itemText(0).toStdString(), "<all columns>");
        // The first entry of the look-in list stands for all columns. Find stays disabled until
        // some search text is typed.
        EXPECT_EQ(aDialog.LookIn()->count(), 7);
        EXPECT_FALSE(aDialog.FindButton()->isEnabled());
        QTest::keyClicks(aDialog.SearchStrings(), "LOA");
        QTest::mouseClick(aDialog.FindButton(), Qt::LeftButton);
    });
    Press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(*shown);
    // The search for "LOA" lands on Loam, so the match is partial and ignores case.
    EXPECT_EQ(SelectedName().toStdString(), "Loam");
    // Only a search that was actually run is stored in the singleton's history.
    EXPECT_EQ(TfrmFindInGrid::GetSingleton().History(), QStringList{"LOA"});
}

TEST_F(BuildingBlocksWindow, ASearchGoesOnFromTheOtherEndAndSaysSoAndReportsOnlyWhatIsNowhere)
{
    AddBlocks();
    // the rows: FOCUS, Clay, Loam, Sand
    const struct {
        int From;
        bool Up;
        const char* Text;
        int Found;  // 0: not found
        const char* Said;
    } cases[] = {
        {1, true, "Sand", 4, "Found 'Sand' in row 4, searching on from the bottom."},
        {4, false, "Clay", 2, "Found 'Clay' in row 2, searching on from the top."},
        {2, false, "Sand", 4, "Found 'Sand' in row 4."},
        {3, false, "Loam", 3, "Found 'Loam' in row 3, searching on from the top."},
        {1, true, "Gravel", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        Open();
        ClickRow(c.From);
        const auto shown = AnswerFind([&c](TfrmFindInGrid& aDialog) {
            // The history is kept by the singleton across windows, so an earlier case's text is
            // cleared before typing.
            aDialog.SearchStrings()->setCurrentText(QString());
            QTest::keyClicks(aDialog.SearchStrings(), c.Text);
            (c.Up ? aDialog.UpButton() : aDialog.DownButton())->setChecked(true);
            QTest::keyClick(aDialog.SearchStrings(), Qt::Key_Return);
        });
        if (c.Found == 0) FDialogs.Expect("information", QStringLiteral("Search string '%1' not found").arg(QString::fromLatin1(c.Text)));
        FWindow->actFind->trigger();
        EXPECT_TRUE(*shown);
        EXPECT_EQ(Connector().SelectedRowIndex(), c.Found == 0 ? c.From : c.Found);
        EXPECT_EQ(FWindow->StatusBar()->currentMessage().toStdString(), c.Said);
        // Each case closes its window, so the next case opens a fresh one and starts with row 1
        // selected before its click.
        FWindow.reset();
    }
}

TEST_F(BuildingBlocksWindow, EscapeCancelsTheFindDialog)
{
    AddBlocks();
    Open();
    const auto shown = AnswerFind([](TfrmFindInGrid& aDialog) { QTest::keyClick(&aDialog, Qt::Key_Escape); });
    Press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(*shown);
    EXPECT_EQ(Connector().SelectedRowIndex(), 1);
    // Cancelling with Escape neither moves the selection nor adds to the history.
    EXPECT_TRUE(TfrmFindInGrid::GetSingleton().History().isEmpty());
}

TEST_F(BuildingBlocksWindow, CopiesTheGridAndARowTabSeparatedWithCrLf)
{
    AddBlocks({"Clay"});
    Open();
    const QString id = Block("BUILDINGBLOCKID", "CAPTION='Clay'").toString();
    FWindow->actCopyRow->trigger();
    // Each copied line ends with CR LF and holds every column separated by tabs, the identifier
    // first. The standard block's identifier is 1.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "1\tFOCUS\t800\t0.6\t0.6\t0.09\t0.015\r\n");
    ClickRow(2);
    FWindow->actCopyRow->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), (id + "\tClay\t1100\t0.6\t0.6\t0.09\t0.05\r\n").toStdString());
    FWindow->actCopyGrid->trigger();
    const QStringList lines = QApplication::clipboard()->text().split("\r\n");
    // A header line plus two data lines, each ending in CR LF, split into four parts. The last
    // part is the empty text after the final line break.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].toStdString(), "ItemID\tName\tBulkDensity\tPorosity\tTortuosity\tOrganic matter\tDispersion");
    EXPECT_TRUE(lines[1].startsWith("1\tFOCUS\t800\t"));
    EXPECT_TRUE(lines[3].isEmpty());
}

TEST_F(BuildingBlocksWindow, CopyMakesASavedCopyNamedAfterTheSource)
{
    AddBlocks({"Clay"});
    Open();
    ClickRow(2);
    FWindow->actCopy->trigger();
    // The copy is named after its source with "_copy" appended. It is saved at once, so the row is
    // in browse state and the stored bulk density matches Clay's.
    EXPECT_EQ(SelectedName().toStdString(), "Clay_copy");
    EXPECT_EQ(Connector().SelectedObject()->ItemState(), isBrowse);
    EXPECT_EQ(Block("BULKDENSITY", "CAPTION='Clay_copy'").toDouble(), 1100.0);
    // a copy of the same again is numbered, not refused for its name
    ClickRow(2);
    FWindow->actCopy->trigger();
    // A second copy of Clay gets a number after "_copy".
    EXPECT_EQ(SelectedName().toStdString(), "Clay_copy2");
    EXPECT_EQ(Block("BULKDENSITY", "CAPTION='Clay_copy2'").toDouble(), 1100.0);
    // a copy of the locked standard block is not locked
    ClickRow(1);
    FWindow->actCopy->trigger();
    EXPECT_EQ(SelectedName().toStdString(), "FOCUS_copy");
    // A copy of the locked standard block can be deleted.
    EXPECT_TRUE(FWindow->actDelete->isEnabled());
}

TEST_F(BuildingBlocksWindow, ClosingAsksTheSaveQuestionAndStaysOpenOnCancel)
{
    AddBlocks({"Clay"});
    Open();
    ClickRow(2);
    Type("edtBuildingBlocksCaption", "Clay 2");
    FDialogs.Expect("question", "Save the item of BuildingBlocks ?", "Cancel");
    FWindow->CloseButton()->click();
    // Cancel on the close question keeps the window open with the edit pending.
    EXPECT_TRUE(FWindow->isVisible());
    FDialogs.Expect("question", "Save the item of BuildingBlocks ?", "Yes");
    FWindow->CloseButton()->click();
    EXPECT_FALSE(FWindow->isVisible());
    // Yes saves the edit, then closes the window with an accepted result.
    EXPECT_EQ(FWindow->result(), QDialog::Accepted);
    EXPECT_EQ(Block("COUNT(*)", "CAPTION='Clay 2'").toInt(), 1);
}

TEST_F(BuildingBlocksWindow, ALockedRowShowsReadOnlyControlsAndDisabledEditingBlocksEverything)
{
    AddBlocks({"Clay"});
    Open();
    // The standard block is locked, so its fields are read-only while it is selected. They turn
    // editable only on a row the user owns.
    EXPECT_TRUE(Edit("edtBuildingBlocksCaption")->isReadOnly());
    ClickRow(2);
    EXPECT_FALSE(Edit("edtBuildingBlocksCaption")->isReadOnly());
    EXPECT_EQ(Edit("edtBuildingBlocksCaption")->maxLength(), 50);
    // Turning editing off disables every action and the grid and makes the fields read-only,
    // whatever the row. Turning it back on restores the selected row's own state.
    Connector().SetEnableEditing(false);
    ExpectActions({false, false, false, false, false, false, false});
    EXPECT_TRUE(Edit("edtBuildingBlocksCaption")->isReadOnly());
    EXPECT_FALSE(Grid()->isEnabled());
    Connector().SetEnableEditing(true);
    EXPECT_FALSE(Edit("edtBuildingBlocksCaption")->isReadOnly());
}

TEST_F(BuildingBlocksWindow, ARowChangingListenerCanVetoAndChangedListenersAreTold)
{
    AddBlocks();
    Open();
    QStringList told;
    // Changed listeners receive the newly selected item; "-" would record a null item.
    Connector().AddRowChangedListener([&](TDACDatabaseClassItem* aItem) { told << (aItem ? aItem->ItemID() : "-"); });
    // Row numbers in the changing listener are 1-based, like ClickRow's. Only a move to row 3 is
    // refused.
    Connector().AddRowChangingListener([](TDACGUIConnector*, int, int aNewRow, bool& aAllow) { aAllow = aNewRow != 3; });
    ClickRow(3);
    EXPECT_EQ(Connector().SelectedRowIndex(), 1);
    // A vetoed move leaves the selection on row 1 and tells no changed listener.
    EXPECT_TRUE(told.isEmpty());
    ClickRow(2);
    EXPECT_EQ(Connector().SelectedRowIndex(), 2);
    // The allowed move tells the changed listener exactly once, with the new row's identifier.
    EXPECT_EQ(told, QStringList{Connector().SelectedItemID()});
}

TEST_F(BuildingBlocksWindow, ProgrammingErrorsNameTheConnectorAndTheOperation)
{
    // A connector on its own, with no grid and never started, is enough to provoke both errors.
    TDACGUIConnector connector("item of X");
    EXPECT_THROW(connector.SetGrid(nullptr), EAssertionFailed);
    try {
        connector.ControlChangeEventHandler();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        // The message names the class, then the method, then the broken rule.
        EXPECT_EQ(e.Message().toStdString(), "TDACGUIConnector.ControlChangeEventHandler : State is not interactive");
    }
    AddBlocks();
    Open();
    // Starting a connector that is already running is refused.
    EXPECT_THROW(Connector().Start(QString()), EAssertionFailed);
    // Only four rows exist, so asking for row 9's identifier fails an assertion.
    EXPECT_THROW(Connector().ItemIDOfRowIndex(9), EAssertionFailed);
}

}  // namespace

TEST_F(BuildingBlocksWindow, InsertsRemovalsAndDeletesChangeSingleRowsWithoutResettingTheGrid)
{
    AddBlocks();
    Open();
    // sorted by name descending: a removal in the middle of the collection is a move of the view's rows
    QHeaderView* header = Grid()->horizontalHeader();
    // Two header clicks sort by name ascending, then descending. Loam then sits between Sand and
    // the standard block, so removals in the middle of the collection are checked against the
    // sorted view.
    for (int k = 0; k < 2; ++k)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    ASSERT_EQ((QStringList{Cell(1, 0), Cell(2, 0), Cell(3, 0), Cell(4, 0)}).join(",").toStdString(), "Sand,Loam,FOCUS,Clay");
    // The spies watch the sorted model the grid shows. Each insert or removal should arrive as one
    // row signal, never as a full reset.
    QSignalSpy resets(Connector().Model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(Connector().Model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(Connector().Model(), &QAbstractItemModel::rowsRemoved);

    Press(Qt::Key_Insert);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(Connector().SelectedObject()->ItemState(), isInserted);
    // The new row's identifier maps back to the row that is selected, even with sorting on.
    EXPECT_EQ(Connector().RowIndexFromItemID(Connector().SelectedItemID()), Connector().SelectedRowIndex());
    FDialogs.Expect("question", "Save the item of BuildingBlocks ?", "No");
    ClickRow(2);
    EXPECT_EQ(removed.count(), 1);
    // The unsaved row is dropped with one removal signal, and the click still lands on row 2,
    // Loam.
    EXPECT_EQ(SelectedName().toStdString(), "Loam");

    FDialogs.Expect("question", "Do you really want to delete this item of BuildingBlocks ?", "OK");
    Press(Qt::Key_Delete);
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ((QStringList{Cell(1, 0), Cell(2, 0), Cell(3, 0)}).join(",").toStdString(), "Sand,FOCUS,Clay");
    // After Loam is deleted from view row 2, the row that moves up into its place, the standard
    // block, is selected.
    EXPECT_EQ(SelectedName().toStdString(), "FOCUS");
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(Block("COUNT(*)", "CAPTION='Loam'").toInt(), 0);
}

TEST(GridOrder, EmptyValuesComeFirstAndNumbersAndDatesCompareByValue)
{
    // The two moments lie in different months and years. As text starting with the day, "31" would
    // sort after "01", so only a comparison by value puts New Year's Eve first.
    const QDateTime march(QDate(2024, 3, 1), QTime(9, 0)), newYearsEve(QDate(2023, 12, 31), QTime(23, 0));
    const struct {
        QVariant Left, Right;
        bool Less;
    } cases[] = {
        // dates across months and years, whose texts start with the day
        {newYearsEve, march, true},
        {march, newYearsEve, false},
        {QDate(2024, 2, 15), QDate(2024, 3, 1), true},
        {QDate(2024, 3, 1), march, true},  // the day's start
        {march, march, false},
        // numbers: 2 before 10, whatever their types
        {2, 10, true},
        {10, 2, false},
        {2.5, qlonglong(3), true},
        {-1.0, 0, true},
        // empty values before all others, and not before each other
        {QVariant(), 0, true},
        {QVariant(), march, true},
        {QVariant(), QStringLiteral("a"), true},
        {0, QVariant(), false},
        {QVariant(), QVariant(), false},
        // texts in the user's order; numbers and dates before texts in a mixed column
        {QStringLiteral("apple"), QStringLiteral("Banana"), true},
        {QStringLiteral("b"), QStringLiteral("a"), false},
        {10, QStringLiteral("2"), true},
        {QStringLiteral("2"), march, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TGridProxyModel::ValueLess(c.Left, c.Right), c.Less) << c.Left.toString().toStdString() << " < " << c.Right.toString().toStdString();
}

TEST_F(BuildingBlocksWindow, ADeleteTheDatabaseRefusesLeavesTheRowInItsPlaceAndSelected)
{
    AddBlocks();
    // The trigger raises a database exception whenever Loam is deleted, so the delete is confirmed
    // by the user and then refused by the database.
    FDB->ExecuteDirect("CREATE EXCEPTION NODELETE 'Loam stays'");
    FDB->ExecuteDirect("CREATE TRIGGER NODELETE_BD FOR BUILDINGBLOCKS BEFORE DELETE AS BEGIN "
                       "IF (OLD.CAPTION = 'Loam') THEN EXCEPTION NODELETE; END");
    Open();
    ClickRow(3);
    ASSERT_EQ(SelectedName().toStdString(), "Loam");
    // Both expected dialogs are queued: the confirmation answered OK, then the error carrying the
    // exception's text.
    FDialogs.Expect("question", "Do you really want to delete this item of BuildingBlocks ?", "OK").Expect("error", "Loam stays");
    Press(Qt::Key_Delete);
    // The refused row keeps its place at row 3, stays selected, and remains in the table.
    EXPECT_EQ((QStringList{Cell(1, 0), Cell(2, 0), Cell(3, 0), Cell(4, 0)}).join(",").toStdString(), "FOCUS,Clay,Loam,Sand");
    EXPECT_EQ(SelectedName().toStdString(), "Loam");
    EXPECT_EQ(Connector().SelectedRowIndex(), 3);
    EXPECT_EQ(Block("COUNT(*)", "CAPTION='Loam'").toInt(), 1);
    // and the next delete goes through
    ClickRow(4);
    FDialogs.Expect("question", "Do you really want to delete this item of BuildingBlocks ?", "OK");
    Press(Qt::Key_Delete);
    // A later delete of Sand succeeds, so the refused delete left the connector in working order.
    EXPECT_EQ((QStringList{Cell(1, 0), Cell(2, 0), Cell(3, 0)}).join(",").toStdString(), "FOCUS,Clay,Loam");
}

TEST_F(BuildingBlocksWindow, AMoveFromAnEditedRowAsksAfterTheClickAndCancelKeepsTheRowAndTheEdit)
{
    AddBlocks();
    const struct {
        const char* Name;
        const char* Answer;
        const char* Selected;
        double StoredBulkDensity;
    } cases[] = {{"Yes saves and moves", "Yes", "Loam", 1234.5},
                 {"No drops the edit and moves", "No", "Loam", 1100},
                 {"Cancel keeps the row and the edit", "Cancel", "Clay", 1100}};
    // The cases run Yes, then No, then Cancel. Each opens a new window over the same database.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The Yes case stores 1234.5 for Clay, so each case first restores 1100 to start from the
        // same value.
        FDB->ExecuteDirect("UPDATE BUILDINGBLOCKS SET BULKDENSITY=1100 WHERE CAPTION='Clay'");
        Open();
        ClickRow(2);
        ASSERT_EQ(SelectedName().toStdString(), "Clay");
        Type("edtBuildingBlocksBulkDensity", "1234.5");
        FDialogs.Expect("question", "Save the item of BuildingBlocks ?", QString::fromLatin1(c.Answer));
        // nothing is asked inside the click: the grid and its selection are left as they were
        ClickRowOnly(3);
        EXPECT_FALSE(FDialogs.AllShown());
        EXPECT_EQ(SelectedName().toStdString(), "Clay");
        // Model row 1 is grid row 2, Clay. Until the deferred question runs, neither the
        // connector's selection nor the view's current index follows the click.
        EXPECT_EQ(Grid()->currentIndex().row(), 1);
        QCoreApplication::processEvents();
        EXPECT_TRUE(FDialogs.AllShown());
        EXPECT_EQ(SelectedName().toStdString(), c.Selected);
        // Once the question is answered, the view's current index again matches the connector's
        // row, converted to 0-based.
        EXPECT_EQ(Grid()->currentIndex().row(), Connector().SelectedRowIndex() - 1);
        EXPECT_EQ(Block("BULKDENSITY", "CAPTION='Clay'").toDouble(), c.StoredBulkDensity);
        // After Cancel, the typed text and the edited state survive. A further move answered No
        // then leaves the row so that nothing is pending when the window is reset.
        if (QString::fromLatin1(c.Answer) == QLatin1String("Cancel")) {
            EXPECT_EQ(Edit("edtBuildingBlocksBulkDensity")->text().toStdString(), "1234.5");
            EXPECT_EQ(Connector().SelectedObject()->ItemState(), isEdited);
            FDialogs.Expect("question", "Save the item of BuildingBlocks ?", "No");
            ClickRow(3);
            EXPECT_EQ(SelectedName().toStdString(), "Loam");
        }
        // The fixture's testers are reset before the window at the end of each case, ahead of the
        // next Open.
        FTester.reset();
        FSourceTester.reset();
        FWindow.reset();
    }
}

TEST(StringGridText, EveryLineBreakCharacterInACellBecomesOneBlank)
{
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Comment")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("a\r\nb")));
    model.setItem(0, 1, new QStandardItem(QStringLiteral("c\nd\re")));
    // The header comes first and each line ends in CR LF. The cell's CR LF pair becomes two blanks
    // ("a  b"), and a lone LF or CR becomes one each ("c d e").
    EXPECT_EQ(TStringGridUtils::Text(model, {}, true).toStdString(), "Name\tComment\r\na  b\tc d e\r\n");
}
