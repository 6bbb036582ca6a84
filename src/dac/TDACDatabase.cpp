/*
 * Connect chooses how to open the database by server type: Firebird embedded or remote, Oracle, or
 * ODBC and PostgreSQL through Qt SQL. Around that it may take a file lock, run the updater and
 * protect the local file, and Disconnect undoes each of these. Parameterised statements are lent
 * out of a shared cache of prepared queries, and TDACStatement hands them back when reset.
 * ExecuteDirect and transaction boundaries clear that cache when statements cannot survive them.
 * GetNewID hands out identifiers from one SYSTABLES counter row per table, creating the table and
 * row when needed and retrying its own transaction on update conflicts.
 */
#include "TDACDatabase.h"

#include "OutputTarget.h"

#include "DelphiFormat.h"
#include "SpecialEnvUtils.h"
#include "SpecialStrUtils.h"
#include "TDACFirebird.h"
#include "TFileLock.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>

#include <list>

namespace {
const char* const kClass = "TDACDatabase";
// This bounds table and field names and also sizes the VARCHAR columns of SYSTABLES, so both uses
// stay in step.
const int kMaxNameLength = 31;
// A conflicting identifier request only fails after the other one committed,
// so an immediate retry succeeds unless many processes compete at once.
const int kMaxNewIDAttempts = 100;
// At most this many idle statements are kept; beyond that, the least recently returned one is
// dropped.
const int kStatementCacheSize = 64;
const char* const kAccessPlaceholderPassword = "kavelo";
#ifdef Q_OS_WIN
const char* const kOracleClientFile = "oci.dll";
#else
const char* const kOracleClientFile = "libclntsh.so";
#endif

// Function-local statics give one pair of hooks that every database object shares, and they exist
// before any object uses them.
std::function<void()>& WaitCursorBegin()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void()>& WaitCursorEnd()
{
    static std::function<void()> hook;
    return hook;
}

class TWaitCursor {
public:
    // An empty hook is skipped, so without SetWaitCursorHooks the guard does nothing.
    TWaitCursor()
    {
        if (WaitCursorBegin()) WaitCursorBegin()();
    }
    ~TWaitCursor()
    {
        if (WaitCursorEnd()) WaitCursorEnd()();
    }
};

// Restores the current folder, also when an error passes through.
class TCurrentDirScope {
public:
    explicit TCurrentDirScope(const QString& aDir) : FOld(QDir::currentPath()) { QDir::setCurrent(aDir); }
    ~TCurrentDirScope() { QDir::setCurrent(FOld); }

private:
    QString FOld;
};

// For example, a table name of 32 characters is refused here before any SQL is built.
void CheckNameLength(const QString& aName, const char* aMethod, const char* aWhat)
{
    KAVELO_ASSERT(aName.size() >= 1 && aName.size() <= kMaxNameLength,
                  Format("%s.%s: %s \"%s\" must be 1 to %d characters long", {kClass, aMethod, aWhat, aName, kMaxNameLength}));
}

// Names that end up in SQL as identifiers, not as quoted values.
void CheckIdentifier(const QString& aName, const char* aMethod, const char* aWhat)
{
    // The pattern is anchored at both ends: a letter followed by letters, digits, '_' or '$'.
    // Names such as "MY TABLE" or ones holding a quote fail, because the name is pasted into SQL
    // unquoted.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!identifier.match(aName).hasMatch())
        throw Exception(Format("%s.%s: %s \"%s\" is not a valid SQL name", {kClass, aMethod, aWhat, aName}));
}

QString ConnectionName(const char* aPrefix)
{
    QString name;
    // The suffix, from 0 to 2147483646, is drawn again while Qt SQL already knows a connection of
    // that name, because those names must be unique within the process.
    do
        name = QString::fromLatin1(aPrefix) + QString::number(QRandomGenerator::global()->bounded(2147483647));
    while (QSqlDatabase::contains(name));
    return name;
}

void SetParams(IDACQuery& aQuery, const QVariantList& aParams)
{
    // a reused statement still holds the values of its last run: every one must be given
    if (aParams.size() != aQuery.ParamCount())
        throw EDatabaseError(Format("%d parameter values given for %d parameters", {static_cast<int>(aParams.size()), aQuery.ParamCount()}));
    for (int i = 0; i < aQuery.ParamCount(); ++i) aQuery.SetParam(i, aParams[i]);
}

bool IsDataStatement(const QString& aSQL)
{
    // The head is the first whitespace-separated word in upper case: "  select * from T" gives
    // SELECT. Any other head, such as CREATE or ALTER, makes ExecuteDirect clear the cache.
    const QString head = aSQL.trimmed().section(QRegularExpression(QStringLiteral("\\s")), 0, 0).toUpper();
    return head == QLatin1String("SELECT") || head == QLatin1String("INSERT") || head == QLatin1String("UPDATE") ||
           head == QLatin1String("DELETE") || head == QLatin1String("MERGE") ||
           head == QLatin1String("EXECUTE");
}
}  // namespace

