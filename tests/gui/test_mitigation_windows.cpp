// Mitigation in the windows: the "Mitigation variants" dialog, the runs window's command on the
// ticked runs with the Entries tab's view of a run's measures, and the Risk tab's ranking.
#include "WriterFixture.h"

#include "CalculationRun.h"
#include "TApplicationSettings.h"
#include "TCalculation.h"
#include "TMitigation.h"
#include "TModel.h"
#include "TSummaryMaxima.h"
#include "TfrmMitigationVariants.h"
#include "TfrmResults.h"
#include "TfrmRuns.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QPushButton>

#include <gmock/gmock.h>

using namespace writertest;
using ::testing::HasSubstr;

namespace {

// The project that every test here works on.
constexpr int kProject = 3;

class MitigationWindowsTest : public WriterTest {
public:
    // The expected dialogs are verified before the base fixture's teardown.
    void TearDown() override
    {
        FDialogs.Verify();
        WriterTest::TearDown();
    }
    // Ticks a dialog check box by its object name; the ASSERT ends the calling test if the box is
    // not there.
    static void Tick(QDialog& aDialog, const char* aName)
    {
        auto* box = aDialog.findChild<QCheckBox*>(QString::fromLatin1(aName));
        ASSERT_NE(box, nullptr) << aName;
        box->setChecked(true);
    }
};

}  // namespace

