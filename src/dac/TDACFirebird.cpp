/*
 * Serves the driver interface over the Firebird client's C API, and adds helpers that prepare the
 * client environment, check a database file's header, create a database from a list of statements
 * and split a script into statements. A connection holds the attachment, a read-only
 * read-committed transaction started at Open for preparing and for plain selects, and the write
 * transaction of StartTransaction. Outside StartTransaction, a statement that writes runs in a
 * write transaction of its own: Execute and one-row statements commit it at once, and a SELECT ...
 * FOR UPDATE commits it on Close. Queries register with their connection, so that Commit and
 * Rollback can close the cursors of the ending transaction and Close can free every statement
 * before detaching.
 */
#include "TDACFirebird.h"

#include "AnsiText.h"
#include "DelphiFormat.h"
#include "TDACDriver.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <ibase.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#ifdef Q_OS_UNIX
#include <clocale>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_UNIX
#include <langinfo.h>
#endif
#endif
#include <set>
#include <vector>

namespace {

// A text as the database stores it: a letter Windows-1252 has no byte for is refused, never
// stored as "?" (a path written back would name another folder).
QByteArray StorableText(const QString& aText)
{
    // FirstNonAnsiCharacter answers the position of the first character without a Windows-1252
    // byte, or a negative number; the message then quotes that character, taking two UTF-16 units
    // for a surrogate pair.
    const qsizetype at = FirstNonAnsiCharacter(aText);
    if (at >= 0)
        throw EDatabaseError(Format("\"%s\" cannot be stored: the database keeps its texts in Windows-1252, which has no %s (\"%s\")",
                                    {aText, UnicodeName(aText, at), aText.mid(at, aText[at].isHighSurrogate() ? 2 : 1)}));
    return ToAnsi(aText);
}

// Read committed with record versions: a statement sees the latest committed
// row, and a writer waits for a row another transaction holds instead of failing.
const char kWriteTPB[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};
// Read-only read committed transactions are pre-committed by the engine, so
// one of them can stay open for the whole session without holding back cleanup.
const char kReadTPB[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};
// Sent as the character set of every attachment, so the 8-bit text made by ToAnsi and read by
// FromAnsi matches what the engine expects.
const char kConnectionCharSet[] = "WIN1252";
// Every prepare, describe, execute and fetch uses dialect 3.
const int kDialect = 3;
const int kDaysFrom1858To1899 = 15018;  // 1858-11-17 .. 1899-12-30
// Used as both the chunk size of WriteBlob and the buffer size of ReadBlob: 70000 bytes are
// written as 32768 + 32768 + 4464.
const int kBlobSegment = 32768;

QString StatusText(const ISC_STATUS* aStatus)
{
    QStringList lines;
    char buffer[1024];
    const ISC_STATUS* p = aStatus;
    while (fb_interpret(buffer, sizeof buffer, &p) > 0) lines << FromAnsi(buffer, static_cast<qsizetype>(std::strlen(buffer)));
    return lines.join(QLatin1Char('\n'));
}

[[noreturn]] void RaiseStatus(const ISC_STATUS* aStatus)
{
    // status[1] is the first error code of the vector and becomes ErrorCode; isc_sqlcode derives
    // the SQL code from the whole vector.
    throw EDatabaseError(StatusText(aStatus), aStatus[1], static_cast<int>(isc_sqlcode(aStatus)));
}

void Check(const ISC_STATUS* aStatus)
{
    // A vector reports an error only when its first element is 1 and its second is not 0.
    if (aStatus[0] == 1 && aStatus[1] != 0) RaiseStatus(aStatus);
}

void StartTrans(isc_db_handle& aDB, isc_tr_handle& aTrans, const char* aTPB, unsigned short aLength)
{
    ISC_STATUS_ARRAY status;
    isc_start_transaction(status, &aTrans, 1, &aDB, aLength, aTPB);
    Check(status);
}

void CommitTrans(isc_tr_handle& aTrans)
{
    ISC_STATUS_ARRAY status;
    isc_commit_transaction(status, &aTrans);
    Check(status);
}

// Used on error paths: the original error is the one worth reporting.
void RollbackQuietly(isc_tr_handle& aTrans)
{
    // Does nothing for a zero handle, so error paths may call it after a commit or rollback has
    // already ended the transaction; the handle is zeroed even when the rollback fails.
    if (!aTrans) return;
    ISC_STATUS_ARRAY status;
    isc_rollback_transaction(status, &aTrans);
    aTrans = 0;
}

QString QuotedLiteral(const QString& aText)
{
    QString s = aText;
    // Single quotes are doubled: O'Brien becomes 'O''Brien'.
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Owns one heap block holding an XSQLDA with room for n variables; it cannot be copied because it
// frees that block. Resize frees the old block, so every sqldata and sqlind binding made before
// must be set again.
class TXSQLDA {
public:
    TXSQLDA() { Resize(1); }
    ~TXSQLDA() { std::free(FData); }
    TXSQLDA(const TXSQLDA&) = delete;
    TXSQLDA& operator=(const TXSQLDA&) = delete;
    void Resize(int aCount)
    {
        std::free(FData);
        // At least one variable, so the engine has room to report in sqld how many it needs;
        // callers then grow to sqld and describe again.
        const int n = aCount < 1 ? 1 : aCount;
        // calloc zeroes every variable, so no stale pointers remain in the new block.
        FData = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
        FData->version = SQLDA_VERSION1;
        FData->sqln = static_cast<ISC_SHORT>(n);
    }
    XSQLDA* operator->() { return FData; }
    XSQLDA* Get() { return FData; }
    int Count() const { return FData->sqld; }
    XSQLVAR& Var(int i) { return FData->sqlvar[i]; }
    const XSQLVAR& Var(int i) const { return FData->sqlvar[i]; }

private:
    XSQLDA* FData = nullptr;
};

class TFbQuery;

class TFbConnection : public IDACConnection {
public:
    ~TFbConnection() override { Close(); }
    QString DriverName() const override { return QStringLiteral("Firebird"); }
    void Open(const TDACConnectParams& aParams) override;
    void Close() override;
    // Both handles are zero while closed; a nonzero FTrans is what makes InTransaction true.
    bool IsOpen() const override { return FDB != 0; }
    int ExecuteDirect(const QString& aSQL) override;
    std::unique_ptr<IDACQuery> CreateQuery() override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override { return FTrans != 0; }

    // These return references because the C API writes handles back, zeroing a transaction handle
    // when it ends.
    isc_db_handle& DB() { return FDB; }
    isc_tr_handle& Trans() { return FTrans; }
    isc_tr_handle& ReadTrans() { return FReadTrans; }
    void CheckOpen() const
    {
        if (!FDB) throw EDatabaseError(QStringLiteral("Firebird connection is not open"));
    }
    void Register(TFbQuery* aQuery) { FQueries.insert(aQuery); }
    void Unregister(TFbQuery* aQuery) { FQueries.erase(aQuery); }

private:
    void CloseQueriesOf(isc_tr_handle aTrans);
    isc_db_handle FDB = 0;
    isc_tr_handle FTrans = 0;
    isc_tr_handle FReadTrans = 0;
    // Not owned: each TFbQuery adds itself on construction and removes itself on destruction.
    std::set<TFbQuery*> FQueries;
};

class TFbQuery : public IDACQuery {
public:
    explicit TFbQuery(TFbConnection* aConnection) : FConnection(aConnection) { FConnection->Register(this); }
    ~TFbQuery() override
    {
        // After Detach, FConnection is null and the statement is already freed, so the destructor
        // does nothing.
        if (FConnection) {
            Close();
            Drop();
            FConnection->Unregister(this);
        }
    }
    void Prepare(const QString& aSQL) override;
    QString SQL() const override { return FSQL; }
    int ParamCount() const override { return static_cast<int>(FParams.size()); }
    void SetParam(int aIndex, const QVariant& aValue) override;
    int Execute() override;
    void Open() override;
    bool Next() override;
    bool Active() const override { return FActive; }
    void Close() override;
    int ColumnCount() const override { return static_cast<int>(FColumns.size()); }
    const TDACColumn& Column(int aIndex) const override;
    int ColumnIndex(const QString& aName) const override;
    QVariant Value(int aIndex) const override;

    // The transaction of the open cursor, or 0; Commit and Rollback compare it with the ending
    // transaction.
    isc_tr_handle Transaction() const { return FTransUsed; }
    // The connection goes away: free the statement while the handle is still valid.
    void Detach()
    {
        Close();
        Drop();
        FConnection = nullptr;
    }

private:
    TFbConnection& Conn() const
    {
        // This throws when the query was detached or its connection was closed, before any handle
        // is used.
        if (!FConnection) throw EDatabaseError(QStringLiteral("The query's connection was closed"));
        FConnection->CheckOpen();
        return *FConnection;
    }
    void Drop();
    void BindParams(isc_tr_handle& aTrans);
    int RowsAffected();
    void SetupOutput();
    QVariant Convert(int aIndex, const XSQLVAR& aVar) const;
    QByteArray ReadBlob(ISC_QUAD aId) const;
    ISC_QUAD WriteBlob(isc_tr_handle& aTrans, const QByteArray& aBytes);
    void CheckPrepared() const
    {
        if (!FStmt) throw EDatabaseError(QStringLiteral("No statement prepared"));
    }
    void CheckIndex(int aIndex, int aCount, const char* aWhat) const;

    TFbConnection* FConnection;
    isc_stmt_handle FStmt = 0;
    QString FSQL;
    // The isc_info_sql_stmt_type of the prepared statement, which chooses the path taken in
    // Execute and Open.
    int FStmtType = 0;
    TXSQLDA FIn;
    TXSQLDA FOut;
    std::vector<QVariant> FParams;
    // the parameter types the engine described: binding overwrites them in FIn
    std::vector<std::pair<ISC_SHORT, ISC_SHORT>> FInDescribed;
    std::vector<QByteArray> FInBuffers;
    std::vector<ISC_SHORT> FInNull;
    // These are 64-bit words, so every column buffer that sqldata points into is aligned to 8
    // bytes.
    std::vector<std::vector<uint64_t>> FOutBuffers;
    std::vector<ISC_SHORT> FOutNull;
    std::vector<TDACColumn> FColumns;
    // The converted row of a statement run without a cursor; it is filled during Open because its
    // transaction may already be committed when Value is called.
    std::vector<QVariant> FSingleRow;
    bool FActive = false;
    bool FCursorOpen = false;
    bool FHasRow = false;
    bool FSinglePending = false;
    bool FAtEnd = false;
    // A write transaction started by Open for SELECT ... FOR UPDATE outside StartTransaction;
    // Close commits it.
    isc_tr_handle FOwnTrans = 0;
    isc_tr_handle FTransUsed = 0;
};

// --- connection ---

void TFbConnection::Open(const TDACConnectParams& aParams)
{
    // Opening again first detaches the queries and ends the transactions of the earlier
    // attachment.
    Close();
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    // Each entry is a tag, one length byte and the value, which is why a value longer than 255
    // bytes is refused.
    auto add = [&dpb](char aTag, const QByteArray& aValue) {
        if (aValue.size() > 255) throw EDatabaseError(QStringLiteral("Connection parameter too long"));
        dpb.append(aTag);
        dpb.append(char(aValue.size()));
        dpb.append(aValue);
    };
    add(isc_dpb_user_name, aParams.UserName.toUtf8());
    add(isc_dpb_password, aParams.Password.toUtf8());
    add(isc_dpb_lc_ctype, QByteArray(kConnectionCharSet));
    // Host "server" with database "/data/x.fdb" gives "server:/data/x.fdb"; an empty host passes
    // the database path alone.
    const QString target = aParams.Host.trimmed().isEmpty() ? aParams.Database : aParams.Host.trimmed() + QLatin1Char(':') + aParams.Database;
    const QByteArray name = target.toLocal8Bit();
    ISC_STATUS_ARRAY status;
    isc_attach_database(status, 0, name.constData(), &FDB, static_cast<short>(dpb.size()), dpb.constData());
    if (status[0] == 1 && status[1]) {
        // The handle is zeroed before throwing, so IsOpen stays false after a failed attach.
        FDB = 0;
        RaiseStatus(status);
    }
    try {
        // If the read transaction cannot start, the attachment is detached again, so Open either
        // succeeds fully or leaves the connection closed.
        StartTrans(FDB, FReadTrans, kReadTPB, sizeof kReadTPB);
    } catch (...) {
        isc_detach_database(status, &FDB);
        FDB = 0;
        throw;
    }
}

void TFbConnection::Close()
{
    if (!FDB) return;
    while (!FQueries.empty()) (*FQueries.begin())->Detach(), FQueries.erase(FQueries.begin());
    RollbackQuietly(FTrans);
    ISC_STATUS_ARRAY status;
    // The read-only transaction is committed and the write transaction rolled back; errors on
    // these closing steps are not reported.
    if (FReadTrans) isc_commit_transaction(status, &FReadTrans);
    FReadTrans = 0;
    isc_detach_database(status, &FDB);
    FDB = 0;
}

std::unique_ptr<IDACQuery> TFbConnection::CreateQuery()
{
    CheckOpen();
    return std::make_unique<TFbQuery>(this);
}

int TFbConnection::ExecuteDirect(const QString& aSQL)
{
    // A select-type statement is opened and closed by Execute and answers 0; outside a transaction
    // the statement commits in its own transaction.
    TFbQuery query(this);
    query.Prepare(aSQL);
    return query.Execute();
}

void TFbConnection::StartTransaction()
{
    CheckOpen();
    if (FTrans) throw EDatabaseError(QStringLiteral("A transaction is already active"));
    StartTrans(FDB, FTrans, kWriteTPB, sizeof kWriteTPB);
}

void TFbConnection::CloseQueriesOf(isc_tr_handle aTrans)
{
    // Only cursors of the ending transaction are closed; queries reading through the long read
    // transaction stay open.
    for (TFbQuery* q : FQueries)
        if (q->Active() && q->Transaction() == aTrans) q->Close();
}

void TFbConnection::Commit()
{
    CheckOpen();
    if (!FTrans) throw EDatabaseError(QStringLiteral("No transaction is active"));
    CloseQueriesOf(FTrans);
    ISC_STATUS_ARRAY status;
    isc_commit_transaction(status, &FTrans);
    if (status[0] == 1 && status[1]) {
        // a failed commit leaves the transaction open: end it so the next one can start
        const EDatabaseError error(StatusText(status), status[1], static_cast<int>(isc_sqlcode(status)));
        RollbackQuietly(FTrans);
        throw error;
    }
    FTrans = 0;
}

void TFbConnection::Rollback()
{
    CheckOpen();
    if (!FTrans) throw EDatabaseError(QStringLiteral("No transaction is active"));
    CloseQueriesOf(FTrans);
    ISC_STATUS_ARRAY status;
    isc_rollback_transaction(status, &FTrans);
    // The handle is zeroed before Check, so after a failed rollback a new transaction can still be
    // started.
    FTrans = 0;
    Check(status);
}

// --- query ---

void TFbQuery::CheckIndex(int aIndex, int aCount, const char* aWhat) const
{
    if (aIndex < 0 || aIndex >= aCount)
        throw EDatabaseError(Format("%s index %d out of range [0 .. %d]", {aWhat, aIndex, aCount - 1}));
}

void TFbQuery::Drop()
{
    if (!FStmt) return;
    ISC_STATUS_ARRAY status;
    // DSQL_drop frees the statement handle itself; errors are ignored because this also runs on
    // error and cleanup paths.
    isc_dsql_free_statement(status, &FStmt, DSQL_drop);
    FStmt = 0;
}

void TFbQuery::Prepare(const QString& aSQL)
{
    // Conn runs first, so a closed connection throws before the previous statement is released.
    TFbConnection& c = Conn();
    Close();
    Drop();
    FSQL = aSQL;
    FColumns.clear();
    FParams.clear();
    ISC_STATUS_ARRAY status;
    isc_dsql_allocate_statement(status, &c.DB(), &FStmt);
    Check(status);
    const QByteArray text = ToAnsi(aSQL);
    // The length is passed as an unsigned short, so the converted text may hold at most 65535
    // bytes.
    if (text.size() > 65535) throw EDatabaseError(QStringLiteral("Statement too long"));
    // Preparing needs a transaction: the caller's write transaction when one is active, otherwise
    // the long read transaction.
    isc_tr_handle& trans = c.InTransaction() ? c.Trans() : c.ReadTrans();
    FOut.Resize(1);
    // FOut has room for one column; prepare writes the real column count into sqld, and
    // SetupOutput grows FOut and describes again when it needs more.
    isc_dsql_prepare(status, &trans, &FStmt, static_cast<unsigned short>(text.size()), text.constData(), kDialect, FOut.Get());
    if (status[0] == 1 && status[1]) {
        const EDatabaseError error(StatusText(status), status[1], static_cast<int>(isc_sqlcode(status)));
        Drop();
        throw error;
    }
    const char items[] = {isc_info_sql_stmt_type};
    char info[16];
    // The reply is an item byte, a 2-byte little-endian length, then the value of that length,
    // which is read as the statement type.
    isc_dsql_sql_info(status, &FStmt, sizeof items, items, sizeof info, info);
    Check(status);
    const short len = static_cast<short>(isc_vax_integer(info + 1, 2));
    FStmtType = static_cast<int>(isc_vax_integer(info + 3, len));
    SetupOutput();
    FIn.Resize(1);
    isc_dsql_describe_bind(status, &FStmt, kDialect, FIn.Get());
    Check(status);
    // Parameters are described the same way: first into one variable, and a second time once sqld
    // shows how many are needed.
    if (FIn->sqld > FIn->sqln) {
        FIn.Resize(FIn->sqld);
        isc_dsql_describe_bind(status, &FStmt, kDialect, FIn.Get());
        Check(status);
    }
    FParams.assign(static_cast<size_t>(FIn.Count()), QVariant());
    FInDescribed.clear();
    // The described types are kept aside because BindParams overwrites sqltype and sqlsubtype in
    // FIn with the types of the values it binds.
    for (int i = 0; i < FIn.Count(); ++i) FInDescribed.emplace_back(FIn.Var(i).sqltype, FIn.Var(i).sqlsubtype);
}

void TFbQuery::SetupOutput()
{
    ISC_STATUS_ARRAY status;
    if (FOut->sqld > FOut->sqln) {
        FOut.Resize(FOut->sqld);
        isc_dsql_describe(status, &FStmt, kDialect, FOut.Get());
        Check(status);
    }
    const int n = FOut.Count();
    FOutBuffers.assign(static_cast<size_t>(n), {});
    FOutNull.assign(static_cast<size_t>(n), 0);
    FColumns.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = FOut.Var(i);
        // The low bit of sqltype only marks a nullable column, so it is masked off before the type
        // is compared.
        const int type = v.sqltype & ~1;
        // A VARYING value carries a 2-byte length before its text: sqllen 10 needs 12 bytes, (12 +
        // 7) / 8 + 1 = 3 words, so 24 bytes are reserved.
        size_t bytes = static_cast<size_t>(v.sqllen) + (type == SQL_VARYING ? 2 : 0);
        FOutBuffers[i].assign((bytes + 7) / 8 + 1, 0);
        // sqldata and sqlind point into vectors that are not resized until the next SetupOutput,
        // so each fetch writes straight into them.
        v.sqldata = reinterpret_cast<ISC_SCHAR*>(FOutBuffers[i].data());
        v.sqlind = &FOutNull[i];
        TDACColumn& col = FColumns[i];
        col.Name = FromAnsi(v.aliasname, v.aliasname_length);
        col.Nullable = (v.sqltype & 1) != 0;
        // The engine gives the scale as a negative power of ten, so NUMERIC(9,2), with sqlscale
        // -2, gets Scale 2.
        col.Scale = -v.sqlscale;
        col.Size = v.sqllen;
        switch (type) {
        case SQL_TEXT: col.Type = TDACFieldType::FixedString; break;
        case SQL_VARYING: col.Type = TDACFieldType::String; break;
        case SQL_SHORT: col.Type = v.sqlscale < 0 ? TDACFieldType::Numeric : TDACFieldType::SmallInt; break;
        case SQL_LONG: col.Type = v.sqlscale < 0 ? TDACFieldType::Numeric : TDACFieldType::Integer; break;
        case SQL_INT64: col.Type = v.sqlscale < 0 ? TDACFieldType::Numeric : TDACFieldType::Int64; break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: col.Type = TDACFieldType::Float; break;
        case SQL_TIMESTAMP: col.Type = TDACFieldType::DateTime; break;
        case SQL_TYPE_DATE: col.Type = TDACFieldType::Date; break;
        case SQL_TYPE_TIME: col.Type = TDACFieldType::Time; break;
        case SQL_BOOLEAN: col.Type = TDACFieldType::Boolean; break;
        // A blob of subtype 1 holds text and becomes Memo; every other subtype becomes Blob.
        case SQL_BLOB: col.Type = v.sqlsubtype == 1 ? TDACFieldType::Memo : TDACFieldType::Blob; break;
        default: col.Type = TDACFieldType::Unknown; break;
        }
    }
}

void TFbQuery::SetParam(int aIndex, const QVariant& aValue)
{
    CheckPrepared();
    CheckIndex(aIndex, ParamCount(), "Parameter");
    FParams[static_cast<size_t>(aIndex)] = aValue;
}

ISC_QUAD TFbQuery::WriteBlob(isc_tr_handle& aTrans, const QByteArray& aBytes)
{
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    // The blob is created in the statement's own transaction, so it is committed or rolled back
    // together with the statement.
    isc_create_blob2(status, &Conn().DB(), &aTrans, &blob, &id, 0, nullptr);
    Check(status);
    // Empty bytes write no segment and yield an empty blob.
    for (qsizetype pos = 0; pos < aBytes.size(); pos += kBlobSegment) {
        const auto n = static_cast<unsigned short>(std::min<qsizetype>(kBlobSegment, aBytes.size() - pos));
        isc_put_segment(status, &blob, n, aBytes.constData() + pos);
        if (status[0] == 1 && status[1]) {
            ISC_STATUS_ARRAY ignored;
            // The half-written blob is cancelled before the put error is raised.
            isc_cancel_blob(ignored, &blob);
            RaiseStatus(status);
        }
    }
    isc_close_blob(status, &blob);
    Check(status);
    return id;
}

void TFbQuery::BindParams(isc_tr_handle& aTrans)
{
    const int n = FIn.Count();
    FInBuffers.assign(static_cast<size_t>(n), QByteArray());
    FInNull.assign(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = FIn.Var(i);
        const QVariant& value = FParams[static_cast<size_t>(i)];
        QByteArray& buf = FInBuffers[static_cast<size_t>(i)];
        const auto [describedType, describedSubType] = FInDescribed[static_cast<size_t>(i)];
        // Only blob and boolean columns use the described type; all other values are sent in a
        // type chosen from their Qt type, and the engine converts them to the column's type.
        const int target = describedType & ~1;
        v.sqlind = &FInNull[static_cast<size_t>(i)];
        auto put = [&](int aType, const void* aData, int aLength, int aSubType = 0) {
            // Setting the low bit marks the parameter nullable, so the engine reads sqlind for it.
            v.sqltype = static_cast<ISC_SHORT>(aType | 1);
            v.sqlscale = 0;
            v.sqlsubtype = static_cast<ISC_SHORT>(aSubType);
            v.sqllen = static_cast<ISC_SHORT>(aLength);
            // The buffer holds a copy of the value, and sqldata points into it until the next
            // BindParams replaces FInBuffers.
            buf = QByteArray(static_cast<const char*>(aData), aLength);
            v.sqldata = buf.data();
        };
        if (value.isNull() || !value.isValid()) {
            // NULL is sent as a nullable 64-bit zero with indicator -1, so the engine ignores the
            // value.
            FInNull[static_cast<size_t>(i)] = -1;
            const ISC_INT64 zero = 0;
            put(SQL_INT64, &zero, sizeof zero);
            continue;
        }
        if (target == SQL_BLOB) {
            // For a blob column, a QByteArray is written as it is, and any other value is written
            // as Windows-1252 text.
            const QByteArray bytes = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : StorableText(value.toString());
            const ISC_QUAD id = WriteBlob(aTrans, bytes);
            put(SQL_BLOB, &id, sizeof id, describedSubType);
            continue;
        }
        switch (value.typeId()) {
        case QMetaType::Bool: {
            // A BOOLEAN column takes one byte; any other target gets a small integer 1 or 0.
            if (target == SQL_BOOLEAN) {
                const char b = value.toBool() ? 1 : 0;
                put(SQL_BOOLEAN, &b, 1);
            } else {
                const ISC_SHORT s = value.toBool() ? 1 : 0;
                put(SQL_SHORT, &s, sizeof s);
            }
            break;
        }
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort: {
            // The listed integer types are all widened to 64 bits.
            const ISC_INT64 x = value.toLongLong();
            put(SQL_INT64, &x, sizeof x);
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = value.toDouble();
            put(SQL_DOUBLE, &d, sizeof d);
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            ISC_TIMESTAMP ts;
            // Dates count days from 1858-11-17, and times count tenths of a millisecond:
            // 1858-11-18 12:00 becomes day 1 and time 432000000.
            ts.timestamp_date = static_cast<ISC_DATE>(QDate(1858, 11, 17).daysTo(dt.date()));
            ts.timestamp_time = static_cast<ISC_TIME>(dt.time().msecsSinceStartOfDay()) * 10;
            put(SQL_TIMESTAMP, &ts, sizeof ts);
            break;
        }
        case QMetaType::QDate: {
            const ISC_DATE d = static_cast<ISC_DATE>(QDate(1858, 11, 17).daysTo(value.toDate()));
            put(SQL_TYPE_DATE, &d, sizeof d);
            break;
        }
        case QMetaType::QTime: {
            const ISC_TIME t = static_cast<ISC_TIME>(value.toTime().msecsSinceStartOfDay()) * 10;
            put(SQL_TYPE_TIME, &t, sizeof t);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            if (bytes.size() > 32765) throw EDatabaseError(Format("Parameter %d too long", {i}));
            // Subtype 1 is the same value Convert reads as bytes rather than text; a value longer
            // than 32765 bytes is refused.
            put(SQL_TEXT, bytes.constData(), static_cast<int>(bytes.size()), 1);
            break;
        }
        default: {
            // Any other type, QString included, is sent as its toString text, and a text with a
            // letter outside Windows-1252 throws.
            const QByteArray bytes = StorableText(value.toString());
            if (bytes.size() > 32765) throw EDatabaseError(Format("Parameter %d too long", {i}));
            put(SQL_TEXT, bytes.constData(), static_cast<int>(bytes.size()));
            break;
        }
        }
    }
}

int TFbQuery::RowsAffected()
{
    // The reply to isc_info_sql_records is that item, a 2-byte length, then sub-items, each a tag,
    // a 2-byte length and a count, up to isc_info_end.
    const char items[] = {isc_info_sql_records};
    char info[64];
    ISC_STATUS_ARRAY status;
    isc_dsql_sql_info(status, &FStmt, sizeof items, items, sizeof info, info);
    Check(status);
    int rows = 0;
    if (info[0] != isc_info_sql_records) return 0;
    const char* p = info + 3;
    while (*p != isc_info_end) {
        const char item = *p++;
        const short len = static_cast<short>(isc_vax_integer(p, 2));
        p += 2;
        const ISC_LONG count = isc_vax_integer(p, len);
        p += len;
        // Only updated, deleted and inserted rows are added, so an UPDATE of 3 rows answers 3 and
        // a select count is ignored.
        if (item == isc_info_req_update_count || item == isc_info_req_delete_count || item == isc_info_req_insert_count)
            rows += static_cast<int>(count);
    }
    return rows;
}

int TFbQuery::Execute()
{
    CheckPrepared();
    TFbConnection& c = Conn();
    // A select is opened and closed at once, and no affected row count is given for it.
    if (FStmtType == isc_info_sql_stmt_select || FStmtType == isc_info_sql_stmt_select_for_upd) {
        Open();
        Close();
        return 0;
    }
    Close();
    isc_tr_handle own = 0;
    const bool autoCommit = !c.InTransaction();
    // DDL inside the session's long read transaction would be invisible to it; a
    // transaction of its own commits at once and everybody sees the new objects.
    if (autoCommit) StartTrans(c.DB(), own, kWriteTPB, sizeof kWriteTPB);
    isc_tr_handle& trans = autoCommit ? own : c.Trans();
    try {
        BindParams(trans);
        ISC_STATUS_ARRAY status;
        isc_dsql_execute2(status, &trans, &FStmt, kDialect, FIn.Get(),
                          FStmtType == isc_info_sql_stmt_exec_procedure && FOut.Count() > 0 ? FOut.Get() : nullptr);
        Check(status);
        const int rows = RowsAffected();
        // Rows are counted before the commit, while the statement's information is still there.
        if (autoCommit) CommitTrans(own);
        return rows;
    } catch (...) {
        // own is zero inside the caller's transaction, so an error leaves that transaction for the
        // caller to end.
        RollbackQuietly(own);
        throw;
    }
}

void TFbQuery::Open()
{
    CheckPrepared();
    TFbConnection& c = Conn();
    Close();
    ISC_STATUS_ARRAY status;
    if (FStmtType == isc_info_sql_stmt_select) {
        // Remembered so that Commit and Rollback close this cursor, and so that ReadBlob opens the
        // row's blobs in the same transaction.
        FTransUsed = c.InTransaction() ? c.Trans() : c.ReadTrans();
        isc_tr_handle& trans = c.InTransaction() ? c.Trans() : c.ReadTrans();
        BindParams(trans);
        isc_dsql_execute(status, &trans, &FStmt, kDialect, FIn.Get());
        Check(status);
        FCursorOpen = true;
        FActive = true;
        FAtEnd = false;
        return;
    }
    if (FStmtType == isc_info_sql_stmt_select_for_upd) {
        // Locking rows needs a write transaction; outside StartTransaction the query starts its
        // own, and Close commits it.
        if (!c.InTransaction()) StartTrans(c.DB(), FOwnTrans, kWriteTPB, sizeof kWriteTPB);
        isc_tr_handle& trans = c.InTransaction() ? c.Trans() : FOwnTrans;
        FTransUsed = trans;
        try {
            BindParams(trans);
            isc_dsql_execute(status, &trans, &FStmt, kDialect, FIn.Get());
            Check(status);
        } catch (...) {
            // On failure the query's own transaction is rolled back and zeroed, so Close will not
            // commit it.
            RollbackQuietly(FOwnTrans);
            throw;
        }
        FCursorOpen = true;
        FActive = true;
        FAtEnd = false;
        return;
    }
    // A statement with one result row (EXECUTE PROCEDURE, INSERT ... RETURNING):
    // run it, keep the row and commit at once when no transaction is active.
    isc_tr_handle own = 0;
    if (!c.InTransaction()) StartTrans(c.DB(), own, kWriteTPB, sizeof kWriteTPB);
    isc_tr_handle& trans = c.InTransaction() ? c.Trans() : own;
    try {
        BindParams(trans);
        isc_dsql_execute2(status, &trans, &FStmt, kDialect, FIn.Get(), FOut.Count() > 0 ? FOut.Get() : nullptr);
        Check(status);
        // Set before the conversion so that ReadBlob reads the row's blobs in the transaction that
        // is still open.
        FTransUsed = trans;
        FSingleRow.clear();
        for (int i = 0; i < FOut.Count(); ++i) FSingleRow.push_back(Convert(i, FOut.Var(i)));
        if (own) CommitTrans(own);
    } catch (...) {
        RollbackQuietly(own);
        throw;
    }
    // After the commit the row is already converted, so no transaction is recorded; Commit and
    // Rollback leave this query alone.
    FTransUsed = 0;
    // A statement without output columns is active, but its first Next answers false.
    FSinglePending = FOut.Count() > 0;
    FActive = true;
}

bool TFbQuery::Next()
{
    if (!FActive) throw EDatabaseError(QStringLiteral("Query is not open"));
    if (!FCursorOpen) {
        // A row kept by Open is handed out once; the second Next answers false.
        FHasRow = FSinglePending;
        FSinglePending = false;
        return FHasRow;
    }
    // The kept row of an earlier single-row run is dropped, so Value reads from the fetched
    // buffers.
    FSingleRow.clear();
    // Once the end is reached, no further fetch is issued.
    if (FAtEnd) return false;
    ISC_STATUS_ARRAY status;
    const ISC_STATUS rc = isc_dsql_fetch(status, &FStmt, kDialect, FOut.Get());
    // isc_dsql_fetch answers 100 when no row is left; this is checked before Check so the end is
    // not treated as an error.
    if (rc == 100) {
        FHasRow = false;
        FAtEnd = true;
        return false;
    }
    Check(status);
    FHasRow = true;
    return true;
}

void TFbQuery::Close()
{
    if (FCursorOpen && FStmt) {
        ISC_STATUS_ARRAY status;
        // DSQL_close ends only the cursor; the statement stays prepared for the next Open.
        isc_dsql_free_statement(status, &FStmt, DSQL_close);
    }
    FCursorOpen = false;
    FActive = false;
    FHasRow = false;
    FSinglePending = false;
    FTransUsed = 0;
    if (FOwnTrans) {
        ISC_STATUS_ARRAY status;
        isc_commit_transaction(status, &FOwnTrans);
        // A commit that fails is rolled back, and neither error is reported.
        if (status[0] == 1 && status[1]) RollbackQuietly(FOwnTrans);
        FOwnTrans = 0;
    }
}

const TDACColumn& TFbQuery::Column(int aIndex) const
{
    CheckIndex(aIndex, ColumnCount(), "Column");
    return FColumns[static_cast<size_t>(aIndex)];
}

int TFbQuery::ColumnIndex(const QString& aName) const
{
    for (size_t i = 0; i < FColumns.size(); ++i)
        if (FColumns[i].Name.compare(aName, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

QByteArray TFbQuery::ReadBlob(ISC_QUAD aId) const
{
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    // A copy of the handle is passed, because the API takes a pointer and the method is const.
    isc_tr_handle trans = FTransUsed;
    isc_open_blob2(status, &FConnection->DB(), &trans, &blob, &aId, 0, nullptr);
    Check(status);
    QByteArray result;
    char segment[kBlobSegment];
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS rc = isc_get_segment(status, &blob, &got, sizeof segment, segment);
        if (rc == isc_segstr_eof) break;
        // isc_segment means only part of a segment fit into the buffer; that part is appended and
        // the loop reads on.
        if (rc != 0 && rc != isc_segment) {
            ISC_STATUS_ARRAY ignored;
            isc_close_blob(ignored, &blob);
            RaiseStatus(status);
        }
        result.append(segment, got);
    }
    isc_close_blob(status, &blob);
    return result;
}

QVariant TFbQuery::Convert(int aIndex, const XSQLVAR& aVar) const
{
    // A nullable column with a negative indicator is NULL.
    if ((aVar.sqltype & 1) && *aVar.sqlind < 0) return QVariant();
    const char* d = aVar.sqldata;
    const auto scaled = [&aVar](ISC_INT64 aValue) -> QVariant {
        if (aVar.sqlscale >= 0) return QVariant(static_cast<qint64>(aValue));
        // A scaled integer becomes a double: 12345 with sqlscale -2 gives 123.45.
        return QVariant(static_cast<double>(aValue) / std::pow(10.0, -aVar.sqlscale));
    };
    switch (aVar.sqltype & ~1) {
    case SQL_TEXT:
        // Text of subtype 1 is binary and comes back as bytes, not as a decoded string.
        if (aVar.sqlsubtype == 1) return QByteArray(d, aVar.sqllen);
        return FromAnsi(d, aVar.sqllen);
    case SQL_VARYING: {
        ISC_SHORT len;
        std::memcpy(&len, d, sizeof len);
        if (aVar.sqlsubtype == 1) return QByteArray(d + 2, len);
        return FromAnsi(d + 2, len);
    }
    case SQL_SHORT: {
        ISC_SHORT x;
        std::memcpy(&x, d, sizeof x);
        return scaled(x);
    }
    case SQL_LONG: {
        ISC_LONG x;
        std::memcpy(&x, d, sizeof x);
        return scaled(x);
    }
    case SQL_INT64: {
        ISC_INT64 x;
        std::memcpy(&x, d, sizeof x);
        return scaled(x);
    }
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, d, sizeof x);
        return static_cast<double>(x);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x;
        std::memcpy(&x, d, sizeof x);
        return x;
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, d, sizeof ts);
        // The date and time parts are returned as a UTC QDateTime without any shift: day 0 at time
        // 0 gives 1858-11-17 00:00 UTC.
        return QDateTime(QDate(1858, 11, 17).addDays(ts.timestamp_date),
                         QTime::fromMSecsSinceStartOfDay(static_cast<int>(ts.timestamp_time / 10)), Qt::UTC);
    }
    case SQL_TYPE_DATE: {
        ISC_DATE x;
        std::memcpy(&x, d, sizeof x);
        return QDate(1858, 11, 17).addDays(x);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME x;
        std::memcpy(&x, d, sizeof x);
        return QTime::fromMSecsSinceStartOfDay(static_cast<int>(x / 10));
    }
    case SQL_BOOLEAN: return *d != 0;
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, d, sizeof id);
        const QByteArray bytes = ReadBlob(id);
        // Text blobs are decoded from Windows-1252; all other blobs stay bytes.
        if (aVar.sqlsubtype == 1) return FromAnsi(bytes);
        return bytes;
    }
    case SQL_NULL: return QVariant();
    default: throw EDatabaseError(Format("Column %d has an unsupported type %d", {aIndex, aVar.sqltype & ~1}));
    }
}

