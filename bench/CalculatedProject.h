#pragma once

// 1,000 runs of a copy of the example database whose results came from the input files they would
// get now: each run's file written as a calculation writes it, its record and a summary beside it.
#include "ExampleRunsProgram.h"
#include "FileUtils.h"
#include "ScriptedDialogs.h"
#include "TApplicationLifetime.h"
#include "TCollectionGenerator.h"
#include "TDACDatabase.h"
#include "TInputRecord.h"
#include "TMakeDb.h"
#include "TRegistryKey.h"
#include "TRunChecks.h"
#include "TRunFiles.h"
#include "TSaveToKaveloMFile.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

constexpr int kRuns = 1000;
constexpr int kProject = 3;

// aSummary: the bytes of every run's summary; aRecordFiles: the record names the files the input reads.
class TCalculatedProject {
public:
    explicit TCalculatedProject(const QByteArray& aSummary = "* summary\r\n", bool aRecordFiles = false)
        // drainage and run-off runs need their entry files named
        : FProgram(kRuns, {QStringLiteral("UPDATE RUNS SET LATENTRYFILE='D3_maize_p.m2t' WHERE LATENTRYFILE IS NULL OR LATENTRYFILE=''"),
                           QStringLiteral("UPDATE RUNS SET RUNRESULTS='Available'")})
    {
        const QString runDir = FProgram.Folder() + QStringLiteral("/Projects/Example/KAVELO");
        TdcRUNS runs(&TDACDatabaseConnection::GetSingleton().GetDACDatabase());
        runs.SetBoundFilter(QStringLiteral("PROJECTID=?"), {kProject});
        runs.Open(omReplace);
        // as a calculation writes them: one gathering for all runs
        TSaveToKaveloMFile writer;
        for (int i = 0; i < runs.Count(); ++i) {
            TdciRUNS& run = *runs.Item(i);
            writer.CreateInputFile(static_cast<int>(run.RUNID()), true);
            const QStringList read = aRecordFiles ? writer.ModelReadFiles() : QStringList();
            WriteFileAtomically(TRunFiles::InputChecksumFileIn(runDir, run.RUNID()),
                                TInputRecord::Make(Sha256OfFile(writer.OutputPath()), runDir, read).Text(), false);
            WriteFileAtomically(TRunFiles::RunFileIn(runDir, run.RUNID(), QStringLiteral(".sum")), aSummary, false);
        }
    }
    QString RunDir() const { return FProgram.Folder() + QStringLiteral("/Projects/Example/KAVELO"); }

private:
    TExampleRunsProgram FProgram;
};

