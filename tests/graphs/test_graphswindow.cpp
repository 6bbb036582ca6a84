/*
 * Exercises the predefined-graphs window of a calculated run through its generated form. Each test
 * opens a TfrmGraphsPredefinedKAVELO on a run folder, ticks graph boxes, substances and a year
 * choice, and presses the graph button. It then checks the TfrmGraph01 pages gathered in
 * TfrmGraphBook windows: their titles, series, colours and axes. One calculated ditch run is built
 * once per suite and only read; tests that delete or rewrite files work on a copy in a temporary
 * folder. Dialogs are scripted, so each expected message is announced with Expect before the
 * action that raises it.
 */
#include "CalculatedRun.h"
#include "NullValues.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"
#include "TChartTickers.h"
#include "TRead_KAVELOCSVFiles.h"
#include "TfrmGraph01.h"
#include "TfrmGraphBook.h"
#include "TfrmGraphsPredefinedKAVELO.h"
#include "ui_TfrmGraphsPredefinedKAVELO.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

namespace {

// The exact information text shown when a run folder lacks the output the window needs; tests hand
// it to FDialogs.Expect before opening such a folder.
const QString kNoOutput = QStringLiteral("No output found for this run. Please calculate the run first.");

// gtest builds a new fixture object for every test, so FCopy, FSettings and the dialog script are
// fresh each time, while the static FDitch is shared by the whole suite.
class GraphsWindow : public ::testing::Test {
protected:
    // Built once before the first test of the suite and shared by all of them, so no test may
    // change files in FDitch->Dir(); tests that must change files use Copy or their own
    // QTemporaryDir.
    static void SetUpTestSuite() { FDitch = new TCalculatedRun(QStringLiteral("ditch")); }
    static void TearDownTestSuite()
    {
        // Frees the shared run after the last test; resetting the pointer leaves the static as it
        // was before the suite started.
        delete FDitch;
        FDitch = nullptr;
    }

    // Passes "1" as the run name, which the file names used here start with ("1.sum",
    // "1_ConcentrationsTgt_p.csv"). The window is shown so that visibility checks and top-level
    // window counts include it. The caller owns it, and resetting the pointer closes it together
    // with the graph books it opened.
    std::unique_ptr<TfrmGraphsPredefinedKAVELO> Open(const QString& aDir, bool aSecondLayer = true, THydrologyType aType = htDitch)
    {
        auto window = std::make_unique<TfrmGraphsPredefinedKAVELO>(nullptr, aDir, QStringLiteral("1"), aSecondLayer, aType);
        window->show();
        return window;
    }
    // A copy of the calculated run that a test may change.
    QString Copy()
    {
        // Copies into this test's own temporary folder, which is removed with the fixture, so
        // edits never reach the shared run.
        FDitch->CopyTo(FCopy.path());
        return FCopy.path();
    }
    // Unticks every check box in the predefined-graphs group first, because a window opens with
    // its default or remembered graphs ticked, then ticks just aBoxes; an empty list leaves every
    // graph off.
    static void TickOnly(Ui::TfrmGraphsPredefinedKAVELO* aForm, std::initializer_list<QCheckBox*> aBoxes)
    {
        for (QCheckBox* box : aForm->grpPredefinedGraphs->findChildren<QCheckBox*>()) box->setChecked(false);
        for (QCheckBox* box : aBoxes) box->setChecked(true);
    }
    // Opens the window on the calculated run, ticks only aBox and the parent, selects aYear and presses the graph button.
    std::unique_ptr<TfrmGraphsPredefinedKAVELO> PressForTheParent(
        QCheckBox* Ui::TfrmGraphsPredefinedKAVELO::*aBox,
        QRadioButton* Ui::TfrmGraphsPredefinedKAVELO::*aYear = &Ui::TfrmGraphsPredefinedKAVELO::rbPercentileWater)
    {
        // aBox and aYear are pointers to members of the generated form type, so f->*aBox selects
        // that box in this window's own form.
        auto w = Open(FDitch->Dir());
        Ui::TfrmGraphsPredefinedKAVELO* f = w->Form();
        TickOnly(f, {f->*aBox});
        // Starts at 1 so only the first list entry, the parent PAR, stays ticked; the list opens
        // in the order PAR, MET1, MET2.
        for (int i = 1; i < f->clbSubstances->count(); ++i) f->clbSubstances->item(i)->setCheckState(Qt::Unchecked);
        (f->*aYear)->setChecked(true);
        f->btnGraph->click();
        return w;
    }
    // Collects the drawn values in key order, the order QCustomPlot keeps its data in, so they can
    // be compared element by element with rows read straight from the CSV files.
    static std::vector<double> ChartValues(QCPGraph* aGraph)
    {
        std::vector<double> values;
        for (auto it = aGraph->data()->constBegin(); it != aGraph->data()->constEnd(); ++it) values.push_back(it->value);
        return values;
    }

