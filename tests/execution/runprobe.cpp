// Starts a program the way the runner does and waits for it: the program's
// standard output is ours. For tests that kill this probe.
#include "ExecuteExternal.h"

#include <QString>

int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    TExternalProcess process;
    if (!process.Start(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                       TWindowMode::wmNORMAL))
        return 3;
    return process.Wait(false);
}
