#pragma once

#include "KORAExports.h"
#include "Singleton.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLibrary;

// One entry of a GUID list: the GUID and, when asked with objects, its info
// list of "name=value" texts (empty otherwise).
struct TKORAEntry {
    QString GUID;
    QStringList Info;
    bool operator==(const TKORAEntry&) const = default;
};
using TKORAEntryList = QList<TKORAEntry>;

// The value of the first "name=value" entry whose name equals aName (without case); empty when absent.
QString KORAInfoValue(const QStringList& aInfo, const QString& aName);
bool KORAInfoHasName(const QStringList& aInfo, const QString& aName);

// The substance plug-in library: located through the registry, loaded at
// start-up, version-checked, and offered as methods with caches. Every method
// is a class method that works on the one object; results are copies that the
// caller owns.
class TKORAInterface : public TSingleton<TKORAInterface> {
    friend class TSingleton<TKORAInterface>;

public:
    static constexpr const char* SingletonClassName = "TKORAInterface";

    // Creates the object (locates, loads and checks the library, calls its
    // Create in the library's folder), then reports any error the library left.
    static TKORAInterface& CreateSingleton(const QString& aDecimalSeparator);
    // Empties the caches, calls the library's Destroy, unloads it and destroys the registry object.
    static void DestroySingleton();

    const QString& DLLPath() const { return FDLLPath; }
    bool KORADBConnected() const { return FKORADBConnected; }

    // With aSkipSingletonCheck an absent object answers the empty text instead of raising.
    static QString Version(bool aSkipSingletonCheck = false);
    static int GUIVersion();
    static int DBVersion();
    static bool IsRCVersion();
    static QString DBPath();
    static QString GetAttributeInfo(const QString& aAttributeName);

    static void GetSubstancesGUIDList(bool aWithObjects, bool aOnlyRequiredAttribs, TKORAEntryList& aList);
    static void GetSubstanceInfoListByGUID(const QString& aSubstanceGUID, bool aOnlyRequiredAttribs, QStringList& aList);
    static void GetMetaboliteGUIDList(const QString& aSubstanceGUID, int aCompartmentID, bool aWithObjects,
                                      bool aOnlyRequiredAttribs, TKORAEntryList& aList);
    static void GetMetaboliteInfoListByGUID(const QString& aParentGUID, const QString& aMetaboliteGUID, int aCompartmentID,
                                            bool aOnlyRequiredAttribs, QStringList& aList);
    static void GetMetabolitesList(const QString& aParentGUID, int aCompartmentID, QStringList& aList);
    static QString GetSubstanceCodeByGUID(const QString& aSubstanceGUID);
    static QString GetSubstanceChecksumByGUID(const QString& aSubstanceGUID);
    static QString GetGUIDBySubstanceCode(const QString& aSubstanceCode, bool aMustFind);
    static QString EnsureUniqueSubstCode(const QString& aSubstanceCode);

    static bool OpenUI(const QString& aSubstanceGUID, bool aCloseConfirmation);
    static bool SetModelVersions(const QString& aModelVersions);
    static bool SetCompartments(const QString& aCompartments);
    static bool ShowSubstanceErrorMessages(const QString& aSubstanceGUID);
    static bool ImportSubstances(const QString& aFilePath, const QString& aFieldSeparator, const QString& aDecimalSeparator,
                                 const QString& aTextQualifier, bool aLock, bool aEnsureUnique);
    static bool ImportMetabolites(const QString& aFilePath, const QString& aFieldSeparator, const QString& aDecimalSeparator,
                                  const QString& aTextQualifier, bool aEnsureUnique);
    static double VanTHoffTempConversion(double aRefValue, double aRefTemperature, double aTemperature, double aMolarEnthalpy);

    static QString IncompleteAttributeName();
    static QString IncompleteMetabsAttributeName();
    static QString ChecksumName();
    static QString BooleanTrue();
    static QString BooleanFalse();
    static QString BooleanToStr(bool aValue);
    static bool StrToBoolean(const QString& aStrBool);

    static void ClearCaches();
    // Raises EKORAException when the library reports an error.
    static void TestForException();

private:
    explicit TKORAInterface(const QString& aDecimalSeparator);
    ~TKORAInterface() override;