    static TCalculatedRun* FDitch;
    // Target folder for Copy; it lives as long as one test's fixture.
    QTemporaryDir FCopy;
    TSettingsSandbox FSettings;
    // FScoped takes FDialogs by reference and is declared after it, so it is constructed after
    // FDialogs and destroyed before it.
    TScriptedDialogs FDialogs;
    TScopedDialogs FScoped{FDialogs};
};

// The shared run stays null until SetUpTestSuite creates it.
TCalculatedRun* GraphsWindow::FDitch = nullptr;

TEST_F(GraphsWindow, ACalculatedRunOffersItsGraphsSubstancesAndYears)
{
    auto w = Open(FDitch->Dir());
    Ui::TfrmGraphsPredefinedKAVELO* f = w->Form();
    EXPECT_EQ(w->windowTitle(), "FOCUS_KAVELO_6.6.4 - Graphs");
    // The window opens at exactly its minimum size.
    EXPECT_EQ(w->minimumSize(), w->size());
    for (QCheckBox* box : {f->cbSubstanceConcentration, f->cbContentTargetLayer1, f->cbContentTargetLayer2, f->cbMassBalSubWatLay,
                           f->cbMassBalSubSed, f->cbDistributionSub}) {
        EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    }
    for (QCheckBox* box : {f->cbLateralFluxes, f->cbHydrology}) {
        EXPECT_TRUE(box->isEnabled());
        EXPECT_FALSE(box->isChecked());
    }
    // The run has a parent and two metabolites, and all three open ticked.
    ASSERT_EQ(f->clbSubstances->count(), 3);
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        names << f->clbSubstances->item(i)->text();
        EXPECT_EQ(f->clbSubstances->item(i)->checkState(), Qt::Checked);
        // Each substance's percentile year for water and for sediment is taken from the run; here
        // all are 1982, which the two labels also show.
        EXPECT_EQ(w->PercYearWater().at(i).PercYearWater, 1982);
        EXPECT_EQ(w->PercYearWater().at(i).PercYearSediment, 1982);
    }
    EXPECT_EQ(names, QStringList({"PAR", "MET1", "MET2"}));
    EXPECT_EQ(f->lblPercentileWater->text(), "1982");
    EXPECT_EQ(f->lblPercentileSediment->text(), "1982");
    // The year list has 15 entries, 1980 to 1994, starts at the first one and stays disabled while
    // a percentile choice is selected.
    ASSERT_EQ(f->cbxSpecificYear->count(), 15);
    EXPECT_EQ(f->cbxSpecificYear->itemText(0), "1980");
    EXPECT_EQ(f->cbxSpecificYear->itemText(14), "1994");
    EXPECT_EQ(f->cbxSpecificYear->currentIndex(), 0);
    EXPECT_FALSE(f->cbxSpecificYear->isEnabled());
    EXPECT_TRUE(f->rbPercentileWater->isChecked());
    EXPECT_TRUE(f->btnGraph->isEnabled());
}

TEST_F(GraphsWindow, ARunWithoutTheSecondLayerHasTheFiveCentimetreGraphOff)
{
    // Passing false for aSecondLayer disables and unticks the 0-5 cm graph, while the first-layer
    // graph stays ticked.
    auto w = Open(FDitch->Dir(), false);
    EXPECT_FALSE(w->Form()->cbContentTargetLayer2->isEnabled());
    EXPECT_FALSE(w->Form()->cbContentTargetLayer2->isChecked());
    EXPECT_TRUE(w->Form()->cbContentTargetLayer1->isChecked());
}

