// A fake model for runner tests: records when it starts and ends in
// "<id>.times" in its working folder and works KAVELO_FAKE_MS milliseconds
// (default 200; KAVELO_FAKE_MS_<id> for one run) in between. With
// KAVELO_FAKE_SUMMARY set it leaves "<id>.sum" at the end, as a model with a
// result does; with KAVELO_FAKE_FAIL_<id> set it leaves "<id>.err" instead.
// It prints "pid <its process id>" first. With KAVELO_FAKE_PARTIAL set it
// works as the model does on its outputs: it holds "<id>.lck" locked while it
// works (a kill leaves the file behind) and writes the first lines of
// "<id>_Hydrology.csv" before it waits.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

static long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    const std::string id = argv[1];
    const char* ms = std::getenv(("KAVELO_FAKE_MS_" + id).c_str());
    if (!ms) ms = std::getenv("KAVELO_FAKE_MS");
    const int workMs = ms ? std::atoi(ms) : 200;
    std::printf("pid %d\n", static_cast<int>(getpid()));
    std::fflush(stdout);
    {
        std::ofstream out(id + ".times");
        out << "start " << NowNs() << "\n";
    }
    const bool partial = std::getenv("KAVELO_FAKE_PARTIAL") != nullptr;
    int lock = -1;
    if (partial) {
        lock = open((id + ".lck").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0) return 4;
        std::ofstream(id + "_Hydrology.csv") << "* Hydrology of run " << id << "\r\nDATE,DEPTH\r\n01-Jan-1980 00:00,0.3\r\n";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(workMs));
    if (const char* failure = std::getenv(("KAVELO_FAKE_FAIL_" + id).c_str()))
        std::ofstream(id + ".err") << failure << "\r\n";
    else if (std::getenv("KAVELO_FAKE_SUMMARY"))
        std::ofstream(id + ".sum") << "fake summary of run " << id << "\r\n";
    std::ofstream out(id + ".times", std::ios::app);
    out << "end " << NowNs() << "\n";
    if (partial) {
        unlink((id + ".lck").c_str());
        close(lock);
    }
    return 0;
}
