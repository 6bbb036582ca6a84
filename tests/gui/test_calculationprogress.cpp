// The progress of a real calculation of the example project, with the fake model.
#include "WriterFixture.h"

#include "CalculationRun.h"
#include "SpecialEnvUtils.h"
#include "TCalculation.h"
#include "TCalculationProgress.h"
#include "TModel.h"
#include "TRunFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace writertest;

namespace {

// Every TCalculation in this file is made for this one project id; the tests below calculate runs
// 1 to 6 of it.
constexpr int kProject = 3;

// The states of this process's child processes as /proc tells them, one letter each ("T": stopped).
QString ChildStates()
{
    QString states;
    // Compared as text with the field after the state in each stat line, which is the parent's
    // pid.
    const QString self = QString::number(QCoreApplication::applicationPid());
    // Every directory of /proc is tried; entries without a readable stat file, or processes that
    // ended in the meantime, fail to open and are skipped.
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // "pid (name) state ppid ...": the name may hold blanks, what follows its ")" does not
        const QString text = QString::fromLatin1(stat.readAll());
        // For "1234 (my app) S 1000 ...", lastIndexOf finds the ")" before " S" and +2 skips ") ",
        // so after is ["S", "1000", ...]: after[0] is the state and after[1] the parent pid.
        const QStringList after = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        // Only direct children count, since a grandchild has another parent; the size check skips
        // a line with nothing after the state.
        if (after.size() > 1 && after[1] == self) states += after[0];
    }
    // There is one letter per child, so counting 'T' gives the number of stopped children.
    return states;
}

class CalculationProgressTest : public WriterTest {
public:
    void SetUp() override
    {
        // The link puts the fake model build where TModel::ModelProgramPath points, so the
        // calculations in these tests run it; the assert stops the test if the link cannot be
        // made, for example when that path already exists.
        WriterTest::SetUp();
        ASSERT_TRUE(QFile::link(QStringLiteral(KAVELO_FAKEMODEL), TModel::ModelProgramPath()));
    }
    QString RunFile(int aRunID, const char* aExtension) const
    {
        // Run 4 with "times" gives RunDir()/4.times.
        return RunDir() + QStringLiteral("/%1.%2").arg(aRunID).arg(QString::fromLatin1(aExtension));
    }
    // Reads the run's RUNRESULTS as GenRun loads it; the tests compare it with "Available" or with
    // an empty string for runs left without a result.
    static QString Stored(int aRunID) { return TCollectionGenerator::GenRun(aRunID, false)->Item(0)->RUNRESULTS(); }
    // All options stay at their defaults except the core count; with 2 the tests expect at most
    // two runs busy at once.
    static TCalculationOptions OnCores(int aCores)
    {
        TCalculationOptions options;
        options.Cores = aCores;
        return options;
    }