QVariant TFbQuery::Value(int aIndex) const
{
    CheckIndex(aIndex, ColumnCount(), "Column");
    if (!FHasRow) throw EDatabaseError(QStringLiteral("No current row"));
    // FSingleRow is filled only for statements run without a cursor.
    if (!FSingleRow.empty()) return FSingleRow[static_cast<size_t>(aIndex)];
    // Cursor values are converted on every call, so reading a blob column twice reads the blob
    // twice.
    return Convert(aIndex, FOut.Var(aIndex));
}

void SaveEnv(const char* aName, QString& aValue, bool& aExisted)
{
    // Whether the variable was set is kept apart from its value, so the destructor can unset a
    // variable that did not exist before.
    aExisted = qEnvironmentVariableIsSet(aName);
    aValue = qEnvironmentVariable(aName);
}

}  // namespace

std::unique_ptr<IDACConnection> CreateFirebirdConnection()
{
    // The connection starts closed; Open attaches it.
    return std::make_unique<TFbConnection>();
}

// --- client folder ---

QString TFirebirdClientScope::LockFolder()
{
#ifdef Q_OS_UNIX
    // One folder per user: the engine's lock files of one user are no business
    // of another, and a shared folder belongs to whoever made it first. Not
    // taken from the session's runtime folder or TMPDIR: two programs with
    // different ones would each think they had the database to themselves.
    return QStringLiteral("/tmp/kavelo-firebird-%1").arg(::getuid());
#else
    // the temporary folder is the user's own
    return QDir(QDir::tempPath()).filePath(QStringLiteral("kavelo-firebird-lock"));
#endif
}

