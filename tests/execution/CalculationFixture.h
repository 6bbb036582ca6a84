#pragma once

// The calculation tests on this computer and on a Slurm cluster share this fixture.
#include "WriterFixture.h"

#include "CalculationRun.h"
#include "TCalculation.h"
#include "TModel.h"
#include "TRunFiles.h"

namespace calculationtest {

using namespace writertest;

inline constexpr int kProject = 3;

// The example project with a model program beside the program: the real
// stand-in model, or the fake one that only waits and leaves a summary.
class CalculationTest : public WriterTest {
public:
    void UseModel(const QString& aProgram)
    {
        ASSERT_TRUE(QFile::link(aProgram, TModel::ModelProgramPath()));
        ASSERT_TRUE(
            QFile::link(QStringLiteral(KAVELO_MET_ROOT), TApplicationSettings::GetSingleton().DriveRoot() + QStringLiteral("PELKA")));
    }
    static QString Stored(int aRunID) { return TCollectionGenerator::GenRun(aRunID, false)->Item(0)->RUNRESULTS(); }
    QString RunFile(int aRunID, const char* aExtension) const
    {
        return RunDir() + QStringLiteral("/%1.%2").arg(aRunID).arg(QString::fromLatin1(aExtension));
    }
    // The names of the run's files (TRunFiles' rule), sorted.
    QStringList RunFilesLeft(int aRunID) const
    {
        QStringList names;
        for (const QString& path : TRunFiles::RunFilesIn(RunDir(), aRunID)) names << QFileInfo(path).fileName();
        names.sort();
        return names;
    }
    // Start and end lines of the fake model's runs.
    QString Times(int aRunID) const { return QString::fromLatin1(ReadText(RunFile(aRunID, "times"))).simplified(); }

    TCalculationOptions Options(int aCores = 2) const
    {
        TCalculationOptions options;
        options.Cores = aCores;
        return options;
    }
};

}  // namespace calculationtest