// Prepared statements not in use, by SQL text, most recently used first. A
// statement in use is lent out and not here, so two users of one text (a
// record set read inside the loop of another) each get their own.
class TDACStatementCache {
public:
    // The generation counts Clears. A statement lent out before a Clear carries the old number,
    // and Give refuses it.
    quint64 Generation() const { return FGeneration; }
    int Count() const { return static_cast<int>(FIdle.size()); }
    void Clear()
    {
        FBySQL.clear();
        FIdle.clear();
        ++FGeneration;
    }
    // Take removes the statement from the cache, so asking for the same SQL again while it is lent
    // out prepares a new copy.
    std::unique_ptr<IDACQuery> Take(const QString& aSQL)
    {
        auto it = FBySQL.find(aSQL);
        if (it == FBySQL.end()) return nullptr;
        // The list iterator is copied before the hash entry is erased, because it is still needed
        // to find and erase the list node.
        const auto entry = it.value();
        FBySQL.erase(it);
        std::unique_ptr<IDACQuery> query = std::move(entry->Query);
        FIdle.erase(entry);
        return query;
    }
    void Give(std::unique_ptr<IDACQuery> aQuery, quint64 aGeneration)
    {
        // statements of an earlier connection or transaction are no longer valid
        if (aGeneration != FGeneration) return;
        try {
            // A statement that fails to close is dropped rather than cached in an unknown state.
            if (aQuery->Active()) aQuery->Close();
        } catch (const Exception&) {
            return;
        }
        const QString sql = aQuery->SQL();
        FIdle.push_front({sql, std::move(aQuery)});
        // The hash holds list iterators, which std::list keeps valid when other nodes are added or
        // removed.
        FBySQL.insert(sql, FIdle.begin());
        if (static_cast<int>(FIdle.size()) > kStatementCacheSize) {
            const auto oldest = std::prev(FIdle.end());
            // remove(key, value) deletes only the hash entry for this one node; other idle copies
            // of the same SQL stay findable.
            FBySQL.remove(oldest->SQL, oldest);
            FIdle.pop_back();
        }
    }

private:
    struct TEntry {
        QString SQL;
        std::unique_ptr<IDACQuery> Query;
    };
    std::list<TEntry> FIdle;
    QMultiHash<QString, std::list<TEntry>::iterator> FBySQL;
    quint64 FGeneration = 0;
};

// Moving empties the source's query pointer, so the statement can be handed back to the cache only
// once, by its new owner.
TDACStatement::TDACStatement(TDACStatement&& aOther) noexcept
    : FCache(std::move(aOther.FCache)), FGeneration(aOther.FGeneration), FQuery(std::move(aOther.FQuery))
{
}

TDACStatement& TDACStatement::operator=(TDACStatement&& aOther) noexcept
{
    if (this != &aOther) {
        // The query this statement already holds goes back to the cache before it is overwritten.
        Reset();
        FCache = std::move(aOther.FCache);
        FGeneration = aOther.FGeneration;
        FQuery = std::move(aOther.FQuery);
    }
    return *this;
}

void TDACStatement::Reset()
{
    if (!FQuery) return;
    // the database may be gone before a record set that still holds a statement
    if (const auto cache = FCache.lock()) cache->Give(std::move(FQuery), FGeneration);
    FQuery.reset();
}

void TDACStatement::Discard()
{
    // Discard drops the query without caching it; the error paths below use it after a failed
    // prepare, bind or run.
    FQuery.reset();
}

TDACDatabase::TDACDatabase() : FStatements(std::make_shared<TDACStatementCache>())
{
    // These defaults store booleans as text; FBoolSize follows the longer of the two, 3 for these
    // values.
    SetServerBoolTrue(QStringLiteral("YES"));
    SetServerBoolFalse(QStringLiteral("NO"));
}

TDACDatabase::~TDACDatabase()
{
    try {
        Disconnect();
    } catch (...) {
        // a destructor must not throw; the connection is gone either way
    }
}

void TDACDatabase::SetWaitCursorHooks(std::function<void()> aBegin, std::function<void()> aEnd)
{
    WaitCursorBegin() = std::move(aBegin);
    WaitCursorEnd() = std::move(aEnd);
}

// --- connection ---

bool TDACDatabase::Connected() const
{
    // A database type without a connection type counts as not connected, whatever connection
    // object remains.
    if (ConnectionTypeOf(FDBType) == ctNone) return false;
    return FConnection && FConnection->IsOpen();
}

IDACConnection& TDACDatabase::DBXDatabase() const
{
    // A DBX accessor on a database opened another way raises, just as a missing connection does.
    if (FConnectionType != ctDBX || !FConnection)
        throw Exception(Format("%s.%s : Unknown TDACConnectionType", {kClass, "GetDBXDatabase"}));
    return *FConnection;
}

IDACConnection& TDACDatabase::FDDatabase() const
{
    if (FConnectionType != ctFD || !FConnection)
        throw Exception(Format("%s.%s : Unknown TDACConnectionType", {kClass, "GetFDDatabase"}));
    return *FConnection;
}

IDACConnection& TDACDatabase::Connection() const
{
    CheckConnectStatus(true);
    return *FConnection;
}

