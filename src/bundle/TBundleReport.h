#pragma once

#include "TBundleCheck.h"
#include "TBundleRerun.h"

#include <QStringList>

// What a check and a new calculation of a bundle found, as the lines the command line prints and the
// windows show.
namespace TBundleReport {

// "1 run", "6 runs"
QString Runs(int aCount);

// The files that differ, or one line saying that every file matches and what the bundle is.
QStringList CheckLines(const TBundleCheckResult& aChecked);
// Which model program calculated, the runs skipped or failed, the numbers' differences per quantity
// and the verdict.
QStringList RerunLines(const TRerunResult& aResult, const TProgramIdentity& aBundledModel);

}  // namespace TBundleReport
