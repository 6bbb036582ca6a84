#include "TDACDatabase.h"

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

namespace {
const char* const kClass = "TDACDatabase";
const int kMaxNameLength = 31;
// A conflicting identifier request only fails after the other one committed,
// so an immediate retry succeeds unless many processes compete at once.
const int kMaxNewIDAttempts = 100;
const int kStatementCacheSize = 64;
const char* const kAccessPlaceholderPassword = "kavelo";
#ifdef Q_OS_WIN
const char* const kOracleClientFile = "oci.dll";
#else
const char* const kOracleClientFile = "libclntsh.so";
#endif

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

void CheckNameLength(const QString& aName, const char* aMethod, const char* aWhat)
{
    KAVELO_ASSERT(aName.size() >= 1 && aName.size() <= kMaxNameLength,
                  Format("%s.%s: %s \"%s\" must be 1 to %d characters long", {kClass, aMethod, aWhat, aName, kMaxNameLength}));
}

// Names that end up in SQL as identifiers, not as quoted values.
void CheckIdentifier(const QString& aName, const char* aMethod, const char* aWhat)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!identifier.match(aName).hasMatch())
        throw Exception(Format("%s.%s: %s \"%s\" is not a valid SQL name", {kClass, aMethod, aWhat, aName}));
}

QString ConnectionName(const char* aPrefix)
{
    QString name;
    do
        name = QString::fromLatin1(aPrefix) + QString::number(QRandomGenerator::global()->bounded(2147483647));
    while (QSqlDatabase::contains(name));
    return name;
}

bool IsDataStatement(const QString& aSQL)
{
    const QString head = aSQL.trimmed().section(QRegularExpression(QStringLiteral("\\s")), 0, 0).toUpper();
    return head == QLatin1String("SELECT") || head == QLatin1String("INSERT") || head == QLatin1String("UPDATE") ||
           head == QLatin1String("DELETE") || head == QLatin1String("MERGE") ||
           head == QLatin1String("EXECUTE");
}
}  // namespace

TDACDatabase::TDACDatabase()
{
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
    if (ConnectionTypeOf(FDBType) == ctNone) return false;
    return FConnection && FConnection->IsOpen();
}

IDACConnection& TDACDatabase::DBXDatabase() const
{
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
    default: throw Exception(Format("%s.%s : Unknown TDACConnectionType", {kClass, "CheckConnectStatus"}));
    }
    const bool connected = Connected();
    if (aConnectionRequired && !connected)
        throw Exception(Format("%s.%s: Database connection does not exist.", {kClass, "CheckConnectStatus"}));
    if (!aConnectionRequired && connected)
        throw Exception(Format("%s.%s: Database connection already exists, disconnect first", {kClass, "CheckConnectStatus"}));
}

void TDACDatabase::CheckLogin(const char* aSetter) const
{
    KAVELO_ASSERT(QFileInfo::exists(FDBPath) || !FDBHost.trimmed().isEmpty(),
                  Format("%s.%s : File \"%s\" does not exist", {kClass, aSetter, FDBPath}));
    KAVELO_ASSERT(!FUserName.isEmpty(), Format("%s.%s : An empty %s will give problems when the user does not have admin rights",
                                               {kClass, aSetter, "UserName"}));
    KAVELO_ASSERT(!FPassword.isEmpty(), Format("%s.%s : An empty %s will give problems when the user does not have admin rights",
                                               {kClass, aSetter, "Password"}));
}

void TDACDatabase::ExpandAndCheckPath()
{
    FDBPath = QDir::cleanPath(QFileInfo(FDBPath.trimmed()).absoluteFilePath());
    if (!QFileInfo::exists(FDBPath)) throw Exception(Format("File \"%s\" does not exist", {FDBPath}));
}

