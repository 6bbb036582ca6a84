/*
 * Builds tab-separated text ending each row with CR LF from a Qt item model's display data, and
 * puts text on the system clipboard.
 */
#include "TStringGridUtils.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>

namespace {
QString Clean(QString aCell)
{
    // Each CR and LF becomes a blank, so "a\r\nb" turns into "a  b" with two blanks and a row
    // stays on one line.
    aCell.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return aCell;
}
}  // namespace

QString TStringGridUtils::Text(const QAbstractItemModel& aModel, const QList<int>& aRows, bool aWithHeader, int aItemIDRole)
{
    QString text;
    const int columns = aModel.columnCount();
    // The ID column needs a role of 0 or more and at least one column, since it reads column 0 of
    // each row.
    const bool withID = aItemIDRole >= 0 && columns > 0;
    if (aWithHeader) {
        QStringList cells;
        if (withID) cells << QStringLiteral("ItemID");
        for (int c = 0; c < columns; ++c) cells << Clean(aModel.headerData(c, Qt::Horizontal).toString());
        text += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    QList<int> rows = aRows;
    // An empty aRows means every row of the model, in model order.
    if (rows.isEmpty())
        for (int r = 0; r < aModel.rowCount(); ++r) rows << r;
    for (int r : rows) {
        QStringList cells;
        if (withID) cells << Clean(aModel.data(aModel.index(r, 0), aItemIDRole).toString());
        for (int c = 0; c < columns; ++c) cells << Clean(aModel.data(aModel.index(r, c)).toString());
        text += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return text;
}

void TStringGridUtils::CopyToClipboard(const QString& aText)
{
    QGuiApplication::clipboard()->setText(aText);
}
