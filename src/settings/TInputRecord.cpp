/*
 * Builds, writes and reads the record of what a run's results came from, and caches file hashes.
 * Make hashes each named file through TFileHashes; Text writes the lines that Read parses back:
 * the input's hash first, then per file its hash, two blanks and its path.
 */
#include "TInputRecord.h"

#include "FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// Hex characters of a SHA-256: a file line needs this many, two blanks and at least one path
// character.
constexpr int kSha256Length = 64;

}  // namespace

TInputRecord TInputRecord::Make(const QString& aInputSha256, const QString& aRunDir, const QStringList& aNames)
{
    TInputRecord record;
    record.InputSha256 = aInputSha256;
    QSet<QString> seen;
    TFileHashes hashes;
    for (const QString& name : aNames) {
        const QString path = QDir::cleanPath(QDir(aRunDir).absoluteFilePath(name));
        // The cleaned absolute path is the key, so "a.txt" and "./a.txt" count once; missing files
        // and folders are skipped.
        if (seen.contains(path) || !QFileInfo(path).isFile()) continue;
        seen.insert(path);
        const QString sha = hashes.Sha256(path);
        // An empty hash means the file could not be read; it is left out.
        if (!sha.isEmpty()) record.Files.append({path, sha});
    }
    return record;
}

QByteArray TInputRecord::Text() const
{
    QByteArray text = InputSha256.toLatin1() + "\r\n";
    for (const TFile& file : Files) text += file.Sha256.toLatin1() + "  " + file.Path.toUtf8() + "\r\n";
    return text;
}

TInputRecord TInputRecord::Read(const QString& aPath)
{
    TInputRecord record;
    QFile f(aPath);
    if (!f.open(QIODevice::ReadOnly)) return record;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        while (line.endsWith('\r')) line.chop(1);
        if (i == 0) {
            record.InputSha256 = QString::fromLatin1(line).trimmed();
            continue;
        }
        if (line.size() <= kSha256Length + 2 || line.mid(kSha256Length, 2) != "  ") continue;
        record.Files.append({QString::fromUtf8(line.mid(kSha256Length + 2)), QString::fromLatin1(line.left(kSha256Length))});
    }
    return record;
}

QString TFileHashes::Sha256(const QString& aPath)
{
    const auto it = FHashes.constFind(aPath);
    if (it != FHashes.constEnd()) return *it;
    const QString sha = Sha256OfFile(aPath);
    // Empty hashes are stored too, so an unreadable path is tried only once.
    FHashes.insert(aPath, sha);
    return sha;
}
