// Bundles made to escape their folder, or to be read wrongly, are refused before a byte is unpacked.
#include "RawArchive.h"
#include "TBundleCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A manifest that is empty apart from its format version.
QByteArray ManifestOfVersion(int aVersion)
{
    TBundleManifest manifest;
    manifest.FormatVersion = aVersion;
    return manifest.ToJson();
}

// A manifest whose run reads aInput and a weather file from aWeather.
QByteArray ManifestOfARunReading(const QString& aInput, const QString& aWeather)
{
    TBundleManifest manifest;
    TBundleRun run;
    run.ID = 1;
    run.Input = aInput;
    // Only the second field, taken from aWeather, varies between the cases that use this.
    run.FilesRead << TBundleFileRead{QStringLiteral("/data/D1.met"), aWeather, 1, QString()};
    manifest.Runs << run;
    return manifest.ToJson();
}

// Writes the manifest and its checksum under their literal entry names, so the manifest passes its
// own checksum and the case reaches the checks that read its contents.
void WholeManifest(TRawArchive& aArchive, const QByteArray& aJson)
{
    aArchive.File("manifest.json", aJson);
    aArchive.File("manifest.sha256", TBundleManifest::ChecksumLine(aJson));
}

struct THostileCase {
    const char* Name;
    // aOutside: a path outside the folder the bundle is unpacked into
    std::function<void(TRawArchive&, const QByteArray& aOutside)> Make;
    const char* Expected;
    // refused by the entry itself, so also by an unpack that was never checked
    bool ByEntry = true;
};

class HostileBundleTest : public ::testing::TestWithParam<THostileCase> {};

}  // namespace

// For each case, Check must throw with the expected text. Where the entry alone is enough to
// refuse it, Unpack must throw too. In every case nothing may appear outside the temporary
// folder's "a" and the bundle.
TEST_P(HostileBundleTest, IsRefusedAndWritesNothingOutsideItsFolder)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("hostile.tar.gz"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    {
        // The archive is finished when this scope closes, before Check opens the file.
        TRawArchive archive(bundle);
        GetParam().Make(archive, outside.toLocal8Bit());
    }
    // A Check that returns counts as a failure; only EBundleUnreadable is caught, and its message
    // must contain Expected.
    try {
        TBundleCheck::Check(bundle);
        ADD_FAILURE() << "the bundle was read";
    } catch (const EBundleUnreadable& e) {
        EXPECT_TRUE(e.Message().contains(QString::fromLatin1(GetParam().Expected))) << e.Message().toStdString();
    }
    // the unpacker holds to the same rules, whatever a check said
    const QString folder = dir.filePath(QStringLiteral("a/b"));
    // The unpack folder is two levels deep, so an escaping name has somewhere visible to land.
    // From a/b, both "../evil" and "runs/../../evil" resolve to a/evil, which is checked below.
    ASSERT_TRUE(QDir().mkpath(folder));
    // A case refused by the manifest needs the manifest that Check reads. An empty
    // TBundleCheckResult gives Unpack none, so only cases refused by a single entry are unpacked
    // here.
    if (GetParam().ByEntry) {
        EXPECT_THROW(TBundleCheck::Unpack(bundle, TBundleCheckResult{}, folder), EBundleUnreadable);
    }
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("a/evil"))));
    // Nothing but "a" and the bundle may exist, whatever path the case aimed at.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("a"), QStringLiteral("hostile.tar.gz")}));
}

INSTANTIATE_TEST_SUITE_P(
    Bundles, HostileBundleTest,
    ::testing::Values(
        THostileCase{"AnAbsolutePath", [](TRawArchive& a, const QByteArray& aOutside) { a.File(aOutside, "x"); }, "an absolute path"},
        THostileCase{"AParentFolder", [](TRawArchive& a, const QByteArray&) { a.File("../evil", "x"); }, "\"..\""},
        THostileCase{"AParentFolderInside", [](TRawArchive& a, const QByteArray&) { a.File("runs/../../evil", "x"); }, "\"..\""},
        THostileCase{"ASymbolicLink",
                     [](TRawArchive& a, const QByteArray& aOutside) {
                         // A link named "runs" pointing outside, followed by a file below it.
                         // Unpacking both would write "evil" into the outside path.
                         a.Symlink("runs", aOutside);
                         a.File("runs/evil", "x");
                     },
                     "is a link"},
        THostileCase{"AHardLink",
                     [](TRawArchive& a, const QByteArray& aOutside) {
                         // A hard link whose target is the outside path.
                         a.Hardlink("evil", aOutside);
                     },
                     "is a link"},
        THostileCase{"AFolderEntry", [](TRawArchive& a, const QByteArray&) { a.Folder("runs"); }, "no regular file"},
        THostileCase{"ABackslash", [](TRawArchive& a, const QByteArray&) { a.File("..\\evil", "x"); }, "a backslash"},
        THostileCase{"ANameTwice",
                     [](TRawArchive& a, const QByteArray&) {
                         // The same name twice with different contents, so it is unclear which one
                         // the bundle means.
                         a.File("runs/1/1.txw", "x");
                         a.File("runs/1/1.txw", "y");
                     },
                     "comes twice"},
        THostileCase{"ANewerFormat", [](TRawArchive& a, const QByteArray&) { WholeManifest(a, ManifestOfVersion(kBundleFormatVersion + 1)); },
                     "format version 2; this KAVELO reads versions up to 1", false},
        THostileCase{"AnInputOutOfTheFolder",
                     [](TRawArchive& a, const QByteArray& aOutside) {
                         // The run's input is the absolute outside path.
                         WholeManifest(a, ManifestOfARunReading(QString::fromLocal8Bit(aOutside), QStringLiteral("files/1/D1.met")));
                     },
                     "names a file", false},
        THostileCase{"AWeatherFileOutOfTheFolder",
                     [](TRawArchive& a, const QByteArray&) {
                         // The run's weather file climbs two folders up with "..".
                         WholeManifest(a, ManifestOfARunReading(QStringLiteral("runs/1/1.txw"), QStringLiteral("../../etc/passwd")));
                     },
                     "names a file", false},
        THostileCase{"NoManifest", [](TRawArchive& a, const QByteArray&) { a.File("runs/1/1.txw", "x"); }, "holds no manifest.json", false}),
    [](const auto& aInfo) { return std::string(aInfo.param.Name); });

TEST(HostileBundleTest, BytesThatAreNoArchiveAreUnreadable)
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("noise.tar.gz"));
    QFile f(bundle);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 copies of one byte value make neither a gzip stream nor a tar, so reading fails before
    // any entry is seen.
    f.write(QByteArray(4096, '\x5a'));
    f.close();
    EXPECT_THROW(TBundleCheck::Check(bundle), EBundleUnreadable);
}

TEST(HostileBundleTest, NamesThatLeaveTheFolderAreRefused)
{
    // Each name is paired with whether it is allowed. Only relative names made of plain segments
    // pass; an absolute path, "..", ".", an empty segment, a drive letter, a backslash, a newline
    // and the empty name are all refused.
    const QList<std::pair<QString, bool>> names{{"runs/1/1.txw", true},  {"manifest.json", true}, {"/etc/passwd", false},
                                                {"../x", false},         {"a/../b", false},       {"a//b", false},
                                                {"./a", false},          {"C:/x", false},         {"a\\b", false},
                                                {QString("a\nb"), false}, {QString(), false}};
    // ArchiveNameProblem returns an empty text for an acceptable name.
    for (const auto& [name, allowed] : names) EXPECT_EQ(ArchiveNameProblem(name).isEmpty(), allowed) << name.toStdString();
}
