/*
 * TExecuteOptions loads and saves the run options through the HKCU values of TApplicationSettings.
 * These cover whether to execute, the output option, the window style, the cores, where the model
 * runs, and the sbatch options. The fixture writes an ini file into a temporary folder, builds the
 * settings singleton over it and creates its HKCU values, inside a settings sandbox and scripted
 * dialogs. Load maps stored numbers onto the choices and limits the cores to the machine's count.
 * TSlurmOptions::Problem names the first argument or value that the job array cannot take.
 */
#include "AppTestSupport.h"
#include "TApplicationSettings.h"
#include "TExecuteOptions.h"
#include "TRegistryKey.h"

class ExecuteOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteText(FDir.filePath("bin/kavelo.ini"), "[Database]\nDatabaseName=kavelo.fdb\nPath=/data/db\n");
        FSettings = &TApplicationSettings::CreateSingleton(FDir.filePath("bin/kavelo"));
        // The HKCU values are created before any test reads or writes them.
        FSettings->CheckAndCreateHKCURegistry();
    }
    // The singleton is destroyed after each test, so the next SetUp creates its own.
    void TearDown() override { TApplicationSettings::DestroySingleton(); }

    // Members are built in declaration order, so FDialogs exists before FScoped takes it, and they
    // are destroyed in reverse.
    TSettingsSandbox FSandbox;
    TScriptedDialogs FDialogs;
    TScopedDialogs FScoped{FDialogs};
    QTemporaryDir FDir;
    // Points at the singleton, which TearDown destroys; the fixture does not own it.
    TApplicationSettings* FSettings = nullptr;
};

TEST_F(ExecuteOptionsTest, DefaultsAreExecuteSelectedOutputNormalWindowAndOneCoreLeftFree)
{
    const TExecuteOptions o = TExecuteOptions::Load(*FSettings, 8);
    EXPECT_TRUE(o.DoExecute);
    EXPECT_EQ(o.OutputOption, TOutputOption::SelectedPerRun);
    EXPECT_EQ(o.WindowStyle, TWindowMode::wmNORMAL);
    // With 8 cores one is left free: 8 - 1 = 7. With one core that single core is kept.
    EXPECT_EQ(o.NrOfCores, 7);
    EXPECT_EQ(TExecuteOptions::Load(*FSettings, 1).NrOfCores, 1) << "a single core is still used";
}

TEST_F(ExecuteOptionsTest, StoredValuesMapOntoTheChoices)
{
    struct Case {
        int output, window, cores;
        TOutputOption expectedOutput;
        TWindowMode expectedWindow;
        int expectedCores;
    };
    // Load is called with 7 cores. A stored count up to 7 is kept, while 8, above the machine's
    // count, and 0 both load as 0, not as the default. Output and window numbers outside the known
    // ones load as SelectedPerRun and wmHIDE.
    const Case cases[] = {
        {2, 1, 7, TOutputOption::AllGraphs, TWindowMode::wmSHOWMINIMIZED, 7},
        {3, 0, 3, TOutputOption::NoOutput, TWindowMode::wmHIDE, 3},
        {9, 5, 8, TOutputOption::SelectedPerRun, TWindowMode::wmHIDE, 0},  // unknown values; too many cores
        {0, -1, 0, TOutputOption::SelectedPerRun, TWindowMode::wmHIDE, 0},
    };
    for (const Case& c : cases) {
        FSettings->HKCUSetInt("OutputOption", c.output);
        FSettings->HKCUSetInt("WindowStyelOption", c.window);
        // These are the same keys Save writes, as checked below.
        FSettings->HKCUSetInt("NrOfCoresOption", c.cores);
        const TExecuteOptions o = TExecuteOptions::Load(*FSettings, 7);
        EXPECT_EQ(o.OutputOption, c.expectedOutput) << c.output;
        EXPECT_EQ(o.WindowStyle, c.expectedWindow) << c.window;
        EXPECT_EQ(o.NrOfCores, c.expectedCores) << c.cores;
    }
}

TEST_F(ExecuteOptionsTest, SaveWritesTheFourValuesBack)
{
    TExecuteOptions o;
    o.DoExecute = false;
    o.OutputOption = TOutputOption::NoOutput;
    o.WindowStyle = TWindowMode::wmHIDE;
    o.NrOfCores = 3;
    o.Save(*FSettings);
    EXPECT_FALSE(FSettings->HKCUGetBool("DoExecute"));
    EXPECT_EQ(FSettings->HKCUGetInt("OutputOption"), 3);
    EXPECT_EQ(FSettings->HKCUGetInt("WindowStyelOption"), 0);
    // NoOutput is stored as 3 and wmHIDE as 0, the same numbers Load maps back.
    EXPECT_EQ(FSettings->HKCUGetInt("NrOfCoresOption"), 3);
    const TExecuteOptions back = TExecuteOptions::Load(*FSettings, 7);
    EXPECT_EQ(back.DoExecute, o.DoExecute);
    EXPECT_EQ(back.NrOfCores, 3);
}

TEST(ExecuteOptions, EveryCoreIsOfferedAndTheDefaultLeavesOneFree)
{
    const struct {
        int machine;
        QStringList choices;
        int defaultCores;
    } cases[] = {
        {8, {"1", "2", "3", "4", "5", "6", "7", "8"}, 7},
        {2, {"1", "2"}, 1},
        {1, {"1"}, 1},
        {0, {"1"}, 1},  // a count the system could not tell
    };
    // The choices run from 1 to the machine's count and always include 1, even for a count of 0.
    // The default is one fewer than the count but at least 1.
    for (const auto& c : cases) {
        EXPECT_EQ(TExecuteOptions::CoreChoices(c.machine), c.choices) << c.machine;
        EXPECT_EQ(TExecuteOptions::MaxNrOfCores(c.machine), c.choices.size()) << c.machine;
        EXPECT_EQ(TExecuteOptions::DefaultNrOfCores(c.machine), c.defaultCores) << c.machine;
    }
}

