/*
 * Runs the program's commands without windows. IsCommandLine looks at argv to decide whether the
 * arguments are a command or only window-system options. RunCommandLine builds a core application
 * and hands the arguments to TCommandLine. TCommandLine defines and checks the options per
 * command, installs the stop signals and starts the application lifetime (the database), except
 * for verify, which needs none. It then dispatches to one method per command, shuts down and turns
 * every outcome into an exit code. Data goes to standard output through OutBytes, which keeps the
 * first write error for Run to report, while messages and the progress line go to standard error.
 */
#include "TCommandLine.h"
#include "TRunStatus.h"

#include "OutputTarget.h"

#include "TBundleCheck.h"
#include "TBundleReport.h"
#include "TBundleWriter.h"
#include "TInstallLayout.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "KaveloTables.gen.h"
#include "TApplicationLifetime.h"
#include "TApplicationSettings.h"
#include "TApplicationTexts.h"
#include "TCalculation.h"
#include "TCloseSignals.h"
#include "TConsoleDialogs.h"
#include "TDACDatabase.h"
#include "TExecuteOptions.h"
#include "TInputDifference.h"
#include "TInstanceMarker.h"
#include "TKORAInterface.h"
#include "TMitigation.h"
#include "TMitigationVariants.h"
#include "TModelList.h"
#include "TRunChecks.h"
#include "TRunFiles.h"
#include "TRunInputFormatter.h"
#include "TResultExport.h"
#include "TProjectService.h"
#include "TRiskExport.h"
#include "TRunReport.h"
#include "TRunService.h"
#include "TRunStatuses.h"
#include "TSubstanceChanges.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <new>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {


// The first error a write to standard output met (0: none): the stream keeps only that one came.
int gOutputErrno = 0;

// Set by a stop signal during a command that only reads: what it would still print is not printed.
volatile std::sig_atomic_t gOutputStopped = 0;

// Writes to standard output unless a stop signal set gOutputStopped, so a read-only command that
// was cancelled prints nothing more. Each call flushes, so the cause of a failed write is known
// here rather than at some later flush.
void OutBytes(const QByteArray& aBytes)
{
    if (gOutputStopped != 0) return;
    // flushed at once: a failed write is then seen with its cause, not by a later flush elsewhere
    errno = 0;
    // The write counts only if every byte was taken and the flush then succeeded; a short write
    // alone is a failure.
    const bool written = std::fwrite(aBytes.constData(), 1, static_cast<size_t>(aBytes.size()), stdout) == static_cast<size_t>(aBytes.size()) &&
                         std::fflush(stdout) == 0;
    // Only the first failure is kept, so Run reports the original cause and not a later one. EIO
    // stands in when the C library left errno at 0.
    if (!written && gOutputErrno == 0) gOutputErrno = errno != 0 ? errno : EIO;
}

// Encodes one line in the local 8-bit encoding and adds a newline. It goes through OutBytes, so a
// stop signal or a recorded write error applies to it too.
void Out(const QString& aLine)
{
    OutBytes(aLine.toLocal8Bit() + '\n');
}

// Messages bypass gOutputStopped and go straight to standard error with a flush. Cancel notices
// and errors therefore still appear after output to standard output has been stopped.
void Err(const QString& aLine)
{
    std::fprintf(stderr, "%s\n", aLine.toLocal8Bit().constData());
    std::fflush(stderr);
}

// A usage error: the message names what is wrong.
class EUsage : public Exception {
public:
    using Exception::Exception;
    // RunParsed and StartUpAndRun catch this type apart from other exceptions and turn it into
    // ceUsage together with a hint to try --help.
    QString ClassName() const override { return QStringLiteral("EUsage"); }
};

// ---- signals: SIGINT, SIGTERM, SIGHUP (the terminal closed) and, for a
// calculation, SIGPIPE (standard error's reader ended) reach the main thread
// (TCloseSignals), where they cancel the calculation as the window's Cancel
// does; any other command stops its output at once and ends with ceCancelled.

// ---- progress on standard error: refreshed in place on a terminal, one line
// per finished run otherwise. Messages first end the open progress line.

class TProgressLine {
public:
    // The counter is drawn in place only when standard error is a terminal. Otherwise Show prints
    // nothing, and CalculateRuns tells each finished run on a line of its own.
    TProgressLine() : FTerminal(isatty(STDERR_FILENO) == 1) {}
    bool Terminal() const { return FTerminal; }
    // The busy runs are tasks of a job array on a cluster.
    void SetOnCluster(bool aOnCluster) { FOnCluster = aOnCluster; }
    // The carriage return and the erase sequence put the cursor back at the line's start and clear
    // it, so each call overwrites the previous count. Example: Show(3, 2, 10) prints "3 of 10
    // finished, 2 busy". Note that the format takes total before busy.
    void Show(int aFinished, int aBusy, int aTotal)
    {
        if (!FTerminal) return;
        std::fprintf(stderr, FOnCluster ? "\r\033[K%d of %d finished, %d running on the cluster" : "\r\033[K%d of %d finished, %d busy",
                     aFinished, aTotal, aBusy);
        std::fflush(stderr);
        // Records that a progress text without a line break is on the terminal, so the next
        // message has to end it first.
        FOpen = true;
    }
    // Closes any open progress line first, so the message begins on a fresh line instead of being
    // appended to the counter.
    void Line(const QString& aText)
    {
        EndLine();
        Err(aText);
    }
    // Writes a line break only when Show left a line open. A second call, or a call on a
    // non-terminal, writes nothing.
    void EndLine()
    {
        if (!FOpen) return;
        std::fputc('\n', stderr);
        std::fflush(stderr);
        FOpen = false;
    }

private:
    bool FTerminal;
    bool FOnCluster = false;
    // True between a Show and the next EndLine.
    bool FOpen = false;
};

// The console's dialogs, which first end the progress line.
class TCommandLineDialogs : public IDialogs {
public:
    // Every method below ends the open progress line and then forwards its arguments unchanged to
    // the console dialogs. Questions and messages from the start-up or the calculation therefore
    // never share a line with the counter.
    TCommandLineDialogs(TConsoleDialogs& aConsole, TProgressLine& aProgress) : FConsole(aConsole), FProgress(aProgress) {}
    void ShowInformation(const QString& aText) override
    {
        FProgress.EndLine();
        FConsole.ShowInformation(aText);
    }
    void ShowWarning(const QString& aText) override
    {
        FProgress.EndLine();
        FConsole.ShowWarning(aText);
    }
    void ShowError(const QString& aText) override
    {
        FProgress.EndLine();
        FConsole.ShowError(aText);
    }
    // The console gives the answer; with --yes, RunParsed has set it to assume Yes.
    TDialogResult Ask(TDialogKind aKind, const QString& aText, TDialogButtons aButtons, TDialogResult aDefault) override
    {
        FProgress.EndLine();
        return FConsole.Ask(aKind, aText, aButtons, aDefault);
    }
    // Ending the line matters most for prompts that wait for input: the prompt must not sit behind
    // a half-written progress count.
    bool SelectDirectory(const QString& aCaption, const QString& aStartFolder, bool aAllowCreate, QString& aFolder) override
    {
        FProgress.EndLine();
        return FConsole.SelectDirectory(aCaption, aStartFolder, aAllowCreate, aFolder);
    }
    QString OpenFileName(const QString& aTitle, const QString& aFilter) override
    {
        FProgress.EndLine();
        return FConsole.OpenFileName(aTitle, aFilter);
    }
    QString SaveFileName(const QString& aTitle, const QString& aFilter, const QString& aDefaultPath) override
    {
        FProgress.EndLine();
        return FConsole.SaveFileName(aTitle, aFilter, aDefaultPath);
    }

private:
    TConsoleDialogs& FConsole;
    TProgressLine& FProgress;
};

