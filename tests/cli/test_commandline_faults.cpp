// The command line where the set-up, the paths or the data are hostile: each
// case is the real program on a copy of the example database.
#include "CommandLineFixture.h"

#include "CaseName.h"

#include "TDACDatabase.h"
#include "TRegistryKey.h"

#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

using ::testing::HasSubstr;
using ::testing::Not;

using namespace commandlinetest;

namespace {

// ---- report --output, results --xlsx: only a regular file or a new name, never the database

struct TOutputCase {
    // Used in the test's name through CaseName, joined after the writer's name, as in "Report"
    // plus "TheDatabase".
    const char* Name;
    // Makes the target in the test's folder (aDir) beside the database aDatabase; answers its path.
    std::function<QString(const QString& aDir, const QString& aDatabase)> Make;
    // Holds a fragment that the program's standard error must contain when it refuses the target;
    // the test matches it as a substring, not as the whole message.
    const char* Refusal;  // empty: written
};

// A command that writes a file the user names, and how the file it wrote begins.
struct TWriterCase {
    // Used in the test's name through CaseName, placed before the target's name.
    const char* Name;
    // The target path is appended after these arguments, so each list must end with the option
    // that takes the file name.
    std::vector<const char*> Arguments;  // the target follows
    // Compared against the first bytes of the written file: "<!DOCTYPE html>" for a report page,
    // "PK" for a workbook.
    const char* Begins;
    int Code;  // when written: the report of a run without results says so by its exit code
};

// Combine pairs every writer with every target, so the two writers and nine targets give eighteen
// cases.
class OutputTargetTest : public CommandLineTest, public ::testing::WithParamInterface<std::tuple<TWriterCase, TOutputCase>> {};

// Each case starts from a fresh copy of the database in FDir, so a target that is the database or
// a link to it puts the real file at risk.
TEST_P(OutputTargetTest, RefusesWhatIsNoRegularFileOrNewNameAndNeverTheDatabase)
{
    const auto& [writer, output] = GetParam();
    // The file that the ALinkToAnotherFile target points at; it must keep its text in every case,
    // whether written or refused.
    const QString victim = FDir.filePath(QStringLiteral("victim.txt"));
    WriteText(victim, "keep me\n");
    // Make receives the folder and the database path and may create a link, FIFO or folder before
    // the program runs.
    const QString target = output.Make(FDir.path(), DatabasePath());
    QStringList arguments;
    for (const char* a : writer.Arguments) arguments << QString::fromLatin1(a);
    arguments << target;
    // The checks below run whatever the exit code was, so a refusal that still damaged a file is
    // caught.
    const TProgramResult r = RunProgram(arguments);
    // still the database, not a page or a workbook
    EXPECT_EQ(ReadText(DatabasePath()).left(1), QByteArray(1, '\x01'));
    EXPECT_FALSE(ReadText(DatabasePath()).contains("Summary report"));
    EXPECT_FALSE(ReadText(DatabasePath()).startsWith("PK"));
    // A write through the symbolic link to victim.txt would replace "keep me".
    EXPECT_EQ(ReadText(victim), "keep me\n");
    // A non-empty Refusal means a refusal is expected: exit code 2, the reason on standard error
    // and nothing on standard output.
    if (*output.Refusal) {
        EXPECT_EQ(r.Code, 2) << r.Err.toStdString();
        EXPECT_THAT(r.Err.toStdString(), HasSubstr(output.Refusal));
        EXPECT_TRUE(r.Out.isEmpty()) << r.Out.toStdString();
        // still the database: its projects are listed
        EXPECT_EQ(RunProgram({"list"}).Code, 0);
        return;
    }
    // The report of a run without results exits 1 even when the page is written; the workbook
    // exits 0.
    EXPECT_EQ(r.Code, writer.Code) << r.Err.toStdString();
    // On success, standard output holds only the absolute path of the file that was written.
    EXPECT_EQ(r.Out.trimmed(), QFileInfo(target).absoluteFilePath());
    EXPECT_TRUE(ReadText(target).startsWith(writer.Begins)) << ReadText(target).left(40).toStdString();
}

// The report uses run 1 of the example project, which has no results at this point.
const TWriterCase kWriters[] = {
    {"Report", {"report", "1", "--output"}, "<!DOCTYPE html>", 1},
    {"Workbook", {"results", "--project", "Example", "--xlsx"}, "PK", 0},
};

// The sixth argument builds each test name from the index and the two case names.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputTargetTest,
    ::testing::Combine(::testing::ValuesIn(kWriters), ::testing::Values(TOutputCase{"TheDatabase", [](const QString&, const QString& aDb) { return aDb; }, "is the database file"},
                      TOutputCase{"AHardLinkOfTheDatabase",
                                  [](const QString& aDir, const QString& aDb) {
                                      // Every target except AFolder and ANameInAMissingFolder is
                                      // named page.htm in the test's folder.
                                      const QString link = aDir + QStringLiteral("/page.htm");
                                      // A hard link shares the database's inode under another
                                      // path, so the refusal must go by the file's identity, not
                                      // by its name; the expected message is the same as for the
                                      // database path itself.
                                      EXPECT_EQ(::link(QFile::encodeName(aDb).constData(), QFile::encodeName(link).constData()), 0);
                                      return link;
                                  },
                                  "is the database file"},
                      TOutputCase{"ALinkToTheDatabase",
                                  [](const QString& aDir, const QString& aDb) {
                                      const QString link = aDir + QStringLiteral("/page.htm");
                                      // QFile::link creates a symbolic link; any symbolic link is
                                      // refused, even one that points at the database.
                                      EXPECT_TRUE(QFile::link(aDb, link));
                                      return link;
                                  },
                                  "is a symbolic link"},
                      TOutputCase{"ALinkToAnotherFile",
                                  [](const QString& aDir, const QString&) {
                                      const QString link = aDir + QStringLiteral("/page.htm");
                                      // A symbolic link to victim.txt: writing through it would
                                      // overwrite a file the user never named.
                                      EXPECT_TRUE(QFile::link(aDir + QStringLiteral("/victim.txt"), link));
                                      return link;
                                  },
                                  "is a symbolic link"},
                      TOutputCase{"AFifo",
                                  [](const QString& aDir, const QString&) {
                                      const QString fifo = aDir + QStringLiteral("/page.htm");
                                      // A FIFO with owner read and write permission; it exists but
                                      // is not a regular file.
                                      EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
                                      return fifo;
                                  },
                                  "is not a regular file"},
                      TOutputCase{"AFolder",
                                  [](const QString& aDir, const QString&) {
                                      // An existing folder under the expected name is also "not a
                                      // regular file".
                                      QDir(aDir).mkdir(QStringLiteral("pages"));
                                      return aDir + QStringLiteral("/pages");
                                  },
                                  "is not a regular file"},
                      TOutputCase{"ANameInAMissingFolder",
                                  [](const QString& aDir, const QString&) { return aDir + QStringLiteral("/none/page.htm"); },
                                  "does not exist"},
                      TOutputCase{"ARegularFile",
                                  [](const QString& aDir, const QString&) {
                                      // An existing regular file with other content may be
                                      // overwritten; Begins then checks that the old text is gone
                                      // from its start.
                                      const QString page = aDir + QStringLiteral("/page.htm");
                                      WriteText(page, "old page\n");
                                      return page;
                                  },
                                  ""},
                      TOutputCase{"ANewName", [](const QString& aDir, const QString&) { return aDir + QStringLiteral("/page.htm"); }, ""})),
    [](const auto& aInfo) {
        // For example, index 0 with "Report" and "TheDatabase" gives a name built from
        // "ReportTheDatabase".
        return CaseName(aInfo.index, std::string(std::get<0>(aInfo.param).Name) + std::get<1>(aInfo.param).Name);
    });

