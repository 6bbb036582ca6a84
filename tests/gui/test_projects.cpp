/*
 * Drives the projects window, its name dialogs, the About box and whole program start-ups through
 * gtest cases, checking both what the user sees and what lands in the database, the ini file and
 * the folders. ProjectsTest builds a fresh program folder, registry entries and a copied example
 * database for each case, then Open starts the program and shows a TfrmProjects whose name dialogs
 * are answered from the FSteps queue. Message boxes go to the scripted FDialogs, which each case
 * loads with the questions and errors it expects, in order, before the action that raises them.
 * Help pages go to the recording viewer FViewer. Close tears the window down before the shutdown,
 * the same order the member declarations give on destruction.
 */
#include "../results/RecordingViewer.h"
#include "ScriptedDialogs.h"
#include "TApplicationLifetime.h"
#include "TApplicationSettings.h"
#include "TApplicationTexts.h"
#include "TDACDatabase.h"
#include "TIniFile.h"
#include "TRegistryKey.h"
#include "TWindowedProgram.h"
#include "TestDatabase.h"
#include "TestFiles.h"
#include "TfrmAbout.h"
#include "TfrmProjectCaption.h"
#include "TfrmProjects.h"
#include "TfrmRuns.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace {
// Start of the question asked before a project with runs is deleted; the example database holds 6
// runs, and the full question appends more text after this.
const QString kRunsQuestion = QStringLiteral("Deleting this project will also delete the 6 runs");
// Error shown when a new name has a character outside what a project folder name may use.
const QString kInvalidCharacters = QStringLiteral("Invalid characters: <space> = / \\ ( ) * : ? \" < > | , . ");

// What the user does in a name dialog: types a name (unless it is null) and presses a button.
struct TNameStep {
    // A null Name types nothing and only presses the button; an empty but non-null one clears the
    // field and leaves it empty.
    QString Name;
    QDialogButtonBox::StandardButton Button;
};

// Plays the steps on a name dialog shown as the window would show it; answers its result.
int PlayNameDialog(QDialog& aDialog, std::deque<TNameStep>& aSteps)
{
    // Shown first so key clicks reach the line edit and the buttons can be clicked.
    aDialog.show();
    // The loop stops once the dialog accepts or rejects, so a dialog that refuses a name stays
    // visible and takes the next step.
    while (aDialog.isVisible() && !aSteps.empty()) {
        const TNameStep step = aSteps.front();
        aSteps.pop_front();
        if (!step.Name.isNull()) {
            auto* edit = aDialog.findChild<QLineEdit*>(QStringLiteral("edtNewCaption"));
            // Cleared so a refused name from the previous step is not kept in front of the new
            // one.
            edit->clear();
            QTest::keyClicks(edit, step.Name);
        }
        // Only the dialog's single button box is searched; the clicked button decides whether the
        // name is checked.
        QTest::mouseClick(aDialog.findChild<QDialogButtonBox*>()->button(step.Button), Qt::LeftButton);
    }
    // Failing here means the steps ran out while a name was still refused.
    EXPECT_FALSE(aDialog.isVisible()) << "the dialog stayed open";
    // Hidden anyway so a failed case does not leave a modal dialog on screen for the next one.
    aDialog.hide();
    return aDialog.result();
}