TEST_F(GraphsWindow, MissingOutputShowsTheMessageAndLeavesTheGraphButtonOff)
{
    // Each case damages a fresh copy of the run in one way. Remove lists files to delete, and
    // PercentileMarker replaces the summary's percentile header. The other fields are the expected
    // states: whether the concentration boxes and the other boxes are enabled, how many
    // percentile-year entries exist, and the water label text.
    const struct {
        const char* Description;
        QStringList Remove;
        const char* PercentileMarker;  // what the summary's percentile line reads instead; null: as written
        bool ConcentrationBoxes, OtherBoxes;
        int Substances;
        const char* WaterLabel;
    } cases[] = {
        {"no concentration file", {"1_ConcentrationsTgt_p.csv"}, nullptr, false, true, 0, ""},
        {"no summary file", {"1.sum"}, nullptr, true, true, 3, ""},
        {"no percentile block", {}, "* Percentiles of the parent", true, true, 3, "<unknown>"},
        // the marker is matched as written, letter case included
        {"a marker in other letters", {}, "* percentile year parent", true, true, 3, "<unknown>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Description);
        QTemporaryDir dir;
        // A new copy for each case keeps one case's damage out of the next.
        FDitch->CopyTo(dir.path());
        for (const QString& name : c.Remove) QFile::remove(dir.filePath(name));
        if (c.PercentileMarker) {
            QFile sum(dir.filePath("1.sum"));
            ASSERT_TRUE(sum.open(QIODevice::ReadOnly));
            QByteArray text = sum.readAll();
            sum.close();
            // With the header replaced, the percentile block is not found and the water label
            // reads "<unknown>"; a lower-case marker is not matched either.
            text.replace("* Percentile year parent", c.PercentileMarker);
            // Reopened with Truncate so the edited text fully replaces the old contents.
            ASSERT_TRUE(sum.open(QIODevice::WriteOnly | QIODevice::Truncate));
            sum.write(text);
        }
        // Announced before Open, because the message appears while the window is being built.
        FDialogs.Expect("information", kNoOutput);
        auto w = Open(dir.path());
        Ui::TfrmGraphsPredefinedKAVELO* f = w->Form();
        EXPECT_EQ(f->cbSubstanceConcentration->isEnabled(), c.ConcentrationBoxes);
        EXPECT_EQ(f->cbContentTargetLayer1->isEnabled(), c.ConcentrationBoxes);
        EXPECT_EQ(f->cbMassBalSubWatLay->isEnabled(), c.OtherBoxes);
        EXPECT_EQ(f->cbHydrology->isEnabled(), c.OtherBoxes);
        // Whatever is missing, no graph is ticked, both lists stay empty and the button is off;
        // the concentration boxes are disabled only when the concentration file is gone.
        for (QCheckBox* box : f->grpPredefinedGraphs->findChildren<QCheckBox*>()) EXPECT_FALSE(box->isChecked());
        // Percentile entries exist for all three substances as long as the concentration file is
        // there, even though the substance list widget shows none.
        EXPECT_EQ(w->PercYearWater().size(), c.Substances);
        EXPECT_EQ(f->clbSubstances->count(), 0);
        EXPECT_EQ(f->cbxSpecificYear->count(), 0);
        EXPECT_EQ(f->lblPercentileWater->text(), QString::fromUtf8(c.WaterLabel));
        EXPECT_FALSE(f->btnGraph->isEnabled());
        // Confirms this case's expected message was shown before the next case begins.
        FDialogs.Verify();
    }
}

TEST_F(GraphsWindow, AnEmptyRunFolderHasEveryGraphOff)
{
    QTemporaryDir empty;
    FDialogs.Expect("information", kNoOutput);
    // With no files at all, every box in the group is disabled, not merely unticked.
    auto w = Open(empty.path());
    for (QCheckBox* box : w->Form()->grpPredefinedGraphs->findChildren<QCheckBox*>()) EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(w->Form()->btnGraph->isEnabled());
}

TEST_F(GraphsWindow, TheGraphButtonFollowsTheTickedGraphsAndSubstances)
{
    auto w = Open(FDitch->Dir());
    Ui::TfrmGraphsPredefinedKAVELO* f = w->Form();
    // With every substance unticked, the default per-substance graphs have nothing to draw, so the
    // button turns off.
    for (int i = 0; i < f->clbSubstances->count(); ++i) f->clbSubstances->item(i)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(f->btnGraph->isEnabled()) << "per-substance graphs without a substance";
    TickOnly(f, {f->cbHydrology});
    EXPECT_TRUE(f->btnGraph->isEnabled()) << "hydrology needs no substance";
    // Lateral fluxes include a per-substance mass flux page, so this graph keeps the button off
    // until a substance is ticked.
    TickOnly(f, {f->cbLateralFluxes});
    EXPECT_FALSE(f->btnGraph->isEnabled());
    f->clbSubstances->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(f->btnGraph->isEnabled());
    // With no graph ticked the button is off even though MET1 is ticked.
    TickOnly(f, {});
    EXPECT_FALSE(f->btnGraph->isEnabled());
    // The year box follows the specific-year choice and is disabled again for all years.
    f->rbSpecificYear->setChecked(true);
    EXPECT_TRUE(f->cbxSpecificYear->isEnabled());
    f->rbAllYears->setChecked(true);
    EXPECT_FALSE(f->cbxSpecificYear->isEnabled());
}

// The windows a user sees on the screen.
int VisibleTopLevelWindows()
{
    // Counts shown top-level windows, so a test can compare the count before and after a press
    // whatever other windows the process has open.
    int count = 0;
    for (const QWidget* w : QApplication::topLevelWidgets()) count += w->isVisible() && w->isWindow() ? 1 : 0;
    return count;
}

TEST_F(GraphsWindow, TheDefaultGraphsOfARunOpenInOneWindowTitledWithTheRun)
{
    auto w = Open(FDitch->Dir());
    w->SetRunCaption("Run 1 D1 ditch drift only");
    // Counted with the graphs window itself already shown.
    const int before = VisibleTopLevelWindows();
    w->Form()->btnGraph->click();
    // six graph kinds for each of the three substances
    EXPECT_EQ(w->GraphsCreatedCnt(), 18);
    EXPECT_EQ(VisibleTopLevelWindows(), before + 1);
    // Every graph of one press goes into a single book window.
    ASSERT_EQ(w->GraphBooks().size(), 1);
    TfrmGraphBook* book = w->GraphBooks().first();
    EXPECT_EQ(book->windowTitle(), "Run 1 D1 ditch drift only - Graphs - FOCUS_KAVELO_6.6.4");
    ASSERT_EQ(book->GraphCount(), 18);
    const QList<TfrmGraph01*> graphs = w->GraphWindows();
    ASSERT_EQ(graphs.size(), 18);
    for (int i = 0; i < graphs.size(); ++i) {
        EXPECT_EQ(book->Graph(i), graphs[i]);
        // Pages are embedded in the book rather than standing as windows of their own.
        EXPECT_FALSE(graphs[i]->isWindow()) << i;
        // Each list entry's tooltip is the full title of the page at the same index.
        EXPECT_EQ(book->lstGraphs()->item(i)->toolTip(), graphs[i]->Title());
    }
    EXPECT_EQ(book->lstGraphs()->item(0)->text(), "Concentration in water PAR");
    EXPECT_EQ(book->lstGraphs()->item(17)->text(), "Distribution of mass MET2");
    // choosing a title in the list shows its chart
    EXPECT_EQ(book->CurrentGraph(), graphs[0]);
    // Selecting row 7 makes its page current and hides the one shown before, so only one page is
    // visible at a time.
    book->lstGraphs()->setCurrentRow(7);
    EXPECT_EQ(book->CurrentGraph(), graphs[7]);
    EXPECT_TRUE(graphs[7]->isVisible());
    EXPECT_FALSE(graphs[0]->isVisible());
    // Escape in a chart leaves its page in the window
    QTest::keyClick(graphs[7]->Chart1(), Qt::Key_Escape);
    EXPECT_TRUE(graphs[7]->isVisible());
    // each press its own window; the graphs window closes them with it
    w->Form()->btnGraph->click();
    EXPECT_EQ(VisibleTopLevelWindows(), before + 2);
    EXPECT_EQ(w->GraphBooks().size(), 2);
    // Destroying the graphs window also closes both books: the count falls from two above the
    // starting value to one below it, because the graphs window is gone too.
    w.reset();
    EXPECT_EQ(VisibleTopLevelWindows(), before - 1);
}

TEST_F(GraphsWindow, EachTickedSubstanceGetsAPageOfItsOwn)
{
    auto w = Open(FDitch->Dir());
    Ui::TfrmGraphsPredefinedKAVELO* f = w->Form();
    TickOnly(f, {f->cbMassBalSubWatLay});
    f->btnGraph->click();
    // One graph kind times three substances gives 3.
    EXPECT_EQ(w->GraphsCreatedCnt(), 3);
    const QList<TfrmGraph01*> windows = w->GraphWindows();
    ASSERT_EQ(windows.size(), 3);
    const QStringList names{"PAR", "MET1", "MET2"};
    // The page title ends with the year used, here the parent's percentile year.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(windows[i]->Title(), QStringLiteral("Mass balance in water layer %1 (year=1982)").arg(names[i]));
    const TfrmGraph01* first = windows[0];
    EXPECT_EQ(first->Chart1()->yAxis->label(), "Mass (g)");
    EXPECT_EQ(first->Chart1()->xAxis->label(), "Time (d)");
    ASSERT_EQ(first->SeriesCount(), 10);
    EXPECT_EQ(first->SeriesGraph(0)->name(), "Remaining");
    // Each of the ten mass-balance series has its own colour; the first is drawn with a 2-pixel
    // pen.
    EXPECT_EQ(first->SeriesGraph(0)->pen().color(), QColor(0xE3, 0x1A, 0x1C));
    EXPECT_EQ(first->SeriesGraph(0)->pen().width(), 2);
    EXPECT_EQ(first->SeriesGraph(9)->name(), "Downstream (-)");
    EXPECT_EQ(first->SeriesGraph(9)->pen().color(), QColor(0xFB, 0x9A, 0x99));
    // a second press counts its graphs from the start again, in a window 20 pixels on
    f->btnGraph->click();
    // GraphsCreatedCnt counts only the latest press, so it stays 3 rather than reaching 6.
    EXPECT_EQ(w->GraphsCreatedCnt(), 3);
    ASSERT_EQ(w->GraphBooks().size(), 2);
    // A second book opens 20 pixels right and down from the first, so neither hides the other.
    EXPECT_EQ(w->GraphBooks()[1]->pos() - w->GraphBooks()[0]->pos(), QPoint(20, 20));
}

TEST_F(GraphsWindow, TheGraphChoicesAreRememberedForTheNextRun)
{
    {
        // This window is destroyed at the end of the block, after its press, so the choices are
        // stored before the second window opens.
        auto w = Open(FDitch->Dir());
        Ui::TfrmGraphsPredefinedKAVELO* f = w->Form();
        TickOnly(f, {f->cbHydrology, f->cbMassBalSubSed});
        f->rbSpecificYear->setChecked(true);
        f->cbxSpecificYear->setCurrentText("1983");
        f->clbSubstances->item(1)->setCheckState(Qt::Unchecked);
        f->btnGraph->click();
    }
    // a run without the second metabolite: what is not there stays out
    QTemporaryDir dir;
    FDitch->CopyTo(dir.path());
    // Removing the second metabolite's concentration file leaves a run with two substances.
    QFile::remove(dir.filePath("1_ConcentrationsTgt_m2.csv"));
    auto w = Open(dir.path());
    Ui::TfrmGraphsPredefinedKAVELO* f = w->Form();
    QStringList ticked;
    for (QCheckBox* box : f->grpPredefinedGraphs->findChildren<QCheckBox*>())
        if (box->isChecked()) ticked << box->objectName();
    // Only the two graphs chosen before are ticked, not the defaults.
    EXPECT_EQ(ticked, QStringList({"cbMassBalSubSed", "cbHydrology"}));
    EXPECT_TRUE(f->rbSpecificYear->isChecked());
    EXPECT_EQ(f->cbxSpecificYear->currentText(), "1983");
    // MET1, unticked in the first window, comes back unticked; the missing MET2's stored choice
    // has nothing to apply to.
    ASSERT_EQ(f->clbSubstances->count(), 2);
    EXPECT_EQ(f->clbSubstances->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(f->clbSubstances->item(1)->checkState(), Qt::Unchecked);
}

TEST_F(GraphsWindow, TheLateralGraphsPlotTheEntriesOfTheRunsModel)
{
    // Each case sets a lateral entry route and lists the series names expected on the water-flow
    // page and on the parent's mass-flux page.
    const struct {
        const char* Description;
        TLateralEntryRoute Route;
        QStringList Flow, Flux;
    } cases[] = {
        {"drainage", TLateralEntryRoute::Drainage, {"Drainage"}, {"Drain"}},
        {"run-off and erosion", TLateralEntryRoute::RunOff, {"Run-off"}, {"Run-off", "Erosion"}},
        {"drift only shows every route", TLateralEntryRoute::DriftOnly, {"Drainage", "Run-off"}, {"Drain", "Run-off", "Erosion"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Description);
        auto w = Open(FDitch->Dir());
        // Set after opening and before the press, so it only changes what this press draws.
        w->SetLateralEntryRoute(c.Route);
        Ui::TfrmGraphsPredefinedKAVELO* f = w->Form();
        TickOnly(f, {f->cbLateralFluxes});
        for (int i = 1; i < f->clbSubstances->count(); ++i) f->clbSubstances->item(i)->setCheckState(Qt::Unchecked);
        f->btnGraph->click();
        const QList<TfrmGraph01*> graphs = w->GraphWindows();
        // Two pages: water flow first, then the parent's mass flux.
        ASSERT_EQ(graphs.size(), 2);
        const auto names = [](const TfrmGraph01* aGraph) {
            QStringList n;
            for (int i = 0; i < aGraph->SeriesCount(); ++i) n << aGraph->SeriesGraph(i)->name();
            return n;
        };
        EXPECT_EQ(names(graphs[0]), c.Flow);
        EXPECT_EQ(names(graphs[1]), c.Flux);
        EXPECT_EQ(graphs[0]->Chart1()->yAxis->label(), "Lateral water flow (m³.m⁻².h⁻¹)");
    }
}

TEST(LateralEntryRoute, IsTheRunsLateralEntryModel)
{
    EXPECT_EQ(LateralEntryRouteOfModel(2), TLateralEntryRoute::Drainage);
    EXPECT_EQ(LateralEntryRouteOfModel(3), TLateralEntryRoute::RunOff);
    EXPECT_EQ(LateralEntryRouteOfModel(4), TLateralEntryRoute::DriftOnly);
    // A missing model number, NullInteger, gives Unknown rather than one of the three routes.
    EXPECT_EQ(LateralEntryRouteOfModel(NullInteger), TLateralEntryRoute::Unknown);
}

TEST_F(GraphsWindow, TheConcentrationGraphDrawsTheRowsOfThePercentileYear)
{
    auto w = PressForTheParent(&Ui::TfrmGraphsPredefinedKAVELO::cbSubstanceConcentration);
    ASSERT_EQ(w->GraphWindows().size(), 1);
    TfrmGraph01* g = w->GraphWindows().first();
    EXPECT_EQ(g->Title(), "Concentration in water layer of target stretch PAR (year=1982)");
    EXPECT_EQ(g->Chart1()->yAxis->label(), QStringLiteral("Concentration (µg.L⁻¹)"));

    TRead_KAVELOCSVFiles reader;
    // Reads the parent's concentration file, substance index 0, directly, so the chart can be
    // checked against the raw rows.
    reader.EnsureReadFilesConcentrationsTgt(FDitch->Dir(), "1", 0, true);
    std::vector<double> dissolved, total;
    double firstDate = 0;
    for (const TConcentrationTgt& r : reader.GetConcentrationsTgt()) {
        int y, m, d;
        DecodeDate(r.Date, y, m, d);
        // Keeps only rows of 1982, the percentile year the chart is drawn for.
        if (y != 1982) continue;
        if (dissolved.empty()) firstDate = r.Date;
        dissolved.push_back(r.Con_diss);
        total.push_back(r.Con_total);
    }
    // One row per day of 1982 gives 365 rows.
    ASSERT_EQ(dissolved.size(), 365u);
    ASSERT_EQ(g->SeriesCount(), 2);
    EXPECT_EQ(g->SeriesGraph(0)->name(), "Dissolved");
    EXPECT_EQ(g->SeriesGraph(0)->pen().color(), QColor(0x00, 0x00, 0xFF));
    EXPECT_EQ(g->SeriesGraph(1)->name(), "Total");
    EXPECT_EQ(g->SeriesGraph(1)->pen().color(), QColor(0xA8, 0x54, 0x18));
    EXPECT_EQ(ChartValues(g->SeriesGraph(0)), dissolved);
    EXPECT_EQ(ChartValues(g->SeriesGraph(1)), total);
    // The first point's key is the date of the first 1982 row converted to a chart key.
    EXPECT_DOUBLE_EQ(g->SeriesGraph(0)->data()->constBegin()->key, DateTimeToChartKey(firstDate));
    // concentrations are positive: the axis starts at 0 and the dates run over the year
    EXPECT_EQ(g->LeftScale().Sign, TAxisSign::Positive);
    // All values are positive, so the axis lower bound is zero, within a tiny rounding margin.
    EXPECT_LT(g->Chart1()->yAxis->range().lower, 1e-12);
    EXPECT_GE(g->Chart1()->yAxis->range().lower, 0.0);
    EXPECT_DOUBLE_EQ(g->Chart1()->xAxis->range().lower, DateTimeToChartKey(EncodeDate(1982, 1, 1)));
    // Purely positive data gets no zero line.
    EXPECT_EQ(g->ZeroLine(false), nullptr);
}

TEST_F(GraphsWindow, TheSedimentGraphDrawsPorewaterOnTheRightAxis)
{
    // The sediment page uses the sediment percentile year, so that radio button is chosen.
    auto w =
        PressForTheParent(&Ui::TfrmGraphsPredefinedKAVELO::cbContentTargetLayer2, &Ui::TfrmGraphsPredefinedKAVELO::rbPercentileSediment);
    ASSERT_EQ(w->GraphWindows().size(), 1);
    TfrmGraph01* g = w->GraphWindows().first();
    EXPECT_EQ(g->Title(), "Content in target layer of sediment (0-5 cm), averaged over the target stretch PAR (year=1982)");
    ASSERT_EQ(g->SeriesCount(), 3);
    EXPECT_EQ(g->SeriesGraph(2)->name(), "Porewater");
    // Porewater is tied to the right axis and the other series to the left, because their units
    // differ.
    EXPECT_EQ(g->SeriesGraph(2)->valueAxis(), g->Chart1()->yAxis2);
    EXPECT_EQ(g->SeriesGraph(0)->valueAxis(), g->Chart1()->yAxis);
    // a content per kg on the left, the pore water's concentration per litre on the right
    EXPECT_EQ(g->Chart1()->yAxis->label(), QStringLiteral("Content (µg.kg⁻¹) DW or OM"));
    EXPECT_EQ(g->Chart1()->yAxis2->label(), QStringLiteral("Concentration in porewater (µg.L⁻¹)"));
    EXPECT_TRUE(g->Chart1()->yAxis2->tickLabels());
    // SeriesValues holds the series' own 365 daily values.
    EXPECT_EQ(g->SeriesValues(0).Values.size(), 365);
}

TEST_F(GraphsWindow, TheDistributionGraphStacksToTheTotal)
{
    auto w = PressForTheParent(&Ui::TfrmGraphsPredefinedKAVELO::cbDistributionSub);
    ASSERT_EQ(w->GraphWindows().size(), 1);
    TfrmGraph01* g = w->GraphWindows().first();
    ASSERT_EQ(g->SeriesCount(), 5);
    EXPECT_EQ(g->SeriesGraph(0)->name(), "Mass sorbed in sediment");
    EXPECT_EQ(g->SeriesGraph(4)->name(), "Mass in liquid phase in water layer");

    TRead_KAVELOCSVFiles reader;
    // Reads the parent's distribution file directly to rebuild the expected stacked totals.
    reader.EnsureReadFilesDistribution(FDitch->Dir(), "1", 0);
    std::vector<double> totals;
    for (const TDistribution& r : reader.GetDistribution()) {
        int y, m, d;
        DecodeDate(r.Date, y, m, d);
        // The top band must reach the sum of the five compartments for each 1982 row.
        if (y == 1982) totals.push_back(r.Sedim_sorbed + r.Sedim_porew + r.Macrophytes + r.Susp_solids + r.Water_diss);
    }
    const std::vector<double> top = ChartValues(g->SeriesGraph(4));
    ASSERT_EQ(top.size(), totals.size());
    // The tolerance is 1e-12 relative to the total, with a floor of 1e-12 absolute for totals
    // below 1, since summing in another order can differ in the last bits.
    for (size_t i = 0; i < top.size(); ++i) EXPECT_NEAR(top[i], totals[i], 1e-12 * std::max(1.0, totals[i])) << i;
    // The bottom band fills down to the axis, and each higher band fills down to the one below it,
    // which makes the bands stack.
    EXPECT_EQ(g->SeriesGraph(0)->channelFillGraph(), nullptr);
    for (int i = 0; i < 5; ++i) {
        // Bands are drawn by their fill alone, with no outline.
        EXPECT_EQ(g->SeriesGraph(i)->pen().style(), Qt::NoPen);
        EXPECT_NE(g->SeriesGraph(i)->brush().style(), Qt::NoBrush);
        if (i > 0) {
            EXPECT_EQ(g->SeriesGraph(i)->channelFillGraph(), g->SeriesGraph(i - 1));
        }
    }
    EXPECT_EQ(g->SeriesGraph(0)->brush().color(), QColor(0xB6, 0x66, 0x08));
    // the series keep their own values for the tooltip and the export
    EXPECT_NE(std::vector<double>(g->SeriesValues(4).Values.begin(), g->SeriesValues(4).Values.end()), top);
}

TEST_F(GraphsWindow, AllYearsDrawsEveryRow)
{
    // All years instead of a percentile year; the titles then read "All years".
    auto w = PressForTheParent(&Ui::TfrmGraphsPredefinedKAVELO::cbLateralFluxes, &Ui::TfrmGraphsPredefinedKAVELO::rbAllYears);
    const QList<TfrmGraph01*> windows = w->GraphWindows();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0]->Title(), "Lateral water flow (year=All years)");
    EXPECT_EQ(windows[1]->Title(), "Lateral mass flux of PAR (year=All years)");
    EXPECT_EQ(windows[0]->Chart1()->yAxis->label(), QStringLiteral("Lateral water flow (m³.m⁻².h⁻¹)"));
    EXPECT_EQ(windows[1]->SeriesGraph(0)->name(), "Drain");
    // With all years every lateral-flux row becomes a value, so the count equals the number of
    // rows the reader holds.
    EXPECT_EQ(windows[0]->SeriesValues(0).Values.size(), static_cast<int>(w->Reader().GetLateralFluxes().size()));
}

TEST_F(GraphsWindow, AnAllZeroSeriesKeepsAReadableAxisWithAZeroLine)
{
    // a drift-only ditch has no drainage: every lateral flow is 0
    auto w = PressForTheParent(&Ui::TfrmGraphsPredefinedKAVELO::cbLateralFluxes);
    ASSERT_EQ(w->GraphWindows().size(), 2);
    TfrmGraph01* g = w->GraphWindows().first();
    // Replotted so the tick labels are computed for the final range.
    g->Chart1()->replot();
    EXPECT_EQ(g->LeftScale().Sign, TAxisSign::Mixed);
    const QCPRange range = g->Chart1()->yAxis->range();
    // An all-zero series gets the range -1 to 1 instead of a collapsed axis, and it counts as
    // mixed in sign.
    EXPECT_DOUBLE_EQ(range.lower, -1);
    EXPECT_DOUBLE_EQ(range.upper, 1);
    QCPGraph* zero = g->ZeroLine(false);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->name(), "Y=0 dashed line");
    EXPECT_EQ(zero->pen().style(), Qt::DashLine);
    // The dashed zero line is made of two points and is kept out of the legend.
    EXPECT_EQ(zero->data()->size(), 2);
    EXPECT_EQ(g->Chart1()->legend->itemWithPlottable(zero), nullptr);
    const QVector<QString> labels = g->Chart1()->yAxis->tickVectorLabels();
    EXPECT_GE(labels.size(), 3);
    // plain numbers, not "1.0 x10 E+0"
    EXPECT_TRUE(labels.contains("0.0") || labels.contains("0")) << labels.join(' ').toStdString();
    EXPECT_TRUE(labels.contains("1.0") || labels.contains("1")) << labels.join(' ').toStdString();
}

