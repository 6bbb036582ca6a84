#pragma once

#include <QString>
#include <QStringList>

// Builds a template database file: every table of schema/tables with its keys
// and cascading foreign keys, and the reference rows of schema/data. The
// reference data own the system tables: the rows' SYSDBINFO version and the
// SYSTABLES counters (each at the highest key present) come from there.
struct TMakeDbOptions {
    QString SchemaDir;  // the *.table files; empty: the source tree's schema/tables
    QString DataDir;    // the *.csv files; empty: the source tree's schema/data
    QString ClientDir;  // the embedded engine's root folder; empty: the build's
    QString UserName;   // empty: the default login
    QString Password;
    // Off only for throw-away databases (tests): much faster, not crash-safe.
    bool ForcedWrites = true;
};

// The statements that fill an empty database; raises with every problem of
// the table or data files.
QStringList TemplateStatements(const QString& aSchemaDir, const QString& aDataDir);

// Creates aPath (which must not exist) as a template database.
void MakeTemplateDatabase(const QString& aPath, const TMakeDbOptions& aOptions = {});
