/*
 * Exercises the application's start-up and shut-down against a database the fixture builds, with
 * one test per path. Each in-process test constructs a TApplicationLifetime from the fixture's
 * options, then calls CreateSubstanceInterface and StartUp in that order. It then checks the
 * singletons, the live connection, the fixed number and date formats, and what the database
 * completion changed. Failures are seen in two ways: StartUpMessage catches EStartupError
 * in-process, and HeadlessError runs the headless program and reads its single error dialog. A
 * clean shut-down must return an empty list and leave no singleton, lock file or fixed process
 * formats behind.
 */
#include "StartupFixture.h"

#include "TApplicationSettings.h"
#include "TDACDatabase.h"
#include "TDBVersion.h"
#include "TDatabaseCompletion.h"
#include "TFileLock.h"
#include "THeadlessRun.h"
#include "TKORAInterface.h"
#include "TProcessFormats.h"
#include "TRunFiles.h"
#include "TTableSupport.h"
#include "FileUtils.h"
#include "TVersionInfo.h"

#include <QLocale>
#include <QProcess>

namespace {
// True while any of the six singletons still exists. Tests expect false after a shut-down or a
// failed start-up, which shows that teardown released them all.
bool AnySingletonCreated()
{
    return TApplicationSettings::Created() || TDBVersion::Created() || TVersionInfo::Created() || TFileLock::Created() ||
           TDACDatabaseConnection::Created() || TKORAInterface::Created();
}

// Reads the SYSTABLES counter of one table over the lifetime's connection, so it is only usable
// between StartUp and ShutDown.
qint64 HighestID(const QString& aTable)
{
    QVariant value;
    TDACDatabaseConnection::GetSingleton().GetDACDatabase().SingleValueFetch(
        QStringLiteral("HIGHESTID"), QStringLiteral("SYSTABLES"), value, QStringLiteral("TABLENAME='%1'").arg(aTable));
    return value.toLongLong();
}

// The start-up's error message, or "no error".
std::string StartUpMessage(TApplicationLifetime& aLifetime)
{
    // Both calls sit in the try, so a failure in either one becomes its message. Any exception
    // other than EStartupError escapes and fails the test.
    try {
        TApplicationLifetime::CreateSubstanceInterface();
        aLifetime.StartUp();
    } catch (const EStartupError& e) {
        return e.Message().toStdString();
    }
    // No expected prefix begins with this text, so a start-up that wrongly succeeds fails the
    // rfind checks and prints it.
    return "no error";
}

// The headless program on the test's program folder, expecting one error
// dialog that holds aFragment: its exit code and that dialog.
std::pair<int, QString> HeadlessError(StartupTest& aTest, const char* aFragment)
{
    THeadlessOptions options;
    options.Startup = aTest.Options();
    options.MarkerFolder = aTest.MarkerDir();
    // The fragment is registered before the run so the scripted dialogs can answer the one error
    // dialog the program shows.
    aTest.FDialogs.Expect("error", aFragment);
    const int code = RunHeadless(options);
    // Exactly one dialog: a second error or an extra prompt would mean the program went on after
    // the first failure.
    EXPECT_EQ(aTest.FDialogs.Log.size(), 1);
    const QString shown = aTest.FDialogs.Log.value(0);
    // Emptied so later checks of the log in the same test do not see this expected dialog.
    aTest.FDialogs.Log.clear();
    return {code, shown};
}
}  // namespace

// The ordinary path on a fresh database: every singleton is made, the connection is open, the lock
// file exists and belongs to this process, and a run option got its default.
TEST_F(StartupTest, StartsUpInOrderAndShutsDownCompletely)
{
    MakeDatabase();
    TApplicationLifetime lifetime(Options());
    TApplicationLifetime::CreateSubstanceInterface();
    lifetime.StartUp();

    EXPECT_TRUE(TApplicationSettings::Created() && TDBVersion::Created() && TVersionInfo::Created() && TFileLock::Created());
    TDACDatabase& db = TDACDatabaseConnection::GetSingleton().GetDACDatabase();
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(db.DBType(), dtDBXFirebirdEmbeddedLckFile);
    EXPECT_EQ(db.ServerBoolTrue(), "YES");
    EXPECT_EQ(db.ServerBoolFalse(), "NO");
    EXPECT_EQ(TDBVersion::GetSingleton().DBVersion(), 1);
    const QString lockFile = TFileLock::LockFileName(DatabasePath());
    EXPECT_TRUE(QFileInfo::exists(lockFile));
    EXPECT_TRUE(TFileLock::GetSingleton().LockedByThisApplication(DatabasePath()));
    // the run options got their defaults
    EXPECT_EQ(TApplicationSettings::GetSingleton().HKCUGetInt(QStringLiteral("WindowStyelOption")), 2);

    // While the lifetime runs, the process formats are fixed: point decimal, comma grouping and a
    // dd-mm-yyyy short date, whatever the default locale was.
    EXPECT_TRUE(TProcessFormats::IsFixed());
    EXPECT_EQ(QLocale().decimalPoint(), ".");
    EXPECT_EQ(QLocale().groupSeparator(), ",");
    EXPECT_EQ(TProcessFormats::Current().ShortDateFormat, "dd-mm-yyyy");

    // An empty list from ShutDown means no step of the teardown reported a problem; after it the
    // lock file must be gone and the formats released.
    EXPECT_TRUE(lifetime.ShutDown().isEmpty());
    EXPECT_FALSE(AnySingletonCreated());
    EXPECT_FALSE(QFileInfo::exists(lockFile));
    EXPECT_FALSE(TProcessFormats::IsFixed());
    // No dialog may appear anywhere in a normal cycle; the log is printed when one did.
    EXPECT_TRUE(FDialogs.Log.isEmpty()) << FDialogs.Log.join('\n').toStdString();
}

