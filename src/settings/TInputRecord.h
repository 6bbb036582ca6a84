#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What a run's results came from, kept beside its input file ("<run>.sha256"):
// the first line is the SHA-256 of the input file; each further line is
// "<SHA-256>  <path>" of a file the input names that the model reads, as it was
// when the model started (the layout of sha256sum, so the lines can be checked
// by hand). A record of the first line alone names no files.
struct TInputRecord {
    struct TFile {
        QString Path;
        QString Sha256;
        bool operator==(const TFile&) const = default;
    };
    QString InputSha256;
    QList<TFile> Files;

    // The record of an input and the files it names (aNames; a relative name is
    // taken from aRunDir, as the model takes it): only files that exist, each once.
    static TInputRecord Make(const QString& aInputSha256, const QString& aRunDir, const QStringList& aNames);
    QByteArray Text() const;
    // The record in aPath; an empty InputSha256 when there is none.
    static TInputRecord Read(const QString& aPath);
};

// The SHA-256 of files, each path hashed once however often it is asked for:
// many runs name the same entry or weather file. Kept for one look only, since a
// file rewritten within the same clock tick keeps its size and time.
class TFileHashes {
public:
    // Empty for a file that is missing or cannot be read.
    QString Sha256(const QString& aPath);

private:
    QHash<QString, QString> FHashes;
};
