#pragma once

#include "Singleton.h"
#include "TDACDriver.h"
#include "TDACServerFormats.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

// The login the application uses unless its settings say otherwise.
inline const QString DACDefaultUserName = QStringLiteral("SYSDBA");
inline const QString DACDefaultPassword = QStringLiteral("quillbark");

enum TDACTransIsolationLevel { xilReadCommitted, xilRepeatableRead, xilDirtyRead };

class TDACStatementCache;

// A prepared statement lent by the connection's statement cache: the holder
// alone uses it, and it goes back to the cache (closed) when the loan ends,
// unless the connection it belongs to has gone or the loan was discarded.
class TDACStatement {
public:
    TDACStatement() = default;
    ~TDACStatement() { Reset(); }
    TDACStatement(TDACStatement&& aOther) noexcept;
    TDACStatement& operator=(TDACStatement&& aOther) noexcept;
    TDACStatement(const TDACStatement&) = delete;
    TDACStatement& operator=(const TDACStatement&) = delete;

    explicit operator bool() const { return FQuery != nullptr; }
    IDACQuery* operator->() const { return FQuery.get(); }
    IDACQuery& operator*() const { return *FQuery; }
    // Ends the loan: the statement goes back to the cache.
    void Reset();
    // Ends the loan without giving the statement back (after it failed).
    void Discard();

private:
    friend class TDACDatabase;
    std::weak_ptr<TDACStatementCache> FCache;
    quint64 FGeneration = 0;
    std::unique_ptr<IDACQuery> FQuery;
};

// The one object through which the system talks to its database: connection,
// statements, nested transactions, identifier counters and SQL literals of the
// connected server kind.
class TDACDatabase {
public:
    using TDBUpdater = std::function<bool(TDACDatabase&, int aCurrentVersion, bool aForceUpdates)>;
    using TDBBeforeCloseEvent = std::function<void(TDACDatabase&)>;
    using TConnectionWrapper = std::function<std::unique_ptr<IDACConnection>(std::unique_ptr<IDACConnection>)>;

    TDACDatabase();
    ~TDACDatabase();
    TDACDatabase(const TDACDatabase&) = delete;
    TDACDatabase& operator=(const TDACDatabase&) = delete;

    void Connect(TDACServerDBType aDBType, const QString& aHost, const QString& aPath, const QString& aUserName,
                 const QString& aPassword, bool aForceUpdates, const QString& aClientDir);
    void Disconnect();
    bool Connected() const;

    // The connection of the family in use; asking for the other family fails.
    IDACConnection& DBXDatabase() const;
    IDACConnection& FDDatabase() const;
    // The connection of whichever family is connected.
    IDACConnection& Connection() const;

    int ExecuteDirect(const QString& aSQL);

    // Raises when a connection is required and absent, or forbidden and present.
    void CheckConnectStatus(bool aConnectionRequired) const;

    TDACServerDBType DBType() const { return FDBType; }
    const QString& DBHost() const { return FDBHost; }
    const QString& DBPath() const { return FDBPath; }
    const QString& UserName() const { return FUserName; }
    const QString& ClientDir() const { return FClientDir; }
    bool SysTablesThere() const { return FSysTablesThere; }
    int TransactionDepth() const { return FTransactionDepth; }

    const QString& ServerBoolTrue() const { return FBoolTrue; }
    const QString& ServerBoolFalse() const { return FBoolFalse; }
    void SetServerBoolTrue(const QString& aText);
    void SetServerBoolFalse(const QString& aText);
    int BoolSize() const { return FBoolSize; }

    const QString& dtDateSeparator() const { return FFormats.DateSeparator; }
    const QString& dtShortDateFormat() const { return FFormats.ShortDateFormat; }
    const QString& dtTimeSeparator() const { return FFormats.TimeSeparator; }
    const QString& dtLongTimeFormat() const { return FFormats.LongTimeFormat; }
    const QString& dtDecimalSeparator() const { return FFormats.DecimalSeparator; }

    QStringList& SessionSettings() { return FSessionSettings; }
    void SetDBUpdater(TDBUpdater aUpdater) { FDBUpdater = std::move(aUpdater); }
    void SetDBBeforeCloseEvent(TDBBeforeCloseEvent aEvent) { FDBBeforeCloseEvent = std::move(aEvent); }
    const QString& FirebirdTmpDir() const { return FFirebirdTmpDir; }

