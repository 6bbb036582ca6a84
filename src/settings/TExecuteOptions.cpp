#include "TExecuteOptions.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "TApplicationSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

namespace {
const QString kDoExecute = QStringLiteral("DoExecute");
const QString kOutputOption = QStringLiteral("OutputOption");
const QString kWindowStyle = QStringLiteral("WindowStyelOption");
const QString kNrOfCores = QStringLiteral("NrOfCoresOption");
const QString kRunPlace = QStringLiteral("RunPlaceOption");
const QString kSlurmPartition = QStringLiteral("SlurmPartition");
const QString kSlurmMaxTasks = QStringLiteral("SlurmMaxTasks");
const QString kSlurmExtraArguments = QStringLiteral("SlurmExtraArguments");

// Options the calculation sets itself: another value would break how it follows the array.
const QStringList kOwnSbatchOptions{QStringLiteral("--array"), QStringLiteral("-a"),          QStringLiteral("--parsable"),
                                    QStringLiteral("--wrap"),  QStringLiteral("--test-only"), QStringLiteral("--output"),
                                    QStringLiteral("-o"),      QStringLiteral("--chdir"),     QStringLiteral("-D")};
// Options that keep the array from ever running: the calculation would wait for ever.
const QStringList kHoldingSbatchOptions{QStringLiteral("--hold"), QStringLiteral("-H")};
// Options that keep sbatch from answering until the array ended: the submission would time out.
const QStringList kBlockingSbatchOptions{QStringLiteral("--wait"), QStringLiteral("-W")};
// sbatch's short options that take a value: in a cluster of short options ("-vpshort") the rest of
// the argument after one of them is its value, not more options.
const QString kShortOptionsWithValue = QStringLiteral("AabBCcDdeFGiJLMmNnopqStwx");

// The option of aOptions that aArgument gives: the option itself, with its value
// ("--output=x", "-ox"), or a long option's abbreviation, which sbatch takes
// for the option when no other option starts the same way ("--out=x", "--test-o").
QString OptionGiven(const QString& aArgument, const QStringList& aOptions)
{
    const QString name = aArgument.startsWith(QStringLiteral("--")) ? aArgument.section(QLatin1Char('='), 0, 0) : QString();
    for (const QString& option : aOptions) {
        if (aArgument == option) return option;
        // long options take "=value", short ones the value right after them
        if (aArgument.startsWith(option + (option.startsWith(QStringLiteral("--")) ? QStringLiteral("=") : QString()))) return option;
        if (name.size() > 2 && option.startsWith(QStringLiteral("--")) && option.startsWith(name)) return option;
    }
    return QString();
}
}  // namespace

QString TSlurmOptions::Problem() const
{
    if (MaxTasks < 1) return Format("The most tasks at once must be 1 or more, not %d.", {MaxTasks});
    if (Partition.contains(QRegularExpression(QStringLiteral("\\s"))))
        return Format("The partition \"%s\" holds a blank: name one partition.", {Partition});
    for (const QString& argument : ExtraArguments) {
        if (!argument.startsWith(QLatin1Char('-')))
            return Format(
                "The sbatch option \"%s\" does not start with \"-\": give each option with its value as one "
                "argument, as in --time=02:00:00.",
                {argument});
        const QString own = OptionGiven(argument, kOwnSbatchOptions);
        if (!own.isEmpty()) {
            if (argument == own || argument.startsWith(own))
                return Format("The sbatch option \"%s\" is set by the calculation itself and cannot be given.", {argument});
            return Format("The sbatch option \"%s\" stands for %s, which the calculation sets itself: it cannot be given.",
                          {argument, own});
        }
        const QString holding = OptionGiven(argument, kHoldingSbatchOptions);
        if (!holding.isEmpty())
            return Format("The sbatch option \"%s\" (%s) would hold the job array so that its runs never start: it cannot be given.",
                          {argument, holding});
        const QString blocking = OptionGiven(argument, kBlockingSbatchOptions);
        if (!blocking.isEmpty())
            return Format("The sbatch option \"%s\" (%s) would keep sbatch from answering until the whole array ended; the "
                          "calculation follows the array itself: it cannot be given.",
                          {argument, blocking});
        // a cluster of short options ("-vH") gives each of its letters, as sbatch reads it
        if (!argument.startsWith(QStringLiteral("--")) && argument.size() > 2) {
            for (qsizetype i = 1; i < argument.size(); ++i) {
                const QString option = QStringLiteral("-") + argument[i];
                if (kOwnSbatchOptions.contains(option))
                    return Format("The sbatch option \"%s\" holds %s, which the calculation sets itself: it cannot be given.",
                                  {argument, option});
                if (kHoldingSbatchOptions.contains(option))
                    return Format("The sbatch option \"%s\" holds %s, which would hold the job array so that its runs never start: "
                                  "it cannot be given.",
                                  {argument, option});
                if (kBlockingSbatchOptions.contains(option))
                    return Format("The sbatch option \"%s\" holds %s, which would keep sbatch from answering until the whole array "
                                  "ended: it cannot be given.",
                                  {argument, option});
                if (kShortOptionsWithValue.contains(argument[i])) break;  // the rest is its value
            }
        }
    }
    return QString();
}

