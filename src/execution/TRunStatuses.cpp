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
#include "TSaveToKaveloMFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <memory>

namespace {

const QString kAvailable = QStringLiteral("Available");
const QString kWarning = QStringLiteral("Warning");

QString FirstLine(const QString& aPath)
{
    QFile f(aPath);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLatin1(f.readLine(256)).trimmed();
}

// Writes the runs' input files in memory, one writer and one answer of the
// plug-in per substance for all of them.
class TCurrentInputs {
public:
    TCurrentInputs(const QString& aRunDir, bool aProjectFocus) : FRunDir(aRunDir), FFocus(aProjectFocus)
    {
        FUserOption = TApplicationSettings::Created() ? TExecuteOptions::LoadOutputOption(TApplicationSettings::GetSingleton())
                                                      : TOutputOption::SelectedPerRun;
    }

    // The results of the run came from another input file than the one it would get now, or
    // from other contents of a file that input names for the model.
    bool Outdated(TdciRUNS& aRun)
    {
        const qint64 id = aRun.RUNID();
        const TInputRecord recorded = TInputRecord::Read(TRunFiles::InputChecksumFileIn(FRunDir, id));
        // results without a record of their input: nothing to compare
        if (recorded.InputSha256.isEmpty()) return false;
        if (Sha256(aRun, RecordedOption(id)) != recorded.InputSha256) return true;
        // a missing or unreadable file hashes empty
        for (const TInputRecord::TFile& file : recorded.Files)
            if (FHashes.Sha256(file.Path) != file.Sha256) return true;
        return false;
    }

    // Raises what the writer refuses.
    void Write(TdciRUNS& aRun, TOutputOption aOption)
    {
        const qint64 id = aRun.RUNID();
        // a calculation sends the runs of a FOCUS project with a compound of high sorption to the thinner sediment
        QStringList highKoc;
        if (FFocus && HighKoc(aRun)) highKoc << QString::number(id);
        FWriter.SetHighKOCList(&highKoc);
        FWriter.SetOutputOption(aOption);
        try {
            FWriter.CreateInputFile(static_cast<int>(id), false, aRun.LATERALENTRYTYPEID());
        } catch (...) {
            FWriter.SetHighKOCList(nullptr);
            throw;
        }
        FWriter.SetHighKOCList(nullptr);
    }

    TRunStatuses::TCurrentInput Current(TdciRUNS& aRun)
    {
        FWriter.SetRecordColumns(true);
        Write(aRun, RecordedOption(aRun.RUNID()));
        FWriter.SetRecordColumns(false);
        return {FWriter.getInputList(), FWriter.LineColumns()};
    }

    QString Sha256(TdciRUNS& aRun, TOutputOption aOption)
    {
        try {
            Write(aRun, aOption);
        } catch (const Exception&) {
            // the run would get no input file now, so none that its results came from
            return QString();
        }
        return FWriter.InputSha256();
    }

private:
    TOutputOption RecordedOption(qint64 aRunID) const
    {
        const int option = FirstLine(TRunFiles::OutputChoiceFileIn(FRunDir, aRunID)).toInt();
        if (option >= static_cast<int>(TOutputOption::SelectedPerRun) && option <= static_cast<int>(TOutputOption::NoOutput))
            return static_cast<TOutputOption>(option);
        return FUserOption;
    }
    bool HighKoc(TdciRUNS& aRun)
    {
        const QString guid = aRun.SUBSTANCEGUID();
        const auto it = FHighKoc.constFind(guid);
        if (it != FHighKoc.constEnd()) return *it;
        const bool high = !TRunChecks::HighKocCompounds(aRun).isEmpty();
        FHighKoc.insert(guid, high);
        return high;
    }

    QString FRunDir;
    bool FFocus;
    TOutputOption FUserOption;
    TSaveToKaveloMFile FWriter;
    QHash<QString, bool> FHighKoc;
    TFileHashes FHashes;
};

}  // namespace

bool TRunStatuses::HasResults(const QString& aStoredStatus)
{
    return aStoredStatus == kAvailable || aStoredStatus == kWarning;
}

bool TRunStatuses::FromOtherInputs(const QString& aStatus)
{
    return aStatus == OutdatedText() || aStatus == QStringLiteral("Invalid");
}

QMap<int, QString> TRunStatuses::Effective(int aProjectID, const QList<int>& aRunIDs)
{
    QMap<int, QString> result;
    const auto project = TCollectionGenerator::GenProject(aProjectID);
    const QString runDir = TRunFiles::RunDirOf(project->Item(0)->PATH());
    TdcRUNS runs(&TDACDatabaseConnection::GetSingleton().GetDACDatabase());
    if (aRunIDs.size() == 1)
        runs.SetBoundFilter(QStringLiteral("PROJECTID=? AND RUNID=?"), {aProjectID, aRunIDs.first()});
    else
        runs.SetBoundFilter(QStringLiteral("PROJECTID=?"), {aProjectID});
    runs.Open(omReplace);
    const QSet<int> wanted(aRunIDs.cbegin(), aRunIDs.cend());
    // one listing of the run folder: only runs with a record of their input are compared, and only
    // runs whose summary is there have results
    QSet<qint64> recorded, summarised;
    for (const QFileInfo& file : QDir(runDir).entryInfoList({QStringLiteral("*.sha256"), QStringLiteral("*.sum")}, QDir::Files)) {
        const QString name = file.fileName();
        bool number = false;
        const qint64 id = QStringView(name).left(name.indexOf(QLatin1Char('.'))).toLongLong(&number);
        if (!number) continue;
        if (name.endsWith(QStringLiteral(".sum")))
            summarised.insert(id);
        else
            recorded.insert(id);
    }
    std::unique_ptr<TCurrentInputs> inputs;
    for (int i = 0; i < runs.Count(); ++i) {
        TdciRUNS& run = *runs.Item(i);
        const int id = static_cast<int>(run.RUNID());
        if (!wanted.isEmpty() && !wanted.contains(id)) continue;
        QString status = run.RUNRESULTS();
        // results whose summary was deleted or moved are results no more
        if (HasResults(status) && !summarised.contains(id)) status = QStringLiteral("Error");
        if (HasResults(status) && recorded.contains(id)) {
            if (!inputs) inputs = std::make_unique<TCurrentInputs>(runDir, project->Item(0)->FOCUS());
            if (inputs->Outdated(run)) status = OutdatedText();
        }
        result.insert(id, status);
    }
    return result;
}

QString TRunStatuses::Effective(int aRunID)
{
    const auto runs = TCollectionGenerator::GenRun(aRunID, false);
    if (runs->Count() == 0) return QString();
    return Effective(runs->Item(0)->PROJECTID(), {aRunID}).value(aRunID);
}

TRunStatuses::TCurrentInput TRunStatuses::CurrentInput(int aRunID)
{
    const auto runs = TCollectionGenerator::GenRun(aRunID, false);
    if (runs->Count() == 0) throw EInOutError(Format("Run %d not found", {aRunID}));
    TdciRUNS& run = *runs->Item(0);
    const auto project = TCollectionGenerator::GenProject(static_cast<int>(run.PROJECTID()));
    TCurrentInputs inputs(TRunFiles::RunDirOf(project->Item(0)->PATH()), project->Item(0)->FOCUS());
    return inputs.Current(run);
}
