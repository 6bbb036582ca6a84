#pragma once

// What the generated table classes share: the framework, the few values the
// program supplies to new rows, and the copy of a detail list.
#include "DateTimeUtils.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "NullValues.h"
#include "TDACDatabaseClass.h"
#include "TDACRecordSet.h"
#include "TDACRecordSetDefs.h"
#include "TDACSaver.h"

#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

// Qt's old string-based METHOD() macro would swallow the accessor of the
// column METHOD; nothing here connects signals by name.
#undef METHOD

// Values of the program's installation that rows depend on, fixed at start-up.
class TTableEnvironment {
public:
    // The folder that stands for the drive of the program, with a trailing
    // delimiter; by default the folder above the program's folder.
    static QString DriveRoot();
    static void SetDriveRoot(const QString& aFolder);
    // Back to the default.
    static void ResetDriveRoot();
    // PATH of a new project: the drive root followed by PelkaProjects.
    static QString DefaultProjectsPath();
};

// The server's text concatenation operator, for identifying expressions.
QString ServerConcatOperator(TDACServerDBType aDBType);

// A 64-bit key stored in a 32-bit foreign-key column; raises when it does not fit.
int ToIntegerKey(qint64 aKey);

// Raises "<COLUMN> cannot exceed %d characters" when aValue is longer than aWidth.
void CheckTextWidth(const char* aColumn, const QString& aValue, int aWidth);

// Refuses, before anything is stored, a character the database's Windows-1252
// cannot hold (it would come back as "?"), and control characters, which would
// change the structure of the model's input file and of file names; a text of
// several lines (aLines) may hold line breaks and tabs.
void CheckTextCharacters(const char* aColumn, const QString& aValue, bool aLines);

// A name the model's input file carries as a value: refuses, when it changes,
// what that file would read otherwise: "!" (the rest of the line becomes a
// comment), a leading "*" (the line becomes one), a first word "table" or
// "end_table" (a table starts or ends) or a first word that is a keyword of
// that file (the model finds no value before it). aWhat begins the message
// ("Location name").
void CheckInputFileName(const char* aWhat, const QString& aOld, const QString& aNew);
// A keyword of the model's input file (any case), a compound's with its code ("MolMas_Parent-A").
bool IsInputFileKeyword(const QString& aWord);

// Range rules: a value outside [aLow .. aHigh] (bounds included), or not a
// number, is refused with aMessage as an EDACStateValueError.
void CheckRange(double aValue, double aLow, double aHigh, const char* aMessage);
void CheckRange(int aValue, int aLow, int aHigh, const char* aMessage);
// Refuses with aMessage when aFailed.
void Refuse(bool aFailed, const char* aMessage);

// Generic column access: a typed value as a QVariant, its null marker as an
// invalid one, and back. A QVariant that does not convert raises
// EDACStateValueError naming aColumn.
QVariant IntegerVariant(int aValue);
QVariant Int64Variant(qint64 aValue);
QVariant DoubleVariant(double aValue);
QVariant DateTimeVariant(TDateTime aValue);
inline QVariant TextVariant(const QString& aValue)
{
    return aValue;
}
inline QVariant FlagVariant(bool aValue)
{
    return aValue;
}
int VariantToInteger(const QVariant& aValue, const char* aColumn);
qint64 VariantToInt64(const QVariant& aValue, const char* aColumn);
double VariantToDouble(const QVariant& aValue, const char* aColumn);
TDateTime VariantToDateTime(const QVariant& aValue, const char* aColumn);
QString VariantToText(const QVariant& aValue, const char* aColumn);
bool VariantToFlag(const QVariant& aValue, const char* aColumn);
// Raises: a generated key is never set through the generic access.
[[noreturn]] void RefuseReadOnlyColumn(const QString& aClassName, const char* aColumn);
// Raises for a column position outside the table's columns.
[[noreturn]] void RefuseColumnIndex(const QString& aClassName, const char* aMethod, int aColumn);

// Copies every row of aSource into aTarget, after deleting aTarget's rows: each
// copy is prepared (foreign key and the like), saved, and then takes along its
// own details. A copy that fails is removed again before the error passes on;
// copies saved before it stay.
template <class TDc, class TDci>
void CopyDetailList(TDc* aSource, TDc* aTarget, const std::function<void(TDci& aSource, TDci& aCopy)>& aPrepare)
{
    const bool sourceLocked = aSource->ObjectListLocked();
    const bool sourceWasOpen = aSource->IsOpen();
    aSource->SetObjectListLocked(false);
    auto restore = qScopeGuard([&] {
        aSource->SetObjectListLocked(sourceLocked);
        if (!sourceWasOpen) aSource->Close();
    });
    if (!sourceWasOpen) aSource->Open(omReplace);
    aTarget->Open(omReplace);
    auto closeTarget = qScopeGuard([&] {
        if (aTarget->IsModified()) aTarget->CancelChanges();
        aTarget->Close();
    });
    while (aTarget->Count() > 0) aTarget->Delete(aTarget->First(), true);
    KAVELO_ASSERT(aTarget->Count() == 0, Format("%s.%s : Target list not empty", {aTarget->ClassName(), "CopyDetails"}));
    for (int i = 0; i < aSource->Count(); ++i) {
        TDci* source = aSource->Item(i);
        int index = InvalidIndex;
        try {
            TDci* copy = source->CopyItem(aTarget, index);
            aPrepare(*source, *copy);
            copy->Save();
            source->CopyDetails(copy);
        } catch (...) {
            if (!IsInvalidIndex(index) && aTarget->IsValidIndex(index, false)) {
                try {
                    aTarget->Delete(index, true);
                } catch (const Exception&) {
                    // the copy's own error is the one to report
                }
            }
            throw;
        }
    }
}
