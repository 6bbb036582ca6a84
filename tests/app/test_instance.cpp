/*
 * Tests single-instance start-up with the StartupTest fixture. A probe process holds an instance
 * marker for a window title, or runs the headless program. The test reads the probe's output lines
 * ("HELD", "RUNNING", "FRONT") to stay in step with it, and then checks CheckEntry, HeldElsewhere,
 * Acquire and RunHeadless from this process. The other rules covered are the shell's lock file and
 * the per-user marker folder.
 */
#include "StartupFixture.h"

#include "ErrorOf.h"
#include "SpecialEnvUtils.h"
#include "TApplicationSettings.h"
#include "TApplicationTexts.h"
#include "TDACDatabase.h"
#include "TFileLock.h"
#include "THeadlessRun.h"
#include "TInstanceMarker.h"
#include "TKORAInterface.h"

#include <unistd.h>

namespace {
// The first test checks that this title is the application's name and version, so the markers used
// in these tests are the ones the real program uses.
const QString kTitle = QStringLiteral("FOCUS_KAVELO_6.6.4");
}

TEST_F(StartupTest, MarkerTitleIsTheMainWindowTitle)
{
    EXPECT_EQ(TApplicationTexts::ApplicationNameVersion(), kTitle);
}

// While the probe holds the marker, a second entry check reports "already running", does not take
// the marker, and makes the probe print "FRONT". Once EndProbe has closed the probe's input and
// the probe has exited with 0, the same marker object gets ecStart and is held.
TEST_F(StartupTest, SecondStartBringsTheFirstToTheFrontAndEnds)
{
    auto first = StartProbe({"hold", MarkerDir(), kTitle});
    ASSERT_EQ(NextLine(*first), "HELD");

    TInstanceMarker second(kTitle, MarkerDir());
    EXPECT_EQ(TApplicationLifetime::CheckEntry(second, ProgramDir(), MarkerDir()), TApplicationLifetime::ecAlreadyRunning);
    EXPECT_FALSE(second.Held());
    // NextLine waits up to 30 seconds for each read, and returns an empty line if the probe ends
    // first.
    EXPECT_EQ(NextLine(*first), "FRONT");

    // once the first has ended, a start proceeds
    EXPECT_EQ(EndProbe(*first), 0);
    EXPECT_EQ(TApplicationLifetime::CheckEntry(second, ProgramDir(), MarkerDir()), TApplicationLifetime::ecStart);
    EXPECT_TRUE(second.Held());
}

// The probe is killed, not ended through its input, so it cannot let go of its marker itself. The
// marker must still stop counting as held and be free to acquire.
TEST_F(StartupTest, MarkerOfAProcessThatDiedDoesNotBlock)
{
    auto first = StartProbe({"hold", MarkerDir(), kTitle});
    ASSERT_EQ(NextLine(*first), "HELD");
    EXPECT_TRUE(TInstanceMarker::HeldElsewhere(kTitle, MarkerDir()));
    first->kill();
    ASSERT_TRUE(first->waitForFinished(30000));

    EXPECT_FALSE(TInstanceMarker::HeldElsewhere(kTitle, MarkerDir()));
    TInstanceMarker next(kTitle, MarkerDir());
    EXPECT_TRUE(next.Acquire());
}

// The lock file lies in the parent folder of the program folder. With no shell, the check gives
// ecStart. With the shell's marker held and no lock file, it gives ecShellWithoutLockFile. Once
// the lock file exists, even empty, it gives ecStart again. Each marker is destroyed at the end of
// its block before the next one is made.
TEST_F(StartupTest, StartBesideTheShellNeedsTheShellsLockFile)
{
    const QString lockFile = TApplicationLifetime::ShellLockFile(ProgramDir());
    EXPECT_EQ(lockFile, FDir.filePath("Pelka.lck"));
    {
        TInstanceMarker marker(kTitle, MarkerDir());
        EXPECT_EQ(TApplicationLifetime::CheckEntry(marker, ProgramDir(), MarkerDir()), TApplicationLifetime::ecStart)
            << "no shell running";
    }
    auto shell = StartProbe({"hold", MarkerDir(), TApplicationLifetime::ShellWindowTitle()});
    ASSERT_EQ(NextLine(*shell), "HELD");
    {
        TInstanceMarker marker(kTitle, MarkerDir());
        EXPECT_EQ(TApplicationLifetime::CheckEntry(marker, ProgramDir(), MarkerDir()), TApplicationLifetime::ecShellWithoutLockFile);
    }
    WriteText(lockFile, "");
    {
        TInstanceMarker marker(kTitle, MarkerDir());
        EXPECT_EQ(TApplicationLifetime::CheckEntry(marker, ProgramDir(), MarkerDir()), TApplicationLifetime::ecStart);
    }
    EXPECT_EQ(EndProbe(*shell), 0);
}

