/*
 * Works out, for a project's runs, whether stored results came from other inputs than the run
 * would get now, without gathering every run's input again each time. The constructor reads the
 * project row and plans the run id ranges; ReadFiles lists the run folder's records, summaries and
 * kept stamps. Step then reads each shared table, then runs in pieces of up to 250, then gathers
 * the inputs of runs whose stamp changed, in batches of about 30 ms. HashInputs hashes those
 * inputs, Compare marks runs "Outdated", and Keep and SaveStamps store each stamp with its hash
 * under a mutex for the next check.
 */
#include "TStatusCheck.h"

#include "Exceptions.h"
#include "FileUtils.h"
#include "KaveloTables.gen.h"
#include "TApplicationSettings.h"
#include "TCollectionGenerator.h"
#include "TDACDatabase.h"
#include "TKORAInterface.h"
#include "TRunChecks.h"
#include "TRunFiles.h"
#include "TRunStatuses.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {

// Tables whose rows a run's input file may be made of, besides the run's own
// rows and its project's: any change in them stamps every run anew.
const char* const kSharedTables[] = {
    "LOCATIONS",      "SEDIMENT",          "SEDIMENTXBUILDINGBLOCK", "BUILDINGBLOCKS",       "WATERLAYER",
    "HYDROLOGYTYPE",  "LOADINGHOURDAY",    "DELTIMPRN",              "TARGETLAYER",          "HYDROLOGYOPTIONS",
    "TIMSTP",         "SEDPROPERTIES",     "LATERALENTRYMODEL",      "FOCUSCROPS",           "APPLICATIONSCHEMES",
    "ABSOLUTEAPPLICATIONS", "LATERALENTRYTYPE", "DISPERSION",        "FOCUSPRZMAPPLICATIONMETHODS", "PATAPPLICATIONS",
    "MITIGATIONTABLES", "MITIGATIONFACTORS",
};
// Detail rows of one run each (a RUNID column).
const char* const kRunTables[] = {"INITIALCONCSEDIMENT", "INITIALCONCWL", "CFMETABOLITEUPSTREAMCATCHMENT", "RUNMITIGATION"};
// Columns of a run that its input file does not show: its status and selection.
const QStringList kNotInput = {QStringLiteral("RUNRESULTS"), QStringLiteral("SELECTED"), QStringLiteral("SUBSTANCECHECKSUM")};

// Runs read in one piece: well below the window's tenth of a second.
constexpr int kRunsPerPiece = 250;
// Input files written in one piece, at about a millisecond each.
constexpr qint64 kWriteMilliseconds = 30;
// Beyond this many runs asked for, the whole project is read and the others left out.
constexpr int kSingleRanges = 50;

// First line of the stamps file: ReadFiles ignores a file that starts otherwise, so changing it
// throws away every kept stamp.
const QByteArray kStampsHeader = QByteArrayLiteral("kavelo input stamps 1");

// Feeds one value in a binary form chosen by its type. Int and LongLong are both widened to 64
// bits, so equal numbers hash alike; other types go through their string form. A null adds only
// its marker byte and returns; every other value ends with a second marker, so a null differs from
// an empty string and neighbouring values cannot run into each other.
void AddValue(QCryptographicHash& aHash, const QVariant& aValue)
{
    if (aValue.isNull()) {
        aHash.addData(QByteArrayView("\x01", 1));
        return;
    }
    switch (aValue.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: {
        const qint64 v = aValue.toLongLong();
        aHash.addData(QByteArrayView(reinterpret_cast<const char*>(&v), sizeof v));
        break;
    }
    case QMetaType::Double: {
        const double v = aValue.toDouble();
        aHash.addData(QByteArrayView(reinterpret_cast<const char*>(&v), sizeof v));
        break;
    }
    case QMetaType::QString: {
        const QString s = aValue.toString();
        // The length in bytes is twice the count of UTF-16 units.
        aHash.addData(QByteArrayView(reinterpret_cast<const char*>(s.utf16()), s.size() * 2));
        break;
    }
    case QMetaType::QByteArray: aHash.addData(aValue.toByteArray()); break;
    default: aHash.addData(aValue.toString().toUtf8()); break;
    }
    aHash.addData(QByteArrayView("\x02", 1));
}