namespace {
// The engine reads file names in the character set of the process's locale
// and refuses a name it cannot convert from it: in the C locale (LC_ALL=C, a
// service, a cron job) every path with a letter beyond ASCII. Our names are
// UTF-8, as Qt writes them, so the locale's character set is made to say so.
void UseUtf8FileNames()
{
#ifdef Q_OS_UNIX
    const char* codeset = nl_langinfo(CODESET);
    // When the locale already names UTF-8, nothing changes.
    if (codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0)) return;
    // The first locale that setlocale accepts for LC_CTYPE is used; if none is accepted, the
    // locale stays as it was. The change is made for the whole process and is not undone by the
    // scope.
    for (const char* locale : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
        if (std::setlocale(LC_CTYPE, locale)) return;
#endif
}

// The lock folder exists, is a folder of this user (no link to somewhere
// else) and only this user may use it.
void EnsureLockFolder(const QString& aFolder)
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(aFolder);
    // An existing folder is accepted here and checked next; the umask can only narrow the 0700
    // mode.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        throw Exception(Format("The lock folder \"%s\" of the database engine cannot be made (SystemText=\"%s\")",
                               {aFolder, QString::fromLocal8Bit(std::strerror(errno))}));
    struct stat info {};
    // lstat does not follow a link, so a link fails S_ISDIR even when it points to a folder.
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        throw Exception(Format("The lock folder \"%s\" of the database engine is not a folder of this user", {aFolder}));
    // Any group or other rights on the folder are taken away.
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        throw Exception(Format("The lock folder \"%s\" of the database engine cannot be kept to this user (SystemText=\"%s\")",
                               {aFolder, QString::fromLocal8Bit(std::strerror(errno))}));
