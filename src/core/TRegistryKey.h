#pragma once

#include <QString>

#include <memory>

class QSettings;

enum class TRegistryRoot { CurrentUser, LocalMachine };

// One key of the user or machine registry, kept in QSettings:
// "SOFTWARE\<organisation>\<application>[\<subkey>...]" maps to the settings of
// that organisation and application (the registry key itself on Windows,
// ~/.config/<organisation>/<application>.conf and /etc/xdg/... elsewhere).
// Every read looks at the stored values anew; every write reaches the store at once.
class TRegistryKey {
public:
    TRegistryKey(TRegistryRoot aRoot, const QString& aKey);
    ~TRegistryKey();
    TRegistryKey(const TRegistryKey&) = delete;
    TRegistryKey& operator=(const TRegistryKey&) = delete;

    const QString& Key() const { return FKey; }
    // "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
    QString RootName() const;

    // With aMustExist a missing value raises
    // "Key\Variable: <root>\<key>\<name> not found".
    bool ValueExists(const QString& aName, bool aMustExist = false) const;
    // The readers first require the value.
    QString ReadString(const QString& aName) const;
    bool ReadBool(const QString& aName) const;
    int ReadInteger(const QString& aName) const;

    void WriteString(const QString& aName, const QString& aValue);
    void WriteBool(const QString& aName, bool aValue);
    void WriteInteger(const QString& aName, int aValue);
    void DeleteValue(const QString& aName);
    // Removes every value of the key.
    void DeleteKey();

private:
    QString FullName(const QString& aName) const;
    void CheckName(const QString& aName) const;
    void Write(const QString& aName, const QVariant& aValue);
    void Commit(const QString& aWhat);

    TRegistryRoot FRoot;
    QString FKey;
    std::unique_ptr<QSettings> FSettings;
};