// ---- standard output on a full disk: the loss is said and the exit code is not 0

class LostOutputTest : public CommandLineTest, public ::testing::WithParamInterface<std::vector<const char*>> {};

// Standard output goes to /dev/full, where every write fails with ENOSPC; the program must report
// this on standard error and exit with 5.
TEST_P(LostOutputTest, IsReportedOnStandardErrorWithItsOwnExitCode)
{
    QStringList arguments;
    for (const char* a : GetParam()) arguments << QString::fromLatin1(a);
    // QProcess is used directly here rather than RunProgram, so that standard output can be sent
    // to a device instead of being captured.
    QProcess program;
    program.setProcessEnvironment(FEnvironment);
    program.setStandardOutputFile(QStringLiteral("/dev/full"));
    program.start(Executable(), arguments);
    // The program gets up to 120 seconds to finish; a hang fails the test instead of blocking it.
    ASSERT_TRUE(program.waitForFinished(120000));
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitCode(), 5) << err.toStdString();
    EXPECT_THAT(err.toStdString(), HasSubstr("the output could not be written (No space left on device)"));
}

// Five commands are covered; "--help" shows that output without any database is covered as well.
INSTANTIATE_TEST_SUITE_P(Cases, LostOutputTest,
                         ::testing::Values(std::vector<const char*>{"list"}, std::vector<const char*>{"status", "--project", "Example"},
                                           std::vector<const char*>{"results", "--project", "Example", "--csv"},
                                           std::vector<const char*>{"check", "--project", "Example"},
                                           std::vector<const char*>{"--help"}),
                         [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.front()); });

