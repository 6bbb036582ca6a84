// The stand-in substance plug-in: every export of the plug-in interface over
// the store of TKoraStore. Errors are kept for GetLastError; a function that
// fails still answers its buffer (empty) so that callers ask GetLastError.
#include "AnsiText.h"
#include "KORAExports.h"
#include "TKoraEditor.h"
#include "TKoraStore.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QMessageBox>

#include <cmath>
#include <cstring>
#include <memory>

#if defined(_WIN32)
// Gives each export C linkage, so its name is not mangled, and makes it visible outside the shared
// library on Windows and on GCC/Clang builds.
#define KORA_EXPORT extern "C" __declspec(dllexport)
#else
#define KORA_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {
// Holds everything the exports share; its one instance lives in State().
struct TState {
    // Set only by a successful Create and reset by Destroy or a failed Create. Exports that need
    // it fetch it through Store().
    std::unique_ptr<TKoraStore> Store;
    // Holds one message only: a later SetError overwrites a message that has not been read.
    QString LastError;
    QString DecimalSeparator = QStringLiteral(".");
    QString ModelVersions;
    // All three compartments until SetCompartments stores another list.
    QString Compartments = QStringLiteral("1;2;3");
    // Calls per export name, raised by Count and read by KoraStandInCallCount.
    QHash<QByteArray, int> Calls;
};

TState& State()
{
    // A function-local static is built on first use, so it exists before any export touches it,
    // whatever the load order.
    static TState state;
    return state;
}

void Count(const char* aExport)
{
    // operator[] inserts 0 for a new name before the increment, so the first call of an export
    // counts as 1.
    ++State().Calls[QByteArray(aExport)];
}

QString Text(const char* aText)
{
    // A null pointer gives an empty text; otherwise the bytes up to the terminator are converted
    // by FromAnsi.
    return aText ? FromAnsi(aText, qsizetype(std::strlen(aText))) : QString();
}

// Fills a caller's buffer. When the buffer is null or too small, it writes the needed size, bytes
// plus terminator, and returns false, so a caller can ask once for the size and call again.
// Example: "1;3" needs 4; with *aSize 3, *aSize becomes 4 and the answer is false.
bool Answer(const QString& aText, char* aBuffer, int* aSize)
{
    const QByteArray bytes = ToAnsi(aText);
    // Without a size pointer there is nowhere to report the length, so nothing is written and no
    // error is set.
    if (!aSize) return false;
    if (!aBuffer || *aSize < bytes.size() + 1) {
        *aSize = int(bytes.size() + 1);
        return false;
    }
    // On success *aSize keeps the value the caller passed; it is not set to the length written.
    std::memcpy(aBuffer, bytes.constData(), size_t(bytes.size()));
    aBuffer[bytes.size()] = '\0';
    return true;
}

void SetError(const QString& aMessage)
{
    State().LastError = aMessage;
}

// The store, or null with the error set when Create has not run.
TKoraStore* Store(const char* aExport)
{
    // The message names the calling export, so GetLastError tells which call ran before Create.
    if (!State().Store) SetError(QStringLiteral("%1: the substance store is not open, call Create first").arg(aExport));
    return State().Store.get();
}

// The number is chosen at build time and replaced by KORA_STANDIN_VERSION when that is not blank
// after trimming. Example: " 4.5_RC " gives "KORA substance database version 4.5_RC", and
// IsRCVersion then answers true.
QString VersionText()
{
#ifdef KORA_STANDIN_API33
    QString number = QStringLiteral("3.3.0");
#else
    QString number = QStringLiteral("4.4.2");
#endif
    const QString configured = qEnvironmentVariable("KORA_STANDIN_VERSION").trimmed();
    if (!configured.isEmpty()) number = configured;
    return QStringLiteral("KORA substance database version %1").arg(number);
}

bool IsGUIApplication()
{
    // True only when the application object is a QApplication. A console QCoreApplication, or none
    // at all, gives false because qobject_cast of null is null.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// The separators of an import file, each one character (an empty text: none).
struct TSeparators {
    // A null QChar means no field separator or no text qualifier; the decimal separator falls back
    // to '.'.
    QChar Field;
    QChar Decimal = QLatin1Char('.');
    QChar Qualifier;

    // && stops at the first bad separator, leaving the later ones at their defaults and its
    // message in LastError.
    bool Read(const char* aField, const char* aDecimal, const char* aQualifier)
    {
        return One(aField, "The field separator", Field) && One(aDecimal, "The decimal separator", Decimal) &&
               One(aQualifier, "The text qualifier", Qualifier);
    }

private:
    // Null or empty text keeps aChar's default, one character replaces it, and more than one
    // fails.
    static bool One(const char* aText, const char* aWhat, QChar& aChar)
    {
        const QString t = Text(aText);
        if (t.size() > 1) {
            SetError(QStringLiteral("%1 must be one character, not \"%2\"").arg(aWhat, t));
            return false;
        }
        if (!t.isEmpty()) aChar = t[0];
        return true;
    }
};
}  // namespace

