#pragma once

#include "TSeedData.h"

#include <QString>

// Writes the SQL script that fills a database made by the DDL script with the
// reference rows: INSERT statements, masters before details, then one SYSTABLES
// row per table with a generated key, its counter set to the table's highest key
// (0 for a table without rows). The script is UTF-8 text and is meant to be run
// with the connection character set UTF8; the server stores the texts in WIN1252.
class TSeedScript {
public:
    explicit TSeedScript(const TSeedData& aData) : FData(aData) {}

    QString Script() const;

    // SQL literal of one value of the column.
    static QString Literal(const TSchemaColumn& aColumn, const TSeedValue& aValue);

private:
    const TSeedData& FData;
};