// SHA-1 over the given columns in the order given, so the same columns in another order give
// another digest.
QByteArray RowDigest(const IDACQuery& aQuery, const QList<int>& aColumns)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int c : aColumns) AddValue(hash, aQuery.Value(c));
    return hash.result();
}

// Indexes of every column whose name is not in aLeftOut, compared case-insensitively; in query
// order so RowDigest stays stable.
QList<int> Columns(const IDACQuery& aQuery, const QStringList& aLeftOut = {})
{
    QList<int> columns;
    for (int c = 0; c < aQuery.ColumnCount(); ++c)
        if (!aLeftOut.contains(aQuery.Column(c).Name, Qt::CaseInsensitive)) columns << c;
    return columns;
}

// Rows in any order give one digest.
QByteArray DigestOfRows(QList<QByteArray>& aRows)
{
    // Sorting the caller's list in place makes the row order irrelevant: digests {b, a} and {a, b}
    // give one result.
    std::sort(aRows.begin(), aRows.end());
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QByteArray& row : aRows) hash.addData(row);
    return hash.result();
}

TDACDatabase& DB()
{
    return TDACDatabaseConnection::GetSingleton().GetDACDatabase();
}

// An unopenable file gives an empty string, whose failed toInt makes callers use -1; only a
// bounded first line is read.
QString FirstLine(const QString& aPath)
{
    QFile f(aPath);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLatin1(f.readLine(256)).trimmed();
}

}  // namespace

// --- the inputs written in memory ---

TCurrentInputs::TCurrentInputs(const QString& aRunDir) : FRunDir(aRunDir)
{
    // Without application settings the user's option falls back to SelectedPerRun.
    FUserOption = TApplicationSettings::Created() ? TExecuteOptions::LoadOutputOption(TApplicationSettings::GetSingleton())
                                                  : TOutputOption::SelectedPerRun;
}

// A missing file or a first line that is no number becomes -1, which OptionOf turns into the
// user's option.
TOutputOption TCurrentInputs::RecordedOption(qint64 aRunID) const
{
    bool number = false;
    const int option = FirstLine(TRunFiles::OutputChoiceFileIn(FRunDir, aRunID)).toInt(&number);
    return OptionOf(number ? option : -1);
}

// Accepts only numbers from SelectedPerRun to NoOutput inclusive, so it relies on those enum
// values being contiguous; -1 or any other number gives the user's option.
TOutputOption TCurrentInputs::OptionOf(int aRecorded) const
{
    if (aRecorded >= static_cast<int>(TOutputOption::SelectedPerRun) && aRecorded <= static_cast<int>(TOutputOption::NoOutput))
        return static_cast<TOutputOption>(aRecorded);
    return FUserOption;
}

TRunInput TCurrentInputs::Gather(int aRunID, TOutputOption aOption)
{
    // FGather is reused for every run, so the option must be set before each gathering.
    FGather.SetOutputOption(aOption);
    return FGather.Gather(aRunID);
}

TRunInputLines TCurrentInputs::Lines(int aRunID, TOutputOption aOption, bool aRecordColumns)
{
    return TRunInputFormatter::Lines(Gather(aRunID, aOption), aRecordColumns);
}

// An empty result never equals a non-empty recorded hash, so Compare marks such a run outdated.
QString TCurrentInputs::Sha256Of(const TRunInput& aInput)
{
    try {
        return TRunInputFile::Sha256(TRunInputFormatter::Lines(aInput).Lines);
    } catch (const Exception&) {
        // the run would get no input file now, so none that its results came from
        return QString();
    }
}

// --- the check ---

