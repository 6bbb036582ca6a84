/*
 * Calculates a bundle's runs again in its unpacked folder and compares the new summaries with the
 * bundled ones. Run first writes a redirected input "<id>.txw" for each run that has an input and
 * a summary, pointing the files the model reads at their copies in the bundle. It then runs the
 * model on this machine through TModelList or on a cluster through TSlurmArray. Last, it reads
 * each new "<id>.sum" against the bundled summary. FList and FArray publish the list or array in
 * use so that Cancel can reach it, and FCancelled covers a Cancel that comes before either is
 * published.
 */
#include "TBundleRerun.h"

#include "DelphiFormat.h"
#include "FileUtils.h"
#include "TBundleIdentity.h"
#include "TModelList.h"
#include "TRunFiles.h"
#include "TSlurmArray.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

class TFinishedCounter : public IRunProgress {
public:
    // Turns the progress a list or array reports into a plain callback of finished and total jobs.
    explicit TFinishedCounter(const std::function<void(int, int)>& aFinished) : FFinished(aFinished) {}
    QString Caption() const override { return FCaption; }
    void SetCaption(const QString& aCaption) override { FCaption = aCaption; }
    void JobsChanged(int aEndedIndex, int aFinished, int aBusy, int aToDo) override
    {
        // The callback fires only when a job has ended; example: 3 finished, 1 busy and 2 to do
        // give (3, 6).
        if (aEndedIndex >= 0 && FFinished) FFinished(aFinished, aFinished + aBusy + aToDo);
    }

private:
    std::function<void(int, int)> FFinished;
    QString FCaption;
};

// Every run's files in the folder the bundle is unpacked into, for what asks by run id (the cluster's
// check of a task's result): that folder is the run folder "KAVELO" of a project folder above it.
class TUnpackedProjectSource : public IRunProjectSource {
public:
    // The project path is the parent of the run folder: for "/p/x/KAVELO" it is "/p/x".
    explicit TUnpackedProjectSource(const QString& aRunFolder) : FProjectPath(QFileInfo(aRunFolder).absolutePath())
    {
        if (QFileInfo(aRunFolder).fileName() != QStringLiteral("KAVELO"))
            throw Exception(Format("The runs of a bundle go to a cluster from a folder \"KAVELO\", not \"%s\"", {aRunFolder}));
        // Installs itself as the source TRunFiles uses until it is destroyed, and keeps the
        // previous source to put back.
        FPrevious = TRunFiles::SetProjectSource(this);
    }
    ~TUnpackedProjectSource() override { TRunFiles::SetProjectSource(FPrevious); }
    TUnpackedProjectSource(const TUnpackedProjectSource&) = delete;
    TUnpackedProjectSource& operator=(const TUnpackedProjectSource&) = delete;
    // Every run id maps to the same project path.
    bool FindProjectPath(qint64, QString& aProjectPath) const override
    {
        aProjectPath = FProjectPath;
        return true;
    }

private:
    QString FProjectPath;
    const IRunProjectSource* FPrevious = nullptr;
};

