#pragma once

#include "TBundleManifest.h"

#include <QString>
#include <QStringList>

// What checking a bundle's files against its manifest found.
struct TBundleCheckResult {
    // empty when the manifest itself was changed so that it cannot be read
    TBundleManifest Manifest;
    bool ManifestRead = false;
    // one line per file that differs, each starting with the file's name in the bundle
    QStringList Problems;
    qint64 TotalBytes = 0;
    bool Verified() const { return ManifestRead && Problems.isEmpty(); }
};

namespace TBundleCheck {

// Reads every file of the bundle and holds it against the manifest: a changed, missing or extra file
// is a problem naming it. Nothing is unpacked. Raises EBundleUnreadable for a bundle that is no
// bundle, a hostile one (names, links, sizes) or one of a newer format.
TBundleCheckResult Check(const QString& aBundle);

// Unpacks a checked bundle into the empty folder aFolder, after its declared sizes were held against
// the space there; every file goes below aFolder and is held against the manifest again as it is
// written. Raises EBundleUnreadable.
void Unpack(const QString& aBundle, const TBundleCheckResult& aChecked, const QString& aFolder);

}  // namespace TBundleCheck