// ---- the model program missing, not executable, crashing: the cause per run

struct TModelCase {
    // Used in the test's name through CaseName.
    const char* Name;
    const char* Script;  // empty: no model program
    // Applied to the model script after it is written; ignored when Script is empty.
    QFile::Permissions Permissions;
    // The end of the message after the quoted model path.
    const char* Cause;
};

class BrokenModelTest : public CommandLineTest, public ::testing::WithParamInterface<TModelCase> {};

TEST_P(BrokenModelTest, NamesTheCauseInTheErrorFileAndOnTheProgressLine)
{
    // For the Missing case no script is written, so nothing exists at ModelPath.
    if (*GetParam().Script) {
        WriteText(ModelPath(), GetParam().Script);
        ASSERT_TRUE(QFile::setPermissions(ModelPath(), GetParam().Permissions));
    }
    // Exit code 1 is expected when runs fail, even though the command itself was well formed.
    const TProgramResult r = RunProgram({"calculate", "--project", "Example", "--runs", "1,3"});
    EXPECT_EQ(r.Code, 1) << r.Err.toStdString();
    // For example, the NotExecutable case expects: The model did not run: The program "<model
    // path>" is not executable.
    const std::string cause =
        QStringLiteral("The model did not run: The program \"%1\" %2").arg(ModelPath(), GetParam().Cause).toStdString();
    EXPECT_THAT(r.Err.toStdString(), HasSubstr("Run 1 D1 ditch drift only: Error: " + cause)) << r.Err.toStdString();
    EXPECT_THAT(r.Err.toStdString(), HasSubstr("Run 3 R1 stream drift only: Error: " + cause)) << r.Err.toStdString();
    // A model that never ran must be reported by its cause, not as a run that produced no results.
    EXPECT_THAT(r.Err.toStdString(), Not(HasSubstr("no result")));
    // The same cause is written to run 1's err file.
    EXPECT_THAT(QString::fromLatin1(ReadText(RunFile(1, "err"))).toStdString(), HasSubstr(cause));
    // Only runs 1 and 3 were calculated, so every other run keeps its status from kNotCalculated.
    QMap<int, QString> expected = kNotCalculated;
    expected[1] = expected[3] = "Error";
    EXPECT_EQ(StoredStatuses(), expected);
}

// The owner may read, write and execute; this is used for the scripts that run but crash or fail.
const QFile::Permissions kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
// Read permission for everyone but no execute bit at all, so the script exists yet cannot be
// started.
const QFile::Permissions kNotExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

INSTANTIATE_TEST_SUITE_P(Cases, BrokenModelTest,
                         ::testing::Values(TModelCase{"Missing", "", {}, "does not exist."},
                                           TModelCase{"NotExecutable", "#!/bin/sh\nexit 0\n", kNotExecutable, "is not executable."},
                                           TModelCase{"Crashing", "#!/bin/sh\nkill -SEGV $$\n", kExecutable, "crashed with signal 11 ("},
                                           TModelCase{"FailingWithoutFiles", "#!/bin/sh\nexit 3\n", kExecutable,
                                                      "ended with exit code 3."}),
                         [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.Name); });

// ---- a substance library that fails to load keeps its registration

struct TLibraryCase {
    const char* Name;
    // When true, the file is plain text that cannot be loaded as a library; when false, nothing is
    // written at the path.
    bool Exists;  // a file that is no library; else a path that is gone
    const char* Message;
};

