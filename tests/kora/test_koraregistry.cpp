/*
 * Checks that the registry singleton keeps machine and user values apart. The fixture creates the
 * singleton under the Velderwerk\\KORA key before each test and destroys it after, so every test
 * starts from a new instance. The sandbox member lives for the whole test. The test writes, reads
 * and deletes values, and checks the full key path named when a value is missing.
 */
#include "Exceptions.h"
#include "ScriptedDialogs.h"
#include "TKORARegistry.h"

#include <functional>

#include "TempDir.h"  // ErrorOf

class KoraRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { TKORARegistry::CreateSingleton("Velderwerk\\KORA"); }
    void TearDown() override { TKORARegistry::DestroySingleton(); }
    TSettingsSandbox FSandbox;
};

TEST_F(KoraRegistryTest, MachineAndUserValuesAreSeparateAndMissingOnesAreNamed)
{
    TKORARegistry& r = TKORARegistry::GetSingleton();
    r.HKLMSetStr("kora_dll", "/opt/kora/libkora.so");
    // The second argument decides what a missing value does: true raises an error naming the full
    // path, false just answers false.
    EXPECT_TRUE(r.HKLMVarExists("kora_dll", true));
    EXPECT_FALSE(r.HKCUVarExists("kora_dll", false)) << "the user value is never taken from the machine";
    EXPECT_EQ(ErrorOf([&] { r.HKCUGetStr("kora_dll"); }),
              "Key\\Variable: HKEY_CURRENT_USER\\SOFTWARE\\Velderwerk\\KORA\\kora_dll not found");
    EXPECT_EQ(ErrorOf([&] { r.HKLMVarExists("other", true); }),
              "Key\\Variable: HKEY_LOCAL_MACHINE\\SOFTWARE\\Velderwerk\\KORA\\other not found");
    r.HKCUSetStr("kora_dll", "/home/me/libkora.so");
    r.HKCUSetStr("other", "x");
    EXPECT_EQ(r.HKCUGetStr("kora_dll"), "/home/me/libkora.so");
    EXPECT_EQ(r.HKLMGetStr("kora_dll"), "/opt/kora/libkora.so");
    r.HKCUDelVar("kora_dll");
    EXPECT_FALSE(r.HKCUVarExists("kora_dll", false));
    EXPECT_TRUE(r.HKCUVarExists("other", false));
    r.HKCUDelKey();
    EXPECT_FALSE(r.HKCUVarExists("other", false));
    EXPECT_TRUE(r.HKLMVarExists("kora_dll", false));
}
