/*
 * Adapts Qt's SQL module to the IDACConnection and IDACQuery interfaces. A TQtConnection registers
 * a named QSqlDatabase in Qt's connection registry on Open and removes it on Close, looking the
 * handle up by name whenever it needs it. Each query it creates is recorded in FQueries, so Close
 * can detach them and Commit or Rollback can finish their result sets first. Queries prepare
 * forward-only statements, count "?" placeholders to size their parameter list, and bind every
 * parameter by position on each run. Qt errors become EDatabaseError, carrying the driver's native
 * code when that code is numeric.
 */
#include "DelphiFormat.h"
#include "TDACDriver.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <set>
#include <vector>

namespace {

EDatabaseError ErrorOf(const QSqlError& aError)
{
    // Some drivers report a non-numeric native code; the error then carries code 0.
    bool ok = false;
    const long code = aError.nativeErrorCode().toLong(&ok);
    return EDatabaseError(aError.text(), ok ? code : 0);
}

// A floating-point field becomes Numeric only when the driver reports a precision above zero:
// precision 2 gives Numeric, precision 0 gives Float.
TDACFieldType TypeOf(const QSqlField& aField)
{
    switch (aField.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::UShort: return TDACFieldType::SmallInt;
    case QMetaType::Int:
    case QMetaType::UInt: return TDACFieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return TDACFieldType::Int64;
    case QMetaType::Double:
    case QMetaType::Float: return aField.precision() > 0 ? TDACFieldType::Numeric : TDACFieldType::Float;
    case QMetaType::QString: return TDACFieldType::String;
    case QMetaType::QByteArray: return TDACFieldType::Blob;
    case QMetaType::QDate: return TDACFieldType::Date;
    case QMetaType::QTime: return TDACFieldType::Time;
    case QMetaType::QDateTime: return TDACFieldType::DateTime;
    case QMetaType::Bool: return TDACFieldType::Boolean;
    default: return TDACFieldType::Unknown;
    }
}

// "?" outside quoted text and comments.
int PlaceholderCount(const QString& aSQL)
{
    // A null quote means scanning outside quotes; only the same quote character ends a quoted run,
    // so a ' inside "..." is ignored. For SELECT * FROM t WHERE a = ? AND b = '?' the count is 1.
    int count = 0;
    QChar quote;
    for (qsizetype i = 0; i < aSQL.size(); ++i) {
        const QChar c = aSQL[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            ++count;
        }
    }
    return count;
}

// TQtConnection keeps pointers to queries and detaches them, so the query type must be declared
// first.
class TQtQuery;

class TQtConnection : public IDACConnection {
public:
    TQtConnection(QString aDriver, QString aName) : FDriver(std::move(aDriver)), FName(std::move(aName)) {}
    ~TQtConnection() override { Close(); }
    QString DriverName() const override { return FDriver; }
    void Open(const TDACConnectParams& aParams) override;
    void Close() override;
    // Both flags must agree: FOpen tracks this object's own Open/Close, and isOpen tracks the
    // driver.
    bool IsOpen() const override { return FOpen && Database().isOpen(); }
    int ExecuteDirect(const QString& aSQL) override;
    std::unique_ptr<IDACQuery> CreateQuery() override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override { return FInTransaction; }
    // Some Qt drivers tie a prepared statement to the transaction it first ran in.
    bool StatementsOutliveTransactions() const override { return false; }