class FailedLibraryTest : public CommandLineTest, public ::testing::WithParamInterface<TLibraryCase> {};

TEST_P(FailedLibraryTest, KeepsTheUsersRegistrationAndNamesTheFile)
{
    // The library path lies in the test's own folder, so a "Gone" case never finds an old file
    // there.
    const QString library = FDir.filePath(QStringLiteral("plugin/libkora.so"));
    if (GetParam().Exists) {
        QDir().mkpath(QFileInfo(library).absolutePath());
        WriteText(library, "no library");
    }
    // The path is registered for the current user under the KORA key, where the program reads it
    // from.
    TRegistryKey user(TRegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\Velderwerk\\KORA"));
    user.WriteString(QStringLiteral("kora_dll"), library);
    // Both a command that opens only the database and one that reads a project must fail the same
    // way.
    for (const QStringList& args : {QStringList{"list"}, QStringList{"status", "--project", "Example"}}) {
        const TProgramResult r = RunProgram(args);
        // Exit code 3, the same code the lock and damaged-database tests expect, together with the
        // library path and the reason.
        EXPECT_EQ(r.Code, 3) << r.Err.toStdString();
        EXPECT_THAT(r.Err.toStdString(), HasSubstr(QStringLiteral("library \"%1\" %2").arg(library, GetParam().Message).toStdString()));
        // A library that fails to load must leave the user's registration in place; the value is
        // read back after each command.
        EXPECT_EQ(user.ReadString(QStringLiteral("kora_dll")), library) << args.join(' ').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedLibraryTest,
                         ::testing::Values(TLibraryCase{"Gone", false, "does not exist"},
                                           TLibraryCase{"NoLibrary", true, "cannot be loaded: "}),
                         [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.Name); });

// ---- one program per database file, whatever path or session names it

TEST_F(CommandLineTest, ASecondProgramOnTheSameFileThroughALinkOrAnotherSessionIsRefused)
{
    // The fake model takes 60 seconds, so the first calculation holds the database for the whole
    // test.
    UseModel(KAVELO_FAKEMODEL);
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("60000"));
    // Both links are made in the test's folder before the first program starts.
    const QString hardLink = FDir.filePath(QStringLiteral("hard.fdb"));
    const QString softLink = FDir.filePath(QStringLiteral("soft.fdb"));
    ASSERT_EQ(::link(QFile::encodeName(DatabasePath()).constData(), QFile::encodeName(hardLink).constData()), 0);
    ASSERT_TRUE(QFile::link(DatabasePath(), softLink));
    auto calculation = Start({"calculate", "--project", "Example", "--runs", "1", "--cores", "1"});
    QString seen;
    // the model runs: the calculation holds the database
    while (ModelProcesses() == 0 && calculation->state() == QProcess::Running) calculation->waitForFinished(50);
    ASSERT_EQ(ModelProcesses(), 1) << (seen + calculation->readAllStandardError()).toStdString();

    // The environment of the first program, restored before each attempt and again at the end.
    const QProcessEnvironment first = FEnvironment;
    QTemporaryDir otherSession;
    // Three paths times two sessions: six second programs, each expected to be refused.
    for (const QString& path : {hardLink, softLink, DatabasePath()}) {
        for (const bool sameSession : {true, false}) {
            FEnvironment = first;
            // Another TMPDIR and XDG_RUNTIME_DIR make the second program look like another
            // session; it must still find the database locked.
            if (!sameSession) {
                FEnvironment.insert(QStringLiteral("TMPDIR"), otherSession.path());
                FEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherSession.path());
            }
            // The second program asks for run 3, so any work it did would show in run 3's status
            // or files.
            const TProgramResult second = RunProgram({"calculate", "--project", "Example", "--runs", "3", "--database", path});
            EXPECT_EQ(second.Code, 3) << path.toStdString() << " " << sameSession << second.Err.toStdString();
            EXPECT_THAT(second.Err.toStdString(), HasSubstr("is currently locked")) << path.toStdString();
        }
    }
    FEnvironment = first;
    // The refused programs started no model of their own.
    EXPECT_EQ(ModelProcesses(), 1);
    // SIGINT stops the first calculation; 130 is the exit code expected for a cancel.
    ASSERT_EQ(::kill(static_cast<pid_t>(calculation->processId()), SIGINT), 0);
    const TProgramResult r = Finish(*calculation);
    EXPECT_EQ(r.Code, 130) << r.Err.toStdString();
    // the stopped run did not finish, and the progress does not say it did
    EXPECT_THAT(r.Err.toStdString(), HasSubstr("Run 1 D1 ditch drift only: stopped by the cancel"));
    // The progress line must not claim the stopped run as finished.
    EXPECT_THAT(r.Err.toStdString(), Not(HasSubstr("finished)")));
    // nothing of the refused programs reached the runs
    EXPECT_EQ(StoredStatuses(), kNotCalculated);
    // No input file was written for run 3.
    EXPECT_FALSE(QFileInfo::exists(RunFile(3, "txw")));
}

