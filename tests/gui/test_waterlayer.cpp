// The water layer window: the tabs of the hydrology types and the two
// dispersion lists over one column. The template's water layers are standard
// (locked) ones of types 1 and 2.
#include "TRunFiles.h"
#include "TfrmLocations.h"
#include "TfrmWaterLayer.h"
#include "WindowTest.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

namespace {

using TTab = TfrmWaterLayer::TTab;

// Fixture over WindowTest for the water layer window: it stores rows of the test's own, opens the
// window on one of them and finds controls by object name. Window, Edit, Combo, Choose and
// UsableTabs read FWindow, so they are only valid after Open.
class WaterLayerWindow : public WindowTest {
protected:
    // A saved water layer of the user's own: a new row's values with a name.
    QString NewWaterLayer(const QString& aCaption, const std::function<void(TdciWATERLAYER&)>& aSet = {})
    {
        // An empty collection is opened so Insert adds only the new row; aSet runs before Save, so
        // values it sets, such as the type, are in the stored row, and the returned ItemID is what
        // the tests put into their SQL conditions.
        TdcWATERLAYER layers(FDB.get());
        layers.Open(omEmpty);
        TdciWATERLAYER* l = layers.Item(layers.Insert());
        l->SetCAPTION(aCaption);
        if (aSet) aSet(*l);
        l->Save();
        return l->ItemID();
    }
    TfrmWaterLayer& Open(const QString& aItemID)
    {
        // The callback hands the row's ID to SetItemIDToSelect, which is how each test chooses the
        // row the window shows when it opens.
        return WindowTest::Open<TfrmWaterLayer>([&](TfrmWaterLayer& aWindow) { aWindow.SetItemIDToSelect(aItemID); });
    }
    TfrmWaterLayer& Window() { return static_cast<TfrmWaterLayer&>(*FWindow); }
    QLineEdit* Edit(const char* aName) { return FWindow->findChild<QLineEdit*>(aName); }
    QComboBox* Combo(const char* aName) { return FWindow->findChild<QComboBox*>(aName); }
    void Choose(const char* aCombo, const char* aText) { Combo(aCombo)->setCurrentIndex(Combo(aCombo)->findText(aText)); }
    // Which of General, Watercourse, Pond, Constant are usable, as "GW" and so on;
    // every other tab must carry the panel.
    std::string UsableTabs()
    {
        std::string usable;
        // The letter is picked by indexing "GWPC" with the tab's value, so the four tabs must be 0
        // to 3 in this order; a pond row with General and Pond enabled gives "GP". For each tab
        // the panel must show exactly when the tab is disabled.
        for (TTab tab : {TfrmWaterLayer::tabGeneral, TfrmWaterLayer::tabWatercourse, TfrmWaterLayer::tabPond, TfrmWaterLayer::tabConstant}) {
            const bool enabled = Window().Tabs()->isTabEnabled(tab);
            EXPECT_EQ(Window().TabPanelShown(tab), !enabled) << "tab " << tab;
            if (enabled) usable += "GWPC"[tab];
        }
        return usable;
    }
};

TEST_F(WaterLayerWindow, TheTabsFollowTheHydrologyTypeOfTheRowShown)
{
    // Row 7 loses its type before the window opens, so the window reads it without one.
    FDB->ExecuteDirect("UPDATE WATERLAYER SET HYDROLOGYTYPEID = NULL WHERE WATERLAYERID = 7");
    TfrmWaterLayer& window = Open("6");
    EXPECT_EQ(window.windowTitle().toStdString(), "FOCUS_KAVELO_6.6.4 - WaterLayer");
    EXPECT_EQ(window.Tabs()->currentIndex(), TfrmWaterLayer::tabGeneral);
    EXPECT_EQ(Combo("cbxHydrologyType")->currentText().toStdString(), "Pond");
    // Row 6 is a pond: General and Pond are usable, Watercourse and Constant carry the panel.
    EXPECT_EQ(UsableTabs(), "GP");
    // a row without a type after one with a type: the water course's tab
    QTest::keyClick(window.Grid(), Qt::Key_Down);
    // The move is asserted so the tab check below judges row 7 and not row 6.
    ASSERT_EQ(window.Connector().SelectedItemID().toStdString(), "7");
    // A row without a type gets the water course's tabs, and the pond tabs of the row before are
    // not kept.
    EXPECT_EQ(UsableTabs(), "GW");
    window.actFirst->trigger();
    EXPECT_EQ(UsableTabs(), "GW");
    // The grid's first row is a water course with Fischer dispersion, read from columns 1 and 12.
    EXPECT_EQ(Cell(1, 1).toStdString(), "WaterCourse");
    EXPECT_EQ(Cell(1, 12).toStdString(), "Fischer");
}

TEST_F(WaterLayerWindow, ChangingTheTypeSwapsTheTabsAndKeepsTheOtherTypesValues)
{
    const QString own = NewWaterLayer("Canal");
    TfrmWaterLayer& window = Open(own);
    // A new row with no type set shows the water course's tabs.
    EXPECT_EQ(UsableTabs(), "GW");
    Choose("cbxHydrologyType", "Pond");
    EXPECT_EQ(UsableTabs(), "GP");
    // The water course's length still holds 1000 after the switch to a pond, so the other type's
    // values stay in the row.
    EXPECT_EQ(Edit("edtWaterLayerHTWCLengthRC")->text().toStdString(), "1000");
    // Dialog answers are queued before the action that raises them; this first save is refused
    // because the new row's segment count is not 1.
    FDialogs.Expect("error", "Number of segments for pond should be 1");
    window.actSave->trigger();
    QLineEdit* segments = Edit("edtWaterLayerNumberOfSegments");
    // selectAll makes the typed "1" replace the count rather than be appended to it.
    segments->selectAll();
    QTest::keyClicks(segments, "1");
    window.actSave->trigger();
    // The stored row is a pond, type 1, that still keeps the water course length 1000 beside the
    // pond area 0.45.
    EXPECT_EQ(Count("WATERLAYER", "WATERLAYERID=" + own + " AND HYDROLOGYTYPEID=1 AND HTWCLENGTHRC=1000 AND HTPONDAREA=0.45"), 1);
    Choose("cbxHydrologyType", "Constant");
    EXPECT_EQ(UsableTabs(), "GC");
    FDialogs.Expect("question", "Do you want to cancel the changes to this item of WaterLayer?", "Yes");
    window.actCancel->trigger();
    // Cancelling drops the unsaved switch to Constant and shows the saved pond again.
    EXPECT_EQ(UsableTabs(), "GP");
    EXPECT_EQ(Combo("cbxHydrologyType")->currentText().toStdString(), "Pond");
}

// The dispersion option of a layer of each type with a coefficient: which field shows it.
struct TDispersionCase {
    const char* Name;
    int Type;
    const char* Field;  // the coefficient's field, nullptr for a pond
};

class DispersionFields : public WaterLayerWindow, public ::testing::WithParamInterface<TDispersionCase> {};

TEST_P(DispersionFields, OptionZeroEmptiesAndDisablesTheCoefficientAndBackShowsItAgain)
{
    const TDispersionCase& c = GetParam();
    // Option 1 is Input, with coefficient 36.5; one segment lets a pond row pass the save's
    // segment check.
    const QString own = NewWaterLayer("Canal", [&](TdciWATERLAYER& l) {
        l.SetHYDROLOGYTYPEID(c.Type);
        l.SetNUMBEROFSEGMENTS(1);
        l.SetOPTDIS(1);
        l.SetCOFDISPHSINP(36.5);
    });
    TfrmWaterLayer& window = Open(own);
    QLineEdit* fields[] = {Edit("edtWaterLayerCofDisPhsInp"), Edit("edtWaterLayerCofDisPhsInp_1")};
    auto check = [&](bool aShown, const char* aWhen) {
        for (QLineEdit* f : fields) {
            // Only the case's field, and only under Input, is enabled and shows the value: for
            // Watercourse, edtWaterLayerCofDisPhsInp shows "36.5" and edtWaterLayerCofDisPhsInp_1
            // is empty and disabled; for a pond both are.
            const bool theOne = aShown && c.Field && f->objectName() == QLatin1String(c.Field);
            EXPECT_EQ(f->isEnabled(), theOne) << aWhen << " " << f->objectName().toStdString();
            EXPECT_EQ(f->text().toStdString(), theOne ? "36.5" : "") << aWhen << " " << f->objectName().toStdString();
        }
        EXPECT_EQ(Combo("cbxDispersion")->currentIndex(), Combo("cbxDispersion_1")->currentIndex()) << aWhen;
    };
    check(true, "shown");
    // Choosing on the second combo sets the first as well.
    Choose("cbxDispersion_1", "Fischer");
    EXPECT_EQ(Combo("cbxDispersion")->currentText().toStdString(), "Fischer");
    check(false, "option 0");
    Choose("cbxDispersion", "Input");
    // Back under Input, the stored 36.5 shows again in the case's field.
    check(true, "option 1");
    if (c.Field) {
        QLineEdit* field = window.findChild<QLineEdit*>(c.Field);
        field->selectAll();
        QTest::keyClicks(field, "12");
    }
    // The save stores option 0 yet keeps the coefficient typed under Input.
    Choose("cbxDispersion", "Fischer");
    window.actSave->trigger();
    EXPECT_EQ(Fetch("OPTDIS", "WATERLAYER", "WATERLAYERID=" + own).toInt(), 0);
    // Watercourse and Constant store the typed 12; a pond, having no field, keeps 36.5.
    EXPECT_EQ(Fetch("COFDISPHSINP", "WATERLAYER", "WATERLAYERID=" + own).toDouble(), c.Field ? 12 : 36.5);
}

// Types 1, 2 and 3 are pond, water course and constant; the last argument names each instance
// after its case.
INSTANTIATE_TEST_SUITE_P(WaterLayerWindow, DispersionFields,
                         ::testing::Values(TDispersionCase{"Pond", 1, nullptr}, TDispersionCase{"Watercourse", 2, "edtWaterLayerCofDisPhsInp"},
                                           TDispersionCase{"Constant", 3, "edtWaterLayerCofDisPhsInp_1"}),
                         [](const ::testing::TestParamInfo<TDispersionCase>& aInfo) { return std::string(aInfo.param.Name); });

TEST_F(WaterLayerWindow, ACopyStaysUnsavedAndALayerUsedByLocationsAsksAboutThem)
{
    const QString own = NewWaterLayer("Canal");
    TfrmWaterLayer& window = Open(own);
    const qint64 before = Count("WATERLAYER");
    // The copy lives only in the window until Save: the row count is unchanged and the caption
    // gets "_copy" appended.
    window.actCopy->trigger();
    EXPECT_EQ(Edit("edtWaterLayerCAPTION")->text().toStdString(), "Canal_copy");
    EXPECT_EQ(Count("WATERLAYER"), before);
    window.actSave->trigger();
    EXPECT_EQ(Count("WATERLAYER", "CAPTION='Canal_copy'"), 1);

    // Leaving the copy and selecting the original again puts the delete on the test's own layer.
    window.actFirst->trigger();
    FDialogs.Expect("question", "Deleting this item will also delete 1 item(s) from table Locations, do you want to continue ?", "Cancel");
    window.Connector().SelectRowFromItemID(own);
    // Location 1 is pointed at the layer only after the window opened, so the count of 1 in the
    // question is read when Delete is triggered.
    FDB->ExecuteDirect("UPDATE LOCATIONS SET WATERLAYERID = " + own + " WHERE LOCATIONID = 1");
    window.actDelete->trigger();
    EXPECT_EQ(Count("WATERLAYER", "WATERLAYERID=" + own), 1);
}

TEST_F(WaterLayerWindow, DeletingALayerNamesTheRunsOfItsLocationsAndRemovesTheirFiles)
{
    const QString own = NewWaterLayer("Canal");
    TdcLOCATIONS locations(FDB.get());
    locations.Open(omEmpty);
    TdciLOCATIONS* location = locations.Item(locations.Insert());
    location->SetCAPTION("Wageningen");
    location->SetWATERLAYERID(own.toInt());
    location->SetSEDIMENTID(1);
    location->SetMETEOFILENAME(MeteoFile());
    location->Save();
    const qint64 run = NewRun("Canal run");
    const QString path = FFile->FilePath("delft");
    // Project 77 points at a folder among the test's files, and the run is tied to it and to the
    // new location, so the question can name project "Delft".
    FDB->ExecuteDirect(
        QStringLiteral("INSERT INTO PROJECTS (PROJECTID, CAPTION, DESCRIPTION, PATH, CREATIONDATE, MODIFICATIONDATE, COMMENT, "
                       "LOCKED, FOCUS, EXPORTED, SELECTED, BBCHFORWARD) VALUES (77, 'Delft', '', '%1', '2024-01-01', "
                       "'2024-01-01', '', 'NO', 'NO', 'NO', 'NO', 'NO')")
            .arg(path));
    FDB->ExecuteDirect(QStringLiteral("UPDATE RUNS SET PROJECTID = 77, LOCATIONID = %1 WHERE RUNID = %2").arg(location->ItemID()).arg(run));
    const QString runDir = TRunFiles::RunDirOf(path);
    ASSERT_TRUE(QDir().mkpath(runDir));
    // An empty output file named after the run's ID in the project's run folder, to see whether
    // the delete removes it.
    QFile output(runDir + QStringLiteral("%1.sum").arg(run));
    ASSERT_TRUE(output.open(QIODevice::WriteOnly));
    output.close();

    TfrmWaterLayer& window = Open(own);
    const QString question = QStringLiteral(
                                 "Deleting this item will also delete 1 item(s) from table Locations, do you want to continue ?\n\n"
                                 "With them 1 item(s) from table Runs:\nRun %1 \"Canal run\" of project \"Delft\" "
                                 "(confirmation, default Cancel)")
                                 .arg(run);
    FDialogs.Expect("question", question, "Cancel");
    window.actDelete->trigger();
    // Cancel leaves both the run and its file.
    EXPECT_EQ(Count("RUNS", QStringLiteral("RUNID=%1").arg(run)), 1);
    EXPECT_TRUE(QFile::exists(output.fileName()));
    FDialogs.Expect("question", question, "OK");
    window.actDelete->trigger();
    // OK removes the layer, the run and the run's file.
    EXPECT_EQ(Count("WATERLAYER", "WATERLAYERID=" + own), 0);
    EXPECT_EQ(Count("RUNS", QStringLiteral("RUNID=%1").arg(run)), 0);
    EXPECT_FALSE(QFile::exists(output.fileName()));
}

}  // namespace

