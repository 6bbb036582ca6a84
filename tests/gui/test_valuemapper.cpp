// The value mapper over rows of a real RUNS collection: values into controls
// and back, nulls, read-only controls, editability and the move to another row.
#include "TControlBinding.h"
#include "TValueMapper.h"
#include "TableTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>

#include <memory>

namespace {

using TKind = TValueMapper::TKind;

// Fixture that maps plain widgets onto columns of two RUNS rows: FFirst with a value in every
// mapped column, FSecond with an empty comment and nulls in SEDSYSPRN and PHI.
class ValueMapper : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        FFirst = NewRun("First");
        FSecond = NewRun("Second");
        // Both rows are changed with direct SQL before FRuns is opened, so the collection's rows
        // carry these values.
        FDB->ExecuteDirect(QStringLiteral("UPDATE RUNS SET COMMENT='first run', TIMSTPWAT=900.5, TIMESTEPOUTPUT=3, RELAXWATERLAYER='YES', "
                                          "OPTDELTIMPRN=2, SEDSYSPRN=0.25, PHI=14 WHERE RUNID=%1")
                               .arg(FFirst));
        FDB->ExecuteDirect(QStringLiteral("UPDATE RUNS SET COMMENT='', TIMSTPWAT=60, TIMESTEPOUTPUT=1, RELAXWATERLAYER='NO', "
                                          "OPTDELTIMPRN=1, SEDSYSPRN=NULL, PHI=NULL WHERE RUNID=%1")
                               .arg(FSecond));
        FRuns = std::make_unique<TdcRUNS>(FDB.get());
        FRuns->Open(omReplace);
        TdcDELTIMPRN methods(FDB.get());
        methods.Open(omReplace);
        // The combo's item data is each DELTIMPRN ItemID, with the caption as text, so tests pick
        // and compare entries by ID ("2", "3") rather than by caption.
        for (int i = 0; i < methods.Count(); ++i) FPrint.addItem(methods.Item(i)->Value("CAPTION").toString(), methods.Item(i)->ItemID());
        // Decoding errors raised while submitting reach FDecodingError through FBinding.
        FMapper = std::make_unique<TValueMapper>(FBinding);
    }
    void TearDown() override
    {
        // The mapper is released first, while the runs and the member widgets it maps still exist.
        // The widgets are only destroyed with the fixture itself.
        FMapper.reset();
        FRuns.reset();
        TableTest::TearDown();
    }
    TdciRUNS& Run(qint64 aRunID)
    {
        // The ID is looked up as text, and EXPECT_NE reports a run that cannot be found.
        const int index = FRuns->LocateByItemID(InvalidIndex, QString::number(aRunID), false);
        EXPECT_NE(index, InvalidIndex);
        return *FRuns->Item(index);
    }
    // Every kind of control on a column of its kind.
    void MapAll()
    {
        FMapper->AddMapping(&FComment, "COMMENT");
        FMapper->AddMapping(&FStep, "TIMSTPWAT", TKind::Real);
        FMapper->AddMapping(&FPrintStep, "TIMESTEPOUTPUT", TKind::Integer);
        FMapper->AddMapping(&FRelax, "RELAXWATERLAYER");
        FMapper->AddMapping(&FPrint, "OPTDELTIMPRN");
        FMapper->AddMapping(&FSystem, "SEDSYSPRN", TKind::Real);
        FMapper->AddMapping(&FPhi, "PHI", TKind::Integer);
        FMapper->AddMapping(&FCaption, "CAPTION");
    }
    // One field per mapped control, in MapAll's order: the displayed text, the check box state,
    // and the combo's current item data.
    struct TShown {
        QString Comment, Step, PrintStep;
        bool Relax;
        QString Print, System, Phi, Caption;
    };
    void ExpectShown(const TShown& aExpected, const std::string& aWhen)
    {
        SCOPED_TRACE(aWhen);
        EXPECT_EQ(FComment.toPlainText(), aExpected.Comment);
        EXPECT_EQ(FStep.text(), aExpected.Step);
        EXPECT_EQ(FPrintStep.text(), aExpected.PrintStep);
        EXPECT_EQ(FRelax.isChecked(), aExpected.Relax);
        EXPECT_EQ(FPrint.currentData().toString(), aExpected.Print);
        EXPECT_EQ(FSystem.text(), aExpected.System);
        EXPECT_EQ(FPhi.text(), aExpected.Phi);
        EXPECT_EQ(FCaption.text(), aExpected.Caption);
    }
    QList<QWidget*> Controls() { return {&FComment, &FStep, &FPrintStep, &FRelax, &FPrint, &FSystem, &FPhi, &FCaption}; }
    // Line edits are locked by becoming read-only and other controls by being disabled, so
    // editability is judged the way each control is locked.
    static bool Editable(QWidget* aControl)
    {
        if (auto* edit = qobject_cast<QLineEdit*>(aControl)) return !edit->isReadOnly();
        return aControl->isEnabled();
    }

    qint64 FFirst = 0, FSecond = 0;
    std::unique_ptr<TdcRUNS> FRuns;
    // Declared before FBinding, which holds it by reference, so it is initialised first.
    bool FDecodingError = false;
    TControlBinding FBinding{FDecodingError};
    std::unique_ptr<TValueMapper> FMapper;
    QPlainTextEdit FComment;
    QLineEdit FStep, FPrintStep, FSystem, FPhi, FCaption;
    QCheckBox FRelax;
    QComboBox FPrint;
};

