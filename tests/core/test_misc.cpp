/*
 * Covers a group of small utilities: environment variables with a scoped override, string helpers,
 * appending to and atomically replacing files, SHA-256 digests, and the yield hook with its thread
 * rule. The file tests derive from TempDirTest and use its Path, WriteBytes and ReadBytes helpers
 * for their files.
 */
#include "Exceptions.h"
#include "FileUtils.h"
#include "SpecialEnvUtils.h"
#include "SpecialStrUtils.h"
#include "TempDir.h"

#include <QCoreApplication>

#include <atomic>
#include <thread>

TEST(Env, SetGetClearAndScopedRestore)
{
    const QString name = QStringLiteral("KAVELO_TEST_VARIABLE");
    // Starting from a cleared variable lets the test check that the scoped override removes the
    // variable again instead of leaving its value behind.
    ClearEnvVariable(name);
    {
        TScopedEnvVariable scoped(name, QStringLiteral("inner"));
        EXPECT_EQ(GetEnvVariable(name).toStdString(), "inner");
    }
    EXPECT_FALSE(EnvVariableExists(name));
    SetEnvVariable(name, QStringLiteral("outer"));
    // The earlier value must come back even when the scope is left by an exception.
    try {
        TScopedEnvVariable scoped(name, QStringLiteral("inner"));
        throw Exception(QStringLiteral("fails while set"));
    } catch (const Exception&) {
    }
    EXPECT_EQ(GetEnvVariable(name).toStdString(), "outer");
    ClearEnvVariable(name);
    // A cleared variable reads as empty text rather than raising an error.
    EXPECT_EQ(GetEnvVariable(name).toStdString(), "");
    EXPECT_EQ(ErrorOf([] { GetEnvVariable(QString()); }), "SpecialEnvUtils.GetEnvVariable : Environment variable empty.");
    EXPECT_EQ(ErrorOf([] { SetEnvVariable(QString(), "x"); }), "SpecialEnvUtils.SetEnvVariable : Environment variable empty.");
}

TEST(StrUtils, CopyCompareJoinDequote)
{
    // CopyFromTo counts from 1 and includes both ends, so positions 2 to 4 of abcdef give bcd.
    EXPECT_EQ(CopyFromTo("abcdef", 2, 4).toStdString(), "bcd");
    EXPECT_EQ(CopyFromTo("abcdef", 6, 6).toStdString(), "f");
    // An empty string, a start below 1, an end past the length, or an end before the start each
    // fail an assertion.
    EXPECT_THROW(CopyFromTo("", 1, 1), EAssertionFailed);
    EXPECT_THROW(CopyFromTo("abc", 0, 2), EAssertionFailed);
    EXPECT_THROW(CopyFromTo("abc", 2, 4), EAssertionFailed);
    EXPECT_THROW(CopyFromTo("abc", 3, 2), EAssertionFailed);
    // Case is ignored, but the whole text must match, so Y does not match yes.
    EXPECT_TRUE(SameTextAsOneOf("yes", {"NO", "YES"}));
    EXPECT_FALSE(SameTextAsOneOf("yes", {"NO", "Y"}));
    EXPECT_TRUE(ContainsAll("Water and mass balances", {"Water", "mass"}));
    EXPECT_FALSE(ContainsAll("Water and mass balances", {"Water", "Sediment"}));
    EXPECT_EQ(JoinStrings({"a", "b", "c"}, "; ").toStdString(), "a; b; c");
    // The outer double quotes are removed and each doubled quote inside becomes one. Text without
    // quotes comes back as it was.
    EXPECT_EQ(DeQuotedStr("\"say \"\"hi\"\"\"").toStdString(), "say \"hi\"");
    EXPECT_EQ(DeQuotedStr("plain").toStdString(), "plain");
    EXPECT_EQ(ErrorOf([] { DeQuotedStr(QString()); }), "SpecialStrUtils.DeQuotedStr: Empty string");
    EXPECT_TRUE(IsEmptyStr(" \t "));
    EXPECT_TRUE(IsNotEmptyStr(" x "));
}

class FileAppendTest : public TempDirTest {};

