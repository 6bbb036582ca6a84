// A dossier bundle of a project of 1,000 calculated runs, summaries only (no time series): every run's
// input, record, summary and report page, the files the inputs read, the results workbook and the
// manifest, written into one compressed archive; then the same bundle checked against its manifest.
#include "CalculatedProject.h"
#include "ModelRun.h"
#include "TApplicationSettings.h"
#include "TBundleCheck.h"
#include "TBundleWriter.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// A real summary of the model: the ditch of the model's tests.
QByteArray ModelSummary()
{
    QTemporaryDir dir;
    QFile::copy(QStringLiteral(KAVELO_MODEL_DATA "/ditch.txw"), dir.filePath(QStringLiteral("1.txw")));
    if (kavelo_model::RunModel(std::filesystem::path(dir.path().toStdString()), "1") != kavelo_model::ExitOk) return {};
    QFile f(dir.filePath(QStringLiteral("1.sum")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// With the template database the project's own database is made from, where an installation keeps it.
TCalculatedProject& Project()
{
    static TCalculatedProject project(ModelSummary(), true);
    static const bool shipped = [] {
        const QString path = TApplicationSettings::GetSingleton().Layout().TemplateDatabase();
        return QDir().mkpath(QFileInfo(path).absolutePath()) && QFile::copy(TTemplateTestDatabase::TemplatePath(), path);
    }();
    if (!shipped) throw Exception(QStringLiteral("No template database for the project's database"));
    return project;
}

void BM_BundleOf1000Runs(benchmark::State& aState)
{
    Project();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dossier.tar.gz"));
    TBundleManifest manifest;
    for (auto _ : aState) manifest = TBundleWriter::Write(kProject, {}, TBundleOptions{}, path);
    aState.counters["runs"] = static_cast<double>(manifest.Runs.size());
    aState.counters["files"] = static_cast<double>(manifest.Files.size());
    aState.counters["MB"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
}

void BM_CheckOfABundleOf1000Runs(benchmark::State& aState)
{
    Project();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dossier.tar.gz"));
    TBundleWriter::Write(kProject, {}, TBundleOptions{}, path);
    bool verified = false;
    for (auto _ : aState) verified = TBundleCheck::Check(path).Verified();
    aState.counters["verified"] = verified ? 1 : 0;
}

BENCHMARK(BM_BundleOf1000Runs)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_CheckOfABundleOf1000Runs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
