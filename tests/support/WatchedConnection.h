/*
 * Decorators that wrap a driver connection and its queries so a test can watch statement
 * preparation. TWatchedConnection forwards every call to the inner connection, except that
 * CreateQuery wraps each inner query in a TWatchedQuery and StatementsOutliveTransactions answers
 * from the shared TDriverWatch. Each TWatchedQuery records its Prepare calls in that same watch
 * before passing them on, so the counts add up across all queries of one connection. Both classes
 * hold the watch by reference, so it must outlive the connection and every query made from it.
 */
#pragma once

#include "TDACDriver.h"

#include <QString>
#include <QStringList>

#include <memory>

// The driver's connection with every Prepare counted and its statement kept; it can also claim that
// its statements do not outlive a transaction, as some Qt drivers do.
struct TDriverWatch {
    // Goes up by one per Prepare on any query of the watched connection, so preparing the same SQL
    // twice counts twice.
    int Prepares = 0;
    QStringList Prepared;
    // The connection reads this on each call, so a test can change it between calls; false lets a
    // test behave like a driver whose statements end with the transaction.
    bool StatementsOutliveTransactions = true;
};

class TWatchedQuery : public IDACQuery {
public:
    TWatchedQuery(std::unique_ptr<IDACQuery> aInner, TDriverWatch& aWatch) : FInner(std::move(aInner)), FWatch(aWatch) {}
    void Prepare(const QString& aSQL) override
    {
        // Counted and recorded before forwarding, so a Prepare that the inner query rejects by
        // throwing still shows in the watch.
        ++FWatch.Prepares;
        FWatch.Prepared << aSQL;
        FInner->Prepare(aSQL);
    }
    QString SQL() const override { return FInner->SQL(); }
    int ParamCount() const override { return FInner->ParamCount(); }
    void SetParam(int aIndex, const QVariant& aValue) override { FInner->SetParam(aIndex, aValue); }
    int Execute() override { return FInner->Execute(); }
    void Open() override { FInner->Open(); }
    bool Next() override { return FInner->Next(); }
    bool Active() const override { return FInner->Active(); }
    void Close() override { FInner->Close(); }
    int ColumnCount() const override { return FInner->ColumnCount(); }
    const TDACColumn& Column(int aIndex) const override { return FInner->Column(aIndex); }
    int ColumnIndex(const QString& aName) const override { return FInner->ColumnIndex(aName); }
    QVariant Value(int aIndex) const override { return FInner->Value(aIndex); }

private:
    std::unique_ptr<IDACQuery> FInner;
    TDriverWatch& FWatch;
};

class TWatchedConnection : public IDACConnection {
public:
    TWatchedConnection(std::unique_ptr<IDACConnection> aInner, TDriverWatch& aWatch) : FInner(std::move(aInner)), FWatch(aWatch) {}
    QString DriverName() const override { return FInner->DriverName(); }
    void Open(const TDACConnectParams& aParams) override { FInner->Open(aParams); }
    void Close() override { FInner->Close(); }
    bool IsOpen() const override { return FInner->IsOpen(); }
    int ExecuteDirect(const QString& aSQL) override { return FInner->ExecuteDirect(aSQL); }
    std::unique_ptr<IDACQuery> CreateQuery() override { return std::make_unique<TWatchedQuery>(FInner->CreateQuery(), FWatch); }
    void StartTransaction() override { FInner->StartTransaction(); }
    void Commit() override { FInner->Commit(); }
    void Rollback() override { FInner->Rollback(); }
    bool InTransaction() const override { return FInner->InTransaction(); }
    bool StatementsOutliveTransactions() const override { return FWatch.StatementsOutliveTransactions; }

private:
    std::unique_ptr<IDACConnection> FInner;
    TDriverWatch& FWatch;
};

