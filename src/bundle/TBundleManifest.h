#pragma once

#include "TBundleArchive.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The version of the bundle's layout and manifest this program writes and the newest it reads.
inline constexpr int kBundleFormatVersion = 1;
inline const QString kManifestName = QStringLiteral("manifest.json");
// "<SHA-256>  manifest.json": a changed byte of the manifest is seen like one of any other file.
inline const QString kManifestChecksumName = QStringLiteral("manifest.sha256");

// A program whose identity the results depend on.
struct TProgramIdentity {
    QString Name;
    QString Version;
    QString Sha256;
};

// A file a run's input names for the model (weather, lateral entries) as it was bundled: Archive is
// empty when only its name, size and SHA-256 are kept.
struct TBundleFileRead {
    QString Path;
    QString Archive;
    qint64 Size = 0;
    QString Sha256;
};

struct TBundleRun {
    int ID = 0;
    QString Caption;
    QString Status;
    // bundled with --allow-incomplete although not "Available"
    bool Incomplete = false;
    // the run folder its input's relative names were read from
    QString RunFolder;
    // names in the archive; empty when the run has none
    QString Input;
    QString Summary;
    QString Report;
    QString SubstanceGUID;
    QString SubstanceCode;
    QString SubstanceChecksum;
    QList<TBundleFileRead> FilesRead;
};

struct TBundleLeftOut {
    QString What;
    QString Why;
};

struct TBundleManifest {
    int FormatVersion = kBundleFormatVersion;
    QString Created;
    QString KaveloVersion;
    QString OperatingSystem;
    TProgramIdentity Model;
    TProgramIdentity SubstancePlugin;
    int ProjectID = 0;
    QString ProjectCaption;
    // the project's own database in the archive; empty when it could not be made
    QString Database;
    QList<TBundleRun> Runs;
    // every file of the archive but the manifest and its checksum
    QList<TArchivedFile> Files;
    QList<TBundleLeftOut> LeftOut;

    QByteArray ToJson() const;
    // Raises EBundleUnreadable for text that is no manifest, or one of a newer format version.
    static TBundleManifest FromJson(const QByteArray& aJson);
    static QByteArray ChecksumLine(const QByteArray& aManifest);
};