// A name or text of the database on a line of tab-separated output: a tab or
// line break stored by older versions must not make a column or row of its
// own, so control characters and the backslash are escaped as in C.
QString Printable(const QString& aText)
{
    // Reserves the input's length, which is the usual size, since only control characters and
    // backslashes grow. Example: "A<TAB>B" becomes "A\tB" and the byte 0x01 becomes "\x01". Other
    // characters, non-ASCII ones included, pass unchanged.
    QString out;
    out.reserve(aText.size());
    for (const QChar c : aText) {
        switch (c.unicode()) {
        // The backslash is doubled, so a stored backslash followed by "t" cannot be mistaken for
        // an escaped tab.
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default:
            // Other C0 control characters and DEL get a two-digit lowercase hex escape, for
            // example 0x1B becomes "\x1b". Stored escape sequences therefore cannot act on the
            // terminal.
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

// The status of a finished run as the progress tells it: an error with the
// first line of the run's error file, which names the cause.
QString StatusWithCause(int aRunID, const QString& aStatus)
{
    // An empty status means the run has none, so the progress says "no result" rather than leaving
    // an empty field.
    if (aStatus.isEmpty()) return QStringLiteral("no result");
    // Only an Error status is extended; Warning and every other status are returned as stored.
    if (RunStatusOf(aStatus) != TRunStatus::Error) return aStatus;
    const QString cause = TRunChecks::FirstErrorLine(aRunID);
    // Without a readable first error line the bare status stays. With one the text becomes "Error:
    // " followed by that line.
    return cause.isEmpty() ? aStatus : aStatus + QStringLiteral(": ") + cause;
}

// How often a calculation on the cluster asks about its array; unset: the calculation's own interval.
// Short intervals let a script (or a test) see a run's end sooner, at one squeue call per interval.
std::optional<std::chrono::milliseconds> SlurmPollFromEnvironment()
{
    // The bounds of the accepted interval. Values outside them, such as 5 or 120000, are a usage
    // error and are not clamped.
    constexpr int kMinPollMs = 10;
    constexpr int kMaxPollMs = 60000;
    // An unset or empty variable means no override: the calculation keeps its own interval.
    if (qEnvironmentVariableIsEmpty("KAVELO_SLURM_POLL_MS")) return std::nullopt;
    const QString text = qEnvironmentVariable("KAVELO_SLURM_POLL_MS");
    bool ok = false;
    // Surrounding spaces are allowed, so " 250 " gives 250 ms. "250ms" fails toInt and throws.
    const int ms = text.trimmed().toInt(&ok);
    if (!ok || ms < kMinPollMs || ms > kMaxPollMs)
        throw EUsage(Format("KAVELO_SLURM_POLL_MS \"%s\" is not a number of milliseconds from %d to %d", {text, kMinPollMs, kMaxPollMs}));
    return std::chrono::milliseconds(ms);
}

// ---- the command line itself

using TProject = TProjectName;

using TRun = TRunService::TRunState;

// Holds the parsed command line and the state the commands share. FCommand, FRunSpec and
// FSlurmPoll are set by CheckOptions, FStopSignals by RunParsed, and FBesideWriter after a
// successful start-up. Run is the entry point and returns the exit code.
class TCommandLine {
public:
    TCommandLine(const QStringList& aArguments) : FArguments(aArguments) {}
    int Run();

private:
    void DefineOptions();
    void CheckOptions();
    int RunParsed();
    int StartUpAndRun();
    int RunCommand();

    int List();
    int Check();
    int Calculate();
    int Status();
    int Report();
    int Results();
    int Risk();
    int Mitigate();
    int Diff();
    int Bundle();
    int Verify();
    int Rerun(const QString& aBundle, const TBundleCheckResult& aChecked);
    // The model runs of aIDs with the options given, as calculate does them.
    int CalculateRuns(const TProject& aProject, const QList<int>& aIDs, const QHash<int, QString>& aCaptions);

    TProject FindProject(const QString& aNameOrID) const;
    // The results table of the chosen runs; a run whose summary cannot be read is told and sets aCode.
    QVector<TResultRow> ResultRows(const TProject& aProject, int& aCode) const;
    // With --xlsx writes the workbook; true when nothing else is to be printed (its path was).
    bool WriteWorkbook(const std::function<void(const QString&)>& aWrite) const;
    QList<TRun> ProjectRuns(int aProjectID) const;
    QList<TRun> ChosenRuns(const TProject& aProject, const QList<TRun>& aRuns) const;
    // The ids of the runs whose results a command takes; none is bad usage.
    QList<int> ChosenResultRuns(const TProject& aProject) const;
    static QJsonArray RunsJson(const QList<TRun>& aRuns);
    static void PrintRuns(const QList<TRun>& aRuns);

    // The program's arguments as QCoreApplication gives them; the first one is the program itself,
    // and FParser skips it.
    QStringList FArguments;
    QCommandLineParser FParser;
    QString FCommand;
    // The dialogs write to standard error, which keeps standard output for the command's data.
    TConsoleDialogs FConsole{stderr};
    TProgressLine FProgress;
    // Declared after FConsole and FProgress, which it holds references to. Members are built in
    // declaration order, so both exist before this one is constructed.
    TCommandLineDialogs FDialogs{FConsole, FProgress};
    // Created in RunParsed once the command is known, so it is null during parsing. The commands
    // install it in StartUpAndRun.
    std::unique_ptr<TCloseSignals> FStopSignals;
    // Another program holds the database for writing: this one writes nothing.
    bool FBesideWriter = false;
    // Set only when --runs was given and parsed. ChosenRuns then uses it before looking at --all,
    // --failed or --outdated.
    std::optional<TRunSpec> FRunSpec;
    // Set only with --slurm and a non-empty KAVELO_SLURM_POLL_MS. Empty keeps the calculation's
    // own interval.
    std::optional<std::chrono::milliseconds> FSlurmPoll;
};

// The commands CheckOptions accepts as the first positional argument. Verify is handled in
// RunParsed before the database starts; RunCommand covers the rest, with report as its
// fallthrough.
const QStringList kCommands{QStringLiteral("list"), QStringLiteral("check"), QStringLiteral("calculate"), QStringLiteral("status"),
                            QStringLiteral("report"), QStringLiteral("results"), QStringLiteral("risk"), QStringLiteral("diff"),
                            QStringLiteral("bundle"), QStringLiteral("verify"), QStringLiteral("mitigate")};

// The options each command takes beside --database, --help and --version.
const QMap<QString, QStringList> kCommandOptions{
    {QStringLiteral("list"), {"project", "json"}},
    {QStringLiteral("check"), {"project", "runs"}},
    {QStringLiteral("calculate"),
     {"project", "runs", "all", "failed", "outdated", "cores", "generate-only", "outputs", "yes", "slurm", "partition", "max-tasks"}},
    {QStringLiteral("status"), {"project", "runs", "json"}},
    {QStringLiteral("report"), {"output"}},
    {QStringLiteral("results"), {"project", "runs", "json", "csv", "xlsx"}},
    {QStringLiteral("risk"), {"project", "runs", "json", "csv", "xlsx", "percentile"}},
    {QStringLiteral("diff"), {"calculated"}},
    {QStringLiteral("bundle"), {"project", "runs", "output", "allow-incomplete", "max-file-size", "time-series"}},
    {QStringLiteral("verify"), {"rerun", "cores", "slurm", "partition", "max-tasks"}},
    {QStringLiteral("mitigate"), {"project", "runs", "buffer", "nozzle", "strip", "calculate", "cores", "yes"}},
};

// Registers the help text, the one declared positional argument and every option of every command
// on the single parser. Which options belong to which command is checked later, in CheckOptions,
// against kCommandOptions.
void TCommandLine::DefineOptions()
{
    FParser.setApplicationDescription(QStringLiteral(
        "Runs the projects of the database without windows; without arguments the program opens its windows.\n\n"
        "Commands:\n"
        "  list [--project P] [--json]              the projects, or the runs of one project with their status\n"
        "  check --project P [--runs SPEC]          the run and substance checks; writes no files\n"
        "  calculate --project P [--runs SPEC | --all | --failed | --outdated] [--cores N]\n"
        "            [--generate-only] [--outputs selected|all|none] [--yes]\n"
        "            [--slurm [--partition P] [--max-tasks N]]\n"
        "                                           calculates runs (without a choice: the project's selected runs);\n"
        "                                           with --slurm as one job array on a Slurm cluster\n"
        "  status --project P [--runs SPEC] [--json] the status of runs\n"
        "  report RUN [--output FILE]               writes the summary report page of a run and prints its path\n"
        "  results --project P [--runs SPEC] [--json | --csv] [--xlsx FILE]\n"
        "                                           the maxima and time-weighted averages of every run and substance:\n"
        "                                           CSV (the default) or JSON on standard output, a workbook to FILE\n"
        "  risk --project P [--runs SPEC] [--json | --csv] [--xlsx FILE] [--percentile P]\n"
        "                                           every run and substance judged against the project's RACs\n"
        "                                           (PEC/RAC, pass when 1 or less); exit code 1 when any fails\n"
        "  diff RUN1 RUN2 [--calculated]            the unified difference of two runs' input files as they would be\n"
        "                                           written now (--calculated: as their results were calculated)\n"
        "  bundle --project P [--runs SPEC] --output FILE [--allow-incomplete] [--max-file-size MB] [--time-series]\n"
        "                                           one archive of the runs' inputs, the files they read, the programs'\n"
        "                                           identities, the outputs, the report pages, the results workbook and\n"
        "                                           a manifest of every file's size and SHA-256\n"
        "  verify FILE [--rerun [--cores N | --slurm [--partition P] [--max-tasks N]]]\n"
        "                                           checks every file of a bundle against its manifest; with --rerun\n"
        "                                           also calculates its runs again and compares the summaries' numbers\n"
        "  mitigate --project P --runs SPEC [--buffer 5,10,20] [--nozzle 50,75,90] [--strip 10,20]\n"
        "           [--calculate [--cores N] [--yes]]\n"
        "                                           one run per run and combination of buffer (m), nozzle class (%)\n"
        "                                           and filter strip (m), all made or none; with --calculate they are\n"
        "                                           calculated; lists per run and substance the least restrictive\n"
        "                                           combination that passes every RAC\n\n"
        "P is a project's name or id. SPEC is a list of run ids and ranges, \"1,4,10-20\"; a range takes the\n"
        "project's runs within it. A run whose results came from other inputs than it has now shows \"Outdated\".\n"
        "Exit codes: 0 done (every run \"Available\"; diff: the inputs are equal), 1 some run ended otherwise (diff: the\n"
        "inputs differ; risk: a calculated run fails a RAC), 2 bad usage or unknown project or run, 3 the program cannot start, 4 diff: an input file cannot\n"
        "be written or read, 5 the output could not be written (a full disk), 130 cancelled (SIGINT, SIGTERM).\n"
        "verify: 0 verified, 1 a file or a number differs, 2 bad usage, 3 the bundle cannot be read (no bundle, a hostile\n"
        "one, a newer format).\n\n"
        "Environment: KAVELO_SLURM_POLL_MS, how often calculate --slurm asks the cluster about its array, in\n"
        "milliseconds from 10 to 60000 (default 1000)."));
    // Only the command is declared. Report's run id, diff's two ids and verify's file are read
    // from positionalArguments() and counted in CheckOptions.
    FParser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("list, check, calculate, status, report, results, risk, diff, bundle, verify or mitigate"));
    // help and version are plain options here, so RunParsed prints them itself and decides the
    // exit code.
    FParser.addOptions({
        {QStringLiteral("help"), QStringLiteral("Shows this help.")},
        {QStringLiteral("version"), QStringLiteral("Shows the program's version.")},
        {QStringLiteral("database"), QStringLiteral("Uses FILE instead of the database the ini file names."), QStringLiteral("FILE")},
        {QStringLiteral("project"), QStringLiteral("The project, by id or name (an id wins)."), QStringLiteral("P")},
        {QStringLiteral("runs"), QStringLiteral("The runs, as ids and ranges: 1,4,10-20."), QStringLiteral("SPEC")},
        {QStringLiteral("all"), QStringLiteral("calculate: every run of the project.")},
        {QStringLiteral("failed"), QStringLiteral("calculate: the runs whose status is \"Error\" or \"Warning\".")},
        {QStringLiteral("outdated"),
         QStringLiteral("calculate: the runs whose results came from other inputs than they have now (status \"Outdated\", or \"Invalid\" "
                        "after a change of their substance).")},
        {QStringLiteral("cores"),
         QStringLiteral("calculate: how many runs at once (default: the run options' choice); verify --rerun: (default: every core)."),
         QStringLiteral("N")},
        {QStringLiteral("generate-only"), QStringLiteral("calculate: write the input files only, do not run the model.")},
        {QStringLiteral("outputs"),
         QStringLiteral("calculate: comma-separated outputs: selected (per run), all or none (default: the run options' choice)."),
         QStringLiteral("LIST")},
        {QStringLiteral("yes"), QStringLiteral("calculate: answer the questions Yes (or OK) instead of refusing them.")},
        {QStringLiteral("slurm"),
         QStringLiteral("calculate: run the model on the Slurm cluster, one job array per calculation (the project folder must be "
                        "on a file system the cluster's nodes see); verify --rerun: the same, in the temporary folder.")},
        {QStringLiteral("partition"), QStringLiteral("calculate --slurm: the partition (default: the run options' choice; verify: the cluster's)."),
         QStringLiteral("P")},
        {QStringLiteral("max-tasks"),
         QStringLiteral("calculate --slurm: the most tasks of the array at once (default: the run options' choice; verify: 100)."),
         QStringLiteral("N")},
        {QStringLiteral("json"), QStringLiteral("list, status, results, risk: JSON on standard output.")},
        {QStringLiteral("csv"), QStringLiteral("results, risk: comma-separated values on standard output (the default).")},
        {QStringLiteral("xlsx"), QStringLiteral("results, risk: also write the table as a workbook to FILE."), QStringLiteral("FILE")},
        {QStringLiteral("percentile"),
         QStringLiteral("risk: judge the P-th temporal percentile of the years' values (above 0, at most 100) instead of the global "
                        "maximum or largest average."),
         QStringLiteral("P")},
        {QStringLiteral("output"), QStringLiteral("report: write the page to FILE; bundle: write the bundle to FILE."), QStringLiteral("FILE")},
        {QStringLiteral("allow-incomplete"),
         QStringLiteral("bundle: take runs that are not \"Available\" too, marked incomplete in the manifest.")},
        {QStringLiteral("max-file-size"),
         QStringLiteral("bundle: keep a weather or lateral-entry file larger than MB megabytes by its name, size and SHA-256 only "
                        "(default 100)."),
         QStringLiteral("MB")},
        {QStringLiteral("time-series"), QStringLiteral("bundle: add the runs' time series (comma-separated files).")},
        {QStringLiteral("rerun"), QStringLiteral("verify: calculate the bundle's runs again and compare the summaries' numbers.")},
        {QStringLiteral("calculated"), QStringLiteral("diff: compare the input files the runs' results were calculated from.")},
        {QStringLiteral("buffer"), QStringLiteral("mitigate: the no-spray buffers to try, in m from the crop to the water (none: without)."),
         QStringLiteral("LIST")},
        {QStringLiteral("nozzle"), QStringLiteral("mitigate: the drift-reducing nozzle classes to try, in % (none: without)."), QStringLiteral("LIST")},
        {QStringLiteral("strip"), QStringLiteral("mitigate: the vegetated filter strips to try, in m (none: without); run-off runs only."),
         QStringLiteral("LIST")},
        {QStringLiteral("calculate"), QStringLiteral("mitigate: calculate the runs made.")},
    });
}

// Throws EUsage at the first problem found, in a fixed order: the command, the count of positional
// arguments, options foreign to the command, --project, the exclusive run choices, and then each
// option's value. Along the way it stores FCommand, FRunSpec and FSlurmPoll for the commands.
void TCommandLine::CheckOptions()
{
    const QStringList positional = FParser.positionalArguments();
    if (positional.isEmpty())
        throw EUsage(QStringLiteral("No command given: list, check, calculate, status, report, results, risk, diff, bundle or verify"));
    FCommand = positional.first();
    if (!kCommands.contains(FCommand))
        throw EUsage(Format("Unknown command \"%s\": list, check, calculate, status, report, results, risk, diff, bundle, verify or mitigate", {FCommand}));
    // Report, diff and verify take their run ids or file as extra positional arguments; every
    // other command takes none. Example: "diff 3 7" has three positional arguments, while "list 3"
    // is refused as unexpected.
    if (FCommand == QStringLiteral("report")) {
        if (positional.size() != 2) throw EUsage(QStringLiteral("report needs one run id: kavelo report RUN"));
    } else if (FCommand == QStringLiteral("diff")) {
        if (positional.size() != 3) throw EUsage(QStringLiteral("diff needs two run ids: kavelo diff RUN1 RUN2"));
    } else if (FCommand == QStringLiteral("verify")) {
        if (positional.size() != 2) throw EUsage(QStringLiteral("verify needs one bundle: kavelo verify FILE"));
        // For verify, --cores and --slurm mean something only with --rerun. --partition and
        // --max-tasks are checked against --slurm further down.
        for (const char* option : {"cores", "slurm"})
            if (FParser.isSet(QString::fromLatin1(option)) && !FParser.isSet(QStringLiteral("rerun")))
                throw EUsage(Format("--%s needs --rerun", {QString::fromLatin1(option)}));
    } else if (positional.size() > 1) {
        throw EUsage(Format("Unexpected argument \"%s\"", {positional.at(1)}));
    }
    // optionNames() lists the options as given, and --database is allowed with every command.
    // Example: "status --cores 4" fails here, because status's list lacks cores.
    for (const QString& option : FParser.optionNames()) {
        if (option == QStringLiteral("database")) continue;
        if (!kCommandOptions.value(FCommand).contains(option))
            throw EUsage(Format("--%s is not an option of %s", {option, FCommand}));
    }
    // Only the commands that name a run, a file or every project go without --project.
    if (FCommand != QStringLiteral("list") && FCommand != QStringLiteral("report") && FCommand != QStringLiteral("diff") &&
        FCommand != QStringLiteral("verify") && !FParser.isSet(QStringLiteral("project")))
        throw EUsage(Format("%s needs --project", {FCommand}));
    int choices = 0;
    // Counting isSet over the four options catches any pair: --all with --failed gives 2 and is
    // refused.
    for (const char* choice : {"runs", "all", "failed", "outdated"}) choices += FParser.isSet(QString::fromLatin1(choice)) ? 1 : 0;
    if (choices > 1) throw EUsage(QStringLiteral("--runs, --all, --failed and --outdated exclude each other"));
    if (FParser.isSet(QStringLiteral("runs"))) {
        TRunSpec spec;
        QString error;
        // TRunSpec::Parse writes its own message, which becomes the usage error as it is.
        if (!TRunSpec::Parse(FParser.value(QStringLiteral("runs")), spec, error)) throw EUsage(error);
        FRunSpec = spec;
    }
    if (FParser.isSet(QStringLiteral("cores"))) {
        bool ok = false;
        const int cores = FParser.value(QStringLiteral("cores")).toInt(&ok);
        // The value is only validated here. Calculate and Rerun later read it again with a plain
        // toInt and rely on this check, so "0" and "four" never reach them.
        if (!ok || cores < 1) throw EUsage(Format("--cores \"%s\" is not a number of cores of 1 or more", {FParser.value(QStringLiteral("cores"))}));
    }
    const bool slurm = FParser.isSet(QStringLiteral("slurm"));
    for (const char* option : {"partition", "max-tasks"})
        if (FParser.isSet(QString::fromLatin1(option)) && !slurm) throw EUsage(Format("--%s needs --slurm", {QString::fromLatin1(option)}));
    // With --slurm, --max-tasks bounds how many runs go at once, so asking for both is refused
    // rather than letting one of them silently count.
    if (slurm && FParser.isSet(QStringLiteral("cores")))
        throw EUsage(QStringLiteral("--cores and --slurm exclude each other: on the cluster --max-tasks says how many runs at once"));
    // The environment is read only with --slurm. A bad KAVELO_SLURM_POLL_MS is therefore a usage
    // error only for cluster calculations and reruns.
    if (slurm) FSlurmPoll = SlurmPollFromEnvironment();
    if (FParser.isSet(QStringLiteral("max-tasks"))) {
        bool ok = false;
        const int tasks = FParser.value(QStringLiteral("max-tasks")).toInt(&ok);
        if (!ok || tasks < 1)
            throw EUsage(Format("--max-tasks \"%s\" is not a number of tasks of 1 or more", {FParser.value(QStringLiteral("max-tasks"))}));
    }
    if (FParser.isSet(QStringLiteral("outputs"))) {
        const QString outputs = FParser.value(QStringLiteral("outputs"));
        // Only these three words are accepted, so CalculateRuns can map every other value to
        // "selected".
        if (outputs != QStringLiteral("selected") && outputs != QStringLiteral("all") && outputs != QStringLiteral("none"))
            throw EUsage(Format("--outputs \"%s\" is not one of selected, all, none", {outputs}));
    }
    // A missing or blank --output is refused for bundle; report may go without it.
    if (FCommand == QStringLiteral("bundle") && FParser.value(QStringLiteral("output")).trimmed().isEmpty())
        throw EUsage(QStringLiteral("bundle needs --output FILE, the bundle to write"));
    if (FParser.isSet(QStringLiteral("max-file-size"))) {
        bool ok = false;
        const double megabytes = FParser.value(QStringLiteral("max-file-size")).toDouble(&ok);
        // 0 is accepted and 1000000 MB is the upper bound. Bundle multiplies the value by
        // 1024*1024, so 1.5 gives 1572864 bytes.
        if (!ok || megabytes < 0 || megabytes > 1e6)
            throw EUsage(Format("--max-file-size \"%s\" is not a number of megabytes from 0 to 1000000", {FParser.value(QStringLiteral("max-file-size"))}));
    }
    if (FParser.isSet(QStringLiteral("json")) && FParser.isSet(QStringLiteral("csv")))
        throw EUsage(QStringLiteral("--json and --csv exclude each other"));
    // A blank workbook name is refused here. The full path is checked again by OutputTargetProblem
    // in WriteWorkbook.
    if (FParser.isSet(QStringLiteral("xlsx")) && FParser.value(QStringLiteral("xlsx")).trimmed().isEmpty())
        throw EUsage(QStringLiteral("--xlsx needs the name of the workbook to write"));
    if (FCommand == QStringLiteral("mitigate")) {
        // Unlike calculate, mitigate has no fallback to the project's selected runs: the runs to
        // vary must be named.
        if (!FRunSpec) throw EUsage(QStringLiteral("mitigate needs --runs SPEC, the runs to make variants of"));
        for (const char* option : {"cores", "yes"})
            if (FParser.isSet(QString::fromLatin1(option)) && !FParser.isSet(QStringLiteral("calculate")))
                throw EUsage(Format("--%s needs --calculate", {QString::fromLatin1(option)}));
    }
    // Checked before the start-up, so a mistyped path is bad usage instead of a failed start.
    // isFile also refuses a folder.
    if (FParser.isSet(QStringLiteral("database")) && !QFileInfo(FParser.value(QStringLiteral("database"))).isFile())
        throw EUsage(Format("Database file \"%s\" does not exist", {FParser.value(QStringLiteral("database"))}));
}

// Runs the command and then asks the stream itself. An error OutBytes kept, or one that only this
// last flush shows, turns the exit code into ceOutputLost, except that a cancel keeps ceCancelled.
int TCommandLine::Run()
{
    const int code = RunParsed();
    // a full disk or a closed pipe takes what was written without a word: ask the stream
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
    // The first error OutBytes kept is preferred over the errno of this last flush, so the message
    // names the cause met first.
    const int error = gOutputErrno != 0 ? gOutputErrno : errno;
    const QString reason = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("write error");
    Err(Format("kavelo: the output could not be written (%s): it is incomplete", {reason}));
    return code == ceCancelled ? code : ceOutputLost;
}

int TCommandLine::RunParsed()
{
    // The options must be defined before parse; a second Run would add them again to the same
    // parser.
    DefineOptions();
    try {
        // parse() fails on an unknown option or a missing value, and its error text becomes the
        // usage message.
        if (!FParser.parse(FArguments)) throw EUsage(FParser.errorText());
        if (FParser.isSet(QStringLiteral("help"))) {
            // The help text is written as it stands, without the line break Out would add.
            OutBytes(FParser.helpText().toLocal8Bit());
            return ceOK;
        }
        if (FParser.isSet(QStringLiteral("version"))) {
            Out(TApplicationTexts::ApplicationNameVersion());
            return ceOK;
        }
        CheckOptions();
    } catch (const EUsage& e) {
        Err(QStringLiteral("kavelo: ") + e.Message());
        Err(QStringLiteral("Try \"kavelo --help\"."));
        return ceUsage;
    }
    // a stop before the start-up ended is kept: the command then does nothing
    const bool rerun = FCommand == QStringLiteral("verify") && FParser.isSet(QStringLiteral("rerun"));
    // A calculation is calculate, verify --rerun, or mitigate --calculate. Only these get signal
    // handling that cancels the model runs; the others pass gOutputStopped, so a signal silences
    // what they still would print.
    const bool calculation = FCommand == QStringLiteral("calculate") || rerun ||
                             (FCommand == QStringLiteral("mitigate") && FParser.isSet(QStringLiteral("calculate")));
    FStopSignals = std::make_unique<TCloseSignals>(calculation, calculation ? nullptr : &gOutputStopped);
    // Only calculate and mitigate accept --yes, so every other command keeps the console's default
    // answers.
    FConsole.SetAssumeYes(FParser.isSet(QStringLiteral("yes")));
    // a bundle is checked without the database: it proves itself
    if (FCommand == QStringLiteral("verify")) {
        const int code = Verify();
        // A rerun reports its own cancel. A plain verify that was signalled still ran to the end,
        // but its printed check was withheld, so the exit code becomes ceCancelled.
        if (rerun || !TCloseSignals::Signalled()) return code;
        Err(QStringLiteral("kavelo: cancelled; the output may be incomplete."));
        return ceCancelled;
    }
    return StartUpAndRun();
}

// Starts the application through TApplicationLifetime, runs the command and then shuts down. Once
// the start-up succeeded, every path, exceptions included, goes through ShutDown before the exit
// code is returned.
int TCommandLine::StartUpAndRun()
{
    TStartupOptions options;
    options.Dialogs = &FDialogs;
    // these only read: they work beside the windows or a calculation
    options.ReadOnly = FCommand != QStringLiteral("calculate") && FCommand != QStringLiteral("check") && FCommand != QStringLiteral("mitigate");
    if (FParser.isSet(QStringLiteral("database")))
        options.DatabaseFile = QFileInfo(FParser.value(QStringLiteral("database"))).absoluteFilePath();
    TApplicationLifetime lifetime(options);
    const QString appDir = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
    // No window, so no instance marker to hold or bring to the front: a second
    // program on the same database is refused by the database's lock file.
    if (TInstanceMarker::HeldElsewhere(TApplicationLifetime::ShellWindowTitle()) &&
        !QFileInfo::exists(TApplicationLifetime::ShellLockFile(appDir))) {
        Dialogs().ShowError(TApplicationLifetime::ShellRunningMessage());
        return ceCannotStart;
    }
    // The database client takes the stop signals over while it attaches and
    // shuts its engine down on one: they wait until ours are back.
    std::optional<TBlockedStopSignals> blocked(std::in_place);
    // After a failed start the signals are installed and then unblocked before returning. A signal
    // that arrived during the attempt is therefore counted and makes the exit code ceCancelled
    // instead of ceCannotStart.
    if (!lifetime.StartUpOrShowFailure()) {
        FStopSignals->Install();
        blocked.reset();
        return TCloseSignals::Signalled() ? ceCancelled : ceCannotStart;
    }
    FStopSignals->Install();
    // Read after the start-up. Status, calculate and the result commands skip marking changed
    // substances when another program holds the database for writing.
    FBesideWriter = lifetime.BesideWriter();
    // a signal that came meanwhile is handled by ours now
    blocked.reset();
    const bool calculation = FCommand == QStringLiteral("calculate");
    // A signal during the start-up ends here, before any command runs; ShutDown still closes what
    // the start-up opened.
    if (TCloseSignals::Signalled()) {
        Err(calculation ? QStringLiteral("kavelo: cancelled while starting; nothing was calculated.")
                        : QStringLiteral("kavelo: cancelled while starting."));
        lifetime.ShutDown();
        return ceCancelled;
    }
    int code = ceOK;
    // Every exception becomes a message and an exit code: EUsage gives ceUsage, any other
    // ceRunsFailed. The progress line is ended first, so the message starts a line of its own.
    try {
        code = RunCommand();
    } catch (const EUsage& e) {
        FProgress.EndLine();
        Err(QStringLiteral("kavelo: ") + e.Message());
        code = ceUsage;
    } catch (const Exception& e) {
        Dialogs().ShowError(e.Message());
        code = ceRunsFailed;
    } catch (const std::bad_alloc&) {
        // the database is still closed below: an abort would leave it to the next start
        FProgress.EndLine();
        Err(QStringLiteral("kavelo: out of memory; the command was not finished."));
        code = ceRunsFailed;
    } catch (const std::exception& e) {
        FProgress.EndLine();
        Err(QStringLiteral("kavelo: ") + QString::fromLocal8Bit(e.what()));
        code = ceRunsFailed;
    } catch (...) {
        FProgress.EndLine();
        Err(QStringLiteral("kavelo: an unknown error ended the command."));
        code = ceRunsFailed;
    }
    // Standard output is flushed before the shutdown, which may write messages to standard error.
    std::fflush(stdout);
    const QStringList failures = lifetime.ShutDown();
    for (const QString& f : failures) Dialogs().ShowError(f);
    // Shutdown failures turn a success into ceRunsFailed but keep any other code already set, such
    // as ceUsage.
    if (!failures.isEmpty() && code == ceOK) code = ceRunsFailed;
    // the other commands run to their end, which keeps the database as a finished command leaves it,
    // but what they printed after the signal is withheld: their answer is no answer
    if (!calculation && TCloseSignals::Signalled()) {
        Err(QStringLiteral("kavelo: cancelled; the output may be incomplete."));
        code = ceCancelled;
    }
    return code;
}

// Dispatches on FCommand, which CheckOptions validated against kCommands. Verify never gets here,
// so the remaining case is report.
int TCommandLine::RunCommand()
{
    if (FCommand == QStringLiteral("list")) return List();
    if (FCommand == QStringLiteral("check")) return Check();
    if (FCommand == QStringLiteral("calculate")) return Calculate();
    if (FCommand == QStringLiteral("status")) return Status();
    if (FCommand == QStringLiteral("results")) return Results();
    if (FCommand == QStringLiteral("risk")) return Risk();
    if (FCommand == QStringLiteral("mitigate")) return Mitigate();
    if (FCommand == QStringLiteral("diff")) return Diff();
    if (FCommand == QStringLiteral("bundle")) return Bundle();
    return Report();
}

// Scans every project once for both an id match and name matches. Example: with project 12 "Maize"
// and project 7 named "12", the argument "12" gives project 12 by its id, and project 7 is reached
// as "7".
TProject TCommandLine::FindProject(const QString& aNameOrID) const
{
    TDACDatabase& db = TDACDatabaseConnection::GetSingleton().GetDACDatabase();
    QList<TProject> byName;
    std::optional<TProject> byID;
    bool isNumber = false;
    const int id = aNameOrID.toInt(&isNumber);
    for (const TProject& p : TProjectService::Names(db)) {
        if (isNumber && p.ID == id) byID = p;
        if (p.Caption == aNameOrID) byName << p;
    }
    // an id wins: a project named like another project's id is reached by its own id
    if (byID) return *byID;
    if (byName.size() == 1) return byName.first();
    // Duplicate names are refused instead of picking one, and the message asks for the id.
    if (byName.size() > 1)
        throw EUsage(Format("%d projects are named \"%s\": name the project by its id", {static_cast<int>(byName.size()), aNameOrID}));
    throw EUsage(Format("Project \"%s\" not found in the database %s", {aNameOrID, db.DBPath()}));
}

QList<TRun> TCommandLine::ProjectRuns(int aProjectID) const
{
    // what every command shows and chooses by: results of other inputs than the run has now are outdated
    return TRunService(&TDACDatabaseConnection::GetSingleton().GetDACDatabase(), aProjectID).RunStates();
}

// The runs a command names: those of --runs in their order, else the project's runs,
// for calculate its selected ones unless --all or --failed.
QList<TRun> TCommandLine::ChosenRuns(const TProject& aProject, const QList<TRun>& aRuns) const
{
    QList<TRun> chosen;
    // With --runs, each range must match at least one run of the project, and a run named by two
    // ranges is taken once, at its first place. Within a range the project's order holds. Example:
    // "5,3-6" on runs 3 to 6 gives 5, 3, 4, 6.
    if (FRunSpec) {
        QSet<int> taken;
        for (const TRunSpec::TRange& range : FRunSpec->Ranges) {
            int found = 0;
            for (const TRun& run : aRuns) {
                if (run.ID < range.From || run.ID > range.To) continue;
                ++found;
                if (!taken.contains(run.ID)) {
                    taken.insert(run.ID);
                    chosen << run;
                }
            }
            if (found > 0) continue;
            // A single id that is missing names the run, and an empty range names the range.
            // Example: "40-45" with no run in it is refused even when the other ranges matched.
            if (range.From == range.To) throw EUsage(Format("Run %d is not a run of project \"%s\"", {range.From, aProject.Caption}));
            throw EUsage(Format("No run of project \"%s\" lies in %d-%d", {aProject.Caption, range.From, range.To}));
        }
        return chosen;
    }
    // Only calculate narrows by default. Every other command takes all of the project's runs when
    // --runs is absent.
    if (FCommand != QStringLiteral("calculate") || FParser.isSet(QStringLiteral("all"))) return aRuns;
    if (FParser.isSet(QStringLiteral("failed"))) {
        for (const TRun& run : aRuns)
            if (const TRunStatus status = RunStatusOf(run.Status); status == TRunStatus::Error || status == TRunStatus::Warning)
                chosen << run;
        // An empty result of --failed or --outdated is only a note: the caller gets an empty list,
        // and calculate then exits ceOK.
        if (chosen.isEmpty()) Err(Format("No run of project \"%s\" ended \"Error\" or \"Warning\".", {aProject.Caption}));
        return chosen;
    }
    if (FParser.isSet(QStringLiteral("outdated"))) {
        for (const TRun& run : aRuns)
            if (TRunStatuses::FromOtherInputs(run.Status)) chosen << run;
        if (chosen.isEmpty()) Err(Format("No run of project \"%s\" has outdated results.", {aProject.Caption}));
        return chosen;
    }
    for (const TRun& run : aRuns)
        if (run.Selected) chosen << run;
    // No selected runs is bad usage, unlike the empty --failed or --outdated case, and the message
    // names the options that choose runs.
    if (chosen.isEmpty())
        throw EUsage(Format("Project \"%s\" has no selected runs: name them with --runs, --all or --failed", {aProject.Caption}));
    return chosen;
}

// Each run becomes an object with id, caption and status. JSON escapes control characters itself,
// so Printable is not used here.
QJsonArray TCommandLine::RunsJson(const QList<TRun>& aRuns)
{
    QJsonArray array;
    for (const TRun& run : aRuns)
        array.append(QJsonObject{{QStringLiteral("id"), run.ID}, {QStringLiteral("caption"), run.Caption}, {QStringLiteral("status"), run.Status}});
    return array;
}

// Prints tab-separated id, status ("-" when empty) and caption. Both texts go through Printable,
// so a stored tab cannot shift the columns.
void TCommandLine::PrintRuns(const QList<TRun>& aRuns)
{
    for (const TRun& run : aRuns)
        Out(QStringLiteral("%1\t%2\t%3")
                .arg(run.ID)
                .arg(run.Status.isEmpty() ? QStringLiteral("-") : Printable(run.Status), Printable(run.Caption)));
}

// With --project this is the status command. Without it there is one line or one JSON object per
// project.
int TCommandLine::List()
{
    const bool json = FParser.isSet(QStringLiteral("json"));
    if (FParser.isSet(QStringLiteral("project"))) return Status();
    TDACDatabase& db = TDACDatabaseConnection::GetSingleton().GetDACDatabase();
    const QList<TProject> projects = TProjectService::Names(db);
    QJsonArray array;
    for (const TProject& p : projects) {
        const QList<TRun> runs = ProjectRuns(p.ID);
        // The JSON form carries every run of each project; the text form only counts them, e.g.
        // "4<TAB>Maize<TAB>1 run".
        if (json)
            array.append(QJsonObject{{QStringLiteral("id"), p.ID}, {QStringLiteral("caption"), p.Caption}, {QStringLiteral("runs"), RunsJson(runs)}});
        else
            Out(QStringLiteral("%1\t%2\t%3 %4").arg(p.ID).arg(Printable(p.Caption)).arg(runs.size()).arg(runs.size() == 1 ? "run" : "runs"));
    }
    // The JSON names the database path, so a script can tell which database was listed.
    if (json)
        OutBytes(QJsonDocument(QJsonObject{{QStringLiteral("database"), db.DBPath()}, {QStringLiteral("projects"), array}}).toJson());
    return ceOK;
}

int TCommandLine::Status()
{
    const TProject project = FindProject(FParser.value(QStringLiteral("project")));
    // results of a substance changed in the plug-in are not shown as available
    // beside a writer the marks are that program's to make; a changed substance still shows as "Outdated"
    if (!FBesideWriter) TSubstanceChanges::InvalidateChangedSubstances(project.ID);
    // The statuses are read after the invalidation, so a changed substance already shows in this
    // listing.
    const QList<TRun> runs = ChosenRuns(project, ProjectRuns(project.ID));
    if (FParser.isSet(QStringLiteral("json")))
        OutBytes(QJsonDocument(QJsonObject{{QStringLiteral("project"),
                                            QJsonObject{{QStringLiteral("id"), project.ID}, {QStringLiteral("caption"), project.Caption}}},
                                           {QStringLiteral("runs"), RunsJson(runs)}})
                     .toJson());
    else
        PrintRuns(runs);
    return ceOK;
}

int TCommandLine::Check()
{
    const TProject project = FindProject(FParser.value(QStringLiteral("project")));
    const QList<TRun> chosen = ChosenRuns(project, ProjectRuns(project.ID));
    // The run records are opened once for the whole project and found by id through a dictionary,
    // rather than one query per chosen run.
    TdcRUNS runs(&TDACDatabaseConnection::GetSingleton().GetDACDatabase());
    runs.SetBoundFilter(QStringLiteral("PROJECTID=?"), {project.ID});
    runs.Open(omReplace);
    runs.SetLocateByItemIDMethod(lmDictionary);
    int failed = 0;
    for (const TRun& r : chosen) {
        TdciRUNS& run = *runs.Item(runs.LocateByItemID(0, qint64(r.ID), true));
        QStringList problems;
        // Only non-empty texts are collected: an empty string from a check means it passed.
        for (const QString& problem : {TRunChecks::SubstanceProblem(run), TRunChecks::CorrectionFactorProblem(run)})
            if (!problem.isEmpty()) problems << problem;
        // a high sorption is a question before the calculation, not a failure
        const QStringList highKoc = TRunChecks::HighKocCompounds(run);
        const QString note = highKoc.isEmpty() ? QString() : QStringLiteral(" (Koc >= 30.000 L/kg: %1)").arg(highKoc.join(QStringLiteral(", ")));
        // A run counts as failed only for substance or correction-factor problems. The Koc note is
        // added to its line without failing it.
        if (!problems.isEmpty()) ++failed;
        // Columns: id, "OK" or the problems joined by "; ", then the caption with the Koc note
        // appended to it without a tab.
        Out(QStringLiteral("%1\t%2\t%3%4")
                .arg(r.ID)
                .arg(problems.isEmpty() ? QStringLiteral("OK") : Printable(problems.join(QStringLiteral("; "))), Printable(r.Caption),
                     Printable(note)));
    }
    if (failed > 0) Err(Format("%d of %d runs failed their checks.", {failed, static_cast<int>(chosen.size())}));
    // Any run with problems gives ceRunsFailed, after the count has gone to standard error.
    return failed > 0 ? ceRunsFailed : ceOK;
}

int TCommandLine::Calculate()
{
    const TProject project = FindProject(FParser.value(QStringLiteral("project")));
    // beside a writer the marks are that program's to make; a changed substance still shows as "Outdated"
    if (!FBesideWriter) TSubstanceChanges::InvalidateChangedSubstances(project.ID);
    const QList<TRun> chosen = ChosenRuns(project, ProjectRuns(project.ID));
    // An empty choice was already told by ChosenRuns, or the project has no runs, and it counts as
    // success without starting a calculation.
    if (chosen.isEmpty()) return ceOK;
    QList<int> ids;
    QHash<int, QString> captions;
    // The captions are kept by id because the progress lines name each run while only its id
    // arrives with a status change.
    for (const TRun& run : chosen) {
        ids << run.ID;
        captions.insert(run.ID, run.Caption);
    }
    return CalculateRuns(project, ids, captions);
}

// Drives one TCalculation on the application's event loop. It sets the signal handler and the
// progress connections, calls Start, and lets exec() run until Finished quits the loop. Then it
// reads the runs' statuses back and turns them into an exit code.
int TCommandLine::CalculateRuns(const TProject& aProject, const QList<int>& aIDs, const QHash<int, QString>& aCaptions)
{
    const TProject& project = aProject;
    const QList<int>& ids = aIDs;
    const QHash<int, QString>& captions = aCaptions;
    TCalculation calculation(project.ID);
    calculation.SetProgressCaption(project.Caption);
    const bool onCluster = FParser.isSet(QStringLiteral("slurm"));
    // The handler announces the cancel and calls Cancel on the calculation; any later signal only
    // sets the cancel that is already running.
    FStopSignals->OnSignal([&calculation, onCluster, this] {
        FProgress.Line(onCluster ? QStringLiteral("Cancelling: the job array is cancelled on the cluster, finished runs keep their results.")
                                 : QStringLiteral("Cancelling: running model processes end, nothing new starts."));
        calculation.Cancel();
    });
    // a signal during the shutdown finds no calculation any more
    const std::unique_ptr<TCloseSignals, void (*)(TCloseSignals*)> forget(FStopSignals.get(), [](TCloseSignals* aSignals) {
        aSignals->OnSignal(nullptr);
    });
    // With --yes the console answers the high-sorption question Yes; otherwise a refusal ends
    // here. A refusal that came with a signal is reported as cancelled, not as bad usage.
    if (!calculation.CheckHighKoc(ids)) {
        Err(QStringLiteral("kavelo: nothing was calculated: the high sorption warning was not confirmed (give --yes to confirm it)."));
        return TCloseSignals::Signalled() ? ceCancelled : ceUsage;
    }

    TCalculationOptions options;
    options.Execute = !FParser.isSet(QStringLiteral("generate-only"));
    const int machineCores = TModelList(false).MachineCoreCount();
    // The stored run options are loaded with this machine's core limit, so the stored choice fits
    // the machine.
    const TExecuteOptions stored = TExecuteOptions::Load(TApplicationSettings::GetSingleton(), TExecuteOptions::MaxNrOfCores(machineCores));
    // CheckOptions ensured --cores is a number of 1 or more. Example: --cores 16 on an 8-core
    // machine prints a note and runs 8 at once. Without --cores the stored choice is used, at
    // least 1.
    options.Cores = FParser.isSet(QStringLiteral("cores")) ? FParser.value(QStringLiteral("cores")).toInt() : std::max(stored.NrOfCores, 1);
    if (!onCluster && options.Cores > machineCores) {
        Err(Format("This machine has %d cores: %d runs at once.", {machineCores, machineCores}));
        options.Cores = machineCores;
    }
    if (onCluster) {
        // the partition, the most tasks and the extra sbatch options of the run options, unless given here
        options.Where = TRunPlace::SlurmCluster;
        // Starts from the stored Slurm options and overrides the partition and the task limit only
        // when they are given.
        options.Slurm = stored.Slurm;
        if (FParser.isSet(QStringLiteral("partition"))) options.Slurm.Partition = FParser.value(QStringLiteral("partition"));
        if (FParser.isSet(QStringLiteral("max-tasks"))) options.Slurm.MaxTasks = FParser.value(QStringLiteral("max-tasks")).toInt();
        FProgress.SetOnCluster(true);
        if (FSlurmPoll) calculation.SetSlurmPollInterval(*FSlurmPoll);
    }
    if (FParser.isSet(QStringLiteral("outputs"))) {
        const QString outputs = FParser.value(QStringLiteral("outputs"));
        // CheckOptions allowed only selected, all and none, so anything that is neither all nor
        // none here is selected.
        options.OutputOption = outputs == QStringLiteral("all")    ? TOutputOption::AllGraphs
                               : outputs == QStringLiteral("none") ? TOutputOption::NoOutput
                                                                   : TOutputOption::SelectedPerRun;
    }

    // Stays false until the first Progress signal, so statuses set while runs are prepared are not
    // told as finished runs.
    bool modelRunning = false;
    QSet<int> finished;
    // runs that failed their checks never reach the model
    int jobs = 0;
    // Each progress report refreshes jobs and the counter. Off a terminal Show prints nothing, and
    // the status lines below carry the progress instead.
    QObject::connect(&calculation, &TCalculation::Progress, [&](int aFinished, int aBusy, int aTotal) {
        modelRunning = true;
        jobs = aTotal;
        FProgress.Show(aFinished, aBusy, aTotal);
    });
    QObject::connect(&calculation, &TCalculation::Waiting, [&](const QString& aWhy) {
        // said once when it begins; the end of a wait shows in the progress
        if (!aWhy.isEmpty()) FProgress.Line(Printable(aWhy));
    });
    QObject::connect(&calculation, &TCalculation::RunStatusChanged, [&](int aRunID, const QString& aStatus) {
        // while the model runs a status is a finished run; afterwards every run gets its status again
        if (!modelRunning || FProgress.Terminal() || RunStatusOf(aStatus) == TRunStatus::Prepared || finished.contains(aRunID)) return;
        // An empty status after a cancel was asked for means the run was stopped, not finished. It
        // stays out of finished, so the count keeps to runs that ended.
        if (aStatus.isEmpty() && calculation.CancelRequested()) {
            // a run the cancel stopped did not finish
            FProgress.Line(
                QStringLiteral("Run %1 %2: stopped by the cancel").arg(QString::number(aRunID), Printable(captions.value(aRunID))));
            return;
        }
        // Example line: "Run 12 Maize: Error: <first error line> (3 of 10 finished)". The count is
        // finished.size() against jobs.
        finished.insert(aRunID);
        // one substitution: a cause may hold a "%"
        FProgress.Line(QStringLiteral("Run %1 %2: %3 (%4 of %5 finished)")
                           .arg(QString::number(aRunID), Printable(captions.value(aRunID)), Printable(StatusWithCause(aRunID, aStatus)),
                                QString::number(finished.size()), QString::number(jobs)));
    });
    // the same calculation as the window's, driven by this program's one event loop
    QObject::connect(&calculation, &TCalculation::Finished, QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    // Finished quits through a queued connection. The quit is handled by the running exec() even
    // when Finished comes before the loop starts.
    calculation.Start(ids, options);
    // Returns only after Finished. Meanwhile stop signals reach this loop and cancel the
    // calculation through the handler above.
    QCoreApplication::exec();
    const TCalculationResult result = calculation.Result();
    // Cleared after the loop, so no later status change is printed as a finished run.
    modelRunning = false;
    FProgress.EndLine();

    QList<TRun> after;
    // The statuses are read again from the database, in the project's order, for the calculated
    // ids only.
    for (const TRun& run : ProjectRuns(project.ID))
        if (ids.contains(run.ID)) after << run;
    // After a cancel, the runs are still listed so a script sees which ones kept results.
    if (result.Cancelled) {
        Err(QStringLiteral("kavelo: cancelled; finished runs keep their results."));
        PrintRuns(after);
        return ceCancelled;
    }
    // Declined means a question was answered No: nothing ran, and no table is printed.
    if (result.Declined) {
        Err(QStringLiteral("kavelo: nothing was calculated: a question was answered No (give --yes to answer Yes)."));
        return ceUsage;
    }
    PrintRuns(after);
    // A calculation-wide error fails the command even when each listed run looks right.
    if (!result.Error.isEmpty()) return ceRunsFailed;
    QStringList failed;
    for (const TRun& run : after) {
        // When the model ran, a run must end "Available". With --generate-only it only must not be
        // among the invalid runs or the runs whose inputs failed.
        const bool ok =
            options.Execute ? RunStatusOf(run.Status) == TRunStatus::Available : !result.InvalidRuns.contains(run.ID) && !result.InputFailures.contains(run.ID);
        if (!ok) failed << QStringLiteral("%1 (%2)").arg(run.ID).arg(run.Status.isEmpty() ? QStringLiteral("no result") : run.Status);
    }
    if (failed.isEmpty()) return ceOK;
    Err(QStringLiteral("Runs not \"Available\": ") + failed.join(QStringLiteral(", ")));
    return ceRunsFailed;
}

int TCommandLine::Report()
{
    // CheckOptions ensured exactly one run argument.
    const QString text = FParser.positionalArguments().at(1);
    bool ok = false;
    const int runID = text.toInt(&ok);
    if (!ok) throw EUsage(Format("\"%s\" is not a run id", {text}));
    TdcRUNS runs(&TDACDatabaseConnection::GetSingleton().GetDACDatabase());
    runs.SetBoundFilter(QStringLiteral("RUNID=?"), {runID});
    runs.Open(omReplace);
    // An unknown id is bad usage, and the message names the database searched.
    if (runs.Count() == 0) throw EUsage(Format("Run %d not found in the database %s", {runID, runs.DBNotOwned()->DBPath()}));
    const QString target =
        FParser.isSet(QStringLiteral("output")) ? QFileInfo(FParser.value(QStringLiteral("output"))).absoluteFilePath() : QString();
    if (!target.isEmpty()) {
        // The given path is checked together with the database's path before anything is written.
        const QString problem = TRunReport::OutputProblem(target, runs.DBNotOwned()->DBPath());
        if (!problem.isEmpty()) throw EUsage(problem);
    }
    Out(TRunReport::Write(runID, target));
    // The page is written even without a summary file; the missing file only changes the exit code
    // to ceRunsFailed.
    if (!QFileInfo::exists(TRunFiles::SummaryFile(runID))) {
        Err(Format("Run %d has no summary file: the page says so.", {runID}));
        return ceRunsFailed;
    }
    return ceOK;
}

QList<int> TCommandLine::ChosenResultRuns(const TProject& aProject) const
{
    // results of a substance changed in the plug-in are not shown as available;
    // beside a writer the marks are that program's to make (such runs still show "Outdated")
    if (!FBesideWriter) TSubstanceChanges::InvalidateChangedSubstances(aProject.ID);
    QList<int> ids;
    for (const TRun& run : ChosenRuns(aProject, ProjectRuns(aProject.ID))) ids << run.ID;
    // an empty list would mean every run
    if (ids.isEmpty()) throw EUsage(Format("Project \"%s\" has no runs", {aProject.Caption}));
    return ids;
}

int TCommandLine::Results()
{
    const TProject project = FindProject(FParser.value(QStringLiteral("project")));
    int code = ceOK;
    // code becomes ceRunsFailed when a run's summary could not be read, yet the other rows are
    // still written.
    const QVector<TResultRow> rows = ResultRows(project, code);
    // With --xlsx and neither --json nor --csv, the workbook's path is the only output.
    if (WriteWorkbook([&rows](const QString& aPath) { TResultExport::WriteXlsx(rows, aPath); })) return code;
    // CSV is the default whenever --json is absent.
    const QByteArray text = FParser.isSet(QStringLiteral("json")) ? TResultExport::Json(project.ID, project.Caption, rows).toJson()
                                                                  : TResultExport::Csv(rows);
    OutBytes(text);
    return code;
}

// Gets the rows for the chosen runs and tells each run's first problem once, even when several of
// its rows carry one. A run with three substances and an unreadable summary gives one message.
QVector<TResultRow> TCommandLine::ResultRows(const TProject& aProject, int& aCode) const
{
    const QList<int> ids = ChosenResultRuns(aProject);
    const QVector<TResultRow> rows = TResultTable::Rows(TResultTable::ProjectRuns(aProject.ID, ids));
    QSet<int> told;
    for (const TResultRow& row : rows) {
        if (row.Problem.isEmpty() || told.contains(row.RunID)) continue;
        told.insert(row.RunID);
        Err(Format("Run %d: %s", {row.RunID, row.Problem}));
        aCode = ceRunsFailed;
    }
    return rows;
}

// The workbook is written before anything is printed. With --json or --csv it returns false, so
// the caller prints the table too; otherwise it prints the path and returns true.
bool TCommandLine::WriteWorkbook(const std::function<void(const QString&)>& aWrite) const
{
    if (!FParser.isSet(QStringLiteral("xlsx"))) return false;
    const QString path = QFileInfo(FParser.value(QStringLiteral("xlsx"))).absoluteFilePath();
    // A problem with the target is bad usage, found before the workbook is built.
    const QString problem = OutputTargetProblem(path, QStringLiteral("the workbook"));
    if (!problem.isEmpty()) throw EUsage(problem);
    aWrite(path);
    if (FParser.isSet(QStringLiteral("json")) || FParser.isSet(QStringLiteral("csv"))) return false;
    Out(path);
    return true;
}

int TCommandLine::Risk()
{
    const TProject project = FindProject(FParser.value(QStringLiteral("project")));
    const QVector<TRac> racs = TRacs::OfProject(TDACDatabaseConnection::GetSingleton().GetDACDatabase(), project.ID);
    // Without RACs there is nothing to judge, so this is bad usage before any result is read.
    if (racs.isEmpty())
        throw EUsage(Format("Project \"%s\" has no RACs: enter them in the RACs window of the project", {project.Caption}));
    TPecBasis basis;
    if (FParser.isSet(QStringLiteral("percentile"))) {
        const QString text = FParser.value(QStringLiteral("percentile"));
        bool ok = false;
        // The C locale reads "95.5" with a dot, whatever the user's locale.
        basis.Percentile = QLocale::c().toDouble(text, &ok);
        // The negated test also refuses NaN, which fails every comparison. 0 is refused, 100 is
        // accepted.
        if (!ok || !(basis.Percentile > 0 && basis.Percentile <= 100))
            throw EUsage(Format("--percentile must be a number above 0 and at most 100, not \"%s\"", {text}));
    }
    int code = ceOK;
    // Unreadable summaries have already set code; a failed RAC sets the same code, so exit 1
    // covers both.
    const TRiskMatrix matrix = TRiskMatrix::Compute(ResultRows(project, code), racs, basis);
    if (matrix.AnyFailure()) code = ceRunsFailed;
    if (WriteWorkbook([&matrix](const QString& aPath) { TRiskExport::WriteXlsx(matrix, aPath); })) return code;
    OutBytes(FParser.isSet(QStringLiteral("json")) ? TRiskExport::Json(project.ID, project.Caption, matrix).toJson()
                                                    : TRiskExport::Csv(matrix));
    return code;
}

// Makes variant runs of the chosen runs for each combination in the plan and calculates them with
// --calculate. It then ranks every variant of those runs, those made now and those made earlier,
// against the project's RACs.
int TCommandLine::Mitigate()
{
    const TProject project = FindProject(FParser.value(QStringLiteral("project")));
    TDACDatabase& db = TDACDatabaseConnection::GetSingleton().GetDACDatabase();
    const QList<TRun> all = ProjectRuns(project.ID);
    QList<int> sources;
    for (const TRun& run : ChosenRuns(project, all)) sources << run.ID;
    TMitigationPlan plan;
    // Any Exception while reading or checking the plan is rethrown as EUsage, so it ends with the
    // usage exit code. An EUsage passes through unchanged.
    try {
        if (FParser.isSet(QStringLiteral("buffer"))) plan.Buffers = TMitigationPlan::ParseList(FParser.value(QStringLiteral("buffer")), QStringLiteral("--buffer"));
        if (FParser.isSet(QStringLiteral("nozzle"))) plan.Nozzles = TMitigationPlan::ParseList(FParser.value(QStringLiteral("nozzle")), QStringLiteral("--nozzle"));
        if (FParser.isSet(QStringLiteral("strip"))) plan.Strips = TMitigationPlan::ParseList(FParser.value(QStringLiteral("strip")), QStringLiteral("--strip"));
        plan.Check(TMitigationCatalogue::Load(db));
    } catch (const EUsage&) {
        throw;
    } catch (const Exception& e) {
        throw EUsage(e.Message());
    }
    TMitigationCreation made;
    try {
        // An error while making variants becomes a plain Exception with a prefix saying no run was
        // made. StartUpAndRun then shows it and exits ceRunsFailed.
        made = TMitigationVariants::Create(db, project.ID, sources, plan);
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("No run was made: ") + e.Message());
    }
    for (const QString& note : made.Notes) Err(Printable(note));
    // The count goes to standard error, so standard output holds only the variant table or the
    // ranking.
    Err(Format("Made %d runs.", {static_cast<int>(made.Variants.size())}));
    QList<int> ids;
    QHash<int, QString> captions;
    for (const TMitigationVariant& v : made.Variants) {
        ids << v.RunID;
        captions.insert(v.RunID, v.Caption);
    }
    int code = ceOK;
    // The variants are calculated only with --calculate and when at least one was made. A cancel
    // or a refused question returns at once, without ranking.
    if (FParser.isSet(QStringLiteral("calculate")) && !ids.isEmpty()) {
        code = CalculateRuns(project, ids, captions);
        if (code == ceCancelled || code == ceUsage) return code;
    } else {
        // Without --calculate, the new variants are listed as id and caption.
        for (const TMitigationVariant& v : made.Variants) Out(QStringLiteral("%1\t%2").arg(v.RunID).arg(Printable(v.Caption)));
    }
    const QVector<TRac> racs = TRacs::OfProject(db, project.ID);
    if (racs.isEmpty()) {
        // Missing RACs only skip the ranking; the variants stay made, and the code from the
        // calculation is kept.
        Err(Format("Project \"%s\" has no RACs: the combinations are not ranked", {project.Caption}));
        return code;
    }
    // every variant of the runs, made now or before, competes with its run
    QList<int> allIDs;
    for (const TRun& run : ProjectRuns(project.ID)) allIDs << run.ID;
    // Links cover every run of the project, so variants made by earlier calls are found as well.
    const QHash<int, TMitigationLink> links = TMitigationVariants::Links(db, allIDs);
    QList<int> judged;
    // A variant counts for a chosen run when its link names that run as its source; a run without
    // a link counts for itself. Example: with --runs 5 and variants 20 and 21 linked to 5, judged
    // is 5, 20, 21 in the project's order.
    for (int id : allIDs)
        if (sources.contains(links.contains(id) ? links.value(id).SourceRunID : id)) judged << id;
    // No percentile basis is given here, unlike in risk.
    const TRiskMatrix matrix = TRiskMatrix::Compute(TResultTable::Rows(TResultTable::ProjectRuns(project.ID, judged)), racs);
    for (const TMitigationRanking& r : TMitigationVariants::Rank(matrix, links)) Out(Printable(r.Text()));
    return code;
}

int TCommandLine::Diff()
{
    QList<int> ids;
    TdcRUNS runs(&TDACDatabaseConnection::GetSingleton().GetDACDatabase());
    // Each id is checked against the database before any input text is built; the one record set
    // is reopened with a new filter for each id.
    for (const QString& text : FParser.positionalArguments().mid(1)) {
        bool ok = false;
        const int id = text.toInt(&ok);
        if (!ok) throw EUsage(Format("\"%s\" is not a run id", {text}));
        runs.SetBoundFilter(QStringLiteral("RUNID=?"), {id});
        runs.Open(omReplace);
        if (runs.Count() == 0) throw EUsage(Format("Run %d not found in the database %s", {id, runs.DBNotOwned()->DBPath()}));
        ids << id;
    }
    const bool calculated = FParser.isSet(QStringLiteral("calculated"));
    TInputText left, right;
    try {
        left = calculated ? TInputDifference::Calculated(ids.at(0)) : TInputDifference::Current(ids.at(0));
        right = calculated ? TInputDifference::Calculated(ids.at(1)) : TInputDifference::Current(ids.at(1));
    } catch (const EInputValueNotSet& e) {
        Err(QStringLiteral("kavelo: ") + e.UserText());
        return ceCannotCompare;
    } catch (const Exception& e) {
        Err(QStringLiteral("kavelo: ") + e.Message());
        return ceCannotCompare;
    }
    // the titles hold run names: a stored line break would forge a header line, an escape reach the terminal
    left.Title = Printable(left.Title);
    right.Title = Printable(right.Title);
    const QString text = TInputDifference::Unified(left, right);
    // Written as UTF-8, not in the local encoding Out uses, and without an added line break.
    const QByteArray bytes = text.toUtf8();
    OutBytes(bytes);
    // An empty unified difference means the inputs are equal and gives ceOK; any text means they
    // differ.
    return text.isEmpty() ? ceOK : ceRunsFailed;
}

int TCommandLine::Bundle()
{
    const TProject project = FindProject(FParser.value(QStringLiteral("project")));
    const QList<int> ids = ChosenResultRuns(project);
    const QString path = QFileInfo(FParser.value(QStringLiteral("output"))).absoluteFilePath();
    const QString problem =
        OutputTargetProblem(path, QStringLiteral("the bundle"), TDACDatabaseConnection::GetSingleton().GetDACDatabase().DBPath());
    if (!problem.isEmpty()) throw EUsage(problem);
    TBundleOptions options;
    options.AllowIncomplete = FParser.isSet(QStringLiteral("allow-incomplete"));
    options.TimeSeries = FParser.isSet(QStringLiteral("time-series"));
    if (FParser.isSet(QStringLiteral("max-file-size")))
        options.MaxFileBytes = static_cast<qint64>(FParser.value(QStringLiteral("max-file-size")).toDouble() * 1024 * 1024);
    TBundleManifest manifest;
    try {
        manifest = TBundleWriter::Write(project.ID, ids, options, path);
    } catch (const EDACStateValueError& e) {
        Err(QStringLiteral("kavelo: nothing was bundled: ") + e.Message());
        return ceRunsFailed;
    }
    // Incomplete runs are named with their status, or "not calculated" when they have none.
    for (const TBundleRun& run : manifest.Runs)
        if (run.Incomplete) Err(Format("Run %d (%s) is bundled incomplete.", {run.ID, run.Status.isEmpty() ? QStringLiteral("not calculated") : run.Status}));
    for (const TBundleLeftOut& left : manifest.LeftOut) Err(Format("Left out: %s: %s", {Printable(left.What), left.Why}));
    // The count reported adds 2 to the manifest's listed files.
    Err(Format("Bundled %s in %d files.", {TBundleReport::Runs(static_cast<int>(manifest.Runs.size())), static_cast<int>(manifest.Files.size()) + 2}));
    // Only the bundle's path goes to standard output, so a script can read it; everything else
    // went to standard error.
    Out(path);
    return ceOK;
}

// Works without the database. It checks the bundle against its manifest and prints the check's
// lines, and it reruns only when every file matched.
int TCommandLine::Verify()
{
    const QString path = QFileInfo(FParser.positionalArguments().at(1)).absoluteFilePath();
    // A missing path, or one that is a folder, is bad usage.
    if (!QFileInfo(path).isFile()) {
        Err(Format("kavelo: the bundle \"%s\" does not exist or is no file", {path}));
        return ceUsage;
    }
    TBundleCheckResult checked;
    try {
        checked = TBundleCheck::Check(path);
    } catch (const EBundleUnreadable& e) {
        Err(QStringLiteral("kavelo: ") + e.Message());
        // An unreadable bundle exits ceCannotStart, the code the help gives verify for a bundle
        // that cannot be read.
        return ceCannotStart;
    }
    for (const QString& line : TBundleReport::CheckLines(checked)) Out(Printable(line));
    if (!checked.Verified()) {
        Err(Format("kavelo: the bundle does not match its manifest: %d files differ.", {static_cast<int>(checked.Problems.size())}));
        return ceRunsFailed;
    }
    if (!FParser.isSet(QStringLiteral("rerun"))) return ceOK;
    try {
        // Unpacking during the rerun can also find the bundle unreadable; the progress line is
        // ended before that message.
        return Rerun(path, checked);
    } catch (const EBundleUnreadable& e) {
        FProgress.EndLine();
        Err(QStringLiteral("kavelo: ") + e.Message());
        return ceCannotStart;
    }
}

// Unpacks the bundle into a temporary folder that QTemporaryDir removes when it goes out of scope.
// The bundle's runs are calculated there on a worker thread while the main thread's event loop
// receives stop signals. The summaries are then compared with the manifest's numbers.
int TCommandLine::Rerun(const QString& aBundle, const TBundleCheckResult& aChecked)
{
    QTemporaryDir temporary;
    if (!temporary.isValid()) throw Exception(QStringLiteral("No temporary folder to unpack the bundle into: ") + temporary.errorString());
    // a run folder as any project has: the cluster's check of a task finds its files there
    const QString folder = temporary.filePath(QStringLiteral("KAVELO"));
    if (!QDir().mkdir(folder)) throw Exception(Format("Cannot create the folder \"%s\" to unpack the bundle into", {folder}));
    TBundleCheck::Unpack(aBundle, aChecked, folder);
    // The model program comes from the install layout, since verify opens no database.
    const QString model = TInstallLayout::Of(QString()).ModelProgram();
    TRerunPlace place;
    // Without --cores every core of the machine is used, unlike calculate, which uses the stored
    // choice.
    place.Cores = FParser.isSet(QStringLiteral("cores")) ? FParser.value(QStringLiteral("cores")).toInt() : TModelList(false).MachineCoreCount();
    if (FParser.isSet(QStringLiteral("slurm"))) {
        // without a database there are no stored run options: the cluster's defaults unless given here
        place.Slurm = TSlurmOptions{};
        if (FParser.isSet(QStringLiteral("partition"))) place.Slurm->Partition = FParser.value(QStringLiteral("partition"));
        if (FParser.isSet(QStringLiteral("max-tasks"))) place.Slurm->MaxTasks = FParser.value(QStringLiteral("max-tasks")).toInt();
        place.SlurmPoll = FSlurmPoll;
        FProgress.SetOnCluster(true);
    }
    TBundleRerun rerun(folder, aChecked.Manifest);
    // The handler runs on the main thread while Run works on the runner thread; Cancel is what
    // stops it.
    FStopSignals->OnSignal([&rerun, this] {
        FProgress.Line(QStringLiteral("Cancelling: running model processes end, nothing new starts."));
        rerun.Cancel();
    });
    // Declared after rerun, so it is destroyed first and the handler that refers to rerun is gone
    // before rerun is.
    const std::unique_ptr<TCloseSignals, void (*)(TCloseSignals*)> forget(FStopSignals.get(), [](TCloseSignals* aSignals) {
        aSignals->OnSignal(nullptr);
    });
    TRerunResult result;
    std::exception_ptr failure;
    // the runs go on a thread of their own: the stop signals reach this one's event loop
    std::thread runner([&] {
        try {
            // Progress is shown from the worker thread, with busy taken as total minus finished: 3
            // of 10 shows 7 busy.
            result = rerun.Run(model, place, [this](int aFinished, int aTotal) { FProgress.Show(aFinished, aTotal - aFinished, aTotal); });
        } catch (...) {
            // The exception is kept to be rethrown on the main thread after join; an exception
            // leaving a std::thread would end the program.
            failure = std::current_exception();
        }
        // Posted after success and after failure alike, so the exec below always returns; the main
        // thread's loop handles the queued quit.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    });
    QCoreApplication::exec();
    // Joined before result, failure or the cancel state is read, so the thread's writes are
    // complete.
    runner.join();
    FProgress.EndLine();
    // A failure on the thread surfaces here. EBundleUnreadable is caught by Verify; other
    // exceptions reach RunCommandLine's handlers.
    if (failure) std::rethrow_exception(failure);
    if (rerun.Cancelled()) {
        Err(QStringLiteral("kavelo: cancelled; nothing was compared."));
        return ceCancelled;
    }
    for (const QString& line : TBundleReport::RerunLines(result, aChecked.Manifest.Model)) Out(Printable(line));
    // The rerun's lines are printed in full; any difference in a number gives ceRunsFailed.
    return result.Identical() ? ceOK : ceRunsFailed;
}

}  // namespace

// Splits the text on commas, then each part on "-". Each part must be an id of 1 or more or a
// rising range. Example: " 1, 4 ,10-20" gives 1-1, 4-4 and 10-20, while "20-10", "0", "+3",
// "1-2-3" and "1,,2" are refused with the whole text quoted.
bool TRunSpec::Parse(const QString& aText, TRunSpec& aSpec, QString& aError)
{
    aSpec.Ranges.clear();
    const auto bad = [&](const QString& aPart) {
        aError = Format("Bad run list \"%s\": \"%s\" is not a run id or a range of run ids (for example \"1,4,10-20\")", {aText, aPart});
        return false;
    };
    // Empty or blank text is refused at once instead of giving an empty spec.
    if (aText.trimmed().isEmpty()) return bad(aText);
    for (const QString& raw : aText.split(QLatin1Char(','))) {
        const QString part = raw.trimmed();
        const QStringList bounds = part.split(QLatin1Char('-'));
        if (bounds.size() > 2) return bad(part);
        TRange range;
        bool ok = false;
        range.From = bounds.first().trimmed().toInt(&ok);
        // toInt accepts a leading "+", so it is refused here. A negative number never parses,
        // since its "-" splits the part and leaves an empty first bound.
        if (!ok || range.From < 1 || bounds.first().trimmed().startsWith(QLatin1Char('+'))) return bad(part);
        // A single id is the range from itself to itself.
        range.To = range.From;
        if (bounds.size() == 2) {
            range.To = bounds.last().trimmed().toInt(&ok);
            if (!ok || range.To < range.From || bounds.last().trimmed().startsWith(QLatin1Char('+'))) return bad(part);
        }
        aSpec.Ranges << range;
    }
    // aError is cleared only on success.
    aError.clear();
    return true;
}

// Returns true at the first argument that is not a known window-system option: a plain word, a
// "--" option or an unknown single-dash one. Only no arguments, or window options alone, keep the
// windows. Example: "-style fusion" gives false, "-style fusion list" gives true.
bool IsCommandLine(int argc, char* argv[])
{
    // The window system's own options (as QGuiApplication reads them), with the number of values each takes.
    static const QHash<QString, int> windowOptions = {
        {"platform", 1}, {"platformpluginpath", 1}, {"platformtheme", 1}, {"plugin", 1}, {"qwindowgeometry", 1},
        {"geometry", 1}, {"qwindowicon", 1}, {"icon", 1}, {"qwindowtitle", 1}, {"title", 1}, {"display", 1},
        {"name", 1}, {"style", 1}, {"stylesheet", 1}, {"session", 1}, {"reverse", 0}, {"widgetcount", 0},
        {"nograb", 0}, {"dograb", 0}, {"sync", 0}, {"visual", 1}, {"ncols", 1}, {"cmap", 0},
    };
    for (int i = 1; i < argc; ++i) {
        QString option = QString::fromLocal8Bit(argv[i]);
        if (!option.startsWith(QLatin1Char('-')) || option.startsWith(QLatin1String("--"))) return true;
        option.remove(0, 1);
        // "-style=fusion" carries its value
        const qsizetype equals = option.indexOf(QLatin1Char('='));
        // The name before "=" is looked up, so "-style=fusion" matches "style" and carries its
        // value.
        const auto known = windowOptions.constFind(equals < 0 ? option : option.left(equals));
        if (known == windowOptions.constEnd()) return true;
        // A value given as the next argument is skipped. A value missing at the end only ends the
        // loop.
        if (equals < 0) i += *known;
    }
    return false;
}

int RunCommandLine(int argc, char* argv[])
{
    // A core application without a GUI: no window is made, and its event loop drives CalculateRuns
    // and Rerun.
    QCoreApplication app(argc, argv);
    // a message and an exit code for a script, never an abort
    try {
        // Run returns the exit code; only exceptions that escape it reach the handlers below.
        return TCommandLine(app.arguments()).Run();
    } catch (const Exception& e) {
        Err(QStringLiteral("kavelo: ") + e.Message());
    } catch (const std::bad_alloc&) {
        Err(QStringLiteral("kavelo: out of memory"));
    } catch (const std::exception& e) {
        Err(QStringLiteral("kavelo: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Err(QStringLiteral("kavelo: an unknown error ended the program"));
    }
    // Any exception that reached here gives ceRunsFailed after its message.
    return ceRunsFailed;
}