// Not counted in Calls, unlike the other plug-in exports.
KORA_EXPORT bool GetLastError(char* aBuffer, int* aSize)
{
    // The error is kept until it has been handed over.
    if (!Answer(State().LastError, aBuffer, aSize)) return false;
    // Cleared only after a successful copy, so a call that only asks for the size leaves the
    // message for the next call.
    State().LastError.clear();
    return true;
}

KORA_EXPORT bool Version(char* aBuffer, int* aSize)
{
    Count("Version");
    return Answer(VersionText(), aBuffer, aSize);
}

#ifndef KORA_STANDIN_API33
KORA_EXPORT int GUIVersion()
{
    Count("GUIVersion");
    // A fixed answer that does not depend on the store.
    return 4;
}

KORA_EXPORT int DBVersion()
{
    Count("DBVersion");
    return 4;
}

KORA_EXPORT bool IsRCVersion()
{
    Count("IsRCVersion");
    // The "_RC" match is case-sensitive and looks anywhere in the text, including a number set
    // through the environment.
    return VersionText().contains(QLatin1String("_RC"));
}

KORA_EXPORT bool DBPath(char* aBuffer, int* aSize)
{
    Count("DBPath");
    // Before Create this answers an empty path without setting an error.
    return Answer(State().Store ? State().Store->FileName() : QString(), aBuffer, aSize);
}

KORA_EXPORT bool GetAttributeInfo(const char* aAttributeName, char* aBuffer, int* aSize)
{
    Count("GetAttributeInfo");
    const QString name = Text(aAttributeName);
    // A name counts as required if it is in RequiredAttributes. A name in neither list sets the
    // error and answers empty text; a known one answers "Name=<name>;Required=" followed by
    // TrueWord or FalseWord.
    const bool required = TKoraStore::RequiredAttributes().contains(name);
    if (!required && !TKoraStore::OptionalAttributes().contains(name)) {
        SetError(QStringLiteral("GetAttributeInfo: unknown attribute \"%1\"").arg(name));
        return Answer(QString(), aBuffer, aSize);
    }
    return Answer(QStringLiteral("Name=%1;Required=%2").arg(name, required ? TKoraStore::TrueWord : TKoraStore::FalseWord),
                  aBuffer, aSize);
}

KORA_EXPORT bool GetGUIDBySubstanceCode(const char* aSubstanceCode, bool aMustFind, char* aBuffer, int* aSize)
#else
KORA_EXPORT bool GetGUIDBySubstanceCode(const char* aSubstanceCode, char* aBuffer, int* aSize)
#endif
{
    Count("GetGUIDBySubstanceCode");
    TKoraStore* store = Store("GetGUIDBySubstanceCode");
    if (!store) return Answer(QString(), aBuffer, aSize);
    const QString code = Text(aSubstanceCode);
    const TKoraSubstance* s = store->FindByCode(code);
#ifndef KORA_STANDIN_API33
    // A missing code sets an error only when aMustFind is true; otherwise the empty answer alone
    // shows that nothing was found.
    if (!s && aMustFind) SetError(QStringLiteral("No substance with code \"%1\"").arg(code));
#endif
    return Answer(s ? s->GUID : QString(), aBuffer, aSize);
}

KORA_EXPORT bool Create(const char* aDecimalSeparator)
{
    Count("Create");
    TState& state = State();
    // Stored before the load, so a failed Create still changes the separator.
    state.DecimalSeparator = Text(aDecimalSeparator);
    // The store lies in the current folder, which the caller sets to the library's folder.
    auto store = std::make_unique<TKoraStore>();
    // Loads into a fresh store first. On failure the previous store is dropped as well, so later
    // exports report that no store is open instead of using stale data.
    if (!store->Load(QDir::current().absoluteFilePath(QStringLiteral("kora_store.json")))) {
        SetError(store->Error());
        state.Store.reset();
        return false;
    }
    state.Store = std::move(store);
    return true;
}