// The program's folder with its ini file naming a database of the template with
// the example project, whose folder lies in a projects folder of the test; the
// stand-in substance library and that projects folder registered for the user.
class ProjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program's folder must exist before MakeDatabase writes the ini file into it.
        ASSERT_TRUE(QDir().mkpath(ProgramDir()));
        // The example project's KAVELO folder, where the copy and delete cases look for files.
        ASSERT_TRUE(QDir().mkpath(ExampleDir() + QStringLiteral("/KAVELO")));
        // Names the substance library the program loads for the current user.
        TRegistryKey(TRegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\Velderwerk\\KORA"))
            .WriteString(QStringLiteral("kora_dll"), QStringLiteral(KORA_STANDIN));
        // Points the program at this test's projects folder, so new projects land under FDir.
        TRegistryKey(TRegistryRoot::CurrentUser, TApplicationSettings::PelkaKey)
            .WriteString(QStringLiteral("ProjectDatapath"), ProjectsDir());
    }
    void TearDown() override
    {
        // Window and shutdown go before the checks, so dialogs raised while closing are counted in
        // them.
        Close();
        // Every name step a case queued must have been played.
        EXPECT_TRUE(FSteps.empty()) << "name dialog steps left over";
        FDialogs.Verify();
    }

    QString ProgramDir() const { return FDir.filePath(QStringLiteral("KAVELO")); }
    QString IniFile() const { return ProgramDir() + QStringLiteral("/kavelo.ini"); }
    QString ProjectsDir() const { return FDir.filePath(QStringLiteral("Pelka projects")); }
    QString ExampleDir() const { return ProjectsDir() + QStringLiteral("/Example"); }

    // The example database plus aExtra statements; the ini file names it.
    void MakeDatabase(const QStringList& aExtra = {})
    {
        // a copy of the one the build made, its project folder moved into this test's
        QStringList statements{
            QStringLiteral("UPDATE PROJECTS SET PATH = REPLACE(PATH, '%1', '%2')").arg(TestProjectsPlaceholder(), ProjectsDir())};
        // Extra statements run after the path rewrite, so they can refer to the rewritten paths.
        statements += aExtra;
        FDatabase = std::make_unique<TTestDatabase>(TCopyOf{TestExampleDatabasePath()}, statements);
        const QFileInfo db(FDatabase->Path());
        // The ini names the database by file name and folder separately, the two keys the switch
        // case later reads back.
        WriteText(IniFile(), QStringLiteral("[Database]\nDatabaseName=%1\nPath=%2\n[Help]\nManual=file:///help/manual.html\n")
                                 .arg(db.fileName(), db.absolutePath())
                                 .toUtf8());
    }
    TStartupOptions Startup() const
    {
        TStartupOptions options;
        // Only the folder of this path matters to the program; the ini file is looked up beside
        // it.
        options.ExecutablePath = ProgramDir() + QStringLiteral("/kavelo");
        options.ClientDir = TestClientDir();
        return WindowedStartup(options);
    }
    // The program started up, then its window made and shown, its name dialogs played from FSteps.
    TfrmProjects& Open()
    {
        // Closing first lets a case call Open a second time to start the program afresh on the
        // same database.
        Close();
        // A case that called MakeDatabase with extras keeps that database; others get the plain
        // example.
        if (!FDatabase) MakeDatabase();
        FLifetime = std::make_unique<TApplicationLifetime>(Startup());
        // The lifetime must be up before the window is made, because the window takes its database
        // from the connection singleton.
        EXPECT_TRUE(FLifetime->StartUpOrShowFailure());
        FWindow = std::make_unique<TfrmProjects>(DB());
        // Every name dialog the window opens is played from FSteps instead of running modally.
        FWindow->SetRunDialog([this](QDialog& aDialog) { return PlayNameDialog(aDialog, FSteps); });
        FWindow->SetHTMLViewer(&FViewer);
        FWindow->show();
        return *FWindow;
    }
    // as the program ends: the window first, then the shutdown
    void Close()
    {
        // The window goes first, while the database it uses is still connected.
        FWindow.reset();
        FLifetime.reset();
    }
    TDACDatabase& DB() { return TDACDatabaseConnection::GetSingleton().GetDACDatabase(); }
    QVariant Fetch(const QString& aField, const QString& aTable, const QString& aWhere = QString())
    {
        QVariant value;
        DB().SingleValueFetch(aField, aTable, value, aWhere);
        return value;
    }
    // Answers 0 when the value fetched is empty or not a number.
    qint64 Count(const QString& aTable, const QString& aWhere = QString()) { return Fetch("COUNT(*)", aTable, aWhere).toLongLong(); }
    // Rows are 1-based here and in the connector; the model's rows start at 0.
    QString Cell(int aRow, int aColumn) { return FWindow->Connector().Model()->Cell(aRow - 1, aColumn); }
    QStringList Names()
    {
        QStringList names;
        // Column 0 holds the project's Name, so this lists the captions in displayed order.
        for (int row = 1; row <= FWindow->Connector().RowCount(); ++row) names << Cell(row, 0);
        return names;
    }
    QAction* Action(const char* aName) { return FWindow->findChild<QAction*>(QLatin1String(aName)); }
    template <class T>
    T* Control(const char* aName)
    {
        return FWindow->findChild<T*>(QLatin1String(aName));
    }
    void Trigger(const char* aAction)
    {
        QAction* action = Action(aAction);
        ASSERT_NE(action, nullptr) << aAction;
        // A disabled action is a failure, not a silent no-op, so a case never passes by doing
        // nothing.
        ASSERT_TRUE(action->isEnabled()) << aAction;
        action->trigger();
    }
    void Select(const QString& aCaption)
    {
        // indexOf answers -1 for a missing caption, which the +1 turns into row 0 and the assert
        // below catches.
        const int row = static_cast<int>(Names().indexOf(aCaption)) + 1;
        ASSERT_GT(row, 0) << aCaption.toStdString();
        // The connector selects by item ID, so the displayed row is first turned into that row's
        // ID.
        FWindow->Connector().SelectRowFromItemID(FWindow->Connector().ItemIDOfRowIndex(row));
    }

    // Declared first so it is destroyed last, after everything that may write settings has gone.
    TSettingsSandbox FSandbox;
    QTemporaryDir FDir;
    TScriptedDialogs FDialogs;
    // Made after FDialogs, which it needs, and destroyed before it.
    TScopedDialogs FInstalled{FDialogs};
    TRecordingViewer FViewer;
    std::unique_ptr<TTestDatabase> FDatabase;
    std::deque<TNameStep> FSteps;
    std::unique_ptr<TApplicationLifetime> FLifetime;
    // Declared last so it is destroyed first, matching the order Close uses.
    std::unique_ptr<TfrmProjects> FWindow;
};
}  // namespace

// Checks that the new-project dialog and the copy dialog keep refusing bad names until a good one
// comes, and close on Cancel whatever the field holds.
TEST(ProjectNames, TheNewProjectDialogStaysOpenUntilTheNameIsValidAndCancelAlwaysLeaves)
{
    TScriptedDialogs dialogs;
    TScopedDialogs installed(dialogs);
    {
        TfrmProjectCaptionNew dialog;
        // "a+b" fails the character check, "" passes it but fails as an empty name, and "Trial_2"
        // is accepted; the expected errors below follow that order.
        std::deque<TNameStep> steps = {{"a+b", QDialogButtonBox::Ok}, {"", QDialogButtonBox::Ok}, {"Trial_2", QDialogButtonBox::Ok}};
        dialogs.Expect("error", kInvalidCharacters).Expect("error", "Invalid new caption");
        EXPECT_EQ(PlayNameDialog(dialog, steps), QDialog::Accepted);
        EXPECT_EQ(dialog.NewCaption(), "Trial_2");
    }
    // Both dialog kinds are run: false makes a new-project dialog, true a copy dialog.
    for (bool copy : {false, true}) {
        // a name given up on needs no check
        std::unique_ptr<QDialog> dialog =
            copy ? std::unique_ptr<QDialog>(new TfrmProjectCaption) : std::make_unique<TfrmProjectCaptionNew>();
        // "a b" holds a space, which OK would refuse, yet Cancel closes without any error.
        std::deque<TNameStep> steps = {{"a b", QDialogButtonBox::Cancel}};
        EXPECT_EQ(PlayNameDialog(*dialog, steps), QDialog::Rejected) << copy;
    }
    TfrmProjectCaption copy;
    copy.SetOriginalCaption("Example");
    // The copy dialog shows the original's name but does not let it be edited.
    EXPECT_TRUE(copy.edtOriginalCaption->isReadOnly());
    std::deque<TNameStep> steps = {
        {"Example copy", QDialogButtonBox::Ok}, {"Example+1", QDialogButtonBox::Ok}, {"Example_1", QDialogButtonBox::Ok}};
    dialogs.Expect("error", kInvalidCharacters).Expect("error", kInvalidCharacters);
    EXPECT_EQ(PlayNameDialog(copy, steps), QDialog::Accepted);
    EXPECT_EQ(copy.NewCaption(), "Example_1");
    EXPECT_TRUE(copy.findChild<QLabel*>("lblNote")->text().startsWith("Note that in the copied project KAVELO input files connect to \n"));
}

