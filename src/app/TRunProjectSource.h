#pragma once

#include "TRunFiles.h"

class TDACDatabase;

// The project folder of a run, read from the RUNS and PROJECTS tables.
class TRunProjectSource : public IRunProjectSource {
public:
    explicit TRunProjectSource(TDACDatabase* aDBNotOwned);
    bool FindProjectPath(qint64 aRunID, QString& aProjectPath) const override;

private:
    TDACDatabase* FDB;
};