KORA_EXPORT void Destroy()
{
    Count("Destroy");
    // Afterwards every export that needs the store fails through Store() until Create runs again.
    State().Store.reset();
}

KORA_EXPORT bool OpenUI(const char* aSubstanceGUID, bool aCloseConfirmation)
{
    Count("OpenUI");
    TKoraStore* store = Store("OpenUI");
    if (!store) return false;
    if (!IsGUIApplication()) {
        SetError(QStringLiteral("OpenUI: the substance editor needs a graphical session"));
        return false;
    }
    // The editor works directly on the open store, and the result of Edit is the answer.
    TKoraEditor editor(*store, Text(aSubstanceGUID), aCloseConfirmation);
    return editor.Edit();
}

KORA_EXPORT bool SetModelVersions(const char* aModelVersions)
{
    Count("SetModelVersions");
    const QString text = Text(aModelVersions);
    // "MODEL=<model>/SHELL=<shell>;<n>"
    const QStringList parts = text.split(QLatin1Char(';'));
    // Example: "MODEL=a/SHELL=b;5" is accepted, while "MODEL=a;5" or "MODEL=a/SHELL=b;x" is
    // refused. A refusal sets no error and keeps the old text.
    bool ok = parts.size() == 2 && parts[0].startsWith(QLatin1String("MODEL=")) && parts[0].contains(QLatin1String("/SHELL="));
    if (ok) parts[1].toInt(&ok);
    if (!ok) return false;
    State().ModelVersions = text;
    return true;
}

KORA_EXPORT bool SetCompartments(const char* aCompartments)
{
    Count("SetCompartments");
    const QString text = Text(aCompartments);
    // Empty parts are skipped, so "1;;3" is accepted and stored as written. "1;4" fails on "4",
    // and the old list is kept.
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int c = part.toInt(&ok);
        if (!ok || c < 1 || c > 3) {
            SetError(QStringLiteral("SetCompartments: \"%1\" is not a compartment (1, 2 or 3)").arg(part));
            return false;
        }
    }
    State().Compartments = text;
    return true;
}

KORA_EXPORT bool GetSubstancesGUIDList(char* aBuffer, int* aSize)
{
    Count("GetSubstancesGUIDList");
    QStringList guids;
    // Without a store the answer is an empty list, with the error set by Store().
    if (TKoraStore* store = Store("GetSubstancesGUIDList"))
        for (const TKoraSubstance& s : store->Substances()) guids << s.GUID;
    return Answer(guids.join(QLatin1Char(';')), aBuffer, aSize);
}

KORA_EXPORT bool GetSubstanceInfoListByGUID(const char* aSubstanceGUID, bool aOnlyRequiredAttribs, char* aBuffer, int* aSize)
{
    Count("GetSubstanceInfoListByGUID");
    TKoraStore* store = Store("GetSubstanceInfoListByGUID");
    return Answer(store ? store->InfoList(Text(aSubstanceGUID), aOnlyRequiredAttribs).join(QLatin1Char(';')) : QString(),
                  aBuffer, aSize);
}

KORA_EXPORT bool GetSubstanceCodeByGUID(const char* aSubstanceGUID, char* aBuffer, int* aSize)
{
    Count("GetSubstanceCodeByGUID");
    TKoraStore* store = Store("GetSubstanceCodeByGUID");
    // An unknown GUID answers empty text without setting an error.
    const TKoraSubstance* s = store ? store->Find(Text(aSubstanceGUID)) : nullptr;
    return Answer(s ? s->Code : QString(), aBuffer, aSize);
}

KORA_EXPORT bool EnsureUniqueSubstCode(const char* aSubstanceCode, char* aBuffer, int* aSize)
{
    Count("EnsureUniqueSubstCode");
    TKoraStore* store = Store("EnsureUniqueSubstCode");
    return Answer(store ? store->UniqueCode(Text(aSubstanceCode)) : QString(), aBuffer, aSize);
}

KORA_EXPORT bool GetSubstanceChecksumByGUID(const char* aSubstanceGUID, char* aBuffer, int* aSize)
{
    Count("GetSubstanceChecksumByGUID");
    TKoraStore* store = Store("GetSubstanceChecksumByGUID");
    return Answer(store ? store->Checksum(Text(aSubstanceGUID)) : QString(), aBuffer, aSize);
}