void TDACDatabase::Connect(TDACServerDBType aDBType, const QString& aHost, const QString& aPath, const QString& aUserName,
                           const QString& aPassword, bool aForceUpdates, const QString& aClientDir)
{
    KAVELO_ASSERT(!aPath.trimmed().isEmpty(), Format("%s.%s: Path is empty", {kClass, "Connect"}));
    Disconnect();
    FDBHost = aHost;
    FDBPath = aPath;
    FUserName = aUserName;
    FPassword = aPassword;
    FClientDir = aClientDir.trimmed();
    TWaitCursor waitCursor;
    if (static_cast<int>(aDBType) < 0 || static_cast<int>(aDBType) > dtFDFirebirdEmbeddedLckFile)
        throw Exception(Format("%s.%s: Unknown DBType", {kClass, "Connect"}));
    if (aDBType == dtUnknown) throw Exception(Format("%s.%s: DBType=Unknown is illegal", {kClass, "Connect"}));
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
            if (UsesLockFile(aDBType)) {
                TFileLock::GetSingleton().TryLock(FDBPath, Format("The database file \"%s\" is currently locked.", {FDBPath}));
                locked = true;
            }
            ConnectFirebird(FClientDir, FConnectionType == ctFD ? "SetFDFirebirdEmbeddedDB" : "SetDBXFirebirdEmbeddedDB");
            break;
        case dtDBXInterBase:
            KAVELO_ASSERT(FClientDir.isEmpty(), Format("%s.%s: A client folder is not used for this DBType", {kClass, "Connect"}));
            if (FDBHost.trimmed().isEmpty()) ExpandAndCheckPath();
            ConnectFirebird(QString(), "SetInterBase");
            break;
        case dtDBXOracle: ConnectOracle(FClientDir); break;
        case dtDBXOpenODBCMSAccess: {
            KAVELO_ASSERT(FClientDir.isEmpty(), Format("%s.%s: A client folder is not used for this DBType", {kClass, "Connect"}));
            ExpandAndCheckPath();
            FFormats = ServerFormatsOf(aDBType);
            TDACConnectParams p;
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
        FDBType = dtUnknown;
        FConnectionType = ctNone;
        throw;
    }
    if (FDBUpdater && !FDBUpdater(*this, DBVersion(), aForceUpdates)) Disconnect();
    if (Connected()) FSysTablesThere = SysTablesExist();
}

bool TDACDatabase::SysTablesExist()
{
    try {
        QVariant count;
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
    p.Host = FDBType == dtDBXInterBase ? FDBHost.trimmed() : QString();
    p.Database = FDBPath;
    p.UserName = FUserName;
    p.Password = FPassword;
    auto connection = CreateFirebirdConnection();
    TFirebirdClientScope scope(aClientDir);
    try {
        connection->Open(p);
    } catch (const Exception& e) {
        const QString folder = aClientDir.isEmpty() ? QDir::currentPath() : aClientDir;
        throw EDatabaseError(Format("Cannot connect with database file \"%s.\"\rCheck directory \"%s\", and for network connections\r"
                                    "that RemoteFileOpenAbility in firebird.conf file is set to 1.\r(ErrorMessage = %s, ErrorClass = %s)",
                                    {FDBPath, folder, e.Message(), e.ClassName()}));
    }
    FConnection = std::move(connection);
}

void TDACDatabase::ConnectOracle(const QString& aClientDir)
{
    FFormats = ServerFormatsOf(FDBType);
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
        throw EDatabaseError(Format("Cannot connect with the database.\rCheck directory \"%s\".\r(ErrorMessage = %s, ErrorClass = %s)",
                                    {folder, e.Message(), e.ClassName()}));
    }
    ExecuteDirect(QStringLiteral("ALTER SESSION SET OPTIMIZER_MODE=ALL_ROWS"));
    for (const QString& statement : FSessionSettings) ExecuteDirect(statement);
}

void TDACDatabase::OpenQtSql(const QString& aDriver, const char* aPrefix, const TDACConnectParams& aParams)
{
    auto connection = CreateQtSqlConnection(aDriver, ConnectionName(aPrefix));
    connection->Open(aParams);
    FConnection = std::move(connection);
}

