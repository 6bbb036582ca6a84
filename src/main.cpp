#include "TCommandLine.h"
#include "TWindowedProgram.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // a command runs without windows and needs no display
    if (IsCommandLine(argc, argv)) return RunCommandLine(argc, argv);

    QApplication app(argc, argv);
    return RunWindowedProgram();
}
