// The locations window on the template database: the standard locations are
// locked, a user's location is made here with a weather file that exists.
#include "../results/RecordingViewer.h"
#include "TApplicationSettings.h"
#include "TRunFiles.h"
#include "TestFiles.h"
#include "TfrmLocations.h"
#include "WindowTest.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <QTest>
#include <QToolButton>

namespace {

// Fixture for the locations window: it makes the user's own locations, opens the window on a
// chosen item and finds controls by their object names.
class LocationsWindow : public WindowTest {
protected:
    // A saved location of the user's own, on the first water layer and sediment.
    QString NewLocation(const QString& aCaption)
    {
        // The location gets water layer 1, sediment 1 and the fixture's weather file; its ItemID
        // after Save is returned as a string and used in SQL filters such as "LOCATIONID=" + own.
        TdcLOCATIONS locations(FDB.get());
        locations.Open(omEmpty);
        TdciLOCATIONS* l = locations.Item(locations.Insert());
        l->SetCAPTION(aCaption);
        l->SetDESCRIPTION("Own " + aCaption);
        l->SetWATERLAYERID(1);
        l->SetSEDIMENTID(1);
        l->SetMETEOFILENAME(MeteoFile());
        l->Save();
        return l->ItemID();
    }
    TfrmLocations& Open(const QString& aItemID = QString())
    {
        // The callback sets the item to select in the opened window; with no argument an empty id
        // is passed.
        return WindowTest::Open<TfrmLocations>([&](TfrmLocations& aWindow) { aWindow.SetItemIDToSelect(aItemID); });
    }
    QLineEdit* Edit(const char* aName) { return FWindow->findChild<QLineEdit*>(aName); }
    QComboBox* Combo(const char* aName) { return FWindow->findChild<QComboBox*>(aName); }
    QPushButton* MeteoButton() { return FWindow->findChild<QPushButton*>("btnOpenMeteoFile"); }
    // Text of the notice shown before the file dialog when the meteo button is pressed; the cases
    // below answer it with OK or Cancel.
    static constexpr const char* Notice = "Please make sure that the format of the meteo file complies";
};

TEST_F(LocationsWindow, AStandardLocationShowsItsNamesButCannotBeEditedOrDeleted)
{
    // Item 1 is a standard location of the template database, so the window must show it locked.
    TfrmLocations& window = Open("1");
    EXPECT_EQ(window.windowTitle().toStdString(), "FOCUS_KAVELO_6.6.4 Locations");
    EXPECT_EQ(Cell(1, 0).toStdString(), "D1_Ditch");
    EXPECT_EQ(Cell(1, 2).toStdString(), "D1_Ditch");  // the water layer's name
    // Column 3 shows the caption of sediment 1 as read from the SEDIMENT table.
    EXPECT_EQ(Cell(1, 3).toStdString(), Fetch("CAPTION", "SEDIMENT", "SEDIMENTID=1").toString().toStdString());
    EXPECT_EQ(Cell(1, 4).toStdString(), "D1.met");
    EXPECT_EQ(Combo("cbxWaterlayer")->currentText().toStdString(), "D1_Ditch");
    // The edits are read-only and the sediment combo, meteo button and Delete are disabled, while
    // Copy and Insert stay enabled since they make a new item.
    for (const char* name : {"edtLocationsCaption", "edtLocationsLatitude", "edtMeteoFileName"}) EXPECT_TRUE(Edit(name)->isReadOnly()) << name;
    EXPECT_FALSE(Combo("cbxSediment")->isEnabled());
    EXPECT_FALSE(MeteoButton()->isEnabled());
    EXPECT_FALSE(window.actDelete->isEnabled());
    EXPECT_TRUE(window.actCopy->isEnabled());
    EXPECT_TRUE(window.actInsert->isEnabled());
}

TEST_F(LocationsWindow, ACopyStaysUnsavedAndSelectedUntilTheUserSavesOrCancels)
{
    const QString own = NewLocation("Wageningen");
    // Counted before the window opens, so the test shows that Copy alone adds no row.
    const qint64 before = Count("LOCATIONS");
    TfrmLocations& window = Open(own);
    window.actCopy->trigger();
    // The copy's caption gets the suffix "_copy" and can be edited, and the weather file is
    // carried over unchanged.
    EXPECT_EQ(Edit("edtLocationsCaption")->text().toStdString(), "Wageningen_copy");
    EXPECT_FALSE(Edit("edtLocationsCaption")->isReadOnly());
    EXPECT_EQ(Edit("edtMeteoFileName")->text(), MeteoFile());
    EXPECT_TRUE(window.actSave->isEnabled());
    EXPECT_EQ(Count("LOCATIONS"), before);

    // Cancelling with Yes throws the unsaved copy away and puts the selection back on the original
    // location.
    FDialogs.Expect("question", "Do you want to cancel the changes to this item of Locations?", "Yes");
    window.actCancel->trigger();
    EXPECT_EQ(Count("LOCATIONS"), before);
    EXPECT_EQ(window.Connector().SelectedItemID(), own);

    // A second copy, now saved, adds exactly one row, which keeps the water layer of the original.
    window.actCopy->trigger();
    window.actSave->trigger();
    EXPECT_EQ(Count("LOCATIONS"), before + 1);
    EXPECT_EQ(Count("LOCATIONS", "CAPTION='Wageningen_copy' AND WATERLAYERID=1"), 1);
}

TEST_F(LocationsWindow, TheCopyOfALockedLocationIsEditable)
{
    TfrmLocations& window = Open("1");
    window.actCopy->trigger();
    EXPECT_EQ(Edit("edtLocationsCaption")->text().toStdString(), "D1_Ditch_copy");
    // A copy of a standard location belongs to the user, so its fields and the meteo button become
    // editable.
    EXPECT_FALSE(Edit("edtLocationsCaption")->isReadOnly());
    EXPECT_TRUE(MeteoButton()->isEnabled());
    // the bare name of a standard weather file became a path to it
    EXPECT_TRUE(Edit("edtMeteoFileName")->text().endsWith("D1.met"));
    EXPECT_NE(Edit("edtMeteoFileName")->text().toStdString(), "D1.met");
    // The unsaved copy is cancelled before the test ends.
    FDialogs.Expect("question", "Do you want to cancel the changes to this item of Locations?", "Yes");
    window.actCancel->trigger();
}

// The weather file choice: each step the user may stop at, and what the field then holds.
struct TMeteoCase {
    // Used as the suffix of the test's name.
    const char* Name;
    // The answer to the notice: OK goes on to the file dialog, Cancel stops there.
    bool NoticeOK;
    const char* Chosen;  // nullptr: the file dialog is cancelled; "<dir>" stands for a temporary folder
    const char* Error;   // the refusal, or nullptr
    // Whether the field and, after a save, the database take the chosen path.
    bool Taken;
};

// Runs TakesOnlyAPathWithoutBlanks once for each TMeteoCase on the LocationsWindow fixture.
class MeteoFileChoice : public LocationsWindow, public ::testing::WithParamInterface<TMeteoCase> {};

TEST_P(MeteoFileChoice, TakesOnlyAPathWithoutBlanks)
{
    const TMeteoCase& c = GetParam();
    const QString own = NewLocation("Wageningen");
    TfrmLocations& window = Open(own);
    const QString old = Edit("edtMeteoFileName")->text();
    // "<dir>" becomes the fixture's temporary folder, so "<dir>/D3.MET" names a file in that
    // folder; a null Chosen leaves the string empty.
    const QString chosen = c.Chosen ? QString::fromLatin1(c.Chosen).replace("<dir>", FFile->FilePath("")) : QString();
    // Only the case that is taken creates its file, so the accepted path names a file that exists.
    if (c.Taken) {
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The dialogs are expected in the order they appear: the notice, then the file dialog only
    // after OK (nullopt stands for cancelling it), then the error if the case has one.
    FDialogs.Expect("question", Notice, c.NoticeOK ? "OK" : "Cancel");
    if (c.NoticeOK)
        FDialogs.Expect("open file", "| meteofiles (*.MET))|*.MET", c.Chosen ? std::optional<QString>(chosen) : std::nullopt);
    if (c.Error) FDialogs.Expect("error", c.Error);
    QTest::mouseClick(MeteoButton(), Qt::LeftButton);
    // AllShown fails if any expected dialog never came up, so a case that stops early cannot pass
    // unnoticed.
    EXPECT_TRUE(FDialogs.AllShown());
    // A cancelled or refused choice leaves the old file name in the field and Save disabled.
    EXPECT_EQ(Edit("edtMeteoFileName")->text(), c.Taken ? chosen : old);
    EXPECT_EQ(window.actSave->isEnabled(), c.Taken);
    if (c.Taken) {
        window.actSave->trigger();
        EXPECT_EQ(Fetch("METEOFILENAME", "LOCATIONS", "LOCATIONID=" + own).toString(), chosen);
    }
}

// Five cases; the lambda names each test by its Name, so a failure reads, for example,
// MeteoFileChoice.TakesOnlyAPathWithoutBlanks/BlankInTheName.
INSTANTIATE_TEST_SUITE_P(
    LocationsWindow, MeteoFileChoice,
    ::testing::Values(TMeteoCase{"NoticeCancelled", false, nullptr, nullptr, false},
                      TMeteoCase{"FileDialogCancelled", true, nullptr, nullptr, false},
                      TMeteoCase{"BlankInTheFolder", true, "<dir>/my weather/D1.MET", "It is not allowed to have a space in the filename or path", false},
                      TMeteoCase{"BlankInTheName", true, "<dir>/D1 .MET", "It is not allowed to have a space in the filename or path", false},
                      TMeteoCase{"PathWithoutBlanks", true, "<dir>/D3.MET", nullptr, true}),
    [](const ::testing::TestParamInfo<TMeteoCase>& aInfo) { return std::string(aInfo.param.Name); });

TEST_F(LocationsWindow, DeletingALocationUsedByRunsAndAScenarioNamesTheRunsDefaultsToCancelAndRemovesTheirFiles)
{
    const QString own = NewLocation("Wageningen");
    // Two runs are moved to the new location; the third keeps its own location as the control.
    const qint64 run1 = NewRun("First"), run2 = NewRun("Second"), other = NewRun("Elsewhere");
    FDB->ExecuteDirect(QStringLiteral("UPDATE RUNS SET LOCATIONID = %1 WHERE RUNID IN (%2, %3)").arg(own).arg(run1).arg(run2));
    // the runs in a project with a folder, each with outputs; the run of another location keeps its own
    const QString path = FFile->FilePath("delft");
    // Project 77 gets a folder under the fixture's temporary files, and all three runs are put in
    // it so their outputs share one run folder.
    FDB->ExecuteDirect(
        QStringLiteral("INSERT INTO PROJECTS (PROJECTID, CAPTION, DESCRIPTION, PATH, CREATIONDATE, MODIFICATIONDATE, COMMENT, "
                       "LOCKED, FOCUS, EXPORTED, SELECTED, BBCHFORWARD) VALUES (77, 'Delft', '', '%1', '2024-01-01', "
                       "'2024-01-01', '', 'NO', 'NO', 'NO', 'NO', 'NO')")
            .arg(path));
    FDB->ExecuteDirect(QStringLiteral("UPDATE RUNS SET PROJECTID = 77 WHERE RUNID IN (%1, %2, %3)").arg(run1).arg(run2).arg(other));
    // The run folder is derived from the project's path by TRunFiles.
    const QString runDir = TRunFiles::RunDirOf(path);
    ASSERT_TRUE(QDir().mkpath(runDir));
    // Each run gets three outputs named after its id, for example run 5 gets 5.sum, 5.txw and
    // 5_Hydrology.csv.
    for (qint64 run : {run1, run2, other})
        for (const QString& name : {QStringLiteral("%1.sum"), QStringLiteral("%1.txw"), QStringLiteral("%1_Hydrology.csv")}) {
            QFile file(runDir + name.arg(run));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    // The question lists both runs with their project's caption, and it is a confirmation whose
    // default button is Cancel.
    const QString runsQuestion = QStringLiteral(
                                     "Deleting this item will also delete 2 item(s) from table Runs, do you want to continue ?\n\n"
                                     "Run %1 \"First\" of project \"Delft\"\nRun %2 \"Second\" of project \"Delft\" "
                                     "(confirmation, default Cancel)")
                                     .arg(run1)
                                     .arg(run2);
    // One FOCUSSCENARIOS row of location 1 is copied onto the new location (ROWS 1 keeps it to a
    // single row), so the delete must also ask about that table.
    FDB->ExecuteDirect("INSERT INTO FOCUSSCENARIOS (LOCATIONID, LOCATIONGROUPCODE, CROPID, CROPNR, LATERALENTRYTYPEID, IRRIGATIONUSED) "
                       "SELECT " + own + ", LOCATIONGROUPCODE, CROPID, CROPNR, LATERALENTRYTYPEID, IRRIGATIONUSED FROM FOCUSSCENARIOS "
                       "WHERE LOCATIONID = 1 ROWS 1");
    TfrmLocations& window = Open(own);

    // Cancel at the second question keeps everything
    FDialogs.Expect("question", "Deleting this item will also delete 1 item(s) from table FocusScenarios, do you want to continue ?", "OK");
    FDialogs.Expect("question", runsQuestion, "Cancel");
    window.actDelete->trigger();
    // Cancelling the second question keeps the location, the outputs of run1 and the selection,
    // even though the first question was answered OK.
    EXPECT_EQ(Count("LOCATIONS", "LOCATIONID=" + own), 1);
    EXPECT_EQ(TRunFiles::RunFilesIn(runDir, run1).size(), 3);
    EXPECT_EQ(window.Connector().SelectedItemID(), own);

    FDialogs.Expect("question", "Deleting this item will also delete 1 item(s) from table FocusScenarios, do you want to continue ?", "OK");
    FDialogs.Expect("question", runsQuestion, "OK");
    // the Delete key of the grid asks the same questions as the button
    QTest::keyClick(window.Grid(), Qt::Key_Delete);
    // The location, its runs and its scenario row are gone from the database.
    EXPECT_EQ(Count("LOCATIONS", "LOCATIONID=" + own), 0);
    EXPECT_EQ(Count("RUNS", "LOCATIONID=" + own), 0);
    EXPECT_EQ(Count("FOCUSSCENARIOS", "LOCATIONID=" + own), 0);
    // their outputs went with them, nothing of another run
    EXPECT_TRUE(TRunFiles::RunFilesIn(runDir, run1).isEmpty());
    EXPECT_TRUE(TRunFiles::RunFilesIn(runDir, run2).isEmpty());
    EXPECT_EQ(TRunFiles::RunFilesIn(runDir, other).size(), 3);
}

TEST_F(LocationsWindow, AnUnusedLocationGetsTheStandardQuestion)
{
    const QString own = NewLocation("Wageningen");
    TfrmLocations& window = Open(own);
    // A location that nothing uses gets only the standard delete question.
    FDialogs.Expect("question", "Do you really want to delete this item of Locations ?", "OK");
    window.actDelete->trigger();
    EXPECT_EQ(Count("LOCATIONS", "LOCATIONID=" + own), 0);
}

TEST_F(LocationsWindow, CancelRestoresEveryControl)
{
    const QString own = NewLocation("Wageningen");
    TfrmLocations& window = Open(own);
    // All line edits whose names start with "edt" are collected; expecting 9 makes the test fail
    // when a field is added or renamed without being covered here.
    QStringList names;
    for (QLineEdit* e : window.findChildren<QLineEdit*>())
        if (e->objectName().startsWith("edt")) names << e->objectName();
    ASSERT_EQ(names.size(), 9);
    QHash<QString, QString> shown;
    for (const QString& n : names) shown[n] = window.findChild<QLineEdit*>(n)->text();
    const QString layer = Combo("cbxWaterlayer")->currentText(), sediment = Combo("cbxSediment")->currentText();

    // Each edit's text is replaced by "7" so that every field is changed.
    for (const QString& n : names) {
        QLineEdit* e = window.findChild<QLineEdit*>(n);
        e->selectAll();
        QTest::keyClicks(e, "7");
    }
    Combo("cbxWaterlayer")->setCurrentIndex(Combo("cbxWaterlayer")->findText("D4_Pond"));
    Combo("cbxSediment")->setCurrentIndex(Combo("cbxSediment")->count() - 1);
    // The grid row already shows the new water layer before anything is saved.
    EXPECT_EQ(Cell(window.Connector().SelectedRowIndex(), 2).toStdString(), "D4_Pond");

    // Cancel must give back every edit's text and both combos' choices, and it leaves Save
    // disabled.
    FDialogs.Expect("question", "Do you want to cancel the changes to this item of Locations?", "Yes");
    window.actCancel->trigger();
    for (const QString& n : names) EXPECT_EQ(window.findChild<QLineEdit*>(n)->text(), shown[n]) << n.toStdString();
    EXPECT_EQ(Combo("cbxWaterlayer")->currentText(), layer);
    EXPECT_EQ(Combo("cbxSediment")->currentText(), sediment);
    EXPECT_FALSE(window.actSave->isEnabled());
}

TEST_F(LocationsWindow, ARefusedSaveShowsTheRowsMessageAndKeepsTheEdit)
{
    const QString own = NewLocation("Wageningen");
    TfrmLocations& window = Open(own);
    QLineEdit* seepage = Edit("edtLocationsSeepage");
    seepage->selectAll();
    // 0.5 is above the seepage range, so Save is refused with the row's own message.
    QTest::keyClicks(seepage, "0.5");
    FDialogs.Expect("error", "Seepage out of range [0 .. 0.01]");
    window.actSave->trigger();
    // The refused value stays in the edit, Save stays enabled and the database still holds 0.0;
    // the test then cancels the edit.
    EXPECT_EQ(seepage->text().toStdString(), "0.5");
    EXPECT_TRUE(window.actSave->isEnabled());
    EXPECT_EQ(Fetch("SEEPAGE", "LOCATIONS", "LOCATIONID=" + own).toDouble(), 0.0);
    FDialogs.Expect("question", "Do you want to cancel the changes to this item of Locations?", "Yes");
    window.actCancel->trigger();
}

TEST_F(LocationsWindow, TheLookupButtonsOpenTheReferencedRowsEditor)
{
    const QString own = NewLocation("Wageningen");
    QStringList opened;
    // This constructor takes one callback for each lookup button, and each callback records the id
    // it receives.
    auto window = std::make_unique<TfrmLocations>(
        FDB.get(), [&](const QString& aID) { opened << "water layer " + aID; }, [&](const QString& aID) { opened << "sediment " + aID; });
    window->SetItemIDToSelect(own);
    window->show();
    QTest::mouseClick(window->findChild<QToolButton*>("cbxWaterlayerLookup"), Qt::LeftButton);
    QTest::mouseClick(window->findChild<QToolButton*>("cbxSedimentLookup"), Qt::LeftButton);
    // The lookups pass the ids of the location's water layer 1 and sediment 1, and pressing them
    // leaves the selection unchanged.
    EXPECT_EQ(opened, (QStringList{"water layer 1", "sediment 1"}));
    EXPECT_EQ(window->Connector().SelectedItemID(), own);
}

}  // namespace

TEST_F(LocationsWindow, NumberFieldsTellUnitAndRangeAndARefusalsReasonGivesWayToThemAgain)
{
    Open(NewLocation("Wageningen"));
    const struct {
        const char* Edit;
        const char* Tip;
    } cases[] = {
        {"edtLocationsLatitude", "In dec. degrees, from -90 to 90, or empty"},
        {"edtLocationsLongitude", "In dec. degrees, East positive"},
        {"edtLocationsAltitude", "In m"},
        {"edtLocationsSeepage", "In mm/d, from 0 to 0.01"},
        {"edtLocationsSeepageConc", "In mg/L, from 0 to 1000"},
    };
    // Each number field's tooltip gives its unit and, where it has one, its range.
    for (const auto& c : cases) {
        ASSERT_NE(Edit(c.Edit), nullptr) << c.Edit;
        EXPECT_EQ(Edit(c.Edit)->toolTip().toStdString(), c.Tip) << c.Edit;
    }
    QLineEdit* seepage = Edit("edtLocationsSeepage");
    seepage->selectAll();
    // Text that is not a number swaps the tooltip for the reason it is refused; a valid value such
    // as 0.01 brings the tooltip back.
    QTest::keyClicks(seepage, "abc");
    EXPECT_NE(seepage->toolTip().toStdString(), "In mm/d, from 0 to 0.01") << "the tip says why the text is refused";
    seepage->selectAll();
    QTest::keyClicks(seepage, "0.01");
    EXPECT_EQ(seepage->toolTip().toStdString(), "In mm/d, from 0 to 0.01");
    // the tip's upper bound is the one the save takes
    FWindow->actSave->trigger();
    EXPECT_EQ(Fetch("SEEPAGE", "LOCATIONS", "LOCATIONID=" + FWindow->Connector().SelectedItemID()).toDouble(), 0.01);
}

// F1 opens the window's part of the guide beside the installed guide; each window's part is a
// heading the guide has.
TEST_F(LocationsWindow, HelpOpensTheWindowsPartOfTheGuide)
{
    QTemporaryDir dir;
    const QString guide = dir.filePath(QStringLiteral("guide/index.html"));
    // The settings file under bin points the manual at guide/index.html in the temporary folder,
    // and it is read when the settings singleton is created from the bin path.
    WriteText(dir.filePath(QStringLiteral("bin/kavelo.ini")),
              "[Database]\nDatabaseName=kavelo.fdb\nPath=/data/db\n[Help]\nManual=" + QUrl::fromLocalFile(guide).toString().toUtf8() + "\n");
    TApplicationSettings::CreateSingleton(dir.filePath(QStringLiteral("bin/kavelo")));
    // The guard destroys the singleton when the test ends, even after a failed assertion.
    const auto destroy = qScopeGuard([] { TApplicationSettings::DestroySingleton(); });
    TfrmLocations& window = Open();
    // The recording viewer keeps the requested pages in Pages instead of opening a browser.
    TRecordingViewer viewer;
    window.SetHelpViewer(&viewer);
    window.activateWindow();
    // F1 reaches the grid only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(window.Grid(), Qt::Key_F1);
    // The page is editors.html next to the manual's index.html, with the anchor "locations".
    EXPECT_EQ(viewer.Pages, QStringList{QUrl::fromLocalFile(dir.filePath(QStringLiteral("guide/editors.html"))).toString() +
                                        QStringLiteral("#locations")});

    // the anchors as the guide's pages give their headings
    for (const char* name : {"TfrmLocations", "TfrmWaterLayer", "TfrmSediment", "TfrmBuildingBlocks", "TfrmApplicationSchemes",
                             "TfrmInitialConcentrations", "TfrmCFMetaboliteUpstreamCatchment", "TfrmRacs", "TfrmRuns", "TfrmOther"}) {
        // Each window's topic is split at '#' into the page and its anchor.
        const QString topic = TEditorWindow::HelpTopicOf(QString::fromLatin1(name));
        const QString page = topic.section(QLatin1Char('#'), 0, 0), anchor = topic.section(QLatin1Char('#'), 1);
        // The page's Markdown source is read from the guide's source folder, with ".html" replaced
        // by ".md".
        QFile source(QStringLiteral(KAVELO_GUIDE_SOURCE "/") + QString(page).replace(QStringLiteral(".html"), QStringLiteral(".md")));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << name;
        QStringList anchors;
        // Anchors are made from "## " and "### " headings: the text after the marks is lowercased,
        // each run of other characters becomes "-", and a leading or trailing "-" is dropped, so
        // "## Initial concentrations" gives "initial-concentrations".
        for (const QString& line : QString::fromUtf8(source.readAll()).split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("## ")) || line.startsWith(QStringLiteral("### ")))
                anchors << line.section(QLatin1Char(' '), 1)
                               .toLower()
                               .replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"))
                               .remove(QRegularExpression(QStringLiteral("^-|-$")));
        EXPECT_TRUE(anchors.contains(anchor)) << name << " " << anchor.toStdString();
    }
}
