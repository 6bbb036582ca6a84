/*
 * Reads the reference rows of a database from one CSV file per table, parses each field by its
 * schema column's kind, and collects every problem as a TSeedError instead of stopping.
 * ReadFolders replaces ${NAME} placeholders and hands each file's bytes to AddFile, which maps the
 * header to schema columns and fills one TSeedTable. CheckAll must run after the last file,
 * because duplicate-key, unique-key and reference checks compare rows across tables. InsertOrder
 * then lists the loaded tables with masters before their details, and is the one step that throws,
 * on a reference cycle.
 */
#include "TSeedData.h"

#include "AnsiText.h"
#include "NullValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <limits>

QString TSeedError::Text() const
{
    QString where = File;
    if (Line > 0) where += QStringLiteral(":%1").arg(Line);
    if (!Column.isEmpty()) return QStringLiteral("%1: column %2: %3").arg(where, Column, Problem);
    return QStringLiteral("%1: %2").arg(where, Problem);
}

// Rows hold their values in schema column order, so the schema index of the name is also the index
// into Values; an unknown name trips the assertion.
const TSeedValue& TSeedTable::Value(const TSeedRow& aRow, const QString& aColumn) const
{
    const int i = Table->IndexOf(aColumn);
    KAVELO_ASSERT(i >= 0, QStringLiteral("%1 has no column %2").arg(Table->Name, aColumn));
    return aRow.Values[i];
}