// Checks that both name dialogs drop characters outside plain ASCII, whether typed or set, without
// moving the caret forward.
TEST(ProjectNames, CharactersAbove127AreRemovedAndTheCaretStepsLeft)
{
    for (const char* dialogName : {"new", "copy"}) {
        std::unique_ptr<QDialog> dialog = QLatin1String(dialogName) == QLatin1String("copy")
                                              ? std::unique_ptr<QDialog>(new TfrmProjectCaption)
                                              : std::make_unique<TfrmProjectCaptionNew>();
        auto* edit = dialog->findChild<QLineEdit*>("edtNewCaption");
        dialog->show();
        // Four characters, then the caret is set at position 2, between the second and third.
        QTest::keyClicks(edit, "Prvu");
        edit->setCursorPosition(2);
        // typed between "r" and "v": gone again, and the caret back between them
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_Eacute, QString::fromUtf8("\xc3\xa9"), Qt::NoModifier);
        EXPECT_EQ(edit->text(), "Prvu") << dialogName;
        EXPECT_EQ(edit->cursorPosition(), 2) << dialogName;
        // Only the A and the B survive the filtering, so the text becomes "AB".
        edit->setText(
            QString::fromUtf8("A\xc3\xa9\xe2\x82\xac"
                              "B"));
        EXPECT_EQ(edit->text(), "AB") << dialogName;
    }
}

TEST_F(ProjectsTest, TheListShowsTheExportedProjectsWithTheirColumnsAndControls)
{
    // A project with EXPORTED 'NO' must not appear in the list.
    MakeDatabase({"INSERT INTO PROJECTS (PROJECTID, CAPTION, PATH, EXPORTED) VALUES (40, 'Hidden', '/tmp/hidden', 'NO')"});
    TfrmProjects& window = Open();
    EXPECT_EQ(window.windowTitle(), "FOCUS_KAVELO_6.6.4");
    TGridProxyModel& model = *window.Connector().Model();
    QStringList headers;
    for (int c = 0; c < model.columnCount(); ++c) headers << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(headers, (QStringList{"Name", "Description", "CreationDate", "ModificationDate", "Comment"}));
    EXPECT_EQ(Names(), QStringList{"Example"});
    // The creation date column shows day, month and year, then the time.
    EXPECT_EQ(Cell(1, 2), "01-03-2024 09:00:00");
    EXPECT_EQ(Control<QLineEdit>("edtProjectsPath")->text(), ExampleDir());
    EXPECT_TRUE(Control<QLineEdit>("edtProjectsCaption")->isReadOnly());
    EXPECT_TRUE(Control<QLineEdit>("edtProjectsPath")->isReadOnly());
    EXPECT_FALSE(Control<QLineEdit>("edtProjectsDescription")->isReadOnly());
    // a long path is read from its start; the status line says where the user is
    EXPECT_EQ(Control<QLineEdit>("edtProjectsPath")->cursorPosition(), 0);
    EXPECT_EQ(window.findChild<QLabel*>("lblPosition")->text(), "Project 1 of 1");

    // a description typed and saved is stored with a new modification date
    // typed after the text, where a click behind it puts the cursor
    Control<QLineEdit>("edtProjectsDescription")->end(false);
    QTest::keyClicks(Control<QLineEdit>("edtProjectsDescription"), " (edited)");
    // Typing alone marks the row changed and enables saving.
    EXPECT_TRUE(Action("actSaveProjects")->isEnabled());
    Trigger("actSaveProjects");
    EXPECT_EQ(Fetch("DESCRIPTION", "PROJECTS", "PROJECTID=3").toString(),
              "Drift, drainage and run-off runs at standard locations (edited)");
    // Saving also stamps a new modification date, so its year now differs from the one stored
    // before.
    EXPECT_NE(Fetch("MODIFICATIONDATE", "PROJECTS", "PROJECTID=3").toDateTime().date().year(), 2024);
}

TEST_F(ProjectsTest, ANewProjectIsStoredWithItsFolderAndANameInUseTouchesNoFolder)
{
    TfrmProjects& window = Open();
    // One step: type "Fresh" and press OK.
    FSteps = {{"Fresh", QDialogButtonBox::Ok}};
    Trigger("actInsertProjects");
    EXPECT_EQ(Names(), (QStringList{"Example", "Fresh"}));
    // The new project becomes the selected row, the second of two.
    EXPECT_EQ(window.Connector().SelectedRowIndex(), 2);
    // A new project's folder path is stored with a trailing slash.
    EXPECT_EQ(Fetch("PATH", "PROJECTS", "CAPTION='Fresh'").toString(), ProjectsDir() + "/Fresh/");
    EXPECT_EQ(Fetch("SELECTED", "PROJECTS", "CAPTION='Fresh'").toString(), "NO");
    EXPECT_EQ(Fetch("EXPORTED", "PROJECTS", "CAPTION='Fresh'").toString(), "YES");
    // The KAVELO subfolder is made alongside the database row.
    EXPECT_TRUE(QFileInfo(ProjectsDir() + "/Fresh/KAVELO").isDir());

    // the name of the example again: refused by the database, and the example's folder keeps its files
    WriteText(ExampleDir() + "/KAVELO/1.txw", "input");
    FSteps = {{"example", QDialogButtonBox::Ok}};
    // The database's refusal is shown as an error containing ", "; the case of the name does not
    // make it different from "Example".
    FDialogs.Expect("error", ", ");
    Trigger("actInsertProjects");
    EXPECT_TRUE(FDialogs.Log.last().endsWith("\"")) << FDialogs.Log.last().toStdString();
    EXPECT_EQ(Names(), (QStringList{"Example", "Fresh"}));
    EXPECT_EQ(Count("PROJECTS"), 2);
    EXPECT_TRUE(QFile::exists(ExampleDir() + "/KAVELO/1.txw"));
    // A refused name makes no folder of its own.
    EXPECT_FALSE(QFileInfo::exists(ProjectsDir() + "/example"));

    // a name dialog cancelled inserts nothing
    FSteps = {{QString(), QDialogButtonBox::Cancel}};
    Trigger("actInsertProjects");
    EXPECT_EQ(window.Connector().RowCount(), 2);
}

