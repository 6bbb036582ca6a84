/*
 * Writes one bundle archive from a project's runs in the connected database and builds its
 * manifest alongside. Write refuses an empty selection or runs that are not "Available" (unless
 * allowed), then feeds a TBundleBuilder in a fixed order: each run's files, the results and risk
 * workbooks, the project database, and last the manifest with its checksum line, after which the
 * archive is committed. The builder's manifest gathers every archived file as it is added, and its
 * LeftOut list says what was not included and why. Generated files are first written to the
 * builder's temporary folder and then archived from there.
 */
#include "TBundleWriter.h"
#include "TRunStatus.h"

#include "DelphiFormat.h"
#include "OutputTarget.h"
#include "TApplicationSettings.h"
#include "TApplicationTexts.h"
#include "TBundleArchive.h"
#include "TBundleIdentity.h"
#include "TDACDatabase.h"
#include "TProjectDatabase.h"
#include "TInstallLayout.h"
#include "TInputRecord.h"
#include "TKORAInterface.h"
#include "TRac.h"
#include "TResultExport.h"
#include "TRiskExport.h"
#include "TRiskMatrix.h"
#include "TResultTable.h"
#include "TRunFiles.h"
#include "TRunReport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

namespace {

// The database file's name both in the temporary folder and inside the bundle.
const QString kDatabaseName = QStringLiteral("project.fdb");

// A run file counts as a time series by its extension alone, in any case: "12.CSV" does too.
bool IsTimeSeries(const QString& aFileName)
{
    return aFileName.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
}

// Reads the CAPTION of the PROJECTS row with this key and takes it as text.
QString ProjectCaption(int aProjectID)
{
    QVariant caption;
    TDACDatabaseConnection::GetSingleton().GetDACDatabase().SingleValueFetch(QStringLiteral("CAPTION"), QStringLiteral("PROJECTS"), caption,
                                                                            QStringLiteral("PROJECTID=?"), {aProjectID});
    return caption.toString();
}

// Writes the files of one bundle and keeps what its manifest says of them.
class TBundleBuilder {
public:
    TBundleBuilder(const QString& aPath, const TBundleOptions& aOptions) : FArchive(aPath), FOptions(aOptions) {}

    // Files go under "runs/<id>/": run 12's "12.txw" becomes "runs/12/12.txw" and is also the
    // manifest's Input. Input and Summary stay unset unless files with exactly those names exist.
    void AddRun(const TResultRun& aRun, bool aIncomplete)
    {
        TBundleRun run;
        run.ID = aRun.RunID;
        run.Caption = aRun.Caption;
        run.Status = aRun.Status;
        run.Incomplete = aIncomplete;
        run.RunFolder = QFileInfo(aRun.RunDir).absoluteFilePath();
        run.SubstanceGUID = aRun.SubstanceGUID;
        SubstanceOf(run);
        const QString folder = QStringLiteral("runs/%1/").arg(aRun.RunID);
        for (const QString& name : RunFileNames(aRun)) {
            // Lock files are left out without any LeftOut note.
            if (name.endsWith(QStringLiteral(".lck"))) continue;
            // Only the flag is set here; Finish adds one LeftOut note however many files were
            // skipped.
            if (IsTimeSeries(name) && !FOptions.TimeSeries) {
                FTimeSeriesLeftOut = true;
                continue;
            }
            Add(folder + name, QDir(aRun.RunDir).filePath(name));
            if (name == QStringLiteral("%1.txw").arg(aRun.RunID)) run.Input = folder + name;
            if (name == QStringLiteral("%1.sum").arg(aRun.RunID)) run.Summary = folder + name;
        }
        // Each file listed in the run's input record goes through FileRead, so a weather file read
        // by several runs is archived and hashed once.
        const TInputRecord record = TInputRecord::Read(TRunFiles::InputChecksumFileIn(aRun.RunDir, aRun.RunID));
        for (const TInputRecord::TFile& f : record.Files) run.FilesRead << FileRead(f.Path);
        run.Report = folder + QStringLiteral("report.htm");
        // The report is generated in memory and added as bytes, so it is listed in Files without
        // passing through Add.
        FManifest.Files << FArchive.AddBytes(run.Report, TRunReport::Page(aRun.RunID, FReportContext, aRun.Status));
        FManifest.Runs << run;
    }