// Shows that the lifetime swaps in its own dialogs and yield hook, that StartUp sets the drive
// root and project source, and that leaving the scope undoes all of it.
TEST_F(StartupTest, TheLifetimeInstallsTheProcessStateAndRemovesItAll)
{
    MakeDatabase();
    TScriptedDialogs own;
    int yields = 0;
    TStartupOptions options = Options();
    options.Dialogs = &own;
    options.YieldHook = [&yields] { ++yields; };
    // Taken before any lifetime exists, so the value after destruction can be compared with it.
    const QString defaultRoot = TTableEnvironment::DriveRoot();
    {
        TApplicationLifetime lifetime(options);
        EXPECT_EQ(&Dialogs(), &own);
        // Yield calls the hook of the living lifetime once; the second Yield after the scope must
        // leave the count at 1.
        Yield();
        EXPECT_EQ(yields, 1);
        TApplicationLifetime::CreateSubstanceInterface();
        lifetime.StartUp();
        EXPECT_EQ(TTableEnvironment::DriveRoot(), TApplicationSettings::GetSingleton().DriveRoot());
        EXPECT_NE(TTableEnvironment::DriveRoot(), defaultRoot);
        // SetProjectSource hands back the previous source, so swapping in nullptr is how the
        // installed one is read. It is put straight back so the state stays as StartUp left it.
        const IRunProjectSource* source = TRunFiles::SetProjectSource(nullptr);
        EXPECT_NE(source, nullptr);
        TRunFiles::SetProjectSource(source);
    }
    EXPECT_EQ(&Dialogs(), &FDialogs);
    Yield();
    EXPECT_EQ(yields, 1);
    EXPECT_EQ(TTableEnvironment::DriveRoot(), defaultRoot);
    // After destruction no source is installed; this read also leaves nullptr in place.
    EXPECT_EQ(TRunFiles::SetProjectSource(nullptr), nullptr);
    EXPECT_FALSE(AnySingletonCreated());
}

// A German default locale (comma decimal, point grouping) is in force before start-up. The run
// forces a point, and shut-down must bring back the German separators rather than any fixed
// default.
TEST_F(StartupTest, ShutdownRestoresTheSeparatorsInForceBefore)
{
    MakeDatabase();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        TApplicationLifetime lifetime(Options());
        TApplicationLifetime::CreateSubstanceInterface();
        lifetime.StartUp();
        EXPECT_EQ(QLocale().decimalPoint(), ".");
        lifetime.ShutDown();
    }
    EXPECT_EQ(QLocale().decimalPoint(), ",");
    EXPECT_EQ(QLocale().groupSeparator(), ".");
    // Resets the default locale so later tests do not start under German separators.
    QLocale::setDefault(QLocale::c());
}

TEST_F(StartupTest, CompletionRealignsEveryCounterWithItsTable)
{
    // Rows another program wrote with identifiers 1..7 while the counter says 3; no location at all.
    QStringList extra;
    // Seven rows with ids 1 to 7, while the counter claims 3 and LOCATIONS is emptied but keeps a
    // counter of 40.
    for (int id = 1; id <= 7; ++id)
        extra << QStringLiteral("INSERT INTO PROJECTS (PROJECTID, CAPTION) VALUES (%1, 'P%1')").arg(id);
    extra << QStringLiteral("UPDATE SYSTABLES SET HIGHESTID = 3 WHERE TABLENAME = 'PROJECTS'")
          << QStringLiteral("DELETE FROM LOCATIONS") << QStringLiteral("UPDATE SYSTABLES SET HIGHESTID = 40 WHERE TABLENAME = 'LOCATIONS'");
    MakeDatabase(extra);
    TApplicationLifetime lifetime(Options());
    TApplicationLifetime::CreateSubstanceInterface();
    lifetime.StartUp();

    // Raised from 3 to the highest id present, 7.
    EXPECT_EQ(HighestID(QStringLiteral("PROJECTS")), 7);
    // Lowered from 40 to 0 because the table is empty, so re-alignment follows the table in both
    // directions.
    EXPECT_EQ(HighestID(QStringLiteral("LOCATIONS")), 0);
    EXPECT_EQ(HighestID(QStringLiteral("FOCUSCROPS")), 25);
    // The next id drawn is the aligned counter plus one: 7 + 1 = 8.
    EXPECT_EQ(TDACDatabaseConnection::GetSingleton().GetDACDatabase().GetNewID(QStringLiteral("PROJECTS"), QStringLiteral("PROJECTID")), 8);
}