TEST_F(ProjectsTest, ACopyHasItsOwnFolderRunsAndLateralEntryFilesOfTheOriginal)
{
    // Each extra sets up one way a run's lateral-entry file can be stored, so the copy's handling
    // of each can be checked.
    MakeDatabase({
        // a leafy vegetable run off: the crop number names its folder
        "UPDATE RUNS SET CROPID = 22, FOCUSCROPNR = '2', OPTLATENTRYMODEL = 3, LATENTRYFILE = 'veg.p2t' WHERE RUNID = 2",
        // a file with a folder of its own stays as it is
        "UPDATE RUNS SET OPTLATENTRYMODEL = 3, LATENTRYFILE = '/data/own/R1.p2t' WHERE RUNID = 3",
        // drift only: no file to point at
        "UPDATE RUNS SET LATENTRYFILE = 'drift.txt' WHERE RUNID = 1",
    });
    TfrmProjects& window = Open();
    // The first name contains a space and is refused; the second is accepted.
    FSteps = {{"Example copy", QDialogButtonBox::Ok}, {"Example_2", QDialogButtonBox::Ok}};
    FDialogs.Expect("error", kInvalidCharacters);
    Trigger("actCopyProjects");
    EXPECT_EQ(Names(), (QStringList{"Example", "Example_2"}));
    EXPECT_EQ(window.Connector().SelectedRowIndex(), 2);
    const QString copyID = Fetch("PROJECTID", "PROJECTS", "CAPTION='Example_2'").toString();
    // Unlike a new project, a copy's path is stored without a trailing slash.
    EXPECT_EQ(Fetch("PATH", "PROJECTS", "PROJECTID=" + copyID).toString(), ProjectsDir() + "/Example_2");
    EXPECT_EQ(Fetch("EXPORTED", "PROJECTS", "PROJECTID=" + copyID).toString(), "YES");
    EXPECT_TRUE(QFileInfo(ProjectsDir() + "/Example_2/KAVELO").isDir());
    // All 6 runs of the example are copied to the new project.
    EXPECT_EQ(Count("RUNS", "PROJECTID=" + copyID), 6);

    // Reads a copied run's lateral-entry file by the run's caption within the copy.
    const auto file = [&](const char* aCaption) {
        return Fetch("LATENTRYFILE", "RUNS", QStringLiteral("PROJECTID=%1 AND CAPTION='%2'").arg(copyID, aCaption)).toString();
    };
    // A bare file name becomes a full path into the original's folder, under its model and crop
    // subfolders.
    EXPECT_EQ(file("D3 ditch drainage"), ExampleDir() + "/MACRO/maize/D3_maize.m2t");
    EXPECT_EQ(file("R1 pond run-off"), ExampleDir() + "/PRZM/maize/R1_maize.p2t");
    // The leafy vegetable run's file goes into a crop folder whose name ends in its crop number 2.
    EXPECT_EQ(file("D4 pond drift only"), ExampleDir() + "/PRZM/vegetables_leafy_2/veg.p2t");
    // A file that already has a folder of its own is copied unchanged.
    EXPECT_EQ(file("R1 stream drift only"), "/data/own/R1.p2t");
    // A drift-only run keeps its file value as it was.
    EXPECT_EQ(file("D1 ditch drift only"), "drift.txt");
    // the original's runs are as they were
    EXPECT_EQ(Fetch("LATENTRYFILE", "RUNS", "RUNID=4").toString(), "D3_maize.m2t");

    // the list shows the copy after a refresh as well
    Trigger("actRefreshGridProjects");
    // The copy is read back from the database, not only added to the list in memory.
    EXPECT_EQ(Names(), (QStringList{"Example", "Example_2"}));
}

TEST_F(ProjectsTest, ACopyThatFailsPartWaySaysWhyAndTheListKeepsTheOriginalSelected)
{
    // the copy's lateral-entry files, pointed into so long a folder, do not fit their column
    const QString deep = ProjectsDir() + "/" + QString(245 - ProjectsDir().size() - 9, QLatin1Char('d'));
    MakeDatabase({QStringLiteral("UPDATE PROJECTS SET PATH = '%1/Example' WHERE PROJECTID = 3").arg(deep)});
    TfrmProjects& window = Open();
    FSteps = {{"Example_2", QDialogButtonBox::Ok}};
    FDialogs.Expect("error", "LATENTRYFILE cannot exceed 255 characters");
    Trigger("actCopyProjects");
    // The failed copy leaves no row in the list, and the original stays selected.
    EXPECT_EQ(Names(), QStringList{"Example"});
    EXPECT_EQ(Cell(window.Connector().SelectedRowIndex(), 0), "Example");
    EXPECT_EQ(Count("PROJECTS"), 1);
    // No runs were added, and none of the original's were lost, so the partial copy was undone.
    EXPECT_EQ(Count("RUNS"), 6);
    // The copy's folder is not left behind either.
    EXPECT_FALSE(QFileInfo::exists(deep + "/Example_2"));
}