namespace {

// AddFile refuses a data file with this base name, since its rows come from the keys of the other
// tables.
const QString SystemTablesName = QStringLiteral("SYSTABLES");

// Quoted lets ParseValue tell a quoted "" (empty text) from an empty field (NULL).
struct TField {
    QString Text;
    bool Quoted = false;
};

// Splits one line at commas; a field in double quotes may hold commas and doubled quotes.
// Returns an empty string on success, else the problem.
QString SplitFields(const QString& aLine, QList<TField>& aFields)
{
    aFields.clear();
    TField field;
    int i = 0;
    const int n = aLine.size();
    // Each pass reads one field, then stops at the end of the line or steps over the comma; so
    // "a," yields "a" and an empty field, and an empty line yields one empty field.
    while (true) {
        field = TField();
        if (i < n && aLine[i] == QLatin1Char('"')) {
            field.Quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                if (aLine[i] == QLatin1Char('"')) {
                    // Inside quotes a doubled quote stands for one, so "a""b" reads as a"b.
                    if (i + 1 < n && aLine[i + 1] == QLatin1Char('"')) {
                        field.Text += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                field.Text += aLine[i++];
            }
            // aFields.size() + 1 is the 1-based number of the field being read.
            if (!closed) return QStringLiteral("field %1 has no closing double quote").arg(aFields.size() + 1);
            // Only a comma or the end of the line may follow the closing quote, so "ab"c is
            // rejected.
            if (i < n && aLine[i] != QLatin1Char(','))
                return QStringLiteral("field %1 has text after its closing double quote").arg(aFields.size() + 1);
        } else {
            while (i < n && aLine[i] != QLatin1Char(',')) {
                if (aLine[i] == QLatin1Char('"'))
                    return QStringLiteral("field %1 has a double quote inside; put the whole field in double quotes and double the inner one")
                        .arg(aFields.size() + 1);
                field.Text += aLine[i++];
            }
        }
        aFields << field;
        if (i >= n) break;
        ++i;  // the comma
    }
    return QString();
}

// Texts go into WIN1252 columns: every character must have a Windows-1252 byte,
// and control characters have no place in reference data.
QString AnsiProblem(const QString& aText)
{
    // Control characters, tab and DEL included, are refused first; every other character must
    // survive a round trip through ToAnsi and FromAnsi unchanged. Only the first problem is
    // returned.
    for (const QChar c : aText) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("control character U+%1 in the text").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        const QByteArray b = ToAnsi(QStringView(&c, 1));
        if (FromAnsi(b) != QString(c))
            return QStringLiteral("character \"%1\" (U+%2) has no Windows-1252 code").arg(c).arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return QString();
}

}  // namespace

void TSeedData::Error(const QString& aFile, int aLine, const QString& aColumn, const QString& aProblem)
{
    // Problems accumulate in the order found; none is thrown.
    FErrors << TSeedError{aFile, aLine, aColumn, aProblem};
}

const TSeedTable* TSeedData::Table(const QString& aName) const
{
    // Linear search by schema table name; nullptr when no file for that table has been added.
    for (const TSeedTable& t : FTables)
        if (t.Table->Name == aName) return &t;
    return nullptr;
}

void TSeedData::ReadFolder(const QString& aFolder)
{
    ReadFolders({aFolder});
}

void TSeedData::ReadFolders(const QStringList& aFolders, const QHash<QString, QString>& aDefines)
{
    // Captures the text between "${" and the first "}" as the key, so "${}" asks for an empty key.
    static const QRegularExpression placeholder(QStringLiteral("\\$\\{([^}]*)\\}"));
    for (const QString& folder : aFolders) {
        const QDir dir(folder);
        if (!dir.exists()) {
            Error(folder, 0, QString(), QStringLiteral("data folder does not exist"));
            continue;
        }
        // Files are taken in name order, so errors come in a stable order; a table whose file is
        // found in a second folder is refused by AddFile as a second data file.
        for (const QString& name : dir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name)) {
            const QString path = dir.filePath(name);
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                Error(path, 0, QString(), QStringLiteral("cannot read: %1").arg(f.errorString()));
                continue;
            }
            QByteArray bytes = f.readAll();
            // invalid UTF-8 goes to AddFile unchanged, which reports it
            if (bytes.contains("${") && QString::fromUtf8(bytes).toUtf8() == bytes) {
                const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
                QStringList out;
                bool ok = true;
                for (int i = 0; i < lines.size(); ++i) {
                    QString line = lines[i];
                    QRegularExpressionMatch m;
                    qsizetype from = 0;
                    // from moves to just past the inserted value, so a value holding "${...}" is
                    // not expanded again; "p=${A}/x" with A = "/d" becomes "p=/d/x" and the search
                    // resumes at "/x".
                    while ((m = placeholder.match(line, from)).hasMatch()) {
                        const QString key = m.captured(1);
                        // Line numbers are 1-based and match AddFile's, since both split at '\n'.
                        // An unknown key ends this line's loop, and the whole file is then
                        // skipped, so its table gets no rows.
                        if (!aDefines.contains(key)) {
                            Error(path, i + 1, QString(), QStringLiteral("no value for ${%1} (give one with -D %1=value)").arg(key));
                            ok = false;
                            break;
                        }
                        line.replace(m.capturedStart(), m.capturedLength(), aDefines.value(key));
                        from = m.capturedStart() + aDefines.value(key).size();
                    }
                    out << line;
                }
                if (!ok) continue;
                // Joining with '\n' restores the original line breaks; a trailing '\r' stays in
                // each line and AddFile removes it.
                bytes = out.join(QLatin1Char('\n')).toUtf8();
            }
            AddFile(path, bytes);
        }
    }
    // Checking once after all folders lets a table in one folder refer to a table whose file is in
    // another.
    CheckAll();
}

void TSeedData::ReadFile(const QString& aPath)
{
    QFile f(aPath);
    if (!f.open(QIODevice::ReadOnly)) {
        Error(aPath, 0, QString(), QStringLiteral("cannot read: %1").arg(f.errorString()));
        return;
    }
    // No checks run here; the caller must call CheckAll after the last file.
    AddFile(aPath, f.readAll());
}

