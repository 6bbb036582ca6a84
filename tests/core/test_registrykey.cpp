/*
 * Checks TRegistryKey inside a settings sandbox. Values written under a key show up at once to a
 * separate native-format QSettings reader, and the subkeys after the application name become a
 * group path. Reading a value as the wrong type raises an error that names the full key and value.
 * Keys must have the form SOFTWARE, organisation, application, and DeleteKey removes the key's
 * values.
 */
#include "AppTestSupport.h"
#include "TRegistryKey.h"

#include <QSettings>

TEST(RegistryKey, KeysMapToTheirOwnStoreAndTypesAreChecked)
{
    TSettingsSandbox sandbox;
    TRegistryKey key(TRegistryRoot::CurrentUser, "SOFTWARE\\Velderwerk\\KAVELO64\\Sub\\Deeper");
    key.WriteInteger("Count", 5);
    key.WriteBool("Flag", true);
    key.WriteString("Text", "C:\\Pelka,projects");
    // Written through: a separate reader sees the values at once, in the group of the subkeys.
    QSettings reader(QSettings::NativeFormat, QSettings::UserScope, "Velderwerk", "KAVELO64");
    EXPECT_EQ(reader.value("Sub/Deeper/Count").toInt(), 5);
    EXPECT_EQ(key.ReadInteger("Count"), 5);
    EXPECT_TRUE(key.ReadBool("Flag"));
    EXPECT_EQ(key.ReadString("Text"), "C:\\Pelka,projects");
    // The message shows the root, the whole key path, the value's name and its stored text.
    EXPECT_EQ(ErrorOf([&] { key.ReadInteger("Text"); }),
              "Key\\Variable: HKEY_CURRENT_USER\\SOFTWARE\\Velderwerk\\KAVELO64\\Sub\\Deeper\\Text holds "
              "\"C:\\Pelka,projects\", which is not an integer");
    EXPECT_EQ(ErrorOf([&] { key.ReadBool("Count"); }),
              "Key\\Variable: HKEY_CURRENT_USER\\SOFTWARE\\Velderwerk\\KAVELO64\\Sub\\Deeper\\Count holds \"5\", which is not a Boolean");
    EXPECT_THROW(key.WriteString("", "x"), EAssertionFailed);
    EXPECT_EQ(ErrorOf([] { TRegistryKey(TRegistryRoot::CurrentUser, "Velderwerk\\KAVELO64"); }),
              "Registry key \"Velderwerk\\KAVELO64\" is not of the form SOFTWARE\\<organisation>\\<application>");
    key.DeleteKey();
    EXPECT_FALSE(key.ValueExists("Count"));
    // The same path under the local-machine root holds no Flag either.
    EXPECT_FALSE(TRegistryKey(TRegistryRoot::LocalMachine, "SOFTWARE\\Velderwerk\\KAVELO64\\Sub\\Deeper").ValueExists("Flag"));
}
