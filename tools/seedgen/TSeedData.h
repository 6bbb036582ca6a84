#pragma once

#include "TSchema.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The reference rows that come with every new database, read from one
// <TABLE>.csv file per table and checked against the table descriptions.
// The file format is described in schema/data/README.md.

// One problem in a data file. Line and column are 0 / empty when the problem
// concerns the whole file or the whole row.
struct TSeedError {
    QString File;
    int Line = 0;
    QString Column;
    QString Problem;

    // "file:line: column COL: problem", shortened where line or column are absent.
    QString Text() const;
};

// One field as read and parsed for its column's kind.
struct TSeedValue {
    bool IsNull = true;
    bool Invalid = false; // the field did not parse; its error is reported, the other checks pass it by
    QString Text;       // texts: the value; other kinds: the field as written
    qint64 Integer = 0; // genkey, integer, bigint
    double Real = 0.0;
    bool Flag = false;
    QDateTime DateTime; // in UTC, so no local-time gap can make a moment invalid
};

struct TSeedRow {
    int Line = 0;
    QList<TSeedValue> Values; // in the table's column order
};

struct TSeedTable {
    const TSchemaTable* Table = nullptr;
    QString File;
    QList<TSeedRow> Rows;

    const TSeedValue& Value(const TSeedRow& aRow, const QString& aColumn) const;
};

class TSeedData {
public:
    explicit TSeedData(const TSchema& aSchema) : FSchema(aSchema) {}

    // Reads every *.csv file of the folder (in name order) and then checks keys,
    // unique keys and references across all files. Problems are collected, not thrown.
    void ReadFolder(const QString& aFolder);
    // The same over several folders (template data, then example data); a
    // table has its file in one folder only. "${NAME}" in a file becomes the
    // value aDefines gives NAME (paths known only when the database is built).
    void ReadFolders(const QStringList& aFolders, const QHash<QString, QString>& aDefines = {});
    // Reads one file; the table is the file's base name. Call CheckAll after the last file.
    void ReadFile(const QString& aPath);
    void AddFile(const QString& aPath, const QByteArray& aBytes);
    // Duplicate keys and unique keys per table, then references between tables.
    void CheckAll();

    const TSchema& Schema() const { return FSchema; }
    const QList<TSeedError>& Errors() const { return FErrors; }
    bool HasErrors() const { return !FErrors.isEmpty(); }
    const QList<TSeedTable>& Tables() const { return FTables; }
    const TSeedTable* Table(const QString& aName) const;

    // The tables with data, masters before the tables that refer to them.
    QList<const TSeedTable*> InsertOrder() const;

private:
    void Error(const QString& aFile, int aLine, const QString& aColumn, const QString& aProblem);
    bool ParseValue(const TSeedTable& aTable, int aLine, const TSchemaColumn& aColumn, const QString& aField,
                    bool aQuoted, TSeedValue& aValue);
    void CheckKeys(const TSeedTable& aTable);
    void CheckUnique(const TSeedTable& aTable);
    void CheckReferences(const TSeedTable& aTable);

    const TSchema& FSchema;
    QList<TSeedTable> FTables;
    QList<TSeedError> FErrors;
};