TEST_F(ProjectsTest, DeletingAProjectAsksAboutItsRunsOrTheRowAndRemovesItsFolder)
{
    // Project 40 has no runs and its own folder with one file in it.
    MakeDatabase({QStringLiteral("INSERT INTO PROJECTS (PROJECTID, CAPTION, PATH, EXPORTED) VALUES (40, 'Empty', '%1/Empty/', 'YES')")
                      .arg(FDir.filePath("Pelka projects")),
                  // a project whose folder holds the example's: deleting it leaves that folder
                  QStringLiteral("INSERT INTO PROJECTS (PROJECTID, CAPTION, PATH, EXPORTED) VALUES (41, 'All', '%1', 'YES')")
                      .arg(FDir.filePath("Pelka projects"))});
    WriteText(ProjectsDir() + "/Empty/KAVELO/note.txt", "kept");
    TfrmProjects& window = Open();
    ASSERT_EQ(Names(), (QStringList{"Example", "Empty", "All"}));

    // without runs: the row's own question; declined keeps row and folder
    Select("Empty");
    FDialogs.Expect("question", "Do you really want to delete this item of Projects ?", "Cancel");
    Trigger("actDeleteProjects");
    EXPECT_EQ(Count("PROJECTS", "PROJECTID=40"), 1);
    EXPECT_TRUE(QFile::exists(ProjectsDir() + "/Empty/KAVELO/note.txt"));

    // with runs: the runs question declined keeps everything
    Select("Example");
    FDialogs.Expect("question", kRunsQuestion, "Cancel");
    Trigger("actDeleteProjects");
    EXPECT_EQ(Count("RUNS", "PROJECTID=3"), 6);
    // it names each run that would go and takes a deliberate OK
    const QString asked = FDialogs.Log.last();
    EXPECT_TRUE(asked.endsWith("(confirmation, default Cancel)")) << asked.toStdString();
    // Each of the 6 runs is named by its number, its caption fetched from the database and the
    // project's caption.
    for (int run : {1, 2, 3, 4, 5, 6})
        EXPECT_TRUE(asked.contains(QStringLiteral("Run %1 \"%2\" of project \"Example\"")
                                       .arg(run)
                                       .arg(Fetch("CAPTION", "RUNS", QStringLiteral("RUNID=%1").arg(run)).toString())))
            << run << ": " << asked.toStdString();

    // answered OK: no second question; the project, its runs and its folder go
    FDialogs.Expect("question", kRunsQuestion + " (including results of calculations) in this project, do you want to continue?", "OK");
    Trigger("actDeleteProjects");
    EXPECT_EQ(Count("PROJECTS", "PROJECTID=3"), 0);
    EXPECT_EQ(Count("RUNS"), 0);
    // The example's folder is deleted with the project.
    EXPECT_FALSE(QFileInfo::exists(ExampleDir()));
    EXPECT_EQ(Names(), (QStringList{"Empty", "All"}));

    // the projects folder that holds another project's folder stays
    Select("All");
    FDialogs.Expect("question", "Do you really want to delete this item of Projects ?", "OK");
    Trigger("actDeleteProjects");
    EXPECT_EQ(Count("PROJECTS", "PROJECTID=41"), 0);
    EXPECT_TRUE(QFile::exists(ProjectsDir() + "/Empty/KAVELO/note.txt"));

    // the Delete key goes the same way as the action
    Select("Empty");
    FDialogs.Expect("question", "Do you really want to delete this item of Projects ?", "OK");
    // The Delete key on the grid raises the same question as the action.
    QTest::keyClick(window.findChild<QTableView*>("grdProjects"), Qt::Key_Delete);
    EXPECT_EQ(Count("PROJECTS"), 0);
    // The empty project's folder goes, together with the file that was put in it.
    EXPECT_FALSE(QFileInfo::exists(ProjectsDir() + "/Empty"));
}

TEST_F(ProjectsTest, OpeningAProjectHidesTheWindowWhileItsRunsAreShown)
{
    TfrmProjects& window = Open();
    // Counts the window's Closed signal, which only a program-ending exit emits.
    QSignalSpy closed(&window, &TfrmProjects::Closed);
    QList<int> opened;
    bool hiddenMeanwhile = false;
    bool backToProjects = true;
    // Replaces the runs window: records which project was opened, whether this window was hidden
    // at that moment, and answers whether the user came back to the projects.
    window.SetOpenRuns([&](int aProjectID) {
        opened << aProjectID;
        hiddenMeanwhile = !window.isVisible();
        return backToProjects;
    });

    QTest::mouseClick(window.findChild<QPushButton*>("btnOpenRuns"), Qt::LeftButton);
    // The example project has ID 3.
    EXPECT_EQ(opened, QList<int>{3});
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_TRUE(window.isVisible());
    // Returning to the projects does not end the program.
    EXPECT_FALSE(window.ForceCloseApplication());

    // unsaved changes come first: cancelling that question opens nothing
    window.findChild<QLineEdit*>("edtProjectsDescription")->end(false);
    QTest::keyClicks(window.findChild<QLineEdit*>("edtProjectsDescription"), "!");
    FDialogs.Expect("question", "Save the item of Projects ?", "Cancel");
    // Return on the grid opens the selected project like the Open Runs button, but first asks
    // about the unsaved edit.
    QTest::keyClick(window.findChild<QTableView*>("grdProjects"), Qt::Key_Return);
    // Cancel on the save question stops the opening, so the count stays at 1.
    EXPECT_EQ(opened.size(), 1);
    // Queued for the next Return: No discards the edit and goes on to open the project.
    FDialogs.Expect("question", "Save the item of Projects ?", "No");

    // leaving the runs window with its close choice ends the program without a question
    backToProjects = false;
    QTest::keyClick(window.findChild<QTableView*>("grdProjects"), Qt::Key_Return);
    EXPECT_EQ(opened, (QList<int>{3, 3}));
    // A false answer from the runs callback ends the program: the window hides and Closed fires
    // once.
    EXPECT_TRUE(window.ForceCloseApplication());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closed.size(), 1);
}

TEST_F(ProjectsTest, TheRunsWindowOfTheProjectIsShownAndItsChoiceIsFollowed)
{
    TfrmProjects& window = Open();
    QSignalSpy closed(&window, &TfrmProjects::Closed);
    // actProjects goes back to the projects window; actExit ends the program after its own
    // question.
    for (const char* choice : {"actProjects", "actExit"}) {
        int shownProject = 0;
        bool hiddenMeanwhile = false;
        // the runs window runs its own loop: the user acts on it from there
        QTimer::singleShot(0, &window, [&] {
            TfrmRuns* runs = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* r = qobject_cast<TfrmRuns*>(w); r && r->isVisible()) runs = r;
            // Without a visible runs window nothing is recorded, so the checks below fail.
            if (!runs) return;
            shownProject = runs->ProjectID();
            hiddenMeanwhile = !window.isVisible();
            // the runs window asks itself before it ends the program
            if (QLatin1String(choice) == QLatin1String("actExit"))
                FDialogs.Expect("question", "Do you want to close the application ?", "Yes");
            runs->findChild<QAction*>(QLatin1String(choice))->trigger();
            // never left open: a test that fails still ends
            if (runs->isVisible()) runs->QDialog::done(QDialog::Rejected);
        });
        QTest::mouseClick(window.findChild<QPushButton*>("btnOpenRuns"), Qt::LeftButton);
        EXPECT_EQ(shownProject, 3) << choice;
        EXPECT_TRUE(hiddenMeanwhile) << choice;
    }
    // back to the projects the first time; the second time the program ends without a question
    EXPECT_TRUE(window.ForceCloseApplication());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closed.size(), 1);
}

