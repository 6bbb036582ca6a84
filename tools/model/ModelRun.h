#pragma once

#include <filesystem>
#include <string>

namespace kavelo_model {

enum ExitCode { ExitOk = 0, ExitInputError = 1, ExitUsage = 2, ExitInternal = 3 };

// A run id names files in the working folder only: letters, digits, "_", "." and "-", no "..".
bool ValidRunId(const std::string& aRunId);

// Reads <aRunId>.txw in aFolder and writes the run's output files beside it.
ExitCode RunModel(const std::filesystem::path& aFolder, const std::string& aRunId);

}  // namespace kavelo_model