QStringList TSlurmOptions::SplitArguments(const QString& aLine)
{
    return QProcess::splitCommand(aLine);
}

QStringList TExecuteOptions::RunPlaceChoices()
{
    return {QStringLiteral("This computer"), QStringLiteral("Slurm cluster")};
}

int TExecuteOptions::MaxNrOfCores(int aMachineCoreCount)
{
    return std::max(1, aMachineCoreCount);
}

int TExecuteOptions::DefaultNrOfCores(int aMachineCoreCount)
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
    // where the model runs came later: settings of earlier versions lack it
    const QString key = TApplicationSettings::KaveloKey;
    const auto stored = [&](const QString& aName) { return aSettings.HKCUVarExists(aName, key, false); };
    if (stored(kNrOfCores)) {
        const int cores = aSettings.HKCUGetInt(kNrOfCores);
        o.NrOfCores = cores >= 1 && cores <= aMaxNrOfCores ? cores : 0;
    } else {
        o.NrOfCores = DefaultNrOfCores(aMaxNrOfCores);
    }
    if (stored(kRunPlace) && aSettings.HKCUGetInt(kRunPlace) == 1) o.Where = TRunPlace::SlurmCluster;
    if (stored(kSlurmPartition)) o.Slurm.Partition = aSettings.HKCUGetStr(kSlurmPartition, key);
    if (stored(kSlurmMaxTasks) && aSettings.HKCUGetInt(kSlurmMaxTasks) >= 1) o.Slurm.MaxTasks = aSettings.HKCUGetInt(kSlurmMaxTasks);
    // a list of strings, so that an argument may hold blanks and quotes
    if (stored(kSlurmExtraArguments))
        for (const QJsonValue& v : QJsonDocument::fromJson(aSettings.HKCUGetStr(kSlurmExtraArguments, key).toUtf8()).array())
            if (v.isString()) o.Slurm.ExtraArguments << v.toString();
    return o;
}

void TExecuteOptions::Save(TApplicationSettings& aSettings) const
{
    aSettings.HKCUSetBool(kDoExecute, DoExecute);
    aSettings.HKCUSetInt(kOutputOption, static_cast<int>(OutputOption));
    aSettings.HKCUSetInt(kWindowStyle, static_cast<int>(WindowStyle));
    aSettings.HKCUSetInt(kNrOfCores, NrOfCores);
    aSettings.HKCUSetInt(kRunPlace, static_cast<int>(Where));
    const QString key = TApplicationSettings::KaveloKey;
    aSettings.HKCUSetStr(kSlurmPartition, Slurm.Partition, key);
    aSettings.HKCUSetInt(kSlurmMaxTasks, Slurm.MaxTasks);
    aSettings.HKCUSetStr(kSlurmExtraArguments,
                         QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(Slurm.ExtraArguments)).toJson(QJsonDocument::Compact)),
                         key);
}