// ---- old data with a tab or line feed in a run's name or description

TEST_F(CommandLineTest, ARunNameWithATabOrLineFeedIsReadEscapedAndCalculated)
{
    {
        TDACDatabase db;
        // The test's own connection is closed again before the program opens the file.
        ConnectTestDatabase(db, DatabasePath());
        // stored by an older version; the stale checksum makes status bring the run up to date
        db.ExecuteDirect(
            QStringLiteral("UPDATE RUNS SET CAPTION = 'D1' || ASCII_CHAR(9) || 'ditch' || ASCII_CHAR(10) || '7' || "
                           "ASCII_CHAR(92) || 'x', DESCRIPTION = 'first' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'second', "
                           "SUBSTANCECHECKSUM = 'stale' WHERE RUNID = 1"));
        db.Disconnect();
    }
    // The text as the program prints it: a tab as \t, a line feed as \n and a backslash as \\, so
    // that each run stays on one tab-separated line.
    const std::string escaped = "D1\\tditch\\n7\\\\x";
    const TProgramResult status = RunProgram({"status", "--project", "Example"});
    EXPECT_EQ(status.Code, 0) << status.Err.toStdString();
    // Six lines for six runs: the line feed in the caption must not add a line.
    EXPECT_EQ(status.Out.count(QLatin1Char('\n')), 6) << status.Out.toStdString();
    // The status column shows "-" before the escaped caption.
    EXPECT_THAT(status.Out.toStdString(), HasSubstr("1\t-\t" + escaped + "\n"));

    const TProgramResult check = RunProgram({"check", "--project", "Example", "--runs", "1"});
    EXPECT_EQ(check.Code, 0) << check.Err.toStdString();
    // The run passes the check and keeps its escaped name.
    EXPECT_EQ(check.Out.toStdString(), "1\tOK\t" + escaped + "\n");

    const TProgramResult json = RunProgram({"list", "--project", "Example", "--json"});
    EXPECT_EQ(json.Code, 0) << json.Err.toStdString();
    // JSON carries the caption with its raw tab, line feed and single backslash, since JSON has
    // its own escaping.
    EXPECT_EQ(QJsonDocument::fromJson(json.Out.toUtf8()).object().value("runs").toArray().at(0).toObject().value("caption").toString(),
              QStringLiteral("D1\tditch\n7\\x"));

    UseModel(KAVELO_FAKEMODEL);
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    // A 10 ms fake model keeps the calculation short.
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("10"));
    const TProgramResult calculation = RunProgram({"calculate", "--project", "Example", "--runs", "1"});
    EXPECT_EQ(calculation.Code, 0) << calculation.Err.toStdString();
    // The progress on standard error also uses the escaped name.
    EXPECT_THAT(calculation.Err.toStdString(), HasSubstr("Run 1 " + escaped + ": Available (1 of 1 finished)"));
    // Standard output lists the run's new status in the same three-column form as status.
    EXPECT_EQ(calculation.Out.toStdString(), "1\tAvailable\t" + escaped + "\n");
    EXPECT_EQ(StoredStatuses().value(1), "Available");
}

// ---- a damaged database file is told as such before the engine sees it

struct TDamageCase {
    const char* Name;
    // Changes the copied bytes in place before they are written to damaged.fdb.
    std::function<void(QByteArray&)> Damage;
    // The start of the reason that follows "is damaged: " in the message.
    const char* What;
};

class DamagedDatabaseTest : public CommandLineTest, public ::testing::WithParamInterface<TDamageCase> {};

