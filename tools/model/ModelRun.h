#pragma once

#include <filesystem>
#include <string>

namespace kavelo_model {

enum ExitCode { ExitOk = 0, ExitInputError = 1, ExitUsage = 2, ExitInternal = 3, ExitBusy = 4 };

// A run id names files in the working folder only: letters, digits, "_", "." and "-", no "..".
bool ValidRunId(const std::string& aRunId);

// The file a model process holds locked while it works on a run: <aRunId>.lck.
std::filesystem::path RunLockFile(const std::filesystem::path& aFolder, const std::string& aRunId);

// Reads <aRunId>.txw in aFolder and writes the run's output files beside it.
// ExitBusy, touching no file, while another process works on the same run.
ExitCode RunModel(const std::filesystem::path& aFolder, const std::string& aRunId);

}  // namespace kavelo_model
