/*
 * Maps a registry-style key path onto a QSettings store in the native format, using the user scope
 * or the system scope depending on the root. The constructor takes the organisation and
 * application from the path and opens any deeper subkeys as a group. Each read first syncs and
 * requires the value. Each write or removal goes through Commit, which syncs and turns a failed
 * status into EInOutError.
 */
#include "TRegistryKey.h"

#include "DelphiFormat.h"
#include "Exceptions.h"

#include <QSettings>

TRegistryKey::TRegistryKey(TRegistryRoot aRoot, const QString& aKey) : FRoot(aRoot), FKey(aKey)
{
    // For "SOFTWARE\Org\App\Sub\Deep" the parts are SOFTWARE, Org, App, Sub and Deep, and the
    // group becomes "Sub/Deep". SkipEmptyParts makes doubled or trailing backslashes harmless.
    const QStringList parts = aKey.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.size() < 3 || parts[0].compare(QLatin1String("SOFTWARE"), Qt::CaseInsensitive) != 0)
        throw Exception(Format("Registry key \"%s\" is not of the form SOFTWARE\\<organisation>\\<application>", {aKey}));
    FSettings = std::make_unique<QSettings>(QSettings::NativeFormat,
                                            aRoot == TRegistryRoot::CurrentUser ? QSettings::UserScope : QSettings::SystemScope,
                                            parts[1], parts[2]);
    // A user value must never be answered from the machine-wide or organisation-wide store.
    FSettings->setFallbacksEnabled(false);
    // QSettings separates groups with '/', so the remaining subkeys are joined with it.
    if (parts.size() > 3) FSettings->beginGroup(parts.mid(3).join(QLatin1Char('/')));
}

TRegistryKey::~TRegistryKey() = default;

QString TRegistryKey::RootName() const
{
    return FRoot == TRegistryRoot::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER") : QStringLiteral("HKEY_LOCAL_MACHINE");
}

QString TRegistryKey::FullName(const QString& aName) const
{
    return RootName() + QLatin1Char('\\') + FKey + QLatin1Char('\\') + aName;
}

void TRegistryKey::CheckName(const QString& aName) const
{
    KAVELO_ASSERT(!aName.isEmpty(), Format("Empty value name for registry key %s\\%s", {RootName(), FKey}));
    // QSettings would read a slash or backslash in a name as a group separator, which would
    // address a value outside this key.
    if (aName.contains(QLatin1Char('/')) || aName.contains(QLatin1Char('\\')))
        throw Exception(Format("Registry value name \"%s\" may not contain a slash or backslash", {aName}));
}

bool TRegistryKey::ValueExists(const QString& aName, bool aMustExist) const
{
    CheckName(aName);
    // sync reloads values that other processes have changed since the last access, so the answer
    // reflects the store as it is now.
    FSettings->sync();
    const bool exists = FSettings->contains(aName);
    if (!exists && aMustExist) throw Exception(Format("Key\\Variable: %s\\%s\\%s not found", {RootName(), FKey, aName}));
    return exists;
}

QString TRegistryKey::ReadString(const QString& aName) const
{
    ValueExists(aName, true);
    return FSettings->value(aName).toString();
}

bool TRegistryKey::ReadBool(const QString& aName) const
{
    const QString text = ReadString(aName).trimmed();
    // After trimming, only "true" or "false" in any case, or "1" or "0", are accepted; "yes"
    // raises.
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1")) return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0")) return false;
    throw Exception(Format("Key\\Variable: %s holds \"%s\", which is not a Boolean", {FullName(aName), text}));
}

int TRegistryKey::ReadInteger(const QString& aName) const
{
    const QString text = ReadString(aName).trimmed();
    bool ok = false;
    // " 42 " becomes 42 after trimming. "4.2", empty text or a number outside the int range set ok
    // to false and raise.
    const int value = text.toInt(&ok);
    if (!ok) throw Exception(Format("Key\\Variable: %s holds \"%s\", which is not an integer", {FullName(aName), text}));
    return value;
}

void TRegistryKey::Write(const QString& aName, const QVariant& aValue)
{
    CheckName(aName);
    FSettings->setValue(aName, aValue);
    Commit(FullName(aName));
}

void TRegistryKey::Commit(const QString& aWhat)
{
    FSettings->sync();
    // The status is checked after sync so that a write the store refused raises here, naming the
    // value and the settings file.
    if (FSettings->status() != QSettings::NoError)
        throw EInOutError(Format("Cannot write %s to \"%s\"", {aWhat, FSettings->fileName()}));
}

void TRegistryKey::WriteString(const QString& aName, const QString& aValue)
{
    Write(aName, aValue);
}

void TRegistryKey::WriteBool(const QString& aName, bool aValue)
{
    Write(aName, aValue);
}

void TRegistryKey::WriteInteger(const QString& aName, int aValue)
{
    Write(aName, aValue);
}

void TRegistryKey::DeleteValue(const QString& aName)
{
    CheckName(aName);
    FSettings->remove(aName);
    Commit(FullName(aName));
}

void TRegistryKey::DeleteKey()
{
    // Inside the key's group an empty name removes everything of the group.
    FSettings->remove(QString());
    // The message names the whole key, since no single value is involved.
    Commit(RootName() + QLatin1Char('\\') + FKey);
}