QByteArray ReadBytes(const QString& aPath)
{
    QFile f(aPath);
    // A file that cannot be opened gives empty bytes rather than an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TBundleRerun::TBundleRerun(QString aFolder, TBundleManifest aManifest) : FFolder(std::move(aFolder)), FManifest(std::move(aManifest)) {}

TBundleRerun::~TBundleRerun() = default;

QByteArray TBundleRerun::RedirectInput(const QByteArray& aInput, const QString& aRunFolder, const QHash<QString, QString>& aReplacements)
{
    QList<QByteArray> lines = aInput.split('\n');
    for (QByteArray& line : lines) {
        // the model reads what follows "!" as a comment
        const qsizetype comment = line.indexOf('!');
        const qsizetype end = comment < 0 ? line.size() : comment;
        QByteArray redirected;
        qsizetype i = 0;
        while (i < end) {
            if (std::isspace(static_cast<unsigned char>(line.at(i)))) {
                redirected += line.at(i++);
                continue;
            }
            qsizetype j = i;
            while (j < end && !std::isspace(static_cast<unsigned char>(line.at(j)))) ++j;
            const QString token = QString::fromLatin1(line.mid(i, j - i));
            // Each whitespace-separated token is resolved against the run folder and cleaned.
            // Example: run folder "/p/KAVELO" and token "../w/rain.dat" give "/p/w/rain.dat",
            // which is replaced when it is a key of aReplacements. Whitespace is copied as it
            // stands, so the line's layout survives.
            const QString path = QDir::cleanPath(QDir(aRunFolder).absoluteFilePath(token));
            const auto found = aReplacements.constFind(path);
            redirected += found == aReplacements.constEnd() ? line.mid(i, j - i) : found->toLatin1();
            i = j;
        }
        line = redirected + line.mid(end);
    }
    return lines.join('\n');
}

bool TBundleRerun::PrepareInput(const TBundleRun& aRun, QString& aProblem) const
{
    QHash<QString, QString> replacements;
    for (const TBundleFileRead& file : aRun.FilesRead) {
        if (!file.Archive.isEmpty()) {
            // A bundled file is redirected to its archive name, keyed by the path the run read.
            replacements.insert(file.Path, file.Archive);
            continue;
        }
        // a file kept by its checksum alone is read where it was, when it is still the same
        if (Sha256OfFile(file.Path) != file.Sha256) {
            aProblem = Format("Run %d: \"%s\" is not in the bundle and not at its path with its SHA-256", {aRun.ID, file.Path});
            return false;
        }
    }
    const QByteArray input = ReadBytes(FFolder + QLatin1Char('/') + aRun.Input);
    // The redirected input goes to "<id>.txw" in the unpacked folder; an input that cannot be read
    // leaves an empty file.
    WriteFileAtomically(FFolder + QStringLiteral("/%1.txw").arg(aRun.ID), RedirectInput(input, aRun.RunFolder, replacements), false);
    return true;
}

TRerunResult TBundleRerun::Run(const QString& aModelProgram, const TRerunPlace& aPlace, const std::function<void(int, int)>& aFinished)
{
    TRerunResult result;
    result.Model = TBundleIdentity::Model(aModelProgram);
    // An empty hash never counts as the same model, even against an empty bundled hash.
    result.SameModel = !result.Model.Sha256.isEmpty() && result.Model.Sha256 == FManifest.Model.Sha256;
    QList<const TBundleRun*> runs;
    for (const TBundleRun& run : FManifest.Runs) {
        // A run bundled as incomplete, or with no input or summary, has nothing to compare against
        // and is reported as skipped.
        if (run.Incomplete || run.Input.isEmpty() || run.Summary.isEmpty()) {
            result.Skipped << Format("Run %d (%s): bundled without results, not calculated again",
                                     {run.ID, run.Status.isEmpty() ? QStringLiteral("not calculated") : run.Status});
            continue;
        }
        QString problem;
        if (PrepareInput(run, problem))
            runs << &run;
        else
            result.Failures << problem;
    }
    TFinishedCounter counter(aFinished);
    // a bundle of incomplete runs alone has nothing to calculate
    if (!runs.isEmpty()) {
        if (aPlace.Slurm)
            RunOnCluster(runs, aModelProgram, aPlace, counter, result);
        else
            RunHere(runs, aModelProgram, aPlace.Cores, counter);
    }
    // After a cancel, no summary is compared, so unfinished runs are not reported as failures.
    if (FCancelled) return result;
    for (const TBundleRun* run : runs) {
        const QString summary = FFolder + QStringLiteral("/%1.sum").arg(run->ID);
        if (!QFileInfo::exists(summary)) {
            const QString error = ReadBytes(FFolder + QStringLiteral("/%1.err").arg(run->ID)).trimmed();
            // Only the first line of the model's error file is quoted.
            result.Failures << Format("Run %d: the model left no summary%s", {run->ID, error.isEmpty() ? QString() : QStringLiteral(": ") + error.section(QLatin1Char('\n'), 0, 0).trimmed()});
            continue;
        }
        try {
            result.Comparison.Add(run->ID, TSummaryMaxima::Read(FFolder + QLatin1Char('/') + run->Summary), TSummaryMaxima::Read(summary));
            // A run is counted only when both summaries were read; a read error becomes a failure
            // of that run.
            ++result.RunsCompared;
        } catch (const Exception& e) {
            result.Failures << Format("Run %d: %s", {run->ID, e.Message()});
        }
    }
    return result;
}

void TBundleRerun::RunHere(const QList<const TBundleRun*>& aRuns, const QString& aModelProgram, int aCores, IRunProgress& aProgress)
{
    TModelList list(true);
    // The cores are clamped to between 1 and the machine's count: 0 becomes 1, and 64 on an 8-core
    // machine becomes 8.
    list.SetCoresToUseCount(std::clamp(aCores, 1, list.MachineCoreCount()));
    for (const TBundleRun* run : aRuns) list.Add(new TExternalProgramJob(aModelProgram, QString::number(run->ID), FFolder, TWindowMode::wmHIDE));
    // FList is set before FCancelled is tested, so a Cancel either reaches the list or has already
    // set the flag; it is cleared once the list returns.
    FList = &list;
    if (FCancelled) list.Cancel();
    list.Run(&aProgress);
    FList = nullptr;
}

void TBundleRerun::RunOnCluster(const QList<const TBundleRun*>& aRuns, const QString& aModelProgram, const TRerunPlace& aPlace,
                                IRunProgress& aProgress, TRerunResult& aResult)
{
    // The project source stays installed for the whole cluster run and is put back when this
    // function leaves, by an exception too.
    const TUnpackedProjectSource source(FFolder);
    TSlurmArray array(*aPlace.Slurm, FFolder, aModelProgram);
    if (aPlace.SlurmPoll) array.SetPollInterval(*aPlace.SlurmPoll);
    const QString refused = array.CheckBeforeSubmit(static_cast<int>(aRuns.size()));
    // A refusal before submitting ends the whole rerun with an exception instead of adding a
    // failure.
    if (!refused.isEmpty()) throw Exception(refused);
    QList<int> ids;
    for (const TBundleRun* run : aRuns) ids << run->ID;
    FArray = &array;
    if (FCancelled) array.Cancel();
    const QString error = array.Run(ids, &aProgress);
    FArray = nullptr;
    // An error from the array becomes one failure line; the runs that left no summary are reported
    // by Run afterwards.
    if (!error.isEmpty()) aResult.Failures << error;
}

void TBundleRerun::Cancel()
{
    FCancelled = true;
    // The flag is set first, so a list or array published after this point is still cancelled.
    if (TModelList* list = FList.load()) list->Cancel();
    if (TSlurmArray* array = FArray.load()) array->Cancel();
}
