/*
 * Reads and writes the plug-in library's registry values under "SOFTWARE\" plus the key name,
 * either for the machine or for the user. Each method opens a new TRegistryKey on that path, does
 * one operation on it, and keeps no handle between calls. Only the user's side can be deleted.
 */
#include "TKORARegistry.h"

#include "TRegistryKey.h"

TKORARegistry::TKORARegistry(const QString& aSoftwareKeyName) : FSoftwareKeyName(aSoftwareKeyName) {}

bool TKORARegistry::HKLMVarExists(const QString& aVarName, bool aMustExist) const
{
    return TRegistryKey(TRegistryRoot::LocalMachine, RegistryKey()).ValueExists(aVarName, aMustExist);
}

QString TKORARegistry::HKLMGetStr(const QString& aVarName) const
{
    return TRegistryKey(TRegistryRoot::LocalMachine, RegistryKey()).ReadString(aVarName);
}

void TKORARegistry::HKLMSetStr(const QString& aVarName, const QString& aValue)
{
    TRegistryKey(TRegistryRoot::LocalMachine, RegistryKey()).WriteString(aVarName, aValue);
}

bool TKORARegistry::HKCUVarExists(const QString& aVarName, bool aMustExist) const
{
    return TRegistryKey(TRegistryRoot::CurrentUser, RegistryKey()).ValueExists(aVarName, aMustExist);
}

QString TKORARegistry::HKCUGetStr(const QString& aVarName) const
{
    return TRegistryKey(TRegistryRoot::CurrentUser, RegistryKey()).ReadString(aVarName);
}

void TKORARegistry::HKCUSetStr(const QString& aVarName, const QString& aValue)
{
    TRegistryKey(TRegistryRoot::CurrentUser, RegistryKey()).WriteString(aVarName, aValue);
}

// Removes a single value and leaves the user's key and its other values in place.
void TKORARegistry::HKCUDelVar(const QString& aVarName)
{
    TRegistryKey(TRegistryRoot::CurrentUser, RegistryKey()).DeleteValue(aVarName);
}

void TKORARegistry::HKCUDelKey()
{
    // Deletes the user's key itself, so every value stored under it goes at once, not just one
    // name.
    TRegistryKey(TRegistryRoot::CurrentUser, RegistryKey()).DeleteKey();
}
