#pragma once

#include "TSchema.h"

#include <QMap>
#include <QString>

// Writes the four table classes of every table (record-set definition, record
// set, row and collection) as one header and one source file per table, named
// after the table: <TABLE>.gen.h and <TABLE>.gen.cpp, plus KaveloTables.gen.h
// that includes every header; and a plain value of a row per table, <TABLE>.row.gen.h. Behaviour that a table file lists under "rules"
// and accessors marked handwritten are declared here and written by hand.
class TClassWriter {
public:
    explicit TClassWriter(const TSchema& aSchema) : FSchema(aSchema) {}

    // File name to text, for every file of the generated folder.
    QMap<QString, QString> Files() const;

    static QString HeaderName(const TSchemaTable& aTable) { return aTable.Name + QStringLiteral(".gen.h"); }
    static QString SourceName(const TSchemaTable& aTable) { return aTable.Name + QStringLiteral(".gen.cpp"); }
    static QString UmbrellaName() { return QStringLiteral("KaveloTables.gen.h"); }
    static QString RowHeaderName(const TSchemaTable& aTable) { return aTable.Name + QStringLiteral(".row.gen.h"); }

private:
    QString Header(const TSchemaTable& aTable) const;
    QString Source(const TSchemaTable& aTable) const;
    // TRow<TABLE>: a row's values as a plain value, for code that must work without a database.
    QString RowHeader(const TSchemaTable& aTable) const;

    const TSchema& FSchema;
};
