// The "Multiple run options" dialog over the stored run options.
#include "AppTestSupport.h"
#include "CaseName.h"
#include "TApplicationSettings.h"
#include "TRegistryKey.h"
#include "TfrmExecuteOptions.h"
#include "ui_TfrmExecuteOptions.h"

#include <QTest>

namespace {

class ExecuteOptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ini file is written beside the "bin/kavelo" path given to CreateSingleton.
        WriteText(FDir.filePath("bin/kavelo.ini"), "[Database]\nDatabaseName=kavelo.fdb\nPath=/data/db\n");
        FSettings = &TApplicationSettings::CreateSingleton(FDir.filePath("bin/kavelo"));
        FSettings->CheckAndCreateHKCURegistry();
        FForm = std::make_unique<TfrmExecuteOptions>();
        // The fixture offers 3 cores, so the list holds 1 to 3 and error texts name that range.
        FForm->SetMaxNrOfCores(3);
    }
    void TearDown() override
    {
        // The form is destroyed first, then the scripted dialogs are checked, then the settings
        // singleton is destroyed.
        FForm.reset();
        FDialogs.Verify();
        TApplicationSettings::DestroySingleton();
    }
    void Store(bool aExecute, int aOutput, int aWindow, int aCores)
    {
        FSettings->HKCUSetBool("DoExecute", aExecute);
        FSettings->HKCUSetInt("OutputOption", aOutput);
        // Stored reads the same key names back, spelling included.
        FSettings->HKCUSetInt("WindowStyelOption", aWindow);
        FSettings->HKCUSetInt("NrOfCoresOption", aCores);
    }
    // execute, output, window, cores as stored
    std::tuple<bool, int, int, int> Stored() const
    {
        // The tuple order matches Store's parameters: execute, output, window, cores.
        return {FSettings->HKCUGetBool("DoExecute"), FSettings->HKCUGetInt("OutputOption"), FSettings->HKCUGetInt("WindowStyelOption"),
                FSettings->HKCUGetInt("NrOfCoresOption")};
    }
    // The checked radio buttons by name, and the core choice.
    QStringList Shown() const
    {
        QStringList shown;
        for (const QRadioButton* b : FForm->findChildren<QRadioButton*>())
            // where the model runs has a test of its own
            if (b->isChecked() && b->parentWidget() != FForm->Form()->grpWhere) shown << b->objectName();
        // The names are sorted so the order of findChildren does not matter. The core text is
        // appended after the sort, so it is always last.
        shown.sort();
        return shown << FForm->Form()->cbxNrOfCores->currentText();
    }
    void Click(QAbstractButton* aButton) { QTest::mouseClick(aButton, Qt::LeftButton); }

    // Declared first, the sandbox is built before the other members and destroyed after them.
    TSettingsSandbox FSandbox;
    TScriptedDialogs FDialogs;
    TScopedDialogs FScoped{FDialogs};
    QTemporaryDir FDir;
    TApplicationSettings* FSettings = nullptr;
    std::unique_ptr<TfrmExecuteOptions> FForm;
};

struct ShownCase {
    const char* name;
    bool execute;
    int output, window, cores;
    QStringList shown;
};

class ExecuteOptionsShown : public ExecuteOptionsDialogTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(ExecuteOptionsShown, TheStoredChoicesAreShown)
{
    const ShownCase& c = GetParam();
    Store(c.execute, c.output, c.window, c.cores);
    // Each show reads the stored values again, so what is shown follows the latest Store.
    FForm->show();
    EXPECT_EQ(Shown(), c.shown);
}