TEST_F(ValueMapper, ShowsTheCurrentRowAndFollowsItToAnotherRowAndToNone)
{
    MapAll();
    FMapper->Show(&Run(FFirst), true);
    // FFirst's values are shown as text: 900.5 stays "900.5", and OPTDELTIMPRN 2 selects the combo
    // entry whose data is "2".
    ExpectShown({"first run", "900.5", "3", true, "2", "0.25", "14", "First"}, "first row");
    // nulls show empty; no value of the row before stays behind
    FMapper->Show(&Run(FSecond), true);
    ExpectShown({"", "60", "1", false, "1", "", "", "Second"}, "second row");
    // With no row, every control is emptied, the combo has no current entry, and nothing can be
    // edited.
    FMapper->Show(nullptr, true);
    ExpectShown({"", "", "", false, "", "", "", ""}, "no row");
    EXPECT_EQ(FPrint.currentIndex(), -1);
    for (QWidget* control : Controls()) EXPECT_FALSE(Editable(control)) << control->metaObject()->className();
}

TEST_F(ValueMapper, WritesTheControlsIntoTheRowAndEmptyNumbersAsNull)
{
    MapAll();
    TdciRUNS& run = Run(FSecond);
    FMapper->Show(&run, true);
    FComment.setPlainText("typed\nover two lines");
    // "1e3" is accepted as a Real and stored as 1000.
    FStep.setText("1e3");
    FPrintStep.setText("7");
    FRelax.setChecked(true);
    FPrint.setCurrentIndex(FPrint.findData("3"));
    FSystem.setText("0.125");
    FPhi.setText("");
    FCaption.setText("Renamed");
    // Submit only fills the row; Save writes it, and only then can Fetch see the values.
    FMapper->Submit(run);
    EXPECT_FALSE(FDecodingError);
    run.Save();
    const QString where = QStringLiteral("RUNID=%1").arg(FSecond);
    struct TCase {
        const char* Column;
        QVariant Stored;
    };
    const TCase cases[] = {
        {"COMMENT", "typed\nover two lines"},
        {"TIMSTPWAT", 1000.0},
        {"TIMESTEPOUTPUT", 7},
        {"RELAXWATERLAYER", "YES"},
        {"OPTDELTIMPRN", 3},
        {"SEDSYSPRN", 0.125},
        {"CAPTION", "Renamed"},
    };
    for (const TCase& c : cases) {
        const QVariant stored = Fetch(c.Column, "RUNS", where);
        // Compared as text so that a double 1000.0 and a stored 1000 both read "1000", and a
        // checked box reads "YES".
        EXPECT_EQ(stored.toString(), c.Stored.toString()) << c.Column;
    }
    // an empty number is a null in the database, not a zero
    EXPECT_TRUE(Fetch("PHI", "RUNS", where).isNull());
    // Clearing a Real edit writes a null too, just like the empty Integer edit above.
    FSystem.setText("");
    FMapper->Submit(run);
    run.Save();
    EXPECT_TRUE(Fetch("SEDSYSPRN", "RUNS", where).isNull());
}