KORA_EXPORT bool GetMetabolitesGUIDList(const char* aParentGUID, int aCompartmentID, char* aBuffer, int* aSize)
{
    Count("GetMetabolitesGUIDList");
    TKoraStore* store = Store("GetMetabolitesGUIDList");
    return Answer(store ? store->MetaboliteGUIDs(Text(aParentGUID), aCompartmentID).join(QLatin1Char(';')) : QString(),
                  aBuffer, aSize);
}

KORA_EXPORT bool GetMetaboliteInfoListByGUID(const char* aParentGUID, const char* aMetaboliteGUID, int aCompartmentID,
                                             bool aOnlyRequiredAttribs, char* aBuffer, int* aSize)
{
    Count("GetMetaboliteInfoListByGUID");
    TKoraStore* store = Store("GetMetaboliteInfoListByGUID");
    return Answer(store ? store->MetaboliteInfoList(Text(aParentGUID), Text(aMetaboliteGUID), aCompartmentID, aOnlyRequiredAttribs)
                              .join(QLatin1Char(';'))
                        : QString(),
                  aBuffer, aSize);
}

// Codes of a parent's metabolites in one compartment; a GUID with no substance in the store is
// left out.
KORA_EXPORT bool GetMetabolitesList(const char* aParentGUID, int aCompartmentID, char* aBuffer, int* aSize)
{
    Count("GetMetabolitesList");
    QStringList codes;
    if (TKoraStore* store = Store("GetMetabolitesList"))
        for (const QString& guid : store->MetaboliteGUIDs(Text(aParentGUID), aCompartmentID))
            if (const TKoraSubstance* s = store->Find(guid)) codes << s->Code;
    return Answer(codes.join(QLatin1Char(';')), aBuffer, aSize);
}

KORA_EXPORT bool IncompleteAttributeName(char* aBuffer, int* aSize)
{
    Count("IncompleteAttributeName");
    return Answer(TKoraStore::IncompleteName, aBuffer, aSize);
}

KORA_EXPORT bool IncompleteMetabsAttributeName(char* aBuffer, int* aSize)
{
    Count("IncompleteMetabsAttributeName");
    return Answer(TKoraStore::IncompleteMetabsName, aBuffer, aSize);
}

KORA_EXPORT bool ChecksumName(char* aBuffer, int* aSize)
{
    Count("ChecksumName");
    return Answer(TKoraStore::ChecksumName, aBuffer, aSize);
}

KORA_EXPORT double VanTHoffTempConversion(double aRefValue, double aRefTemperature, double aTemperature, double aMolarEnthalpy)
{
    Count("VanTHoffTempConversion");
    // Converts using temperatures in degrees C and enthalpy in kJ/mol. Example: a value of 10 at
    // 20 C with 50 kJ/mol, taken to 30 C, gives 10 × exp(6014 × 0.0001125), about 19.7.
    constexpr double R = 8.314e-3;  // kJ/(mol K)
    constexpr double Kelvin = 273.15;
    return aRefValue * std::exp(-aMolarEnthalpy / R * (1.0 / (aTemperature + Kelvin) - 1.0 / (aRefTemperature + Kelvin)));
}

#ifndef KORA_STANDIN_OMIT_SHOWERRORS
KORA_EXPORT bool ShowSubstanceErrorMessages(const char* aSubstanceGUID)
{
    Count("ShowSubstanceErrorMessages");
    TKoraStore* store = Store("ShowSubstanceErrorMessages");
    if (!store) return false;
    const QString guid = Text(aSubstanceGUID);
    const TKoraSubstance* s = store->Find(guid);
    if (!s) {
        SetError(QStringLiteral("ShowSubstanceErrorMessages: unknown substance %1").arg(guid));
        return false;
    }
    QStringList lines;
    // Collects the attributes missing from the substance and then from its metabolites in
    // compartments 1 to 3. A metabolite found in several compartments gets one line for each.
    if (const QStringList missing = store->MissingAttributes(guid); !missing.isEmpty())
        lines << QStringLiteral("%1 lacks: %2").arg(s->Code, missing.join(QLatin1String(", ")));
    for (int compartment = 1; compartment <= 3; ++compartment)
        for (const QString& m : store->MetaboliteGUIDs(guid, compartment))
            if (const QStringList missing = store->MissingAttributes(m); !missing.isEmpty())
                lines << QStringLiteral("Metabolite %1 lacks: %2").arg(store->Find(m)->Code, missing.join(QLatin1String(", ")));
    // False means nothing is missing. True means lines were found, but they are shown only in a
    // graphical session; a console caller gets true without the text.
    if (lines.isEmpty()) return false;
    if (IsGUIApplication()) QMessageBox::warning(nullptr, QStringLiteral("KORA"), lines.join(QLatin1Char('\n')));
    return true;
}
#endif

