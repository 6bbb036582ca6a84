// `bundle` and `verify`: the example's runs in one archive, checked file by file, calculated again from
// the bundled inputs, and refused when changed, incomplete or hostile.
#include "CommandLineFixture.h"

#include "FileUtils.h"
#include "RawArchive.h"
#include "TBundleCheck.h"
#include "TSummaryMaxima.h"

#include <gmock/gmock.h>

#include <cstring>
#include <functional>

using ::testing::HasSubstr;

using namespace commandlinetest;

namespace {

// A copy of a bundle with aChange applied to every entry; with aRefresh the manifest is made
// to match the changed files again, as a forger would.
void Rewrite(const QString& aFrom, const QString& aTo, const std::function<void(const QString&, QByteArray&)>& aChange, bool aRefresh = false)
{
    // Reads each entry's name and size, then its bytes, and adds the changed bytes to the new
    // archive.
    TBundleArchiveReader reader(aFrom);
    TBundleArchiveWriter writer(aTo);
    QList<TArchivedFile> written;
    QByteArray manifest;
    QString name;
    qint64 size = 0;
    while (reader.Next(name, size)) {
        QByteArray bytes = reader.ReadAll(size);
        // With aRefresh, the old manifest is set aside and its checksum dropped. Both are written
        // again at the end.
        if (aRefresh && name == kManifestName) {
            manifest = bytes;
            continue;
        }
        if (aRefresh && name == kManifestChecksumName) continue;
        aChange(name, bytes);
        // written collects the record of each entry as added, so a refreshed manifest lists the
        // changed files' new hashes.
        written << writer.AddBytes(name, bytes);
    }
    if (aRefresh) {
        // Every other field of the old manifest is kept, and only Files is replaced.
        TBundleManifest m = TBundleManifest::FromJson(manifest);
        m.Files = written;
        const QByteArray json = m.ToJson();
        writer.AddBytes(kManifestName, json);
        // The checksum line is computed over the new JSON, so the manifest and its checksum match
        // each other again.
        writer.AddBytes(kManifestChecksumName, TBundleManifest::ChecksumLine(json));
    }
    // Commit ends the writing of the archive at aTo.
    writer.Commit();
}

class BundleCommandTest : public CommandLineTest {
public:
    void SetUp() override
    {
        CommandLineTest::SetUp();
        // the project's own database is made from the template a build keeps in its folder "share"
        ASSERT_TRUE(QDir().mkpath(ProgramDir() + QStringLiteral("/share")));
        // The build keeps the template at share/kavelo_template.fdb beside the program, and bundle
        // makes the project's own database from it.
        ASSERT_TRUE(QFile::copy(TTemplateTestDatabase::TemplatePath(), ProgramDir() + QStringLiteral("/share/kavelo_template.fdb")));
    }
    // Every bundle in these tests is written to the test folder as dossier.tar.gz.
    QString Bundle() const { return FDir.filePath(QStringLiteral("dossier.tar.gz")); }
    void CalculateAll()
    {
        UseModel(KAVELO_MODEL);
        ASSERT_NO_FATAL_FAILURE(WriteEntryFiles());
        // All six runs are calculated with --yes, because run 2 asks a question.
        const TProgramResult r = RunProgram({"calculate", "--project", "Example", "--all", "--yes", "--cores", "2"});
        ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    }
};

}  // namespace