TEST_F(FileAppendTest, AppendsLinesAndCreatesTheTarget)
{
    const QString src = WriteBytes("src.txt", "one\r\ntwo");
    // Each append adds the source text and ends it with CRLF, even when the source has no final
    // line end. The first call creates the target.
    FileAppend(src, Path("target.txt"), true);
    FileAppend(src, Path("target.txt"), true);
    EXPECT_EQ(ReadBytes("target.txt"), QByteArray("one\r\ntwo\r\none\r\ntwo\r\n"));
    // With the last argument false, a missing source is skipped silently; with it true, the call
    // raises an error that names the file.
    FileAppend(Path("none.txt"), Path("target.txt"), false);
    EXPECT_EQ(ErrorOf([&] { FileAppend(Path("none.txt"), Path("target.txt"), true); }),
              "FileUtils.FileAppend : File \"" + Path("none.txt").toStdString() + "\" does not exist");
    const std::string err = ErrorOf([&] { FileAppend(src, Path("no/such/dir/t.txt"), true); });
    // Only the start of the message is compared, since the system's own error text follows it;
    // rfind at position 0 tests for that prefix.
    EXPECT_EQ(err.rfind("Cannot access file \"" + Path("no/such/dir/t.txt").toStdString() + "\" from FileUtils.FileAppend.\r\r(SystemText=\"", 0), 0u) << err;
}

TEST_F(FileAppendTest, AtomicWriteReplacesWholeFiles)
{
    WriteFileAtomically(Path("page.htm"), "first");
    WriteFileAtomically(Path("page.htm"), "second");
    EXPECT_EQ(ReadBytes("page.htm"), QByteArray("second"));
    EXPECT_THROW(WriteFileAtomically(Path("no/dir/page.htm"), "x"), EInOutError);
    // the unsynced form replaces the file the same way and leaves no temporary behind
    WriteFileAtomically(Path("page.htm"), "third", false);
    EXPECT_EQ(ReadBytes("page.htm"), QByteArray("third"));
    EXPECT_FALSE(QFile::exists(Path("page.htm.tmp")));
    EXPECT_THROW(WriteFileAtomically(Path("no/dir/page.htm"), "x", false), EInOutError);
}

TEST_F(FileAppendTest, Sha256OfBytesAndOfAFileAreTheStandardDigests)
{
    // the published test vectors
    EXPECT_EQ(Sha256Of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256Of(QByteArray()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const QByteArray million(1000000, 'a');
    EXPECT_EQ(Sha256Of(million), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    WriteFileAtomically(Path("a.txw"), million);
    // Hashing the file gives the same digest as hashing its bytes, and a file that does not exist
    // gives an empty string.
    EXPECT_EQ(Sha256OfFile(Path("a.txw")), Sha256Of(million));
    EXPECT_EQ(Sha256OfFile(Path("none.txw")), "");
}

TEST(Yield, CallsTheInstalledHookAndRecordsTheTime)
{
    int calls = 0;
    // The hook runs once per Yield while it is installed. After it is cleared with nullptr, Yield
    // still returns normally and no longer counts.
    SetYieldHook([&] { ++calls; });
    Yield();
    Yield();
    SetYieldHook(nullptr);
    Yield();
    EXPECT_EQ(calls, 2);
    EXPECT_GT(LastYieldTime(), 40000.0);
}

TEST(Yield, RunsTheHookOnTheApplicationsThreadOnly)
{
    int argc = 1;
    char name[] = "kavelo_core_tests";
    char* argv[] = {name, nullptr};
    // The application object gives Yield an application thread to compare the calling thread
    // against.
    QCoreApplication app(argc, argv);
    // The counter is atomic because the hook could be reached from the job thread.
    std::atomic<int> calls{0};
    SetYieldHook([&] { ++calls; });
    // a job thread that yields must not run the GUI's events
    std::thread job([] { Yield(); });
    job.join();
    // The yield on the job thread left the hook uncalled, and the same call on this thread ran it
    // once.
    EXPECT_EQ(calls, 0);
    Yield();
    EXPECT_EQ(calls, 1);
    SetYieldHook(nullptr);
}