#else
    QDir().mkpath(aFolder);
#endif
}
}  // namespace

TFirebirdClientScope::TFirebirdClientScope(const QString& aClientDir, const QString& aLockFolder)
{
    const QString dir = aClientDir.trimmed();
    // With no client folder given, the scope stays inactive and changes nothing.
    if (dir.isEmpty()) return;
    const QString required = QDir(dir).filePath(QString::fromLatin1(FirebirdClientFile));
    if (!QFileInfo::exists(required)) throw Exception(Format("File \"%s\" does not exist", {required}));
    const QString lockDir = aLockFolder.isEmpty() ? LockFolder() : aLockFolder;
    EnsureLockFolder(lockDir);
    UseUtf8FileNames();
    const char* names[2] = {"FIREBIRD", "FIREBIRD_LOCK"};
    // The absolute path is taken because the current folder changes next.
    const QString values[2] = {QDir(dir).absolutePath(), lockDir};
    FOldCurrentDir = QDir::currentPath();
    for (int i = 0; i < 2; ++i) {
        FSaved[i].Name = QString::fromLatin1(names[i]);
        SaveEnv(names[i], FSaved[i].Value, FSaved[i].Existed);
    }
    // FActive is set before the environment changes, so the destructor restores them.
    FActive = true;
    for (int i = 0; i < 2; ++i) qputenv(names[i], values[i].toLocal8Bit());
    QDir::setCurrent(dir);
}