TEST_F(StartupTest, ConnectionFailuresStopTheStartUpWithTheirCause)
{
    struct TCase {
        const char* Name;
        std::function<void(StartupTest&)> Arrange;
        std::function<std::string(StartupTest&)> Expected;
    };
    // Each case breaks one step of finding the database: no ini file, an ini without the database
    // key, or a key naming a missing file.
    const TCase cases[] = {
        {"no ini file", [](StartupTest& t) { QFile::remove(t.IniFile()); },
         [](StartupTest& t) { return "Kavelo cannot start: \r\nFile \"" + t.IniFile().toStdString() + "\" not found"; }},
        {"no database key",
         [](StartupTest& t) { WriteText(t.IniFile(), "[Database]\nPath=/tmp\n"); },
         [](StartupTest&) { return std::string("Kavelo cannot start: \r\nIni file variable DatabaseName in section Database not found"); }},
        {"no database file",
         [](StartupTest& t) { t.WriteIni(t.FDir.filePath("missing.fdb")); },
         [](StartupTest& t) { return "Kavelo cannot start: \r\nFile \"" + t.FDir.filePath("missing.fdb").toStdString() + "\" does not exist"; }},
    };
    MakeDatabase();
    // The cases share one database. Each arranges its fault, starts, checks the message and shuts
    // down.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Arrange(*this);
        {
            TApplicationLifetime lifetime(Options());
            const std::string message = StartUpMessage(lifetime);
            // rfind with position 0 returns 0 only when the message begins with the expected text,
            // so any detail after it is allowed.
            EXPECT_EQ(message.rfind(c.Expected(*this), 0), 0u) << message;
            // A failed start must still shut down without reported problems and without leaving
            // formats fixed.
            EXPECT_TRUE(lifetime.ShutDown().isEmpty());
        }
        EXPECT_FALSE(AnySingletonCreated());
        EXPECT_FALSE(TProcessFormats::IsFixed());
        // Puts back an ini pointing at the real database, so the next case begins from a working
        // set-up (the first case deleted the file).
        WriteIni(DatabasePath());
    }
}

// A database a newer program made is refused with both versions named, before the start-up
// writes anything to it (no completion, no moved projects).
TEST_F(StartupTest, ADatabaseOfANewerStructureIsRefusedUnchanged)
{
    // Version 2 is above the known 1. The PROJECTS counter of 3 against row 7 would be raised to 7
    // by the completion if it ran.
    MakeDatabase({QStringLiteral("UPDATE SYSDBINFO SET DBVERSION = 2"), QStringLiteral("UPDATE SYSTABLES SET HIGHESTID = 3 WHERE TABLENAME = 'PROJECTS'"),
                  QStringLiteral("INSERT INTO PROJECTS (PROJECTID, CAPTION) VALUES (7, 'P7')")});
    {
        TApplicationLifetime lifetime(Options());
        const std::string message = StartUpMessage(lifetime);
        EXPECT_EQ(message.rfind("Kavelo cannot start: \r\nThe database \"" + DatabasePath().toStdString() + "\" has structure version 2, made by a "
                                "newer program; this program knows version 1 and older", 0),
                  0u)
            << message;
        EXPECT_TRUE(lifetime.ShutDown().isEmpty());
    }
    // the completion would have set the counter to 7
    TDACDatabase db;
    // A separate connection opened after the lifetime is gone, so the fetch reads what is stored
    // on disk.
    ConnectTestDatabase(db, DatabasePath());
    QVariant highest;
    db.SingleValueFetch(QStringLiteral("HIGHESTID"), QStringLiteral("SYSTABLES"), highest, QStringLiteral("TABLENAME='PROJECTS'"));
    // Still 3, so the refusal came before the completion wrote anything.
    EXPECT_EQ(highest.toInt(), 3);
}

