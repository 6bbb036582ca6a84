/*
 * Wraps the substance plug-in library as a singleton. Creation finds the library's path in the
 * machine and user registry values, or asks the user for it. It then loads the library, resolves
 * its exports, checks the version and calls the library's Create from the library's own folder.
 * Every public call first checks through Self that the singleton exists. Text answers use a
 * two-try buffer exchange, and each answer is followed by a GetLastError check that raises
 * EKORAException. Lookups are cached by their arguments until an action that can change substances
 * clears the caches.
 */
#include "TKORAInterface.h"

#include "AnsiText.h"
#include "CommonKORAConstants.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "IDialogs.h"
#include "TKORARegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

using namespace CommonKORAConstants;

namespace {
// Class name that starts every error message raised here, as in "TKORAInterface.OpenUI : Error,
// ...".
constexpr const char* kClass = "TKORAInterface";
// Requests larger than this are not a text the library can mean.
constexpr int kMaxBufferSize = 64 * 1024 * 1024;

#ifdef Q_OS_WIN
// Pairs of description and pattern, separated by "|", passed to the open-file dialog when the user
// has to locate the library.
constexpr const char* kDLLFilter = "DLL files (*.dll)|*.DLL|All files (*.*)|*.*";
#else
constexpr const char* kDLLFilter = "Shared libraries (*.so)|*.so|All files (*)|*";
#endif

// Turns a flag into a piece of a cache key, so two flags make keys such as "Yes,No".
QString YesNo(bool aValue)
{
    return aValue ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Splits a library answer at ";" and drops empty pieces, so "a;;b;" gives [a, b] and an empty
// answer gives an empty list.
QStringList SplitList(const QString& aText)
{
    return aText.split(QLatin1Char(KORAListDelimiter), Qt::SkipEmptyParts);
}

QByteArray Ansi(const QString& aText)
{
    return ToAnsi(aText);
}

// Whitespace counts as empty. The check raises before any library call is made.
void CheckNotEmpty(const QString& aValue, const char* aMethod, const char* aWhat)
{
    if (aValue.trimmed().isEmpty()) throw Exception(Format("%s.%s : Error, empty %s", {kClass, aMethod, aWhat}));
}

// Copies the cached value into aResult only on a hit; on a miss aResult is left as it was.
template <class T>
bool FromCache(const QHash<QString, T>& aCache, const QString& aKey, T& aResult)
{
    const auto it = aCache.constFind(aKey);
    if (it == aCache.constEnd()) return false;
    aResult = *it;
    return true;
}

// Restores the current folder when the library's Create has run.
class TCurrentDirGuard {
public:
    // The previous folder is read before switching. If the switch fails, the constructor throws,
    // the destructor never runs, and the current folder stays unchanged.
    explicit TCurrentDirGuard(const QString& aFolder) : FPrevious(QDir::currentPath())
    {
        if (!QDir::setCurrent(aFolder)) throw Exception(Format("Cannot make \"%s\" the current folder", {aFolder}));
    }
    ~TCurrentDirGuard() { QDir::setCurrent(FPrevious); }

private:
    QString FPrevious;
};
}  // namespace

namespace {
// The entry named aName and the position of its "=", or nullptr.
const QString* FindInfo(const QStringList& aInfo, const QString& aName, qsizetype& aEqualsAt)
{
    // names that differ in case have the same length, so only an entry with its "=" just after
    // a name of that length can match: most entries are passed over without a comparison
    const qsizetype size = aName.size();
    // Fast path for a plain name. Example: for name "dt50" (size 4), the entry "DT50=12" has "="
    // at index 4 and "DT50" matches ignoring case, so aEqualsAt becomes 4.
    if (!aName.contains(QLatin1Char('='))) {
        for (const QString& entry : aInfo)
            if (entry.size() > size && entry[size] == QLatin1Char('=') && QStringView(entry).left(size).compare(aName, Qt::CaseInsensitive) == 0) {
                aEqualsAt = size;
                return &entry;
            }
        return nullptr;
    }
    for (const QString& entry : aInfo) {
        aEqualsAt = entry.indexOf(QLatin1Char('='));
        if (aEqualsAt >= 0 && QStringView(entry).left(aEqualsAt).compare(aName, Qt::CaseInsensitive) == 0) return &entry;
    }
    return nullptr;
}
}  // namespace

// Returns the text after the name's "=". Example: ["Name=X", "DT50=12.5"] with "dt50" gives
// "12.5". A missing name and an empty value both give an empty string, so use KORAInfoHasName to
// tell them apart.
QString KORAInfoValue(const QStringList& aInfo, const QString& aName)
{
    qsizetype eq = -1;
    const QString* entry = FindInfo(aInfo, aName, eq);
    return entry ? entry->mid(eq + 1) : QString();
}

// True when some entry carries the name, even if its value is empty.
bool KORAInfoHasName(const QStringList& aInfo, const QString& aName)
{
    qsizetype eq = -1;
    return FindInfo(aInfo, aName, eq) != nullptr;
}

// ---- creation ----

TKORAInterface& TKORAInterface::CreateSingleton(const QString& aDecimalSeparator)
{
    // True when the registry singleton does not exist yet, so this call creates it and is the one
    // that must undo it on failure.
    const bool registryCreated = !TKORARegistry::Created();
    if (registryCreated && !Created()) TKORARegistry::CreateSingleton(QString::fromLatin1(KORASoftwareKeyName));
    TKORAInterface* created = nullptr;
    try {
        // Runs the constructor, which locates, loads, resolves and Creates the library; any of
        // those steps can throw.
        created = &TSingleton<TKORAInterface>::CreateSingleton(aDecimalSeparator);
    } catch (...) {
        // Removes the registry only if this call created it, so that a later attempt starts fresh;
        // a registry that existed before is left alone.
        if (registryCreated && !Created() && TKORARegistry::Created()) TKORARegistry::DestroySingleton();
        throw;
    }
    try {
        // A last GetLastError check after construction. A pending error destroys the whole
        // singleton, and the registry with it, through DestroySingleton.
        created->DoTestForException();
    } catch (...) {
        // A half-working library is not kept: the caller may retry after mending.
        DestroySingleton();
        throw;
    }
    return *created;
}

// Destroys the interface first, which calls the library's Destroy and unloads it. The registry is
// then destroyed whoever created it.
void TKORAInterface::DestroySingleton()
{
    TSingleton<TKORAInterface>::DestroySingleton();
    if (TKORARegistry::Created()) TKORARegistry::DestroySingleton();
}

TKORAInterface::TKORAInterface(const QString& aDecimalSeparator)
{
    // A library that fails leaves the user's registration as it was: the next
    // start finds it again once the library is back.
    LocateDLL();
    TKORARegistry& registry = TKORARegistry::GetSingleton();
    const QString varName = QString::fromLatin1(KORADLLVarName);
    // An empty path means the registry had nothing usable and the user cancelled the dialog.
    // FLocateProblem adds which registered file was missing.
    if (FDLLPath.isEmpty())
        throw Exception(Format("%s.%s : Error locating the %s dll path", {kClass, "Create", KORAProductName}) + FLocateProblem);
    LoadDLL();
    try {
        // GetLastError and Version are resolved before ReadVersion, which needs both: it reads the
        // version text and then checks the last error.
        FGetLastError = Resolve<TKORABufferFunction>("GetLastError");
        FVersion = Resolve<TKORABufferFunction>("Version");
        ReadVersion();
        // ReadVersion has set these flags for a 3.3 library, which lacks these five exports; their
        // values come from fixed fields instead.
        if (!FGUIVersionNotSupported) FGUIVersion = Resolve<TKORAIntegerFunction>("GUIVersion");
        if (!FDBVersionNotSupported) FDBVersion = Resolve<TKORAIntegerFunction>("DBVersion");
        if (!FIsRCVersionNotSupported) FIsRCVersion = Resolve<TKORABooleanFunction>("IsRCVersion");
        if (!FDBPathNotSupported) FDBPath = Resolve<TKORABufferFunction>("DBPath");
        if (!FGetAttributeInfoNotSupported) FGetAttributeInfo = Resolve<TKORAGetAttributeInfo>("GetAttributeInfo");
        // The export GetGUIDBySubstanceCode has two signatures. The id chosen by ReadVersion (3 or
        // 4) decides which pointer is filled, and only that one is ever called.
        if (FGetGUIDBySubstanceCodeID == 3)
            FGetGUIDBySubstanceCode33 = Resolve<TKORAGetGUIDBySubstanceCode33>("GetGUIDBySubstanceCode");
        else
            FGetGUIDBySubstanceCode = Resolve<TKORAGetGUIDBySubstanceCode>("GetGUIDBySubstanceCode");
        FCreate = Resolve<TKORACreate>("Create");
        FDestroy = Resolve<TKORADestroy>("Destroy");
        FOpenUI = Resolve<TKORAOpenUI>("OpenUI");
        FSetModelVersions = Resolve<TKORATextFunction>("SetModelVersions");
        FSetCompartments = Resolve<TKORATextFunction>("SetCompartments");
        FGetSubstancesGUIDList = Resolve<TKORABufferFunction>("GetSubstancesGUIDList");
        FGetSubstanceInfoListByGUID = Resolve<TKORAGetSubstanceInfoListByGUID>("GetSubstanceInfoListByGUID");
        FGetSubstanceCodeByGUID = Resolve<TKORATextBufferFunction>("GetSubstanceCodeByGUID");
        FEnsureUniqueSubstCode = Resolve<TKORATextBufferFunction>("EnsureUniqueSubstCode");
        FGetSubstanceChecksumByGUID = Resolve<TKORATextBufferFunction>("GetSubstanceChecksumByGUID");
        FGetMetabolitesGUIDList = Resolve<TKORAMetabolitesFunction>("GetMetabolitesGUIDList");
        FGetMetaboliteInfoListByGUID = Resolve<TKORAGetMetaboliteInfoListByGUID>("GetMetaboliteInfoListByGUID");
        FGetMetabolitesList = Resolve<TKORAMetabolitesFunction>("GetMetabolitesList");
        FIncompleteAttributeName = Resolve<TKORABufferFunction>("IncompleteAttributeName");
        FIncompleteMetabsAttributeName = Resolve<TKORABufferFunction>("IncompleteMetabsAttributeName");
        FChecksumName = Resolve<TKORABufferFunction>("ChecksumName");
        FVanTHoffTempConversion = Resolve<TKORAVanTHoffTempConversion>("VanTHoffTempConversion");
        FShowSubstanceErrorMessages = Resolve<TKORATextFunction>("ShowSubstanceErrorMessages");
        FImportSubstances = Resolve<TKORAImportSubstances>("ImportSubstances");
        FImportMetabolites = Resolve<TKORAImportMetabolites>("ImportMetabolites");
        FBooleanToStr = Resolve<TKORABooleanToStr>("BooleanToStr");
        FStrToBoolean = Resolve<TKORATextFunction>("StrToBoolean");
        FBoolTrue = Resolve<TKORABufferFunction>("BoolTrue");
        FBoolFalse = Resolve<TKORABufferFunction>("BoolFalse");
        // The RC check runs only after every export resolved, so an incomplete library is refused
        // before Create is ever called.
        CheckNotRCVersion();
        CallCreate(aDecimalSeparator);
        // The user registry value changes only after Create succeeded, so a failing library leaves
        // the user's setting untouched.
        if (FDropUserPath) registry.HKCUDelVar(varName);
        if (FStoreUserPath) registry.HKCUSetStr(varName, FDLLPath);
    } catch (...) {
        // A constructor that throws never runs the destructor, so Destroy (only once Create ran)
        // and the unload happen here.
        if (FCreateCalled) FDestroy();
        FDLLHandle->unload();
        throw;
    }
}

TKORAInterface::~TKORAInterface()
{
    // Destroy only after a successful Create call; unload only a handle that is loaded.
    if (FCreateCalled && FDestroy) FDestroy();
    if (FDLLHandle && FDLLHandle->isLoaded()) FDLLHandle->unload();
}

// Order of preference: a valid machine path when a user value also exists (the user value is
// marked for removal); else a valid user path; else a valid machine path when no user value
// exists; otherwise the user is asked.
void TKORAInterface::LocateDLL()
{
    TKORARegistry& registry = TKORARegistry::GetSingleton();
    const QString varName = QString::fromLatin1(KORADLLVarName);
    QString machinePath;
    bool machinePathValid = false;
    if (registry.HKLMVarExists(varName, false)) {
        machinePath = registry.HKLMGetStr(varName);
        // The machine path counts only if it names an existing file; an empty or missing path
        // falls through to the user value.
        machinePathValid = !machinePath.isEmpty() && QFileInfo(machinePath).isFile();
        // A user value beside a valid machine value is a leftover of an older installation.
        if (machinePathValid && registry.HKCUVarExists(varName, false)) {
            FDLLPath = machinePath;
            FDropUserPath = true;
            return;
        }
    }
    const bool userHasValue = registry.HKCUVarExists(varName, false);
    const QString userPath = userHasValue ? registry.HKCUGetStr(varName) : QString();
    // A user value that is empty or names no file is ignored. With a valid machine path this case
    // was already settled above, so the dialog follows.
    if (userHasValue && !userPath.isEmpty() && QFileInfo(userPath).isFile()) {
        FDLLPath = userPath;
    } else if (!userHasValue && machinePathValid) {
        FDLLPath = machinePath;
    } else {
        Dialogs().ShowWarning(
            Format("Cannot find the dll file for %s, it has possibly been moved to another location.", {KORAProductName}) +
            QStringLiteral("\r\rPlease use the open dialog to locate this file yourself."));
        // The chosen file is not checked here; LoadDLL rejects one that cannot be loaded.
        FDLLPath = Dialogs().OpenFileName(Format("Locate the %s library", {KORAProductName}), QString::fromLatin1(kDLLFilter));
        // Only a path the user picked is written back, and that happens only after Create succeeds
        // in the constructor.
        FStoreUserPath = !FDLLPath.isEmpty();
        // The message names the registered user path first, then the machine path, and otherwise
        // says no library is registered.
        if (FDLLPath.isEmpty())
            FLocateProblem = !userPath.isEmpty()      ? Format(": the registered library \"%s\" does not exist", {userPath})
                             : !machinePath.isEmpty() ? Format(": the registered library \"%s\" does not exist", {machinePath})
                                                      : QStringLiteral(": no library is registered");
    }
}

void TKORAInterface::LoadDLL()
{
    // A failed load leaves the handle unloaded. The throw comes before the constructor's try, so
    // no Destroy or unload runs for it.
    FDLLHandle = std::make_unique<QLibrary>(FDLLPath);
    if (!FDLLHandle->load())
        throw Exception(Format("%s.%s : Error locating the %s dll path (DLLHandle=0): the library \"%s\" cannot be loaded: %s",
                               {kClass, "Create", KORAProductName, FDLLPath, FDLLHandle->errorString()}));
}

template <class F>
F TKORAInterface::Resolve(const char* aExport)
{
    // F is the export's function pointer type from KORAExports.h. A missing export makes the file
    // unusable and throws inside the constructor's try, which unloads the library.
    auto function = reinterpret_cast<F>(FDLLHandle->resolve(aExport));
    if (!function)
        throw Exception(Format("%s.%s : Failure locating the address of procedure / function %s, this is not a valid %s dll file: \"%s\"",
                               {kClass, "Create", aExport, KORAProductName, FDLLPath}));
    return function;
}

void TKORAInterface::ReadVersion()
{
    // Uses the fifth space-separated word as the version number, with its first character as the
    // major and its third as the minor. Example: fifth word "4.6.1" gives major '4' and minor '6'.
    const QString text = DoVersion();
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString number = words.size() >= 5 ? words[4] : QString();
    // A missing fifth word or one shorter than three characters leaves both characters null, which
    // ends in the "Unknown version" error.
    const QChar major = number.size() >= 3 ? number[0] : QChar();
    const QChar minor = number.size() >= 3 ? number[2] : QChar();
    if (major == QLatin1Char('2') && minor == QLatin1Char('2'))
        throw Exception(Format("Compatibility with %s 2.2 is not provided.", {KORAProductName}));
    // A 3.3 library lacks five exports. Their answers are fixed here, and the RC state comes from
    // whether "_RC" appears in the version text.
    if (major == QLatin1Char('3') && minor == QLatin1Char('3')) {
        FGUIVersionNotSupported = FDBVersionNotSupported = FIsRCVersionNotSupported = true;
        FDBPathNotSupported = FGetAttributeInfoNotSupported = true;
        FGUIVersionValue = 3;
        FDBVersionValue = 3;
        FIsRCVersionValue = text.contains(QLatin1String("_RC"));
        FDBPathValue.clear();
        FGetGUIDBySubstanceCodeID = 3;
    } else if (major.isDigit() && minor.isDigit() && major >= QLatin1Char('4') && minor >= QLatin1Char('4')) {
        FGetGUIDBySubstanceCodeID = 4;
    } else {
        throw Exception(Format("Unknown %s version \"%s\"", {KORAProductName, text}));
    }
}

void TKORAInterface::CheckNotRCVersion()
{
    // For 3.3 the RC state comes from the version text; otherwise the library is asked and its
    // last error checked. A release-candidate library is refused either way.
    const bool rc = FIsRCVersionNotSupported ? FIsRCVersionValue : FIsRCVersion();
    if (!FIsRCVersionNotSupported) DoTestForException();
    if (rc) throw Exception(Format("Expecting a %s dll, but this file is from a different version", {KORAProductName}));
}

void TKORAInterface::CallCreate(const QString& aDecimalSeparator)
{
    try {
        // The library finds its own files relative to the current folder.
        TCurrentDirGuard guard(QFileInfo(FDLLPath).absolutePath());
        // The answer records whether the substance store is connected; a false answer alone does
        // not stop creation.
        FKORADBConnected = FCreate(Ansi(aDecimalSeparator).constData());
        // Set right after Create, before the error check, so a pending error still leads the
        // constructor's catch to call Destroy.
        FCreateCalled = true;
        DoTestForException();
    } catch (const Exception& e) {
        // Errors from Create are shown to the user and then re-raised; the guard restores the
        // current folder as it unwinds.
        Dialogs().ShowError(e.Message());
        throw;
    }
}

// ---- calls ----

TKORAInterface& TKORAInterface::Self(const char* aMethod)
{
    // Every public call goes through this check. aMethod names the caller in the message when the
    // singleton does not exist.
    if (!Created()) throw Exception(Format("%s.%s : Error, object not created, use %s.CreateSingleton.", {kClass, aMethod, kClass}));
    return GetSingleton();
}

// First tries a buffer of aSize characters. If the library refuses, it must have set a larger size
// within kMaxBufferSize. Example: offered 100, it asks for 250, and one retry uses 250 characters.
// A second refusal is an assertion failure.
QString TKORAInterface::CallWithBuffer(const char* aExport, int aSize, const std::function<bool(char*, int*)>& aCall,
                                       bool aReportErrors)
{
    QByteArray buffer(aSize, ' ');
    int size = aSize;
    if (!aCall(buffer.data(), &size)) {
        const bool sizeUsable = size > aSize && size <= kMaxBufferSize;
        // When allowed, the library's own error is raised ahead of the generic assertion, since it
        // says more. DoTestForException passes false so that a failing GetLastError does not call
        // itself.
        if (!sizeUsable && aReportErrors) DoTestForException();
        KAVELO_ASSERT(sizeUsable, Format("%s.%s : %s refused a buffer of %d characters and asked for %d",
                                         {kClass, "CallWithBuffer", aExport, aSize, size}));
        const int needed = size;
        buffer = QByteArray(needed, ' ');
        if (!aCall(buffer.data(), &size)) {
            if (aReportErrors) DoTestForException();
            RaiseAssertion(Format("%s.%s : %s refused the buffer of %d characters it asked for", {kClass, "CallWithBuffer", aExport, needed}),
                           __FILE__, __LINE__);
        }
    }
    // The text ends at the first zero byte, or at the buffer's end if the library wrote none.
    return FromAnsi(buffer.constData(), qstrnlen(buffer.constData(), size_t(buffer.size())));
}

QString TKORAInterface::AskText(const char* aExport, int aSize, const std::function<bool(char*, int*)>& aCall)
{
    // The last error is checked even after a successful answer, so a pending library error still
    // raises.
    const QString text = CallWithBuffer(aExport, aSize, aCall);
    DoTestForException();
    return text;
}

QString TKORAInterface::AskText(const char* aExport, int aSize, TKORABufferFunction aFunction)
{
    return AskText(aExport, aSize, [aFunction](char* b, int* s) { return aFunction(b, s); });
}

void TKORAInterface::DoTestForException()
{
    // A failure while reading the error is not reported through GetLastError again, which would
    // recurse.
    const QString text = CallWithBuffer("GetLastError", DefaultBufferSize,
                                        [this](char* b, int* s) { return FGetLastError(b, s); }, false)
                             .trimmed();
    // A whitespace-only answer means no error.
    if (!text.isEmpty()) throw EKORAException(Format("EKORAException: %s", {text}));
}

void TKORAInterface::TestForException()
{
    Self("TestForException").DoTestForException();
}

QString TKORAInterface::DoVersion()
{
    return AskText("Version", DefaultBufferSize, FVersion);
}

QString TKORAInterface::Version(bool aSkipSingletonCheck)
{
    // With aSkipSingletonCheck set, callers can ask before creation and get an empty string
    // instead of an exception.
    if (aSkipSingletonCheck && !Created()) return QString();
    return Self("Version").DoVersion();
}

int TKORAInterface::GUIVersion()
{
    TKORAInterface& self = Self("GUIVersion");
    // A 3.3 library returns the fixed value 3 set by ReadVersion.
    if (self.FGUIVersionNotSupported) return self.FGUIVersionValue;
    return self.Checked(self.FGUIVersion());
}

int TKORAInterface::DBVersion()
{
    TKORAInterface& self = Self("DBVersion");
    if (self.FDBVersionNotSupported) return self.FDBVersionValue;
    return self.Checked(self.FDBVersion());
}

bool TKORAInterface::IsRCVersion()
{
    TKORAInterface& self = Self("IsRCVersion");
    if (self.FIsRCVersionNotSupported) return self.FIsRCVersionValue;
    return self.Checked(self.FIsRCVersion());
}

QString TKORAInterface::DBPath()
{
    TKORAInterface& self = Self("DBPath");
    // Empty for a 3.3 library, which cannot report its store path.
    if (self.FDBPathNotSupported) return self.FDBPathValue;
    return self.AskText("DBPath", DBPathBufferSize, self.FDBPath);
}

QString TKORAInterface::GetAttributeInfo(const QString& aAttributeName)
{
    TKORAInterface& self = Self("GetAttributeInfo");
    // A 3.3 library has no attribute info, so the answer is empty.
    if (self.FGetAttributeInfoNotSupported) return QString();
    // Converted once outside the lambda, so the same bytes stay alive across both buffer tries.
    const QByteArray name = Ansi(aAttributeName);
    return self.AskText("GetAttributeInfo", DefaultBufferSize,
                        [&](char* b, int* s) { return self.FGetAttributeInfo(name.constData(), b, s); });
}

void TKORAInterface::GetSubstancesGUIDList(bool aWithObjects, bool aOnlyRequiredAttribs, TKORAEntryList& aList)
{
    TKORAInterface& self = Self("GetSubstancesGUIDList");
    // Key from both flags, for example "Yes,No". The whole list is cached, including each entry's
    // info when aWithObjects is set.
    const QString key = Format("%s,%s", {YesNo(aWithObjects), YesNo(aOnlyRequiredAttribs)});
    if (FromCache(self.FGetSubstancesGUIDListCache, key, aList)) return;
    const QString text = self.AskText("GetSubstancesGUIDList", GUIDListBufferSize, self.FGetSubstancesGUIDList);
    TKORAEntryList result;
    for (const QString& guid : SplitList(text)) {
        TKORAEntry entry{guid, {}};
        // Each GUID's info comes through the cached info lookup, so repeated GUIDs cost no extra
        // library call.
        if (aWithObjects) GetSubstanceInfoListByGUID(guid, aOnlyRequiredAttribs, entry.Info);
        result << entry;
    }
    self.FGetSubstancesGUIDListCache.insert(key, result);
    aList = result;
}

void TKORAInterface::GetSubstanceInfoListByGUID(const QString& aSubstanceGUID, bool aOnlyRequiredAttribs, QStringList& aList)
{
    TKORAInterface& self = Self("GetSubstanceInfoListByGUID");
    CheckNotEmpty(aSubstanceGUID, "GetSubstanceInfoListByGUID", "substance guid");
    // Keyed by GUID and flag, for example "<guid>,Yes", because the required-only list differs
    // from the full one.
    const QString key = Format("%s,%s", {aSubstanceGUID, YesNo(aOnlyRequiredAttribs)});
    if (FromCache(self.FGetSubstanceInfoListByGUIDCache, key, aList)) return;
    const QByteArray guid = Ansi(aSubstanceGUID);
    const QString text = self.AskText("GetSubstanceInfoListByGUID", InfoListBufferSize, [&](char* b, int* s) {
        return self.FGetSubstanceInfoListByGUID(guid.constData(), aOnlyRequiredAttribs, b, s);
    });
    aList = SplitList(text);
    self.FGetSubstanceInfoListByGUIDCache.insert(key, aList);
}

void TKORAInterface::GetMetaboliteGUIDList(const QString& aSubstanceGUID, int aCompartmentID, bool aWithObjects,
                                           bool aOnlyRequiredAttribs, TKORAEntryList& aList)
{
    TKORAInterface& self = Self("GetMetaboliteGUIDList");
    CheckNotEmpty(aSubstanceGUID, "GetMetaboliteGUIDList", "substance guid");
    // Keyed by all four arguments, since the compartment and both flags change the answer.
    const QString key = Format("%s,%d,%s,%s", {aSubstanceGUID, aCompartmentID, YesNo(aWithObjects), YesNo(aOnlyRequiredAttribs)});
    if (FromCache(self.FGetMetaboliteGUIDListCache, key, aList)) return;
    const QByteArray guid = Ansi(aSubstanceGUID);
    const QString text = self.AskText("GetMetabolitesGUIDList", GUIDListBufferSize, [&](char* b, int* s) {
        return self.FGetMetabolitesGUIDList(guid.constData(), aCompartmentID, b, s);
    });
    TKORAEntryList result;
    for (const QString& metabolite : SplitList(text)) {
        TKORAEntry entry{metabolite, {}};
        // Info comes through the cached metabolite info lookup, keyed by parent, metabolite,
        // compartment and flag.
        if (aWithObjects) GetMetaboliteInfoListByGUID(aSubstanceGUID, metabolite, aCompartmentID, aOnlyRequiredAttribs, entry.Info);
        result << entry;
    }
    self.FGetMetaboliteGUIDListCache.insert(key, result);
    aList = result;
}

void TKORAInterface::GetMetaboliteInfoListByGUID(const QString& aParentGUID, const QString& aMetaboliteGUID, int aCompartmentID,
                                                 bool aOnlyRequiredAttribs, QStringList& aList)
{
    TKORAInterface& self = Self("GetMetaboliteInfoListByGUID");
    CheckNotEmpty(aParentGUID, "GetMetaboliteInfoListByGUID", "parent guid");
    CheckNotEmpty(aMetaboliteGUID, "GetMetaboliteInfoListByGUID", "metabolite guid");
    const QString key = Format("%s,%s,%d,%s", {aParentGUID, aMetaboliteGUID, aCompartmentID, YesNo(aOnlyRequiredAttribs)});
    if (FromCache(self.FGetMetaboliteInfoListByGUIDCache, key, aList)) return;
    const QByteArray parent = Ansi(aParentGUID);
    const QByteArray metabolite = Ansi(aMetaboliteGUID);
    const QString text = self.AskText("GetMetaboliteInfoListByGUID", InfoListBufferSize, [&](char* b, int* s) {
        return self.FGetMetaboliteInfoListByGUID(parent.constData(), metabolite.constData(), aCompartmentID, aOnlyRequiredAttribs, b, s);
    });
    aList = SplitList(text);
    self.FGetMetaboliteInfoListByGUIDCache.insert(key, aList);
}

void TKORAInterface::GetMetabolitesList(const QString& aParentGUID, int aCompartmentID, QStringList& aList)
{
    TKORAInterface& self = Self("GetMetabolitesList");
    CheckNotEmpty(aParentGUID, "GetMetabolitesList", "parent guid");
    const QString key = Format("%s,%d", {aParentGUID, aCompartmentID});
    if (FromCache(self.FGetMetabolitesListCache, key, aList)) return;
    const QByteArray parent = Ansi(aParentGUID);
    const QString text = self.AskText("GetMetabolitesList", MetabolitesListBufferSize, [&](char* b, int* s) {
        return self.FGetMetabolitesList(parent.constData(), aCompartmentID, b, s);
    });
    aList = SplitList(text);
    self.FGetMetabolitesListCache.insert(key, aList);
}

QString TKORAInterface::GetSubstanceCodeByGUID(const QString& aSubstanceGUID)
{
    TKORAInterface& self = Self("GetSubstanceCodeByGUID");
    CheckNotEmpty(aSubstanceGUID, "GetSubstanceCodeByGUID", "substance guid");
    // Keyed by GUID alone. A hit returns without calling the library.
    if (QString cached; FromCache(self.FGetSubstanceCodeByGUIDCache, aSubstanceGUID, cached)) return cached;
    const QByteArray guid = Ansi(aSubstanceGUID);
    const QString result = self.AskText("GetSubstanceCodeByGUID", DefaultBufferSize,
                                        [&](char* b, int* s) { return self.FGetSubstanceCodeByGUID(guid.constData(), b, s); });
    self.FGetSubstanceCodeByGUIDCache.insert(aSubstanceGUID, result);
    return result;
}

QString TKORAInterface::GetSubstanceChecksumByGUID(const QString& aSubstanceGUID)
{
    TKORAInterface& self = Self("GetSubstanceChecksumByGUID");
    CheckNotEmpty(aSubstanceGUID, "GetSubstanceChecksumByGUID", "substance guid");
    if (QString cached; FromCache(self.FGetSubstanceChecksumByGUIDCache, aSubstanceGUID, cached)) return cached;
    const QByteArray guid = Ansi(aSubstanceGUID);
    const QString result = self.AskText("GetSubstanceChecksumByGUID", DefaultBufferSize, [&](char* b, int* s) {
        return self.FGetSubstanceChecksumByGUID(guid.constData(), b, s);
    });
    self.FGetSubstanceChecksumByGUIDCache.insert(aSubstanceGUID, result);
    return result;
}

QString TKORAInterface::GetGUIDBySubstanceCode(const QString& aSubstanceCode, bool aMustFind)
{
    TKORAInterface& self = Self("GetGUIDBySubstanceCode");
    CheckNotEmpty(aSubstanceCode, "GetGUIDBySubstanceCode", "substance code");
    // Keyed by code and flag. An empty answer is cached too, so it stays empty until the caches
    // are cleared.
    const QString key = Format("%s,%s", {aSubstanceCode, YesNo(aMustFind)});
    if (QString cached; FromCache(self.FGetGUIDBySubstanceCodeCache, key, cached)) return cached;
    const QByteArray code = Ansi(aSubstanceCode);
    QString result;
    // A 3.3 library takes no must-find flag, so its empty answer is turned into an error here;
    // that error comes before the insert and is not cached.
    if (self.FGetGUIDBySubstanceCodeID == 3) {
        result = self.AskText("GetGUIDBySubstanceCode", DefaultBufferSize,
                              [&](char* b, int* s) { return self.FGetGUIDBySubstanceCode33(code.constData(), b, s); });
        if (result.isEmpty() && aMustFind)
            throw Exception(Format("%s.%s : Could not find substance with code=%s", {kClass, "GetGUIDBySubstanceCode", aSubstanceCode}));
    } else {
        // Later libraries receive aMustFind themselves and report a missing code through their
        // last error.
        result = self.AskText("GetGUIDBySubstanceCode", DefaultBufferSize,
                              [&](char* b, int* s) { return self.FGetGUIDBySubstanceCode(code.constData(), aMustFind, b, s); });
    }
    self.FGetGUIDBySubstanceCodeCache.insert(key, result);
    return result;
}

QString TKORAInterface::EnsureUniqueSubstCode(const QString& aSubstanceCode)
{
    TKORAInterface& self = Self("EnsureUniqueSubstCode");
    CheckNotEmpty(aSubstanceCode, "EnsureUniqueSubstCode", "substance code");
    const QByteArray code = Ansi(aSubstanceCode);
    // Not cached: each call asks the library.
    return self.AskText("EnsureUniqueSubstCode", DefaultBufferSize,
                        [&](char* b, int* s) { return self.FEnsureUniqueSubstCode(code.constData(), b, s); });
}

bool TKORAInterface::OpenUI(const QString& aSubstanceGUID, bool aCloseConfirmation)
{
    TKORAInterface& self = Self("OpenUI");
    CheckNotEmpty(aSubstanceGUID, "OpenUI", "substance guid");
    const bool changed = self.FOpenUI(Ansi(aSubstanceGUID).constData(), aCloseConfirmation);
    // Caches are dropped only when the library reports a change. They are dropped before the error
    // check, so an error after a change still clears stale answers.
    if (changed) self.ClearCaches();
    self.DoTestForException();
    return changed;
}

bool TKORAInterface::SetModelVersions(const QString& aModelVersions)
{
    TKORAInterface& self = Self("SetModelVersions");
    const bool result = self.FSetModelVersions(Ansi(aModelVersions).constData());
    // Caches are cleared whatever the result, before the error check.
    self.ClearCaches();
    self.DoTestForException();
    return result;
}

bool TKORAInterface::SetCompartments(const QString& aCompartments)
{
    TKORAInterface& self = Self("SetCompartments");
    // Unlike SetModelVersions, this leaves the caches as they are.
    return self.Checked(self.FSetCompartments(Ansi(aCompartments).constData()));
}

bool TKORAInterface::ShowSubstanceErrorMessages(const QString& aSubstanceGUID)
{
    TKORAInterface& self = Self("ShowSubstanceErrorMessages");
    CheckNotEmpty(aSubstanceGUID, "ShowSubstanceErrorMessages", "substance guid");
    return self.Checked(self.FShowSubstanceErrorMessages(Ansi(aSubstanceGUID).constData()));
}

bool TKORAInterface::ImportSubstances(const QString& aFilePath, const QString& aFieldSeparator, const QString& aDecimalSeparator,
                                      const QString& aTextQualifier, bool aLock, bool aEnsureUnique)
{
    TKORAInterface& self = Self("ImportSubstances");
    // Caches are cleared before the file check, so even a missing file drops them.
    self.ClearCaches();
    if (!QFileInfo::exists(aFilePath))
        throw Exception(Format("%s.%s : File \"%s\" does not exist.", {kClass, "ImportSubstances", aFilePath}));
    return self.Checked(self.FImportSubstances(Ansi(aFilePath).constData(), Ansi(aFieldSeparator).constData(),
                                               Ansi(aDecimalSeparator).constData(), Ansi(aTextQualifier).constData(), aLock,
                                               aEnsureUnique));
}

bool TKORAInterface::ImportMetabolites(const QString& aFilePath, const QString& aFieldSeparator, const QString& aDecimalSeparator,
                                       const QString& aTextQualifier, bool aEnsureUnique)
{
    TKORAInterface& self = Self("ImportMetabolites");
    // Same order as ImportSubstances: caches are cleared, then the file must exist.
    self.ClearCaches();
    if (!QFileInfo::exists(aFilePath))
        throw Exception(Format("%s.%s : File \"%s\" does not exist.", {kClass, "ImportMetabolites", aFilePath}));
    return self.Checked(self.FImportMetabolites(Ansi(aFilePath).constData(), Ansi(aFieldSeparator).constData(),
                                                Ansi(aDecimalSeparator).constData(), Ansi(aTextQualifier).constData(),
                                                aEnsureUnique));
}

double TKORAInterface::VanTHoffTempConversion(double aRefValue, double aRefTemperature, double aTemperature, double aMolarEnthalpy)
{
    TKORAInterface& self = Self("VanTHoffTempConversion");
    // Passed straight to the library, with temperatures in degrees Celsius and enthalpy in kJ/mol,
    // and never cached.
    return self.Checked(self.FVanTHoffTempConversion(aRefValue, aRefTemperature, aTemperature, aMolarEnthalpy));
}

QString TKORAInterface::IncompleteAttributeName()
{
    TKORAInterface& self = Self("IncompleteAttributeName");
    return self.AskText("IncompleteAttributeName", DefaultBufferSize, self.FIncompleteAttributeName);
}

QString TKORAInterface::IncompleteMetabsAttributeName()
{
    TKORAInterface& self = Self("IncompleteMetabsAttributeName");
    return self.AskText("IncompleteMetabsAttributeName", DefaultBufferSize, self.FIncompleteMetabsAttributeName);
}

QString TKORAInterface::ChecksumName()
{
    TKORAInterface& self = Self("ChecksumName");
    return self.AskText("ChecksumName", DefaultBufferSize, self.FChecksumName);
}

QString TKORAInterface::BooleanTrue()
{
    TKORAInterface& self = Self("BooleanTrue");
    // The library's word for true; the buffer is BooleanTextBufferSize characters, and the retry
    // covers longer words.
    return self.AskText("BoolTrue", BooleanTextBufferSize, self.FBoolTrue);
}

QString TKORAInterface::BooleanFalse()
{
    TKORAInterface& self = Self("BooleanFalse");
    return self.AskText("BoolFalse", BooleanTextBufferSize, self.FBoolFalse);
}

QString TKORAInterface::BooleanToStr(bool aValue)
{
    TKORAInterface& self = Self("BooleanToStr");
    // Converted by the library, so the text matches what StrToBoolean reads back.
    return self.AskText("BooleanToStr", BooleanTextBufferSize,
                        [&](char* b, int* s) { return self.FBooleanToStr(aValue, b, s); });
}

bool TKORAInterface::StrToBoolean(const QString& aStrBool)
{
    TKORAInterface& self = Self("StrToBoolean");
    return self.Checked(self.FStrToBoolean(Ansi(aStrBool).constData()));
}

// Clears all eight lookup caches. Version values and RC flags fixed at creation are kept, and the
// singleton must exist.
void TKORAInterface::ClearCaches()
{
    TKORAInterface& self = Self("ClearCaches");
    self.FGetSubstancesGUIDListCache.clear();
    self.FGetSubstanceInfoListByGUIDCache.clear();
    self.FGetSubstanceChecksumByGUIDCache.clear();
    self.FGetMetaboliteGUIDListCache.clear();
    self.FGetMetaboliteInfoListByGUIDCache.clear();
    self.FGetMetabolitesListCache.clear();
    self.FGetSubstanceCodeByGUIDCache.clear();
    self.FGetGUIDBySubstanceCodeCache.clear();
}
