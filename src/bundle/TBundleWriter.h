#pragma once

#include "TBundleManifest.h"
#include "TResultTable.h"

#include <QList>
#include <QString>

struct TBundleOptions {
    // runs that are not "Available" go in, marked incomplete, instead of refusing the bundle
    bool AllowIncomplete = false;
    // a weather or lateral-entry file larger than this is kept by its name, size and SHA-256 only
    qint64 MaxFileBytes = qint64(100) << 20;
    // the runs' comma-separated time series too
    bool TimeSeries = false;
};

// A project's runs of the connected database as one dossier bundle.
namespace TBundleWriter {

// "Run 4 (Error)" for each of the runs that is not "Available": what refuses the bundle.
QStringList IncompleteRuns(int aProjectID, const QList<int>& aRunIDs);
QStringList IncompleteRuns(const QVector<TResultRun>& aRuns);
// Writes the bundle of the runs aRunIDs of the project to aPath (checked as any file the user names)
// and answers its manifest. Raises EDACStateValueError naming the runs that are not "Available"
// unless aOptions allow them, EInOutError when a file cannot be read or the bundle written;
// nothing is left at aPath then.
TBundleManifest Write(int aProjectID, const QList<int>& aRunIDs, const TBundleOptions& aOptions, const QString& aPath);

}  // namespace TBundleWriter
