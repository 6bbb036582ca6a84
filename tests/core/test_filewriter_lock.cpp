/*
 * Tests TFileWriter, which keeps text pending and writes it to a file as single-byte text with CR
 * LF line ends. Also tests TFileLock, a singleton that guards a path with a lock file named after
 * the path plus .lck. The lock fixture creates the singleton in SetUp and destroys it in TearDown
 * unless a test already did. Locking across processes uses the KAVELO_LOCKPROBE program, which
 * prints LOCKED and holds the lock until its input closes, or prints the refusal and exits with 1,
 * so the exact refusal text can be read from its output.
 */
#include "Exceptions.h"
#include "TFileLock.h"
#include "TFileWriter.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

class FileWriterTest : public TempDirTest {};

TEST_F(FileWriterTest, WritesAnsiWithCRLFAndCountsLines)
{
    {
        // Nothing is written until more than 10000 characters are pending or the writer is
        // destroyed at the closing brace, so the file is not open yet.
        TFileWriter w(Path("out.txt"));
        EXPECT_FALSE(w.FileOpen());
        w.Write("a \u2013 ");
        // Numbers are written with no separator: 3 and then 0.25 give the bytes 30.25 in the
        // expected output.
        w.Write(3);
        w.WriteLn(0.25);
        w.WriteLn();
        w.WriteLn(QStringLiteral("\u201Cend\u201D"));
        // Three WriteLn calls give 3, the empty call included; Write adds no line.
        EXPECT_EQ(w.LineCount(), 3);
        EXPECT_FALSE(w.FileOpen());  // nothing written yet: all pending
    }
    // Each non-ASCII character comes out as one byte, and each WriteLn ends with CR LF.
    EXPECT_EQ(ReadBytes("out.txt"), QByteArray("a \x96 30.25\r\n\r\n\x93" "end\x94\r\n"));
}

TEST_F(FileWriterTest, WritesOnceMoreThan10000CharactersArePending)
{
    TFileWriter w(Path("big.txt"));
    // Exactly 10000 pending characters do not yet cause a write; the 10001st opens the file and
    // writes everything pending.
    w.Write(QString(10000, QLatin1Char('x')));
    EXPECT_FALSE(w.FileOpen());
    w.Write("y");
    EXPECT_TRUE(w.FileOpen());
    EXPECT_EQ(ReadBytes("big.txt").size(), 10001);
}

TEST_F(FileWriterTest, FlushCreatesAnEmptyFileAndEmptyNameIsRefused)
{
    TFileWriter w(Path("empty.txt"));
    w.Flush();
    EXPECT_TRUE(QFile::exists(Path("empty.txt")));
    TFileWriter bad{QString()};
    // The constructor accepts an empty name; the refusal comes from CreateStream, when the file is
    // to be made.
    EXPECT_EQ(ErrorOf([&] { bad.WriteLn("x"); bad.Flush(); }), "TFileWriter.CreateStream : empty file name.");
}

class FileLockTest : public TempDirTest {
protected:
    void SetUp() override { TFileLock::CreateSingleton(); }
    void TearDown() override
    {
        // Some tests destroy the singleton themselves, so TearDown checks Created first.
        if (TFileLock::Created()) TFileLock::DestroySingleton();
    }
    TFileLock& Locks() { return TFileLock::GetSingleton(); }

    // Starts a second process that takes the lock and keeps it.
    void StartHolder(QProcess& aProcess, const QString& aPath)
    {
        aProcess.start(QStringLiteral(KAVELO_LOCKPROBE), {aPath});
        ASSERT_TRUE(aProcess.waitForStarted());
        ASSERT_TRUE(aProcess.waitForReadyRead(10000));
        ASSERT_EQ(aProcess.readLine().trimmed().toStdString(), "LOCKED");
    }
    // Runs a second process that tries to lock; answers its output and exit code.
    std::pair<std::string, int> TryFromOtherProcess(const QString& aPath, const QString& aMsg)
    {
        QProcess p;
        p.start(QStringLiteral(KAVELO_LOCKPROBE), {aPath, aMsg});
        // With its input closed, a probe that gets the lock releases it and exits 0 at once
        // instead of holding it.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(10000));
        return {p.readAllStandardOutput().trimmed().toStdString(), p.exitCode()};
    }
};