TEST_F(GraphsWindow, AYearOutsideTheSimulationSaysSoAndOpensNoWindow)
{
    auto w = Open(FDitch->Dir());
    Ui::TfrmGraphsPredefinedKAVELO* f = w->Form();
    f->rbSpecificYear->setChecked(true);
    // 1990 is in the year list, but the output only runs to 1983.
    f->cbxSpecificYear->setCurrentText("1990");
    FDialogs.Expect("error", "No results in the year 1990: the output of this run covers 1980 to 1983.");
    f->btnGraph->click();
    EXPECT_TRUE(w->GraphWindows().isEmpty());
    // The busy cursor is restored and the button stays usable even though the press ended in an
    // error.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f->btnGraph->isEnabled());
}

TEST_F(GraphsWindow, AFailureStopsTheRestOfThePressAndKeepsTheWindowsShown)
{
    const QString dir = Copy();
    auto w = Open(dir);
    Ui::TfrmGraphsPredefinedKAVELO* f = w->Form();
    // Removed after the window opened, so opening saw a complete run and only the press meets the
    // missing file.
    QFile::remove(dir + "/1_MassBalanceSediment_m2.csv");
    TickOnly(f, {f->cbMassBalSubSed, f->cbDistributionSub});
    // The error message has to name the missing file.
    FDialogs.Expect("error", "1_MassBalanceSediment_m2.csv");
    f->btnGraph->click();
    const QList<TfrmGraph01*> windows = w->GraphWindows();
    // Graphs are built kind by kind and substance by substance. The sediment mass balances of PAR
    // and MET1 are drawn, MET2 fails, and nothing after it is drawn, so no distribution pages
    // appear.
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[1]->Title(), "Mass balance in sediment MET1 (year=1982)");
    // The cursor is restored after the failure, too.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(GraphsWindow, EachFileIsReadOnceWhileTheWindowLives)
{
    const QString dir = Copy();
    auto w = Open(dir);
    Ui::TfrmGraphsPredefinedKAVELO* f = w->Form();
    TickOnly(f, {f->cbSubstanceConcentration, f->cbContentTargetLayer1});
    f->btnGraph->click();
    ASSERT_EQ(w->GraphWindows().size(), 6);
    // The three concentration files' rows are held together, 1097 for each substance.
    EXPECT_EQ(w->Reader().GetConcentrationsTgt().size(), 3 * 1097u);
    // gone from the disk, the files are still drawn from what was read
    for (const char* name : {"1_ConcentrationsTgt_p.csv", "1_ConcentrationsTgt_m1.csv", "1_ConcentrationsTgt_m2.csv"})
        ASSERT_TRUE(QFile::remove(dir + "/" + QString::fromLatin1(name)));
    // The second press draws from the rows already held; the count does not double, so nothing was
    // read again.
    f->btnGraph->click();
    EXPECT_EQ(w->GraphWindows().size(), 12);
    EXPECT_EQ(w->Reader().GetConcentrationsTgt().size(), 3 * 1097u);
}

