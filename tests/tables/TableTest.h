#pragma once

#include "KaveloTables.gen.h"
#include "TDACDatabase.h"
#include "TFileLock.h"
#include "ErrorOf.h"
#include "TestDatabase.h"

#include <QFile>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// A fresh copy of the template database, connected, per test.
class TableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TFileLock::CreateSingleton();
        FFile = std::make_unique<TTemplateTestDatabase>();
        FDB = std::make_unique<TDACDatabase>();
        ConnectTestDatabase(*FDB, FFile->Path());
    }
    void TearDown() override
    {
        FDB.reset();
        FFile.reset();
        TFileLock::DestroySingleton();
    }
    QVariant Fetch(const QString& aField, const QString& aTable, const QString& aWhere = QString())
    {
        QVariant v;
        FDB->SingleValueFetch(aField, aTable, v, aWhere);
        return v;
    }
    qint64 Count(const QString& aTable, const QString& aWhere = QString()) { return Fetch("COUNT(*)", aTable, aWhere).toLongLong(); }
    // A weather file that exists.
    QString MeteoFile()
    {
        const QString path = FFile->FilePath("weather.met");
        QFile f(path);
        if (!f.exists() && f.open(QIODevice::WriteOnly)) f.write("1975 1 1 0.0\n");
        return path;
    }
    // A saved application scheme, for runs that must name one.
    qint64 NewScheme(const QString& aCaption)
    {
        TdcAPPLICATIONSCHEMES schemes(FDB.get());
        schemes.Open(omEmpty);
        TdciAPPLICATIONSCHEMES* s = schemes.Item(schemes.Insert());
        s->SetCAPTION(aCaption);
        s->Save();
        return s->APPLICATIONSCHEMEID();
    }
    // Makes a new run in aRuns valid apart from its name.
    void MakeValid(TdciRUNS& aRun, qint64 aScheme)
    {
        aRun.SetLOCATIONID(1);
        aRun.SetSUBSTANCEGUID("{00000000-0000-0000-0000-000000000001}");
        aRun.SetAPPLICATIONSCHEMEID(static_cast<int>(aScheme));
        // a new run starts and ends on the same day: the model needs a period
        aRun.SetENDDATE(EncodeDate(1970, 12, 31));
    }

    // A stored run without project, on a scheme of its own.
    qint64 NewRun(const QString& aCaption)
    {
        const qint64 scheme = NewScheme("Scheme of " + aCaption);
        TdcRUNS runs(FDB.get());
        runs.Open(omEmpty);
        TdciRUNS* run = runs.Item(runs.Insert());
        MakeValid(*run, scheme);
        run->SetCAPTION(aCaption);
        run->Save();
        return run->RUNID();
    }

    std::unique_ptr<TTemplateTestDatabase> FFile;
    std::unique_ptr<TDACDatabase> FDB;
};

