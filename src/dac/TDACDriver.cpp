#include "TDACDriver.h"

#include "DelphiFormat.h"

#include <QDateTime>

bool EDatabaseError::IsUpdateConflict() const
{
    // -913: deadlock or update conflict with a concurrent transaction
    return FSQLCode == -913;
}

bool EDatabaseError::IsUnusableDatabase() const
{
    // The engine's numbers of a damaged or unreadable file; -902 is its class
    // of unrecoverable errors (I/O, corruption, consistency checks).
    static const long damaged[] = {335544323 /* bad db format */, 335544333 /* bug check */, 335544335 /* corrupt */,
                                   335544344 /* I/O error */,    335544379 /* wrong ODS */, 335544405 /* bad page */,
                                   335544649 /* checksum */,     335544650 /* page type */};
    for (long code : damaged)
        if (FErrorCode == code) return true;
    return FSQLCode == -902;
}

QString ShortMessageWithSQL(const QString& aMessage, int aSQLLength)
{
    static const QString marker = QStringLiteral(", SQL=\"");
    const qsizetype at = aMessage.indexOf(marker);
    if (at < 0) return aMessage;
    QString sql = aMessage.mid(at + marker.size());
    // an inner ", SQL=" (added at two levels), the closing quote and the parameters after it go
    const qsizetype inner = sql.indexOf(marker);
    if (inner >= 0) sql.truncate(inner);
    const qsizetype closing = sql.lastIndexOf(QLatin1Char('"'));
    if (closing >= 0) sql.truncate(closing);
    sql = sql.simplified();
    if (sql.size() > aSQLLength) sql = sql.left(aSQLLength) + QStringLiteral("...");
    return MessageWithSQL(aMessage.left(at), sql);
}

QString MessageWithSQL(const QString& aMessage, const QString& aSQL)
{
    return Format("%s, SQL=\"%s\"", {aMessage, aSQL});
}

namespace {
// Long texts (memos) would bury the message; their start is enough to recognise them.
const int kShownTextLength = 100;

QString ShownValue(const QVariant& aValue)
{
    if (aValue.isNull() || !aValue.isValid()) return QStringLiteral("NULL");
    switch (aValue.typeId()) {
    case QMetaType::Bool: return aValue.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: return aValue.toString();
    case QMetaType::QDateTime: return aValue.toDateTime().toString(QStringLiteral("''yyyy-MM-dd hh:mm:ss.zzz''"));
    case QMetaType::QDate: return aValue.toDate().toString(QStringLiteral("''yyyy-MM-dd''"));
    case QMetaType::QTime: return aValue.toTime().toString(QStringLiteral("''hh:mm:ss.zzz''"));
    case QMetaType::QByteArray: return Format("<%d bytes>", {static_cast<int>(aValue.toByteArray().size())});
    default: break;
    }
    QString text = aValue.toString();
    const bool cut = text.size() > kShownTextLength;
    if (cut) text.truncate(kShownTextLength);
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + (cut ? QStringLiteral("'...") : QStringLiteral("'"));
}
}  // namespace

QString MessageWithSQL(const QString& aMessage, const QString& aSQL, const QVariantList& aParams)
{
    if (aParams.isEmpty()) return MessageWithSQL(aMessage, aSQL);
    QStringList values;
    values.reserve(aParams.size());
    for (const QVariant& value : aParams) values << ShownValue(value);
    return Format("%s, SQL=\"%s\" (parameters: %s)", {aMessage, aSQL, values.join(QStringLiteral(", "))});
}