    // Declared before FProgress, so the variable is set before the widget exists and is still set
    // while it is destroyed; every fake model run in these tests sees it.
    TScopedEnvVariable FSummary{QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1")};
    TCalculationProgress FProgress;
};

TEST_F(CalculationProgressTest, TheBarCountsTheFinishedRunsUpToAll)
{
    // A widget with no calculation starts hidden; it is shown only by the explicit show() after
    // Attach.
    EXPECT_FALSE(FProgress.isVisible());
    TCalculation calculation(kProject);
    calculation.SetProgressCaption(QStringLiteral("Runs of project Example"));
    FProgress.Attach(&calculation);
    FProgress.show();
    EXPECT_TRUE(FProgress.isVisible());
    // Until the first Progress signal, the caption shows the preparing text and not the caption
    // set on the calculation.
    EXPECT_EQ(FProgress.CaptionLabel()->text(), TCalculationProgress::PreparingText());
    // Each list records the widget's text at every signal, so the checks after the run can see the
    // whole sequence.
    QStringList bar, busy, captions, lagging;
    // connected after Attach: the widget has shown the news when these run
    QObject::connect(&calculation, &TCalculation::Progress, [&](int aFinished, int aBusy, int aTotal) {
        bar << FProgress.Bar()->text();
        busy << FProgress.BusyLabel()->text();
        // the caption tells the same counts as the bar, never older ones
        const QString counts = QStringLiteral("%1 finished, %2 busy, %3 to do.").arg(aFinished).arg(aBusy).arg(aTotal - aFinished - aBusy);
        // For 1 finished and 2 busy of 4, the caption must contain "1 finished, 2 busy, 1 to do.";
        // a caption without it is kept, with the bar text, for the failure message.
        if (!FProgress.CaptionLabel()->text().contains(counts)) lagging << FProgress.CaptionLabel()->text() + " | " + bar.last();
    });
    QObject::connect(&calculation, &TCalculation::CaptionChanged, [&] { captions << FProgress.CaptionLabel()->text(); });

    // Registered before the calculation, since the message appears while CalculateToEnd is still
    // running.
    FDialogs.Expect("information", "Finished all 4 runs.");
    // Only runs 1, 2, 3 and 6 are given, so the bar's maximum is 4 and not the project's number of
    // runs.
    const TCalculationResult result = CalculateToEnd(calculation, {1, 2, 3, 6}, OnCores(2));
    EXPECT_FALSE(result.Cancelled);
    EXPECT_EQ(result.Statuses.values(), QList<QString>(4, QStringLiteral("Available")));
    ASSERT_FALSE(bar.isEmpty());
    EXPECT_EQ(bar.last(), "4 of 4 runs finished");
    EXPECT_EQ(FProgress.Bar()->value(), 4);
    EXPECT_EQ(FProgress.Bar()->maximum(), 4);
    EXPECT_TRUE(busy.contains("2 busy")) << busy.join(", ").toStdString();
    EXPECT_EQ(busy.last(), "0 busy");
    EXPECT_TRUE(lagging.isEmpty()) << lagging.join("\n").toStdString();
    // section(' ', 0, 0) takes the leading number, e.g. 3 from "3 of 4 runs finished"; the count
    // may repeat but never go down.
    for (qsizetype i = 1; i < bar.size(); ++i) EXPECT_LE(bar[i - 1].section(' ', 0, 0).toInt(), bar[i].section(' ', 0, 0).toInt()) << i;
    ASSERT_GE(captions.size(), 2);
    // While runs go, the caption adds the simulation state after " --> "; when all are done it
    // returns to the plain caption.
    EXPECT_TRUE(captions.first().startsWith("Runs of project Example --> Simulating: ")) << captions.first().toStdString();
    EXPECT_EQ(captions.last(), "Runs of project Example");

    // Detaching hides the widget and disables Cancel, since there is nothing left to stop.
    FProgress.Attach(nullptr);
    EXPECT_FALSE(FProgress.isVisible());
    EXPECT_FALSE(FProgress.CancelButton()->isEnabled());
}

TEST_F(CalculationProgressTest, CancelEndsTheRunningModelsAndStartsNoOther)
{
    // Every fake run takes 60 s except run 1, which takes 10 ms, so run 1 ends by itself while
    // runs 2 and 3 are still busy when Cancel is clicked.
    TScopedEnvVariable slow(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("60000"));
    TScopedEnvVariable quick(QStringLiteral("KAVELO_FAKE_MS_1"), QStringLiteral("10"));
    TCalculation calculation(kProject);
    FProgress.Attach(&calculation);
    FProgress.show();
    // Progress keeps firing after the cancel; the flag makes sure the clicks happen only once.
    bool clicked = false;
    QObject::connect(&calculation, &TCalculation::Progress, [&](int aFinished, int aBusy, int) {
        // run 1 has ended by itself and two slow ones run: the user cancels
        if (aFinished == 1 && aBusy == 2 && !clicked) {
            clicked = true;
            // under the question the models stand still; the first answer lets them go on
            FDialogs.ExpectWhile("question", "Stop the calculation? Finished runs keep their results.", QStringLiteral("No"), [] {
                EXPECT_TRUE(QTest::qWaitFor([] { return ChildStates().count(QLatin1Char('T')) == 2; }, 5000)) << ChildStates().toStdString();
            });
            QTest::mouseClick(FProgress.CancelButton(), Qt::LeftButton);
            // After No, the children run on, no cancel is recorded and the button stays enabled
            // for a second try.
            EXPECT_TRUE(QTest::qWaitFor([] { return !ChildStates().contains(QLatin1Char('T')); }, 5000)) << ChildStates().toStdString();
            EXPECT_FALSE(calculation.CancelRequested());
            EXPECT_TRUE(FProgress.CancelButton()->isEnabled());
            // The second click is answered Yes and followed by the summary: runs 2 and 3 stopped,
            // 4 to 6 never started, run 1 finished.
            FDialogs.Expect("question", "Stop the calculation?", QStringLiteral("Yes"))
                .Expect("information",
                        "The calculation was cancelled. Stopped without a result: runs 2, 3. Not started, earlier results kept: runs 4, 5, 6. Kept with their status: run 1.");
            QTest::mouseClick(FProgress.CancelButton(), Qt::LeftButton);
            EXPECT_TRUE(calculation.CancelRequested());
            // Once the cancel is requested, the button is disabled so the question cannot be asked
            // again.
            EXPECT_FALSE(FProgress.CancelButton()->isEnabled());
        }
    });
    const TCalculationResult result = CalculateToEnd(calculation, {1, 2, 3, 4, 5, 6}, OnCores(2));
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_TRUE(calculation.CancelRequested());
    EXPECT_EQ(Stored(1), "Available");
    // what the stopped models wrote is gone with them: only their input files are left
    for (int run : {2, 3}) {
        QStringList left;
        for (const QString& path : TRunFiles::RunFilesIn(RunDir(), run)) left << QFileInfo(path).fileName();
        left.sort();
        EXPECT_EQ(left, (QStringList{QStringLiteral("%1.outputs").arg(run), QStringLiteral("%1.sha256").arg(run), QStringLiteral("%1.txw").arg(run)})) << run;
    }
    // A .times file would show that the run was started; runs 4 to 6 must have none.
    for (int run : {4, 5, 6}) EXPECT_FALSE(QFileInfo::exists(RunFile(run, "times"))) << "run " << run << " was started";
    // Only run 1 reached "Available"; the stopped runs and the runs never started store nothing.
    for (int run = 2; run <= 6; ++run) EXPECT_EQ(Stored(run), "") << run;
    // The bar keeps the count it had when the cancel came.
    EXPECT_EQ(FProgress.Bar()->text(), "1 of 6 runs finished");
}

TEST_F(CalculationProgressTest, ACalculationThatIsGoneLeavesTheWidgetIdle)
{
    {
        TCalculation calculation(kProject);
        FProgress.Attach(&calculation);
        FProgress.show();
        EXPECT_TRUE(FProgress.CancelButton()->isEnabled());
    }
    // The widget notices the destruction by itself: its pointer is null, it is hidden and Cancel
    // is off.
    EXPECT_EQ(FProgress.Calculation(), nullptr);
    EXPECT_FALSE(FProgress.isVisible());
    EXPECT_FALSE(FProgress.CancelButton()->isEnabled());
    QTest::mouseClick(FProgress.CancelButton(), Qt::LeftButton);  // nothing to cancel, nothing breaks
}

}  // namespace