TStatusCheck::TStatusCheck(int aProjectID, const QList<int>& aRunIDs) : FProjectID(aProjectID), FWanted(aRunIDs.cbegin(), aRunIDs.cend())
{
    const auto project = TCollectionGenerator::GenProject(aProjectID);
    FRunDir = TRunFiles::RunDirOf(project->Item(0)->PATH());
    TDACStatement row;
    DB().OpenQuery(QStringLiteral("SELECT * FROM PROJECTS WHERE PROJECTID=?"), {aProjectID}, row);
    // With no project row the digest stays empty and still enters Environment.
    if (row->Next()) FProjectDigest = RowDigest(*row, Columns(*row));
    // Up to 50 wanted ids become one single-id range each, sorted: {7, 3} gives (3,3), (7,7). An
    // empty or larger selection reads one range over all ids, and ReadRuns leaves out the runs not
    // wanted.
    if (!FWanted.isEmpty() && FWanted.size() <= kSingleRanges) {
        QList<int> ids(FWanted.cbegin(), FWanted.cend());
        std::sort(ids.begin(), ids.end());
        for (int id : ids) FRanges << qMakePair(qint64(id), qint64(id));
    } else {
        FRanges << qMakePair(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    }
}

TStatusCheck::~TStatusCheck() = default;

QStringList TStatusCheck::InputTables()
{
    QStringList tables{QStringLiteral("RUNS"), QStringLiteral("PROJECTS")};
    for (const char* table : kSharedTables) tables << QString::fromLatin1(table);
    for (const char* table : kRunTables) tables << QString::fromLatin1(table);
    return tables;
}

QString TStatusCheck::StampsFile(const QString& aRunDir)
{
    // The stamps live in the run folder itself, so they follow it when it is moved or copied.
    return QDir(aRunDir).filePath(QStringLiteral(".kavelo-input-stamps"));
}

void TStatusCheck::ReadFiles()
{
    // only runs with a record of their input are compared, and only runs whose summary is there
    // have results: a few runs are looked up, many found in one listing of the run folder
    if (!FWanted.isEmpty() && FWanted.size() <= kSingleRanges) {
        // Few runs: two existence checks each instead of listing a folder that can hold tens of
        // thousands of files.
        for (int id : std::as_const(FWanted)) {
            if (QFileInfo::exists(TRunFiles::InputChecksumFileIn(FRunDir, id))) FRecorded.insert(id);
            if (QFileInfo::exists(TRunFiles::RunFileIn(FRunDir, id, QStringLiteral(".sum")))) FSummarised.insert(id);
        }
    } else {
        // names only, unsorted: the folder of thousands of calculated runs holds tens of thousands of files
        const auto wanted = [](std::string_view aName) { return aName.ends_with(".sha256") || aName.ends_with(".sum"); };
        // The id is the name up to its first dot: "123.sum" marks run 123 summarised, "123.sha256"
        // recorded; names that do not start with a number are skipped.
        for (const QString& path : FilesNamed(FRunDir, wanted)) {
            // Takes the name after the last slash or backslash, whichever separator the path uses.
            const QString name = path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
            bool number = false;
            const qint64 id = QStringView(name).left(name.indexOf(QLatin1Char('.'))).toLongLong(&number);
            if (!number) continue;
            (name.endsWith(QStringLiteral(".sum")) ? FSummarised : FRecorded).insert(id);
        }
    }
    // Records are read only for runs that also have a summary and, given a selection, are in it;
    // the output choice is kept as its number, or -1.
    for (qint64 id : std::as_const(FRecorded)) {
        if (!FSummarised.contains(id) || (!FWanted.isEmpty() && !FWanted.contains(static_cast<int>(id)))) continue;
        FRecords.insert(id, TInputRecord::Read(TRunFiles::InputChecksumFileIn(FRunDir, id)));
        bool number = false;
        const int option = FirstLine(TRunFiles::OutputChoiceFileIn(FRunDir, id)).toInt(&number);
        FOptions.insert(id, number ? option : -1);
    }
    // A missing or unreadable stamps file, or one with another header, leaves FKept empty, so
    // every compared run is gathered anew.
    QFile stamps(StampsFile(FRunDir));
    if (!stamps.open(QIODevice::ReadOnly)) return;
    if (stamps.readLine().trimmed() != kStampsHeader) return;
    while (!stamps.atEnd()) {
        // Each line is "id stamp-in-hex sha256"; lines without exactly three space-separated parts
        // are skipped.
        const QList<QByteArray> parts = stamps.readLine().trimmed().split(' ');
        if (parts.size() != 3) continue;
        FKept.insert(parts[0].toLongLong(), {QByteArray::fromHex(parts[1]), QString::fromLatin1(parts[2])});
    }
}

// Covers the program's path, size and modification time, the data folder, drive root, the user's
// output option and the project row. Through FShared it enters every stamp, so any change here
// re-gathers every run.
QByteArray TStatusCheck::Environment() const
{
    // what writes the file and where it points the model to
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (QCoreApplication::instance()) {
        const QFileInfo program(QCoreApplication::applicationFilePath());
        hash.addData(program.absoluteFilePath().toUtf8());
        hash.addData(QByteArray::number(program.size()) + ' ' + QByteArray::number(program.lastModified().toMSecsSinceEpoch()));
    }
    if (TApplicationSettings::Created()) {
        const TApplicationSettings& settings = TApplicationSettings::GetSingleton();
        hash.addData(settings.KaveloDataDir().toUtf8() + '\n' + settings.DriveRoot().toUtf8() + '\n');
        hash.addData(QByteArray::number(static_cast<int>(TExecuteOptions::LoadOutputOption(settings))));
    }
    hash.addData(FProjectDigest);
    return hash.result();
}

QString TStatusCheck::SubstanceChecksum(const QString& aGUID)
{
    auto it = FChecksums.find(aGUID);
    // Caches each GUID's checksum, empty ones included; an empty GUID gets an empty checksum
    // without asking the plug-in.
    if (it == FChecksums.end()) it = FChecksums.insert(aGUID, aGUID.isEmpty() ? QString() : TKORAInterface::GetSubstanceChecksumByGUID(aGUID));
    return *it;
}

// One piece per call in a fixed order: a shared table, then a piece of runs, then a timed batch of
// gatherings. Runs are stamped only after all shared tables, because FShared is set by the last of
// them.
bool TStatusCheck::Step()
{
    if (FNextShared < static_cast<int>(std::size(kSharedTables))) {
        ReadShared();
    } else if (!FRanges.isEmpty()) {
        ReadRuns();
    } else if (FNextToWrite < FToWrite.size()) {
        WriteSome();
    }
    // True while any stage has work left, including gatherings just queued by ReadRuns.
    return !FRanges.isEmpty() || FNextToWrite < FToWrite.size() || FNextShared < static_cast<int>(std::size(kSharedTables));
}

void TStatusCheck::ReadShared()
{
    // a table a piece; its rows in any order
    const char* table = kSharedTables[FNextShared++];
    TDACStatement rows;
    DB().OpenQuery(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)), {}, rows);
    const QList<int> columns = Columns(*rows);
    QList<QByteArray> digests;
    while (rows->Next()) digests << RowDigest(*rows, columns);
    // The table name goes in with its digest, so the same rows moved to another table change the
    // result.
    FSharedDigests += QByteArray(table) + ':' + DigestOfRows(digests);
    // Environment and the shared digests are combined once, after the last table.
    if (FNextShared < static_cast<int>(std::size(kSharedTables))) return;
    QCryptographicHash shared(QCryptographicHash::Sha1);
    shared.addData(Environment());
    shared.addData(FSharedDigests);
    FShared = shared.result();
}