namespace {

TEST_F(WaterLayerWindow, AnUnknownHydrologyTypeIsAnInternalError)
{
    // A fourth hydrology type, for which the window has no tabs.
    FDB->ExecuteDirect("INSERT INTO HYDROLOGYTYPE (HYDROLOGYTYPEID, CAPTION) VALUES (4, 'Lake')");
    const QString lake = NewWaterLayer("Lake", [](TdciWATERLAYER& l) { l.SetHYDROLOGYTYPEID(4); });
    const QString own = NewWaterLayer("Canal");
    // The error is queued before Open because it comes while the window opens on the Lake row.
    FDialogs.Expect("error", "internal error");
    TfrmWaterLayer& window = Open(lake);
    EXPECT_TRUE(FDialogs.AllShown());
    window.actFirst->trigger();
    EXPECT_EQ(UsableTabs(), "GW");
    window.Connector().SelectRowFromItemID(own);
    FDialogs.Expect("error", "internal error");
    // Choosing the unknown type on a stored row raises the error too, but the selection stays and
    // the row remains in editing, so Cancel is enabled.
    Choose("cbxHydrologyType", "Lake");
    EXPECT_TRUE(FDialogs.AllShown());
    EXPECT_EQ(window.Connector().SelectedItemID(), own);
    EXPECT_TRUE(window.actCancel->isEnabled());
    FDialogs.Expect("question", "Do you want to cancel the changes to this item of WaterLayer?", "Yes");
    window.actCancel->trigger();
    EXPECT_EQ(UsableTabs(), "GW");
    // The Lake choice never reached the database: the row still has type 2.
    EXPECT_EQ(Count("WATERLAYER", "WATERLAYERID=" + own + " AND HYDROLOGYTYPEID=2"), 1);
}

}  // namespace

