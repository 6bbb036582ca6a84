/*
 * Grid binding rules that need no widget. They work out which navigator actions are enabled, turn
 * typed text into numbers with the C locale, build the connector's question texts, and match a
 * cell against the find dialog's settings. The two whole-number decoders share one template that
 * rejects the null marker and anything beyond the type's range.
 */
#include "TConnectorRules.h"

#include "NullValues.h"

#include <QCoreApplication>
#include <QLocale>
#include <cmath>
#include <limits>

TDACActionStatus ComputeActionStatus(const TActionStatusInput& aInput)
{
    TDACActionStatus s;
    // With no object only Insert, First and Last can be enabled.
    if (!aInput.HasObject) {
        s.Insert = aInput.ListCanInsert;
        s.First = s.Last = aInput.Count > 1;
        return s;
    }
    s.Delete = aInput.ObjectCanDelete;
    // A control that does not convert leaves only Delete and Cancel, so the bad text can be thrown
    // away.
    if (aInput.DecodingError) {
        s.Cancel = true;
        return s;
    }
    // An edited object with Count 3 gives Save, Cancel, First and Last; Insert and Copy stay off,
    // and Delete follows the object.
    s.Insert = aInput.ObjectUnchanged && aInput.ListCanInsert;
    s.Save = aInput.ObjectChanged;
    s.Cancel = s.Save;
    s.First = s.Last = aInput.Count > 1;
    s.Copy = s.Insert;
    return s;
}

namespace {
bool LoneSign(const QString& aText, bool aPointToo)
{
    // A lone point counts only for reals.
    return aText == QLatin1String("-") || aText == QLatin1String("+") || (aPointToo && aText == QLatin1String("."));
}
}  // namespace

double DecodeDouble(const QString& aText, bool& aError)
{
    const QString t = aText.trimmed();
    aError = false;
    if (t.isEmpty()) return NullDouble;
    bool ok = false;
    // the system-wide number format: a point, never the user's locale
    const double v = LoneSign(t, true) ? 0 : QLocale::c().toDouble(t, &ok);
    // A non-finite result is treated like text that does not convert.
    if (!ok || !std::isfinite(v)) {
        aError = true;
        return NullDouble;
    }
    return v;
}

namespace {
// A whole number within (aNull, aMax]; the null marker itself is never a value.
template <class T>
T DecodeWhole(const QString& aText, bool& aError, T aNull, qlonglong aMax)
{
    const QString t = aText.trimmed();
    aError = false;
    if (t.isEmpty()) return aNull;
    bool ok = false;
    const qlonglong v = LoneSign(t, false) ? 0 : QLocale::c().toLongLong(t, &ok);
    // Values at or below the null marker, or above aMax, are errors: "3000000000" for an int
    // exceeds its maximum.
    if (!ok || v <= static_cast<qlonglong>(aNull) || v > aMax) {
        aError = true;
        return aNull;
    }
    return static_cast<T>(v);
}
}  // namespace

int DecodeInteger(const QString& aText, bool& aError)
{
    return DecodeWhole<int>(aText, aError, NullInteger, std::numeric_limits<int>::max());
}

qint64 DecodeInt64(const QString& aText, bool& aError)
{
    return DecodeWhole<qint64>(aText, aError, NullInt64, std::numeric_limits<qint64>::max());
}

QString SaveQuestion(const QString& aSingleItemCaption)
{
    // An empty caption gives the generic wording with "item".
    return aSingleItemCaption.isEmpty() ? QCoreApplication::translate("TDACGUIConnector", "Save the item ?")
                                        : QCoreApplication::translate("TDACGUIConnector", "Save the %1 ?").arg(aSingleItemCaption);
}

QString DeleteQuestion(const QString& aSingleItemCaption)
{
    return aSingleItemCaption.isEmpty()
               ? QCoreApplication::translate("TDACGUIConnector", "Do you really want to delete this item ?")
               : QCoreApplication::translate("TDACGUIConnector", "Do you really want to delete this %1 ?").arg(aSingleItemCaption);
}

QString CancelChangesQuestion(const QString& aSingleItemCaption)
{
    return aSingleItemCaption.isEmpty()
               ? QCoreApplication::translate("TDACGUIConnector", "Do you want to cancel the changes to this item?")
               : QCoreApplication::translate("TDACGUIConnector", "Do you want to cancel the changes to this %1?").arg(aSingleItemCaption);
}

QString NotFoundMessage(const QString& aSearchText)
{
    QString quoted = aSearchText;
    // Doubling keeps the quoting readable: it's becomes 'it''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QCoreApplication::translate("TDACGUIConnector", "Search string '%1' not found").arg(quoted);
}

bool CellMatches(const QString& aCell, const QString& aSearch, TFieldMatch aMatch, bool aCaseSensitive)
{
    const Qt::CaseSensitivity cs = aCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    switch (aMatch) {
    case TFieldMatch::AnyPart: return aCell.contains(aSearch, cs);
    case TFieldMatch::Start: return aCell.startsWith(aSearch, cs);
    case TFieldMatch::Whole: return aCell.compare(aSearch, cs) == 0;
    }
    // Reached only for a value outside the three matches.
    return false;
}