    // The version number of the database structure; -1 on any error.
    int DBVersion();
    void SingleValueFetch(const QString& aFetchField, const QString& aTable, QVariant& aValue,
                          const QString& aWhereClause = QString());
    // The where clause marks its values with "?"; aParams gives them in order.
    void SingleValueFetch(const QString& aFetchField, const QString& aTable, QVariant& aValue, const QString& aWhereClause,
                          const QVariantList& aParams);
    qint64 GetNewID(const QString& aTableName, const QString& aIDFieldName);
    // Reserves aIncrement consecutive identifiers and answers the highest.
    qint64 GetNewID(const QString& aTableName, const QString& aIDFieldName, int aIncrement, bool aResetFirst);
    void ResetHighestID(const QString& aTableName);
    // Takes back aID from the table's counter while it is still the last one handed
    // out, so that a row that was never stored leaves no gap; false when another
    // identifier was handed out since (the gap then stays).
    bool GiveBackNewID(const QString& aTableName, qint64 aID);
    void OpenQuery(const QStringList& aSQLList, std::unique_ptr<IDACQuery>& aSQLQuery);
    void OpenQuery(const QString& aSQLString, std::unique_ptr<IDACQuery>& aSQLQuery);
    // Opens a statement of the cache with its parameter values ("?" in the text).
    void OpenQuery(const QString& aSQLString, const QVariantList& aParams, TDACStatement& aStatement);
    // Runs a statement of the cache that returns no rows; answers the rows affected.
    int Execute(const QString& aSQL, const QVariantList& aParams);
    // A prepared statement for aSQL from the cache, or newly prepared. A failed
    // prepare raises the driver's error as it is (callers add the statement).
    TDACStatement Statement(const QString& aSQL);
    // Prepared statements waiting in the cache for their next use.
    int CachedStatementCount() const;
    // Wraps the driver's connection of every later Connect (tests watch the driver with it).
    void SetConnectionWrapper(TConnectionWrapper aWrapper) { FConnectionWrapper = std::move(aWrapper); }

    void StartTransaction(TDACTransIsolationLevel aTransIsolationLevel = xilReadCommitted);
    void Commit();
    void Rollback();
    bool InTransaction() const { return FTransactionDepth > 0; }

    QString ServerBooleanToStr(bool aBool, bool aQuotedResult) const;
    bool ServerStrToBoolean(const QString& aBoolString) const;
    QString ServerDateTimeToStr(bool aQuotedResult, TDateTime aDate) const;
    QString ServerFloatToStr(bool aQuotedResult, double aFloat) const;
    QString ServerSQLUpperCase(const QString& aStringToDecorate) const;
    bool StringIndexCaseSensitive() const;

    // The GUI shows a wait cursor while a connect runs; lower layers only call these.
    static void SetWaitCursorHooks(std::function<void()> aBegin, std::function<void()> aEnd);

private:
    void ConnectFirebird(const QString& aClientDir, const char* aSetter);
    void ConnectOracle(const QString& aClientDir);
    void OpenQtSql(const QString& aDriver, const char* aPrefix, const TDACConnectParams& aParams);
    void CheckLogin(const char* aSetter) const;
    void ExpandAndCheckPath();
    void ClearStatementCache();
    void RollbackQuietly();
    bool SysTablesExist();

    TDACServerDBType FDBType = dtUnknown;
    TDACConnectionType FConnectionType = ctNone;
    QString FDBHost;
    QString FDBPath;
    QString FUserName;
    QString FPassword;
    QString FClientDir;
    std::unique_ptr<IDACConnection> FConnection;
    int FTransactionDepth = 0;
    std::shared_ptr<TDACStatementCache> FStatements;
    TConnectionWrapper FConnectionWrapper;
    QStringList FNewIDTables;
    QStringList FSessionSettings;
    QString FBoolTrue;
    QString FBoolFalse;
    int FBoolSize = -1;
    TDACServerFormats FFormats;
    bool FSysTablesThere = false;
    TDBUpdater FDBUpdater;
    TDBBeforeCloseEvent FDBBeforeCloseEvent;
    QString FFirebirdTmpDir;
};

// The process's one database object.
class TDACDatabaseConnection : public TSingleton<TDACDatabaseConnection> {
    friend class TSingleton<TDACDatabaseConnection>;

public:
    static constexpr const char* SingletonClassName = "TDACDatabaseConnection";
    TDACDatabase& GetDACDatabase() const;

private:
    TDACDatabaseConnection();
    ~TDACDatabaseConnection() override;
    std::unique_ptr<TDACDatabase> FDACDatabase;
};
