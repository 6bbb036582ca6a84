#pragma once

#include "TExecuteOptions.h"
#include "TRunInputFormatter.h"

#include <QByteArray>
#include <QString>

// The file step of a run's input: what goes to disk, and when.
namespace TRunInputFile {

// The SHA-256 of the file the lines make (hexadecimal), as Save writes it.
QString Sha256(const QStringList& aLines);

// Writes the lines as the run's input file at aLines.OutputPath, making the run folder, in
// one step: the model never reads half a file. A line with a control character (from a stored
// text or the plug-in) would add or cut lines of the keyword file: then nothing is written and the
// old file stays. The run's old results stay too, until its model starts (StartOutputs).
void Save(int aRunID, const TRunInputLines& aLines);

// What a run's model start writes beside its input: the record of the input (its SHA-256 and the
// files it names, as they are on disk) and the outputs asked for. Made when the file is written.
struct TStartRecord {
    QByteArray Record;
    QByteArray OutputChoice;
};
TStartRecord StartRecordOf(const QString& aRunDir, const TRunInputLines& aLines, TOutputOption aOption);

// When the run's model starts: its old results go and the record of its new input is stored.
// A calculation cancelled before this keeps the old results with the record they came from.
void StartOutputs(const QString& aRunDir, int aRunID, const TStartRecord& aRecord);

}  // namespace TRunInputFile