bool TSeedData::ParseValue(const TSeedTable& aTable, int aLine, const TSchemaColumn& aColumn, const QString& aField,
                           bool aQuoted, TSeedValue& aValue)
{
    // A fresh value is NULL and valid, which is what an unquoted empty field leaves behind.
    aValue = TSeedValue();
    auto fail = [&](const QString& aProblem) {
        Error(aTable.File, aLine, aColumn.Name, aProblem);
        aValue.Invalid = true;
        return false;
    };
    aValue.Text = aField;
    // Only an unquoted empty field means NULL; a quoted one is an empty text.
    if (aField.isEmpty() && !aQuoted) {
        // A flag column holds the true or false word; NULL would read as false unnoticed.
        if (aColumn.Kind == TColumnKind::Flag) return fail(QStringLiteral("a flag needs YES or NO; it cannot be NULL"));
        return true;  // NULL
    }
    aValue.IsNull = false;

    const QString kind = ColumnKindName(aColumn.Kind);
    // A quoted "" in a non-text column is an error rather than a silent NULL.
    if (aQuoted && aField.isEmpty() && !aColumn.IsText())
        return fail(QStringLiteral("\"\" is an empty text, but a %1 column takes no text; leave the field empty for NULL").arg(kind));

    bool ok = false;
    switch (aColumn.Kind) {
    case TColumnKind::GeneratedKey:
    case TColumnKind::BigInteger: {
        aValue.Integer = aField.toLongLong(&ok);
        if (!ok) return fail(QStringLiteral("\"%1\" is not a whole number").arg(aField));
        if (aValue.Integer == NullInt64) return fail(QStringLiteral("%1 is the null marker; leave the field empty for NULL").arg(aField));
        // The text is stored normalized, so "007" is kept as "7" and compares equal to "7" in key
        // and reference checks.
        aValue.Text = QString::number(aValue.Integer);
        return true;
    }
    case TColumnKind::Integer: {
        const qlonglong v = aField.toLongLong(&ok);
        if (!ok) return fail(QStringLiteral("\"%1\" is not a whole number").arg(aField));
        // The range is checked before the null marker, so 3000000000 is reported as too big for
        // the column.
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return fail(QStringLiteral("%1 does not fit a 32-bit integer column").arg(aField));
        if (v == NullInteger) return fail(QStringLiteral("%1 is the null marker; leave the field empty for NULL").arg(aField));
        aValue.Integer = v;
        aValue.Text = QString::number(v);
        return true;
    }
    case TColumnKind::Real: {
        static const QRegularExpression re(QStringLiteral("^[-+]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][-+]?[0-9]+)?$"));
        if (!re.match(aField).hasMatch())
            return fail(QStringLiteral("\"%1\" is not a number (write it with a decimal point, e.g. 0.25 or 1E-5)").arg(aField));
        aValue.Real = aField.toDouble(&ok);
        // A field such as 1E400 matches the pattern but overflows, and is caught here.
        if (!ok || !std::isfinite(aValue.Real)) return fail(QStringLiteral("%1 is outside the range of a real column").arg(aField));
        if (IsNullDouble(aValue.Real)) return fail(QStringLiteral("%1 is the null marker; leave the field empty for NULL").arg(aField));
        return true;
    }
    case TColumnKind::DateTime: {
        // Date and time are read apart and joined in UTC: a local moment in a daylight-saving gap would be invalid.
        const QString datePart = aField.section(QLatin1Char(' '), 0, 0);
        const QString timePart = aField.section(QLatin1Char(' '), 1);
        const QDate date = QDate::fromString(datePart, QStringLiteral("yyyy-MM-dd"));
        QTime time(0, 0);
        if (!timePart.isEmpty()) {
            // Milliseconds are tried first, then whole seconds; hours and minutes without seconds
            // fail.
            time = QTime::fromString(timePart, QStringLiteral("HH:mm:ss.zzz"));
            if (!time.isValid()) time = QTime::fromString(timePart, QStringLiteral("HH:mm:ss"));
        }
        if (date.isValid() && time.isValid()) {
            aValue.DateTime = QDateTime(date, time, Qt::UTC);
            return true;
        }
        return fail(QStringLiteral("\"%1\" is not a date yyyy-mm-dd or a moment yyyy-mm-dd hh:mm:ss").arg(aField));
    }
    case TColumnKind::Text:
    case TColumnKind::Memo: {
        const QString problem = AnsiProblem(aField);
        if (!problem.isEmpty()) return fail(problem);
        // Only Text has a width limit; Memo accepts any length.
        if (aColumn.Kind == TColumnKind::Text && aField.size() > aColumn.Width)
            return fail(QStringLiteral("text of %1 characters is longer than the column's width %2").arg(aField.size()).arg(aColumn.Width));
        return true;
    }
    case TColumnKind::Flag:
        // Only the exact upper-case words are accepted; "yes" or "Y" fail.
        if (aField == QLatin1String("YES") || aField == QLatin1String("NO")) {
            aValue.Flag = aField == QLatin1String("YES");
            return true;
        }
        return fail(QStringLiteral("\"%1\" is not a flag value; write YES or NO").arg(aField));
    }
    // Reached only for a kind the switch does not handle.
    return fail(QStringLiteral("unknown column kind"));
}