TEST_P(DamagedDatabaseTest, IsToldDamagedAndLeftAsItWas)
{
    QByteArray bytes = ReadText(DatabasePath());
    // The file must be larger than 8 KiB, so that every byte offset written by the Damage cases
    // lies inside it and a cut of 100 bytes leaves a file.
    ASSERT_GT(bytes.size(), 8192);
    GetParam().Damage(bytes);
    // The damage goes to a copy; the fixture's database stays intact.
    const QString damaged = FDir.filePath(QStringLiteral("damaged.fdb"));
    WriteText(damaged, bytes);
    const TProgramResult r = RunProgram({"list", "--database", damaged});
    EXPECT_EQ(r.Code, 3) << r.Err.toStdString();
    EXPECT_THAT(r.Err.toStdString(),
                HasSubstr(QStringLiteral("The database file \"%1\" is damaged: %2").arg(damaged, GetParam().What).toStdString()));
    // Checking the file must leave it byte for byte as it was written.
    EXPECT_EQ(ReadText(damaged), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedDatabaseTest,
    ::testing::Values(TDamageCase{"NoHeaderPage", [](QByteArray& b) { b[0] = 7; }, "its first page is no header page"},
                      TDamageCase{"PageSize", [](QByteArray& b) { b[16] = 0x39, b[17] = 0x30; }, "its page size 12345 is none of"},
                      TDamageCase{"NoOnDiskStructure", [](QByteArray& b) { b[19] = 0; }, "its header names no Firebird on-disk structure"},
                      TDamageCase{"CutShort", [](QByteArray& b) { b.truncate(10); }, "it is too short to hold a header page"},
                      TDamageCase{"CutInAPage", [](QByteArray& b) { b.truncate(b.size() - 100); },
                                  "its length of "},
                      TDamageCase{"Zeroes", [](QByteArray& b) { b.fill(0); }, "its first page is no header page"}),
    [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.Name); });

// ---- the small ones

TEST_F(CommandLineTest, CtrlCWhileTheDatabaseEngineStartsCancelsWith130)
{
    UseModel(KAVELO_FAKEMODEL);
    // A 60 second model: the signal must come long before any model could finish.
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("60000"));
    auto calculation = Start({"calculate", "--project", "Example", "--runs", "1"});
    // the signal comes as soon as the engine's library is loaded: while it attaches the database
    const QString maps = QStringLiteral("/proc/%1/maps").arg(calculation->processId());
    while (calculation->state() == QProcess::Running && !ReadText(maps).contains("Engine12")) calculation->waitForFinished(1);
    ASSERT_EQ(::kill(static_cast<pid_t>(calculation->processId()), SIGINT), 0);
    const TProgramResult r = Finish(*calculation);
    EXPECT_EQ(r.Code, 130) << r.Err.toStdString();
    EXPECT_THAT(r.Err.toStdString(), HasSubstr("cancelled"));
    // The cancel must not be reported as the engine's shutdown.
    EXPECT_THAT(r.Err.toStdString(), Not(HasSubstr("shutdown")));
    // The cancel came before any model process started, and no run's status changed.
    EXPECT_EQ(ModelProcesses(), 0);
    EXPECT_EQ(StoredStatuses(), kNotCalculated);
}