TEST_F(StartupTest, DatabaseHeldByAnotherProcessIsRefused)
{
    MakeDatabase();
    QProcess holder;
    // A helper process takes the database and prints LOCKED once it holds it; the start-up is only
    // tried after that line, so the lock surely exists.
    holder.start(QStringLiteral(KAVELO_LOCKPROBE), {DatabasePath()});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_EQ(NextLine(holder), "LOCKED");

    TApplicationLifetime lifetime(Options());
    const std::string message = StartUpMessage(lifetime);
    const std::string expected =
        "Kavelo cannot start: \r\nThe database file \"" + DatabasePath().toStdString() + "\" is currently locked. (locked file=\"";
    // Only the text up to the opening quote of the locked file's name is compared.
    EXPECT_EQ(message.rfind(expected, 0), 0u) << message;
    lifetime.ShutDown();
    EXPECT_FALSE(AnySingletonCreated());
    // The holder must end normally after the refused attempt, so the refusal left its hold intact.
    EXPECT_EQ(EndProbe(holder), 0);
    // the holder's lock file stays its own business; ours never existed
    EXPECT_FALSE(TDACDatabaseConnection::Created());
}

TEST_F(StartupTest, SubstanceLibraryContextFollowsItsVersion)
{
    const struct {
        const char* Version;
        const char* Context;
    } cases[] = {
        {"KORA substance database version 3.3.0", "MODEL=KAVELO/SHELL=FOCUS_KAVELO;1"},
        {"KORA substance database version 4.4.2", "MODEL=KAVELO/SHELL=FOCUS_KAVELO;2"},
        {"KORA substance database version 13.3", "MODEL=KAVELO/SHELL=FOCUS_KAVELO;1"},
        {"", "MODEL=KAVELO/SHELL=FOCUS_KAVELO;2"},
    };
    // The cases pin the mapping from the library's version text to the context, including a
    // two-digit major version and an empty version text.
    for (const auto& c : cases) EXPECT_EQ(TApplicationLifetime::ModelContext(c.Version), c.Context) << c.Version;
}

TEST_F(StartupTest, ExampleDatabaseStartsUp)
{
    // The second argument asks the fixture for the example database.
    MakeDatabase({}, true);
    TApplicationLifetime lifetime(Options());
    TApplicationLifetime::CreateSubstanceInterface();
    lifetime.StartUp();
    TDACDatabase& db = TDACDatabaseConnection::GetSingleton().GetDACDatabase();
    QVariant count;
    db.SingleValueFetch(QStringLiteral("COUNT(*)"), QStringLiteral("RUNS"), count);
    // The example holds six runs, and after completion the RUNS counter matches them.
    EXPECT_EQ(count.toInt(), 6);
    EXPECT_EQ(HighestID(QStringLiteral("RUNS")), 6);
    EXPECT_EQ(HighestID(QStringLiteral("PATAPPLICATIONS")), 52);  // the pond schemes have dates of their own
    // every substance of the runs and correction factors is one the stand-in library knows
    std::unique_ptr<IDACQuery> query;
    // UNION drops duplicate GUIDs, so each distinct substance of the runs and correction factors
    // is looked up once. There are 4 of them.
    db.OpenQuery(QStringLiteral("SELECT SUBSTANCEGUID FROM RUNS UNION SELECT SUBSTANCEGUID FROM CFMETABOLITEUPSTREAMCATCHMENT"), query);
    int substances = 0;
    while (query->Next()) {
        ++substances;
        const QString guid = query->Value(0).toString();
        EXPECT_FALSE(TKORAInterface::GetSubstanceCodeByGUID(guid).isEmpty()) << guid.toStdString();
    }
    EXPECT_EQ(substances, 4);
    // the run written without its output variables got them, and every run its status
    for (const char* table : {"RUNPRINTVARIABLES", "RUNSTATUS"}) {
        db.SingleValueFetch(QStringLiteral("COUNT(*)"), QString::fromLatin1(table), count);
        EXPECT_EQ(count.toInt(), 6) << table;
    }
    EXPECT_TRUE(lifetime.ShutDown().isEmpty());
}

// A SYSTABLES entry for a table that does not exist makes re-alignment fail during completion.
TEST_F(StartupTest, FailedCompletionShowsItsMessageAndEndsTheProgram)
{
    // a counter of a table that is not in the database: its re-alignment fails
    MakeDatabase({QStringLiteral("INSERT INTO SYSTABLES (TABLENAME, HIGHESTID, TABLEID) VALUES ('GONE', 3, 'GONEID')")});
    const auto [code, shown] = HeadlessError(*this, "GONE");
    // The headless program ends with code 1. Its dialog starts with "error: " but not with the
    // start-up failure text, so a completion failure is reported apart from a connection failure.
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(shown.startsWith("error: ")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("Kavelo cannot start")) << shown.toStdString();
    // Even after this failure nothing stays behind: no singleton, no lock file, no fixed formats.
    EXPECT_FALSE(AnySingletonCreated());
    EXPECT_FALSE(QFileInfo::exists(TFileLock::LockFileName(DatabasePath())));
    EXPECT_FALSE(TProcessFormats::IsFixed());
}