void TStatusCheck::ReadRuns()
{
    // A reference: a full piece narrows the range in place.
    QPair<qint64, qint64>& range = FRanges.first();
    struct TRun {
        int ID;
        QString Status;
        int LateralEntryType;
        QString GUID;
        QByteArray Row;
    };
    QList<TRun> runs;
    {
        TDACStatement rows;
        // Ordered by RUNID and limited to kRunsPerPiece rows, so the last id bounds where the next
        // piece starts.
        DB().OpenQuery(QStringLiteral("SELECT * FROM RUNS WHERE PROJECTID=? AND RUNID BETWEEN ? AND ? ORDER BY RUNID ROWS %1")
                           .arg(kRunsPerPiece),
                       {FProjectID, range.first, range.second}, rows);
        // Status, selection and stored substance checksum stay out of the row digest, so changing
        // them keeps the stamp.
        const QList<int> columns = Columns(*rows, kNotInput);
        const int id = rows->ColumnIndex(QStringLiteral("RUNID")), status = rows->ColumnIndex(QStringLiteral("RUNRESULTS")),
                  entry = rows->ColumnIndex(QStringLiteral("LATERALENTRYTYPEID")), guid = rows->ColumnIndex(QStringLiteral("SUBSTANCEGUID"));
        while (rows->Next())
            runs << TRun{static_cast<int>(rows->Value(id).toLongLong()), rows->Value(status).toString(),
                         rows->Value(entry).isNull() ? NullInteger : static_cast<int>(rows->Value(entry).toLongLong()),
                         rows->Value(guid).toString(), RowDigest(*rows, columns)};
    }
    // An empty piece means the range holds no more runs.
    if (runs.isEmpty()) {
        FRanges.removeFirst();
        return;
    }
    // Example: range (min, max) returns runs 1 to 250, a full piece, so the range becomes (251,
    // max); a piece of fewer runs ends the range.
    const qint64 first = runs.first().ID, last = runs.last().ID;
    // a full piece may have more runs after it
    if (runs.size() == kRunsPerPiece && last < range.second)
        range.first = last + 1;
    else
        FRanges.removeFirst();

    // Detail rows for the whole id span of this piece, each digest prefixed with its table's name
    // so equal rows in two tables differ.
    QHash<int, QList<QByteArray>> details;
    for (const char* table : kRunTables) {
        TDACStatement rows;
        DB().OpenQuery(QStringLiteral("SELECT * FROM %1 WHERE RUNID BETWEEN ? AND ?").arg(QLatin1String(table)), {first, last}, rows);
        const QList<int> columns = Columns(*rows);
        const int id = rows->ColumnIndex(QStringLiteral("RUNID"));
        while (rows->Next()) details[static_cast<int>(rows->Value(id).toLongLong())] << QByteArray(table) + RowDigest(*rows, columns);
    }

    for (TRun& run : runs) {
        // A whole-project range reads runs outside the selection; they are dropped here.
        if (!FWanted.isEmpty() && !FWanted.contains(run.ID)) continue;
        TReady ready{run.ID, run.Status, false, {}, {}};
        // results whose summary was deleted or moved are results no more
        if (TRunStatuses::HasResults(run.Status) && !FSummarised.contains(run.ID)) ready.Status = RunStatusText(TRunStatus::Error);
        const auto record = FRecords.constFind(run.ID);
        // Runs without results, without a record or with an empty recorded hash are final with
        // their status and are not compared.
        if (!TRunStatuses::HasResults(ready.Status) || record == FRecords.constEnd() || record->InputSha256.isEmpty()) {
            FReady << ready;
            continue;
        }
        // Stamp = shared digest + run row + sorted detail rows + substance checksum and recorded
        // option number.
        QCryptographicHash stamp(QCryptographicHash::Sha1);
        stamp.addData(FShared);
        stamp.addData(run.Row);
        stamp.addData(DigestOfRows(details[run.ID]));
        stamp.addData(SubstanceChecksum(run.GUID).toUtf8() + ' ' + QByteArray::number(FOptions.value(run.ID, -1)));
        const QByteArray digest = stamp.result();
        ready.Compare = true;
        ready.Record = *record;
        const auto kept = FKept.constFind(run.ID);
        // An unchanged stamp reuses the kept hash and skips the gathering; otherwise the run is
        // queued with its new stamp.
        if (kept != FKept.constEnd() && kept->Stamp == digest) {
            ready.CurrentSha256 = kept->Sha256;
            FReady << ready;
        } else {
            FToWrite << TToWrite{static_cast<int>(run.ID), digest, *record, ready.Status};
        }
    }
}