    // A missing template does not stop the bundle: it is noted as left out and the manifest's
    // Database stays unset.
    void AddDatabase(int aProjectID, const QVector<TResultRun>& aRuns)
    {
        const QString templatePath = TApplicationSettings::GetSingleton().Layout().TemplateDatabase();
        if (!QFileInfo(templatePath).isFile()) {
            FManifest.LeftOut << TBundleLeftOut{QStringLiteral("the project's database"),
                                                Format("the template database \"%s\" it is made from is missing", {templatePath})};
            return;
        }
        QList<int> ids;
        for (const TResultRun& run : aRuns) ids << run.RunID;
        const QString path = FTemp.filePath(kDatabaseName);
        TProjectDatabase::Write(TDACDatabaseConnection::GetSingleton().GetDACDatabase(), aProjectID, ids, templatePath, path);
        Add(kDatabaseName, path);
        FManifest.Database = kDatabaseName;
    }

    // results.xlsx is always written; risk.xlsx only when the project has RACs, from the same
    // rows.
    void AddResults(int aProjectID, const QVector<TResultRun>& aRuns)
    {
        const QVector<TResultRow> rows = TResultTable::Rows(aRuns);
        const QString path = FTemp.filePath(QStringLiteral("results.xlsx"));
        TResultExport::WriteXlsx(rows, path);
        Add(QStringLiteral("results.xlsx"), path);
        // the runs judged against the project's RACs, with the RACs and their sources
        const QVector<TRac> racs = TRacs::OfProject(TDACDatabaseConnection::GetSingleton().GetDACDatabase(), aProjectID);
        if (racs.isEmpty()) {
            FManifest.LeftOut << TBundleLeftOut{QStringLiteral("risk.xlsx"), QStringLiteral("the project has no RACs")};
            return;
        }
        const QString risk = FTemp.filePath(QStringLiteral("risk.xlsx"));
        TRiskExport::WriteXlsx(rows, TRiskMatrix::Compute(rows, racs), risk);
        Add(QStringLiteral("risk.xlsx"), risk);
    }

    // The manifest's Files must be complete before ToJson, so the manifest and its checksum line
    // are added after it and are not listed in Files. The checksum is taken from exactly the bytes
    // archived, and Commit comes last.
    TBundleManifest Finish(int aProjectID, const QString& aProjectCaption)
    {
        FManifest.Created = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        FManifest.KaveloVersion = TApplicationTexts::ApplicationNameVersion();
        FManifest.OperatingSystem = TBundleIdentity::OperatingSystem();
        FManifest.Model = TBundleIdentity::Model(TApplicationSettings::GetSingleton().ModelProgram());
        FManifest.SubstancePlugin = TBundleIdentity::SubstancePlugin();
        FManifest.ProjectID = aProjectID;
        FManifest.ProjectCaption = aProjectCaption;
        if (FTimeSeriesLeftOut)
            FManifest.LeftOut << TBundleLeftOut{QStringLiteral("the runs' time series (comma-separated files)"),
                                                QStringLiteral("not asked for")};
        const QByteArray json = FManifest.ToJson();
        FArchive.AddBytes(kManifestName, json);
        FArchive.AddBytes(kManifestChecksumName, TBundleManifest::ChecksumLine(json));
        FArchive.Commit();
        return FManifest;
    }

private:
    // Every archived file is recorded in the manifest with what AddFile answers for it.
    void Add(const QString& aName, const QString& aPath) { FManifest.Files << FArchive.AddFile(aName, aPath); }

    // The names of the run's files; the run folder is listed once for all its runs.
    QStringList RunFileNames(const TResultRun& aRun)
    {
        // One directory listing per folder, split by run ID and cached, serves all runs that share
        // the folder.
        auto listed = FRunFolders.find(aRun.RunDir);
        if (listed == FRunFolders.end()) {
            QHash<int, QStringList> byRun;
            for (const QString& name : QDir(aRun.RunDir).entryList(QDir::Files, QDir::Name)) {
                // The ID is the text before the first '.', then before the first '_':
                // "12_water.csv" and "12.txw" both give "12".
                const QString id = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('_'), 0, 0);
                bool ok = false;
                // The round trip also rejects "+7", which toInt reads as 7 but which prints as
                // "7".
                const int runID = id.toInt(&ok);
                // "007.txw" is no file of run 7
                if (ok && QString::number(runID) == id && TRunFiles::IsRunFileName(name.toStdString(), id.toStdString()))
                    byRun[runID] << name;
            }
            listed = FRunFolders.insert(aRun.RunDir, byRun);
        }
        // A run that has no files of its own in the folder gets an empty list.
        return listed->value(aRun.RunID);
    }

