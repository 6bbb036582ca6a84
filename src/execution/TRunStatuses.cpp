/*
 * Answers the status a run shows and the input file it would get now. Stored status strings are
 * turned into TRunStatus values and judged by the free HasResults and FromOtherInputs functions.
 * Effective statuses come from TStatusCheck::AtOnce; the one-run forms first look the run up
 * through TCollectionGenerator to learn its project. CurrentInput finds the project's run folder
 * and asks TCurrentInputs for the run's lines under the output option recorded for it.
 */
#include "TRunStatuses.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "KaveloTables.gen.h"
#include "TApplicationSettings.h"
#include "TCollectionGenerator.h"
#include "TDACDatabase.h"
#include "TExecuteOptions.h"
#include "TInputRecord.h"
#include "TRunChecks.h"
#include "TRunFiles.h"
#include "TStatusCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <memory>

bool TRunStatuses::HasResults(const QString& aStoredStatus)
{
    return ::HasResults(RunStatusOf(aStoredStatus));
}

bool TRunStatuses::FromOtherInputs(const QString& aStatus)
{
    return ::FromOtherInputs(RunStatusOf(aStatus));
}

QMap<int, QString> TRunStatuses::Effective(int aProjectID, const QList<int>& aRunIDs)
{
    const QHash<int, QString> statuses = TStatusCheck::AtOnce(aProjectID, aRunIDs);
    QMap<int, QString> result;
    // QHash iteration order is arbitrary; copying into a QMap hands callers the runs sorted by run
    // id.
    for (auto it = statuses.cbegin(); it != statuses.cend(); ++it) result.insert(it.key(), it.value());
    return result;
}

QString TRunStatuses::Effective(int aRunID)
{
    const auto runs = TCollectionGenerator::GenRun(aRunID, false);
    // An unknown run gives an empty string here, where CurrentInput raises EInOutError.
    if (runs->Count() == 0) return QString();
    // The project id is looked up because the batch form answers runs of one project only.
    return Effective(runs->Item(0)->PROJECTID(), {aRunID}).value(aRunID);
}

TRunStatuses::TCurrentInput TRunStatuses::CurrentInput(int aRunID)
{
    const auto runs = TCollectionGenerator::GenRun(aRunID, false);
    if (runs->Count() == 0) throw EInOutError(Format("Run %d not found", {aRunID}));
    TdciRUNS& run = *runs->Item(0);
    const auto project = TCollectionGenerator::GenProject(static_cast<int>(run.PROJECTID()));
    TCurrentInputs inputs(TRunFiles::RunDirOf(project->Item(0)->PATH()));
    const int id = static_cast<int>(run.RUNID());
    TRunInputLines lines = inputs.Lines(id, inputs.RecordedOption(id), true);
    return {std::move(lines.Lines), std::move(lines.LineColumns)};
}
