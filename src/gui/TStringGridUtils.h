#pragma once

#include <QList>
#include <QString>

class QAbstractItemModel;

// Grid cells as clipboard text: the cells of a row joined by tabs, line breaks
// inside cells made blanks, every row ended by CR LF.
class TStringGridUtils {
public:
    // The header row and every row when aRows is empty, else the header-less rows given. With
    // aItemIDRole a first column "ItemID" holds each row's value of that role.
    static QString Text(const QAbstractItemModel& aModel, const QList<int>& aRows, bool aWithHeader, int aItemIDRole = -1);
    static void CopyToClipboard(const QString& aText);
};
