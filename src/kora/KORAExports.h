#pragma once

// The C functions a substance plug-in library exports, by name, with their
// argument order. Texts are 8-bit (Windows-1252) and zero-terminated. A
// "buffer" pair is a character buffer and its size in characters, passed by
// reference: the function fills the buffer and answers true, or answers false
// and sets the size it needs.
extern "C" {
// GetLastError, Version, DBPath, GetSubstancesGUIDList, IncompleteAttributeName,
// IncompleteMetabsAttributeName, ChecksumName, BoolTrue, BoolFalse
typedef bool (*TKORABufferFunction)(char* aBuffer, int* aSize);
// GUIVersion, DBVersion
typedef int (*TKORAIntegerFunction)();
// IsRCVersion
typedef bool (*TKORABooleanFunction)();
// GetAttributeInfo
typedef bool (*TKORAGetAttributeInfo)(const char* aAttributeName, char* aBuffer, int* aSize);
// GetGUIDBySubstanceCode of a 3.3 library
typedef bool (*TKORAGetGUIDBySubstanceCode33)(const char* aSubstanceCode, char* aBuffer, int* aSize);
// GetGUIDBySubstanceCode of a later library
typedef bool (*TKORAGetGUIDBySubstanceCode)(const char* aSubstanceCode, bool aMustFind, char* aBuffer, int* aSize);
// Create: answers whether the substance store is connected
typedef bool (*TKORACreate)(const char* aDecimalSeparator);
// Destroy
typedef void (*TKORADestroy)();
// OpenUI
typedef bool (*TKORAOpenUI)(const char* aSubstanceGUID, bool aCloseConfirmation);
// SetModelVersions, SetCompartments, ShowSubstanceErrorMessages, StrToBoolean
typedef bool (*TKORATextFunction)(const char* aText);
// GetSubstanceCodeByGUID, EnsureUniqueSubstCode, GetSubstanceChecksumByGUID
typedef bool (*TKORATextBufferFunction)(const char* aText, char* aBuffer, int* aSize);
// GetSubstanceInfoListByGUID
typedef bool (*TKORAGetSubstanceInfoListByGUID)(const char* aSubstanceGUID, bool aOnlyRequiredAttribs, char* aBuffer,
                                                 int* aSize);
// GetMetabolitesGUIDList, GetMetabolitesList
typedef bool (*TKORAMetabolitesFunction)(const char* aParentGUID, int aCompartmentID, char* aBuffer, int* aSize);
// GetMetaboliteInfoListByGUID
typedef bool (*TKORAGetMetaboliteInfoListByGUID)(const char* aParentGUID, const char* aMetaboliteGUID, int aCompartmentID,
                                                  bool aOnlyRequiredAttribs, char* aBuffer, int* aSize);
// VanTHoffTempConversion: reference value, reference and target temperature (C), molar enthalpy (kJ/mol)
typedef double (*TKORAVanTHoffTempConversion)(double aRefValue, double aRefTemperature, double aTemperature,
                                               double aMolarEnthalpy);
// ImportSubstances
typedef bool (*TKORAImportSubstances)(const char* aFilePath, const char* aFieldSeparator, const char* aDecimalSeparator,
                                       const char* aTextQualifier, bool aLock, bool aEnsureUnique);
// ImportMetabolites
typedef bool (*TKORAImportMetabolites)(const char* aFilePath, const char* aFieldSeparator, const char* aDecimalSeparator,
                                        const char* aTextQualifier, bool aEnsureUnique);
// BooleanToStr
typedef bool (*TKORABooleanToStr)(bool aValue, char* aBuffer, int* aSize);
}
