#pragma once

#include "Exceptions.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// The driver layer under TDACDatabase: one small interface that the native
// Firebird layer and the Qt SQL layer both serve, so the framework above never
// knows which one it talks to.

// A failure reported by the database or its client library.
class EDatabaseError : public Exception {
public:
    EDatabaseError(const QString& aMessage, long aErrorCode = 0, int aSQLCode = 0)
        : Exception(aMessage), FErrorCode(aErrorCode), FSQLCode(aSQLCode)
    {
    }
    QString ClassName() const override { return QStringLiteral("EDatabaseError"); }
    // The engine's own error number (0 when unknown) and the SQL code.
    long ErrorCode() const { return FErrorCode; }
    int SQLCode() const { return FSQLCode; }
    // Another transaction changed or locked the row this statement wanted.
    bool IsUpdateConflict() const;
    // The database file cannot be used: damaged, unreadable or no database at all.
    bool IsUnusableDatabase() const;
    void ReplaceMessage(const QString& aMessage) { SetMessage(aMessage); }

private:
    long FErrorCode;
    int FSQLCode;
};

// Appends ", SQL="<statement>"" to the message of a database error; the values
// of a statement's parameters follow it, so the message shows what failed.
QString MessageWithSQL(const QString& aMessage, const QString& aSQL);
QString MessageWithSQL(const QString& aMessage, const QString& aSQL, const QVariantList& aParams);
// A database error's message for a person: the engine's own message, then the
// first statement it names, once, cut to aSQLLength characters (no parameters).
QString ShortMessageWithSQL(const QString& aMessage, int aSQLLength = 160);

enum class TDACFieldType { Unknown, SmallInt, Integer, Int64, Float, Numeric, String, FixedString, Memo, Blob, Date, Time, DateTime, Boolean };

struct TDACColumn {
    QString Name;
    TDACFieldType Type = TDACFieldType::Unknown;
    // Declared width in characters for text columns, else the byte size.
    int Size = 0;
    // Decimal places of exact numerics (positive).
    int Scale = 0;
    bool Nullable = true;
};

struct TDACConnectParams {
    QString Host;
    QString Database;
    QString UserName;
    QString Password;
    // Qt SQL only: the driver's connect options ("KEY=value;...").
    QString Options;
};

// A statement: prepared once, executed or opened many times with new
// parameter values ("?" marks a parameter). A null QVariant is SQL NULL.
class IDACQuery {
public:
    virtual ~IDACQuery() = default;
    virtual void Prepare(const QString& aSQL) = 0;
    virtual QString SQL() const = 0;
    virtual int ParamCount() const = 0;
    virtual void SetParam(int aIndex, const QVariant& aValue) = 0;
    // Runs a statement that returns no rows; answers the rows affected.
    virtual int Execute() = 0;
    // Runs a query; Next moves to the first and following rows (forward only).
    virtual void Open() = 0;
    virtual bool Next() = 0;
    virtual bool Active() const = 0;
    virtual void Close() = 0;
    virtual int ColumnCount() const = 0;
    virtual const TDACColumn& Column(int aIndex) const = 0;
    virtual int ColumnIndex(const QString& aName) const = 0;
    // Text as QString, integers as qint64, floats and scaled numerics as double,
    // dates and times as QDateTime/QDate/QTime, binary blobs as QByteArray.
    virtual QVariant Value(int aIndex) const = 0;
};

// One connection. Outside StartTransaction every statement commits on its own;
// inside, all statements share the transaction until Commit or Rollback.
// Transactions read committed data and wait on locks.
class IDACConnection {
public:
    virtual ~IDACConnection() = default;
    virtual QString DriverName() const = 0;
    virtual void Open(const TDACConnectParams& aParams) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual int ExecuteDirect(const QString& aSQL) = 0;
    virtual std::unique_ptr<IDACQuery> CreateQuery() = 0;
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() const = 0;
    // Whether a prepared statement stays usable after the transaction it ran
    // in (or began outside of) ends; where not, callers prepare it again.
    virtual bool StatementsOutliveTransactions() const { return true; }
};

// The native layer over the Firebird client library (embedded or server).
std::unique_ptr<IDACConnection> CreateFirebirdConnection();
// A Qt SQL driver by name ("QPSQL", "QODBC", "QOCI", "QIBASE"); a driver that is
// not installed fails on Open with a message naming it.
std::unique_ptr<IDACConnection> CreateQtSqlConnection(const QString& aDriverName, const QString& aConnectionName);