// What a second start of the program asks of the running one.
TEST_F(ProjectsTest, ASecondStartRestoresTheRunsWindowOfTheOpenProjectAndKeepsTheProjectsHidden)
{
    TfrmProjects& window = Open();
    struct {
        // Each flag starts at the value the checks below treat as failure.
        bool minimisedBefore = false, minimisedAfter = true, runsShown = false, projectsShown = true;
    } seen;
    QTimer::singleShot(0, &window, [&] {
        TfrmRuns* runs = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<TfrmRuns*>(w); r && r->isVisible()) runs = r;
        if (!runs) return;
        // Minimised first, so BringToFront has something to restore.
        runs->showMinimized();
        seen.minimisedBefore = runs->isMinimized();
        // What a second start of the program does to the running one.
        window.BringToFront();
        seen.minimisedAfter = runs->isMinimized();
        seen.runsShown = runs->isVisible();
        seen.projectsShown = window.isVisible();
        // Back to the projects, so the click below returns.
        runs->findChild<QAction*>(QStringLiteral("actProjects"))->trigger();
        if (runs->isVisible()) runs->QDialog::done(QDialog::Rejected);
    });
    QTest::mouseClick(window.findChild<QPushButton*>("btnOpenRuns"), Qt::LeftButton);
    EXPECT_TRUE(seen.minimisedBefore);
    EXPECT_FALSE(seen.minimisedAfter) << "a minimised runs window is restored";
    EXPECT_TRUE(seen.runsShown);
    EXPECT_FALSE(seen.projectsShown) << "the projects window stays hidden while its project is open";
    EXPECT_TRUE(window.isVisible()) << "back to the projects";

    // without an open project the projects window itself comes back from the task bar
    window.showMinimized();
    // Without a runs window open, BringToFront restores the projects window itself.
    window.BringToFront();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(ProjectsTest, TheNextStartSelectsTheProjectLeftSelectedAndFitsTheScreen)
{
    // Two more exported projects give a row other than the first to select.
    MakeDatabase({"INSERT INTO PROJECTS (PROJECTID, CAPTION, PATH, EXPORTED) VALUES (40, 'Second', '/tmp/second', 'YES')",
                  "INSERT INTO PROJECTS (PROJECTID, CAPTION, PATH, EXPORTED) VALUES (41, 'Third', '/tmp/third', 'YES')"});
    Open();
    // The row selected at start-up, which must not already be "Third".
    const QString first = Cell(FWindow->Connector().SelectedRowIndex(), 0);
    Select("Third");
    ASSERT_NE(first, "Third");
    FDialogs.Expect("question", "Do you want to close the application ?", "Yes");
    // Closing the window asks the quit question; the selection is stored on the way out.
    FWindow->close();
    // The shutdown ends this run of the program before Open starts the next.
    Close();

    TfrmProjects& again = Open();
    EXPECT_EQ(Cell(again.Connector().SelectedRowIndex(), 0), "Third");
    const QRect screen = again.screen()->availableGeometry();
    // The window is placed and sized inside the screen's available area.
    EXPECT_TRUE(screen.contains(again.geometry())) << again.width() << "x" << again.height();
    EXPECT_LE(again.minimumWidth(), screen.width());
}

TEST_F(ProjectsTest, ClosingAsksAboutUnsavedChangesFirstAndQuitsOnlyOnADeliberateYes)
{
    TfrmProjects& window = Open();
    QSignalSpy closed(&window, &TfrmProjects::Closed);
    // The question raised by actClose is marked as a confirmation whose default is No.
    FDialogs.Expect("question", "Do you want to close the application ? (confirmation, default No)", "No");
    Trigger("actClose");
    EXPECT_TRUE(window.isVisible());

    // the quit first: a No keeps the edit, asked nothing about it
    window.findChild<QLineEdit*>("edtProjectsDescription")->end(false);
    QTest::keyClicks(window.findChild<QLineEdit*>("edtProjectsDescription"), "!");
    FDialogs.Expect("question", "Do you want to close the application ?", "No");
    // The Exit button asks the same quit question before any question about the edit.
    QTest::mouseClick(window.findChild<QPushButton*>("btnExit"), Qt::LeftButton);
    EXPECT_TRUE(window.isVisible());
    // The edit is still there and still unsaved.
    EXPECT_TRUE(window.findChild<QLineEdit*>("edtProjectsDescription")->text().endsWith("!"));
    // then the unsaved row: a Cancel there keeps the program open
    FDialogs.Expect("question", "Do you want to close the application ?", "Yes").Expect("question", "Save the item of Projects ?", "Cancel");
    QTest::mouseClick(window.findChild<QPushButton*>("btnExit"), Qt::LeftButton);
    EXPECT_TRUE(window.isVisible());
    // Closed has not fired yet, since both attempts were stopped.
    EXPECT_EQ(closed.size(), 0);

    // Yes to quitting and Yes to saving: the edit is stored and the window closes.
    FDialogs.Expect("question", "Do you want to close the application ?", "Yes").Expect("question", "Save the item of Projects ?", "Yes");
    Trigger("actClose");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closed.size(), 1);
    // The description saved on closing ends with the typed "!".
    EXPECT_TRUE(Fetch("DESCRIPTION", "PROJECTS", "PROJECTID=3").toString().endsWith("!"));
}