TEST_F(WaterLayerWindow, LabelsEndInOneColonAndLengthsSayTheirUnit)
{
    Open(NewWaterLayer("Labelled"));
    for (const QLabel* label : FWindow->findChildren<QLabel*>()) EXPECT_FALSE(label->text().endsWith("::")) << label->text().toStdString();
    const struct {
        const char* Edit;
        const char* Label;
    } cases[] = {
        {"edtWaterLayerTotalLength", "Length water layer (m):"},
        {"edtWaterLayerHTPondWeirWidth", "Width weir (m):"},
        {"edtWaterLayerHTPondWeirHeight", "Height weir (m):"},
    };
    for (const auto& c : cases) {
        QLineEdit* edit = Edit(c.Edit);
        ASSERT_NE(edit, nullptr) << c.Edit;
        // The label is found through the QFormLayout holding the edit; qobject_cast gives nullptr
        // for any other layout, which the assertion reports with the edit's name.
        auto* form = qobject_cast<QFormLayout*>(edit->parentWidget()->layout());
        ASSERT_NE(form, nullptr) << c.Edit;
        const auto* label = qobject_cast<QLabel*>(form->labelForField(edit));
        ASSERT_NE(label, nullptr) << c.Edit;
        EXPECT_EQ(label->text().toStdString(), c.Label);
    }
}

