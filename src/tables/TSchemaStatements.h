#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The statements that make one table of the schema: its CREATE TABLE with the primary key,
// then the foreign keys by which it is the detail of another table.
struct TTableStatements {
    QString Table;
    QString Create;
    QStringList ForeignKeys;
};

// Every table of schema/ in the order of the database's script (generated at build time).
const QVector<TTableStatements>& SchemaTableStatements();
