#pragma once

#include "TRunInputFile.h"
#include "TRunInputFormatter.h"
#include "TRunInputGather.h"

#include <QString>
#include <QStringList>

#include <optional>

// A run's model input file "<run id>.txw" in one call: gathers the run's input value, makes
// its lines and, when asked, saves them; the lines are saved only when all of them could be
// made. One object serves many runs (the gathering reads shared rows once).
class TSaveToKaveloMFile {
public:
    // aHighSorption overrides the rule that picks the thinner sediment (see TRunInputGather).
    void CreateInputFile(int aRunID, bool aSaveToFile, std::optional<bool> aHighSorption = std::nullopt);

    const TRunInput& Input() const { return FInput; }
    const QStringList& getInputList() const { return FLines.Lines; }
    // With recording on, the next files keep the table columns each line's values were read from.
    void SetRecordColumns(bool aRecord) { FRecordColumns = aRecord; }
    QList<QStringList> LineColumns() const { return FLines.LineColumns; }
    const QString& OutputPath() const { return FLines.OutputPath; }
    // The SHA-256 of the file the lines make, as saved (hexadecimal).
    QString InputSha256() const { return TRunInputFile::Sha256(FLines.Lines); }
    const QStringList& ModelReadFiles() const { return FLines.ModelReadFiles; }
    const TRunInputLines& Lines() const { return FLines; }

    // Which outputs to ask for; without a call the user's setting, else one per run.
    void SetOutputOption(TOutputOption aOption) { FGather.SetOutputOption(aOption); }
    // The choice the last lines were written with.
    TOutputOption OutputOption() const { return FInput.OutputOption; }

private:
    TRunInputGather FGather;
    TRunInput FInput;
    TRunInputLines FLines;
    bool FRecordColumns = false;
};