KORA_EXPORT bool ImportSubstances(const char* aFilePath, const char* aFieldSeparator, const char* aDecimalSeparator,
                                  const char* aTextQualifier, bool aLock, bool aEnsureUnique)
{
    Count("ImportSubstances");
    TKoraStore* store = Store("ImportSubstances");
    TSeparators sep;
    // Store() runs first, so with no store open its error is set and the separators are not read.
    if (!store || !sep.Read(aFieldSeparator, aDecimalSeparator, aTextQualifier)) return false;
    // The file path and flags go to the store unchanged; on failure the store's own message
    // becomes the last error.
    if (store->ImportSubstances(Text(aFilePath), sep.Field, sep.Decimal, sep.Qualifier, aLock, aEnsureUnique)) return true;
    SetError(store->Error());
    return false;
}

KORA_EXPORT bool ImportMetabolites(const char* aFilePath, const char* aFieldSeparator, const char* aDecimalSeparator,
                                   const char* aTextQualifier, bool aEnsureUnique)
{
    Count("ImportMetabolites");
    TKoraStore* store = Store("ImportMetabolites");
    TSeparators sep;
    if (!store || !sep.Read(aFieldSeparator, aDecimalSeparator, aTextQualifier)) return false;
    if (store->ImportMetabolites(Text(aFilePath), sep.Field, sep.Decimal, sep.Qualifier, aEnsureUnique)) return true;
    SetError(store->Error());
    return false;
}

KORA_EXPORT bool BooleanToStr(bool aValue, char* aBuffer, int* aSize)
{
    Count("BooleanToStr");
    // Uses the same words that StrToBoolean reads back, so a converted value round-trips.
    return Answer(aValue ? TKoraStore::TrueWord : TKoraStore::FalseWord, aBuffer, aSize);
}

KORA_EXPORT bool StrToBoolean(const char* aText)
{
    Count("StrToBoolean");
    // Surrounding blanks and letter case are ignored. Any other text, including null or FalseWord,
    // gives false.
    return Text(aText).trimmed().compare(TKoraStore::TrueWord, Qt::CaseInsensitive) == 0;
}

KORA_EXPORT bool BoolTrue(char* aBuffer, int* aSize)
{
    Count("BoolTrue");
    return Answer(TKoraStore::TrueWord, aBuffer, aSize);
}

KORA_EXPORT bool BoolFalse(char* aBuffer, int* aSize)
{
    Count("BoolFalse");
    return Answer(TKoraStore::FalseWord, aBuffer, aSize);
}

// Test aid, not part of the plug-in interface: how often an export was called.
KORA_EXPORT int KoraStandInCallCount(const char* aExport)
{
    // Not counted itself; a name that was never counted, or a null name, gives 0.
    return State().Calls.value(QByteArray(aExport ? aExport : ""));
}

// The signatures above are the ones the system expects.
static_assert(std::is_same_v<decltype(&Version), TKORABufferFunction>);
static_assert(std::is_same_v<decltype(&Create), TKORACreate>);
static_assert(std::is_same_v<decltype(&OpenUI), TKORAOpenUI>);
static_assert(std::is_same_v<decltype(&GetSubstanceInfoListByGUID), TKORAGetSubstanceInfoListByGUID>);
static_assert(std::is_same_v<decltype(&GetMetaboliteInfoListByGUID), TKORAGetMetaboliteInfoListByGUID>);
static_assert(std::is_same_v<decltype(&GetMetabolitesGUIDList), TKORAMetabolitesFunction>);
static_assert(std::is_same_v<decltype(&ImportSubstances), TKORAImportSubstances>);
static_assert(std::is_same_v<decltype(&ImportMetabolites), TKORAImportMetabolites>);
static_assert(std::is_same_v<decltype(&VanTHoffTempConversion), TKORAVanTHoffTempConversion>);
static_assert(std::is_same_v<decltype(&BooleanToStr), TKORABooleanToStr>);
#ifdef KORA_STANDIN_API33
// Follows the same macro as the definition above, so each build checks the GetGUIDBySubstanceCode
// form it actually exports.
static_assert(std::is_same_v<decltype(&GetGUIDBySubstanceCode), TKORAGetGUIDBySubstanceCode33>);
#else
static_assert(std::is_same_v<decltype(&GetGUIDBySubstanceCode), TKORAGetGUIDBySubstanceCode>);
#endif
