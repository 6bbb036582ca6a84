/*
 * Turns the results of a check and of a new calculation into the lines shown to the user, one line
 * per problem or fact.
 */
#include "TBundleReport.h"

#include "DelphiFormat.h"

namespace TBundleReport {

QString Runs(int aCount)
{
    // Example: 1 gives "1 run", 0 gives "0 runs".
    return aCount == 1 ? QStringLiteral("1 run") : QStringLiteral("%1 runs").arg(aCount);
}

QStringList CheckLines(const TBundleCheckResult& aChecked)
{
    // An unverified check reports only its problems; when the manifest could not be read, these
    // already hold the line saying why.
    if (!aChecked.Verified()) return aChecked.Problems;
    const TBundleManifest& m = aChecked.Manifest;
    // The count adds 2 for the manifest and its checksum, which Files leaves out: 10 listed files
    // give "12 files".
    return {Format("Every file matches the manifest: %d files of %s of project \"%s\", made %s by %s on %s.",
                   {static_cast<int>(m.Files.size()) + 2, Runs(static_cast<int>(m.Runs.size())), m.ProjectCaption, m.Created,
                    m.KaveloVersion, m.OperatingSystem})};
}

QStringList RerunLines(const TRerunResult& aResult, const TProgramIdentity& aBundledModel)
{
    const TProgramIdentity& model = aResult.Model;
    QStringList lines;
    lines << (aResult.SameModel
                  ? Format("The model program is the bundled one: %s %s, SHA-256 %s.", {model.Name, model.Version, model.Sha256})
                  : Format("The model program differs from the bundled one: this one is %s %s, SHA-256 %s; the bundle's was %s %s, "
                           "SHA-256 %s.",
                           {model.Name, model.Version, model.Sha256, aBundledModel.Name, aBundledModel.Version, aBundledModel.Sha256}));
    // The lines run in a fixed order: the model line, then skipped runs, failures and comparison
    // problems, then the largest differences, with the verdict last.
    lines << aResult.Skipped << aResult.Failures << aResult.Comparison.Problems();
    const auto& largest = aResult.Comparison.Largest();
    // Each relative difference is printed with three significant digits: 0.0012345 prints as
    // 0.00123.
    for (auto it = largest.constBegin(); it != largest.constEnd(); ++it)
        lines << QStringLiteral("%1: largest relative difference %2 (run %3, %4)")
                     .arg(it.key(), QString::number(it->Relative, 'g', 3), QString::number(it->RunID), it->Substance);
    // Nothing compared and nothing failed means that every run was skipped; when something failed,
    // the verdict comes from Identical.
    if (aResult.RunsCompared == 0 && aResult.Failures.isEmpty())
        lines << QStringLiteral("No run of the bundle has results to calculate again.");
    else if (aResult.Identical())
        lines << Format("Calculated %s again: every summary's numbers are identical.", {Runs(aResult.RunsCompared)});
    else
        lines << Format("The runs calculated again differ from the bundle (%s compared).", {Runs(aResult.RunsCompared)});
    return lines;
}

}  // namespace TBundleReport
