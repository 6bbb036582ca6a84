#pragma once

#include "ModelInput.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace kavelo_model {

// The first line of a lateral-entry file and the version this model reads.
inline constexpr const char* kEntryFormatName = "KAVELO lateral entries";
inline constexpr int kEntryFormatVersion = 1;

// Reads one lateral-entry file's text (named aName in messages) into aOut, adding to what
// earlier files put there. Rows before or after the run are counted, not kept. Each problem is
// an error on aTableLine naming the file, its line and the field. Returns false on an error.
bool ParseEntryFile(std::string_view aText, const std::string& aName, int aTableLine, const ModelInput& aInput, LateralEntries& aOut,
                    Diagnostics& aDiag);

// Reads every file of table Soil Substances (each distinct file once; a relative name is taken
// from aFolder) into aInput.Entries. A missing or unreadable file is an error.
void ReadLateralEntries(ModelInput& aInput, const std::filesystem::path& aFolder, Diagnostics& aDiag);

}  // namespace kavelo_model
