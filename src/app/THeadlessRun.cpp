#include "THeadlessRun.h"

#include "IDialogs.h"
#include "TApplicationSettings.h"
#include "TApplicationTexts.h"
#include "TDACDatabase.h"
#include "TDBVersion.h"
#include "TInstanceMarker.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

#include <memory>
#include <vector>

namespace {
void Print(std::FILE* aOut, const QString& aLine)
{
    std::fprintf(aOut, "%s\n", aLine.toLocal8Bit().constData());
}

void PrintSummary(std::FILE* aOut)
{
    TDACDatabase& db = TDACDatabaseConnection::GetSingleton().GetDACDatabase();
    Print(aOut, TApplicationTexts::ApplicationNameFileVersion());
    Print(aOut, QStringLiteral("Database: %1 (version %2)").arg(db.DBPath()).arg(TDBVersion::GetSingleton().DBVersion()));

    struct TProject {
        qint64 ID;
        QString Caption;
        QStringList Runs;
    };
    std::vector<TProject> projects;
    std::unique_ptr<IDACQuery> query;
    db.OpenQuery(QStringLiteral("SELECT PROJECTID, CAPTION FROM PROJECTS ORDER BY CAPTION, PROJECTID"), query);
    QHash<qint64, size_t> projectAt;
    while (query->Next()) {
        projectAt.insert(query->Value(0).toLongLong(), projects.size());
        projects.push_back({query->Value(0).toLongLong(), query->Value(1).toString(), {}});
    }
    query->Close();
    int runCount = 0;
    db.OpenQuery(QStringLiteral("SELECT PROJECTID, RUNID, CAPTION FROM RUNS ORDER BY PROJECTID, RUNID"), query);
    while (query->Next()) {
        ++runCount;
        const auto at = projectAt.constFind(query->Value(0).toLongLong());
        if (at != projectAt.constEnd())
            projects[*at].Runs << QStringLiteral("%1 %2").arg(query->Value(1).toLongLong()).arg(query->Value(2).toString());
    }
    query->Close();
    Print(aOut, QStringLiteral("Projects: %1, runs: %2").arg(projects.size()).arg(runCount));
    for (const TProject& p : projects) {
        Print(aOut, QStringLiteral("  %1 (%2 runs)").arg(p.Caption).arg(p.Runs.size()));
        for (const QString& run : p.Runs) Print(aOut, QStringLiteral("    ") + run);
    }
    std::fflush(aOut);
}
}  // namespace

int RunHeadless(const THeadlessOptions& aOptions)
{
    const QString exe =
        aOptions.Startup.ExecutablePath.isEmpty() ? QCoreApplication::applicationFilePath() : aOptions.Startup.ExecutablePath;
    TApplicationLifetime lifetime(aOptions.Startup);
    TInstanceMarker marker(TApplicationTexts::ApplicationNameVersion(), aOptions.MarkerFolder);
    switch (TApplicationLifetime::CheckEntry(marker, QFileInfo(exe).absolutePath(), aOptions.MarkerFolder)) {
    case TApplicationLifetime::ecAlreadyRunning:
        Print(stderr, QStringLiteral("%1 is already running.").arg(TApplicationTexts::ApplicationNameVersion()));
        return 0;
    case TApplicationLifetime::ecShellWithoutLockFile:
        Dialogs().ShowError(TApplicationLifetime::ShellRunningMessage());
        return 1;
    case TApplicationLifetime::ecStart: break;
    }

    if (!lifetime.StartUpOrShowFailure()) return 1;
    int code = 0;
    try {
        PrintSummary(aOptions.Out);
        if (aOptions.WhileRunning) aOptions.WhileRunning(marker);
    } catch (const Exception& e) {
        Dialogs().ShowError(e.Message());
        code = 1;
    }
    const QStringList failures = lifetime.ShutDown();
    for (const QString& f : failures) Dialogs().ShowError(f);
    if (!failures.isEmpty()) return 1;
    if (code == 0) Print(aOptions.Out, QStringLiteral("Shut down cleanly."));
    return code;
}