TEST_F(FileLockTest, HoldsTheLockFileWhileLocked)
{
    const QString db = Path("data.fdb");
    Locks().TryLock(db);
    EXPECT_TRUE(QFile::exists(db + ".lck"));
    // The lock file holds a single CR LF-ended line naming the locked path.
    EXPECT_EQ(ReadBytes("data.fdb.lck").toStdString(), "Locking \"" + db.toStdString() + "\"\r\n");
    EXPECT_TRUE(Locks().LockedByThisApplication(db.toUpper()));
    Locks().ReleaseLock(db);
    EXPECT_FALSE(QFile::exists(db + ".lck"));
    EXPECT_FALSE(Locks().LockedByThisApplication(db));
    Locks().TryLock(db);  // the freed slot is usable again
    EXPECT_TRUE(Locks().LockedByThisApplication(db));
}

TEST_F(FileLockTest, SecondLockInThisProcessRaisesWithoutTouchingTheFile)
{
    const QString db = Path("data.fdb");
    Locks().TryLock(db);
    const QByteArray before = ReadBytes("data.fdb.lck");
    // A caller's message replaces the default text, and the refusal leaves the existing lock
    // file's bytes unchanged.
    EXPECT_EQ(ErrorOf([&] { Locks().TryLock(db, "The database file is busy."); }), "The database file is busy.");
    EXPECT_EQ(ErrorOf([&] { Locks().TryLock(db); }), "File \"" + db.toStdString() + "\" is currently locked.");
    EXPECT_EQ(ReadBytes("data.fdb.lck"), before);
    EXPECT_TRUE(Locks().LockedByThisApplication(db));
}

TEST_F(FileLockTest, RefusesEmptyPathsAndForeignReleases)
{
    EXPECT_EQ(ErrorOf([&] { Locks().TryLock(QString()); }), "TFileLock.TryLock : Empty protected path");
    EXPECT_EQ(ErrorOf([&] { Locks().ReleaseLock(QString()); }), "TFileLock.ReleaseLock : Empty protected path");
    EXPECT_EQ(ErrorOf([&] { Locks().LockedByThisApplication(QString()); }), "TFileLock.LockedByThisApplication : Empty protected path");
    EXPECT_EQ(ErrorOf([&] { Locks().ReleaseLock(Path("x")); }),
              "TFileLock.ReleaseLock : Protected path cannot be released since it is not locked by this application.");
}

TEST_F(FileLockTest, DestroyingTheSingletonDeletesEveryLockFile)
{
    Locks().TryLock(Path("a"));
    Locks().TryLock(Path("b"));
    Locks().ReleaseLock(Path("a"));
    TFileLock::DestroySingleton();
    EXPECT_FALSE(QFile::exists(Path("a.lck")));
    EXPECT_FALSE(QFile::exists(Path("b.lck")));
}

TEST_F(FileLockTest, AnotherProcessIsExcludedWithTheComposedMessage)
{
    const QString db = Path("data.fdb");
    Locks().TryLock(db);
    const QString msg = QStringLiteral("The database file \"%1\" is currently locked.").arg(db);
    auto [text, code] = TryFromOtherProcess(db, msg);
    EXPECT_EQ(code, 1);
    // A refusal from another process appends the lock file name and the system's text in
    // parentheses; that text varies, so only the prefix and the closing parenthesis are compared.
    const std::string prefix = msg.toStdString() + " (locked file=\"" + db.toStdString() + ".lck\", SystemText=\"";
    EXPECT_EQ(text.substr(0, prefix.size()), prefix) << text;
    EXPECT_EQ(text.back(), ')');
    // without a message
    std::tie(text, code) = TryFromOtherProcess(db, QString());
    // Without a message the default text is used, and the parentheses hold only SystemText, with
    // no lock file name.
    EXPECT_EQ(text.rfind("File \"" + db.toStdString() + "\" is currently locked. (SystemText=\"", 0), 0u) << text;
    // the other process's refusal left our lock file alone
    EXPECT_EQ(ReadBytes("data.fdb.lck").toStdString(), "Locking \"" + db.toStdString() + "\"\r\n");
}

