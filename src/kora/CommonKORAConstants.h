#pragma once

// Names and sizes shared by everything that talks to the substance plug-in.
namespace CommonKORAConstants {
inline constexpr const char* KORADLLVarName = "kora_dll";
inline constexpr const char* KORASoftwareKeyName = "Velderwerk\\KORA";
inline constexpr const char* KORAProductName = "KORA";
inline constexpr char KORAListDelimiter = ';';

// Initial buffer sizes of the text answers.
inline constexpr int GUIDListBufferSize = 3901;
inline constexpr int InfoListBufferSize = 1501;
inline constexpr int MetabolitesListBufferSize = 381;
inline constexpr int BooleanTextBufferSize = 10;
inline constexpr int DBPathBufferSize = 80;
inline constexpr int DefaultBufferSize = 100;

// Compartments in which metabolites are formed.
inline constexpr int CompartmentSoil = 1;
inline constexpr int CompartmentWater = 2;
inline constexpr int CompartmentSediment = 3;
}  // namespace CommonKORAConstants
