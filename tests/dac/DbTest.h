#pragma once

#include "NullValues.h"
#include "TDACDatabase.h"
#include "TFileLock.h"
#include "ErrorOf.h"
#include "TestDatabase.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// A fresh database file and a database object per test; the lock registry
// lives as long as the test.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TFileLock::CreateSingleton();
        FFile = std::make_unique<TTestDatabase>(Schema());
        FDB = std::make_unique<TDACDatabase>();
    }
    void TearDown() override
    {
        FDB.reset();
        FFile.reset();
        TFileLock::DestroySingleton();
    }
    virtual QStringList Schema() const { return {}; }
    void Connect(TDACServerDBType aKind = dtDBXFirebirdEmbedded) { ConnectTestDatabase(*FDB, FFile->Path(), aKind); }
    QVariant Fetch(const QString& aField, const QString& aTable, const QString& aWhere = QString())
    {
        QVariant v;
        FDB->SingleValueFetch(aField, aTable, v, aWhere);
        return v;
    }

    std::unique_ptr<TTestDatabase> FFile;
    std::unique_ptr<TDACDatabase> FDB;
};


// Runs the probe program to its end; answers its exit code and output.
inline int RunProbe(const QStringList& aArgs, QString& aOutput)
{
    QProcess p;
    p.start(QStringLiteral(KAVELO_DBPROBE), aArgs);
    if (!p.waitForFinished(60000)) return -1;
    aOutput = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return p.exitCode();
}