TEST_F(GraphsWindow, TheWaterDepthAxisStartsAtTheDepthOfTheKindOfWaterBody)
{
    // depths from 1.0 m to 1.5 m
    const QString dir = Copy();
    {
        QFile file(dir + "/1_Hydrology.csv");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QTextStream out(&file);
        // Writes a hydrology file with two header lines and CRLF line endings, one row per day of
        // 1982.
        out << "* Hydrology\r\nTIME,DATE,WATER_DEPTH,DISCHARGE\r\n";
        // Depth rises by 1/730 m a day: day 0 is 1.0 m and day 364 is about 1.4986 m, which the
        // check for an upper bound above 1.49 relies on.
        for (int day = 0; day < 365; ++day)
            out << day << ".0," << DateTimeToQDateTime(EncodeDate(1982, 1, 1) + day).toString("dd-MMM-yyyy") << "," << 1.0 + day / 730.0
                << ",39\r\n";
    }
    // The depth axis starts at 1.0 m for a pond and at 0.3 m for a stream or a ditch, whatever the
    // data is; the discharge axis, with a constant 39, still starts at 0.
    for (const auto& [type, lower] : {std::pair{htPond, 1.0}, std::pair{htStream, 0.3}, std::pair{htDitch, 0.3}}) {
        auto w = Open(dir, true, type);
        Ui::TfrmGraphsPredefinedKAVELO* f = w->Form();
        TickOnly(f, {f->cbHydrology});
        f->btnGraph->click();
        const QList<TfrmGraph01*> windows = w->GraphWindows();
        ASSERT_EQ(windows.size(), 2);
        EXPECT_EQ(windows[0]->Title(), "Water depth (no substance)");
        EXPECT_EQ(windows[1]->Title(), "Discharge (no substance)");
        EXPECT_EQ(windows[0]->SeriesGraph(0)->pen().color(), QColor(0xFF, 0, 0));
        EXPECT_DOUBLE_EQ(windows[0]->Chart1()->yAxis->range().lower, lower) << type;
        EXPECT_GT(windows[0]->Chart1()->yAxis->range().upper, 1.49);
        EXPECT_DOUBLE_EQ(windows[1]->Chart1()->yAxis->range().lower, 0) << "discharge keeps its axis";
    }
}

}  // namespace