    // A failing lookup does not stop the bundle: the exception's message is kept as a LeftOut
    // note, and the code and checksum stay unset.
    void SubstanceOf(TBundleRun& aRun)
    {
        // the values themselves are in the input file; the plug-in's code and checksum say which entry they came from
        try {
            aRun.SubstanceCode = TKORAInterface::GetSubstanceCodeByGUID(aRun.SubstanceGUID);
            aRun.SubstanceChecksum = TKORAInterface::GetSubstanceChecksumByGUID(aRun.SubstanceGUID);
        } catch (const Exception& e) {
            FManifest.LeftOut << TBundleLeftOut{Format("run %d: the substance's code and checksum", {aRun.ID}), e.Message()};
        }
    }

    // Memoised by path. The archive name is numbered by the count of distinct files met so far, so
    // two "met.csv" files from different folders become "files/1/met.csv" and "files/2/met.csv".
    // Oversized files are counted too, so numbers can skip.
    TBundleFileRead FileRead(const QString& aPath)
    {
        const auto known = FFilesRead.constFind(aPath);
        if (known != FFilesRead.constEnd()) return *known;
        TBundleFileRead file;
        file.Path = aPath;
        file.Size = QFileInfo(aPath).size();
        // A file of exactly MaxFileBytes is still archived; only larger ones are only hashed.
        if (file.Size > FOptions.MaxFileBytes) {
            file.Sha256 = Sha256OfFile(aPath);
            FManifest.LeftOut << TBundleLeftOut{aPath, Format("larger than %s bytes: only its name, size and SHA-256 are kept",
                                                               {QString::number(FOptions.MaxFileBytes)})};
        } else {
            file.Archive = QStringLiteral("files/%1/%2").arg(FFilesRead.size() + 1).arg(QFileInfo(aPath).fileName());
            const TArchivedFile archived = FArchive.AddFile(file.Archive, aPath);
            FManifest.Files << archived;
            file.Sha256 = archived.Sha256;
        }
        FFilesRead.insert(aPath, file);
        return file;
    }

    TBundleArchiveWriter FArchive;
    TBundleOptions FOptions;
    TBundleManifest FManifest;
    // Holds the generated database and workbooks until the builder is destroyed, which happens
    // after Commit has read them.
    QTemporaryDir FTemp;
    QHash<QString, TBundleFileRead> FFilesRead;
    QHash<QString, QHash<int, QStringList>> FRunFolders;
    // Computed once and shared by the reports of all runs.
    const TReportContext FReportContext = TRunReport::Context();
    bool FTimeSeriesLeftOut = false;
};

}  // namespace

namespace TBundleWriter {

QStringList IncompleteRuns(int aProjectID, const QList<int>& aRunIDs)
{
    return IncompleteRuns(TResultTable::ProjectRuns(aProjectID, aRunIDs));
}

QStringList IncompleteRuns(const QVector<TResultRun>& aRuns)
{
    QStringList incomplete;
    // A run with an empty status reads "Run 4 (not calculated)".
    for (const TResultRun& run : aRuns)
        if (RunStatusOf(run.Status) != TRunStatus::Available)
            incomplete << Format("Run %d (%s)", {run.RunID, run.Status.isEmpty() ? QStringLiteral("not calculated") : run.Status});
    return incomplete;
}

TBundleManifest Write(int aProjectID, const QList<int>& aRunIDs, const TBundleOptions& aOptions, const QString& aPath)
{
    // The target path is checked before any database read, so a bad path fails first.
    CheckOutputTarget(aPath, QStringLiteral("the bundle"));
    const QVector<TResultRun> runs = TResultTable::ProjectRuns(aProjectID, aRunIDs);
    if (runs.isEmpty()) throw EDACStateValueError(QStringLiteral("There are no runs to bundle"));
    const QStringList incomplete = IncompleteRuns(runs);
    // The incomplete runs are refused before the builder opens the archive.
    if (!incomplete.isEmpty() && !aOptions.AllowIncomplete)
        throw EDACStateValueError(Format("Only \"Available\" runs are bundled (or the others marked, with --allow-incomplete): %s",
                                         {incomplete.join(QStringLiteral(", "))}));
    TBundleBuilder builder(aPath, aOptions);
    // The incomplete mark uses the same test as IncompleteRuns.
    for (const TResultRun& run : runs) builder.AddRun(run, RunStatusOf(run.Status) != TRunStatus::Available);
    builder.AddResults(aProjectID, runs);
    builder.AddDatabase(aProjectID, runs);
    return builder.Finish(aProjectID, ProjectCaption(aProjectID));
}

}  // namespace TBundleWriter