TEST_F(BundleCommandTest, TheExamplesRunsBundledAreVerifiedAndCalculatedAgainToTheSameNumbers)
{
    ASSERT_NO_FATAL_FAILURE(CalculateAll());
    const TProgramResult bundled = RunProgram({"bundle", "--project", "Example", "--output", Bundle()});
    ASSERT_EQ(bundled.Code, 0) << bundled.Err.toStdString();
    EXPECT_EQ(bundled.Out.trimmed(), Bundle());

    // TBundleCheck::Check reads the archive directly, with no program started, so the manifest's
    // fields can be examined.
    const TBundleCheckResult checked = TBundleCheck::Check(Bundle());
    ASSERT_TRUE(checked.Verified()) << checked.Problems.join('\n').toStdString();
    const TBundleManifest& m = checked.Manifest;
    EXPECT_EQ(m.ProjectCaption, QStringLiteral("Example"));
    EXPECT_EQ(m.Model.Name, QStringLiteral("kavelo_focus_3"));
    // The manifest records the SHA-256 of the model program and of the substance plugin as they
    // are on disk.
    EXPECT_EQ(m.Model.Sha256, Sha256OfFile(ModelPath()));
    EXPECT_EQ(m.SubstancePlugin.Sha256, Sha256OfFile(QStringLiteral(KORA_STANDIN)));
    EXPECT_FALSE(m.SubstancePlugin.Version.isEmpty());
    EXPECT_FALSE(m.OperatingSystem.isEmpty());
    QStringList names;
    for (const TArchivedFile& f : m.Files) names << f.Name;
    EXPECT_TRUE(names.contains(QStringLiteral("results.xlsx")));
    // the example has RACs: its runs judged against them go along
    EXPECT_TRUE(names.contains(QStringLiteral("risk.xlsx")));
    ASSERT_EQ(m.Runs.size(), 6);
    int filesRead = 0;
    for (const TBundleRun& run : m.Runs) {
        EXPECT_EQ(run.Status, QStringLiteral("Available")) << run.ID;
        EXPECT_FALSE(run.Incomplete);
        // Each run's input, summary and report page must be an entry of the archive.
        for (const QString& name : {run.Input, run.Summary, run.Report}) EXPECT_TRUE(names.contains(name)) << name.toStdString();
        EXPECT_FALSE(run.SubstanceCode.isEmpty());
        // Each file the model read has an archived copy, and its recorded hash must equal the hash
        // of the file on disk now.
        for (const TBundleFileRead& f : run.FilesRead) {
            ++filesRead;
            EXPECT_TRUE(names.contains(f.Archive)) << f.Path.toStdString();
            EXPECT_EQ(f.Sha256, Sha256OfFile(f.Path));
        }
    }
    // More than six files read means more than one per run, so the model's other inputs are
    // bundled as well.
    EXPECT_GT(filesRead, 6);

    // the project's own database opens like any other, with the project and its runs as they were
    ASSERT_EQ(m.Database, QStringLiteral("project.fdb"));
    const QString database = FDir.filePath(QStringLiteral("bundled.fdb"));
    QByteArray page;
    {
        TBundleArchiveReader reader(Bundle());
        QString name;
        qint64 size = 0;
        // Extracts the project database to bundled.fdb and keeps the first run's report page. The
        // reader's scope ends before these are used.
        while (reader.Next(name, size))
            if (name == m.Database)
                WriteText(database, reader.ReadAll(size));
            else if (name == m.Runs.at(0).Report)
                page = reader.ReadAll(size);
    }
    // the report page is the run's summary page, with its results
    EXPECT_TRUE(page.contains("Global max.")) << page.left(2000).toStdString();
    const TProgramResult listed = RunProgram({"list", "--database", database, "--project", "Example"});
    EXPECT_EQ(listed.Code, 0) << listed.Err.toStdString();
    // list on the extracted database must print exactly what list prints on the test database.
    EXPECT_EQ(listed.Out, RunProgram({"list", "--project", "Example"}).Out);
    EXPECT_EQ(listed.Out.count(QStringLiteral("\tAvailable\t")), 6) << listed.Out.toStdString();
    // no time series unless asked for, and the manifest says so
    EXPECT_FALSE(std::any_of(names.begin(), names.end(), [](const QString& n) { return n.endsWith(QStringLiteral(".csv")) && n.startsWith("runs/"); }));

    const TProgramResult verified = RunProgram({"verify", Bundle()});
    EXPECT_EQ(verified.Code, 0) << verified.Err.toStdString();
    EXPECT_THAT(verified.Out.toStdString(), HasSubstr("Every file matches the manifest"));

    // --rerun calculates every run again from the bundled inputs and compares each summary's
    // numbers with the bundled one.
    const TProgramResult rerun = RunProgram({"verify", Bundle(), "--rerun", "--cores", "2"});
    EXPECT_EQ(rerun.Code, 0) << rerun.Out.toStdString() << rerun.Err.toStdString();
    EXPECT_THAT(rerun.Out.toStdString(), HasSubstr("The model program is the bundled one"));
    EXPECT_THAT(rerun.Out.toStdString(), HasSubstr("Calculated 6 runs again: every summary's numbers are identical."));

    // another model program: the numbers are compared all the same, and the difference is named
    QFile model(ModelPath());
    // Appending a newline changes the model file's hash but not what it calculates. The rerun
    // still ends with 0 and names the difference.
    ASSERT_TRUE(model.open(QIODevice::Append));
    model.write("\n");
    model.close();
    const TProgramResult other = RunProgram({"verify", Bundle(), "--rerun"});
    EXPECT_EQ(other.Code, 0) << other.Out.toStdString() << other.Err.toStdString();
    EXPECT_THAT(other.Out.toStdString(), HasSubstr("The model program differs from the bundled one"));

    // a forged summary with a manifest made to match: only the calculation finds it
    const QString forged = FDir.filePath(QStringLiteral("forged.tar.gz"));
    const QByteArray original = ReadText(RunFile(3, "sum"));
    const QVector<TSubstanceMaxima> maxima = TSummaryMaxima::Parse(original);
    ASSERT_FALSE(maxima.isEmpty());
    Rewrite(
        Bundle(), forged,
        [&](const QString& aName, QByteArray& aBytes) {
            // Only run 3's summary is changed. Every other entry is copied as it is.
            if (aName != QStringLiteral("runs/3/3.sum")) return;
            const qsizetype section = aBytes.indexOf(TSummaryMaxima::kSectionTitle);
            ASSERT_GE(section, 0);
            // the first substance's water maximum: a drift run's is not 0
            qsizetype at = aBytes.indexOf(": ", aBytes.indexOf("Global maximum CON_DISS", section));
            ASSERT_GT(at, section);
            while (at < aBytes.size() && !(aBytes[at] >= '1' && aBytes[at] <= '8')) ++at;
            aBytes[at] = static_cast<char>(aBytes[at] + 1);
        },
        true);
    const TProgramResult differs = RunProgram({"verify", forged, "--rerun"});
    // A difference in numbers ends verify with 1, naming the largest relative difference and run
    // 3.
    EXPECT_EQ(differs.Code, 1) << differs.Out.toStdString() << differs.Err.toStdString();
    EXPECT_THAT(differs.Out.toStdString(), HasSubstr("largest relative difference"));
    EXPECT_THAT(differs.Out.toStdString(), HasSubstr("(run 3, "));
}

