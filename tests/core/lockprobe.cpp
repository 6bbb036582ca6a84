// Takes a lock from a second process: prints "LOCKED" and holds it until its
// standard input closes (or it is killed), or prints the refusal and exits 1.
#include "Exceptions.h"
#include "TFileLock.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString msg = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    TFileLock::CreateSingleton();
    try {
        TFileLock::GetSingleton().TryLock(path, msg);
    } catch (const Exception& e) {
        std::printf("%s\n", e.Message().toUtf8().constData());
        return 1;
    }
    std::printf("LOCKED\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    TFileLock::DestroySingleton();
    return 0;
}