// Output 1, 2 and 3 are selected, all and no graphs. Window 0, 1 and 2 are hidden, minimised and
// normal. A core count outside 1 to 3 leaves the choice empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExecuteOptionsShown,
    ::testing::Values(
        ShownCase{"selected graphs, minimised, two cores", true, 1, 1, 2, {"rbExecute", "rbMinimized", "rbOutputSelectedGraphs", "2"}},
        ShownCase{"all graphs, normal, three cores", true, 2, 2, 3, {"rbExecute", "rbNormal", "rbOutputAllGraphs", "3"}},
        ShownCase{"input files only, no graphs, hidden", false, 3, 0, 1, {"rbGenerateOnly", "rbHidden", "rbOutputNoGraphs", "1"}},
        ShownCase{
            "unknown values read as the first output and hidden", true, 7, 9, 1, {"rbExecute", "rbHidden", "rbOutputSelectedGraphs", "1"}},
        ShownCase{"more cores than offered selects none", true, 1, 2, 8, {"rbExecute", "rbNormal", "rbOutputSelectedGraphs", ""}},
        ShownCase{"no cores selects none", true, 1, 2, 0, {"rbExecute", "rbNormal", "rbOutputSelectedGraphs", ""}}),
    [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.name); });

TEST_F(ExecuteOptionsDialogTest, ShowsItsCaptionsAndOffersTheCoresItIsGiven)
{
    const Ui::TfrmExecuteOptions& ui = *FForm->Form();
    EXPECT_EQ(FForm->windowTitle(), "Multiple run options");
    EXPECT_EQ(ui.grpOutputOptions->title(), " Output options ");
    EXPECT_EQ(ui.grpExecutionOptions->title(), " Execution options ");
    EXPECT_EQ(ui.lblRemovedFiles->text(), "(existing input and output files will be removed!)");
    EXPECT_EQ(ui.grpWindowType->title(), " Window type for model execution ");
    EXPECT_EQ(ui.grpMultiCore->title(), " Multi core options ");
    EXPECT_EQ(ui.lblNrOfCores->text(), "Number of cores:");
    EXPECT_EQ(ui.btnOK->text(), "OK");
    EXPECT_EQ(ui.btnCancel->text(), "Cancel");
    const auto items = [&] {
        QStringList texts;
        for (int i = 0; i < ui.cbxNrOfCores->count(); ++i) texts << ui.cbxNrOfCores->itemText(i);
        return texts;
    };
    // The offered counts run from 1 up to the 3 given to SetMaxNrOfCores.
    EXPECT_EQ(items(), (QStringList{"1", "2", "3"}));
    // why not every core by default is said beside the choice and over it
    EXPECT_EQ(ui.lblCoresAdvice->text(),
              "This computer has 3 cores. Using 2 leaves one free, so the computer stays responsive while the model runs; all 3 "
              "finish a large calculation sooner.");
    EXPECT_EQ(ui.cbxNrOfCores->toolTip(), ui.lblCoresAdvice->text());
    // 0 is treated like one core: only "1" is offered.
    FForm->SetMaxNrOfCores(0);  // a single-core machine
    EXPECT_EQ(items(), QStringList{"1"});
    EXPECT_EQ(ui.lblCoresAdvice->text(), "This computer has one core: the model runs on it.");
}

TEST_F(ExecuteOptionsDialogTest, WithoutAStoredCountItSelectsOneCoreLessThanTheMachineHas)
{
    // With no stored count and 4 cores, 3 is selected, one fewer than the machine has.
    TRegistryKey(TRegistryRoot::CurrentUser, TApplicationSettings::KaveloKey).DeleteValue("NrOfCoresOption");
    FForm->SetMaxNrOfCores(4);
    FForm->show();
    EXPECT_EQ(FForm->Form()->cbxNrOfCores->currentText(), "3");
    EXPECT_EQ(FForm->Form()->cbxNrOfCores->count(), 4);
}

TEST_F(ExecuteOptionsDialogTest, GenerateOnlyDisablesTheWindowTypeAndTheCores)
{
    Store(true, 1, 2, 2);
    FForm->show();
    const Ui::TfrmExecuteOptions& ui = *FForm->Form();
    // In the expected lists, the sixth control, rbOutputNoGraphs, stays enabled under generate
    // only.
    const auto enabled = [&] {
        return QList<bool>{ui.rbHidden->isEnabled(),     ui.rbMinimized->isEnabled(),  ui.rbNormal->isEnabled(),
                           ui.cbxNrOfCores->isEnabled(), ui.lblNrOfCores->isEnabled(), ui.rbOutputNoGraphs->isEnabled()};
    };
    EXPECT_EQ(enabled(), QList<bool>(6, true));
    Click(ui.rbGenerateOnly);
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false, false, false, true}));
    Click(ui.rbExecute);
    EXPECT_EQ(enabled(), QList<bool>(6, true));
    // shown again with input files only stored
    FForm->hide();
    // Showing again reads "input files only" from the store and disables the core choice.
    Store(false, 1, 2, 2);
    FForm->show();
    EXPECT_FALSE(ui.cbxNrOfCores->isEnabled());
}