TEST_F(BundleCommandTest, AChangedByteInAnInputAnOutputOrTheManifestFailsNamingTheFile)
{
    ASSERT_NO_FATAL_FAILURE(CalculateAll());
    ASSERT_EQ(RunProgram({"bundle", "--project", "Example", "--runs", "1-2", "--output", Bundle()}).Code, 0);
    // One input, one output and the manifest are each changed in turn, and each time verify must
    // name the changed file.
    for (const char* target : {"runs/1/1.txw", "runs/2/2.sum", "manifest.json"}) {
        const QString changed = FDir.filePath(QStringLiteral("changed.tar.gz"));
        // Flips the lowest bit of the middle byte, as 'a' becomes '`'. The manifest is not
        // refreshed, so its hash no longer matches.
        Rewrite(Bundle(), changed, [target](const QString& aName, QByteArray& aBytes) {
            // the manifest's first byte: a changed manifest may no longer read as one
            if (aName == QString::fromLatin1(target)) aBytes[aName == kManifestName ? 0 : aBytes.size() / 2] ^= 1;
        });
        const TProgramResult r = RunProgram({"verify", changed});
        EXPECT_EQ(r.Code, 1) << target << r.Err.toStdString();
        EXPECT_THAT(r.Out.toStdString(), HasSubstr(std::string(target) + ": changed")) << target;
        // The changed copy is removed so the next target's archive starts fresh.
        QFile::remove(changed);
    }
}