namespace {

// The fixture is visible here because both blocks reopen the same unnamed namespace of this file.
TEST_F(GraphsWindow, APressBuildsItsGraphsWithoutRunningTheEventLoopInBetween)
{
    auto w = Open(FDitch->Dir());
    Ui::TfrmGraphsPredefinedKAVELO* f = w->Form();
    TickOnly(f, {f->cbSubstanceConcentration, f->cbMassBalSubWatLay, f->cbHydrology});
    // what waits in the queue, such as a second press or a close, comes after the press
    bool delivered = false;
    // Queued before the press; if the press ran the event loop, the lambda would run during it and
    // set delivered.
    QMetaObject::invokeMethod(
        w.get(), [&delivered] { delivered = true; }, Qt::QueuedConnection);
    f->btnGraph->click();
    EXPECT_FALSE(delivered);
    // Three concentration pages, three water-layer mass balances and two hydrology pages, all in
    // one book.
    EXPECT_EQ(w->GraphsCreatedCnt(), 3 + 3 + 2);
    ASSERT_EQ(w->GraphBooks().size(), 1);
    EXPECT_EQ(w->GraphBooks().first()->GraphCount(), 8);
    EXPECT_TRUE(f->btnGraph->isEnabled());
    // Only an explicit delivery of posted events runs the queued call.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(delivered);
}

TEST_F(GraphsWindow, TheGraphWindowOpensWhereTheLastOneWasLeft)
{
    auto w = Open(FDitch->Dir());
    Ui::TfrmGraphsPredefinedKAVELO* f = w->Form();
    TickOnly(f, {f->cbHydrology});
    f->btnGraph->click();
    ASSERT_EQ(w->GraphBooks().size(), 1);
    TfrmGraphBook* first = w->GraphBooks().first();
    // The first book has no stored place to open at.
    EXPECT_FALSE(first->OpenedAtStoredPlace());
    // Moves the book and shrinks it by 60 by 40 pixels, so a restored place is easy to tell from
    // the default one.
    const QRect left(QPoint(40, 30), first->size() - QSize(60, 40));
    first->setGeometry(left);
    first->close();
    // The book is deleted through a deferred delete after close; delivering those events lets the
    // window drop it from GraphBooks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w->GraphBooks().isEmpty());

    // the next run's graphs too: the place belongs to the kind of window
    auto next = Open(FDitch->Dir());
    next->Form()->btnGraph->click();
    ASSERT_EQ(next->GraphBooks().size(), 1);
    TfrmGraphBook* book = next->GraphBooks().first();
    // A book from a new graphs window opens at the stored place with the same geometry.
    EXPECT_TRUE(book->OpenedAtStoredPlace());
    EXPECT_EQ(book->geometry(), left);
    // a further press while that one is open lies a little beside it
    next->Form()->btnGraph->click();
    ASSERT_EQ(next->GraphBooks().size(), 2);
    // A second press while that book is open puts the new book 20 pixels right and down of it.
    EXPECT_EQ(next->GraphBooks()[1]->geometry(), left.translated(20, 20));
}

}  // namespace
