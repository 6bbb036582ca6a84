#pragma once

#include "ScriptedDialogs.h"
#include "TApplicationLifetime.h"
#include "TDACFirebird.h"
#include "TMakeDb.h"
#include "TRegistryKey.h"
#include "TestDatabase.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A program folder "KAVELO" in a temporary folder, with its ini file naming a
// fresh database built from the DDL and a data script, the stand-in substance
// library registered for the user, and settings that never reach the real ones.
class StartupTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(ProgramDir()));
        ASSERT_TRUE(QDir().mkpath(MarkerDir()));
        TRegistryKey(TRegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\Velderwerk\\KORA"))
            .WriteString(QStringLiteral("kora_dll"), QStringLiteral(KORA_STANDIN));
    }
    void TearDown() override { TApplicationLifetime().ShutDown(); }

    QString ProgramDir() const { return FDir.filePath(QStringLiteral("KAVELO")); }
    QString Executable() const { return ProgramDir() + QStringLiteral("/kavelo"); }
    QString IniFile() const { return ProgramDir() + QStringLiteral("/kavelo.ini"); }
    QString MarkerDir() const { return FDir.filePath(QStringLiteral("markers")); }

    // The template database plus aExtra statements; with aExample also the example project.
    void MakeDatabase(const QStringList& aExtra = {}, bool aExample = false)
    {
        // a copy of what the build made: the schema and the reference data are not written again per test
        QStringList statements;
        if (aExample)
            statements << QStringLiteral("UPDATE PROJECTS SET PATH = REPLACE(PATH, '%1', '%2')")
                              .arg(TestProjectsPlaceholder(), FDir.filePath(QStringLiteral("PelkaProjects")));
        statements += aExtra;
        FDatabase = std::make_unique<TTestDatabase>(TCopyOf{aExample ? TestExampleDatabasePath() : TTemplateTestDatabase::TemplatePath()},
                                                    statements);
        WriteIni(FDatabase->Path());
    }
    void WriteIni(const QString& aDatabase)
    {
        const QFileInfo db(aDatabase);
        WriteText(IniFile(), QStringLiteral("[Database]\nDatabaseName=%1\nPath=%2\n").arg(db.fileName(), db.absolutePath()).toUtf8());
    }
    TStartupOptions Options() const
    {
        TStartupOptions options;
        options.ExecutablePath = Executable();
        options.ClientDir = TestClientDir();
        return options;
    }
    QString DatabasePath() const { return FDatabase->Path(); }

    // The probe with settings in this test's sandbox.
    std::unique_ptr<QProcess> StartProbe(const QStringList& aArgs)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), FSandbox.Path() + QStringLiteral("/user"));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), FSandbox.Path() + QStringLiteral("/machine"));
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(KAVELO_STARTPROBE), aArgs);
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }
    // The probe's next line of output (waits for it; empty when the probe ended first).
    static QByteArray NextLine(QProcess& aProbe)
    {
        while (!aProbe.canReadLine())
            if (!aProbe.waitForReadyRead(30000)) break;
        return aProbe.readLine().trimmed();
    }
    static int EndProbe(QProcess& aProbe)
    {
        aProbe.closeWriteChannel();
        EXPECT_TRUE(aProbe.waitForFinished(30000));
        return aProbe.exitCode();
    }

    TSettingsSandbox FSandbox;
    QTemporaryDir FDir;
    TScriptedDialogs FDialogs;
    TScopedDialogs FInstalled{FDialogs};
    std::unique_ptr<TTestDatabase> FDatabase;
};