void TDACDatabase::CheckConnectStatus(bool aConnectionRequired) const
{
    switch (ConnectionTypeOf(FDBType)) {
    case ctNone:
    case ctDBX:
    case ctFD: break;
    // Any connection type other than the three listed is refused before the connected state is
    // checked.
    default: throw Exception(Format("%s.%s : Unknown TDACConnectionType", {kClass, "CheckConnectStatus"}));
    }
    const bool connected = Connected();
    if (aConnectionRequired && !connected)
        throw Exception(Format("%s.%s: Database connection does not exist.", {kClass, "CheckConnectStatus"}));
    // The flag works both ways: true requires an open connection, and false requires that none is
    // open.
    if (!aConnectionRequired && connected)
        throw Exception(Format("%s.%s: Database connection already exists, disconnect first", {kClass, "CheckConnectStatus"}));
}

void TDACDatabase::CheckLogin(const char* aSetter) const
{
    // The file has to exist only for a local database; when a host is given the path belongs to
    // the server and is not checked here.
    KAVELO_ASSERT(QFileInfo::exists(FDBPath) || !FDBHost.trimmed().isEmpty(),
                  Format("%s.%s : File \"%s\" does not exist", {kClass, aSetter, FDBPath}));
    KAVELO_ASSERT(!FUserName.isEmpty(), Format("%s.%s : An empty %s will give problems when the user does not have admin rights",
                                               {kClass, aSetter, "UserName"}));
    KAVELO_ASSERT(!FPassword.isEmpty(), Format("%s.%s : An empty %s will give problems when the user does not have admin rights",
                                               {kClass, aSetter, "Password"}));
}

void TDACDatabase::ExpandAndCheckPath()
{
    // The path is trimmed, made absolute against the current folder and normalised, so that the
    // lock and the protect and unprotect calls all see one spelling of the file.
    FDBPath = QDir::cleanPath(QFileInfo(FDBPath.trimmed()).absoluteFilePath());
    if (!QFileInfo::exists(FDBPath)) throw Exception(Format("File \"%s\" does not exist", {FDBPath}));
}

void TDACDatabase::Connect(TDACServerDBType aDBType, const QString& aHost, const QString& aPath, const QString& aUserName,
                           const QString& aPassword, bool aForceUpdates, const QString& aClientDir)
{
    KAVELO_ASSERT(!aPath.trimmed().isEmpty(), Format("%s.%s: Path is empty", {kClass, "Connect"}));
    // Any previous connection is closed first, so Connect can be called again to switch databases.
    Disconnect();
    FDBHost = aHost;
    FDBPath = aPath;
    FUserName = aUserName;
    FPassword = aPassword;
    FClientDir = aClientDir.trimmed();
    TWaitCursor waitCursor;
    // Raw values outside 0..dtFDFirebirdEmbeddedLckFile are refused, and dtUnknown is refused
    // separately below.
    if (static_cast<int>(aDBType) < 0 || static_cast<int>(aDBType) > dtFDFirebirdEmbeddedLckFile)
        throw Exception(Format("%s.%s: Unknown DBType", {kClass, "Connect"}));
    if (aDBType == dtUnknown) throw Exception(Format("%s.%s: DBType=Unknown is illegal", {kClass, "Connect"}));
    // The type is stored before opening because ConnectFirebird and ConnectOracle read FDBType;
    // the catch block resets it if opening fails.
    FDBType = aDBType;
    FConnectionType = ConnectionTypeOf(aDBType);
    bool locked = false;
    try {
        switch (aDBType) {
        case dtDBXFirebirdEmbedded:
        case dtDBXFirebirdEmbeddedLckFile:
        case dtFDFirebirdEmbedded:
        case dtFDFirebirdEmbeddedLckFile:
            ExpandAndCheckPath();
            // locked records that this call took the lock, so the catch block releases only a lock
            // of its own.
            if (UsesLockFile(aDBType)) {
                TFileLock::GetSingleton().TryLock(FDBPath, Format("The database file \"%s\" is currently locked.", {FDBPath}));
                locked = true;
            }
            // The last argument only names the caller in CheckLogin's messages.
            ConnectFirebird(FClientDir, FConnectionType == ctFD ? "SetFDFirebirdEmbeddedDB" : "SetDBXFirebirdEmbeddedDB");
            break;
        case dtDBXInterBase:
            KAVELO_ASSERT(FClientDir.isEmpty(), Format("%s.%s: A client folder is not used for this DBType", {kClass, "Connect"}));
            // A remote path belongs to the server, so only a local path is expanded and checked.
            if (FDBHost.trimmed().isEmpty()) ExpandAndCheckPath();
            ConnectFirebird(QString(), "SetInterBase");
            break;
        case dtDBXOracle: ConnectOracle(FClientDir); break;
        case dtDBXOpenODBCMSAccess: {
            KAVELO_ASSERT(FClientDir.isEmpty(), Format("%s.%s: A client folder is not used for this DBType", {kClass, "Connect"}));
            ExpandAndCheckPath();
            FFormats = ServerFormatsOf(aDBType);
            TDACConnectParams p;
            // The driver takes the file through DBQ. The user name and password given to Connect
            // are not used for this type.
            p.Database = Format("DRIVER={Microsoft Access Driver (*.mdb, *.accdb)}; DBQ=%s", {FDBPath});
            p.UserName = QStringLiteral("user");
            p.Password = QString::fromLatin1(kAccessPlaceholderPassword);
            OpenQtSql(QStringLiteral("QODBC"), "OdbcConnection_", p);
            break;
        }
        case dtDBXPostgreSQL: {
            KAVELO_ASSERT(FClientDir.isEmpty(), Format("%s.%s: A client folder is not used for this DBType", {kClass, "Connect"}));
            FFormats = ServerFormatsOf(aDBType);
            TDACConnectParams p;
            p.Host = FDBHost;
            p.Database = FDBPath;
            p.UserName = FUserName;
            p.Password = FPassword;
            OpenQtSql(QStringLiteral("QPSQL"), "PostgreSQLConnection_", p);
            break;
        }
        case dtUnknown: break;
        }
    } catch (...) {
        // a lock kept after a failed open would refuse every later connect to this file
        FConnection.reset();
        if (locked && TFileLock::Created() && TFileLock::GetSingleton().LockedByThisApplication(FDBPath))
            TFileLock::GetSingleton().ReleaseLock(FDBPath);
        // Resetting both types makes Connected answer false after a failed open.
        FDBType = dtUnknown;
        FConnectionType = ctNone;
        throw;
    }
    // The updater receives the version read from SYSDBINFO, or -1 when it cannot be read. If it
    // refuses, the database is disconnected and the steps below are skipped.
    if (FDBUpdater && !FDBUpdater(*this, DBVersion(), aForceUpdates)) Disconnect();
    if (Connected()) {
        // Whether SYSTABLES exists is remembered, so GetNewID creates the table only when it is
        // missing.
        FSysTablesThere = SysTablesExist();
        // no report or export the user names may replace the open database
        if (FDBHost.trimmed().isEmpty()) ProtectFile(FDBPath);
    }
}

