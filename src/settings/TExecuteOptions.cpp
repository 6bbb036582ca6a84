#include "TExecuteOptions.h"

#include "Exceptions.h"
#include "TApplicationSettings.h"

#include <algorithm>

namespace {
const QString kDoExecute = QStringLiteral("DoExecute");
const QString kOutputOption = QStringLiteral("OutputOption");
const QString kWindowStyle = QStringLiteral("WindowStyelOption");
const QString kNrOfCores = QStringLiteral("NrOfCoresOption");
}  // namespace

int TExecuteOptions::MaxNrOfCores(int aMachineCoreCount)
{
    return std::max(1, aMachineCoreCount - 1);
}

QStringList TExecuteOptions::CoreChoices(int aMachineCoreCount)
{
    QStringList choices;
    for (int i = 1; i <= MaxNrOfCores(aMachineCoreCount); ++i) choices << QString::number(i);
    return choices;
}

TOutputOption TExecuteOptions::LoadOutputOption(const TApplicationSettings& aSettings)
{
    switch (aSettings.HKCUGetInt(kOutputOption)) {
    case 2: return TOutputOption::AllGraphs;
    case 3: return TOutputOption::NoOutput;
    default: return TOutputOption::SelectedPerRun;
    }
}

TExecuteOptions TExecuteOptions::Load(const TApplicationSettings& aSettings, int aMaxNrOfCores)
{
    TExecuteOptions o;
    o.DoExecute = aSettings.HKCUGetBool(kDoExecute);
    o.OutputOption = LoadOutputOption(aSettings);
    switch (aSettings.HKCUGetInt(kWindowStyle)) {
    case 1: o.WindowStyle = TWindowMode::wmSHOWMINIMIZED; break;
    case 2: o.WindowStyle = TWindowMode::wmNORMAL; break;
    default: o.WindowStyle = TWindowMode::wmHIDE; break;
    }
    const int cores = aSettings.HKCUGetInt(kNrOfCores);
    o.NrOfCores = cores >= 1 && cores <= aMaxNrOfCores ? cores : 0;
    return o;
}

void TExecuteOptions::Save(TApplicationSettings& aSettings) const
{
    aSettings.HKCUSetBool(kDoExecute, DoExecute);
    aSettings.HKCUSetInt(kOutputOption, static_cast<int>(OutputOption));
    aSettings.HKCUSetInt(kWindowStyle, static_cast<int>(WindowStyle));
    aSettings.HKCUSetInt(kNrOfCores, NrOfCores);
}
