#include "TModel.h"

#include "AnsiText.h"
#include "FileUtils.h"
#include "TApplicationSettings.h"
#include "TCollectionGenerator.h"
#include "TRunChecks.h"
#include "TRunFiles.h"
#include "TRunInputGather.h"

#include <QFileInfo>

namespace {

QString ProjectPathOfRun(int aRunID)
{
    const auto runs = TCollectionGenerator::GenRun(aRunID, false);
    if (runs->Count() == 0) throw Exception(Format("TModel.Create : Run %d does not exist", {aRunID}));
    return TCollectionGenerator::GenProject(runs->Item(0)->PROJECTID())->Item(0)->PATH();
}

}  // namespace

TModel::TModel(int aRunID)
    : FRunID(aRunID),
      FKaveloDir(TRunFiles::RunDirOf(ProjectPathOfRun(aRunID))),
      FProgram(std::make_unique<TExternalProgramJob>(ModelProgramPath(), QString::number(aRunID), FKaveloDir, FRunWindowMode))
{
}

TModel::~TModel() = default;

QString TModel::ModelProgramPath()
{
    return TApplicationSettings::GetSingleton().ModelProgram();
}

void TModel::SetRunWindowMode(TWindowMode aRunWindowMode)
{
    FRunWindowMode = aRunWindowMode;
    FProgram->SetWindowMode(aRunWindowMode);
}

void TModel::PrepareInput()
{
    TRunInputGather gather;
    if (FOutputOptionSet) gather.SetOutputOption(FOutputOption);
    PrepareInput(gather);
}

void TModel::PrepareInput(TRunInputGather& aGather)
{
    // the files of the run belong to the model process that still works on it
    if (TRunChecks::ModelStillRuns(FRunID)) throw Exception(TRunChecks::ModelStillRunsMessage(FRunID));
    const TRunInput input = aGather.Gather(FRunID);
    const TRunInputLines lines = TRunInputFormatter::Lines(input);
    TRunInputFile::Save(FRunID, lines);
    // the outputs asked for are a choice of this calculation: whether the results are
    // outdated is judged later with the same choice
    FRecord = TRunInputFile::StartRecordOf(FKaveloDir, lines, input.OutputOption);
    FPrepared = true;
}

void TModel::StartOutputs()
{
    // The run's old results go only now: a calculation cancelled before its model starts keeps
    // them, with the record of the input they came from.
    TRunInputFile::StartOutputs(FKaveloDir, FRunID, FRecord);
}

void TModel::Run()
{
    KAVELO_ASSERT(FPrepared, Format("TModel.Run : Input of run %d not prepared", {FRunID}));
    if (!FOutputsStarted) {
        try {
            StartOutputs();
        } catch (const Exception& e) {
            // no model on a folder whose old results would be read as the new ones
            WriteFileAtomically(TRunFiles::RunFileIn(FKaveloDir, FRunID, QStringLiteral(".err")),
                                AnsiLinesCRLF({QStringLiteral("The model did not run: ") + e.Message()}), false);
            return;
        }
    }
    FProgram->Run();
    // A model that left neither its error file nor its summary says nothing of
    // why: the run's error file names the cause instead. No database here: this
    // is a job thread.
    const QString cause = FProgram->FailureCause();
    if (cause.isEmpty()) return;
    const QString errorFile = TRunFiles::RunFileIn(FKaveloDir, FRunID, QStringLiteral(".err"));
    if (QFileInfo::exists(errorFile) || QFileInfo::exists(TRunFiles::RunFileIn(FKaveloDir, FRunID, QStringLiteral(".sum")))) return;
    WriteFileAtomically(errorFile, AnsiLinesCRLF({QStringLiteral("The model did not run: ") + cause}), false);
}

void TModel::RunTerminate()
{
    FProgram->RunTerminate();
}

void TModel::RunPause(bool aPaused)
{
    FProgram->RunPause(aPaused);
}