void TStatusCheck::WriteSome()
{
    // Created on the first batch, so checks that gather nothing never build one.
    if (!FInputs) FInputs = std::make_unique<TCurrentInputs>(FRunDir);
    QElapsedTimer clock;
    clock.start();
    // The clock is checked before each run, so one slow gathering can run past 30 ms, but a batch
    // always does at least one.
    while (FNextToWrite < FToWrite.size() && clock.elapsed() < kWriteMilliseconds) {
        const TToWrite& run = FToWrite.at(FNextToWrite++);
        ++FWritten;
        // Input stays null until gathered; the stamp travels with the run so Keep can store it
        // with the hash.
        TReady ready{run.RunID, run.Status, true, QString(), run.Record, nullptr, run.Stamp};
        try {
            // the option as ReadFiles found it, which the stamp covers; the lines are made off this thread
            ready.Input = std::make_shared<const TRunInput>(FInputs->Gather(run.RunID, FInputs->OptionOf(FOptions.value(run.RunID, -1))));
        } catch (const Exception&) {
            // the run would get no input file now, so none that its results came from
        }
        // A failed gathering is still reported: with no Input its hash stays empty and Compare
        // finds it outdated.
        FReady << ready;
    }
}

// Runs the documented order on one thread: ReadFiles, Step until false, HashInputs, Keep, Compare,
// SaveStamps.
QHash<int, QString> TStatusCheck::AtOnce(int aProjectID, const QList<int>& aRunIDs, int* aWritten)
{
    TStatusCheck check(aProjectID, aRunIDs);
    check.ReadFiles();
    QList<TReady> ready;
    for (bool more = true; more;) {
        more = check.Step();
        ready << check.TakeReady();
    }
    HashInputs(ready);
    check.Keep(ready);
    TFileHashes hashes;
    const QHash<int, QString> statuses = Compare(ready, hashes);
    check.SaveStamps();
    if (aWritten) *aWritten = check.Written();
    return statuses;
}

