#pragma once

#include "TExecuteOptions.h"
#include "TModelList.h"
#include "TRunInputFile.h"

class TRunInputGather;

#include <QString>
#include <QStringList>

#include <memory>

// One job of a calculation: writes the run's input file in the calling
// thread (PrepareInput), then runs the model program on it in a job thread.
class TModel : public IModelJob {
public:
    // The run folder is taken from the run's project.
    explicit TModel(int aRunID);
    ~TModel() override;

    void SetRunWindowMode(TWindowMode aRunWindowMode);
    // Which comma-separated outputs the input file asks for; without a call the user's setting.
    void SetOutputOption(TOutputOption aOption) { FOutputOption = aOption, FOutputOptionSet = true; }
    // Writes the run's input file; refused while a model process still works on the run. The
    // run's old results stay until its model starts. A calculation's runs share aGather (and its
    // output option); without it the model's own, with the option set here.
    void PrepareInput(TRunInputGather& aGather);
    void PrepareInput();
    // Deletes the run's old outputs and records what the new ones come from: as its model starts
    // (Run does it; a cluster's array before it submits).
    void StartOutputs();
    void SetOutputsStarted() { FOutputsStarted = true; }
    // Starts the model program "kavelo_focus_3" of the program's folder with the
    // run id in the run folder and waits for it to end.
    void Run() override;
    // Ends the model program of this job; a job not yet started will not start it.
    void RunTerminate() override;
    void RunPause(bool aPaused) override;

    int RunID() const { return FRunID; }
    const QString& KaveloDir() const { return FKaveloDir; }
    bool Prepared() const { return FPrepared; }
    // The model program of this installation.
    static QString ModelProgramPath();

private:
    int FRunID;
    QString FKaveloDir;
    QString FKaveloExePath = QStringLiteral("-");
    TWindowMode FRunWindowMode = TWindowMode::wmNORMAL;
    bool FPrepared = false;
    TOutputOption FOutputOption = TOutputOption::SelectedPerRun;
    bool FOutputOptionSet = false;
    std::unique_ptr<TExternalProgramJob> FProgram;
    TRunInputFile::TStartRecord FRecord;  // written by StartOutputs
    bool FOutputsStarted = false;
};