TEST_F(BundleCommandTest, RunsThatAreNotAvailableRefuseTheBundleUnlessAllowedAndAreMarked)
{
    UseModel(KAVELO_MODEL);
    // Runs 1 and 3 ask no question, so no --yes is needed, and run 2 stays not calculated.
    ASSERT_EQ(RunProgram({"calculate", "--project", "Example", "--runs", "1,3"}).Code, 0);
    const TProgramResult refused = RunProgram({"bundle", "--project", "Example", "--runs", "1-3", "--output", Bundle()});
    // A run that is not Available refuses the bundle with 1, and no archive is left behind.
    EXPECT_EQ(refused.Code, 1);
    EXPECT_THAT(refused.Err.toStdString(), HasSubstr("Run 2 (not calculated)"));
    EXPECT_FALSE(QFileInfo::exists(Bundle()));

    const TProgramResult allowed =
        RunProgram({"bundle", "--project", "Example", "--runs", "1-3", "--output", Bundle(), "--allow-incomplete"});
    ASSERT_EQ(allowed.Code, 0) << allowed.Err.toStdString();
    const TBundleCheckResult checked = TBundleCheck::Check(Bundle());
    ASSERT_EQ(checked.Manifest.Runs.size(), 3);
    // Runs are kept in the order 1 to 3, so index 1 is run 2, the one bundled without results.
    EXPECT_TRUE(checked.Manifest.Runs.at(1).Incomplete);
    EXPECT_FALSE(checked.Manifest.Runs.at(0).Incomplete);
    const TProgramResult rerun = RunProgram({"verify", Bundle(), "--rerun"});
    EXPECT_EQ(rerun.Code, 0) << rerun.Out.toStdString() << rerun.Err.toStdString();
    // The rerun skips run 2, saying why, and calculates the other two.
    EXPECT_THAT(rerun.Out.toStdString(), HasSubstr("Run 2 (not calculated): bundled without results, not calculated again"));
    EXPECT_THAT(rerun.Out.toStdString(), HasSubstr("Calculated 2 runs again"));
}

TEST_F(BundleCommandTest, AHostileOrNewerBundleIsUnreadableAndBadUsageIsRefused)
{
    const QString hostile = FDir.filePath(QStringLiteral("inside/hostile.tar.gz"));
    ASSERT_TRUE(QDir().mkpath(FDir.filePath(QStringLiteral("inside"))));
    {
        TRawArchive archive(hostile);
        // TRawArchive writes the entry name as given. Unpacked from the folder "inside", "../evil"
        // would land in the test folder itself.
        archive.File("../evil", "x");
    }
    const TProgramResult r = RunProgram({"verify", hostile, "--rerun"});
    // An archive that cannot be read safely ends verify with 3, and nothing is written outside its
    // folder.
    EXPECT_EQ(r.Code, 3);
    EXPECT_THAT(r.Err.toStdString(), HasSubstr("the entry \"../evil\" has \"..\", which leaves the folder"));
    EXPECT_FALSE(QFileInfo::exists(FDir.filePath(QStringLiteral("evil"))));

    const QString newer = FDir.filePath(QStringLiteral("newer.tar.gz"));
    {
        TRawArchive archive(newer);
        TBundleManifest m;
        // The format version is one above the newest this build reads, and the checksum matches,
        // so only the version refuses the bundle.
        m.FormatVersion = kBundleFormatVersion + 1;
        archive.File("manifest.json", m.ToJson());
        archive.File("manifest.sha256", TBundleManifest::ChecksumLine(m.ToJson()));
    }
    const TProgramResult n = RunProgram({"verify", newer});
    EXPECT_EQ(n.Code, 3);
    EXPECT_THAT(n.Err.toStdString(), HasSubstr("check it with a newer KAVELO"));

    EXPECT_EQ(RunProgram({"verify"}).Code, 2);
    EXPECT_EQ(RunProgram({"verify", FDir.filePath(QStringLiteral("none.tar.gz"))}).Code, 2);
    // Usage is checked before the archive is read: the hostile archive gives 2 here, not 3,
    // because --cores comes without --rerun.
    EXPECT_EQ(RunProgram({"verify", hostile, "--cores", "2"}).Code, 2);
    // bundle without --output is refused.
    EXPECT_EQ(RunProgram({"bundle", "--project", "Example"}).Code, 2);
    // An --output onto the database itself is refused with 2, and the database keeps its contents.
    const TProgramResult overDatabase = RunProgram({"bundle", "--project", "Example", "--output", DatabasePath(), "--allow-incomplete"});
    EXPECT_EQ(overDatabase.Code, 2) << overDatabase.Err.toStdString();
    EXPECT_TRUE(QFileInfo(DatabasePath()).size() > 0);
}