TEST_F(ValueMapper, ANumberThatIsNoneIsMarkedAndTheErrorToldUntilItIsShownAgain)
{
    struct TCase {
        const char* Text;
        TKind Kind;
        bool Error;
    };
    // Three texts per kind: "1.2.3" and "abc" are no Real, "12.5" is no Integer, and an empty
    // Integer is a null, not an error.
    const TCase cases[] = {
        {"12.5", TKind::Real, false},  {"1.2.3", TKind::Real, true},   {"abc", TKind::Real, true},
        {"12", TKind::Integer, false}, {"12.5", TKind::Integer, true}, {"", TKind::Integer, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + (c.Kind == TKind::Real ? " real" : " integer"));
        // A new mapper and edit for each case, so the error mark of one case cannot carry over to
        // the next.
        TValueMapper mapper(FBinding);
        QLineEdit edit;
        edit.setToolTip("own tip");
        mapper.AddMapping(&edit, c.Kind == TKind::Real ? "SEDSYSPRN" : "PHI", c.Kind);
        TdciRUNS& run = Run(FFirst);
        mapper.Show(&run, true);
        // Reset before each Submit, because the test reads the flag per case.
        FDecodingError = false;
        edit.setText(c.Text);
        mapper.Submit(run);
        EXPECT_EQ(FDecodingError, c.Error);
        // The error is marked by painting the edit's base colour in TControlBinding's error
        // colour.
        EXPECT_EQ(edit.palette().color(QPalette::Base) == TControlBinding::ErrorColor(), c.Error);
        EXPECT_EQ(FBinding.DecodingErrorControl() == &edit, c.Error);
        if (c.Error) {
            EXPECT_TRUE(FBinding.DecodingErrorText().startsWith(QStringLiteral("\"%1\" is not ").arg(c.Text)))
                << FBinding.DecodingErrorText().toStdString();
            // a text that is no number writes a null
            EXPECT_FALSE(run.Value(c.Kind == TKind::Real ? "SEDSYSPRN" : "PHI").isValid());
        }
        // the row shown again gives the edit its own tip back
        if (run.ItemState() == isEdited) run.CancelChanges();
        mapper.Show(&run, true);
        EXPECT_EQ(edit.toolTip(), "own tip");
    }
}