QList<TStatusCheck::TReady> TStatusCheck::TakeReady()
{
    // Hands the collected runs over and leaves the list empty for the next Step.
    return std::exchange(FReady, {});
}

void TStatusCheck::HashInputs(QList<TReady>& aReady)
{
    // Only runs gathered anew carry an Input; the others already have a hash or need none.
    for (TReady& run : aReady)
        if (run.Input) run.CurrentSha256 = TCurrentInputs::Sha256Of(*run.Input);
}

void TStatusCheck::Keep(const QList<TReady>& aReady)
{
    std::lock_guard<std::mutex> lock(FKeptMutex);
    // Only runs gathered anew have a Stamp; runs that reused a kept stamp are not stored again.
    for (const TReady& run : aReady)
        if (!run.Stamp.isEmpty()) FNewlyKept.insert(run.RunID, {run.Stamp, run.CurrentSha256});
}

QHash<int, QString> TStatusCheck::Compare(const QList<TReady>& aReady, TFileHashes& aHashes)
{
    QHash<int, QString> statuses;
    for (const TReady& run : aReady) {
        bool outdated = false;
        if (run.Compare) {
            // The input hash must match, then each recorded file's current hash; the first
            // mismatch stops the loop.
            outdated = run.CurrentSha256 != run.Record.InputSha256;
            // a missing or unreadable file hashes empty
            for (int i = 0; !outdated && i < run.Record.Files.size(); ++i)
                outdated = aHashes.Sha256(run.Record.Files.at(i).Path) != run.Record.Files.at(i).Sha256;
        }
        statuses.insert(run.RunID, outdated ? TRunStatuses::OutdatedText() : run.Status);
    }
    return statuses;
}

void TStatusCheck::SaveStamps()
{
    {
        std::lock_guard<std::mutex> lock(FKeptMutex);
        // With nothing new, or the run folder gone, the file is left as it is.
        if (FNewlyKept.isEmpty() || !QFileInfo(FRunDir).isDir()) return;
        for (auto it = FNewlyKept.cbegin(); it != FNewlyKept.cend(); ++it) FKept.insert(it.key(), *it);
        FNewlyKept.clear();
    }
    // The whole file is rewritten from FKept merged with the new stamps, so entries of other runs
    // stay.
    QByteArray text = kStampsHeader + '\n';
    for (auto it = FKept.cbegin(); it != FKept.cend(); ++it)
        text += QByteArray::number(it.key()) + ' ' + it->Stamp.toHex() + ' ' + it->Sha256.toLatin1() + '\n';
    try {
        // Written atomically, so a reader never finds half a file.
        WriteFileAtomically(StampsFile(FRunDir), text, false);
    } catch (const Exception&) {
        // a folder that cannot be written costs the next check its time, nothing else
        return;
    }
}
