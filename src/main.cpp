#include "TCommandLine.h"
#include "TGuardedApplication.h"
#include "TWindowedProgram.h"

int main(int argc, char* argv[])
{
    // a command runs without windows and needs no display
    if (IsCommandLine(argc, argv)) return RunCommandLine(argc, argv);

    TGuardedApplication app(argc, argv);
    return RunWindowedProgram();
}