TEST_F(StartupTest, CompletionGivesEveryRunItsMissingDetailRowsOnly)
{
    // Runs as another program writes them: 1 complete (with its own choice of outputs), 2 bare, 3 without status.
    QStringList extra = {
        "INSERT INTO PROJECTS (PROJECTID, CAPTION, PATH) VALUES (3, 'Other', '/tmp/other')",
        "INSERT INTO APPLICATIONSCHEMES (APPLICATIONSCHEMEID, CAPTION, LOCKED, FOCUS) VALUES (1, 'S', 'NO', 'NO')",
    };
    // Three runs of one project and scheme; the detail rows below give run 1 both tables, run 2
    // neither, and run 3 only outputs.
    for (int id = 1; id <= 3; ++id)
        extra << QStringLiteral("INSERT INTO RUNS (RUNID, CAPTION, PROJECTID, LOCATIONID, APPLICATIONSCHEMEID, LOCKED, SELECTED) "
                                "VALUES (%1, 'Run %1', 3, 1, 1, 'NO', 'NO')").arg(id);
    extra << "INSERT INTO RUNPRINTVARIABLES (RUNID, QBOU, DEPWAT) VALUES (1, 'NO', 'NO')"
          << "INSERT INTO RUNSTATUS (RUNID, INCOMPLETE, CHANGED, AMBIGUOUS, EXPORT) VALUES (1, 'YES', 'NO', 'NO', 'NO')"
          << "INSERT INTO RUNPRINTVARIABLES (RUNID, QBOU, DEPWAT) VALUES (3, 'NO', 'YES')";
    MakeDatabase(extra);
    TApplicationLifetime lifetime(Options());
    TApplicationLifetime::CreateSubstanceInterface();
    lifetime.StartUp();

    TDACDatabase& db = TDACDatabaseConnection::GetSingleton().GetDACDatabase();
    // Each row as its values joined by commas; a NULL column turns into an empty field, which is
    // why runs 1 and 3 end in ",,".
    const auto rows = [&db](const QString& aSQL) {
        QStringList result;
        std::unique_ptr<IDACQuery> query;
        db.OpenQuery(aSQL, query);
        while (query->Next()) {
            QStringList fields;
            for (int i = 0; i < query->ColumnCount(); ++i) fields << query->Value(i).toString();
            result << fields.join(',');
        }
        return result;
    };
    // run 2 gets the dictionary's print defaults; the rows the others had stay as they were
    EXPECT_EQ(rows("SELECT RUNID, QBOU, DEPWAT, CONLIQWATLAY, AMASED FROM RUNPRINTVARIABLES ORDER BY RUNID"),
              (QStringList{"1,NO,NO,,", "2,YES,YES,YES,YES", "3,NO,YES,,"}));
    // Run 1 keeps INCOMPLETE=YES, while runs 2 and 3 get a new row with NO.
    EXPECT_EQ(rows("SELECT RUNID, INCOMPLETE FROM RUNSTATUS ORDER BY RUNID"), (QStringList{"1,YES", "2,NO", "3,NO"}));
    // the counters were re-aligned after the runs were completed
    EXPECT_EQ(HighestID(QStringLiteral("RUNS")), 3);
    EXPECT_EQ(HighestID(QStringLiteral("RUNSTATUS")), 3);
}

