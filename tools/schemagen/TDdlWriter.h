#pragma once

#include "TSchema.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The statements that make one table: its CREATE TABLE with the primary key, then the
// foreign keys by which it is the detail of another table.
struct TTableDdl {
    QString Table;
    QString Create;
    QStringList ForeignKeys;
};

// Writes the SQL script that creates every table of a schema in an empty Firebird
// database: tables with their widths and primary keys, then one cascading foreign
// key per detail relation, so that deleting a master removes its detail rows.
// Statements end with ";" at the end of a line; the script holds no CREATE DATABASE.
class TDdlWriter {
public:
    explicit TDdlWriter(const TSchema& aSchema) : FSchema(aSchema) {}

    QString Script() const;
    // Every table's statements in the script's order, the constraints named as in the script.
    QVector<TTableDdl> Tables() const;
    // A C++ source that defines SchemaTableStatements() (src/tables/TSchemaStatements.h) with
    // Tables(), so that a program can add a table missing from an older database.
    QString StatementsSource() const;

    // The column's SQL type; a foreign-key column takes its master key's type,
    // because the server refuses a reference between different integer types.
    QString SqlType(const TSchemaTable& aTable, const TSchemaColumn& aColumn) const;

    // The words the database stores for true and false in flag columns.
    static QString FlagTrue() { return QStringLiteral("YES"); }
    static QString FlagFalse() { return QStringLiteral("NO"); }

private:
    QString SqlType(const TSchemaTable& aTable, const TSchemaColumn& aColumn, int aDepth) const;

    const TSchema& FSchema;
};