// Ctrl+C or SIGTERM to a command that only reads ends it as a cancel does, never
// by the database engine's own shutdown ("connection shutdown", exit 1 or 3).
TEST_F(CommandLineTest, AStopSignalEndsACommandThatOnlyReadsWith130)
{
    // Each command reads only; the signal differs per case, so SIGTERM, SIGINT and SIGHUP are all
    // covered.
    const struct {
        QStringList Args;
        int Signal;
    } cases[] = {
        {{"status", "--project", "Example"}, SIGTERM},
        {{"results", "--project", "Example", "--json"}, SIGINT},
        {{"report", "1", "--output", FDir.filePath(QStringLiteral("report.htm"))}, SIGTERM},
        {{"diff", "1", "3"}, SIGINT},
        {{"list"}, SIGHUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        auto program = Start(c.Args);
        // the signal comes as soon as the engine's library is loaded: while it attaches the database or later
        const QString maps = QStringLiteral("/proc/%1/maps").arg(program->processId());
        while (program->state() == QProcess::Running && !ReadText(maps).contains("Engine12")) program->waitForFinished(1);
        ASSERT_EQ(::kill(static_cast<pid_t>(program->processId()), c.Signal), 0);
        const TProgramResult r = Finish(*program);
        EXPECT_EQ(r.Code, 130) << r.Err.toStdString();
        // Exactly one line on standard error: the cancel message and nothing else.
        EXPECT_THAT(r.Err.toStdString(), HasSubstr("kavelo: cancelled"));
        EXPECT_THAT(r.Err.toStdString(), Not(HasSubstr("shutdown")));
        EXPECT_EQ(r.Err.count(QLatin1Char('\n')), 1) << r.Err.toStdString();
    }
    // the database is as the commands found it, and free again
    EXPECT_EQ(ReportedStatuses(), kNotCalculated);
}

// A summary or input file that is a device or larger than any real one is refused by
// name; reading it whole would end the program by an uncaught std::bad_alloc.
TEST_F(CommandLineTest, AFileThatIsNoRegularFileOrTooLargeIsRefusedByNameNotRead)
{
    UseModel(KAVELO_FAKEMODEL);
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("10"));
    // Runs 1 and 3 are calculated first, so both have summary (sum) and input (txw) files to
    // replace.
    const TProgramResult calculation = RunProgram({"calculate", "--project", "Example", "--runs", "1,3", "--cores", "2"});
    ASSERT_EQ(calculation.Code, 0) << calculation.Err.toStdString();

    // A symbolic link to /dev/zero: reading it whole would never end.
    const auto device = [](const QString& aPath) { return QFile::link(QStringLiteral("/dev/zero"), aPath); };
    const auto huge = [](const QString& aPath) {
        // sparse: 3 GB that take no room on the disk
        QFile file(aPath);
        // qint64(3) << 30 is 3 × 1073741824 = 3221225472 bytes, the number the expected messages
        // name.
        return file.open(QIODevice::WriteOnly) && file.resize(qint64(3) << 30);
    };
    const QString report = FDir.filePath(QStringLiteral("report.htm"));
    const struct {
        const char* File;
        std::function<bool(const QString&)> Make;
        QStringList Args;
        // 1 for results and report, 4 for diff --calculated, the same codes as when the file is
        // missing.
        int Code;
        const char* Why;
    } cases[] = {
        {"sum", device, {"results", "--project", "Example", "--runs", "1"}, 1, "is no regular file"},
        {"sum", huge, {"results", "--project", "Example", "--runs", "1", "--json"}, 1, "holds 3221225472 bytes"},
        {"sum", device, {"report", "1", "--output", report}, 1, "is no regular file"},
        {"sum", huge, {"report", "1", "--output", report}, 1, "holds 3221225472 bytes"},
        {"txw", device, {"diff", "1", "3", "--calculated"}, 4, "is no regular file"},
        {"txw", huge, {"diff", "3", "1", "--calculated"}, 4, "holds 3221225472 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.Args.join(' ') + QStringLiteral(" with ") + QString::fromLatin1(c.Why)).toStdString());
        // Every case replaces a file of run 1; in "diff 3 1" run 1 is the second run.
        const QString path = RunFile(1, c.File);
        // The real file is moved aside and put back after the case, so each case starts from the
        // calculated files.
        ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".kept")));
        ASSERT_TRUE(c.Make(path));
        const TProgramResult r = RunProgram(c.Args);
        EXPECT_EQ(r.Code, c.Code) << r.Err.toStdString();
        EXPECT_THAT(r.Err.toStdString(), HasSubstr(QStringLiteral("File \"%1\" %2").arg(path, QString::fromLatin1(c.Why)).toStdString()));
        // The device link or sparse file is removed before the real file returns.
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::rename(path + QStringLiteral(".kept"), path));
    }
}

TEST_F(CommandLineTest, AProjectIdWinsOverAProjectNamedLikeIt)
{
    {
        TDACDatabase db;
        ConnectTestDatabase(db, DatabasePath());
        // A second project whose name is "3", the id of the example project.
        db.ExecuteDirect(QStringLiteral("INSERT INTO PROJECTS (PROJECTID, CAPTION, DESCRIPTION, PATH) VALUES (7, '3', '', '/nowhere')"));
        db.Disconnect();
    }
    // "3" is taken as project id 3, not as the project named "3"; "Example" reaches the same
    // project by name.
    for (const char* name : {"3", "Example"}) {
        const TProgramResult r = RunProgram({"status", "--project", name, "--json"});
        EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
        EXPECT_EQ(QJsonDocument::fromJson(r.Out.toUtf8()).object().value("project").toObject().value("id").toInt(), 3) << name;
    }
    // Its id is the only way to reach the project named "3".
    const TProgramResult byItsId = RunProgram({"status", "--project", "7", "--json"});
    EXPECT_EQ(QJsonDocument::fromJson(byItsId.Out.toUtf8()).object().value("project").toObject().value("caption").toString(), "3");
}