TEST_F(WaterLayerWindow, NumberFieldsOfEveryTabTellUnitAndRange)
{
    Open(NewWaterLayer("Tipped"));
    const struct {
        const char* Edit;
        const char* Tip;
    } cases[] = {
        {"edtWaterLayerTotalLength", "In m, from 0.05 to 10000"},
        {"edtWaterLayerNumberOfSegments", "From 1 to 1000"},
        {"edtWaterLayerRatioOrganicMatSuspSolid", "A fraction, from 0 to 1"},
        {"edtWaterLayerSideSlope", "In hor/ver, from 0 to 10"},
        {"edtWaterLayerHTWCBottomSlopeRC", "In m/m, from 0 to 0.01"},
        {"edtWaterLayerHTWCAlpha", "From 1.1 to 1.5"},
        {"edtWaterLayerHTPondWeirWidth", "In m, from 0.01 to 10"},
        {"edtWaterLayerHTConstFlowVelocity", "In m/s, from -100000 to 100000"},
        {"edtWaterLayerCofDisPhsInp", "In m2/d, from 0 to 1000000000"},
        {"edtWaterLayerCofDisPhsInp_1", "In m2/d, from 0 to 1000000000"},
        {"edtWaterLayerDistanceBankWater", "In m"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(Edit(c.Edit), nullptr) << c.Edit;
        EXPECT_EQ(Edit(c.Edit)->toolTip().toStdString(), c.Tip) << c.Edit;
    }
    // every number field, not only those above: a range the save checks is never left untold
    for (const QLineEdit* edit : Window().Tabs()->findChildren<QLineEdit*>())
        if (edit->alignment() & Qt::AlignRight) EXPECT_FALSE(edit->toolTip().isEmpty()) << edit->objectName().toStdString();
}
