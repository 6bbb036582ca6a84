// The application schemes window: schemes on the left, the applications of
// the selected one on the right, each grid locking the other while it has
// unsaved changes; FOCUS and standard (locked) schemes keep what they have.
#include "TDayMonthSelector.h"
#include "TfrmApplicationSchemes.h"
#include "WindowTest.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QTest>

#include <array>

namespace {

// One application as the fixture stores it: its number, date, rate and drift percentage.
struct TApplication {
    int Nr;
    QDate Date;
    double Rate;
    double Drift;
};

// Besides the testers that WindowTest keeps for the scheme grid, it watches the applications grid
// inside the same window with a second pair.
class ApplicationSchemesWindow : public WindowTest {
protected:
    // A saved scheme with its applications; answers the scheme's key and, in aApplications, theirs.
    QString Scheme(const QString& aCaption, const QList<TApplication>& aRows, bool aFocus = false, bool aLocked = false,
                   QStringList* aApplications = nullptr)
    {
        // The scheme is built through the data classes and saved before its applications, so they
        // can be inserted under its key.
        TdcAPPLICATIONSCHEMES schemes(FDB.get());
        schemes.Open(omEmpty);
        TdciAPPLICATIONSCHEMES* s = schemes.Item(schemes.Insert());
        s->SetCAPTION(aCaption);
        s->SetFOCUS(aFocus);
        s->Save();
        TdcABSOLUTEAPPLICATIONS* rows = s->ABSOLUTEAPPLICATIONS();
        rows->Open(omEmpty);
        for (const TApplication& r : aRows) {
            TdciABSOLUTEAPPLICATIONS* a = rows->Item(rows->Insert());
            a->SetAPPLICATIONNR(r.Nr);
            a->SetDATEOFAPPLICATION(QDateToDateTime(r.Date));
            a->SetRATE(r.Rate);
            a->SetDRIFTPERC(r.Drift);
            // Interception is fixed at 25 for every row, as TApplication has no field for it.
            a->SetINTERCEPTION(25);
            a->Save();
            // Keys are appended in the order of aRows, so aApplications[0] belongs to the first
            // row given.
            if (aApplications) *aApplications << a->ItemID();
        }
        // The lock is written by SQL only after every application row is saved.
        if (aLocked) FDB->ExecuteDirect("UPDATE APPLICATIONSCHEMES SET LOCKED='YES' WHERE APPLICATIONSCHEMEID=" + s->ItemID());
        return s->ItemID();
    }
    // Adds a PATAPPLICATIONS row that points at a scheme and one of its applications and carries a
    // date of its own; the copy test checks that these rows follow the copy.
    void PatDate(const QString& aScheme, const QString& aApplication, const QDate& aDate)
    {
        TdcPATAPPLICATIONS dates(FDB.get());
        dates.Open(omEmpty);
        TdciPATAPPLICATIONS* d = dates.Item(dates.Insert());
        d->SetAPPLICATIONSCHEMEID(aScheme.toLongLong());
        d->SetABSOLUTEAPPLICATIONID(aApplication.toLongLong());
        d->SetDATEOFAPPLICATION(QDateToDateTime(aDate));
        d->Save();
    }
    TfrmApplicationSchemes& Open(const QString& aItemID)
    {
        // Unlike WindowTest::Open, this window is also given the scheme key to open on, and the
        // applications grid gets testers too.
        auto window = std::make_unique<TfrmApplicationSchemes>(FDB.get(), aItemID);
        TfrmApplicationSchemes& result = *window;
        FTester =
            std::make_unique<QAbstractItemModelTester>(window->Connector().Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        FSourceTester = std::make_unique<QAbstractItemModelTester>(window->Connector().SourceModel(),
                                                                   QAbstractItemModelTester::FailureReportingMode::Fatal);
        FApplicationTester = std::make_unique<QAbstractItemModelTester>(window->Applications().Connector().Model(),
                                                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        FApplicationSourceTester = std::make_unique<QAbstractItemModelTester>(window->Applications().Connector().SourceModel(),
                                                                              QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The testers are made before the window moves into FWindow. TearDown resets them all
        // before the window, so no tester outlives the models it watches.
        FWindow = std::move(window);
        result.show();
        return result;
    }
    void TearDown() override
    {
        FApplicationTester.reset();
        FApplicationSourceTester.reset();
        WindowTest::TearDown();
    }
    // The cast holds because FWindow is set by this fixture's Open.
    TfrmApplicationSchemes& Window() { return static_cast<TfrmApplicationSchemes&>(*FWindow); }
    TSchemeApplications& Applications() { return Window().Applications(); }
    TDayMonthSelector& Selector() { return *Applications().DayMonthSelectorApplicationDate; }
    // Rows count from 1, as in Cell.
    QString ApplicationCell(int aRow, int aColumn) { return Applications().Connector().Model()->Cell(aRow - 1, aColumn); }
    QLineEdit* Edit(const char* aName) { return FWindow->findChild<QLineEdit*>(aName); }
    // Selecting everything and then typing replaces the whole text through key events, so the
    // edit's change handling runs as it does for typing.
    static void Retype(QLineEdit* aEdit, const QString& aText)
    {
        aEdit->selectAll();
        QTest::keyClicks(aEdit, aText);
    }
    // Reads the date as stored in the table, not as the grid shows it.
    QDate StoredDate(const QString& aApplication)
    {
        return Fetch("DATEOFAPPLICATION", "ABSOLUTEAPPLICATIONS", "ABSOLUTEAPPLICATIONID=" + aApplication).toDate();
    }
    // Builds the grid's date text from the day in two digits and the system locale's short month
    // name, so the checks hold under any locale.
    static QString Regional(const QDate& aDate)
    {
        return QStringLiteral("%1-%2")
            .arg(aDate.day(), 2, 10, QLatin1Char('0'))
            .arg(QLocale::system().monthName(aDate.month(), QLocale::ShortFormat));
    }
    // The navigator buttons delete, insert and copy of the applications.
    std::array<bool, 3> ApplicationChanges()
    {
        // The three states are compared as one array, so a failure shows all of them.
        return {Applications().actDelete->isEnabled(), Applications().actInsert->isEnabled(), Applications().actCopy->isEnabled()};
    }

    std::unique_ptr<QAbstractItemModelTester> FApplicationTester;
    std::unique_ptr<QAbstractItemModelTester> FApplicationSourceTester;
};

// The first date is not in the year the window stores, so a save shows the year being replaced,
// giving 2001 in the checks.
const QList<TApplication> kThree{{1, QDate(1998, 5, 15), 0.5, 2.759}, {2, QDate(1975, 6, 1), 0.75, 1.5}, {3, QDate(1975, 7, 1), 1, 0}};

TEST_F(ApplicationSchemesWindow, AnOwnSchemesApplicationsAreShownAndEditable)
{
    const QString own = Scheme("Own", kThree);
    TfrmApplicationSchemes& window = Open(own);
    EXPECT_EQ(window.windowTitle().toStdString(), "FOCUS_KAVELO_6.6.4 Application schemes and applications");
    EXPECT_EQ(Cell(1, 0).toStdString(), own.toStdString());
    EXPECT_EQ(Cell(1, 1).toStdString(), "Own");
    // Expected as the database's own text for false.
    EXPECT_EQ(Cell(1, 2).toStdString(), FDB->ServerBooleanToStr(false, false).toStdString());
    ASSERT_EQ(Applications().Connector().RowCount(), 3);
    EXPECT_EQ(ApplicationCell(1, 0).toStdString(), "1");
    EXPECT_EQ(ApplicationCell(1, 1).toStdString(), "0.5");
    // The drift 2.759 is shown with four decimals.
    EXPECT_EQ(ApplicationCell(1, 2).toStdString(), "2.7590");
    EXPECT_EQ(ApplicationCell(1, 3).toStdString(), "25");
    // The date column shows only the day and the month.
    EXPECT_EQ(ApplicationCell(1, 4), Regional(QDate(1998, 5, 15)));
    EXPECT_EQ(Selector().cmbMonth->currentText().toStdString(), "May");
    EXPECT_EQ(Selector().cmbDay->currentText().toStdString(), "15");
    // In an own scheme the number, rate and drift can be edited; interception stays read-only.
    for (const char* edit : {"edtAbsoluteApplicationsApplicationNr", "edtAbsoluteApplicationsRate", "edtAbsoluteApplicationsDriftPerc"})
        EXPECT_FALSE(Edit(edit)->isReadOnly()) << edit;
    EXPECT_TRUE(Edit("edtAbsoluteApplicationsInterception")->isReadOnly());
    EXPECT_TRUE(Selector().isEnabled());
    EXPECT_TRUE(window.findChild<QLabel*>("lblApplicationDate")->isVisible());
    EXPECT_EQ(ApplicationChanges(), (std::array<bool, 3>{true, true, true}));
    EXPECT_EQ(window.ItemID(), own);
}

TEST_F(ApplicationSchemesWindow, ADosageChangeWritesTheShownDayAndMonthInTheBaseYear)
{
    QStringList applications;
    const QString own = Scheme("Own", kThree, false, false, &applications);
    Open(own);
    Retype(Edit("edtAbsoluteApplicationsRate"), "0.6");
    Applications().actSave->trigger();
    // Only the rate was changed, yet the date is stored as the shown day and month in 2001 in
    // place of the year 1998.
    EXPECT_EQ(StoredDate(applications[0]), QDate(2001, 5, 15));
    EXPECT_EQ(Fetch("RATE", "ABSOLUTEAPPLICATIONS", "ABSOLUTEAPPLICATIONID=" + applications[0]).toDouble(), 0.6);
    // a drift the grid shows with four decimals keeps its own when left alone
    FDB->ExecuteDirect("UPDATE ABSOLUTEAPPLICATIONS SET DRIFTPERC=2.75912345 WHERE ABSOLUTEAPPLICATIONID=" + applications[1]);
    Window().Refresh();
    // Moves to the second application, whose drift was just set.
    Applications().Connector().GotoNextRow();
    EXPECT_EQ(Edit("edtAbsoluteApplicationsDriftPerc")->text().toStdString(), "2.7591");
    Retype(Edit("edtAbsoluteApplicationsRate"), "0.8");
    Applications().actSave->trigger();
    // Saving another field must not write the shown 2.7591 back over the stored value.
    EXPECT_EQ(Fetch("DRIFTPERC", "ABSOLUTEAPPLICATIONS", "ABSOLUTEAPPLICATIONID=" + applications[1]).toDouble(), 2.75912345);
}

TEST_F(ApplicationSchemesWindow, APickedDateIsStoredInTheBaseYear)
{
    QStringList applications;
    Open(Scheme("Own", kThree, false, false, &applications));
    // Month index 3 is April, counting from January at 0. QComboBox emits activated only for a
    // user's choice, so the signal is emitted by hand after setCurrentIndex.
    Selector().cmbMonth->setCurrentIndex(3);
    emit Selector().cmbMonth->activated(3);
    // Picking a date alone makes the row changed, so save is enabled.
    EXPECT_TRUE(Applications().actSave->isEnabled());
    EXPECT_EQ(ApplicationCell(1, 4), Regional(QDate(2001, 4, 15)));
    Applications().actSave->trigger();
    EXPECT_EQ(StoredDate(applications[0]), QDate(2001, 4, 15));
}

TEST_F(ApplicationSchemesWindow, AStored29FebruaryIsShownAndKept)
{
    QStringList applications;
    // A date that exists in 2000 but has no counterpart in 2001; the checks show it is shown, and
    // saved back as stored, rather than moved to the base year.
    Open(Scheme("Leap", {{1, QDate(2000, 2, 29), 0.5, 1}}, false, false, &applications));
    EXPECT_EQ(Selector().cmbMonth->currentText().toStdString(), "Feb");
    EXPECT_EQ(Selector().cmbDay->currentText().toStdString(), "29");
    EXPECT_EQ(ApplicationCell(1, 4), Regional(QDate(2000, 2, 29)));
    Retype(Edit("edtAbsoluteApplicationsRate"), "0.7");
    Applications().actSave->trigger();
    EXPECT_EQ(StoredDate(applications[0]), QDate(2000, 2, 29));
    EXPECT_EQ(Fetch("RATE", "ABSOLUTEAPPLICATIONS", "ABSOLUTEAPPLICATIONID=" + applications[0]).toDouble(), 0.7);
}

TEST_F(ApplicationSchemesWindow, AFocusSchemesApplicationsKeepNumberDosageAndDateButTakeADrift)
{
    QStringList applications;
    const QString focus = Scheme("FOCUS maize", {{1, QDate(1975, 5, 21), 1, 2.759}}, true, false, &applications);
    TfrmApplicationSchemes& window = Open(focus);
    EXPECT_EQ(Cell(1, 3).toStdString(), FDB->ServerBooleanToStr(true, false).toStdString());
    EXPECT_TRUE(Edit("edtAbsoluteApplicationsApplicationNr")->isReadOnly());
    EXPECT_TRUE(Edit("edtAbsoluteApplicationsRate")->isReadOnly());
    EXPECT_TRUE(Edit("edtAbsoluteApplicationsInterception")->isReadOnly());
    // For a FOCUS scheme the selector and its label are hidden, not merely disabled.
    EXPECT_FALSE(Selector().isVisible());
    EXPECT_FALSE(window.findChild<QLabel*>("lblApplicationDate")->isVisible());
    EXPECT_EQ(ApplicationChanges(), (std::array<bool, 3>{false, false, false}));
    // neither the Insert nor the Delete key gets round that
    QTest::keyClick(Applications().Grid(), Qt::Key_Insert);
    QTest::keyClick(Applications().Grid(), Qt::Key_Delete);
    EXPECT_EQ(Applications().Connector().RowCount(), 1);

    QLineEdit* drift = Edit("edtAbsoluteApplicationsDriftPerc");
    // Drift is the one field that stays editable.
    ASSERT_FALSE(drift->isReadOnly());
    Retype(drift, "3.5");
    Applications().actSave->trigger();
    EXPECT_EQ(Fetch("DRIFTPERC", "ABSOLUTEAPPLICATIONS", "ABSOLUTEAPPLICATIONID=" + applications[0]).toDouble(), 3.5);
    // the date the application timer works from is the scheme's own still
    EXPECT_EQ(StoredDate(applications[0]), QDate(1975, 5, 21));
}

TEST_F(ApplicationSchemesWindow, ALockedSchemesApplicationsCannotChange)
{
    // The scheme is locked but not FOCUS, so all the read-only states here come from the lock.
    Open(Scheme("Standard", kThree, false, true));
    for (const char* edit : {"edtApplicationSchemesCaption", "edtAbsoluteApplicationsApplicationNr", "edtAbsoluteApplicationsRate",
                             "edtAbsoluteApplicationsDriftPerc", "edtAbsoluteApplicationsInterception"})
        EXPECT_TRUE(Edit(edit)->isReadOnly()) << edit;
    EXPECT_FALSE(Selector().isVisible());
    EXPECT_EQ(ApplicationChanges(), (std::array<bool, 3>{false, false, false}));
    // The locked scheme cannot be deleted either.
    EXPECT_FALSE(Window().actDelete->isEnabled());
    EXPECT_EQ(Applications().Connector().RowCount(), 3);
}

TEST_F(ApplicationSchemesWindow, AGridWithUnsavedChangesLocksTheOther)
{
    Scheme("Other", kThree);
    const QString own = Scheme("Own", kThree);
    TfrmApplicationSchemes& window = Open(own);
    // end(false) puts the cursor after the text, so typing appends and gives "Own renamed".
    Edit("edtApplicationSchemesCaption")->end(false);
    QTest::keyClicks(Edit("edtApplicationSchemesCaption"), " renamed");
    // With the scheme changed and unsaved, the applications grid is disabled, its edits are
    // read-only, and its selector and navigator changes are off.
    EXPECT_FALSE(Applications().Grid()->isEnabled());
    EXPECT_TRUE(Edit("edtAbsoluteApplicationsRate")->isReadOnly());
    EXPECT_FALSE(Selector().isEnabled());
    EXPECT_EQ(ApplicationChanges(), (std::array<bool, 3>{false, false, false}));
    // Saving the scheme frees the applications grid again.
    window.actSave->trigger();
    EXPECT_TRUE(Applications().Grid()->isEnabled());
    EXPECT_EQ(Fetch("CAPTION", "APPLICATIONSCHEMES", "APPLICATIONSCHEMEID=" + own).toString().toStdString(), "Own renamed");

    // The reverse case: an unsaved application disables the scheme grid.
    Retype(Edit("edtAbsoluteApplicationsRate"), "0.9");
    EXPECT_FALSE(window.Grid()->isEnabled());
    // the locked grid still shows which scheme the applications belong to: its selected row has
    // text drawn on it, not a blank bar
    const QModelIndex selected = window.Grid()->currentIndex();
    ASSERT_TRUE(selected.isValid());
    const QRect row = window.Grid()->visualRect(selected.siblingAtColumn(1));
    const QImage picture = window.Grid()->viewport()->grab().toImage();
    int darkest = 255;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x) darkest = std::min(darkest, qGray(picture.pixel(x, y)));
    EXPECT_LT(darkest, 180) << "the selected scheme's name is not drawn";
    EXPECT_TRUE(Edit("edtApplicationSchemesCaption")->isReadOnly());
    EXPECT_FALSE(window.actCopy->isEnabled());
    // Cancelling asks first. Yes restores the stored rate 0.5 and enables the scheme grid again.
    FDialogs.Expect("question", "Do you want to cancel the changes to this item of AbsoluteApplications?", "Yes");
    Applications().actCancel->trigger();
    EXPECT_TRUE(window.Grid()->isEnabled());
    EXPECT_EQ(Edit("edtAbsoluteApplicationsRate")->text().toStdString(), "0.5");
}

TEST_F(ApplicationSchemesWindow, TheApplicationsFollowTheSelectedScheme)
{
    const QString first = Scheme("First", {{1, QDate(1975, 4, 1), 2, 1}});
    const QString second = Scheme("Second", kThree);
    TfrmApplicationSchemes& window = Open(first);
    EXPECT_EQ(Applications().Connector().RowCount(), 1);
    // Moving to the last scheme reloads the applications for it.
    window.actLast->trigger();
    EXPECT_EQ(window.ItemID(), second);
    EXPECT_EQ(Applications().Connector().RowCount(), 3);
    // a new application belongs to the scheme shown
    Applications().actInsert->trigger();
    QTest::keyClicks(Edit("edtAbsoluteApplicationsApplicationNr"), "4");
    QTest::keyClicks(Edit("edtAbsoluteApplicationsRate"), "0.25");
    Applications().actSave->trigger();
    // The count finds the row by the scheme's key, which shows the new application took the key of
    // the scheme shown.
    EXPECT_EQ(Count("ABSOLUTEAPPLICATIONS", "APPLICATIONSSCHEMEID=" + second + " AND APPLICATIONNR=4 AND RATE=0.25"), 1);
    // an unsaved scheme has no applications and takes none
    window.actInsert->trigger();
    EXPECT_EQ(Applications().Connector().RowCount(), 0);
    EXPECT_FALSE(Applications().Connector().GridHasData());
    EXPECT_FALSE(Applications().actInsert->isEnabled());
    EXPECT_TRUE(Selector().isVisible());
    EXPECT_FALSE(Selector().isEnabled());
    EXPECT_EQ(DateTimeToQDate(Selector().dayMonthDate()), QDate(2001, 1, 1));
}

TEST_F(ApplicationSchemesWindow, ACopiedSchemeIsSavedWithItsApplicationsAndTheirPatDates)
{
    QStringList applications;
    // The source is both FOCUS and locked. PAT dates hang on its second and third applications,
    // two of them on the second.
    const QString a = Scheme("A", kThree, true, true, &applications);
    PatDate(a, applications[1], QDate(1975, 6, 3));
    PatDate(a, applications[1], QDate(1976, 6, 5));
    PatDate(a, applications[2], QDate(1975, 7, 2));
    TfrmApplicationSchemes& window = Open(a);
    ASSERT_TRUE(window.actCopy->isEnabled());
    // The copy is saved at once: it is found by its caption with "_copy" appended, is the selected
    // row, and leaves nothing to save.
    window.actCopy->trigger();
    const QString copy = Fetch("APPLICATIONSCHEMEID", "APPLICATIONSCHEMES", "CAPTION='A_copy'").toString();
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(window.Connector().SelectedItemID(), copy);
    EXPECT_FALSE(window.actSave->isEnabled());
    // The copy drops the lock but keeps FOCUS.
    EXPECT_EQ(Fetch("LOCKED", "APPLICATIONSCHEMES", "APPLICATIONSCHEMEID=" + copy).toString().toStdString(), "NO");
    EXPECT_EQ(Fetch("FOCUS", "APPLICATIONSCHEMES", "APPLICATIONSCHEMEID=" + copy).toString().toStdString(), "YES");
    EXPECT_EQ(Count("ABSOLUTEAPPLICATIONS", "APPLICATIONSSCHEMEID=" + copy), 3);
    EXPECT_EQ(Applications().Connector().RowCount(), 3);
    // each date hangs on the copy of its own application
    const QString copyOf2 =
        Fetch("ABSOLUTEAPPLICATIONID", "ABSOLUTEAPPLICATIONS", "APPLICATIONSSCHEMEID=" + copy + " AND APPLICATIONNR=2").toString();
    const QString copyOf3 =
        Fetch("ABSOLUTEAPPLICATIONID", "ABSOLUTEAPPLICATIONS", "APPLICATIONSSCHEMEID=" + copy + " AND APPLICATIONNR=3").toString();
    EXPECT_EQ(Count("PATAPPLICATIONS", "APPLICATIONSCHEMEID=" + copy + " AND ABSOLUTEAPPLICATIONID=" + copyOf2), 2);
    EXPECT_EQ(Count("PATAPPLICATIONS",
                    "APPLICATIONSCHEMEID=" + copy + " AND ABSOLUTEAPPLICATIONID=" + copyOf3 + " AND DATEOFAPPLICATION='1975-07-02'"),
              1);
    // The source keeps its own three PAT dates.
    EXPECT_EQ(Count("PATAPPLICATIONS", "APPLICATIONSCHEMEID=" + a), 3);
    // the copy is the user's own: not locked, but FOCUS still
    EXPECT_FALSE(Edit("edtApplicationSchemesCaption")->isReadOnly());
    // The caption is editable while the applications stay unchangeable, as in any FOCUS scheme.
    EXPECT_EQ(ApplicationChanges(), (std::array<bool, 3>{false, false, false}));
}

TEST_F(ApplicationSchemesWindow, AFailingSchemeCopyLeavesNothingBehind)
{
    const QString a = Scheme("A", kThree);
    TfrmApplicationSchemes& window = Open(a);
    // made by another program after the window read its rows: the copy's name is taken after all
    const qint64 taken = Scheme("A_copy", {}).toLongLong();
    FDialogs.Expect("error", "The copy of \"A\" was not made: The Application scheme with CAPTION=\"A_copy\" cannot be saved because");
    window.actCopy->trigger();
    // Only "A" and the clashing scheme remain. The window still has one row, with "A" selected.
    EXPECT_EQ(Count("APPLICATIONSCHEMES"), 2);
    EXPECT_EQ(window.Connector().RowCount(), 1);
    EXPECT_EQ(window.Connector().SelectedItemID(), a);
    // the failed copy's number goes to the next scheme made
    EXPECT_EQ(Scheme("B", {}).toLongLong(), taken + 1);
}

TEST_F(ApplicationSchemesWindow, ACopiedApplicationHasNoNumberUntilTheUserGivesOne)
{
    const QString own = Scheme("Own", kThree);
    // The window is made active so the focus check below can see which widget has it.
    QApplication::setActiveWindow(&Open(own));
    // The last application is number 3 with rate 1.
    Applications().actLast->trigger();
    FDialogs.Expect(
        "warning", "A copy is made but not yet saved to the database.\r\rPlease fill in a Application number: that has not yet been used.");
    // The copy appears as an unsaved fourth row with its number empty and focus on the number
    // edit; the table still holds three rows.
    Applications().actCopy->trigger();
    QLineEdit* number = Edit("edtAbsoluteApplicationsApplicationNr");
    EXPECT_EQ(number->text().toStdString(), "");
    EXPECT_EQ(QApplication::focusWidget(), number);
    EXPECT_EQ(Edit("edtAbsoluteApplicationsRate")->text().toStdString(), "1");
    EXPECT_EQ(Applications().Connector().RowCount(), 4);
    EXPECT_EQ(Count("ABSOLUTEAPPLICATIONS", "APPLICATIONSSCHEMEID=" + own), 3);
    // An empty number is refused first, then the taken 3, and only the free 4 is saved.
    FDialogs.Expect("error", "Application number cannot be less than 0");
    Applications().actSave->trigger();
    QTest::keyClicks(number, "3");
    FDialogs.Expect("error", "APPLICATIONNR=\"3\" and APPLICATIONSSCHEMEID=\"" + own + "\" cannot be saved");
    Applications().actSave->trigger();
    Retype(number, "4");
    Applications().actSave->trigger();
    EXPECT_EQ(Count("ABSOLUTEAPPLICATIONS", "APPLICATIONSSCHEMEID=" + own + " AND APPLICATIONNR=4 AND RATE=1"), 1);
}

TEST_F(ApplicationSchemesWindow, DeletingASchemeAsksAboutItsRunsAndApplications)
{
    const QString own = Scheme("Own", kThree);
    TdcRUNS runs(FDB.get());
    runs.Open(omEmpty);
    TdciRUNS* run = runs.Item(runs.Insert());
    // The run is given the scheme's key, under which it is counted after the delete.
    MakeValid(*run, own.toLongLong());
    run->SetCAPTION("On own");
    run->Save();
    TfrmApplicationSchemes& window = Open(own);
    const QString runs1 = "Deleting this item will also delete 1 item(s) from table Runs, do you want to continue ?";
    const QString applications3 =
        "Deleting this item will also delete 3 item(s) from table AbsoluteApplications, do you want to continue ?";
    // Two questions in turn, first runs, then applications. Cancel on the second keeps the scheme
    // even after OK on the first.
    FDialogs.Expect("question", runs1, "OK").Expect("question", applications3, "Cancel");
    window.actDelete->trigger();
    EXPECT_EQ(Count("APPLICATIONSCHEMES", "APPLICATIONSCHEMEID=" + own), 1);
    FDialogs.Expect("question", runs1, "OK").Expect("question", applications3, "OK");
    // OK to both removes the scheme, its three applications and the run.
    window.actDelete->trigger();
    EXPECT_EQ(Count("APPLICATIONSCHEMES", "APPLICATIONSCHEMEID=" + own), 0);
    EXPECT_EQ(Count("ABSOLUTEAPPLICATIONS", "APPLICATIONSSCHEMEID=" + own), 0);
    EXPECT_EQ(Count("RUNS", "APPLICATIONSCHEMEID=" + own), 0);
    EXPECT_FALSE(window.Connector().GridHasData());
    EXPECT_FALSE(Applications().Connector().GridHasData());
}

TEST_F(ApplicationSchemesWindow, ASchemeWithoutDependentsIsDeletedAfterTheStandardQuestion)
{
    // Another scheme remains, so after the delete the window moves to it and shows its three
    // applications.
    Scheme("Keep", kThree);
    const QString empty = Scheme("Empty", {});
    TfrmApplicationSchemes& window = Open(empty);
    FDialogs.Expect("question", "Do you really want to delete this item of ApplicationSchemes ?", "OK");
    window.actDelete->trigger();
    EXPECT_EQ(Count("APPLICATIONSCHEMES", "APPLICATIONSCHEMEID=" + empty), 0);
    EXPECT_EQ(Applications().Connector().RowCount(), 3);
}

TEST_F(ApplicationSchemesWindow, ARunWithoutSchemeOpensOnTheFirstAfterTheWarning)
{
    const QString first = Scheme("First", kThree);
    Scheme("Second", {});
    // No scheme has key "0", so a warning is shown and the window opens on the first scheme.
    FDialogs.Expect("warning", "Could not locate ItemID=\"0\", jumping to first record.");
    TfrmApplicationSchemes& window = Open("0");
    EXPECT_EQ(window.Connector().SelectedItemID(), first);
    EXPECT_EQ(window.ItemID(), first);
    EXPECT_EQ(Applications().Connector().RowCount(), 3);
}

TEST_F(ApplicationSchemesWindow, ClosingAsksAboutTheApplicationFirst)
{
    const QString own = Scheme("Own", kThree);
    TfrmApplicationSchemes& window = Open(own);
    Retype(Edit("edtAbsoluteApplicationsRate"), "2");
    // Cancel leaves the window open with the change pending; Yes saves the application and closes
    // it as Accepted.
    FDialogs.Expect("question", "Save the item of AbsoluteApplications ?", "Cancel");
    window.actClose->trigger();
    EXPECT_TRUE(window.isVisible());
    FDialogs.Expect("question", "Save the item of AbsoluteApplications ?", "Yes");
    window.actClose->trigger();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(Count("ABSOLUTEAPPLICATIONS", "APPLICATIONSSCHEMEID=" + own + " AND RATE=2"), 1);
}

TEST_F(ApplicationSchemesWindow, LeavingTheWindowWithAnUnsavedApplicationSaysSoOnce)
{
    TfrmApplicationSchemes& window = Open(Scheme("Own", kThree));
    Retype(Edit("edtAbsoluteApplicationsDriftPerc"), "4");
    // Activating the window and then another widget deactivates it while an application is
    // unsaved.
    QApplication::setActiveWindow(&window);
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    FDialogs.Expect("information", "Changes have not been saved to this item of ApplicationSchemes, save or cancel first.");
    // Processing events delivers the activation change. AllShown then checks that the expected
    // notice was shown.
    QCoreApplication::processEvents();
    EXPECT_TRUE(FDialogs.AllShown());
}

}  // namespace