// A shell without its lock file makes RunHeadless return 1 after one error dialog, before either
// the substance library interface or the settings has been created.
TEST_F(StartupTest, ShellWithoutLockFileEndsTheProgramBeforeTheSubstanceLibrary)
{
    MakeDatabase();
    auto shell = StartProbe({"hold", MarkerDir(), TApplicationLifetime::ShellWindowTitle()});
    ASSERT_EQ(NextLine(*shell), "HELD");
    THeadlessOptions options;
    options.Startup = Options();
    options.MarkerFolder = MarkerDir();
    FDialogs.Expect("error", "PELKA is already running");
    EXPECT_EQ(RunHeadless(options), 1);
    EXPECT_EQ(FDialogs.Log, QStringList{"error: PELKA is already running. First exit PELKA or start KAVELO from PELKA shell."});
    EXPECT_FALSE(TKORAInterface::Created());
    EXPECT_FALSE(TApplicationSettings::Created());
    EXPECT_EQ(EndProbe(*shell), 0);
}

// The running probe holds the database's lock file. A second headless run returns 0 with no dialog
// and no settings, and brings the first one to the front. Ending the first run removes the lock
// file.
TEST_F(StartupTest, RunningProgramRefusesASecondStartAndKeepsItsDatabase)
{
    MakeDatabase();
    auto first = StartProbe({"run", Executable(), TestClientDir(), MarkerDir()});
    ASSERT_EQ(NextLine(*first), "RUNNING") << first->readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(TFileLock::LockFileName(DatabasePath())));

    THeadlessOptions options;
    options.Startup = Options();
    options.MarkerFolder = MarkerDir();
    EXPECT_EQ(RunHeadless(options), 0);
    EXPECT_TRUE(FDialogs.Log.isEmpty()) << FDialogs.Log.join('\n').toStdString();
    EXPECT_FALSE(TApplicationSettings::Created());
    EXPECT_EQ(NextLine(*first), "FRONT");

    EXPECT_EQ(EndProbe(*first), 0);
    // The earlier lines were already taken by NextLine, so this reads only what the probe printed
    // while it shut down.
    EXPECT_EQ(first->readAllStandardOutput().trimmed(), "Shut down cleanly.");
    EXPECT_FALSE(QFileInfo::exists(TFileLock::LockFileName(DatabasePath())));
}

// A second program finds the first whatever session or temporary folder it was started with.
TEST_F(StartupTest, TheMarkerFolderIsTheSameWhateverTheSessionOrTemporaryFolder)
{
    // The default folder is /tmp/kavelo-<uid>. It stays the same when XDG_RUNTIME_DIR or TMPDIR
    // points elsewhere, and when XDG_RUNTIME_DIR is set empty.
    const QString folder = TInstanceMarker::DefaultFolder();
    EXPECT_EQ(folder, QStringLiteral("/tmp/kavelo-%1").arg(::getuid()));
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        TScopedEnvVariable other(QString::fromLatin1(name), FDir.path());
        EXPECT_EQ(TInstanceMarker::DefaultFolder(), folder) << name;
    }
    TScopedEnvVariable none(QStringLiteral("XDG_RUNTIME_DIR"), QString());
    EXPECT_EQ(TInstanceMarker::DefaultFolder(), folder);
}

TEST_F(StartupTest, AMarkerFolderOfAnotherUserIsNotUsed)
{
    // Handing a folder to another user needs an effective user id of root, so without root the
    // test is skipped.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    const QString folder = FDir.filePath(QStringLiteral("foreign"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder is given to a different user and group id, so Acquire must refuse it by throwing,
    // and the marker stays unheld.
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    TInstanceMarker marker(kTitle, folder);
    EXPECT_EQ(ErrorOf([&] { marker.Acquire(); }),
              QStringLiteral("The folder \"%1\" of the instance markers is not a folder of this user").arg(folder).toStdString());
    EXPECT_FALSE(marker.Held());
}