TEST_F(MitigationWindowsTest, TheDialogOffersTheTablesSettingsWithTheirSourceAndCountsTheRunsItWillMake)
{
    TfrmMitigationVariants dialog(TMitigationCatalogue::Load(DB()), 3, 1);
    auto* count = dialog.findChild<QLabel*>(QStringLiteral("lblCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), "Tick the settings to try.");
    QPushButton* accept = nullptr;
    // The OK button is found by its text with '&' removed, so a mnemonic does not stop the match.
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text().remove(QLatin1Char('&')) == QStringLiteral("OK")) accept = b;
    ASSERT_NE(accept, nullptr);
    // OK stays disabled until some setting is ticked.
    EXPECT_FALSE(accept->isEnabled());
    EXPECT_THAT(dialog.findChild<QLabel*>(QStringLiteral("lblBufferSource"))->text().toStdString(),
                HasSubstr("From Basic drift values, version 2001. Source: New basic drift values in the authorisation procedure"));
    // ticks added one case after the other; 2 drift runs and 1 run-off run
    const struct {
        std::vector<const char*> Ticks;
        int Runs;
    } cases[] = {
        {{"chkBuffer5", "chkBuffer10"}, 3 * 2},
        {{"chkNozzleNone", "chkNozzle90"}, 3 * 2 * 2},
        {{"chkStripNone", "chkStrip20"}, 2 * 2 * 2 + 2 * 2 * 2},
        // "none" of every measure is the run itself, never a variant
        {{"chkBufferNone"}, 2 * (3 * 2 - 1) + (3 * 2 * 2 - 1)},
    };
    for (const auto& c : cases) {
        for (const char* tick : c.Ticks) Tick(dialog, tick);
        SCOPED_TRACE(c.Ticks.front());
        EXPECT_EQ(dialog.RunCount(), c.Runs);
        EXPECT_EQ(count->text(), QStringLiteral("%1 runs will be made.").arg(c.Runs));
        EXPECT_TRUE(accept->isEnabled());
    }
    // In the plan, "none" is a null first buffer followed by 5 and 10, and nozzle 90 and strip 20
    // come after each measure's "none".
    const TMitigationPlan plan = dialog.Plan();
    EXPECT_EQ(plan.Buffers.size(), 3);
    EXPECT_TRUE(IsNullDouble(plan.Buffers[0]));
    EXPECT_EQ(plan.Buffers.mid(1), (QVector<double>{5, 10}));
    EXPECT_EQ(plan.Nozzles.size(), 2);
    EXPECT_EQ(plan.Nozzles[1], 90);
    EXPECT_EQ(plan.Strips.size(), 2);
    EXPECT_EQ(plan.Strips[1], 20);
    EXPECT_FALSE(dialog.CalculateRuns());
}

TEST_F(MitigationWindowsTest, TheRunsWindowMakesVariantsOfTheTickedRunsTicksThemAndShowsEachOnesMeasures)
{
    TfrmRuns window(&DB(), kProject);
    window.show();
    int asked = 0;
    // The source stands in for the dialog: it checks the counts of ticked runs and run-off runs,
    // asks for buffer 10 and strip 20 with no calculation, and returns true as if accepted.
    window.SetMitigationSource([&asked](int aRuns, int aRunoffRuns, TMitigationPlan& aPlan, bool& aCalculate) {
        ++asked;
        EXPECT_EQ(aRuns, 2);
        EXPECT_EQ(aRunoffRuns, 1);
        aPlan.Buffers = {10};
        aPlan.Strips = {20};
        aCalculate = false;
        return true;
    });
    // nothing ticked: said, nothing asked
    DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET SELECTED='NO'"));
    window.Refresh();
    FDialogs.Expect("information", "No run is ticked in the Selected column: tick the runs to make mitigation variants of.");
    window.actMitigationVariants->trigger();
    EXPECT_EQ(asked, 0);
    DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET SELECTED='YES' WHERE RUNID IN (1, 5)"));
    window.Refresh();
    // The message names run 1 as drift only, so its variant gets the buffer but no filter strip.
    FDialogs.Expect("information", "Made 2 runs; they are ticked in the Selected column in place of the runs they were made from.\r"
                                   "Run 1 D1 ditch drift only: no run-off or erosion, so no filter strips");
    window.actMitigationVariants->trigger();
    EXPECT_EQ(asked, 1);
    std::unique_ptr<IDACQuery> query;
    DB().OpenQuery(QStringLiteral("SELECT RUNID, CAPTION, SELECTED FROM RUNS WHERE PROJECTID=3 ORDER BY RUNID"), query);
    QStringList ticked, made;
    while (query->Next()) {
        if (query->Value(2).toString() == QStringLiteral("YES")) ticked << query->Value(1).toString();
        // Runs with an id above 12 are collected as the made runs; the checks then expect exactly
        // the two variants there and that only they are ticked.
        if (query->Value(0).toInt() > 12) made << query->Value(1).toString();
    }
    query->Close();
    EXPECT_EQ(made, (QStringList{"D1 ditch drift only B10", "R1 pond run-off B10 S20"}));
    EXPECT_EQ(ticked, made);

    auto* shown = window.findChild<QLabel*>(QStringLiteral("lblMitigation"));
    ASSERT_NE(shown, nullptr);
    // Selecting variant 14 shows each of its measures with its effect and source table, while run
    // 5 shows that it has none.
    window.Connector().SelectRowFromItemID(QStringLiteral("14"));
    EXPECT_EQ(shown->text(), "Buffer 10 m: drift deposition 0.29 % for Field crops (Basic drift values, version 2001)\n"
                             "Filter strip 20 m: run-off water phase reduced by 80 %, eroded substance by 95 % (Vegetated filter strips, version 2007)");
    window.Connector().SelectRowFromItemID(QStringLiteral("5"));
    EXPECT_EQ(shown->text(), "None: the drift is the application scheme's, no filter strip.");
}

TEST_F(MitigationWindowsTest, TheRiskTabNamesTheLeastRestrictivePassingVariant)
{
    // The model program and the weather root are linked to where the calculation looks for them.
    ASSERT_TRUE(QFile::link(QStringLiteral(KAVELO_MODEL), TModel::ModelProgramPath()));
    ASSERT_TRUE(QFile::link(QStringLiteral(KAVELO_MET_ROOT), TApplicationSettings::GetSingleton().DriveRoot() + QStringLiteral("PELKA")));
    DB().ExecuteDirect(ShortRuns(2));
    // Run 1 gets variants for nozzle classes 50 and 90 only, so two runs are made.
    const TMitigationCreation made = TMitigationVariants::Create(DB(), kProject, {1}, {{}, {50, 90}, {}});
    ASSERT_EQ(made.Variants.size(), 2);
    TCalculation calculation(kProject);
    FDialogs.Expect("information", "Finished");
    TCalculationOptions options;
    options.Cores = 2;
    // Run 1 and both variants are calculated, on two cores.
    CalculateToEnd(calculation, {1, made.Variants[0].RunID, made.Variants[1].RunID}, options);
    // a RAC only the 90 % class passes: a tenth of the drift, against half of it
    const double pec = TSummaryMaxima::Read(RunDir() + QStringLiteral("/1.sum")).first().Water.Max;
    DB().ExecuteDirect(QStringLiteral("DELETE FROM RACS"));
    DB().ExecuteDirect(QStringLiteral("INSERT INTO RACS (RACID, PROJECTID, SUBSTANCECODE, ORGANISMGROUP, KIND, WINDOWDAYS, RACVALUE, UNIT) "
                                      "VALUES (1, 3, 'Parent-A', 'Fish', 'acute', 0, %1, 'µg/L')")
                           .arg(QString::number(0.3 * pec, 'g', 17)));
    TfrmResults results(kProject, QStringLiteral("Example"), {});
    results.show();
    // the rows arrive from the check off the window thread
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.Reading(); }, 20000));
    // The Risk tab is tab 1, and its ranking must name the 90 % nozzle variant as the one that
    // passes.
    results.ShowTab(1);
    EXPECT_THAT(results.MitigationRanking().toStdString(),
                HasSubstr(QStringLiteral("Run 1 D1 ditch drift only, Parent-A: run %1 \"D1 ditch drift only N90\" passes every RAC with the least: "
                                         "nozzle 90 % (3 of 3 calculated)")
                              .arg(made.Variants[1].RunID)
                              .toStdString()));
}