void TSeedData::AddFile(const QString& aPath, const QByteArray& aBytes)
{
    // completeBaseName drops only the last suffix, so "A.B.csv" names table "A.B". A file refused
    // at this or any later step before the end adds no table at all.
    const QString tableName = QFileInfo(aPath).completeBaseName();
    if (tableName == SystemTablesName) {
        Error(aPath, 0, QString(), QStringLiteral("the SYSTABLES rows are made from the keys of the other tables; remove this file"));
        return;
    }
    const TSchemaTable* schemaTable = FSchema.Table(tableName);
    if (!schemaTable) {
        Error(aPath, 0, QString(), QStringLiteral("no table %1 in the schema; a data file is named <TABLE>.csv").arg(tableName));
        return;
    }
    if (Table(tableName)) {
        Error(aPath, 0, QString(), QStringLiteral("a second data file for table %1").arg(tableName));
        return;
    }
    const QString text = QString::fromUtf8(aBytes);
    // fromUtf8 replaces bad byte sequences, so a round trip that differs from the bytes shows the
    // file is not valid UTF-8.
    if (text.toUtf8() != aBytes) {
        Error(aPath, 0, QString(), QStringLiteral("not valid UTF-8 text"));
        return;
    }

    TSeedTable table;
    table.Table = schemaTable;
    table.File = aPath;

    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<int> columnOfField;  // index into the table's columns, per header field
    bool haveHeader = false;
    bool headerOk = true;
    QList<TField> fields;
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QString line = lines[i];
        // Dropping a trailing '\r' lets files with CRLF line ends read the same as LF ones.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        // Blank lines and lines starting with # are skipped before and after the header; lineNo
        // still counts them, so errors point at the real file line.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;

        const QString problem = SplitFields(line, fields);
        if (!problem.isEmpty()) {
            Error(aPath, lineNo, QString(), problem);
            // A broken header line ends the file; a broken data line drops only that row.
            if (!haveHeader) return;
            continue;
        }

        if (!haveHeader) {
            haveHeader = true;
            QSet<int> seen;
            for (const TField& f : fields) {
                // An unknown name still pushes -1 into columnOfField, but headerOk turns false and
                // the file is abandoned before any row uses it.
                const int c = schemaTable->IndexOf(f.Text);
                if (c < 0) {
                    Error(aPath, lineNo, f.Text, QStringLiteral("no such column in table %1").arg(tableName));
                    headerOk = false;
                } else if (seen.contains(c)) {
                    Error(aPath, lineNo, f.Text, QStringLiteral("named twice in the header"));
                    headerOk = false;
                }
                seen.insert(c);
                columnOfField << c;
            }
            // Header order may differ from the schema, but every schema column must appear once.
            for (int c = 0; c < schemaTable->Columns.size(); ++c) {
                if (!seen.contains(c)) {
                    Error(aPath, lineNo, schemaTable->Columns[c].Name, QStringLiteral("missing from the header; every column of %1 needs a field").arg(tableName));
                    headerOk = false;
                }
            }
            // A bad header leaves the table without data, so other tables referring to it later
            // get errors noting it has no data file.
            if (!headerOk) return;
            continue;
        }

        // A row with the wrong field count is dropped, so its key takes no part in duplicate or
        // reference checks.
        if (fields.size() != columnOfField.size()) {
            Error(aPath, lineNo, QString(),
                  QStringLiteral("%1 fields where the header has %2").arg(fields.size()).arg(columnOfField.size()));
            continue;
        }
        TSeedRow row;
        row.Line = lineNo;
        row.Values.resize(schemaTable->Columns.size());
        // A row with a bad field is kept, so that its key still counts for duplicates and references.
        for (int f = 0; f < fields.size(); ++f) {
            const TSchemaColumn& column = schemaTable->Columns[columnOfField[f]];
            // Each field lands in the slot of its schema column, so Values ends up in schema order
            // whatever the header order.
            ParseValue(table, lineNo, column, fields[f].Text, fields[f].Quoted, row.Values[columnOfField[f]]);
        }
        table.Rows << row;
    }
    // Also reached for a file holding only blank or comment lines.
    if (!haveHeader) {
        Error(aPath, 0, QString(), QStringLiteral("no header line of column names"));
        return;
    }
    FTables << table;
}

