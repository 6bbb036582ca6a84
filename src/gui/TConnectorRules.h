#pragma once

// The rules of the grid binding that need no widget: the action status and
// the conversion of typed text into numbers.
#include <QString>

// What the navigator of an editor window may do, in the order of its buttons.
struct TDACActionStatus {
    bool Delete = false;
    bool Insert = false;
    bool Save = false;
    bool Cancel = false;
    bool First = false;
    bool Last = false;
    bool Copy = false;
    bool operator==(const TDACActionStatus&) const = default;
};

// What the action status depends on.
struct TActionStatusInput {
    bool HasObject = false;
    bool DecodingError = false;   // some control holds text that does not convert
    bool ObjectCanDelete = false;
    bool ObjectChanged = false;   // the object is edited or inserted
    bool ObjectUnchanged = false; // the object is stored and unchanged
    bool ListCanInsert = false;
    int Count = 0;
};

TDACActionStatus ComputeActionStatus(const TActionStatusInput& aInput);

// Text typed into a numeric control, trimmed: blank is the null marker
// without error; a lone sign (or a lone point for reals) and anything that
// is not a number give the null marker with aError set.
double DecodeDouble(const QString& aText, bool& aError);
int DecodeInteger(const QString& aText, bool& aError);
qint64 DecodeInt64(const QString& aText, bool& aError);

// The three questions of a connector, from the single-item caption.
QString SaveQuestion(const QString& aSingleItemCaption);
QString DeleteQuestion(const QString& aSingleItemCaption);
QString CancelChangesQuestion(const QString& aSingleItemCaption);

// "Search string 'x' not found", inner single quotes doubled.
QString NotFoundMessage(const QString& aSearchText);

enum class TFieldMatch { AnyPart, Start, Whole };
// Whether aCell matches aSearch under the find dialog's settings.
bool CellMatches(const QString& aCell, const QString& aSearch, TFieldMatch aMatch, bool aCaseSensitive);