TEST_F(CommandLineTest, AReportWithoutOutputNeverGoesIntoTheProgramFolder)
{
    // Without any temporary folder variable, the report must use XDG_CACHE_HOME and not the
    // program's own folder.
    for (const char* name : {"TMP", "TEMP", "TMPDIR"}) FEnvironment.remove(QString::fromLatin1(name));
    FEnvironment.insert(QStringLiteral("XDG_CACHE_HOME"), FDir.filePath(QStringLiteral("cache")));
    const TProgramResult r = RunProgram({"report", "1"});
    EXPECT_EQ(r.Code, 1) << r.Err.toStdString();  // the run has no results yet
    const QString page = r.Out.trimmed();
    // The page lies under cache/kavelo in the test's folder, and its path is printed.
    EXPECT_TRUE(page.startsWith(FDir.filePath(QStringLiteral("cache/kavelo/")))) << page.toStdString();
    EXPECT_TRUE(QFileInfo::exists(page)) << page.toStdString();
    // No page was left beside the executable.
    EXPECT_TRUE(QDir(ProgramDir()).entryList({QStringLiteral("*.htm")}, QDir::Files).isEmpty());
}

TEST_F(CommandLineTest, AFullDiskWhileWritingAnInputFileNamesTheFileAndTheCause)
{
    // the run folder on a file system of its own with 8 KiB left, in a mount namespace of the program's own
    const QString runDir = QFileInfo(RunFile(1, "txw")).absolutePath();
    ASSERT_TRUE(QDir().mkpath(runDir));
    // A 64 KiB tmpfs holding 57344 bytes of filler leaves 65536 − 57344 = 8192 bytes, too little
    // for the input file; $1 is the run folder, and after shift the rest is the command to exec.
    const QString script =
        QStringLiteral("mount -t tmpfs -o size=64k kavelo-full \"$1\" && head -c 57344 /dev/zero > \"$1/filler\" && shift && exec \"$@\"");
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(FEnvironment);
    // -U maps the current user to root in a new user namespace and -m gives a mount namespace of
    // its own, so the mount needs no privileges and stays inside the program.
    p->start(QStringLiteral("unshare"), {"-Urm", "sh", "-c", script, "sh", runDir, Executable(), "calculate", "--project", "Example",
                                         "--runs", "1", "--generate-only"});
    ASSERT_TRUE(p->waitForStarted());
    const TProgramResult r = Finish(*p);
    // The message names the input file and the system's text for the cause.
    EXPECT_EQ(r.Code, 1) << r.Err.toStdString();
    EXPECT_THAT(
        r.Err.toStdString(),
        HasSubstr(
            QStringLiteral("Cannot write file \"%1\" (SystemText=\"No space left on device\")").arg(RunFile(1, "txw")).toStdString()));
    // a run whose input file could not be written has no results that count
    QMap<int, QString> expected = kNotCalculated;
    // Run 1 becomes Error; every other run keeps its status.
    expected[1] = "Error";
    EXPECT_EQ(StoredStatuses(), expected);
}

TEST_F(CommandLineTest, ADatabasePathWithNonAsciiCharactersWorksInTheCLocale)
{
    // Folder and file names with ä, é and ß, which the C locale cannot encode as ASCII.
    const QString database = FDir.filePath(QStringLiteral("Gew\u00e4sser \u00e9t\u00e9/Datenbank \u00df.fdb"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(database).absolutePath()));
    ASSERT_TRUE(QFile::copy(DatabasePath(), database));
    // Both LC_ALL and LANG are set to C, so no other locale setting applies.
    FEnvironment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    FEnvironment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    const TProgramResult r = RunProgram({"list", "--database", database});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    // The list shows the example project with its id, name and six runs.
    EXPECT_EQ(r.Out, "3\tExample\t6 runs\n");
}

}  // namespace
