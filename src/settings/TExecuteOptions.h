#pragma once

#include "ExecuteExternal.h"

#include <QStringList>

class TApplicationSettings;

// Which comma-separated outputs a calculation asks the model for.
enum class TOutputOption { SelectedPerRun = 1, AllGraphs = 2, NoOutput = 3 };

// Where the model runs.
enum class TRunPlace { ThisComputer = 0, SlurmCluster = 1 };

// The job array of a calculation on a Slurm cluster.
struct TSlurmOptions {
    static constexpr int kDefaultMaxTasks = 100;
    // Empty: the cluster's default partition.
    QString Partition;
    // The most tasks of the array that run at once.
    int MaxTasks = kDefaultMaxTasks;
    // More sbatch options, one argument each ("--time=02:00:00").
    QStringList ExtraArguments;

    // What is wrong with the options, empty when nothing.
    QString Problem() const;
    // A line of options as a user types it, split at blanks (quotes keep blanks).
    static QStringList SplitArguments(const QString& aLine);
};

// The choices of the "Multiple run options" dialog, kept in the user settings
// ("DoExecute", "OutputOption", "WindowStyelOption", "NrOfCoresOption", and
// where the model runs: "RunPlaceOption", "SlurmPartition", "SlurmMaxTasks",
// "SlurmExtraArguments").
struct TExecuteOptions {
    bool DoExecute = true;
    TOutputOption OutputOption = TOutputOption::SelectedPerRun;
    TWindowMode WindowStyle = TWindowMode::wmNORMAL;
    // 0 when the stored count is not one of the offered choices.
    int NrOfCores = 1;
    TRunPlace Where = TRunPlace::ThisComputer;
    TSlurmOptions Slurm;

    // Reads the values; unknown output and window values read as the first
    // output choice and as hidden; a core count outside 1..aMaxNrOfCores reads
    // as 0, none stored as DefaultNrOfCores(aMaxNrOfCores); an unknown place as this computer, a most-tasks count below 1 as the default.
    static TExecuteOptions Load(const TApplicationSettings& aSettings, int aMaxNrOfCores);
    // The output choice alone, as Load reads it: the writer asks for it once per run.
    static TOutputOption LoadOutputOption(const TApplicationSettings& aSettings);
    // Writes the values back.
    void Save(TApplicationSettings& aSettings) const;

    // The largest core count offered: every core of the machine (at least one).
    static int MaxNrOfCores(int aMachineCoreCount);
    // The count chosen until the user chooses: one core stays free for the
    // user's other work; a single-core machine still runs on its one core.
    static int DefaultNrOfCores(int aMachineCoreCount);
    // "1" ... MaxNrOfCores, the texts of the core choice.
    static QStringList CoreChoices(int aMachineCoreCount);
    // "This computer", "Slurm cluster": the texts of the place choice.
    static QStringList RunPlaceChoices();
};