    static TKORAInterface& Self(const char* aMethod);
    void LocateDLL();
    void LoadDLL();
    void ReadVersion();
    void CheckNotRCVersion();
    void CallCreate(const QString& aDecimalSeparator);
    void DoTestForException();
    QString DoVersion();
    QString CallWithBuffer(const char* aExport, int aSize, const std::function<bool(char*, int*)>& aCall,
                           bool aReportErrors = true);
    // aResult of a library call, after the check for the library's error.
    template <class T>
    T Checked(T aResult)
    {
        DoTestForException();
        return aResult;
    }
    // CallWithBuffer followed by the check for the library's error.
    QString AskText(const char* aExport, int aSize, const std::function<bool(char*, int*)>& aCall);
    QString AskText(const char* aExport, int aSize, TKORABufferFunction aFunction);
    template <class F>
    F Resolve(const char* aExport);

    QString FDLLPath;
    // The registration changes only once the library works: a leftover user
    // value goes, a library the user located is kept.
    bool FDropUserPath = false;
    bool FStoreUserPath = false;
    // Why no library path was found, for the message.
    QString FLocateProblem;
    std::unique_ptr<QLibrary> FDLLHandle;
    bool FKORADBConnected = false;
    bool FCreateCalled = false;

    TKORABufferFunction FGetLastError = nullptr;
    TKORABufferFunction FVersion = nullptr;
    TKORAIntegerFunction FGUIVersion = nullptr;
    TKORAIntegerFunction FDBVersion = nullptr;
    TKORABooleanFunction FIsRCVersion = nullptr;
    TKORABufferFunction FDBPath = nullptr;
    TKORAGetAttributeInfo FGetAttributeInfo = nullptr;
    TKORAGetGUIDBySubstanceCode33 FGetGUIDBySubstanceCode33 = nullptr;
    TKORAGetGUIDBySubstanceCode FGetGUIDBySubstanceCode = nullptr;
    TKORACreate FCreate = nullptr;
    TKORADestroy FDestroy = nullptr;
    TKORAOpenUI FOpenUI = nullptr;
    TKORATextFunction FSetModelVersions = nullptr;
    TKORATextFunction FSetCompartments = nullptr;
    TKORABufferFunction FGetSubstancesGUIDList = nullptr;
    TKORAGetSubstanceInfoListByGUID FGetSubstanceInfoListByGUID = nullptr;
    TKORATextBufferFunction FGetSubstanceCodeByGUID = nullptr;
    TKORATextBufferFunction FEnsureUniqueSubstCode = nullptr;
    TKORATextBufferFunction FGetSubstanceChecksumByGUID = nullptr;
    TKORAMetabolitesFunction FGetMetabolitesGUIDList = nullptr;
    TKORAGetMetaboliteInfoListByGUID FGetMetaboliteInfoListByGUID = nullptr;
    TKORAMetabolitesFunction FGetMetabolitesList = nullptr;
    TKORABufferFunction FIncompleteAttributeName = nullptr;
    TKORABufferFunction FIncompleteMetabsAttributeName = nullptr;
    TKORABufferFunction FChecksumName = nullptr;
    TKORAVanTHoffTempConversion FVanTHoffTempConversion = nullptr;
    TKORATextFunction FShowSubstanceErrorMessages = nullptr;
    TKORAImportSubstances FImportSubstances = nullptr;
    TKORAImportMetabolites FImportMetabolites = nullptr;
    TKORABooleanToStr FBooleanToStr = nullptr;
    TKORATextFunction FStrToBoolean = nullptr;
    TKORABufferFunction FBoolTrue = nullptr;
    TKORABufferFunction FBoolFalse = nullptr;

    // Features a 3.3 library lacks, answered here.
    bool FGUIVersionNotSupported = false;
    bool FDBVersionNotSupported = false;
    bool FIsRCVersionNotSupported = false;
    bool FDBPathNotSupported = false;
    bool FGetAttributeInfoNotSupported = false;
    int FGUIVersionValue = 0;
    int FDBVersionValue = 0;
    bool FIsRCVersionValue = false;
    QString FDBPathValue;
    int FGetGUIDBySubstanceCodeID = 4;

    // Results per lookup key.
    QHash<QString, TKORAEntryList> FGetSubstancesGUIDListCache;
    QHash<QString, QStringList> FGetSubstanceInfoListByGUIDCache;
    QHash<QString, QString> FGetSubstanceChecksumByGUIDCache;
    QHash<QString, TKORAEntryList> FGetMetaboliteGUIDListCache;
    QHash<QString, QStringList> FGetMetaboliteInfoListByGUIDCache;
    QHash<QString, QStringList> FGetMetabolitesListCache;
    QHash<QString, QString> FGetSubstanceCodeByGUIDCache;
    QHash<QString, QString> FGetGUIDBySubstanceCodeCache;
};