TEST_F(ProjectsTest, SwitchingToAFileThatIsNoDatabaseNamesTheCausesAndKeepsTheDatabase)
{
    TfrmProjects& window = Open();
    const QString junk = FDir.filePath("notes.fdb");
    WriteText(junk, "not a database\n");
    // The file dialog answers with the junk file; the error lists the possible causes and ends
    // with the system's own text, which the test does not pin down.
    FDialogs.Expect("open file", "Open FOCUS_KAVELO_6.6.4 database | Firebird databases (*.fdb)|*.FDB|", junk)
        .Expect("error",
                "Kavelo cannot connect to the new database: \r\nOpening file \"" + junk +
                    "\" failed.\r\n\r\nPossible causes:\r\n  1) this file is not a FireBird file,\r\n  2) this file is not on a local "
                    "disk,\r\n  3) the file is readonly,\r\n  4) your account has no rights to open this file.\r\n(SystemText=\"");
    Trigger("actOpenDatabase");
    EXPECT_TRUE(window.isVisible());
    // A failed switch does not end the program.
    EXPECT_FALSE(window.ForceCloseApplication());
    // The database in use before the switch is still the connected one.
    EXPECT_EQ(DB().DBPath(), FDatabase->Path());
    EXPECT_EQ(Names(), QStringList{"Example"});
    EXPECT_EQ(Count("RUNS"), 6);
    // The failed open leaves no lock file beside the junk file.
    EXPECT_FALSE(QFile::exists(junk + ".lck"));
}

TEST_F(ProjectsTest, SwitchingRefusesOnlyTheTemplateNameAndAnotherVersionAndStoresTheNewFile)
{
    TfrmProjects& window = Open();
    // only the exact name is the template's
    TTemplateTestDatabase templateFile(QStringLiteral("_PELKA.FDB"));
    FDialogs.Expect("open file", "Open FOCUS_KAVELO_6.6.4 database", templateFile.Path())
        .Expect("error", "Kavelo cannot connect to template database " + templateFile.Path() + ".");
    Trigger("actOpenDatabase");
    // The template is refused and the database in use stays connected.
    EXPECT_EQ(DB().DBPath(), FDatabase->Path());

    // another version: the database in use comes back
    TTestDatabase older(TCopyOf{TTemplateTestDatabase::TemplatePath()}, {"UPDATE SYSDBINFO SET DBVERSION = DBVERSION - 1"}, "older.fdb");
    // Read from the database in use: if it held 12, the error would read "11 is incorrect, should
    // be: 12".
    const int version = Fetch("DBVERSION", "SYSDBINFO").toInt();
    FDialogs.Expect("open file", "Open FOCUS_KAVELO_6.6.4 database", older.Path())
        .Expect("error", QStringLiteral("Kavelo cannot connect to the new database version: %1 is incorrect, should be: %2")
                             .arg(version - 1)
                             .arg(version));
    Trigger("actOpenDatabase");
    // After the version error, the previous database is connected again.
    EXPECT_EQ(DB().DBPath(), FDatabase->Path());
    EXPECT_EQ(Names(), QStringList{"Example"});

    // The same name in lower case is not the template's and is accepted.
    TTemplateTestDatabase lower(QStringLiteral("_pelka.fdb"));
    FDialogs.Expect("open file", "Open FOCUS_KAVELO_6.6.4 database", lower.Path());
    Trigger("actOpenDatabase");
    EXPECT_EQ(DB().DBPath(), lower.Path());
    EXPECT_TRUE(DB().Connected());
    EXPECT_EQ(window.windowTitle(), "FOCUS_KAVELO_6.6.4 Projects, DB: " + lower.Path());
    // The database switched to holds no projects to show.
    EXPECT_FALSE(window.Connector().GridHasData());
    // the previous file is free again, the new one is this program's
    EXPECT_FALSE(QFile::exists(FDatabase->Path() + ".lck"));
    EXPECT_TRUE(QFile::exists(lower.Path() + ".lck"));
    // The ini file now names the new database, so the next start opens it.
    const TIniFile ini(IniFile());
    EXPECT_EQ(ini.ReadString("Database", "DatabaseName", QString()), "_pelka.fdb");
    EXPECT_EQ(QDir::cleanPath(ini.ReadString("Database", "Path", QString())), QDir::cleanPath(lower.Folder()));
    // the window goes with its database still there; the shutdown frees the file
    FWindow.reset();
    EXPECT_TRUE(QFile::exists(lower.Path() + ".lck"));
    Close();
    EXPECT_FALSE(QFile::exists(lower.Path() + ".lck"));
}

TEST_F(ProjectsTest, HelpOpensTheConfiguredDocuments)
{
    Open();
    // actHelp opens the manual named in the ini file written by MakeDatabase.
    Trigger("actHelp");
    Trigger("Whatsnew1");
    // The recording viewer keeps the pages it was asked to show, in order.
    EXPECT_EQ(FViewer.Pages, (QStringList{"file:///help/manual.html", "https://www.velderwerk.example/kavelo/whatsnew.html"}));
}

TEST_F(ProjectsTest, TheProgramIsUpBeforeItsWindowIsMadeAndShutsDownOnlyAfterTheWindowWent)
{
    MakeDatabase();
    TWindowedOptions options;
    options.Startup = Startup();
    // Start-up errors and questions go to the scripted dialogs as well.
    options.Startup.Dialogs = &FDialogs;
    options.MarkerFolder = FDir.filePath(QStringLiteral("marker"));
    struct {
        bool ConnectedWhenShown = false, ConnectedWhenWindowWent = false;
        QStringList Names;
    } seen;
    // Runs once the program has made and shown its window.
    options.WhenShown = [&](TfrmProjects& aWindow) {
        seen.ConnectedWhenShown = TDACDatabaseConnection::Created() && TDACDatabaseConnection::GetSingleton().GetDACDatabase().Connected();
        for (int row = 1; row <= aWindow.Connector().RowCount(); ++row) seen.Names << aWindow.Connector().Model()->Cell(row - 1, 0);
        // Records whether the connection still exists at the moment the window is destroyed.
        QObject::connect(&aWindow, &QObject::destroyed, [&] { seen.ConnectedWhenWindowWent = TDACDatabaseConnection::Created(); });
        FDialogs.Expect("question", "Do you want to close the application ?", "Yes");
        // Closed from the event loop, after this callback returns; the Yes queued above answers
        // the quit question.
        QTimer::singleShot(0, &aWindow, [&aWindow] { aWindow.close(); });
    };
    // A normal run ends with 0.
    EXPECT_EQ(RunWindowedProgram(options), 0);
    EXPECT_TRUE(seen.ConnectedWhenShown);
    EXPECT_EQ(seen.Names, QStringList{"Example"});
    // The connection outlived the window.
    EXPECT_TRUE(seen.ConnectedWhenWindowWent);
    // The shutdown has removed the connection singleton, and with it the database's lock file.
    EXPECT_FALSE(TDACDatabaseConnection::Created());
    EXPECT_FALSE(QFile::exists(FDatabase->Path() + ".lck"));
}