TEST_F(ExecuteOptionsDialogTest, OKStoresTheChoicesAndCancelStoresNothing)
{
    Store(true, 1, 2, 2);
    const Ui::TfrmExecuteOptions& ui = *FForm->Form();
    FForm->show();
    Click(ui.rbOutputNoGraphs);
    Click(ui.rbHidden);
    // Index 2 is "3", so the cancelled choices differ from all stored ones.
    ui.cbxNrOfCores->setCurrentIndex(2);
    Click(ui.btnCancel);
    EXPECT_FALSE(FForm->isVisible());
    EXPECT_EQ(FForm->result(), QDialog::Rejected);
    // Cancel leaves all four stored values as they were.
    EXPECT_EQ(Stored(), std::make_tuple(true, 1, 2, 2));

    // shown again: the stored choices, not the cancelled ones
    FForm->show();
    EXPECT_EQ(Shown(), (QStringList{"rbExecute", "rbNormal", "rbOutputSelectedGraphs", "2"}));
    Click(ui.rbOutputAllGraphs);
    Click(ui.rbMinimized);
    ui.cbxNrOfCores->setCurrentIndex(2);
    Click(ui.btnOK);
    EXPECT_FALSE(FForm->isVisible());
    EXPECT_EQ(FForm->result(), QDialog::Accepted);
    // All graphs is 2, minimised is 1, and index 2 gives 3 cores.
    EXPECT_EQ(Stored(), std::make_tuple(true, 2, 1, 3));
    const TCalculationOptions options = FForm->Options();
    EXPECT_TRUE(options.Execute);
    EXPECT_EQ(options.WindowMode, TWindowMode::wmSHOWMINIMIZED);
    EXPECT_EQ(options.Cores, 3);
    EXPECT_EQ(options.OutputOption, TOutputOption::AllGraphs);

    FForm->show();
    Click(ui.rbGenerateOnly);
    Click(ui.btnOK);
    // Only the execute flag changes; the other stored choices come from the previous OK.
    EXPECT_EQ(Stored(), std::make_tuple(false, 2, 1, 3));
    EXPECT_FALSE(FForm->GetDoExecute());
    EXPECT_FALSE(FForm->Options().Execute);
}

TEST_F(ExecuteOptionsDialogTest, OKToExecuteWithoutACoreCountIsRefused)
{
    // 8 is not among the offered 1 to 3, so no core is selected and GetNrOfCores answers 0.
    Store(true, 1, 2, 8);  // chosen on a larger machine
    const Ui::TfrmExecuteOptions& ui = *FForm->Form();
    FForm->show();
    EXPECT_EQ(FForm->GetNrOfCores(), 0);
    FDialogs.Expect("error", "Choose the number of cores to run the model on (1 to 3).");
    Click(ui.btnOK);
    EXPECT_TRUE(FDialogs.AllShown());
    // The refused OK leaves the dialog open and stores nothing.
    EXPECT_TRUE(FForm->isVisible());
    EXPECT_EQ(Stored(), std::make_tuple(true, 1, 2, 8));

    // input files only need no cores: the stored count stays for the larger machine
    Click(ui.rbGenerateOnly);
    Click(ui.btnOK);
    EXPECT_FALSE(FForm->isVisible());
    EXPECT_EQ(FForm->result(), QDialog::Accepted);
    // Generate only is accepted and stores false, while the count of 8 stays stored.
    EXPECT_EQ(Stored(), std::make_tuple(false, 1, 2, 8));

    FForm->show();
    Click(ui.rbExecute);
    // Index 1 is "2", so 2 replaces the stored 8.
    ui.cbxNrOfCores->setCurrentIndex(1);
    Click(ui.btnOK);
    EXPECT_EQ(FForm->result(), QDialog::Accepted);
    EXPECT_EQ(Stored(), std::make_tuple(true, 1, 2, 2));
}

