/*
 * Tests how TKORAInterface finds, checks and loads the substance library and answers questions
 * through it. Each test copies a library and the example store into a temporary folder, registers
 * the library path under the current-user or local-machine key, and creates the singleton.
 * TearDown destroys the interface and registry singletons, so each test starts with neither
 * created. Dialogs are scripted through FDialogs: an expected warning or open-file dialog is
 * answered with a given path or a cancel, and its log shows what was asked. Counts read from the
 * loaded library's call counter show which answers came from the interface's caches and which from
 * the library.
 */
#include "CommonKORAConstants.h"
#include "Exceptions.h"
#include "ScriptedDialogs.h"
#include "SpecialEnvUtils.h"
#include "TKORAInterface.h"
#include "TKORARegistry.h"
#include "TRegistryKey.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QTableWidget>
#include <QTimer>

#include <functional>

#include "TempDir.h"  // ErrorOf

namespace {
// GUIDs of substances in the example store. The tests tie kParent to code Parent-A and kHighKoc to
// HighKoc-C. The metabolite GUIDs appear in the water or sediment lists their names suggest, and
// kMetBoth appears in both.
const QString kParent = "{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2C01}";
const QString kMetWater = "{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2C02}";
const QString kMetSediment = "{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2C03}";
const QString kMetBoth = "{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2C04}";
const QString kIncomplete = "{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2C07}";
const QString kHighKoc = "{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2C08}";
// Registry key whose kora_dll value holds the library path. SetPath writes it, and the tests read
// it back to see whether a failure kept or replaced the registration.
const QString kKoraKey = "SOFTWARE\\Velderwerk\\KORA";


// Collects the GUIDs in list order, so a comparison with a QStringList checks the order as well as
// the members.
QStringList GUIDs(const TKORAEntryList& aList)
{
    QStringList guids;
    for (const TKORAEntry& e : aList) guids << e.GUID;
    return guids;
}
}  // namespace