void TDACDatabase::Disconnect()
{
    if (!Connected()) return;
    if (FDBBeforeCloseEvent) FDBBeforeCloseEvent(*this);
    FStatements.clear();
    FConnection->Close();
    FConnection.reset();
    FTransactionDepth = 0;
    if (UsesLockFile(FDBType) && TFileLock::Created() && TFileLock::GetSingleton().LockedByThisApplication(FDBPath))
        TFileLock::GetSingleton().ReleaseLock(FDBPath);
    FNewIDTables.clear();
}

int TDACDatabase::ExecuteDirect(const QString& aSQL)
{
    CheckConnectStatus(true);
    // prepared statements keep their tables in use; DDL must not meet them
    if (!IsDataStatement(aSQL)) FStatements.clear();
    try {
        return FConnection->ExecuteDirect(aSQL);
    } catch (EDatabaseError& e) {
        e.ReplaceMessage(MessageWithSQL(e.Message(), aSQL));
        throw;
    }
}

void TDACDatabase::SetServerBoolTrue(const QString& aText)
{
    FBoolTrue = aText.trimmed();
    FBoolSize = static_cast<int>(std::max(FBoolTrue.size(), FBoolFalse.size()));
}

void TDACDatabase::SetServerBoolFalse(const QString& aText)
{
    FBoolFalse = aText.trimmed();
    FBoolSize = static_cast<int>(std::max(FBoolTrue.size(), FBoolFalse.size()));
}

// --- operations ---

IDACQuery& TDACDatabase::Prepared(const QString& aSQL)
{
    auto it = FStatements.find(aSQL);
    if (it != FStatements.end()) return **it;
    if (FStatements.size() >= kStatementCacheSize) FStatements.clear();
    std::shared_ptr<IDACQuery> query = FConnection->CreateQuery();
    try {
        query->Prepare(aSQL);
    } catch (EDatabaseError& e) {
        e.ReplaceMessage(MessageWithSQL(e.Message(), aSQL));
        throw;
    }
    FStatements.insert(aSQL, query);
    return *query;
}

int TDACDatabase::DBVersion()
{
    try {
        QVariant value;
        SingleValueFetch(QStringLiteral("DBVERSION"), QStringLiteral("SYSDBINFO"), value);
        bool ok = false;
        const int version = value.toInt(&ok);
        return ok ? version : -1;
    } catch (...) {
        return -1;
    }
}

