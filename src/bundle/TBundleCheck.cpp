/*
 * Checks a bundle's archived files against its manifest without unpacking anything, and unpacks a
 * checked bundle into an empty folder. Check reads the archive once through TBundleArchiveReader.
 * It hashes every entry, sets the manifest and its checksum aside, then holds the manifest's file
 * list and each run's named files against what it found. Unpack reads the archive a second time
 * and writes each entry below the target folder, hashing it again. It relies on the
 * TBundleCheckResult from Check for the total size and the expected hashes.
 */
#include "TBundleCheck.h"

#include "DelphiFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The most of the manifest and of its checksum line that is held in memory; 256 << 20 bytes is 256
// MiB.
constexpr qint64 kMaxManifestBytes = qint64(256) << 20;
constexpr qint64 kMaxChecksumBytes = 1024;

// Creates aPath's folders below aRoot one by one, none of them a link.
void MakeFolders(const QString& aRoot, const QString& aName)
{
    // The loop stops one part short of the end, so for "a/b/c.txt" it checks or makes root/a and
    // root/a/b and leaves c.txt to the caller; a name without "/" makes no folder.
    QString path = aRoot;
    const QStringList parts = aName.split(QLatin1Char('/'));
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        path += QLatin1Char('/') + parts.at(i);
        const QFileInfo info(path);
        // A link or an existing non-folder at any level is refused rather than used as a folder,
        // so no later part is written through it.
        if (info.isSymLink() || (info.exists() && !info.isDir()))
            throw EBundleUnreadable(Format("\"%s\" cannot be unpacked: \"%s\" is no folder", {aName, parts.at(i)}));
        if (!info.exists() && !QDir().mkdir(path)) throw EBundleUnreadable(Format("Cannot create the folder \"%s\"", {path}));
    }
}

}  // namespace

namespace TBundleCheck {

TBundleCheckResult Check(const QString& aBundle)
{
    TBundleArchiveReader reader(aBundle);
    QHash<QString, TArchivedFile> found;
    QStringList order;
    QByteArray manifest, checksum;
    bool hasManifest = false, hasChecksum = false;
    TBundleCheckResult result;
    QString name;
    qint64 size = 0;
    while (reader.Next(name, size)) {
        // The declared sizes of every entry, the manifest and its checksum included, add up to the
        // space Unpack asks for.
        result.TotalBytes += size;
        if (name == kManifestName) {
            manifest = reader.ReadAll(kMaxManifestBytes);
            hasManifest = true;
        } else if (name == kManifestChecksumName) {
            checksum = reader.ReadAll(kMaxChecksumBytes);
            hasChecksum = true;
        } else {
            // Read with no sink only hashes the bytes; a name is never inserted twice because Next
            // refuses one seen before.
            found.insert(name, {name, size, reader.Read(nullptr)});
            order << name;
        }
    }
    if (!hasManifest) throw EBundleUnreadable(Format("The bundle \"%s\" holds no %s: it is no dossier bundle", {aBundle, kManifestName}));
    // The checksum must equal ChecksumLine byte for byte, its trailing newline included; without a
    // checksum the manifest never counts as whole.
    const bool manifestWhole = hasChecksum && checksum == TBundleManifest::ChecksumLine(manifest);
    if (!hasChecksum)
        result.Problems << Format("%s: missing from the bundle", {kManifestChecksumName});
    else if (!manifestWhole)
        result.Problems << Format("%s: changed (its SHA-256 is not the one %s holds)", {kManifestName, kManifestChecksumName});
    try {
        result.Manifest = TBundleManifest::FromJson(manifest);
        result.ManifestRead = true;
    } catch (const EBundleUnreadable&) {
        // a changed manifest is a difference; an unchanged one that cannot be read is no bundle of ours
        if (manifestWhole) throw;
        return result;
    }
    QSet<QString> listed;
    for (const TArchivedFile& file : result.Manifest.Files) {
        listed.insert(file.Name);
        const auto it = found.constFind(file.Name);
        if (it == found.constEnd())
            result.Problems << Format("%s: missing from the bundle", {file.Name});
        else if (it->Size != file.Size || it->Sha256 != file.Sha256)
            result.Problems << Format("%s: changed (%s bytes, SHA-256 %s; the manifest has %s bytes, SHA-256 %s)",
                                      {file.Name, QString::number(it->Size), it->Sha256, QString::number(file.Size), file.Sha256});
    }
    // Extra entries are reported in archive order; the manifest and its checksum never enter
    // order, so they are never called extra.
    for (const QString& n : order)
        if (!listed.contains(n)) result.Problems << Format("%s: not in the manifest", {n});
    // a run's files are files of the bundle, held against the manifest like every other
    const auto held = [&](const QString& aName, int aRunID) {
        // An empty name means the run has no such file and is no problem.
        if (!aName.isEmpty() && !listed.contains(aName))
            result.Problems << Format("%s: named for run %d but not a file of the manifest", {aName, aRunID});
    };
    for (const TBundleRun& run : result.Manifest.Runs) {
        for (const QString& name : {run.Input, run.Summary, run.Report}) held(name, run.ID);
        for (const TBundleFileRead& f : run.FilesRead) held(f.Archive, run.ID);
    }
    return result;
}

void Unpack(const QString& aBundle, const TBundleCheckResult& aChecked, const QString& aFolder)
{
    const QString root = QDir(aFolder).absolutePath();
    // Because the folder starts empty, each open below can insist on creating a new file.
    if (!QDir(root).isEmpty()) throw EBundleUnreadable(Format("The folder \"%s\" to unpack into is not empty", {root}));
    const QStorageInfo storage(root);
    // The space check is skipped when the storage cannot be queried or reports a negative amount.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && aChecked.TotalBytes > storage.bytesAvailable())
        throw EBundleUnreadable(Format("The bundle needs %s bytes; \"%s\" has %s free", {QString::number(aChecked.TotalBytes), root,
                                                                                        QString::number(storage.bytesAvailable())}));
    QHash<QString, QString> expected;
    // Only files the manifest lists get a hash to match; the manifest, its checksum and any
    // unlisted entry are written unchecked.
    for (const TArchivedFile& f : aChecked.Manifest.Files) expected.insert(f.Name, f.Sha256);
    // The bundle is read again from its start, so bytes changed since Check show up as a hash
    // mismatch below.
    TBundleArchiveReader reader(aBundle);
    QString name;
    qint64 size = 0;
    while (reader.Next(name, size)) {
        MakeFolders(root, name);
        const QString path = root + QLatin1Char('/') + name;
        // O_EXCL fails on any existing path and O_NOFOLLOW on a final link, so each entry becomes
        // a new file that only its owner can read or write (0600).
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) throw EBundleUnreadable(Format("Cannot unpack \"%s\" into \"%s\"", {name, root}));
        bool written = true;
        const QString sha = reader.Read([&](const char* aData, qint64 aSize) {
            // One write may store fewer bytes than asked, so the loop walks through the piece; a
            // failed write stops it, and the error is raised once the file is closed.
            while (written && aSize > 0) {
                const ssize_t n = ::write(fd, aData, static_cast<size_t>(aSize));
                if (n <= 0) written = false;
                aData += n;
                aSize -= n;
            }
        });
        ::close(fd);
        if (!written) throw EBundleUnreadable(Format("Cannot write \"%s\" while unpacking", {path}));
        // The mismatch is raised after the file is complete, so the file stays in the folder.
        if (expected.contains(name) && expected.value(name) != sha)
            throw EBundleUnreadable(Format("%s changed while it was unpacked", {name}));
    }
}

}  // namespace TBundleCheck