// Fixture shared by every test here: a sandbox for settings, scripted dialogs, a temporary folder
// for installed copies, and the path of the library last installed by CreateStandard.
class KoraTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Destroys whichever singleton exists, because a failed creation may leave one without the
        // other; otherwise the next test's CreateSingleton would meet a leftover object.
        if (TKORAInterface::Created()) TKORAInterface::DestroySingleton();
        if (TKORARegistry::Created()) TKORARegistry::DestroySingleton();
    }

    // Copies a library and the example store into a folder of their own; answers the library's path.
    QString Install(const char* aLibrary, const QString& aFolder = "plugin")
    {
        // Each folder name gets its own copy, so machine and user paths can point to different
        // files. The library is always named libkora.so inside its folder.
        const QString folder = FDir.filePath(aFolder);
        QDir().mkpath(folder);
        const QString path = folder + "/libkora.so";
        EXPECT_TRUE(QFile::copy(QString::fromUtf8(aLibrary), path));
        // The store goes beside the library because creation finds kora_store.json in the
        // library's folder, as the DBPath check in CreateRunsInTheLibraryFolder shows.
        EXPECT_TRUE(QFile::copy(KORA_STANDIN_STORE, folder + "/kora_store.json"));
        // The copy can carry the source's permissions; owner read and write lets the import and
        // editor tests change the store.
        QFile::setPermissions(folder + "/kora_store.json", QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    static void SetPath(TRegistryRoot aRoot, const QString& aPath)
    {
        // Writes or overwrites the kora_dll value under the chosen root.
        TRegistryKey(aRoot, kKoraKey).WriteString("kora_dll", aPath);
    }
    // True while the current-user key still has a kora_dll value, whatever path it names.
    static bool UserHasPath() { return TRegistryKey(TRegistryRoot::CurrentUser, kKoraKey).ValueExists("kora_dll"); }
    // Installs the current library as the user's and creates the interface.
    QString CreateStandard()
    {
        // FLibrary is kept so that Calls opens the same file the interface loaded.
        FLibrary = Install(KORA_STANDIN);
        SetPath(TRegistryRoot::CurrentUser, FLibrary);
        TKORAInterface::CreateSingleton(".");
        return FLibrary;
    }
    // How often the loaded stand-in ran an export.
    int Calls(const char* aExport) const
    {
        // A QLibrary on an already loaded path shares that loaded library, so the counter it reads
        // is the one the interface's calls raised.
        QLibrary library(FLibrary);
        auto count = reinterpret_cast<int (*)(const char*)>(library.resolve("KoraStandInCallCount"));
        EXPECT_NE(count, nullptr);
        // -1 marks a missing counter export, which the check above also reports as a failure.
        return count ? count(aExport) : -1;
    }

    TSettingsSandbox FSandbox;
    TScriptedDialogs FDialogs;
    // FScoped is declared after FDialogs, which it uses, and members are destroyed in reverse
    // order, so the scripting ends before FDialogs goes.
    TScopedDialogs FScoped{FDialogs};
    // Holds every installed copy and written file; it is removed with the fixture.
    QTemporaryDir FDir;
    QString FLibrary;
};

// ---- version, exports, location ----

struct VersionCase {
    // Library is the file to install. Version is put into KORA_STANDIN_VERSION before creation,
    // and the accepted branch expects it back inside the version text.
    const char* Library;
    const char* Version;
    const char* Refusal;  // empty: accepted
    // Expected from GUIVersion when accepted: 4 for the 4.4 and 5.4 cases, 3 for the 3.3 library.
    // In refusals it is 0 and never checked.
    int GUIVersion;
};

// Makes gtest print a case by its version text instead of its raw bytes.
void PrintTo(const VersionCase& aCase, std::ostream* aStream)
{
    *aStream << aCase.Version;
}

class KoraVersionTest : public KoraTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(KoraVersionTest, AcceptsOrRefusesByTheFifthWord)
{
    const VersionCase& c = GetParam();
    // Sets the version the installed library reports, for this test's scope only.
    TScopedEnvVariable version("KORA_STANDIN_VERSION", c.Version);
    const QString library = Install(c.Library);
    SetPath(TRegistryRoot::CurrentUser, library);
    // ErrorOf answers the message of whatever the lambda throws, or "no error" when nothing is
    // thrown, as the accepted branch expects.
    const std::string message = ErrorOf([] { TKORAInterface::CreateSingleton("."); });
    // An empty Refusal text marks a version that must be accepted.
    if (*c.Refusal) {
        EXPECT_EQ(message, c.Refusal);
        EXPECT_FALSE(TKORAInterface::Created());
        // A refused version never clears the registration, so the same path is still read back.
        EXPECT_EQ(TRegistryKey(TRegistryRoot::CurrentUser, kKoraKey).ReadString("kora_dll"), library) << "a refused library stays registered";
        return;
    }
    ASSERT_EQ(message, "no error");
    EXPECT_EQ(TKORAInterface::Version().toStdString(), std::string("KORA substance database version ") + c.Version);
    EXPECT_EQ(TKORAInterface::GUIVersion(), c.GUIVersion);
    EXPECT_TRUE(TKORAInterface::GetSingleton().KORADBConnected());
    // Both signatures of GetGUIDBySubstanceCode reach the library correctly.
    EXPECT_EQ(TKORAInterface::GetGUIDBySubstanceCode("Parent-A", true), kParent);
    // Called with false, an unknown code answers an empty GUID instead of raising, unlike the true
    // form used in the other tests.
    EXPECT_EQ(TKORAInterface::GetGUIDBySubstanceCode("NoSuchCode", false), "");
}

// The version is the fifth word of "KORA substance database version X". 4.4.2 and 5.4.0 are
// accepted with GUI version 4, and 3.3.0 with 3. 4.2.0 and 5.0.1 are unknown, 2.2 has its own
// refusal, and an _RC suffix is refused on either library.
INSTANTIATE_TEST_SUITE_P(
    Versions, KoraVersionTest,
    ::testing::Values(VersionCase{KORA_STANDIN, "4.4.2", "", 4}, VersionCase{KORA_STANDIN, "5.4.0", "", 4},
                      VersionCase{KORA_STANDIN_33, "3.3.0", "", 3},
                      VersionCase{KORA_STANDIN, "4.2.0", "Unknown KORA version \"KORA substance database version 4.2.0\"", 0},
                      VersionCase{KORA_STANDIN, "5.0.1", "Unknown KORA version \"KORA substance database version 5.0.1\"", 0},
                      VersionCase{KORA_STANDIN, "2.2.7", "Compatibility with KORA 2.2 is not provided.", 0},
                      VersionCase{KORA_STANDIN, "4.4.2_RC1", "Expecting a KORA dll, but this file is from a different version", 0},
                      VersionCase{KORA_STANDIN_33, "3.3.1_RC2", "Expecting a KORA dll, but this file is from a different version", 0}),
    [](const ::testing::TestParamInfo<VersionCase>& aInfo) {
        // Test names may hold only letters, digits and underscores, so the case 4.4.2_RC1 on the
        // main library becomes Library_4_4_2_RC1.
        std::string name = std::string(aInfo.param.Library == std::string(KORA_STANDIN_33) ? "Library33_" : "Library_") + aInfo.param.Version;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// The 3.3 library gives DB version 3, no RC flag, an empty DB path and empty attribute info. An
// unknown code is refused with the interface's own message rather than an EKORAException text from
// the library.
TEST_F(KoraTest, ALibraryOfThe33GenerationIsAnsweredLocallyWhereItLacksFeatures)
{
    TScopedEnvVariable version("KORA_STANDIN_VERSION", "3.3.0");
    SetPath(TRegistryRoot::CurrentUser, Install(KORA_STANDIN_33));
    TKORAInterface::CreateSingleton(".");
    EXPECT_EQ(TKORAInterface::DBVersion(), 3);
    EXPECT_FALSE(TKORAInterface::IsRCVersion());
    EXPECT_EQ(TKORAInterface::DBPath(), "");
    EXPECT_EQ(TKORAInterface::GetAttributeInfo("KomSed"), "");
    EXPECT_EQ(ErrorOf([] { TKORAInterface::GetGUIDBySubstanceCode("NoSuchCode", true); }),
              "TKORAInterface.GetGUIDBySubstanceCode : Could not find substance with code=NoSuchCode");
}

// The error names the missing export and the file. Neither singleton remains, and the user
// registration is left as written.
TEST_F(KoraTest, ALibraryMissingAnExportIsRefusedNamedAndStaysRegistered)
{
    const QString library = Install(KORA_STANDIN_INCOMPLETE);
    SetPath(TRegistryRoot::CurrentUser, library);
    EXPECT_EQ(ErrorOf([] { TKORAInterface::CreateSingleton("."); }),
              ("TKORAInterface.Create : Failure locating the address of procedure / function ShowSubstanceErrorMessages, "
               "this is not a valid KORA dll file: \"" +
               library + "\"")
                  .toStdString());
    EXPECT_FALSE(TKORAInterface::Created());
    EXPECT_FALSE(TKORARegistry::Created());
    EXPECT_EQ(TRegistryKey(TRegistryRoot::CurrentUser, kKoraKey).ReadString("kora_dll"), library);
}

// A valid machine path wins. A user value that points to a gone file is deleted, and no dialog is
// shown.
TEST_F(KoraTest, AStaleUserPathIsRemovedWhenTheMachinePathIsValid)
{
    const QString machine = Install(KORA_STANDIN, "machine");
    SetPath(TRegistryRoot::LocalMachine, machine);
    SetPath(TRegistryRoot::CurrentUser, FDir.filePath("moved/libkora.so"));
    TKORAInterface::CreateSingleton(".");
    EXPECT_EQ(TKORAInterface::GetSingleton().DLLPath(), machine);
    EXPECT_FALSE(UserHasPath());
    EXPECT_TRUE(FDialogs.Log.isEmpty());
}

// Once the machine path is valid, even a loadable user path is deleted.
TEST_F(KoraTest, AValidMachinePathAlsoRemovesAValidUserPath)
{
    const QString machine = Install(KORA_STANDIN, "machine");
    SetPath(TRegistryRoot::LocalMachine, machine);
    SetPath(TRegistryRoot::CurrentUser, Install(KORA_STANDIN, "user"));
    TKORAInterface::CreateSingleton(".");
    EXPECT_EQ(TKORAInterface::GetSingleton().DLLPath(), machine);
    EXPECT_FALSE(UserHasPath());
}

// A machine path to a gone file is passed over; the valid user path is used and kept.
TEST_F(KoraTest, AValidUserPathIsUsedWhenTheMachineHasNone)
{
    const QString user = Install(KORA_STANDIN, "user");
    SetPath(TRegistryRoot::LocalMachine, FDir.filePath("gone/libkora.so"));
    SetPath(TRegistryRoot::CurrentUser, user);
    TKORAInterface::CreateSingleton(".");
    EXPECT_EQ(TKORAInterface::GetSingleton().DLLPath(), user);
    EXPECT_TRUE(UserHasPath());
}

TEST_F(KoraTest, WithoutAValidPathTheUserLocatesTheLibrary)
{
    const QString library = Install(KORA_STANDIN);
    SetPath(TRegistryRoot::CurrentUser, FDir.filePath("moved/libkora.so"));
    // Expect queues two dialogs in order: the warning, then an open-file dialog answered with the
    // library path. The chosen path becomes the user's registration.
    FDialogs.Expect("warning", "Cannot find the dll file for KORA").Expect("open file", "", library);
    TKORAInterface::CreateSingleton(".");
    ASSERT_EQ(FDialogs.Log.size(), 2);
    // The two sentences of the warning are separated by \r\r.
    EXPECT_EQ(FDialogs.Log[0], "warning: Cannot find the dll file for KORA, it has possibly been moved to another location.\r\r"
                               "Please use the open dialog to locate this file yourself.");
    EXPECT_TRUE(FDialogs.Log[1].startsWith("open file: "));
    EXPECT_EQ(TRegistryKey(TRegistryRoot::CurrentUser, kKoraKey).ReadString("kora_dll"), library);
}

TEST_F(KoraTest, ACancelledOrUnloadableChoiceStopsTheCreationNamesTheFileAndKeepsTheRegistration)
{
    // std::nullopt answers the open-file dialog as cancelled. With nothing registered, the error
    // says so and nothing gets written.
    FDialogs.Expect("warning", "Cannot find the dll file for KORA").Expect("open file", "", std::nullopt);
    EXPECT_EQ(ErrorOf([] { TKORAInterface::CreateSingleton("."); }),
              "TKORAInterface.Create : Error locating the KORA dll path: no library is registered");
    EXPECT_FALSE(UserHasPath()) << "a cancelled choice registers nothing";

    // a registered library that is gone for a while stays registered
    const QString moved = FDir.filePath("moved/libkora.so");
    // A registered path to a gone file plus a cancel: the error names that path, and the path
    // stays registered.
    SetPath(TRegistryRoot::CurrentUser, moved);
    FDialogs.Expect("warning", "Cannot find the dll file for KORA").Expect("open file", "", std::nullopt);
    EXPECT_EQ(ErrorOf([] { TKORAInterface::CreateSingleton("."); }),
              ("TKORAInterface.Create : Error locating the KORA dll path: the registered library \"" + moved + "\" does not exist")
                  .toStdString());
    EXPECT_EQ(TRegistryKey(TRegistryRoot::CurrentUser, kKoraKey).ReadString("kora_dll"), moved);

    // A readable file that is no library, so no dialog is expected. Loading fails, the error
    // carries DLLHandle=0 and the loader's reason after the last colon, and the path stays
    // registered.
    QFile notALibrary(FDir.filePath("notes.txt"));
    ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.write("not a library");
    notALibrary.close();
    SetPath(TRegistryRoot::CurrentUser, notALibrary.fileName());
    const QString error = QString::fromStdString(ErrorOf([] { TKORAInterface::CreateSingleton("."); }));
    EXPECT_TRUE(error.startsWith("TKORAInterface.Create : Error locating the KORA dll path (DLLHandle=0): the library \"" +
                                 notALibrary.fileName() + "\" cannot be loaded: "))
        << error.toStdString();
    EXPECT_EQ(TRegistryKey(TRegistryRoot::CurrentUser, kKoraKey).ReadString("kora_dll"), notALibrary.fileName());
    EXPECT_FALSE(TKORAInterface::Created());
}

// A library chosen in the dialog lacks an export, so it is not registered and the earlier moved
// path stays.
TEST_F(KoraTest, ALocatedLibraryThatFailsIsNotRegistered)
{
    const QString incomplete = Install(KORA_STANDIN_INCOMPLETE);
    const QString moved = FDir.filePath("moved/libkora.so");
    SetPath(TRegistryRoot::CurrentUser, moved);
    FDialogs.Expect("warning", "Cannot find the dll file for KORA").Expect("open file", "", incomplete);
    EXPECT_NE(ErrorOf([] { TKORAInterface::CreateSingleton("."); }).find("this is not a valid KORA dll file"), std::string::npos);
    EXPECT_EQ(TRegistryKey(TRegistryRoot::CurrentUser, kKoraKey).ReadString("kora_dll"), moved);
}

// A failing machine library stops creation even though the user path is valid, and the user value
// is neither deleted nor changed.
TEST_F(KoraTest, AMachineLibraryThatFailsLeavesTheUserValue)
{
    SetPath(TRegistryRoot::LocalMachine, Install(KORA_STANDIN_INCOMPLETE, "machine"));
    const QString user = Install(KORA_STANDIN, "user");
    SetPath(TRegistryRoot::CurrentUser, user);
    EXPECT_NE(ErrorOf([] { TKORAInterface::CreateSingleton("."); }).find("this is not a valid KORA dll file"), std::string::npos);
    EXPECT_EQ(TRegistryKey(TRegistryRoot::CurrentUser, kKoraKey).ReadString("kora_dll"), user);
}

// The store is found in the library's folder while the process keeps its current folder, and the
// library's Create export runs exactly once.
TEST_F(KoraTest, CreateRunsInTheLibraryFolderAndRestoresTheCurrentFolder)
{
    const QString before = QDir::currentPath();
    CreateStandard();
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_EQ(TKORAInterface::DBPath(), QFileInfo(FLibrary).absolutePath() + "/kora_store.json");
    EXPECT_EQ(Calls("Create"), 1);
}

// The store is replaced by broken JSON so the library's Create fails. The message appears once in
// an error dialog and is also thrown, and it starts with the store's path; rfind at 0 checks the
// prefix.
TEST_F(KoraTest, AnUnreadableStoreStopsTheCreationWithTheLibrarysErrorAndKeepsTheRegistration)
{
    FLibrary = Install(KORA_STANDIN);
    QFile store(QFileInfo(FLibrary).absolutePath() + "/kora_store.json");
    ASSERT_TRUE(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
    store.write("{ not json");
    store.close();
    SetPath(TRegistryRoot::CurrentUser, FLibrary);
    FDialogs.Expect("error", "cannot be read");
    const std::string message = ErrorOf([] { TKORAInterface::CreateSingleton("."); });
    EXPECT_EQ(message.rfind("EKORAException: The substance store \"" + store.fileName().toStdString() + "\" cannot be read", 0), 0u)
        << message;
    EXPECT_FALSE(TKORAInterface::Created());
    EXPECT_EQ(FDialogs.Log, QStringList{"error: " + QString::fromStdString(message)});
    // the store can be mended: the library stays registered
    EXPECT_EQ(TRegistryKey(TRegistryRoot::CurrentUser, kKoraKey).ReadString("kora_dll"), FLibrary);
}

// Each store breaks one rule checked on load: a GUID used twice, two codes differing only in case,
// a link to an unknown metabolite, a compartment outside 1 to 3, and an attribute name the library
// does not know.
TEST_F(KoraTest, AStoreThatContradictsItselfIsRefusedWithItsReason)
{
    const char* substance = R"({"GUID": "{A}", "Code": "A", "Properties": {}})";
    const std::pair<QString, std::string> cases[] = {
        {QString(R"({"Substances": [%1, %1]})").arg(substance), "GUID {A} is used twice"},
        {QString(R"({"Substances": [%1, {"GUID": "{B}", "Code": "a"}]})").arg(substance), "substance code a is used twice"},
        {QString(R"({"Substances": [%1], "Metabolites": [{"Parent": "{A}", "Metabolite": "{C}", "Compartment": 2, "FraPrtDau": "0.1"}]})")
             .arg(substance),
         "metabolite link 1 names the unknown metabolite {C}"},
        {QString(R"({"Substances": [%1, {"GUID": "{B}", "Code": "B"}], "Metabolites": [{"Parent": "{A}", "Metabolite": "{B}", "Compartment": 4, "FraPrtDau": "0.1"}]})")
             .arg(substance),
         "metabolite link 1 has compartment 4, not 1, 2 or 3"},
        {R"({"Substances": [{"GUID": "{A}", "Code": "A", "Properties": {"KomSedd": "1"}}]})",
         "substance A has the unknown attribute \"KomSedd\""},
    };
    FLibrary = Install(KORA_STANDIN);
    SetPath(TRegistryRoot::CurrentUser, FLibrary);
    // Each round rewrites the store and expects one error dialog. The reason is searched after ":
    // " because it follows the library's prefix.
    for (const auto& [store, reason] : cases) {
        QFile file(QFileInfo(FLibrary).absolutePath() + "/kora_store.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(store.toUtf8());
        file.close();
        SetPath(TRegistryRoot::CurrentUser, FLibrary);
        FDialogs.Expect("error", QString::fromStdString(reason));
        const std::string message = ErrorOf([] { TKORAInterface::CreateSingleton("."); });
        EXPECT_NE(message.find(": " + reason), std::string::npos) << message;
    }
}

TEST_F(KoraTest, MethodsNeedTheObjectAndNonEmptyArguments)
{
    // Before creation, a lookup refuses with the "object not created" message, while Version(true)
    // answers an empty text instead of raising.
    EXPECT_EQ(ErrorOf([] { TKORAInterface::GetSubstanceCodeByGUID(kParent); }),
              "TKORAInterface.GetSubstanceCodeByGUID : Error, object not created, use TKORAInterface.CreateSingleton.");
    EXPECT_EQ(TKORAInterface::Version(true), "");
    CreateStandard();
    QStringList info;
    TKORAEntryList list;
    // Each argument shown is refused before any answer. A GUID of blanks counts as empty, just as
    // an empty one does.
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { TKORAInterface::GetSubstanceInfoListByGUID("  ", true, info); },
         "TKORAInterface.GetSubstanceInfoListByGUID : Error, empty substance guid"},
        {[&] { TKORAInterface::GetMetaboliteGUIDList("", 2, true, true, list); },
         "TKORAInterface.GetMetaboliteGUIDList : Error, empty substance guid"},
        {[&] { TKORAInterface::GetMetaboliteInfoListByGUID("", kMetWater, 2, true, info); },
         "TKORAInterface.GetMetaboliteInfoListByGUID : Error, empty parent guid"},
        {[&] { TKORAInterface::GetMetaboliteInfoListByGUID(kParent, " ", 2, true, info); },
         "TKORAInterface.GetMetaboliteInfoListByGUID : Error, empty metabolite guid"},
        {[&] { TKORAInterface::GetGUIDBySubstanceCode("", true); }, "TKORAInterface.GetGUIDBySubstanceCode : Error, empty substance code"},
        {[&] { TKORAInterface::GetSubstanceChecksumByGUID(""); },
         "TKORAInterface.GetSubstanceChecksumByGUID : Error, empty substance guid"},
        {[&] { TKORAInterface::OpenUI("", false); }, "TKORAInterface.OpenUI : Error, empty substance guid"},
    };
    // Every case must throw exactly its own message; a case that throws nothing yields "no error"
    // and fails.
    for (const auto& [action, expected] : cases) EXPECT_EQ(ErrorOf(action), expected);
}

// ---- lookups, caches and the library's errors ----

TEST_F(KoraTest, AGUIDAskedTwiceReachesTheLibraryOnceAndCallersGetCopies)
{
    // Info lists are cached per GUID and per flag. Each caller gets its own copy, so editing first
    // cannot change what second receives.
    CreateStandard();
    QStringList first;
    TKORAInterface::GetSubstanceInfoListByGUID(kParent, false, first);
    ASSERT_FALSE(first.isEmpty());
    first[0] = "changed by the caller";
    QStringList second;
    TKORAInterface::GetSubstanceInfoListByGUID(kParent, false, second);
    // The second question with the same key is answered from the cache: still one library call.
    EXPECT_EQ(Calls("GetSubstanceInfoListByGUID"), 1);
    EXPECT_EQ(KORAInfoValue(second, "SubstanceGUID"), kParent);
    // The same GUID with the flag true is a new key and reaches the library again.
    TKORAInterface::GetSubstanceInfoListByGUID(kParent, true, second);
    EXPECT_EQ(Calls("GetSubstanceInfoListByGUID"), 2) << "another key is another question";

    TKORAInterface::GetSubstanceChecksumByGUID(kParent);
    TKORAInterface::GetSubstanceChecksumByGUID(kParent);
    TKORAInterface::GetSubstanceCodeByGUID(kParent);
    TKORAInterface::GetSubstanceCodeByGUID(kParent);
    // Checksums and codes are cached too: two questions each, one library call each.
    EXPECT_EQ(Calls("GetSubstanceChecksumByGUID"), 1);
    EXPECT_EQ(Calls("GetSubstanceCodeByGUID"), 1);

    // ClearCaches drops the stored lists, so the next question is the library's third.
    TKORAInterface::ClearCaches();
    TKORAInterface::GetSubstanceInfoListByGUID(kParent, false, second);
    EXPECT_EQ(Calls("GetSubstanceInfoListByGUID"), 3);
}

TEST_F(KoraTest, AnUnknownGUIDGivesEmptyAnswersAndAMustFindCodeGivesTheLibrarysError)
{
    CreateStandard();
    // The list starts non-empty, so an empty result proves the call cleared it.
    QStringList info{"left over"};
    TKORAInterface::GetSubstanceInfoListByGUID("{00000000-0000-0000-0000-000000000000}", true, info);
    EXPECT_TRUE(info.isEmpty());
    EXPECT_EQ(TKORAInterface::GetSubstanceCodeByGUID("{00000000-0000-0000-0000-000000000000}"), "");
    // With true, the library's error is thrown with its EKORAException prefix. The next successful
    // lookup shows no error is left pending.
    EXPECT_EQ(ErrorOf([] { TKORAInterface::GetGUIDBySubstanceCode("NoSuchCode", true); }),
              "EKORAException: No substance with code \"NoSuchCode\"");
    // The error was handed over once; the next call is clean.
    EXPECT_EQ(TKORAInterface::GetGUIDBySubstanceCode("HighKoc-C", true), kHighKoc);
    // A 150-character code makes the message longer than the first buffer, and it must still
    // arrive complete.
    const QString longCode(150, QLatin1Char('x'));
    EXPECT_EQ(ErrorOf([&] { TKORAInterface::GetGUIDBySubstanceCode(longCode, true); }),
              "EKORAException: No substance with code \"" + longCode.toStdString() + "\"")
        << "a message longer than the first buffer arrives whole";
}

TEST_F(KoraTest, TheExampleStoreHoldsTheSubstancesTheCalculationsNeed)
{
    CreateStandard();
    const QString incompleteName = TKORAInterface::IncompleteAttributeName();
    const QString incompleteMetabsName = TKORAInterface::IncompleteMetabsAttributeName();
    TKORAEntryList substances;
    TKORAInterface::GetSubstancesGUIDList(true, false, substances);
    // At least nine substances. The parent has a non-empty value for every attribute listed, and
    // it is marked complete for itself and for its metabolites.
    ASSERT_GE(substances.size(), 9);

    QStringList parent;
    TKORAInterface::GetSubstanceInfoListByGUID(kParent, false, parent);
    for (const char* name : {"SubstanceCode", "MolMass", "PreVapRef", "TemRefVap", "MolEntVap", "SlbWatRef", "TemRefSlb",
                             "MolEntSlb", "CofDifWatRef", "KomSed", "ConLiqRefSed", "ExpFreSed", "KomSus", "ConLiqRefSus",
                             "ExpFreSus", "KsorMph", "DT50WatRef", "TemRefTraWat", "MolEntTraWat", "DT50SedRef",
                             "TemRefTraSed", "MolEntTraSed", "DT50Ref", "TemRefTra"})
        EXPECT_FALSE(KORAInfoValue(parent, name).isEmpty()) << name;
    EXPECT_FALSE(TKORAInterface::StrToBoolean(KORAInfoValue(parent, incompleteName)));
    EXPECT_FALSE(TKORAInterface::StrToBoolean(KORAInfoValue(parent, incompleteMetabsName)));
    // The checksum inside the info list matches the one the dedicated query answers.
    EXPECT_EQ(KORAInfoValue(parent, TKORAInterface::ChecksumName()), TKORAInterface::GetSubstanceChecksumByGUID(kParent));

    QStringList incomplete;
    TKORAInterface::GetSubstanceInfoListByGUID(kIncomplete, true, incomplete);
    // The incomplete substance's flag equals BooleanTrue. The two round trips show StrToBoolean
    // reads both constants as meant.
    EXPECT_EQ(KORAInfoValue(incomplete, incompleteName), TKORAInterface::BooleanTrue());
    EXPECT_TRUE(TKORAInterface::StrToBoolean(TKORAInterface::BooleanToStr(true)));
    EXPECT_FALSE(TKORAInterface::StrToBoolean(TKORAInterface::BooleanFalse()));

    using namespace CommonKORAConstants;
    TKORAEntryList water, sediment, soil;
    // Lists keep store order, and kMetBoth follows the compartment's own metabolite. The third
    // argument decides whether each entry carries its Info; the sediment list, asked with false,
    // has none.
    TKORAInterface::GetMetaboliteGUIDList(kParent, CompartmentWater, true, true, water);
    TKORAInterface::GetMetaboliteGUIDList(kParent, CompartmentSediment, false, true, sediment);
    TKORAInterface::GetMetaboliteGUIDList(kParent, CompartmentSoil, true, false, soil);
    EXPECT_EQ(GUIDs(water), QStringList({kMetWater, kMetBoth}));
    EXPECT_EQ(GUIDs(sediment), QStringList({kMetSediment, kMetBoth}));
    EXPECT_TRUE(sediment[0].Info.isEmpty()) << "asked without objects";
    EXPECT_EQ(soil.size(), 2);
    EXPECT_EQ(KORAInfoValue(water[0].Info, "FraPrtDau"), "0.3");
    EXPECT_EQ(KORAInfoValue(water[1].Info, "SubstanceCode"), "MetWS-A3");

    TKORAEntryList highKoc;
    TKORAInterface::GetMetaboliteGUIDList(kHighKoc, CompartmentWater, true, true, highKoc);
    ASSERT_EQ(highKoc.size(), 1);
    // The high-Koc parent's single water metabolite has a KomSed of at least 30000 / 1.724, about
    // 17401.
    EXPECT_GE(KORAInfoValue(highKoc[0].Info, "KomSed").toDouble(), 30000 / 1.724);
}

TEST_F(KoraTest, TheLibraryTellsWhatIsMissingAndConvertsTemperatures)
{
    CreateStandard();
    QString shown;
    // The message box is modal and blocks inside ShowSubstanceErrorMessages. The zero timer fires
    // in that box's event loop, reads its label and closes it.
    QTimer::singleShot(0, [&shown] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) shown = label->text();
        box->close();
    });
    EXPECT_TRUE(TKORAInterface::ShowSubstanceErrorMessages(kIncomplete));
    EXPECT_EQ(shown, "Incomplete-B lacks: KomSus, DT50SedRef");
    // The complete parent answers false without a box, so the one-shot timer is not needed a
    // second time.
    EXPECT_FALSE(TKORAInterface::ShowSubstanceErrorMessages(kParent));
    EXPECT_EQ(ErrorOf([] { TKORAInterface::ShowSubstanceErrorMessages("{00000000-0000-0000-0000-000000000000}"); }),
              "EKORAException: ShowSubstanceErrorMessages: unknown substance {00000000-0000-0000-0000-000000000000}");
    // Equal reference and target temperatures leave the value unchanged, whatever the enthalpy.
    EXPECT_DOUBLE_EQ(TKORAInterface::VanTHoffTempConversion(5.0, 20.0, 20.0, 95.0), 5.0);
    // A positive enthalpy raises the value with the temperature.
    EXPECT_GT(TKORAInterface::VanTHoffTempConversion(5.0, 20.0, 30.0, 95.0), 5.0);
    // A code already taken gets _1 appended; a free code is returned as given.
    EXPECT_EQ(TKORAInterface::EnsureUniqueSubstCode("Parent-A"), "Parent-A_1");
    EXPECT_EQ(TKORAInterface::EnsureUniqueSubstCode("Fresh"), "Fresh");
}

TEST_F(KoraTest, LongListsArriveWholeThroughTheSecondBufferCall)
{
    // 150 imported substances plus the example store's 9 give the 159 expected. The joined GUIDs
    // exceed GUIDListBufferSize, so the list must come through the second buffer call.
    CreateStandard();
    QFile csv(FDir.filePath("many.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("SubstanceCode;MolMass\n");
    // For i = 7 the row is Bulk-7;"17,5". Read with ';' as separator and ',' as decimal mark, that
    // MolMass becomes 17.5.
    for (int i = 0; i < 150; ++i) csv.write(QStringLiteral("Bulk-%1;\"1%2,5\"\n").arg(i).arg(i).toLatin1());
    csv.close();
    ASSERT_TRUE(TKORAInterface::ImportSubstances(csv.fileName(), ";", ",", "\"", false, false));
    TKORAEntryList substances;
    TKORAInterface::GetSubstancesGUIDList(false, true, substances);
    EXPECT_EQ(substances.size(), 159);
    EXPECT_GT(GUIDs(substances).join(';').size(), CommonKORAConstants::GUIDListBufferSize);
    const QString bulk = TKORAInterface::GetGUIDBySubstanceCode("Bulk-7", true);
    QStringList info;
    TKORAInterface::GetSubstanceInfoListByGUID(bulk, true, info);
    EXPECT_EQ(KORAInfoValue(info, "MolMass"), "17.5");
    // Only code and molar mass are given, so the imported substance is flagged incomplete.
    EXPECT_EQ(KORAInfoValue(info, TKORAInterface::IncompleteAttributeName()), TKORAInterface::BooleanTrue());
}

TEST_F(KoraTest, ImportsEmptyTheCachesAndReportWhatIsWrong)
{
    CreateStandard();
    // The checksum and the water list are fetched first so the import has cached answers to
    // invalidate.
    const QString before = TKORAInterface::GetSubstanceChecksumByGUID(kParent);
    TKORAEntryList water;
    TKORAInterface::GetMetaboliteGUIDList(kParent, 2, true, true, water);

    QFile csv(FDir.filePath("metabolites.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // The import changes MetWat-A1's DT50WatRef to 25 and adds MetNew-A6. Only dropping the cached
    // checksum and list lets the new values show.
    csv.write("ParentCode,Compartment,FraPrtDau,SubstanceCode,DT50WatRef\n"
              "Parent-A,2,0.3,MetWat-A1,25\n"
              "Parent-A,2,0.05,MetNew-A6,7\n");
    csv.close();
    ASSERT_TRUE(TKORAInterface::ImportMetabolites(csv.fileName(), ",", ".", "\"", false));
    EXPECT_NE(TKORAInterface::GetSubstanceChecksumByGUID(kParent), before) << "a changed metabolite changes its parent";
    TKORAInterface::GetMetaboliteGUIDList(kParent, 2, true, true, water);
    // Three water metabolites now: the two known ones, then the new one last.
    ASSERT_EQ(water.size(), 3);
    EXPECT_EQ(KORAInfoValue(water[0].Info, "DT50WatRef"), "25");
    EXPECT_EQ(KORAInfoValue(water[2].Info, "SubstanceCode"), "MetNew-A6");

    ASSERT_TRUE(csv.open(QIODevice::WriteOnly | QIODevice::Truncate));
    csv.write("ParentCode,Compartment,FraPrtDau,SubstanceCode\nNoParent,2,0.1,MetX\n");
    csv.close();
    EXPECT_EQ(ErrorOf([&] { TKORAInterface::ImportMetabolites(csv.fileName(), ",", ".", "\"", false); }),
              "EKORAException: Import file \"" + csv.fileName().toStdString() + "\", line 2: unknown parent code NoParent");
    const QString missing = FDir.filePath("missing.csv");
    // A missing file is refused with the interface's own prefix rather than an EKORAException.
    EXPECT_EQ(ErrorOf([&] { TKORAInterface::ImportSubstances(missing, ";", ".", "\"", false, false); }),
              "TKORAInterface.ImportSubstances : File \"" + missing.toStdString() + "\" does not exist.");
}

TEST_F(KoraTest, ModelVersionsEmptyTheCachesAndReportTheLibrarysAnswer)
{
    CreateStandard();
    QStringList info;
    TKORAInterface::GetSubstanceInfoListByGUID(kParent, true, info);
    // Accepted version text empties the info cache, so the repeated question reaches the library a
    // second time. Text the library rejects answers false.
    EXPECT_TRUE(TKORAInterface::SetModelVersions("MODEL=KAVELO/SHELL=FOCUS_KAVELO;2"));
    TKORAInterface::GetSubstanceInfoListByGUID(kParent, true, info);
    EXPECT_EQ(Calls("GetSubstanceInfoListByGUID"), 2);
    EXPECT_FALSE(TKORAInterface::SetModelVersions("nonsense"));
}

// ---- the plug-in's editor ----

class KoraEditorTest : public KoraTest {
protected:
    // Runs aEdit on the editor once it shows, then closes it with OK or Cancel.
    static void WhenEditorShows(std::function<void(QTableWidget&)> aEdit, bool aAccept)
    {
        // OpenUI blocks in the modal editor. The zero timer fires in its event loop, edits the
        // table named properties, then accepts or rejects.
        QTimer::singleShot(0, [aEdit, aAccept] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (auto* table = dialog->findChild<QTableWidget*>("properties"))
                aEdit(*table);
            else
                ADD_FAILURE() << "no property table";
            // Closing here ends the editor's loop, so OpenUI returns its result to the test.
            aAccept ? dialog->accept() : dialog->reject();
        });
    }
    static void SetValue(QTableWidget& aTable, const QString& aName, const QString& aValue)
    {
        // the code is the last column; the first is what a reader understands
        for (int row = 0; row < aTable.rowCount(); ++row)
            if (aTable.item(row, aTable.columnCount() - 1)->text() == aName) {
                // Column 1 holds the editable value.
                aTable.item(row, 1)->setText(aValue);
                return;
            }
        // Reached only when no row's last column holds the code.
        ADD_FAILURE() << "no row " << aName.toStdString();
    }
};

// Accepting stores 12.5 and drops that substance's cached list. The next read is the library's
// second call and the checksum changes.
TEST_F(KoraEditorTest, AfterAnEditASubstanceIsReadAnew)
{
    CreateStandard();
    QStringList info;
    TKORAInterface::GetSubstanceInfoListByGUID(kParent, false, info);
    const QString checksum = TKORAInterface::GetSubstanceChecksumByGUID(kParent);
    EXPECT_EQ(KORAInfoValue(info, "DT50WatRef"), "10");

    WhenEditorShows(
        [](QTableWidget& t) {
            SetValue(t, "DT50WatRef", "12.5");
            // named and with its unit, not as a bare code
            for (int row = 0; row < t.rowCount(); ++row)
                if (t.item(row, 3)->text() == "DT50WatRef") {
                    EXPECT_EQ(t.item(row, 0)->text(), "Half-life in water");
                    EXPECT_EQ(t.item(row, 2)->text(), "d");
                }
        },
        true);
    EXPECT_TRUE(TKORAInterface::OpenUI(kParent, false));
    TKORAInterface::GetSubstanceInfoListByGUID(kParent, false, info);
    EXPECT_EQ(KORAInfoValue(info, "DT50WatRef"), "12.5");
    EXPECT_NE(TKORAInterface::GetSubstanceChecksumByGUID(kParent), checksum);
    EXPECT_EQ(Calls("GetSubstanceInfoListByGUID"), 2);
}

// A rejected edit makes OpenUI answer false. The cached list is reused (still one library call),
// and after ClearCaches the store still reads 10.
TEST_F(KoraEditorTest, ACancelledEditKeepsTheStoreAndTheCaches)
{
    CreateStandard();
    QStringList info;
    TKORAInterface::GetSubstanceInfoListByGUID(kParent, false, info);
    WhenEditorShows([](QTableWidget& t) { SetValue(t, "DT50WatRef", "99"); }, false);
    EXPECT_FALSE(TKORAInterface::OpenUI(kParent, false));
    TKORAInterface::GetSubstanceInfoListByGUID(kParent, false, info);
    EXPECT_EQ(Calls("GetSubstanceInfoListByGUID"), 1);
    TKORAInterface::ClearCaches();
    TKORAInterface::GetSubstanceInfoListByGUID(kParent, false, info);
    EXPECT_EQ(KORAInfoValue(info, "DT50WatRef"), "10");
}
