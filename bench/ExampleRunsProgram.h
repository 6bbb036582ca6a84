#pragma once

// The program started as it starts for a user on the example database with aRuns runs (and the
// statements aMore run after its own), in a folder of its own, with the stand-in substance
// library; shut down at the end of the scope.
#include "ExampleRuns.h"
#include "ScriptedDialogs.h"
#include "TApplicationLifetime.h"
#include "TRegistryKey.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

class TExampleRunsProgram {
public:
    explicit TExampleRunsProgram(int aRuns, const QStringList& aMore = {})
    {
        const QString program = FDir.filePath(QStringLiteral("KAVELO"));
        QDir().mkpath(program);
        TRegistryKey(TRegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\Velderwerk\\KORA"))
            .WriteString(QStringLiteral("kora_dll"), QStringLiteral(KORA_STANDIN));
        FDatabase = std::make_unique<TTestDatabase>(ExampleRunsStatements(FDir.filePath(QStringLiteral("Projects")), aRuns) + aMore);
        QFile ini(program + QStringLiteral("/kavelo.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[Database]\nDatabaseName=%1\nPath=%2\n")
                      .arg(QFileInfo(FDatabase->Path()).fileName(), FDatabase->Folder())
                      .toUtf8());
        ini.close();
        TStartupOptions options;
        options.ExecutablePath = program + QStringLiteral("/kavelo");
        options.ClientDir = TestClientDir();
        TApplicationLifetime::CreateSubstanceInterface();
        FLifetime = std::make_unique<TApplicationLifetime>(options);
        FLifetime->StartUp();
    }
    ~TExampleRunsProgram() { FLifetime->ShutDown(); }
    // The folder the program, its database and its projects lie in.
    QString Folder() const { return FDir.path(); }

private:
    TSettingsSandbox FSandbox;
    QTemporaryDir FDir;
    std::unique_ptr<TTestDatabase> FDatabase;
    std::unique_ptr<TApplicationLifetime> FLifetime;
};