TEST_F(ValueMapper, AReadOnlyControlShowsItsTextButIsNeitherEnabledNorWritten)
{
    FMapper->AddMapping(&FCaption, "CAPTION").ReadOnly();
    // A read-only mapping can format its display; for FFirst this gives "<RUNID>:14".
    FMapper->AddMapping(&FPhi, "PHI", TKind::Integer).ReadOnly([](TDACDatabaseClassItem& aRow, const QVariant& aValue) {
        return aRow.ItemID() + ":" + aValue.toString();
    });
    QSignalSpy spy(&FCaption, &QLineEdit::textChanged);
    int changes = 0;
    FMapper->ConnectChanges(&FCaption, [&changes] { ++changes; });
    TdciRUNS& run = Run(FFirst);
    FMapper->Show(&run, true);
    EXPECT_EQ(FCaption.text(), "First");
    EXPECT_EQ(FPhi.text(), QString::number(FFirst) + ":14");
    EXPECT_TRUE(FCaption.isReadOnly());
    EXPECT_TRUE(FPhi.isReadOnly());
    FCaption.setText("Other");
    FPhi.setText("99");
    FMapper->Submit(run);
    // Submit writes neither read-only control, so the row keeps "First" and 14 and stays in browse
    // state.
    EXPECT_EQ(run.CAPTION(), "First");
    EXPECT_EQ(run.Value("PHI").toInt(), 14);
    EXPECT_EQ(run.ItemState(), isBrowse);
    // no change call for a read-only control, and showing is no change either
    EXPECT_EQ(changes, 0);
    // The spy records only setText("Other"), since showing the row sets the caption without a
    // textChanged signal.
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(ValueMapper, EditableOnlyWhenTheWindowEditsTheRowAllowsItAndTheMappingsOwnTestSaysSo)
{
    FMapper->AddMapping(&FCaption, "CAPTION");
    bool own = true;
    FMapper->AddMapping(&FRelax, "RELAXWATERLAYER").EditableWhen([&own](TDACDatabaseClassItem&) { return own; });
    // The lock is set in the database, and FRuns is reopened so that the second row is read with
    // it.
    FDB->ExecuteDirect(QStringLiteral("UPDATE RUNS SET LOCKED='YES' WHERE RUNID=%1").arg(FSecond));
    FRuns->Close();
    FRuns->Open(omReplace);
    struct TCase {
        const char* Title;
        qint64 Run;
        bool Editing, ControlsEnabled, Own;
        bool Caption, Relax;
    };
    // Per case: whether the window is editing, whether the row's controls are enabled, and what
    // the mapping's own test returns, followed by the expected editability of the caption and the
    // check box.
    const TCase cases[] = {
        {"an unlocked row while editing", FFirst, true, true, true, true, true},
        {"the window not editing", FFirst, false, true, true, false, false},
        {"the row's controls disabled", FFirst, true, false, true, false, false},
        {"the mapping's own test refusing", FFirst, true, true, false, true, false},
        // a locked row refuses its CanEdit; the own test takes its place
        {"a locked row", FSecond, true, true, true, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        TdciRUNS& run = Run(c.Run);
        run.SetEnableControls(c.ControlsEnabled);
        own = c.Own;
        FMapper->Show(&run, c.Editing);
        EXPECT_EQ(Editable(&FCaption), c.Caption);
        EXPECT_EQ(Editable(&FRelax), c.Relax);
        // Controls are re-enabled after each case so the next case starts from an enabled row.
        run.SetEnableControls(true);
    }
}

TEST_F(ValueMapper, WritesThroughTheGivenWriterOnlyWhileItsTestAllows)
{
    QStringList written;
    bool allowed = false;
    // WrittenWhen gates the write, and WriteThrough replaces the default write with this lambda,
    // which records the column and value and then sets them itself.
    FMapper->AddMapping(&FStep, "TIMSTPWAT", TKind::Real)
        .WrittenWhen([&allowed](TDACDatabaseClassItem&) { return allowed; })
        .WriteThrough([&written](TDACDatabaseClassItem& aRow, const QString& aColumn, const QVariant& aValue) {
            written << aColumn + "=" + aValue.toString();
            aRow.SetValue(aColumn, aValue);
        });
    TdciRUNS& run = Run(FFirst);
    FMapper->Show(&run, true);
    FStep.setText("30");
    // While the test refuses, Submit neither calls the writer nor changes the stored 900.5.
    FMapper->Submit(run);
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(run.Value("TIMSTPWAT").toDouble(), 900.5);
    allowed = true;
    // The edit still holds "30", so the second Submit writes exactly once.
    FMapper->Submit(run);
    EXPECT_EQ(written, QStringList{"TIMSTPWAT=30"});
    EXPECT_EQ(run.Value("TIMSTPWAT").toDouble(), 30.0);
}

TEST_F(ValueMapper, TellsEveryChangeTheUserMakesButNotWhatShowingARowDoes)
{
    MapAll();
    int changes = 0;
    // The callback is given together with FComment, yet each of the four user changes below, to
    // FStep, FRelax, FPrint and FComment, adds one.
    FMapper->ConnectChanges(&FComment, [&changes] { ++changes; });
    FMapper->Show(&Run(FFirst), true);
    FMapper->Show(&Run(FSecond), true);
    // Showing two rows in turn changes every control, but none of that counts as a change.
    EXPECT_EQ(changes, 0);
    FStep.setText("5");
    FRelax.click();
    FPrint.setCurrentIndex(FPrint.findData("3"));
    FComment.setPlainText("x");
    EXPECT_EQ(changes, 4);
    // Control looks up the column name regardless of case and returns nullptr for a column that is
    // not mapped.
    EXPECT_EQ(FMapper->Control("timstpwat"), &FStep);
    EXPECT_EQ(FMapper->Control("NOSUCHCOLUMN"), nullptr);
}

}  // namespace