TFirebirdClientScope::~TFirebirdClientScope()
{
    if (!FActive) return;
    // The current folder is restored first, then each saved variable is set back or unset.
    QDir::setCurrent(FOldCurrentDir);
    for (const TSaved& s : FSaved) {
        const QByteArray name = s.Name.toLatin1();
        if (s.Existed)
            qputenv(name.constData(), s.Value.toLocal8Bit());
        else
            qunsetenv(name.constData());
    }
}

// --- the file before the engine sees it ---

void CheckFirebirdFileHeader(const QString& aPath)
{
    const auto damaged = [&aPath](const QString& aWhat) {
        // the engine's number for a file of a bad format: the file cannot be used
        return EDatabaseError(Format("The database file \"%s\" is damaged: %s", {aPath, aWhat}), 335544323L);
    };
    QFile file(aPath);
    // what cannot be read is the engine's to tell (rights, a folder)
    if (!file.open(QIODevice::ReadOnly)) return;
    // Only the first 20 of the 64 bytes read are examined.
    const QByteArray header = file.read(64);
    const qint64 size = file.size();
    // the header page: its type, then (after the common page header of 16 bytes)
    // the page size and the on-disk structure's version, both little-endian
    if (header.size() < 20) throw damaged(QStringLiteral("it is too short to hold a header page"));
    // The two bytes are read little-endian: 0x00 followed by 0x20 gives 8192.
    const auto word = [&header](int aAt) {
        return static_cast<unsigned>(quint8(header[aAt])) | (static_cast<unsigned>(quint8(header[aAt + 1])) << 8);
    };
    if (header[0] != 1) throw damaged(QStringLiteral("its first page is no header page"));
    const unsigned pageSize = word(16);
    if (pageSize != 1024 && pageSize != 2048 && pageSize != 4096 && pageSize != 8192 && pageSize != 16384 && pageSize != 32768)
        throw damaged(Format("its page size %d is none of 1024, 2048, 4096, 8192, 16384 or 32768", {static_cast<int>(pageSize)}));
    if ((word(18) & 0x8000u) == 0) throw damaged(QStringLiteral("its header names no Firebird on-disk structure"));
    // With pages of 8192 bytes, a file of 16384 bytes passes and one of 10000 bytes is refused.
    if (size < qint64(pageSize) || size % pageSize != 0)
        throw damaged(Format("its length of %d bytes is no whole number of pages of %d bytes", {size, static_cast<int>(pageSize)}));
}

