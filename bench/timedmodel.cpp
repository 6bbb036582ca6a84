// Stands in for the model program in the command-line benchmark: runs the
// model KAVELO_BENCH_MODEL with the same argument in the same folder and
// appends the run id and the model's own wall time in nanoseconds to
// KAVELO_BENCH_TIMES. Answers the model's exit code.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int main(int argc, char** argv)
{
    const char* model = std::getenv("KAVELO_BENCH_MODEL");
    const char* times = std::getenv("KAVELO_BENCH_TIMES");
    if (!model || !times || argc != 2) return 2;
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    char* args[] = {const_cast<char*>(model), argv[1], nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, model, nullptr, nullptr, args, environ) != 0) return 3;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    const long long ns = (end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%s %lld\n", argv[1], ns);
    const int fd = open(times, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = write(fd, line, static_cast<size_t>(n));
        close(fd);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
}