void TSeedData::CheckAll()
{
    // Keys and unique keys are checked per table first; references come after, once every table's
    // rows are present.
    for (const TSeedTable& t : FTables) {
        CheckKeys(t);
        CheckUnique(t);
    }
    for (const TSeedTable& t : FTables) CheckReferences(t);
}

void TSeedData::CheckKeys(const TSeedTable& aTable)
{
    const TSchemaTable& s = *aTable.Table;
    QStringList columns;
    // A table with a key kind is checked on its single KeyColumn, otherwise on its identifying
    // columns; with neither nothing is checked.
    if (s.KeyKind != TKeyKind::None) columns << s.KeyColumn;
    else columns = s.IdentifyingColumns;
    if (columns.isEmpty()) return;

    QHash<QString, int> firstLine;      // the key columns' values joined by a separator no value holds
    QHash<QString, int> firstExpression; // the identifying texts written together, as the program reads them
    for (const TSeedRow& row : aTable.Rows) {
        QStringList parts;
        QString expression;
        bool complete = true;
        for (const QString& c : columns) {
            const TSeedValue& v = aTable.Value(row, c);
            // A field that failed to parse was already reported; the row is left out of the check
            // without a second error.
            if (v.Invalid) {
                complete = false;
                continue;
            }
            if (v.IsNull) {
                Error(aTable.File, row.Line, c,
                      s.KeyKind != TKeyKind::None ? QStringLiteral("the key cannot be NULL")
                                                  : QStringLiteral("an identifying column cannot be NULL"));
                complete = false;
                continue;
            }
            // Texts are compared here with their letter case, unlike in CheckUnique.
            parts << QStringLiteral("%1=%2").arg(c, v.Text);
            // The values are joined with no separator, so "AB","C" and "A","BC" both give "ABC"
            // and clash when IdentifyingExpression is set.
            expression += v.Text;
        }
        if (!complete) continue;
        const QString key = parts.join(QChar(0));
        if (firstLine.contains(key)) {
            Error(aTable.File, row.Line, columns.join(QStringLiteral(", ")),
                  QStringLiteral("duplicate %1 %2; first at line %3")
                      .arg(s.KeyKind != TKeyKind::None ? QStringLiteral("key") : QStringLiteral("identifying values"),
                           parts.join(QStringLiteral(", ")))
                      .arg(firstLine.value(key)));
            // A duplicate is not recorded, so a third copy is again reported against the first
            // line.
            continue;
        }
        firstLine.insert(key, row.Line);
        if (s.IdentifyingExpression) {
            if (firstExpression.contains(expression)) {
                Error(aTable.File, row.Line, columns.join(QStringLiteral(", ")),
                      QStringLiteral("identifying text \"%1\" (the values written together) equals that of line %2")
                          .arg(expression)
                          .arg(firstExpression.value(expression)));
                continue;
            }
            firstExpression.insert(expression, row.Line);
        }
    }
}