    // The false argument stops the lookup from opening the connection as a side effect.
    QSqlDatabase Database() const { return QSqlDatabase::database(FName, false); }
    void CheckOpen() const
    {
        if (!IsOpen()) throw EDatabaseError(Format("%s connection is not open", {FDriver}));
    }
    // Called from a query's destructor so that Close and Commit never reach a destroyed query.
    void Unregister(TQtQuery* aQuery) { FQueries.erase(aQuery); }

private:
    QString FDriver;
    QString FName;
    bool FOpen = false;
    bool FInTransaction = false;
    // Not owned: callers own the queries through the unique_ptr returned by CreateQuery.
    std::set<TQtQuery*> FQueries;
};

class TQtQuery : public IDACQuery {
public:
    explicit TQtQuery(TQtConnection* aConnection) : FConnection(aConnection), FQuery(aConnection->Database()) {}
    ~TQtQuery() override
    {
        // A null FConnection means Close already detached this query and cleared the set.
        if (FConnection) FConnection->Unregister(this);
    }
    void Prepare(const QString& aSQL) override
    {
        Conn();
        FActive = false;
        FSQL = aSQL;
        FQuery.setForwardOnly(true);
        if (!FQuery.prepare(aSQL)) throw ErrorOf(FQuery.lastError());
        FParamCount = PlaceholderCount(aSQL);
        // Re-preparing resets every parameter to a null QVariant, so values from an earlier
        // statement never carry over.
        FParams.assign(static_cast<size_t>(FParamCount), QVariant());
    }
    QString SQL() const override { return FSQL; }
    int ParamCount() const override { return FParamCount; }
    void SetParam(int aIndex, const QVariant& aValue) override
    {
        if (aIndex < 0 || aIndex >= FParamCount) throw EDatabaseError(Format("Parameter index %d out of range", {aIndex}));
        FParams[static_cast<size_t>(aIndex)] = aValue;
    }
    int Execute() override
    {
        Run();
        // Qt returns -1 when the count cannot be determined, which is reported as 0.
        const int rows = FQuery.numRowsAffected();
        // Finishing releases the result so the prepared statement can run again.
        FQuery.finish();
        FActive = false;
        return rows < 0 ? 0 : rows;
    }
    void Open() override
    {
        Run();
        FActive = true;
        const QSqlRecord record = FQuery.record();
        FColumns.clear();
        for (int i = 0; i < record.count(); ++i) {
            const QSqlField f = record.field(i);
            TDACColumn c;
            c.Name = f.name();
            c.Type = TypeOf(f);
            // Qt gives -1 for unknown length or precision; those become 0.
            c.Size = f.length() > 0 ? static_cast<int>(f.length()) : 0;
            c.Scale = f.precision() > 0 ? static_cast<int>(f.precision()) : 0;
            c.Nullable = f.requiredStatus() != QSqlField::Required;
            FColumns.push_back(c);
        }
    }
    bool Next() override
    {
        if (!FActive) throw EDatabaseError(QStringLiteral("Query is not open"));
        FHasRow = FQuery.next();
        // next() returns false both at the end of the rows and on failure; only a valid lastError
        // distinguishes the two.
        if (!FHasRow && FQuery.lastError().isValid()) throw ErrorOf(FQuery.lastError());
        return FHasRow;
    }
    bool Active() const override { return FActive; }
    void Close() override
    {
        if (FConnection) FQuery.finish();
        FActive = false;
        FHasRow = false;
    }
    int ColumnCount() const override { return static_cast<int>(FColumns.size()); }
    const TDACColumn& Column(int aIndex) const override
    {
        if (aIndex < 0 || aIndex >= ColumnCount()) throw EDatabaseError(Format("Column index %d out of range", {aIndex}));
        return FColumns[static_cast<size_t>(aIndex)];
    }
    int ColumnIndex(const QString& aName) const override
    {
        for (size_t i = 0; i < FColumns.size(); ++i)
            if (FColumns[i].Name.compare(aName, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
        return -1;
    }
    QVariant Value(int aIndex) const override
    {
        // Called only for its range check, which throws on a bad index.
        Column(aIndex);
        if (!FHasRow) throw EDatabaseError(QStringLiteral("No current row"));
        const QVariant v = FQuery.value(aIndex);
        // Turns a typed null, such as a null QString variant, into an invalid QVariant, so all
        // nulls look the same to callers.
        return v.isNull() ? QVariant() : v;
    }
    void Detach()
    {
        // Dropping the QSqlQuery before the connection is removed keeps no statement alive on a
        // database that is about to go away.
        FQuery = QSqlQuery();
        FConnection = nullptr;
        FActive = false;
    }

private:
    void Conn() const
    {
        if (!FConnection) throw EDatabaseError(QStringLiteral("The query's connection was closed"));
        FConnection->CheckOpen();
    }
    void Run()
    {
        Conn();
        if (FSQL.isEmpty()) throw EDatabaseError(QStringLiteral("No statement prepared"));
        // Every parameter is bound on every run; any never set is bound as a null QVariant.
        for (int i = 0; i < FParamCount; ++i) FQuery.bindValue(i, FParams[static_cast<size_t>(i)]);
        if (!FQuery.exec()) throw ErrorOf(FQuery.lastError());
    }
    TQtConnection* FConnection;
    QSqlQuery FQuery;
    QString FSQL;
    int FParamCount = 0;
    std::vector<QVariant> FParams;
    std::vector<TDACColumn> FColumns;
    bool FActive = false;
    bool FHasRow = false;
    friend class TQtConnection;
};

void TQtConnection::Open(const TDACConnectParams& aParams)
{
    // Closing first lets Open be called again on an open connection, re-registering the name with
    // fresh parameters.
    Close();
    if (!QSqlDatabase::isDriverAvailable(FDriver))
        throw EDatabaseError(Format("The database driver \"%s\" is not installed (available: %s)",
                                    {FDriver, QSqlDatabase::drivers().join(QStringLiteral(", "))}));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(FDriver, FName);
        db.setHostName(aParams.Host);
        db.setDatabaseName(aParams.Database);
        db.setUserName(aParams.UserName);
        db.setPassword(aParams.Password);
        db.setConnectOptions(aParams.Options);
        if (!db.open()) {
            const EDatabaseError error = ErrorOf(db.lastError());
            // The local handle is released before removeDatabase, so the registry entry is no
            // longer referenced when it is removed.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(FName);
            throw error;
        }
    }
    FOpen = true;
}

void TQtConnection::Close()
{
    if (!FOpen) return;
    // Queries lose their QSqlQuery and their back pointer before the database closes; later calls
    // on them throw.
    for (TQtQuery* q : FQueries) q->Detach();
    FQueries.clear();
    {
        QSqlDatabase db = Database();
        if (FInTransaction) db.rollback();
        db.close();
    }
    FInTransaction = false;
    FOpen = false;
    QSqlDatabase::removeDatabase(FName);
}

int TQtConnection::ExecuteDirect(const QString& aSQL)
{
    CheckOpen();
    QSqlQuery q(Database());
    if (!q.exec(aSQL)) throw ErrorOf(q.lastError());
    const int rows = q.numRowsAffected();
    return rows < 0 ? 0 : rows;
}

std::unique_ptr<IDACQuery> TQtConnection::CreateQuery()
{
    CheckOpen();
    auto q = std::make_unique<TQtQuery>(this);
    FQueries.insert(q.get());
    return q;
}

void TQtConnection::StartTransaction()
{
    CheckOpen();
    if (FInTransaction) throw EDatabaseError(QStringLiteral("A transaction is already active"));
    QSqlDatabase db = Database();
    if (!db.transaction()) throw ErrorOf(db.lastError());
    FInTransaction = true;
}

void TQtConnection::Commit()
{
    CheckOpen();
    if (!FInTransaction) throw EDatabaseError(QStringLiteral("No transaction is active"));
    // Result sets are finished before the transaction ends, matching StatementsOutliveTransactions
    // returning false.
    for (TQtQuery* q : FQueries) q->Close();
    QSqlDatabase db = Database();
    // The flag is cleared before committing, so a failed commit still leaves no transaction
    // recorded; a rollback is then tried and the commit error is raised.
    FInTransaction = false;
    if (!db.commit()) {
        const EDatabaseError error = ErrorOf(db.lastError());
        db.rollback();
        throw error;
    }
}

void TQtConnection::Rollback()
{
    CheckOpen();
    if (!FInTransaction) throw EDatabaseError(QStringLiteral("No transaction is active"));
    for (TQtQuery* q : FQueries) q->Close();
    QSqlDatabase db = Database();
    FInTransaction = false;
    // As in Commit, the flag is already cleared when a failed rollback throws.
    if (!db.rollback()) throw ErrorOf(db.lastError());
}

}  // namespace

// aConnectionName is the key in Qt's connection registry, so two connections open at once need
// different names.
std::unique_ptr<IDACConnection> CreateQtSqlConnection(const QString& aDriverName, const QString& aConnectionName)
{
    return std::make_unique<TQtConnection>(aDriverName, aConnectionName);
}
