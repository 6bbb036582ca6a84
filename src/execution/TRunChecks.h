#pragma once

#include "THighSorption.h"

#include <QList>
#include <QString>
#include <QStringList>

class TdciRUNS;

// The checks a run passes before its input file is written, and the status a
// run's files give it. Failures are told through the installed dialogs and
// written to the run's error file, so the run shows "Error" afterwards.
namespace TRunChecks {

// "Error" when the run's error file exists; else, when its summary file
// exists, "Warning" with a warning file and "Available" without; else empty
// (a model that ended before its summary left no result, whatever else it wrote).
QString ResultFromFiles(qint64 aRunID);
// The same rule from which of the three files a run has (a run folder listed once for many runs).
QString ResultFromFiles(bool aErrorFile, bool aWarningFile, bool aSummaryFile);

// True while a model process (of an earlier calculation, or of another
// program) still works on the run: it must not be started again.
bool ModelStillRuns(qint64 aRunID);
QString ModelStillRunsMessage(qint64 aRunID);

// Writes aText as the only line of the run's error file, making the run folder when needed.
void WriteRunError(qint64 aRunID, const QString& aText);
// The first line of the run's error file that names the cause: the first one
// that is neither blank nor a comment ("*"), else the first comment; empty when
// the run has no error file.
QString FirstErrorLine(qint64 aRunID);

// What is wrong with the run's substance (unknown to the plug-in, or not
// complete), empty when nothing; tells nobody and writes nothing.
QString SubstanceProblem(TdciRUNS& aRun);
// What is wrong with the correction factors of a locked run at a standard
// stream location (one per water metabolite of its substance), empty when nothing.
QString CorrectionFactorProblem(TdciRUNS& aRun);

// The substance of the run is known to the plug-in and complete. On failure
// aError holds the reason, which is also the run's error file.
bool CheckRunSubstance(TdciRUNS& aRun, QString& aError);
// The same, told to the user but not yet written: a calculation asks its
// question before any run is changed.
bool TellRunSubstance(TdciRUNS& aRun, QString& aError);

// A locked run at a standard stream location has one correction factor per
// water metabolite of its substance.
bool CheckCorrectionFactors(TdciRUNS& aRun, QString& aError);
bool TellCorrectionFactors(TdciRUNS& aRun, QString& aError);

using THighSorption::HighKomSed;
using THighSorption::IsHighKoc;
using THighSorption::HighKocCompounds;
// The codes of the run's compounds of high sediment sorption (THighSorption::HighKocCompounds).
QStringList HighKocCompounds(TdciRUNS& aRun);

// Warns with OK and Cancel when a run has a compound of high sediment sorption (a FOCUS
// project's run gets the thinner sediment: the input file's gathering decides that). False on Cancel.
bool CheckHighKoc(const QList<TdciRUNS*>& aRuns);

}  // namespace TRunChecks