// Runs lacking their rows in every combination, before and after runs that have them: each
// gets the rows its class makes (the dictionary's print defaults, a clear status), the rows
// that were there stay as they were.
TEST_F(StartupTest, CompletionGivesEachBareRunTheRowsItsClassMakes)
{
    QStringList extra = {
        "INSERT INTO PROJECTS (PROJECTID, CAPTION, PATH) VALUES (3, 'Other', '/tmp/other')",
        "INSERT INTO APPLICATIONSCHEMES (APPLICATIONSCHEMEID, CAPTION, LOCKED, FOCUS) VALUES (1, 'S', 'NO', 'NO')",
    };
    // Six runs; run 5 alone is locked, to show a locked run is completed like any other.
    for (int id = 1; id <= 6; ++id)
        extra << QStringLiteral("INSERT INTO RUNS (RUNID, CAPTION, PROJECTID, LOCATIONID, APPLICATIONSCHEMEID, LOCKED, SELECTED) "
                                "VALUES (%1, 'Run %1', 3, 1, 1, '%2', 'NO')")
                     .arg(id)
                     .arg(id == 5 ? "YES" : "NO");
    // 1 complete; 2 with a status only; 3 and 5 (locked) bare; 4 and 6 with outputs only
    extra << "INSERT INTO RUNPRINTVARIABLES (RUNID, QBOU, DEPWAT) VALUES (1, 'NO', 'NO')"
          << "INSERT INTO RUNSTATUS (RUNID, INCOMPLETE, CHANGED, AMBIGUOUS, EXPORT) VALUES (1, 'YES', 'NO', 'NO', 'NO')"
          << "INSERT INTO RUNSTATUS (RUNID, INCOMPLETE, CHANGED, AMBIGUOUS, EXPORT) VALUES (2, 'YES', 'YES', 'NO', 'YES')"
          << "INSERT INTO RUNPRINTVARIABLES (RUNID, QBOU, DEPWAT) VALUES (4, 'NO', 'YES')"
          << "INSERT INTO RUNPRINTVARIABLES (RUNID, QBOU, AMASED) VALUES (6, 'YES', 'NO')";
    MakeDatabase(extra);
    TApplicationLifetime lifetime(Options());
    TApplicationLifetime::CreateSubstanceInterface();
    lifetime.StartUp();

    TDACDatabase& db = TDACDatabaseConnection::GetSingleton().GetDACDatabase();
    // every column of a table's rows by run: "RUNID:COLUMN=value,..."
    const auto rows = [&db](const QString& aTable) {
        QStringList result;
        std::unique_ptr<IDACQuery> query;
        db.OpenQuery(QStringLiteral("SELECT * FROM %1 ORDER BY RUNID").arg(aTable), query);
        while (query->Next()) {
            QStringList fields;
            for (int i = 1; i < query->ColumnCount(); ++i) fields << query->Column(i).Name + "=" + query->Value(i).toString();
            result << query->Value(0).toString() + ":" + fields.join(',');
        }
        return result;
    };
    QHash<QString, QString> defaults;
    std::unique_ptr<IDACQuery> dictionary;
    // Names are trimmed and upper-cased so they match the column names the query reports.
    db.OpenQuery(QStringLiteral("SELECT VARIABLENAME, PRINTDEFAULT FROM RUNPRINTVARIABLESDICTIONARY"), dictionary);
    while (dictionary->Next()) defaults.insert(dictionary->Value(0).toString().trimmed().toUpper(), dictionary->Value(1).toString());
    dictionary->Close();

    const QStringList outputs = rows("RUNPRINTVARIABLES");
    // Runs 1, 4 and 6 had rows and keep their own QBOU values, so existing rows are not
    // overwritten.
    ASSERT_EQ(outputs.size(), 6);
    EXPECT_TRUE(outputs[0].startsWith("1:QBOU=NO,")) << outputs[0].toStdString();
    EXPECT_TRUE(outputs[3].startsWith("4:QBOU=NO,")) << outputs[3].toStdString();
    EXPECT_TRUE(outputs[5].startsWith("6:QBOU=YES,")) << outputs[5].toStdString();
    // Runs 2, 3 and 5 had no output row. Every column of their new row must be a dictionary column
    // holding its default, and more than 20 columns must be present. Index run - 1 relies on the
    // ORDER BY RUNID.
    for (int run : {2, 3, 5}) {
        const QString row = outputs[run - 1];
        ASSERT_TRUE(row.startsWith(QString::number(run) + ":")) << row.toStdString();
        const QStringList fields = row.mid(row.indexOf(':') + 1).split(',');
        EXPECT_GT(fields.size(), 20);
        for (const QString& field : fields) {
            const QString column = field.section('=', 0, 0);
            ASSERT_TRUE(defaults.contains(column)) << column.toStdString();
            EXPECT_EQ(field.section('=', 1), defaults.value(column)) << run << " " << column.toStdString();
        }
    }
    // Runs without a status get all four flags NO; runs 1 and 2 keep theirs exactly.
    const QString clear = "INCOMPLETE=NO,CHANGED=NO,AMBIGUOUS=NO,EXPORT=NO";
    EXPECT_EQ(rows("RUNSTATUS"), (QStringList{"1:INCOMPLETE=YES,CHANGED=NO,AMBIGUOUS=NO,EXPORT=NO",
                                              "2:INCOMPLETE=YES,CHANGED=YES,AMBIGUOUS=NO,EXPORT=YES", "3:" + clear, "4:" + clear,
                                              "5:" + clear, "6:" + clear}));
}