// --- creation ---

void CreateFirebirdDatabase(const QString& aPath, const QString& aClientDir, const TFirebirdCreateOptions& aOptions,
                            const QStringList& aStatements)
{
    // The path is made absolute before the existence check and before it goes into CREATE
    // DATABASE.
    const QString path = QFileInfo(aPath).absoluteFilePath();
    if (aPath.trimmed().isEmpty()) throw Exception(QStringLiteral("CreateFirebirdDatabase: Path is empty"));
    if (QFileInfo::exists(path)) throw Exception(Format("File \"%s\" already exists", {path}));
    if (aOptions.PageSize != 4096 && aOptions.PageSize != 8192 && aOptions.PageSize != 16384)
        throw Exception(Format("CreateFirebirdDatabase: Page size %d is not one of 4096, 8192, 16384", {aOptions.PageSize}));
    // The scope lives until the function returns, so its environment and current folder hold for
    // every attach below.
    TFirebirdClientScope scope(aClientDir);
    const QString create = Format("CREATE DATABASE %s USER %s PASSWORD %s PAGE_SIZE %d DEFAULT CHARACTER SET WIN1252",
                                  {QuotedLiteral(path), QuotedLiteral(aOptions.UserName), QuotedLiteral(aOptions.Password),
                                   aOptions.PageSize});
    const QByteArray sql = create.toLocal8Bit();
    isc_db_handle db = 0;
    isc_tr_handle trans = 0;
    ISC_STATUS_ARRAY status;
    // With zero handles, the statement creates the database and leaves db attached to it, so it is
    // detached next.
    isc_dsql_execute_immediate(status, &db, &trans, 0, sql.constData(), kDialect, nullptr);
    if (status[0] == 1 && status[1])
        throw EDatabaseError(MessageWithSQL(StatusText(status), create), status[1], static_cast<int>(isc_sqlcode(status)));
    isc_detach_database(status, &db);
    // Reattach with the connection character set so the statements' 8-bit text
    // arrives as WIN1252. The statements run without disk syncs (a failure
    // drops the file anyway); forced writes are switched on at the end when asked.
    const QByteArray user = aOptions.UserName.toUtf8(), password = aOptions.Password.toUtf8();
    const auto attachParameters = [&](bool aForcedWrites) {
        QByteArray dpb;
        dpb.append(char(isc_dpb_version1));
        dpb.append(char(isc_dpb_user_name)).append(char(user.size())).append(user);
        dpb.append(char(isc_dpb_password)).append(char(password.size())).append(password);
        // sizeof minus one leaves out the character set's terminating NUL.
        dpb.append(char(isc_dpb_lc_ctype)).append(char(sizeof kConnectionCharSet - 1)).append(kConnectionCharSet);
        dpb.append(char(isc_dpb_force_write)).append(char(1)).append(char(aForcedWrites ? 1 : 0));
        return dpb;
    };
    const QByteArray name = path.toLocal8Bit();
    const QByteArray dpb = attachParameters(false);
    isc_attach_database(status, 0, name.constData(), &db, static_cast<short>(dpb.size()), dpb.constData());
    if (status[0] == 1 && status[1]) RaiseStatus(status);
    try {
        for (const QString& statement : aStatements) {
            const QByteArray text = ToAnsi(statement);
            // Each statement runs in its own transaction, which is committed after it.
            StartTrans(db, trans, kWriteTPB, sizeof kWriteTPB);
            isc_dsql_execute_immediate(status, &db, &trans, static_cast<unsigned short>(text.size()), text.constData(), kDialect,
                                       nullptr);
            if (status[0] == 1 && status[1]) {
                const EDatabaseError error(MessageWithSQL(StatusText(status), statement), status[1],
                                           static_cast<int>(isc_sqlcode(status)));
                RollbackQuietly(trans);
                throw error;
            }
            // a script's own COMMIT has ended the transaction already
            if (trans) CommitTrans(trans);
        }
    } catch (...) {
        RollbackQuietly(trans);
        // a half-built database is worse than none
        isc_drop_database(status, &db);
        if (db) isc_detach_database(status, &db);
        throw;
    }
    isc_detach_database(status, &db);
    // Forced writes are switched on by attaching once more with the flag set.
    if (aOptions.ForcedWrites) {
        const QByteArray synced = attachParameters(true);
        isc_attach_database(status, 0, name.constData(), &db, static_cast<short>(synced.size()), synced.constData());
        if (status[0] == 1 && status[1]) RaiseStatus(status);
        isc_detach_database(status, &db);
    }
}