void TSeedData::CheckUnique(const TSeedTable& aTable)
{
    const TSchemaTable& s = *aTable.Table;
    if (s.UniqueColumns.isEmpty()) return;
    QHash<QString, int> firstLine;
    for (const TSeedRow& row : aTable.Rows) {
        QStringList parts;
        QString key;
        bool valid = true;
        for (const QString& c : s.UniqueColumns) {
            const TSeedValue& v = aTable.Value(row, c);
            // Any invalid column leaves the row out, but the loop still runs to finish the key.
            valid = valid && !v.Invalid;
            // The program compares texts without letter case.
            const QString text = v.IsNull ? QStringLiteral("NULL") : s.Column(c)->IsText() ? v.Text.toUpper() : v.Text;
            parts << QStringLiteral("%1=\"%2\"").arg(c, v.IsNull ? QStringLiteral("NULL") : v.Text);
            key += text + QChar(0);
        }
        if (!valid) continue;
        if (firstLine.contains(key)) {
            Error(aTable.File, row.Line, s.UniqueColumns.join(QStringLiteral(", ")),
                  QStringLiteral("duplicate unique key %1 (texts compared without letter case); first at line %2")
                      .arg(parts.join(QStringLiteral(", ")))
                      .arg(firstLine.value(key)));
            continue;
        }
        firstLine.insert(key, row.Line);
    }
}

void TSeedData::CheckReferences(const TSeedTable& aTable)
{
    const TSchemaTable& s = *aTable.Table;
    struct TTarget {
        QString Column;
        QString Master;
    };
    QList<TTarget> targets;
    for (const TSchemaForeignKey& fk : FSchema.ForeignKeys())
        if (fk.DetailTable == s.Name) targets << TTarget{fk.Column, fk.MasterTable};
    for (const TSchemaColumn& c : s.Columns)
        if (!c.Reference.isEmpty() && !c.Reference.startsWith(QLatin1Char('@'))) targets << TTarget{c.Name, c.Reference};

    for (const TTarget& target : targets) {
        const TSchemaTable* master = FSchema.Table(target.Master);
        const TSeedTable* masterData = Table(target.Master);
        QSet<QString> keys;
        if (masterData)
            for (const TSeedRow& r : masterData->Rows) keys.insert(masterData->Value(r, master->KeyColumn).Text);
        for (const TSeedRow& row : aTable.Rows) {
            const TSeedValue& v = aTable.Value(row, target.Column);
            // NULL and unparsed values pass; with no master data file every other value is
            // reported, with a note saying so.
            if (v.IsNull || v.Invalid || keys.contains(v.Text)) continue;
            Error(aTable.File, row.Line, target.Column,
                  QStringLiteral("%1 has no row with %2=%3%4")
                      .arg(target.Master, master->KeyColumn, v.Text,
                           masterData ? QString() : QStringLiteral(" (it has no data file)")));
        }
    }
}

QList<const TSeedTable*> TSeedData::InsertOrder() const
{
    // Masters first: a table is placed once every table it refers to is placed.
    QHash<QString, QSet<QString>> needs;
    for (const TSeedTable& t : FTables) {
        QSet<QString>& n = needs[t.Table->Name];
        for (const TSchemaForeignKey& fk : FSchema.ForeignKeys())
            if (fk.DetailTable == t.Table->Name && fk.MasterTable != t.Table->Name) n.insert(fk.MasterTable);
        for (const TSchemaColumn& c : t.Table->Columns)
            if (!c.Reference.isEmpty() && !c.Reference.startsWith(QLatin1Char('@')) && c.Reference != t.Table->Name)
                n.insert(c.Reference);
    }
    QList<const TSeedTable*> order;
    QSet<QString> placed;
    // Each pass places every table that is ready, in FTables order; with A referring to B and
    // files in order A, B, pass one places B and pass two places A.
    while (order.size() < FTables.size()) {
        bool progress = false;
        for (const TSeedTable& t : FTables) {
            if (placed.contains(t.Table->Name)) continue;
            bool ready = true;
            for (const QString& m : needs.value(t.Table->Name))
                if (Table(m) && !placed.contains(m)) ready = false;
            if (!ready) continue;
            order << &t;
            placed.insert(t.Table->Name);
            progress = true;
        }
        // No progress in a whole pass means the remaining tables form a cycle; unlike the other
        // problems this one is thrown, and FTables cannot be empty here because the loop runs only
        // while tables remain unplaced.
        if (!progress) {
            QStringList rest;
            for (const TSeedTable& t : FTables)
                if (!placed.contains(t.Table->Name)) rest << t.Table->Name;
            throw ESchemaError(FTables.first().File, 0,
                               QStringLiteral("the tables %1 refer to each other in a circle, so no insert order exists").arg(rest.join(QStringLiteral(", "))));
        }
    }
    return order;
}