void TDACDatabase::SingleValueFetch(const QString& aFetchField, const QString& aTable, QVariant& aValue, const QString& aWhereClause)
{
    CheckConnectStatus(true);
    QString sql = Format("SELECT %s AS MVALUE FROM %s", {aFetchField, aTable});
    if (!aWhereClause.trimmed().isEmpty()) sql = Format("%s WHERE %s", {sql, aWhereClause});
    IDACQuery& query = Prepared(sql);
    bool found = false;
    try {
        query.Open();
        found = query.Next();
        if (found) aValue = query.Value(0);
        query.Close();
    } catch (EDatabaseError& e) {
        query.Close();
        e.ReplaceMessage(MessageWithSQL(e.Message(), sql));
        throw;
    }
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
    const QString name = aTableName.trimmed().toUpper();
    const QString quotedName = QuotedStr(name);
    const QString where = Format("%s=%s", {"TABLENAME", quotedName});
    if (!FSysTablesThere) {
        const char* idType = IsFirebirdKind(FDBType) ? "BIGINT" : "INTEGER";
        try {
            ExecuteDirect(Format("CREATE TABLE %s (%s VARCHAR(%d) NOT NULL, %s %s, %s VARCHAR(%d))",
                                 {"SYSTABLES", "TABLENAME", kMaxNameLength, "HIGHESTID", idType, "TABLEID", kMaxNameLength}));
        } catch (const EDatabaseError&) {
            // another connection may have created it since this one connected
            if (!SysTablesExist()) throw;
            FSysTablesThere = true;
        }
        if (!FSysTablesThere)
            ExecuteDirect(Format("ALTER TABLE %s ADD CONSTRAINT %s_PK PRIMARY KEY (%s)", {"SYSTABLES", "SYSTABLES", "TABLENAME"}));
        FSysTablesThere = true;
    }
    const QString insertRow = Format("INSERT INTO %s (%s, %s, %s) VALUES(%s, %d, %s)", {"SYSTABLES", "TABLENAME", "HIGHESTID", "TABLEID",
                                                                                       quotedName, -1, QuotedStr(aIDFieldName.trimmed().toUpper())});
    if (!FNewIDTables.contains(name)) {
        QVariant count;
        SingleValueFetch(QStringLiteral("COUNT(*)"), QStringLiteral("SYSTABLES"), count, where);
        if (count.toLongLong() == 0) {
            try {
                ExecuteDirect(insertRow);
            } catch (const EDatabaseError&) {
                // another connection may have inserted the row in the meantime
                SingleValueFetch(QStringLiteral("COUNT(*)"), QStringLiteral("SYSTABLES"), count, where);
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
            if (aResetFirst) ResetHighestID(name);
            CheckConnectStatus(true);
            IDACQuery& statement = Prepared(update);
            int rows = 0;
            try {
                rows = statement.Execute();
            } catch (EDatabaseError& e) {
                e.ReplaceMessage(MessageWithSQL(e.Message(), update));
                throw;
            }
            if (rows == 0) {
                // the counter row went away with a rolled-back transaction: make it again
                ExecuteDirect(insertRow);
                ExecuteDirect(update);
            }
            QVariant highest;
            SingleValueFetch(QStringLiteral("HIGHESTID"), QStringLiteral("SYSTABLES"), highest, where);
            Commit();
            return highest.toLongLong();
        } catch (const EDatabaseError& e) {
            RollbackQuietly();
            if (ownTransaction && e.IsUpdateConflict() && attempt < kMaxNewIDAttempts) continue;
            throw;
        } catch (...) {
            RollbackQuietly();
            throw;
        }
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
    SingleValueFetch(QStringLiteral("TABLEID"), QStringLiteral("SYSTABLES"), idField, Format("%s=%s", {"TABLENAME", quotedName}));
    const QString idColumn = idField.toString().trimmed();
    CheckIdentifier(name, "ResetHighestID", "Table name");
    CheckIdentifier(idColumn, "ResetHighestID", "ID field name");
    StartTransaction();
    try {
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
        aSQLQuery = FConnection->CreateQuery();
        aSQLQuery->Prepare(sql);
        aSQLQuery->Open();
    } catch (EDatabaseError& e) {
        QString shown = sql;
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

// --- transactions ---

void TDACDatabase::StartTransaction(TDACTransIsolationLevel)
{
    CheckConnectStatus(true);
    if (FTransactionDepth == 0) FConnection->StartTransaction();
    ++FTransactionDepth;
}

void TDACDatabase::Commit()
{
    CheckConnectStatus(true);
    if (FTransactionDepth == 0) throw Exception(Format("%s.%s: No transaction is active", {kClass, "Commit"}));
    if (FTransactionDepth > 1) {
        --FTransactionDepth;
        return;
    }
    FTransactionDepth = 0;
    FConnection->Commit();
}

void TDACDatabase::Rollback()
{
    CheckConnectStatus(true);
    if (FTransactionDepth == 0) throw Exception(Format("%s.%s: No transaction is active", {kClass, "Rollback"}));
    if (FTransactionDepth > 1) {
        --FTransactionDepth;
        return;
    }
    FTransactionDepth = 0;
    FConnection->Rollback();
}

// --- literals ---

QString TDACDatabase::ServerBooleanToStr(bool aBool, bool aQuotedResult) const
{
    return DACServerBooleanToStr(FDBType, aBool ? FBoolTrue : FBoolFalse, aQuotedResult);
}

bool TDACDatabase::ServerStrToBoolean(const QString& aBoolString) const
{
    KAVELO_ASSERT(!aBoolString.isEmpty(), Format("%s.%s: empty string", {kClass, "ServerStrToBoolean"}));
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
    KAVELO_ASSERT(FDACDatabase != nullptr, Format("%s.%s: Database object does not exist", {SingletonClassName, "GetDACDatabase"}));
    return *FDACDatabase;
}
