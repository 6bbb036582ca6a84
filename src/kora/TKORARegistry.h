#pragma once

#include "Singleton.h"

#include <QString>

// The registry values that locate the substance plug-in library, under
// "SOFTWARE\" + key name of the machine (HKLM) and of the user (HKCU).
class TKORARegistry : public TSingleton<TKORARegistry> {
    friend class TSingleton<TKORARegistry>;

public:
    static constexpr const char* SingletonClassName = "TKORARegistry";

    const QString& SoftwareKeyName() const { return FSoftwareKeyName; }

    bool HKLMVarExists(const QString& aVarName, bool aMustExist) const;
    QString HKLMGetStr(const QString& aVarName) const;
    void HKLMSetStr(const QString& aVarName, const QString& aValue);

    bool HKCUVarExists(const QString& aVarName, bool aMustExist) const;
    QString HKCUGetStr(const QString& aVarName) const;
    void HKCUSetStr(const QString& aVarName, const QString& aValue);
    void HKCUDelVar(const QString& aVarName);
    void HKCUDelKey();

private:
    explicit TKORARegistry(const QString& aSoftwareKeyName);
    ~TKORARegistry() override = default;
    QString RegistryKey() const { return QStringLiteral("SOFTWARE\\") + FSoftwareKeyName; }

    QString FSoftwareKeyName;
};
