// The model program: kavelo_focus_3 <run id>, in the run folder.
#include "ModelRun.h"

#include <cstdio>
#include <filesystem>

// Arguments are checked before any work: exactly one argument, which must pass ValidRunId, or the
// usage text goes to stderr and ExitUsage is returned.
int main(int argc, char** argv)
{
    if (argc != 2 || !kavelo_model::ValidRunId(argv[1])) {
        std::fprintf(stderr, "usage: kavelo_focus_3 <run id>\n"
                             "Reads <run id>.txw in the working folder; the run id may hold letters, digits, "
                             "'_', '.' and '-' only.\n");
        return kavelo_model::ExitUsage;
    }
    // The working folder is taken as the run folder. ExitBusy gets its own message, any other
    // nonzero code points to the run's .err file, and that code becomes the exit status.
    const int rc = kavelo_model::RunModel(std::filesystem::current_path(), argv[1]);
    if (rc == kavelo_model::ExitBusy)
        std::fprintf(stderr, "kavelo_focus_3: run %s is being calculated by another model process; nothing was done\n", argv[1]);
    else if (rc != 0) std::fprintf(stderr, "kavelo_focus_3: run %s failed, see %s.err\n", argv[1], argv[1]);
    return rc;
}
