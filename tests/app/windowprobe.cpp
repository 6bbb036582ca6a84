// The windowed program for the signal tests, as the program runs it, for a
// program folder of a test.
//   <executable-path> <marker-folder>: prints "SHOWN" once the main window shows.
//   <executable-path> <marker-folder> calculate <project-id>: also opens the
//     runs window of that project and calculates its selected runs on 2 cores,
//     printing "STATUS <run> <status>" for every status stored.
// Its exit code is the program's.
#include "TCalculation.h"
#include "TDACDatabase.h"
#include "TWindowedProgram.h"
#include "TfrmProjects.h"
#include "TfrmRuns.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {
void Print(const QString& aLine)
{
    std::printf("%s\n", aLine.toLocal8Bit().constData());
    std::fflush(stdout);
}

void CalculateOnOpen(TfrmProjects& aWindow, int aProjectID)
{
    aWindow.SetOpenRuns([&aWindow, aProjectID](int) {
        TfrmRuns runs(&TDACDatabaseConnection::GetSingleton().GetDACDatabase(), aProjectID, &aWindow);
        runs.SetOptionsSource([](int, TCalculationOptions& aOptions) {
            aOptions.Execute = true;
            aOptions.Cores = 2;
            return true;
        });
        QObject::connect(&runs, &TfrmRuns::CalculationStarted, &runs, [](TCalculation* aCalculation) {
            QObject::connect(aCalculation, &TCalculation::RunStatusChanged, aCalculation,
                             [](int aRunID, const QString& aStatus) { Print(QStringLiteral("STATUS %1 %2").arg(aRunID).arg(aStatus)); });
        });
        QTimer::singleShot(0, &runs, [&runs] { runs.Calculate(); });
        runs.exec();
        return runs.GotoProjects();
    });
    QTimer::singleShot(0, &aWindow, [&aWindow] { aWindow.findChild<QPushButton*>(QStringLiteral("btnOpenRuns"))->click(); });
}
}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 3 && !(args.size() == 5 && args[3] == QLatin1String("calculate"))) {
        std::fprintf(stderr, "usage: kavelo_windowprobe <executable-path> <marker-folder> [calculate <project-id>]\n");
        return 2;
    }
    TWindowedOptions options;
    options.Startup.ExecutablePath = args[1];
    options.MarkerFolder = args[2];
    const int project = args.size() == 5 ? args[4].toInt() : 0;
    options.WhenShown = [project](TfrmProjects& aWindow) {
        Print(QStringLiteral("SHOWN"));
        if (project > 0) CalculateOnOpen(aWindow, project);
    };
    return RunWindowedProgram(options);
}
