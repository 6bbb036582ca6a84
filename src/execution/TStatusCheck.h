#pragma once

#include "TExecuteOptions.h"
#include "TInputRecord.h"
#include "TRunInputFile.h"
#include "TRunInputGather.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class TdciRUNS;
class IDACQuery;

// Makes runs' input files in memory as a calculation would write them now: one
// gathering (shared rows and the plug-in's answers read once) for all of them.
class TCurrentInputs {
public:
    explicit TCurrentInputs(const QString& aRunDir);

    // The option the run's results were calculated with (its record), else the user's.
    TOutputOption RecordedOption(qint64 aRunID) const;
    // The same of the number a record holds (-1: none).
    TOutputOption OptionOf(int aRecorded) const;
    // The run's input value now; raises what the gathering refuses.
    TRunInput Gather(int aRunID, TOutputOption aOption);
    // The run's input file now; raises what the writer refuses.
    TRunInputLines Lines(int aRunID, TOutputOption aOption, bool aRecordColumns = false);
    // The SHA-256 of the input file of a gathered value, empty when the writer refuses it
    // (no database: any thread).
    static QString Sha256Of(const TRunInput& aInput);

private:
    QString FRunDir;
    TOutputOption FUserOption;
    TRunInputGather FGather;
};

// The check of a project's runs for results of other inputs than they have now,
// cut into pieces so that the database's thread stays free between them, and
// incremental: what decides a run's input file (its rows, its detail rows, the
// shared rows it may refer to, the plug-in's checksum of its substance, the
// settings and program that write it) is kept as a stamp per run beside the
// SHA-256 of the input it gave, in the run folder; a run whose stamp did not
// change is not written again. Files are read and hashed off that thread.
//
// Order: ReadFiles (any thread), Step until false (the database's thread; each
// call one piece), TakeReady after each Step, Compare on any thread, SaveStamps
// at the end (any thread).
class TStatusCheck {
public:
    // A run whose status is known, or whose input file is known and waits for the comparison.
    struct TReady {
        int RunID = 0;
        // the stored status, or "Error" for results whose summary is gone
        QString Status;
        // Compare: its current input's SHA-256 against Record
        bool Compare = false;
        QString CurrentSha256;
        TInputRecord Record;
        // A run whose input was gathered anew: its file is made and hashed off the database's
        // thread (HashInputs), and its stamp kept with the hash (Keep).
        std::shared_ptr<const TRunInput> Input;
        QByteArray Stamp;
    };

    // aRunIDs empty: every run of the project. Reads the project row.
    TStatusCheck(int aProjectID, const QList<int>& aRunIDs);
    ~TStatusCheck();

    // The run folder's listing, the records of the results and the stamps kept.
    void ReadFiles();
    // The next piece of work on the database; false once every run is ready.
    bool Step();
    QList<TReady> TakeReady();
    // Makes and hashes the input files of the runs gathered anew (any thread: no database).
    static void HashInputs(QList<TReady>& aReady);
    // Keeps the stamps of the runs gathered anew with their hashes, for SaveStamps (any thread).
    void Keep(const QList<TReady>& aReady);
    // The statuses of aReady: "Outdated" for results of other inputs, else the status.
    static QHash<int, QString> Compare(const QList<TReady>& aReady, TFileHashes& aHashes);
    // Keeps the stamps for the next check (when any changed).
    void SaveStamps();
    // How many input files were written in memory.
    int Written() const { return FWritten; }

    // The whole check at once on the calling thread; aWritten: how many input files it wrote.
    static QHash<int, QString> AtOnce(int aProjectID, const QList<int>& aRunIDs, int* aWritten = nullptr);

    // The tables whose rows the stamps cover: what the writer may read.
    static QStringList InputTables();

    // The file in the run folder that keeps the stamps.
    static QString StampsFile(const QString& aRunDir);

private:
    struct TToWrite {
        int RunID;
        QByteArray Stamp;
        TInputRecord Record;
        QString Status;
    };
    struct TKept {
        QByteArray Stamp;
        QString Sha256;
    };
    void ReadShared();
    void ReadRuns();
    void WriteSome();
    QByteArray Environment() const;
    QString SubstanceChecksum(const QString& aGUID);

    int FProjectID;
    QSet<int> FWanted;
    QString FRunDir;
    QByteArray FProjectDigest;
    // filled by ReadFiles
    QSet<qint64> FRecorded, FSummarised;
    QHash<qint64, TInputRecord> FRecords;
    QHash<qint64, int> FOptions;
    QHash<qint64, TKept> FKept;
    // the stamps of runs gathered anew, kept from the worker
    std::mutex FKeptMutex;
    QHash<qint64, TKept> FNewlyKept;
    // shared tables read so far, and their digest once all are
    int FNextShared = 0;
    QByteArray FSharedDigests;
    QByteArray FShared;
    // runs: the id ranges still to read, as (first, last)
    QList<QPair<qint64, qint64>> FRanges;
    QList<TToWrite> FToWrite;
    int FNextToWrite = 0;
    QList<TReady> FReady;
    QHash<QString, QString> FChecksums;
    std::unique_ptr<TCurrentInputs> FInputs;
    int FWritten = 0;
};