TEST_F(ExecuteOptionsDialogTest, WhereTheModelRunsIsShownChosenCheckedAndStored)
{
    Store(true, 1, 2, 2);
    const Ui::TfrmExecuteOptions& ui = *FForm->Form();
    FForm->show();
    EXPECT_EQ(ui.grpWhere->title(), " Where the model runs ");
    EXPECT_EQ(ui.rbThisComputer->text(), "This computer");
    EXPECT_EQ(ui.rbSlurmCluster->text(), "Slurm cluster");
    // settings of an earlier version: this computer with its cores
    EXPECT_TRUE(ui.rbThisComputer->isChecked());
    const auto enabled = [&] {
        return QList<bool>{ui.edtPartition->isEnabled(), ui.spnMaxTasks->isEnabled(), ui.edtSbatchOptions->isEnabled(),
                           ui.cbxNrOfCores->isEnabled(), ui.rbHidden->isEnabled()};
    };
    // On this computer the Slurm fields are off and the cores and window type are on; choosing the
    // cluster swaps them.
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false, true, true}));
    Click(ui.rbSlurmCluster);
    EXPECT_EQ(enabled(), (QList<bool>{true, true, true, false, false}));
    QTest::keyClicks(ui.edtPartition, "short");
    ui.spnMaxTasks->setValue(40);
    // The quoted part holds a blank and must stay one argument.
    QTest::keyClicks(ui.edtSbatchOptions, R"(--time=02:00:00 "--comment=two words")");
    Click(ui.btnOK);
    EXPECT_EQ(FForm->result(), QDialog::Accepted);
    // The quotes are removed and the text is split into two arguments.
    const QStringList arguments{"--time=02:00:00", "--comment=two words"};
    const TExecuteOptions stored = TExecuteOptions::Load(*FSettings, 3);
    EXPECT_EQ(stored.Where, TRunPlace::SlurmCluster);
    EXPECT_EQ(stored.Slurm.Partition, "short");
    EXPECT_EQ(stored.Slurm.MaxTasks, 40);
    EXPECT_EQ(stored.Slurm.ExtraArguments, arguments);
    const TCalculationOptions options = FForm->Options();
    EXPECT_EQ(options.Where, TRunPlace::SlurmCluster);
    EXPECT_EQ(options.Slurm.ExtraArguments, arguments);

    // shown again: an argument with a blank keeps its quotes; the cores are not asked for on the cluster
    FSettings->HKCUSetInt("NrOfCoresOption", 8);
    FForm->show();
    EXPECT_TRUE(ui.rbSlurmCluster->isChecked());
    EXPECT_EQ(ui.edtSbatchOptions->text(), R"(--time=02:00:00 "--comment=two words")");
    // an option the calculation sets itself is refused and nothing is stored
    ui.edtSbatchOptions->setText("--array=1-3");
    FDialogs.Expect("error", "The sbatch option \"--array=1-3\" is set by the calculation itself and cannot be given.");
    // The refused option leaves the dialog open and the earlier arguments stored.
    Click(ui.btnOK);
    EXPECT_TRUE(FDialogs.AllShown());
    EXPECT_TRUE(FForm->isVisible());
    EXPECT_EQ(TExecuteOptions::Load(*FSettings, 3).Slurm.ExtraArguments, arguments);

    // the cluster needs no core count of this machine: the stored one stays
    ui.edtSbatchOptions->setText("--mem=2G");
    Click(ui.btnOK);
    EXPECT_EQ(FForm->result(), QDialog::Accepted);
    EXPECT_EQ(TExecuteOptions::Load(*FSettings, 3).Slurm.ExtraArguments, QStringList{"--mem=2G"});
    // The cluster run does not overwrite the stored core count.
    EXPECT_EQ(FSettings->HKCUGetInt("NrOfCoresOption"), 8);

    // only input files: nothing runs anywhere
    FForm->show();
    Click(ui.rbGenerateOnly);
    // Generate only disables the whole choice of where the model runs.
    EXPECT_FALSE(ui.grpWhere->isEnabled());
    Click(ui.btnCancel);
}

}  // namespace
