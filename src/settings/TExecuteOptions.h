#pragma once

#include "ExecuteExternal.h"

#include <QStringList>

class TApplicationSettings;

// Which comma-separated outputs a calculation asks the model for.
enum class TOutputOption { SelectedPerRun = 1, AllGraphs = 2, NoOutput = 3 };

// The choices of the "Multiple run options" dialog, kept in the user settings
// ("DoExecute", "OutputOption", "WindowStyelOption", "NrOfCoresOption").
struct TExecuteOptions {
    bool DoExecute = true;
    TOutputOption OutputOption = TOutputOption::SelectedPerRun;
    TWindowMode WindowStyle = TWindowMode::wmNORMAL;
    // 0 when the stored count is not one of the offered choices.
    int NrOfCores = 1;

    // Reads the four values; unknown output and window values read as the
    // first output choice and as hidden; a core count outside 1..aMaxNrOfCores reads as 0.
    static TExecuteOptions Load(const TApplicationSettings& aSettings, int aMaxNrOfCores);
    // The output choice alone, as Load reads it: the writer asks for it once per run.
    static TOutputOption LoadOutputOption(const TApplicationSettings& aSettings);
    // Writes the four values back.
    void Save(TApplicationSettings& aSettings) const;

    // The largest core count offered: one core stays free for the user; a
    // single-core machine still offers one.
    static int MaxNrOfCores(int aMachineCoreCount);
    // "1" ... MaxNrOfCores, the texts of the core choice.
    static QStringList CoreChoices(int aMachineCoreCount);
};
