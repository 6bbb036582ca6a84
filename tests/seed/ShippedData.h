#pragma once

#include "TSeedData.h"

#include <gtest/gtest.h>

// The shipped schema and reference data, read once per test program.
inline const TSchema& ShippedSchema()
{
    static const TSchema schema = TSchema::ReadFolder(QStringLiteral(KAVELO_SCHEMA_DIR));
    return schema;
}

inline const TSeedData& ShippedData()
{
    static const TSeedData data = [] {
        TSeedData d(ShippedSchema());
        d.ReadFolder(QStringLiteral(KAVELO_SEED_DATA));
        return d;
    }();
    return data;
}

// The tables marked as reference data that ship without rows, because their rows depend on
// the substances of the plug-in.
inline const QStringList& ReferenceTablesWithoutRows()
{
    static const QStringList tables = {QStringLiteral("FOCUSSUBSTANCEXCROPXLOCATION")};
    return tables;
}