TEST_F(ExecuteOptionsTest, WhereTheModelRunsIsStoredWithTheOtherRunOptions)
{
    // settings of an earlier version have no such values
    const TExecuteOptions before = TExecuteOptions::Load(*FSettings, 7);
    EXPECT_EQ(before.Where, TRunPlace::ThisComputer);
    EXPECT_EQ(before.Slurm.Partition, "");
    EXPECT_EQ(before.Slurm.MaxTasks, TSlurmOptions::kDefaultMaxTasks);
    // Missing values load as ThisComputer, an empty partition, the default task count and no extra
    // arguments.
    EXPECT_TRUE(before.Slurm.ExtraArguments.isEmpty());

    TExecuteOptions o;
    o.Where = TRunPlace::SlurmCluster;
    o.Slurm.Partition = "short";
    o.Slurm.MaxTasks = 40;
    o.Slurm.ExtraArguments = TSlurmOptions::SplitArguments(R"(--time=02:00:00 "--comment=two words" --mem=2G)");
    // Splitting is at blanks, and a double-quoted part stays one argument with its quotes removed.
    ASSERT_EQ(o.Slurm.ExtraArguments, (QStringList{"--time=02:00:00", "--comment=two words", "--mem=2G"}));
    // An entry holding quotes, a comma and brackets checks that saving and loading keep each list
    // entry as it is.
    o.Slurm.ExtraArguments << R"(--comment="quoted", [bracketed])";
    o.Save(*FSettings);
    const TExecuteOptions back = TExecuteOptions::Load(*FSettings, 7);
    EXPECT_EQ(back.Where, TRunPlace::SlurmCluster);
    EXPECT_EQ(back.Slurm.Partition, "short");
    EXPECT_EQ(back.Slurm.MaxTasks, 40);
    EXPECT_EQ(back.Slurm.ExtraArguments, o.Slurm.ExtraArguments);
}

TEST(SlurmOptions, OptionsTheArrayCannotTakeAreNamed)
{
    struct Case {
        QStringList Arguments;
        int MaxTasks;
        const char* Problem;
    };
    const Case cases[] = {
        {{"--time=02:00:00", "-A", "-pshort"}, 10, ""},
        {{"--time", "02:00:00"}, 10, "The sbatch option \"02:00:00\" does not start with \"-\""},
        {{"--array=0-3"}, 10, "The sbatch option \"--array=0-3\" is set by the calculation itself"},
        {{"-o/tmp/x"}, 10, "The sbatch option \"-o/tmp/x\" is set by the calculation itself"},
        {{"--output-file-like=1"}, 10, ""},
        // sbatch takes a long option's unique abbreviation for the option
        {{"--test-o"}, 10, "The sbatch option \"--test-o\" stands for --test-only, which the calculation sets itself"},
        {{"--arr=0-3"}, 10, "The sbatch option \"--arr=0-3\" stands for --array, which the calculation sets itself"},
        {{"--out=/tmp/x"}, 10, "The sbatch option \"--out=/tmp/x\" stands for --output, which the calculation sets itself"},
        {{"--parsable"}, 10, "The sbatch option \"--parsable\" is set by the calculation itself"},
        {{"--partition=short", "--time=1"}, 10, ""},
        {{"--hold"}, 10, "The sbatch option \"--hold\" (--hold) would hold the job array so that its runs never start"},
        {{"--ho"}, 10, "The sbatch option \"--ho\" (--hold) would hold the job array"},
        {{"-H"}, 10, "The sbatch option \"-H\" (-H) would hold the job array"},
        // short options in one cluster are each an option, as sbatch reads them
        {{"-vH"}, 10, "The sbatch option \"-vH\" holds -H, which would hold the job array"},
        {{"-va0-0"}, 10, "The sbatch option \"-va0-0\" holds -a, which the calculation sets itself"},
        {{"-vo", "FILE"}, 10, "The sbatch option \"-vo\" holds -o, which the calculation sets itself"},
        {{"-vW"}, 10, "The sbatch option \"-vW\" holds -W, which would keep sbatch from answering"},
        // after an option that takes a value the rest is that value
        {{"-vpHigh"}, 10, ""},
        {{"-vtHH:MM"}, 10, ""},
        {{"--wait"}, 10, "The sbatch option \"--wait\" (--wait) would keep sbatch from answering until the whole array ended"},
        {{}, 0, "The most tasks at once must be 1 or more, not 0."},
    };
    for (const Case& c : cases) {
        TSlurmOptions o;
        o.ExtraArguments = c.Arguments;
        o.MaxTasks = c.MaxTasks;
        // The problem text is compared only by its start, so a case may leave out any text that
        // follows.
        const QString problem = o.Problem();
        if (QString::fromLatin1(c.Problem).isEmpty())
            EXPECT_EQ(problem, "") << c.Arguments.join(' ').toStdString();
        else
            EXPECT_TRUE(problem.startsWith(QString::fromLatin1(c.Problem))) << problem.toStdString();
    }
    // A partition name with a blank is refused even when no extra arguments are given.
    TSlurmOptions blank;
    blank.Partition = "a b";
    EXPECT_EQ(blank.Problem(), "The partition \"a b\" holds a blank: name one partition.");
}