QStringList SplitSQLScript(const QString& aScript)
{
    // The script is cut at semicolons outside quotes and comments; comments stay in the text of a
    // piece, but a piece holding only comments and blanks is dropped. "a; -- x\n; 'b;c'" gives "a"
    // and "'b;c'".
    QStringList result;
    QString current;
    bool hasCode = false;  // a piece of comments only is no statement
    enum { Plain, Single, Double, Line, Block } state = Plain;
    const auto flush = [&] {
        if (hasCode) result << current.trimmed();
        current.clear();
        hasCode = false;
    };
    for (qsizetype i = 0; i < aScript.size(); ++i) {
        const QChar ch = aScript[i];
        // At the end of the script, next is a null QChar, so no two-character marker can match.
        const QChar next = i + 1 < aScript.size() ? aScript[i + 1] : QChar();
        switch (state) {
        case Plain:
            if (ch == QLatin1Char(';')) {
                flush();
                continue;
            }
            // The first '-' of a line comment is still appended and does not count as code.
            if (ch == QLatin1Char('-') && next == QLatin1Char('-')) state = Line;
            else if (ch == QLatin1Char('/') && next == QLatin1Char('*')) {
                current += ch;
                current += next;
                ++i;
                state = Block;
                continue;
            } else {
                if (ch == QLatin1Char('\'')) state = Single;
                else if (ch == QLatin1Char('"')) state = Double;
                if (!ch.isSpace()) hasCode = true;
            }
            break;
        case Single:
            // A doubled quote ends the quoted text and opens it again at once, so 'it''s' is kept
            // whole.
            if (ch == QLatin1Char('\'')) state = Plain;
            break;
        case Double:
            if (ch == QLatin1Char('"')) state = Plain;
            break;
        case Line:
            if (ch == QLatin1Char('\n')) state = Plain;
            break;
        case Block:
            if (ch == QLatin1Char('*') && next == QLatin1Char('/')) {
                current += ch;
                current += next;
                ++i;
                state = Plain;
                continue;
            }
            break;
        }
        current += ch;
    }
    // A line comment may run to the end of the script; open quotes or an open block comment throw.
    if (state == Single || state == Double || state == Block)
        throw Exception(QStringLiteral("SplitSQLScript: Unterminated quoted text or comment in the script"));
    // A last statement without a semicolon is still returned.
    flush();
    return result;
}
