#pragma once

#include "ModelInput.h"

#include <string>
#include <string_view>

namespace kavelo_model {

// Reads the keyword input file text (CR LF, LF or CR line ends) into a checked model input.
// Every problem goes to aDiag with its line and keyword; when aDiag.Errors is not empty
// afterwards the result must not be simulated.
ModelInput ParseInput(std::string_view aText, const std::string& aRunId, Diagnostics& aDiag);

// Date helpers shared with the writers: days since 30-Dec-1899.
bool ParseDate(std::string_view aText, int& aDay);                       // dd-Mon-yyyy
bool ParseDateTime(std::string_view aText, int& aDay, int& aMinuteOfDay);  // dd-Mon-yyyy[-HHhMM]
bool ParseTimeOfDay(std::string_view aText, int& aMinuteOfDay);            // -HHhMM, as after a date
bool ParseNumber(std::string_view aText, double& aValue);                // finite numbers only

}  // namespace kavelo_model
