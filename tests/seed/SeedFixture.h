#pragma once

#include "TSeedData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A small schema of three related tables, enough to exercise every check of the data reader.
inline TSchema SmallSchema()
{
    TSchema s;
    s.AddTable(QStringLiteral("SHADE.table"), QStringLiteral(
        "table SHADE\n"
        "key generated SHADEID\n"
        "reference\n"
        "column SHADEID  genkey\n"
        "column CAPTION  text 10  empty\n"
        "column WEIGHT   real     null\n"
        "column HUE      integer  null\n"
        "column SINCE    datetime null\n"
        "column LOCKED   flag     false\n"
        "detail ITEM ITEM SHADEID\n"
        "unique CAPTION\n"
        "message The Shade with CAPTION=\"%s\" cannot be saved because\\rsuch a Shade is already in the database.\n"));
    s.AddTable(QStringLiteral("ITEM.table"), QStringLiteral(
        "table ITEM\n"
        "key generated ITEMID\n"
        "column ITEMID   genkey\n"
        "column SHADEID  integer null default\n"
        "column OWNERID  integer null ref SHADE\n"
        "column CODE     text 5  empty\n"));
    s.AddTable(QStringLiteral("PAIR.table"), QStringLiteral(
        "table PAIR\n"
        "key none expression A B\n"
        "column A  integer null\n"
        "column B  integer null\n"));
    s.AddTable(QStringLiteral("EMPTYONE.table"), QStringLiteral(
        "table EMPTYONE\n"
        "key generated EMPTYID\n"
        "column EMPTYID  genkey\n"));
    s.Check();
    return s;
}

// Data files written into a fresh folder and read back as the generator reads them.
class SeedFolder {
public:
    void Write(const QString& aName, const QByteArray& aBytes) const
    {
        QFile f(FDir.filePath(aName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(aBytes);
    }
    QString Path() const { return FDir.path(); }

    // The error texts with the folder left out, so that they read as "FILE.csv:line: ...".
    QStringList ErrorsOf(const TSeedData& aData) const
    {
        QStringList r;
        for (const TSeedError& e : aData.Errors()) r << e.Text().replace(FDir.path() + QLatin1Char('/'), QString());
        return r;
    }

private:
    QTemporaryDir FDir;
};
