#pragma once

#include "Exceptions.h"

#include <QList>
#include <QString>
#include <QStringList>

// The one description of every database table, read from the *.table files of
// a schema folder. The DDL writer and the table-class generator both work from
// this model, so the files stay the only place where a table is described.

// An error in a table file: names the file, the line and the problem.
class ESchemaError : public Exception {
public:
    ESchemaError(const QString& aFile, int aLine, const QString& aProblem);
    QString ClassName() const override { return QStringLiteral("ESchemaError"); }
    const QString& File() const { return FFile; }
    int Line() const { return FLine; }
    const QString& Problem() const { return FProblem; }

private:
    QString FFile;
    int FLine;
    QString FProblem;
};

enum class TColumnKind { GeneratedKey, Integer, BigInteger, Real, DateTime, Text, Memo, Flag };

enum class TKeyKind {
    Generated,  // a 64-bit key drawn from the identifier counters
    Integer,    // an integer column whose value is the row's identifier
    Text,       // a text column whose value is the row's identifier, written on insert
    None        // no database key; optional identifying columns
};

// How a new row's value of a column is given.
enum class TNewValueKind {
    Generated,  // next generated key
    Null,       // the null sentinel of the column's kind
    Empty,      // empty text
    Boolean,    // true or false
    Number,     // Text holds the literal as written
    Now,        // current date and time
    Date,       // Text holds the date as yyyy-mm-dd
    Program     // a value the program supplies; Text holds its name
};

struct TNewValue {
    TNewValueKind Kind = TNewValueKind::Null;
    QString Text;
    bool BoolValue = false;
};

struct TSchemaColumn {
    QString Name;
    TColumnKind Kind = TColumnKind::Integer;
    int Width = -1;                 // declared width in characters; text kinds only
    TNewValue NewValue;
    bool HasCollectionDefault = false;  // the collection carries a default with its Set flag
    QString Property;               // accessor name when it differs from the column name
    bool Trimmed = false;           // getters return the value without outer blanks
    bool Lines = false;             // a text of several lines: line breaks and tabs are allowed
    QString Reference;              // table (or @outside thing) whose key it holds, without accessor
    QString Caption;                // heading of the column in lists; empty when the table file gives none
    int Line = 0;

    QString PropertyName() const { return Property.isEmpty() ? Name : Property; }
    bool IsText() const { return Kind == TColumnKind::Text || Kind == TColumnKind::Memo; }
};

struct TSchemaDetail {
    QString Accessor;
    QString DetailTable;
    QString ForeignKey;
    bool Handwritten = false;  // the accessor has behaviour of its own, written by hand
    int Line = 0;
};

struct TSchemaTable {
    QString Name;
    QString ClassName;  // the part after Trsd/Trs/Tdci/Tdc
    QString File;
    int Line = 0;       // line of the table statement

    TKeyKind KeyKind = TKeyKind::None;
    QString KeyColumn;                // empty for no-key tables
    QStringList IdentifyingColumns;   // no-key tables
    bool IdentifyingExpression = false;  // the identifying columns' concatenation is read as the row's ItemID
    bool Reference = false;           // rows come with the database; no form edits them

    QList<TSchemaColumn> Columns;
    QList<TSchemaDetail> Details;
    QStringList SortColumns;
    QStringList UniqueColumns;
    QString UniqueMessage;  // with carriage returns, ready to format
    // Behaviour written by hand beside the generated classes: validate, copy, copydetails.
    QStringList Rules;
    bool HasRule(const QString& aRule) const { return Rules.contains(aRule); }

    int IndexOf(const QString& aColumn) const;
    const TSchemaColumn* Column(const QString& aColumn) const;
    const TSchemaColumn* Key() const { return Column(KeyColumn); }
    bool HasLocked() const { return Column(QStringLiteral("LOCKED")) != nullptr; }
    // NameID of the record-set definition: the key column, or the identifying columns joined by "_".
    QString NameID() const;
};

// A reference from a detail table's column to its master, found from the masters' detail lists.
struct TSchemaForeignKey {
    QString DetailTable;
    QString Column;
    QString MasterTable;
    QString MasterColumn;
};

class TSchema {
public:
    // Reads every *.table file of the folder, in name order, and checks the whole.
    static TSchema ReadFolder(const QString& aFolder);
    // Reads one file's text; aFile names it in errors. Call Check after the last table.
    void AddTable(const QString& aFile, const QString& aText);
    void Check() const;

    const QList<TSchemaTable>& Tables() const { return FTables; }
    const TSchemaTable* Table(const QString& aName) const;
    // Foreign keys of all detail relations, in table order and then accessor order of the masters.
    QList<TSchemaForeignKey> ForeignKeys() const;

private:
    QList<TSchemaTable> FTables;
};

QString ColumnKindName(TColumnKind aKind);