TEST_F(StartupTest, MakedbBuildsTheExampleDatabaseWithItsProjectFolder)
{
    const QString file = FDir.filePath("made.fdb");
    QProcess makedb;
    // The --define value fills ${PROJECTSDIR} in the example data, and the build may take up to
    // 120 seconds.
    makedb.start(QStringLiteral(KAVELO_MAKEDB), {"--no-forced-writes", "--client-dir", TestClientDir(), "--data-extra",
                                                 KAVELO_EXAMPLE_DIR, "--define", "PROJECTSDIR=/data/Pelka projects", file});
    ASSERT_TRUE(makedb.waitForFinished(120000));
    ASSERT_EQ(makedb.exitCode(), 0) << makedb.readAllStandardError().toStdString();
    // The ini is pointed at the made file and the fixture's own database object is dropped before
    // starting on it.
    WriteIni(file);
    FDatabase.reset();
    TApplicationLifetime lifetime(Options());
    TApplicationLifetime::CreateSubstanceInterface();
    lifetime.StartUp();
    QVariant path;
    TDACDatabaseConnection::GetSingleton().GetDACDatabase().SingleValueFetch(QStringLiteral("PATH"), QStringLiteral("PROJECTS"), path);
    // The example project's path is the defined folder followed by /Example, so the placeholder
    // was replaced while building.
    EXPECT_EQ(path.toString(), "/data/Pelka projects/Example");
    lifetime.ShutDown();

    // without the project folder nothing is made, and the file and line are named
    const QString other = FDir.filePath("other.fdb");
    makedb.start(QStringLiteral(KAVELO_MAKEDB), {"--client-dir", TestClientDir(), "--data-extra", KAVELO_EXAMPLE_DIR, other});
    ASSERT_TRUE(makedb.waitForFinished(120000));
    EXPECT_NE(makedb.exitCode(), 0);
    EXPECT_TRUE(makedb.readAllStandardError().contains("PROJECTS.csv:3: no value for ${PROJECTSDIR}"));
    EXPECT_FALSE(QFileInfo::exists(other));
}

TEST_F(StartupTest, ADamagedDatabaseFileEndsTheStartUpWithAShortCause)
{
    struct TCase {
        const char* Name;
        std::function<void(QFile&)> Damage;
    };
    // Two ways to damage a fresh copy: cut it to half its size, or overwrite everything after the
    // first 8192 bytes.
    const TCase cases[] = {
        {"half truncated", [](QFile& f) { f.resize(f.size() / 2); }},
        {"garbled pages",
         [](QFile& f) {
             // the header page stays, the pages behind it turn into noise
             QByteArray noise(static_cast<qsizetype>(f.size() - 8192), Qt::Uninitialized);
             // A fixed formula rather than random bytes, so a failing case repeats exactly.
             for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919) ^ (i >> 3));
             f.seek(8192);
             f.write(noise);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeDatabase();
        {
            // The file is closed at the end of this scope, before the headless program opens the
            // database.
            QFile file(DatabasePath());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            c.Damage(file);
        }
        const auto [code, shown] = HeadlessError(*this, "Kavelo cannot start: \r\n");
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(shown.startsWith("error: Kavelo cannot start: \r\n")) << shown.toStdString();
        // The cause must stay short: at most one SQL= part and under 600 characters.
        EXPECT_LE(shown.count("SQL="), 1) << shown.toStdString();
        EXPECT_LT(shown.size(), 600) << shown.toStdString();
        EXPECT_FALSE(AnySingletonCreated());
    }
}

