// A bundle as the archive writer makes it, held against its manifest: whole, then with one file
// changed, gone or added; unpacked into its folder; and a failed bundle that leaves nothing.
#include "TBundleCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Two short CRLF text files and one of 300000 bytes, so a bundle holds both small entries and a
// large one. A QMap iterates in key order, so "files/1/D1.met" is written before the two runs
// entries.
const QMap<QString, QByteArray> kFiles{{"runs/1/1.txw", "* input\r\n0.5 WidDit\r\n"},
                                       {"runs/1/1.sum", "* summary\r\n1.25 max\r\n"},
                                       {"files/1/D1.met", QByteArray(300000, 'm')}};

// A bundle of aFiles with a manifest of them, as the bundle writer lays it out.
void WriteBundle(const QString& aPath, const QMap<QString, QByteArray>& aFiles)
{
    // Each AddBytes returns the manifest record of the entry it wrote, and that record is appended
    // to the manifest's file list. The manifest and its checksum line are added after all files,
    // so the checksum covers the finished JSON.
    TBundleArchiveWriter writer(aPath);
    TBundleManifest manifest;
    manifest.ProjectCaption = QStringLiteral("Example");
    for (auto it = aFiles.begin(); it != aFiles.end(); ++it) manifest.Files << writer.AddBytes(it.key(), it.value());
    const QByteArray json = manifest.ToJson();
    writer.AddBytes(kManifestName, json);
    writer.AddBytes(kManifestChecksumName, TBundleManifest::ChecksumLine(json));
    writer.Commit();
}

// Every entry of a bundle, in order, as aChange leaves it (a removed entry is an empty name).
void Rewrite(const QString& aFrom, const QString& aTo, const std::function<void(QString&, QByteArray&)>& aChange)
{
    // Copies every entry of aFrom into aTo through aChange. An entry whose name aChange clears is
    // left out of the new bundle, which is how a removed file is made.
    TBundleArchiveReader reader(aFrom);
    TBundleArchiveWriter writer(aTo);
    QString name;
    qint64 size = 0;
    while (reader.Next(name, size)) {
        QByteArray bytes = reader.ReadAll(size);
        aChange(name, bytes);
        if (!name.isEmpty()) writer.AddBytes(name, bytes);
    }
    writer.Commit();
}

struct TTamperCase {
    const char* Name;
    std::function<void(QString&, QByteArray&)> Change;
    const char* Expected;
};

// Runs one test per TTamperCase. The suffix of each test's name is the case's Name.
class BundleTamperTest : public ::testing::TestWithParam<TTamperCase> {};

// Returns a change that flips the lowest bit of the middle byte of the entry named aTarget and
// leaves every other entry alone. For the 300000-byte weather file, byte 150000 goes from 'm' to
// 'l'.
const auto flipByte = [](const char* aTarget) {
    return [target = QString::fromLatin1(aTarget)](QString& aName, QByteArray& aBytes) {
        if (aName == target) aBytes[aBytes.size() / 2] = static_cast<char>(aBytes[aBytes.size() / 2] ^ 1);
    };
};

}  // namespace

