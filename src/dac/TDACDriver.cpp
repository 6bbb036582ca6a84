#include "TDACDriver.h"

#include "DelphiFormat.h"

#include <QDateTime>

bool EDatabaseError::IsUpdateConflict() const
{
    // -913: deadlock or update conflict with a concurrent transaction
    return FSQLCode == -913;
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