bool TDACDatabase::SysTablesExist()
{
    try {
        QVariant count;
        // Any Exception while counting means the table cannot be read, and it is taken to be
        // absent.
        SingleValueFetch(QStringLiteral("COUNT(*)"), QStringLiteral("SYSTABLES"), count);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

void TDACDatabase::ConnectFirebird(const QString& aClientDir, const char* aSetter)
{
    CheckLogin(aSetter);
    FFormats = ServerFormatsOf(FDBType);
    TDACConnectParams p;
    // Only InterBase passes a host; the embedded types open the file directly.
    p.Host = FDBType == dtDBXInterBase ? FDBHost.trimmed() : QString();
    p.Database = FDBPath;
    p.UserName = FUserName;
    p.Password = FPassword;
    auto connection = CreateFirebirdConnection();
    // When a wrapper is set, it receives the new connection and its result is used in its place.
    if (FConnectionWrapper) connection = FConnectionWrapper(std::move(connection));
    TFirebirdClientScope scope(aClientDir);
    try {
        // the engine aborts inside on some damaged headers: a local file is looked at first
        if (p.Host.isEmpty()) CheckFirebirdFileHeader(FDBPath);
        connection->Open(p);
    } catch (const Exception& e) {
        // The message names the client folder, or the current folder when none was given.
        const QString folder = aClientDir.isEmpty() ? QDir::currentPath() : aClientDir;
        throw EDatabaseError(Format("Cannot connect with database file \"%s.\"\rCheck directory \"%s\", and for network connections\r"
                                    "that RemoteFileOpenAbility in firebird.conf file is set to 1.\r(ErrorMessage = %s, ErrorClass = %s)",
                                    {FDBPath, folder, e.Message(), e.ClassName()}));
    }
    // FConnection is set only after a successful open, so a failure leaves the database
    // disconnected.
    FConnection = std::move(connection);
}

void TDACDatabase::ConnectOracle(const QString& aClientDir)
{
    FFormats = ServerFormatsOf(FDBType);
    // These settings make '.' the decimal separator and DD/MM/YYYY HH24:MI:SS the date form of the
    // session; they are run after the open, at the end of this method.
    FSessionSettings = QStringList{Format("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = %s", {QuotedStr(QStringLiteral(".,"))}),
                                   Format("ALTER SESSION SET NLS_DATE_FORMAT = %s", {QuotedStr(QStringLiteral("DD/MM/YYYY HH24:MI:SS"))})};
    TDACConnectParams p;
    p.Host = FDBHost;
    p.Database = FDBPath;
    p.UserName = FUserName;
    p.Password = FPassword;
    const QString folder = aClientDir.isEmpty() ? QDir::currentPath() : aClientDir;
    try {
        if (aClientDir.isEmpty()) {
            OpenQtSql(QStringLiteral("QOCI"), "OracleConnection_", p);
        } else {
            // With a client folder, its client library must exist. The folder is made current for
            // the open, and ORACLE_HOME is cleared afterwards whether the open succeeded or not.
            const QString required = QDir(aClientDir).filePath(QString::fromLatin1(kOracleClientFile));
            if (!QFileInfo::exists(required)) throw Exception(Format("File \"%s\" does not exist", {required}));
            TCurrentDirScope dirScope(aClientDir);
            try {
                OpenQtSql(QStringLiteral("QOCI"), "OracleConnection_", p);
            } catch (...) {
                ClearEnvVariable(QStringLiteral("ORACLE_HOME"));
                throw;
            }
            ClearEnvVariable(QStringLiteral("ORACLE_HOME"));
        }
    } catch (const EDatabaseError& e) {
        // Only database errors are rewrapped with the folder hint; the missing-library Exception
        // passes through unchanged.
        throw EDatabaseError(Format("Cannot connect with the database.\rCheck directory \"%s\".\r(ErrorMessage = %s, ErrorClass = %s)",
                                    {folder, e.Message(), e.ClassName()}));
    }
    ExecuteDirect(QStringLiteral("ALTER SESSION SET OPTIMIZER_MODE=ALL_ROWS"));
    for (const QString& statement : FSessionSettings) ExecuteDirect(statement);
}

void TDACDatabase::OpenQtSql(const QString& aDriver, const char* aPrefix, const TDACConnectParams& aParams)
{
    // Each connection gets its own unique Qt SQL name, so several databases can be open in one
    // process.
    auto connection = CreateQtSqlConnection(aDriver, ConnectionName(aPrefix));
    if (FConnectionWrapper) connection = FConnectionWrapper(std::move(connection));
    connection->Open(aParams);
    FConnection = std::move(connection);
}

void TDACDatabase::Disconnect()
{
    if (!Connected()) return;
    // The close event runs while the connection is still open, so handlers can still use it.
    if (FDBBeforeCloseEvent) FDBBeforeCloseEvent(*this);
    // Cached statements are dropped before the connection they were prepared on closes.
    ClearStatementCache();
    FConnection->Close();
    FConnection.reset();
    // An open transaction ends with the connection, so the nesting depth starts over.
    FTransactionDepth = 0;
    if (FDBHost.trimmed().isEmpty()) UnprotectFile(FDBPath);
    if (UsesLockFile(FDBType) && TFileLock::Created() && TFileLock::GetSingleton().LockedByThisApplication(FDBPath))
        TFileLock::GetSingleton().ReleaseLock(FDBPath);
    // The set of tables known to have a SYSTABLES row belongs to this connection, since another
    // database may lack those rows.
    FNewIDTables.clear();
}

int TDACDatabase::ExecuteDirect(const QString& aSQL)
{
    CheckConnectStatus(true);
    // prepared statements keep their tables in use; DDL must not meet them
    if (!IsDataStatement(aSQL)) ClearStatementCache();
    try {
        return FConnection->ExecuteDirect(aSQL);
    } catch (EDatabaseError& e) {
        // The message gains the SQL text, and the exception is rethrown with its original type.
        e.ReplaceMessage(MessageWithSQL(e.Message(), aSQL));
        throw;
    }
}

void TDACDatabase::SetServerBoolTrue(const QString& aText)
{
    FBoolTrue = aText.trimmed();
    // FBoolSize is the length of the longer text: "YES" and "NO" give 3.
    FBoolSize = static_cast<int>(std::max(FBoolTrue.size(), FBoolFalse.size()));
}

void TDACDatabase::SetServerBoolFalse(const QString& aText)
{
    FBoolFalse = aText.trimmed();
    FBoolSize = static_cast<int>(std::max(FBoolTrue.size(), FBoolFalse.size()));
}

// --- operations ---

void TDACDatabase::ClearStatementCache()
{
    // Clearing raises the generation, so statements lent out now are dropped when they come back
    // instead of being cached.
    FStatements->Clear();
}

int TDACDatabase::CachedStatementCount() const
{
    return FStatements->Count();
}

TDACStatement TDACDatabase::Statement(const QString& aSQL)
{
    CheckConnectStatus(true);
    TDACStatement statement;
    statement.FCache = FStatements;
    statement.FGeneration = FStatements->Generation();
    // An idle prepared copy is reused when there is one; otherwise a new query is prepared on the
    // current connection.
    statement.FQuery = FStatements->Take(aSQL);
    if (!statement.FQuery) {
        // a statement that failed to prepare is dropped here, never cached
        std::unique_ptr<IDACQuery> query = FConnection->CreateQuery();
        query->Prepare(aSQL);
        statement.FQuery = std::move(query);
    }
    // The generation was captured when the statement was lent, so a Clear before it comes back
    // makes Give drop it.
    return statement;
}

int TDACDatabase::Execute(const QString& aSQL, const QVariantList& aParams)
{
    CheckConnectStatus(true);
    TDACStatement statement;
    try {
        statement = Statement(aSQL);
        SetParams(*statement, aParams);
        return statement->Execute();
    } catch (EDatabaseError& e) {
        // A failed statement is discarded rather than returned, so the next use of this SQL
        // prepares a fresh one.
        statement.Discard();
        e.ReplaceMessage(MessageWithSQL(e.Message(), aSQL, aParams));
        throw;
    }
}

int TDACDatabase::DBVersion()
{
    try {
        QVariant value;
        SingleValueFetch(QStringLiteral("DBVERSION"), QStringLiteral("SYSDBINFO"), value);
        bool ok = false;
        const int version = value.toInt(&ok);
        // A missing table or row, or a NULL or non-numeric DBVERSION, all give -1.
        return ok ? version : -1;
    } catch (...) {
        return -1;
    }
}

void TDACDatabase::SingleValueFetch(const QString& aFetchField, const QString& aTable, QVariant& aValue, const QString& aWhereClause)
{
    SingleValueFetch(aFetchField, aTable, aValue, aWhereClause, {});
}

void TDACDatabase::SingleValueFetch(const QString& aFetchField, const QString& aTable, QVariant& aValue, const QString& aWhereClause,
                                    const QVariantList& aParams)
{
    CheckConnectStatus(true);
    // For example, "COUNT(*)", "SYSTABLES" and "TABLENAME=?" build "SELECT COUNT(*) AS MVALUE FROM
    // SYSTABLES WHERE TABLENAME=?".
    QString sql = Format("SELECT %s AS MVALUE FROM %s", {aFetchField, aTable});
    if (!aWhereClause.trimmed().isEmpty()) sql = Format("%s WHERE %s", {sql, aWhereClause});
    bool found = false;
    TDACStatement query;
    try {
        query = Statement(sql);
        SetParams(*query, aParams);
        query->Open();
        found = query->Next();
        // Only the first row is read; any further rows are ignored.
        if (found) aValue = query->Value(0);
        query->Close();
    } catch (EDatabaseError& e) {
        query.Discard();
        e.ReplaceMessage(MessageWithSQL(e.Message(), sql, aParams));
        throw;
    }
    // A row holding NULL counts as found; only an empty result raises.
    if (!found) throw Exception(Format("%s.%s: Empty recordset for query \"%s\".", {kClass, "SingleValueFetch", sql}));
}

qint64 TDACDatabase::GetNewID(const QString& aTableName, const QString& aIDFieldName)
{
    return GetNewID(aTableName, aIDFieldName, 1, false);
}

void TDACDatabase::RollbackQuietly()
{
    try {
        Rollback();
    } catch (const Exception&) {
        // the error that made us roll back is the one to report
    }
}

qint64 TDACDatabase::GetNewID(const QString& aTableName, const QString& aIDFieldName, int aIncrement, bool aResetFirst)
{
    CheckConnectStatus(true);
    CheckNameLength(aTableName, "GetNewID", "Table name");
    CheckNameLength(aIDFieldName, "GetNewID", "ID field name");
    KAVELO_ASSERT(aIncrement >= 1, Format("%s.%s: Increment %d is below 1", {kClass, "GetNewID", aIncrement}));
    // Names are stored in upper case, so "Orders" and "ORDERS" share one counter row.
    const QString name = aTableName.trimmed().toUpper();
    const QString quotedName = QuotedStr(name);
    const QString where = QStringLiteral("TABLENAME=?");
    const QVariantList key{name};
    if (!FSysTablesThere) {
        // Firebird kinds get a 64-bit counter; the other servers get INTEGER.
        const char* idType = IsFirebirdKind(FDBType) ? "BIGINT" : "INTEGER";
        try {
            ExecuteDirect(Format("CREATE TABLE %s (%s VARCHAR(%d) NOT NULL, %s %s, %s VARCHAR(%d))",
                                 {"SYSTABLES", "TABLENAME", kMaxNameLength, "HIGHESTID", idType, "TABLEID", kMaxNameLength}));
        } catch (const EDatabaseError&) {
            // another connection may have created it since this one connected
            if (!SysTablesExist()) throw;
            FSysTablesThere = true;
        }
        // Only the connection that created the table adds the primary key.
        if (!FSysTablesThere)
            ExecuteDirect(Format("ALTER TABLE %s ADD CONSTRAINT %s_PK PRIMARY KEY (%s)", {"SYSTABLES", "SYSTABLES", "TABLENAME"}));
        FSysTablesThere = true;
    }
    // A new row starts at -1, so with an increment of 1 the first identifier handed out is 0.
    const QString insertRow = Format("INSERT INTO %s (%s, %s, %s) VALUES(%s, %d, %s)", {"SYSTABLES", "TABLENAME", "HIGHESTID", "TABLEID",
                                                                                       quotedName, -1, QuotedStr(aIDFieldName.trimmed().toUpper())});
    // The row check runs once per table per connection; later calls go straight to the update.
    if (!FNewIDTables.contains(name)) {
        QVariant count;
        SingleValueFetch(QStringLiteral("COUNT(*)"), QStringLiteral("SYSTABLES"), count, where, key);
        if (count.toLongLong() == 0) {
            try {
                ExecuteDirect(insertRow);
            } catch (const EDatabaseError&) {
                // another connection may have inserted the row in the meantime
                SingleValueFetch(QStringLiteral("COUNT(*)"), QStringLiteral("SYSTABLES"), count, where, key);
                if (count.toLongLong() == 0) throw;
            }
        }
        FNewIDTables << name;
    }
    const QString update = Format("UPDATE %s SET %s=%s+%d WHERE %s", {"SYSTABLES", "HIGHESTID", "HIGHESTID", aIncrement, where});
    // Only a transaction of our own can be retried; inside a caller's
    // transaction the conflict goes to the caller.
    const bool ownTransaction = FTransactionDepth == 0;
    for (int attempt = 1;; ++attempt) {
        StartTransaction();
        try {
            // The reset runs inside the same transaction as the increment, so both take effect
            // together or not at all.
            if (aResetFirst) ResetHighestID(name);
            // Execute returns the number of rows changed; 0 means the counter row is missing.
            if (Execute(update, key) == 0) {
                // the counter row went away with a rolled-back transaction: make it again
                ExecuteDirect(insertRow);
                Execute(update, key);
            }
            QVariant highest;
            SingleValueFetch(QStringLiteral("HIGHESTID"), QStringLiteral("SYSTABLES"), highest, where, key);
            Commit();
            // With increment 5 and HIGHESTID 10, the counter moves to 15 and 15 is returned.
            return highest.toLongLong();
        } catch (const EDatabaseError& e) {
            RollbackQuietly();
            // A conflict in a transaction this call started is retried, up to kMaxNewIDAttempts
            // times; any other error, or a conflict inside a caller's transaction, is rethrown.
            if (ownTransaction && e.IsUpdateConflict() && attempt < kMaxNewIDAttempts) continue;
            throw;
        } catch (...) {
            RollbackQuietly();
            throw;
        }
    }
}

bool TDACDatabase::GiveBackNewID(const QString& aTableName, qint64 aID)
{
    CheckConnectStatus(true);
    // Without SYSTABLES there is no counter to move back.
    if (!FSysTablesThere) return false;
    const QString name = aTableName.trimmed().toUpper();
    StartTransaction();
    try {
        // the counter moves back only from exactly this identifier: never below one in use
        const int changed = Execute(QStringLiteral("UPDATE SYSTABLES SET HIGHESTID=HIGHESTID-1 WHERE TABLENAME=? AND HIGHESTID=?"),
                                    {name, aID});
        Commit();
        // With HIGHESTID 15, giving back 15 sets it to 14 and returns true; giving back 14 changes
        // nothing and returns false, because the counter has moved past it.
        return changed == 1;
    } catch (...) {
        RollbackQuietly();
        throw;
    }
}

void TDACDatabase::ResetHighestID(const QString& aTableName)
{
    CheckConnectStatus(true);
    CheckNameLength(aTableName, "ResetHighestID", "Table name");
    KAVELO_ASSERT(FSysTablesThere, Format("%s.%s: Table SYSTABLES does not exist", {kClass, "ResetHighestID"}));
    const QString name = aTableName.trimmed().toUpper();
    const QString quotedName = QuotedStr(name);
    QVariant idField;
    SingleValueFetch(QStringLiteral("TABLEID"), QStringLiteral("SYSTABLES"), idField, QStringLiteral("TABLENAME=?"), {name});
    // TABLEID holds the identifier field name stored when the row was created.
    const QString idColumn = idField.toString().trimmed();
    // Both names are validated because they are pasted into the SQL below as identifiers.
    CheckIdentifier(name, "ResetHighestID", "Table name");
    CheckIdentifier(idColumn, "ResetHighestID", "ID field name");
    StartTransaction();
    try {
        // The counter becomes the largest identifier in use. On an empty table max yields NULL,
        // which the second statement turns into 0.
        ExecuteDirect(Format("UPDATE %s SET %s=(select max(%s) from %s) WHERE %s=%s",
                             {"SYSTABLES", "HIGHESTID", idColumn, name, "TABLENAME", quotedName}));
        ExecuteDirect(Format("UPDATE %s SET %s=0 WHERE %s=%s and %s is null", {"SYSTABLES", "HIGHESTID", "TABLENAME", quotedName, "HIGHESTID"}));
        Commit();
    } catch (...) {
        RollbackQuietly();
        throw;
    }
}

void TDACDatabase::OpenQuery(const QStringList& aSQLList, std::unique_ptr<IDACQuery>& aSQLQuery)
{
    CheckConnectStatus(true);
    KAVELO_ASSERT(!aSQLList.isEmpty(), Format("%s.%s: empty SQLList", {kClass, "OpenQuery"}));
    const QString sql = aSQLList.join(QLatin1Char('\n'));
    try {
        // These overloads prepare a fresh query owned by the caller and do not use the statement
        // cache.
        aSQLQuery = FConnection->CreateQuery();
        aSQLQuery->Prepare(sql);
        aSQLQuery->Open();
    } catch (EDatabaseError& e) {
        QString shown = sql;
        // The lines are joined with newlines for the server, but the error message shows them on
        // one line.
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        e.ReplaceMessage(MessageWithSQL(e.Message(), shown));
        throw;
    }
}

void TDACDatabase::OpenQuery(const QString& aSQLString, std::unique_ptr<IDACQuery>& aSQLQuery)
{
    CheckConnectStatus(true);
    KAVELO_ASSERT(!aSQLString.isEmpty(), Format("%s.%s: SQLString empty", {kClass, "OpenQuery"}));
    try {
        aSQLQuery = FConnection->CreateQuery();
        aSQLQuery->Prepare(aSQLString);
        aSQLQuery->Open();
    } catch (EDatabaseError& e) {
        e.ReplaceMessage(MessageWithSQL(e.Message(), aSQLString));
        throw;
    }
}

void TDACDatabase::OpenQuery(const QString& aSQLString, const QVariantList& aParams, TDACStatement& aStatement)
{
    CheckConnectStatus(true);
    KAVELO_ASSERT(!aSQLString.isEmpty(), Format("%s.%s: SQLString empty", {kClass, "OpenQuery"}));
    // The caller's previous statement goes back to the cache first, so the same SQL can pick it up
    // again at once.
    aStatement.Reset();
    try {
        aStatement = Statement(aSQLString);
        SetParams(*aStatement, aParams);
        aStatement->Open();
    } catch (EDatabaseError& e) {
        aStatement.Discard();
        QString shown = aSQLString;
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        e.ReplaceMessage(MessageWithSQL(e.Message(), shown, aParams));
        throw;
    }
}

// --- transactions ---

void TDACDatabase::StartTransaction(TDACTransIsolationLevel)
{
    CheckConnectStatus(true);
    // Only the outermost call starts a server transaction; nested calls only raise the depth.
    if (FTransactionDepth == 0) {
        if (!FConnection->StatementsOutliveTransactions()) ClearStatementCache();
        FConnection->StartTransaction();
    }
    ++FTransactionDepth;
}

void TDACDatabase::Commit()
{
    CheckConnectStatus(true);
    if (FTransactionDepth == 0) throw Exception(Format("%s.%s: No transaction is active", {kClass, "Commit"}));
    // An inner commit only lowers the depth; the server commits at the outermost Commit.
    if (FTransactionDepth > 1) {
        --FTransactionDepth;
        return;
    }
    // The depth is zeroed before the server call, so even a failing commit leaves no transaction
    // counted here.
    FTransactionDepth = 0;
    if (!FConnection->StatementsOutliveTransactions()) ClearStatementCache();
    FConnection->Commit();
}

void TDACDatabase::Rollback()
{
    CheckConnectStatus(true);
    if (FTransactionDepth == 0) throw Exception(Format("%s.%s: No transaction is active", {kClass, "Rollback"}));
    // An inner rollback only lowers the depth. The server transaction goes on until the outermost
    // Commit or Rollback, so an inner rollback does not undo anything by itself.
    if (FTransactionDepth > 1) {
        --FTransactionDepth;
        return;
    }
    FTransactionDepth = 0;
    if (!FConnection->StatementsOutliveTransactions()) ClearStatementCache();
    FConnection->Rollback();
}

// --- literals ---

QString TDACDatabase::ServerBooleanToStr(bool aBool, bool aQuotedResult) const
{
    // The stored true or false text is formatted for the current server type, quoted when asked.
    return DACServerBooleanToStr(FDBType, aBool ? FBoolTrue : FBoolFalse, aQuotedResult);
}

bool TDACDatabase::ServerStrToBoolean(const QString& aBoolString) const
{
    KAVELO_ASSERT(!aBoolString.isEmpty(), Format("%s.%s: empty string", {kClass, "ServerStrToBoolean"}));
    // Only the true text is compared, ignoring case: FBoolFalse or any other text gives false.
    return aBoolString.compare(FBoolTrue, Qt::CaseInsensitive) == 0;
}

QString TDACDatabase::ServerDateTimeToStr(bool aQuotedResult, TDateTime aDate) const
{
    return DACServerDateTimeToStr(FDBType, aQuotedResult, aDate);
}

QString TDACDatabase::ServerFloatToStr(bool aQuotedResult, double aFloat) const
{
    return DACServerFloatToStr(FDBType, aQuotedResult, aFloat);
}

QString TDACDatabase::ServerSQLUpperCase(const QString& aStringToDecorate) const
{
    return DACServerSQLUpperCase(FDBType, aStringToDecorate);
}

bool TDACDatabase::StringIndexCaseSensitive() const
{
    return DACStringIndexCaseSensitive(FDBType);
}

// --- singleton ---

TDACDatabaseConnection::TDACDatabaseConnection() : FDACDatabase(std::make_unique<TDACDatabase>()) {}

TDACDatabaseConnection::~TDACDatabaseConnection() = default;

TDACDatabase& TDACDatabaseConnection::GetDACDatabase() const
{
    // The owned database is created in the constructor, so this guards only against a connection
    // object left without one.
    KAVELO_ASSERT(FDACDatabase != nullptr, Format("%s.%s: Database object does not exist", {SingletonClassName, "GetDACDatabase"}));
    return *FDACDatabase;
}