TEST(BundleArchiveTest, AWholeBundleMatchesItsManifestAndUnpacksBelowItsFolder)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("b.tar.gz"));
    WriteBundle(bundle, kFiles);
    const TBundleCheckResult checked = TBundleCheck::Check(bundle);
    // On failure, the problems found are printed one per line.
    EXPECT_TRUE(checked.Verified()) << checked.Problems.join('\n').toStdString();
    EXPECT_EQ(checked.Manifest.ProjectCaption, QStringLiteral("Example"));
    // One manifest record for each of the three files.
    ASSERT_EQ(checked.Manifest.Files.size(), kFiles.size());

    const QString folder = dir.filePath(QStringLiteral("unpacked"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // Unpack is given the result of the check, including its manifest.
    TBundleCheck::Unpack(bundle, checked, folder);
    for (auto it = kFiles.begin(); it != kFiles.end(); ++it) {
        QFile f(folder + QLatin1Char('/') + it.key());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << it.key().toStdString();
        EXPECT_EQ(f.readAll(), it.value()) << it.key().toStdString();
    }
    // a second unpack into the same folder would mix two bundles
    EXPECT_THROW(TBundleCheck::Unpack(bundle, checked, folder), EBundleUnreadable);
}

TEST_P(BundleTamperTest, AChangedBundleNamesTheFileThatDiffers)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("b.tar.gz"));
    const QString changed = dir.filePath(QStringLiteral("changed.tar.gz"));
    WriteBundle(bundle, kFiles);
    Rewrite(bundle, changed, GetParam().Change);
    const TBundleCheckResult checked = TBundleCheck::Check(changed);
    EXPECT_FALSE(checked.Verified());
    // Exactly one problem is expected, so a single change must not also be reported as some other
    // fault.
    ASSERT_EQ(checked.Problems.size(), 1) << checked.Problems.join('\n').toStdString();
    EXPECT_TRUE(checked.Problems.first().startsWith(QString::fromLatin1(GetParam().Expected))) << checked.Problems.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Changes, BundleTamperTest,
    ::testing::Values(TTamperCase{"AnInput", flipByte("runs/1/1.txw"), "runs/1/1.txw: changed"},
                      TTamperCase{"AnOutput", flipByte("runs/1/1.sum"), "runs/1/1.sum: changed"},
                      TTamperCase{"AFileTheRunsRead", flipByte("files/1/D1.met"), "files/1/D1.met: changed"},
                      TTamperCase{"TheManifest",
                                  [](QString& aName, QByteArray& aBytes) {
                                      // Changing the first byte of manifest.json makes it disagree
                                      // with its checksum line.
                                      if (aName == kManifestName) aBytes[0] = static_cast<char>(aBytes[0] ^ 1);
                                  },
                                  "manifest.json: changed"},
                      TTamperCase{"TheManifestsChecksum",
                                  [](QString& aName, QByteArray& aBytes) {
                                      // The same message as a changed manifest: a mismatch between
                                      // the manifest and its checksum is reported against
                                      // manifest.json, whichever of the two was altered.
                                      if (aName == kManifestChecksumName) aBytes[0] = static_cast<char>(aBytes[0] ^ 1);
                                  },
                                  "manifest.json: changed"},
                      TTamperCase{"AFileRemoved",
                                  [](QString& aName, QByteArray&) {
                                      // Clearing the name drops the entry from the rewritten
                                      // bundle, so the manifest lists a file the archive no longer
                                      // holds.
                                      if (aName == QStringLiteral("runs/1/1.sum")) aName.clear();
                                  },
                                  "runs/1/1.sum: missing"}),
    [](const auto& aInfo) { return std::string(aInfo.param.Name); });

// The extra entry is written after every original entry, the manifest included, so the manifest's
// checksum still holds. The only problem left is the file the manifest does not list.
TEST(BundleArchiveTest, AnExtraFileIsNamedAsNotInTheManifest)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("b.tar.gz"));
    WriteBundle(bundle, kFiles);
    const QString changed = dir.filePath(QStringLiteral("changed.tar.gz"));
    {
        TBundleArchiveReader reader(bundle);
        TBundleArchiveWriter writer(changed);
        QString name;
        qint64 size = 0;
        while (reader.Next(name, size)) writer.AddBytes(name, reader.ReadAll(size));
        writer.AddBytes(QStringLiteral("runs/1/extra.txt"), "x");
        writer.Commit();
    }
    const TBundleCheckResult checked = TBundleCheck::Check(changed);
    EXPECT_EQ(checked.Problems, QStringList{QStringLiteral("runs/1/extra.txt: not in the manifest")});
}

// The manifest lists only 1.txw, but its run 1 names 1.sum as its summary. No 1.sum entry is
// written, so the check must report the run's reference rather than a missing file.
TEST(BundleArchiveTest, ARunsFileThatTheManifestDoesNotListIsNamed)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("b.tar.gz"));
    {
        TBundleArchiveWriter writer(bundle);
        TBundleManifest manifest;
        manifest.Files << writer.AddBytes(QStringLiteral("runs/1/1.txw"), "input");
        TBundleRun run;
        run.ID = 1;
        run.Input = QStringLiteral("runs/1/1.txw");
        run.Summary = QStringLiteral("runs/1/1.sum");
        manifest.Runs << run;
        const QByteArray json = manifest.ToJson();
        writer.AddBytes(kManifestName, json);
        writer.AddBytes(kManifestChecksumName, TBundleManifest::ChecksumLine(json));
        writer.Commit();
    }
    EXPECT_EQ(TBundleCheck::Check(bundle).Problems,
              QStringList{QStringLiteral("runs/1/1.sum: named for run 1 but not a file of the manifest")});
}

// The writer goes out of scope at the closing brace without Commit, after two failed additions.
// The test expects neither the bundle nor any other file to be left in the folder.
TEST(BundleArchiveTest, ABundleThatFailsLeavesNothingWhereItWasToGo)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("b.tar.gz"));
    {
        TBundleArchiveWriter writer(bundle);
        writer.AddBytes(QStringLiteral("runs/1/1.txw"), "input");
        // The source file gone.met was never created, so adding it must throw.
        EXPECT_THROW(writer.AddFile(QStringLiteral("files/1/gone.met"), dir.filePath(QStringLiteral("gone.met"))), EInOutError);
        // A name that climbs out of the folder is refused by the writer itself.
        EXPECT_THROW(writer.AddBytes(QStringLiteral("../evil"), "x"), EInOutError);
    }
    EXPECT_FALSE(QFile::exists(bundle));
    // The temporary folder must be empty, so no half-written or temporary file stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}