TEST_F(FileLockTest, ThisProcessIsExcludedWhileAnotherHoldsTheLock)
{
    const QString db = Path("data.fdb");
    QProcess holder;
    StartHolder(holder, db);
    const std::string text = ErrorOf([&] { Locks().TryLock(db, "busy"); });
    EXPECT_EQ(text.rfind("busy (locked file=\"" + db.toStdString() + ".lck\"", 0), 0u) << text;
    EXPECT_FALSE(Locks().LockedByThisApplication(db));
    holder.closeWriteChannel();  // the holder releases and ends
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(holder.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(db + ".lck"));
    Locks().TryLock(db);
    EXPECT_TRUE(Locks().LockedByThisApplication(db));
}

TEST_F(FileLockTest, LockFileOfAKilledProcessDoesNotBlock)
{
    const QString db = Path("data.fdb");
    QProcess holder;
    StartHolder(holder, db);
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10000));
    // The killed holder could not remove its lock file, yet the lock is taken and the file is
    // rewritten with this process's line, so a leftover file alone does not block.
    ASSERT_TRUE(QFile::exists(db + ".lck"));  // left behind
    Locks().TryLock(db);
    EXPECT_TRUE(Locks().LockedByThisApplication(db));
    EXPECT_EQ(ReadBytes("data.fdb.lck").toStdString(), "Locking \"" + db.toStdString() + "\"\r\n");
}

TEST_F(FileLockTest, AFolderThatIsNotWritableIsSaidSoNotCalledLocked)
{
    // another user's folder that we may read: the lock file cannot be made there
    const QString folder = Path("readonly");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The temporary folder is opened to other users so that the probe, when run as another user,
    // can reach the inner folder, which is made read-only.
    ASSERT_EQ(::chmod(QFile::encodeName(FDir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const QString db = folder + QStringLiteral("/data.fdb");
    QProcess p;
    // root writes everywhere: the probe runs as an ordinary user then
    if (::geteuid() == 0)
        p.setChildProcessModifier([] {
            // If the switch of user fails, the child exits with 99, which fails the exit code
            // check rather than letting the probe run as root.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
        });
    p.start(QStringLiteral(KAVELO_LOCKPROBE), {db, QStringLiteral("The database file \"%1\" is currently locked.").arg(db)});
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(10000));
    const std::string text = p.readAllStandardOutput().trimmed().toStdString();
    EXPECT_EQ(p.exitCode(), 1) << text;
    const std::string expected = "The folder \"" + folder.toStdString() + "\" is not writable: the lock file \"" + db.toStdString() +
                                 ".lck\" cannot be made there. (SystemText=\"";
    EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

TEST_F(FileLockTest, AnotherPathToTheSameFileIsRefusedHereAndInAnotherProcess)
{
    const QString db = Path("data.fdb");
    WriteBytes("data.fdb", "database");
    const QString hardLink = Path("hard.fdb");
    const QString softLink = Path("soft.fdb");
    ASSERT_EQ(::link(QFile::encodeName(db).constData(), QFile::encodeName(hardLink).constData()), 0);
    ASSERT_TRUE(QFile::link(db, softLink));
    Locks().TryLock(db);
    // Both links reach the same file as db, so locking them is refused under their own names with
    // this fixed system text, both here and in the probe.
    const QString cause = QStringLiteral("(SystemText=\"the same file is in use under another path\")");
    for (const QString& other : {hardLink, softLink}) {
        EXPECT_EQ(ErrorOf([&] { Locks().TryLock(other); }),
                  QStringLiteral("File \"%1\" is currently locked. %2").arg(other, cause).toStdString());
        EXPECT_FALSE(QFile::exists(other + ".lck")) << "the refusal leaves no lock file";
        const auto [text, code] = TryFromOtherProcess(other, QStringLiteral("The database file is busy."));
        EXPECT_EQ(code, 1) << text;
        // The probe's message reuses cause without its opening parenthesis, because the composed
        // text already opens one before the lock file name.
        EXPECT_EQ(text, QStringLiteral("The database file is busy. (locked file=\"%1\", %2").arg(other, cause.mid(1)).toStdString());
    }
    // free again once released
    Locks().ReleaseLock(db);
    const auto [text, code] = TryFromOtherProcess(hardLink, QString());
    EXPECT_EQ(code, 0) << text;
    EXPECT_EQ(text, "LOCKED");
    // Locking and releasing through a link writes only a .lck file and leaves the database file's
    // own bytes untouched.
    EXPECT_EQ(ReadBytes("data.fdb").toStdString(), "database");
}