TEST_F(StartupTest, CompletionAddsATableANewerProgramMadeAndLeavesEveryRowAsItWas)
{
    // a database of the program before the RACs: no table RACS, a project of the user's
    MakeDatabase({QStringLiteral("DROP TABLE RACS"),
                  QStringLiteral("INSERT INTO PROJECTS (PROJECTID, CAPTION, PATH) VALUES (3, 'Older', '/tmp/older')")});
    // Lists the user tables (system flag 0) sorted, and every row as "TABLE|value|..." sorted, so
    // two snapshots compare as plain lists.
    const auto contents = [](TDACDatabase& aDB) {
        QStringList tables;
        std::unique_ptr<IDACQuery> query;
        aDB.OpenQuery(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                     "ORDER BY 1"),
                      query);
        while (query->Next()) tables << query->Value(0).toString();
        query->Close();
        QStringList rows;
        for (const QString& table : tables) {
            // the counters are re-aligned at every start
            if (table == QStringLiteral("SYSTABLES")) continue;
            aDB.OpenQuery(QStringLiteral("SELECT * FROM %1").arg(table), query);
            while (query->Next()) {
                QStringList fields{table};
                for (int i = 0; i < query->ColumnCount(); ++i) fields << query->Value(i).toString();
                rows << fields.join(QLatin1Char('|'));
            }
            query->Close();
        }
        rows.sort();
        return std::pair{tables, rows};
    };
    // The direct connection is made while a TFileLock singleton exists, and that singleton is
    // destroyed before the lifetime starts its own.
    TFileLock::CreateSingleton();
    TDACDatabase before;
    ConnectTestDatabase(before, DatabasePath());
    const auto [tablesBefore, rowsBefore] = contents(before);
    before.Disconnect();
    TFileLock::DestroySingleton();
    ASSERT_FALSE(tablesBefore.contains(QStringLiteral("RACS")));
    ASSERT_TRUE(std::any_of(rowsBefore.begin(), rowsBefore.end(), [](const QString& r) { return r.startsWith(QStringLiteral("PROJECTS|3|Older|")); }));

    {
        TApplicationLifetime lifetime(Options());
        TApplicationLifetime::CreateSubstanceInterface();
        lifetime.StartUp();
        TDACDatabase& db = TDACDatabaseConnection::GetSingleton().GetDACDatabase();
        const auto [tablesAfter, rowsAfter] = contents(db);
        QStringList expectedTables = tablesBefore;
        expectedTables << QStringLiteral("RACS");
        expectedTables.sort();
        // The only change in tables is RACS added, and every row read before reads the same after.
        EXPECT_EQ(tablesAfter, expectedTables);
        EXPECT_EQ(rowsAfter, rowsBefore);
        // the new table works with its key and its cascade from the project
        db.ExecuteDirect(QStringLiteral("INSERT INTO RACS (RACID, PROJECTID, SUBSTANCECODE, ORGANISMGROUP, KIND, WINDOWDAYS, RACVALUE, UNIT) "
                                        "VALUES (1, 3, 'Parent-A', 'Fish', 'acute', 0, 1.5, 'ug/L')"));
        // Deleting project 3 must remove its RACS row through the cascade, leaving 0.
        db.ExecuteDirect(QStringLiteral("DELETE FROM PROJECTS WHERE PROJECTID = 3"));
        QVariant left;
        db.SingleValueFetch(QStringLiteral("COUNT(*)"), QStringLiteral("RACS"), left);
        EXPECT_EQ(left.toInt(), 0);
        // a database that has every table gets none
        EXPECT_EQ(TDatabaseCompletion::CompleteTables(db), QStringList());
    }
}

TEST_F(StartupTest, CompletionAddsTheMitigationTablesWithTheirReferenceRowsAndCounters)
{
    // a database of the program before the mitigation tables, with a run whose copy must still work
    MakeDatabase({QStringLiteral("DROP TABLE RUNMITIGATION"), QStringLiteral("DROP TABLE MITIGATIONFACTORS"),
                  QStringLiteral("DROP TABLE MITIGATIONTABLES"),
                  QStringLiteral("DELETE FROM SYSTABLES WHERE TABLENAME IN ('RUNMITIGATION', 'MITIGATIONFACTORS', 'MITIGATIONTABLES')")});
    TApplicationLifetime lifetime(Options());
    TApplicationLifetime::CreateSubstanceInterface();
    lifetime.StartUp();
    TDACDatabase& db = TDACDatabaseConnection::GetSingleton().GetDACDatabase();
    const struct {
        const char* Table;
        const char* Key;
        int Rows;
        const char* Sample;  // a row as the reference data has it
    } cases[] = {
        {"MITIGATIONTABLES", "MITIGATIONTABLEID", 3, "SELECT COUNT(*) FROM MITIGATIONTABLES WHERE MITIGATIONTABLEID=3 AND KIND='strip' AND LOCKED='YES' AND SOURCE LIKE '%(2007)%'"},
        {"MITIGATIONFACTORS", "MITIGATIONFACTORID", 16, "SELECT COUNT(*) FROM MITIGATIONFACTORS WHERE MITIGATIONTABLEID=1 AND CROPGROUP='Field crops' AND SETTING=20 AND FACTOR=0.15 AND ERODEDFACTOR IS NULL"},
        {"RUNMITIGATION", "RUNMITIGATIONID", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Table);
        QVariant rows, highest;
        db.SingleValueFetch(QStringLiteral("COUNT(*)"), QString::fromLatin1(c.Table), rows);
        EXPECT_EQ(rows.toInt(), c.Rows);
        // the next key drawn follows the reference rows
        EXPECT_EQ(db.GetNewID(QString::fromLatin1(c.Table), QString::fromLatin1(c.Key)), c.Rows + 1);
        // RUNMITIGATION has no reference rows, so there is no sample to check.
        if (!c.Sample) continue;
        std::unique_ptr<IDACQuery> query;
        db.OpenQuery(QString::fromLatin1(c.Sample), query);
        ASSERT_TRUE(query->Next());
        // Exactly one row matches the sample's values, so the reference data arrived with those
        // columns.
        EXPECT_EQ(query->Value(0).toInt(), 1);
        query->Close();
    }
}