TEST_F(ProjectsTest, AFailedStartShowsItsCauseAndMakesNoWindow)
{
    MakeDatabase();
    // The ini file names a database file that no longer exists.
    QFile::remove(FDatabase->Path());
    TWindowedOptions options;
    options.Startup = Startup();
    options.Startup.Dialogs = &FDialogs;
    options.MarkerFolder = FDir.filePath(QStringLiteral("marker"));
    bool shown = false;
    options.WhenShown = [&shown](TfrmProjects&) { shown = true; };
    FDialogs.Expect("error", "Kavelo cannot start: \r\nFile \"" + FDatabase->Path() + "\" does not exist");
    // A failed start ends with 1 and never calls WhenShown.
    EXPECT_EQ(RunWindowedProgram(options), 1);
    EXPECT_FALSE(shown);
    // No projects window was made at all, visible or not.
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<TfrmProjects*>(w), nullptr);
    EXPECT_FALSE(TDACDatabaseConnection::Created());
}

TEST(About, ShowsTheVersionsOfTheFileBesideTheProgram)
{
    QTemporaryDir dir;
    {
        // Without a versionnum.dat in the folder, the model and GUI versions read "Unknown".
        TfrmAbout about(dir.path(), "/data/kavelo.fdb");
        EXPECT_EQ(about.Text("lblModelVersion"), "Unknown");
        EXPECT_EQ(about.Text("lblGUIVersion"), "Unknown");
    }
    // Spaces around "=" are accepted in the version file.
    WriteText(dir.filePath("versionnum.dat"), "[versions]\r\nModel = 3.3.1\r\nGUI=6.6.4\r\nDatabase = 12\r\n");
    TfrmAbout about(dir.path(), "/data/kavelo.fdb");
    about.show();
    EXPECT_EQ(about.windowTitle(), "FOCUS_KAVELO_6.6.4 - About");
    EXPECT_EQ(about.Text("lblApplication"), "FOCUS_KAVELO");
    EXPECT_EQ(about.Text("lblFocusVersion"), "6.6.4");
    EXPECT_EQ(about.Text("lblModelVersion"), "3.3.1");
    EXPECT_EQ(about.Text("lblGUIVersion"), "6.6.4");
    // The database version is followed by the database's path.
    EXPECT_EQ(about.Text("lblDatabaseVersion"), "12, /data/kavelo.fdb");
    EXPECT_EQ(about.Text("lblReleaseDate"), "August 2022");
    // and what it runs on, also without a connection or a substance library
    EXPECT_EQ(about.Text("lblQtVersion"), QString::fromLatin1(qVersion()));
    // Nothing is connected in this case, so the engine version cannot be read.
    EXPECT_EQ(about.Text("lblEngineVersion"), "not connected");
    EXPECT_FALSE(about.Text("lblSubstanceLibraryVersion").isEmpty());
}

TEST(About, TheBuildsOwnVersionsStandBesideTheProgram)
{
    // The folder of the built program, given at build time, holds the version file the build
    // writes.
    TfrmAbout about(QStringLiteral(KAVELO_PROGRAM_DIR), "/data/kavelo.fdb");
    const QString version = TApplicationTexts::Version();
    // The model version is the application's version with ".0" appended, after the model's name.
    EXPECT_EQ(about.Text("lblModelVersion"), "kavelo_focus_3 " + version + ".0");
    EXPECT_EQ(about.Text("lblGUIVersion"), version + ".0 (Qt " + QString::fromLatin1(QT_VERSION_STR) + ")");
    EXPECT_EQ(about.Text("lblDatabaseVersion"), "1, /data/kavelo.fdb");
}

TEST_F(ProjectsTest, TheDateColumnsSortByDateNotByTheirDayOfMonth)
{
    MakeDatabase(
        {"INSERT INTO PROJECTS (PROJECTID, CAPTION, PATH, EXPORTED, CREATIONDATE, MODIFICATIONDATE) VALUES "
         "(41, 'December', '/tmp/december', 'YES', '2023-12-31 10:00:00', '2024-01-02 00:00:00')",
         "INSERT INTO PROJECTS (PROJECTID, CAPTION, PATH, EXPORTED, CREATIONDATE, MODIFICATIONDATE) VALUES "
         "(42, 'February', '/tmp/february', 'YES', '2024-02-15 08:00:00', '2024-02-15 08:00:00')",
         "INSERT INTO PROJECTS (PROJECTID, CAPTION, PATH, EXPORTED, CREATIONDATE, MODIFICATIONDATE) VALUES "
         "(43, 'Old', '/tmp/old', 'YES', '1999-05-20 12:00:00', '1999-05-20 12:00:00')"});
    TfrmProjects& window = Open();
    // Both the sorted proxy and its source model are checked for model consistency while the
    // headers are clicked; any violation ends the case.
    QAbstractItemModelTester shown(window.Connector().Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester all(window.Connector().SourceModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QHeaderView* header = window.findChild<QTableView*>("grdProjects")->horizontalHeader();
    const auto click = [header](int aColumn) {
        // Clicks 5 pixels inside the column's header section, halfway down the header.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(aColumn) + 5, header->height() / 2));
    };
    // "CreationDate": the example project was made on 01-03-2024
    click(2);
    EXPECT_EQ(Names(), (QStringList{"Old", "December", "February", "Example"}));
    // A second click on the same column reverses the order.
    click(2);
    EXPECT_EQ(Names(), (QStringList{"Example", "February", "December", "Old"}));
    // Column 0 sorts the names alphabetically.
    click(0);
    EXPECT_EQ(Names(), (QStringList{"December", "Example", "February", "Old"}));
}
