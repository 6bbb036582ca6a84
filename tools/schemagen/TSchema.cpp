/*
 * Reads a folder of *.table files, one table per file, into a TSchema and checks it. TTableReader
 * parses one file line by line: each line that is not blank and not a comment is split into words,
 * and its first word picks a Read handler that validates the line and fills the TSchemaTable in
 * place. CheckTable then checks the whole table once the file has ended. TSchema::AddTable refuses
 * a second table of the same name, and ReadFolder reads the files in name order and runs Check
 * last, because details and refs name tables from other files. Every problem is thrown as
 * ESchemaError with the file and, where known, the line.
 */
#include "TSchema.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <limits>

// The text is "file:line: problem" when the line is positive and "file: problem" otherwise. A line
// of 0 marks a problem of a whole file or folder, as ReadFolder and the end of Read pass it.
ESchemaError::ESchemaError(const QString& aFile, int aLine, const QString& aProblem)
    : Exception(aLine > 0 ? QStringLiteral("%1:%2: %3").arg(aFile).arg(aLine).arg(aProblem)
                          : QStringLiteral("%1: %2").arg(aFile, aProblem)),
      FFile(aFile),
      FLine(aLine),
      FProblem(aProblem)
{
}

// These are the kind words of table files. KindFromName finds a kind by searching its own list
// against these words, so a new kind needs both a case here and an entry in that list. An unlisted
// value gives an empty string.
QString ColumnKindName(TColumnKind aKind)
{
    switch (aKind) {
    case TColumnKind::GeneratedKey: return QStringLiteral("genkey");
    case TColumnKind::Integer: return QStringLiteral("integer");
    case TColumnKind::BigInteger: return QStringLiteral("bigint");
    case TColumnKind::Real: return QStringLiteral("real");
    case TColumnKind::DateTime: return QStringLiteral("datetime");
    case TColumnKind::Text: return QStringLiteral("text");
    case TColumnKind::Memo: return QStringLiteral("memo");
    case TColumnKind::Flag: return QStringLiteral("flag");
    }
    return QString();
}

// Linear search by exact, case-sensitive name, returning -1 when the name is absent.
int TSchemaTable::IndexOf(const QString& aColumn) const
{
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns[i].Name == aColumn) return i;
    return -1;
}

const TSchemaColumn* TSchemaTable::Column(const QString& aColumn) const
{
    const int i = IndexOf(aColumn);
    // The pointer points into Columns, so it is valid only while the column list is unchanged.
    return i < 0 ? nullptr : &Columns[i];
}

// A table with key none is named by its identifying columns joined with underscores, so NAME and
// YEAR give NAME_YEAR. With no identifying columns the result is empty. Any other table is named
// by its key column.
QString TSchemaTable::NameID() const
{
    return KeyKind == TKeyKind::None ? IdentifyingColumns.join(QLatin1Char('_')) : KeyColumn;
}

namespace {

// Database names: upper case, as the server stores unquoted identifiers, and short
// enough for the server's identifier limit.
const int MaxNameLength = 31;

// "SUBSTANCE_2" passes, while "substance" and "2ND" fail. A name longer than 31 characters fails
// even when it fits the pattern.
bool IsDatabaseName(const QString& aName)
{
    static const QRegularExpression re(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    return aName.size() <= MaxNameLength && re.match(aName).hasMatch();
}

// Like a database name, but lower case is allowed and there is no length limit. It is used for
// class names, accessors, properties and @names.
bool IsIdentifier(const QString& aName)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    return re.match(aName).hasMatch();
}

// Searches every kind for one whose name matches. On failure aKind is left untouched and false is
// returned.
bool KindFromName(const QString& aName, TColumnKind& aKind)
{
    static const QList<TColumnKind> kinds = {TColumnKind::GeneratedKey, TColumnKind::Integer, TColumnKind::BigInteger,
                                             TColumnKind::Real,         TColumnKind::DateTime, TColumnKind::Text,
                                             TColumnKind::Memo,         TColumnKind::Flag};
    for (TColumnKind k : kinds) {
        if (ColumnKindName(k) == aName) {
            aKind = k;
            return true;
        }
    }
    return false;
}

// One table file being read: the words of the current line and where it is.
class TTableReader {
public:
    // The reader fills the caller's table through a reference, so the table must outlive the
    // reader.
    TTableReader(const QString& aFile, TSchemaTable& aTable) : FFile(aFile), FTable(aTable) {}

    void Read(const QString& aText);

private:
    // Reports the current FLine. Read sets FLine to 0 before its end-of-file checks, so those
    // reports carry no line.
    [[noreturn]] void Fail(const QString& aProblem) const { throw ESchemaError(FFile, FLine, aProblem); }
    void ExpectWords(int aMin, int aMax, const QString& aForm) const;
    QString DatabaseName(int aIndex, const QString& aWhat) const;

    void ReadTable();
    void ReadClass();
    void ReadKey();
    void ReadColumn();
    void ReadNewValue(TSchemaColumn& aColumn, const QString& aWord) const;
    void ReadDetail();
    void ReadRules();
    void ReadSort();
    void ReadUnique();
    void ReadMessage(const QString& aRest);
    void CheckTable();

    QString FFile;
    TSchemaTable& FTable;
    int FLine = 0;
    QStringList FWords;
    QString FCaption;  // the caption option of the current column line
    bool FHaveTable = false;
    bool FHaveKey = false;
    bool FHaveClass = false;
    int FUniqueLine = 0;
};

// The count includes the statement word, so "table X" is two words. FWords[0] always exists,
// because a line reaches the handlers only when it starts with a word that comment and caption
// removal never touch.
void TTableReader::ExpectWords(int aMin, int aMax, const QString& aForm) const
{
    if (FWords.size() < aMin || FWords.size() > aMax)
        Fail(QStringLiteral("%1 expects the form: %2").arg(FWords[0], aForm));
}

// Callers pass an index that is already within FWords.
QString TTableReader::DatabaseName(int aIndex, const QString& aWhat) const
{
    const QString name = FWords[aIndex];
    if (!IsDatabaseName(name))
        Fail(QStringLiteral("%1 \"%2\" must be 1 to %3 upper-case letters, digits or underscores, starting with a letter")
                 .arg(aWhat, name)
                 .arg(MaxNameLength));
    return name;
}

// Splits on LF and drops a trailing CR, so CR LF files read the same. Line numbers are 1-based.
void TTableReader::Read(const QString& aText)
{
    const QStringList lines = aText.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        FLine = i + 1;
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QString trimmed = line.trimmed();
        // Blank lines and lines whose first non-blank character is # are skipped whole.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;

        static const QRegularExpression space(QStringLiteral("\\s+"));
        const QString statement = trimmed.section(space, 0, 0);
        // A message line is handled before comment removal and word splitting, so its text keeps
        // blanks and # characters. FWords holds only the statement word.
        if (statement == QLatin1String("message")) {
            FWords = {statement};
            ReadMessage(trimmed.mid(statement.size()).trimmed());
            continue;
        }
        // Elsewhere a # after a blank starts a comment.
        static const QRegularExpression comment(QStringLiteral("\\s#.*$"));
        QString content = trimmed;
        // "column A integer 0 # note" becomes "column A integer 0", while "a#b" is kept because
        // the # needs a blank before it.
        content.remove(comment);
        // Cleared on every line so that one column's caption never carries over to the next.
        FCaption.clear();
        if (statement == QLatin1String("column")) {
            // the one option whose value may hold blanks: caption "<text>"
            static const QRegularExpression caption(QStringLiteral("\\scaption\\s+\"([^\"]*)\""));
            const QRegularExpressionMatch m = caption.match(content);
            if (m.hasMatch()) {
                FCaption = m.captured(1).trimmed();
                if (FCaption.isEmpty()) Fail(QStringLiteral("caption expects a text in double quotes"));
                content.remove(m.capturedStart(), m.capturedLength());
            }
        }
        FWords = content.split(space, Qt::SkipEmptyParts);

        // The first statement of a file must be table, since any other statement fails while
        // FHaveTable is false.
        if (statement != QLatin1String("table") && !FHaveTable) Fail(QStringLiteral("the file must start with: table <NAME>"));
        if (statement == QLatin1String("table")) ReadTable();
        else if (statement == QLatin1String("class")) ReadClass();
        else if (statement == QLatin1String("key")) ReadKey();
        else if (statement == QLatin1String("reference")) {
            // A bare reference statement marks the table. Repeating it only sets the flag again.
            ExpectWords(1, 1, QStringLiteral("reference"));
            FTable.Reference = true;
        } else if (statement == QLatin1String("column")) ReadColumn();
        else if (statement == QLatin1String("detail")) ReadDetail();
        else if (statement == QLatin1String("sort")) ReadSort();
        else if (statement == QLatin1String("unique")) ReadUnique();
        else if (statement == QLatin1String("rules")) ReadRules();
        else
            Fail(QStringLiteral("unknown statement \"%1\" (expected table, class, key, reference, column, detail, sort, "
                                "unique, message or rules)")
                     .arg(statement));
    }
    // Reset so that the end-of-file failures below carry no line.
    FLine = 0;
    if (!FHaveTable) Fail(QStringLiteral("no table statement"));
    // Runs after the last line because a key statement may come before the column it names.
    CheckTable();
}

// The table name must equal the file's complete base name, so SUBSTANCE must be in
// SUBSTANCE.table. ClassName defaults to the table name until a later class statement overrides
// it.
void TTableReader::ReadTable()
{
    if (FHaveTable) Fail(QStringLiteral("a second table statement; one table per file"));
    ExpectWords(2, 2, QStringLiteral("table <NAME>"));
    FTable.Name = DatabaseName(1, QStringLiteral("table name"));
    const QString base = QFileInfo(FFile).completeBaseName();
    if (base != FTable.Name)
        Fail(QStringLiteral("table %1 must be described in a file named %1.table").arg(FTable.Name));
    FTable.ClassName = FTable.Name;
    FTable.File = FFile;
    FTable.Line = FLine;
    FHaveTable = true;
}

void TTableReader::ReadClass()
{
    if (FHaveClass) Fail(QStringLiteral("a second class statement"));
    ExpectWords(2, 2, QStringLiteral("class <Name>"));
    if (!IsIdentifier(FWords[1])) Fail(QStringLiteral("class name \"%1\" is not an identifier").arg(FWords[1]));
    FTable.ClassName = FWords[1];
    FHaveClass = true;
}

// Two forms are accepted. "key none expression NAME YEAR" sets the expression flag and two
// identifying columns. "key none" alone is accepted with no identifying columns, but "key none
// expression" alone fails. Whether the columns exist is checked later in CheckTable.
void TTableReader::ReadKey()
{
    if (FHaveKey) Fail(QStringLiteral("a second key statement"));
    const QString form = QStringLiteral("key generated|integer|text <COLUMN>, or key none [expression] [<COLUMN> ...]");
    if (FWords.size() < 2) Fail(QStringLiteral("key expects the form: %1").arg(form));
    const QString kind = FWords[1];
    if (kind == QLatin1String("none")) {
        int first = 2;
        if (FWords.size() > 2 && FWords[2] == QLatin1String("expression")) {
            FTable.IdentifyingExpression = true;
            first = 3;
            if (FWords.size() == 3) Fail(QStringLiteral("key none expression needs the identifying columns"));
        }
        for (int i = first; i < FWords.size(); ++i) {
            const QString name = DatabaseName(i, QStringLiteral("identifying column"));
            if (FTable.IdentifyingColumns.contains(name)) Fail(QStringLiteral("identifying column %1 named twice").arg(name));
            FTable.IdentifyingColumns << name;
        }
        FTable.KeyKind = TKeyKind::None;
    } else {
        // The other kinds take exactly three words, as in "key generated ID".
        ExpectWords(3, 3, form);
        if (kind == QLatin1String("generated")) FTable.KeyKind = TKeyKind::Generated;
        else if (kind == QLatin1String("integer")) FTable.KeyKind = TKeyKind::Integer;
        else if (kind == QLatin1String("text")) FTable.KeyKind = TKeyKind::Text;
        else
            Fail(QStringLiteral("unknown key kind \"%1\" (expected generated, integer, text or none)").arg(kind));
        FTable.KeyColumn = DatabaseName(2, QStringLiteral("key column"));
    }
    FHaveKey = true;
}

// The words are NAME, the kind, a width only for text, a new-row value for every kind except
// genkey, and then options. For example, "column NAME text 40 empty trim" gives width 40, an Empty
// new value and Trimmed.
void TTableReader::ReadColumn()
{
    const QString form = QStringLiteral("column <NAME> <kind> [<width>] <new-row value> [options]");
    if (FWords.size() < 3) Fail(QStringLiteral("column expects the form: %1").arg(form));
    TSchemaColumn c;
    c.Line = FLine;
    c.Caption = FCaption;
    c.Name = DatabaseName(1, QStringLiteral("column name"));
    if (FTable.IndexOf(c.Name) >= 0) Fail(QStringLiteral("column %1 is described twice").arg(c.Name));
    if (!KindFromName(FWords[2], c.Kind))
        Fail(QStringLiteral("unknown column kind \"%1\" (expected genkey, integer, bigint, real, datetime, text, memo or flag)")
                 .arg(FWords[2]));

    int next = 3;
    if (c.Kind == TColumnKind::Text) {
        if (FWords.size() <= next) Fail(QStringLiteral("text column %1 needs a width").arg(c.Name));
        bool ok = false;
        c.Width = FWords[next].toInt(&ok);
        // Text widths must be from 1 to 32765; a word that is not a number fails through ok.
        if (!ok || c.Width < 1 || c.Width > 32765)
            Fail(QStringLiteral("width \"%1\" of text column %2 must be a whole number from 1 to 32765").arg(FWords[next], c.Name));
        ++next;
    }
    // A genkey column takes no new-row value word; its new value is always Generated.
    if (c.Kind == TColumnKind::GeneratedKey) {
        c.NewValue.Kind = TNewValueKind::Generated;
    } else {
        if (FWords.size() <= next) Fail(QStringLiteral("column %1 needs its new-row value").arg(c.Name));
        ReadNewValue(c, FWords[next]);
        ++next;
    }

    for (int i = next; i < FWords.size(); ++i) {
        const QString option = FWords[i];
        // The collection default is allowed for genkey, integer, bigint and text columns.
        // TSchema::Check requires it on every detail foreign key.
        if (option == QLatin1String("default")) {
            if (c.Kind == TColumnKind::Real || c.Kind == TColumnKind::DateTime || c.Kind == TColumnKind::Flag ||
                c.Kind == TColumnKind::Memo)
                Fail(QStringLiteral("a collection default is for key, integer and text columns, not for %1 column %2")
                         .arg(ColumnKindName(c.Kind), c.Name));
            c.HasCollectionDefault = true;
        } else if (option == QLatin1String("trim")) {
            if (!c.IsText()) Fail(QStringLiteral("trim is for text columns, not for %1").arg(c.Name));
            c.Trimmed = true;
        } else if (option == QLatin1String("lines")) {
            if (!c.IsText()) Fail(QStringLiteral("lines is for text columns, not for %1").arg(c.Name));
            c.Lines = true;
        } else if (option == QLatin1String("property")) {
            // Consumes the following word, which must be an identifier. A second property option
            // overwrites the first.
            if (i + 1 >= FWords.size() || !IsIdentifier(FWords[i + 1]))
                Fail(QStringLiteral("property expects an identifier after it"));
            c.Property = FWords[++i];
        } else if (option == QLatin1String("ref")) {
            // Consumes the following word, which is either a table's database name (checked
            // against the schema in TSchema::Check) or @ plus an identifier, which Check skips.
            if (i + 1 >= FWords.size()) Fail(QStringLiteral("ref expects a table name or @name after it"));
            const QString target = FWords[++i];
            const bool outside = target.startsWith(QLatin1Char('@')) && IsIdentifier(target.mid(1));
            if (!outside && !IsDatabaseName(target))
                Fail(QStringLiteral("ref \"%1\" is neither a table name nor @name").arg(target));
            if (c.Kind != TColumnKind::Integer && c.Kind != TColumnKind::BigInteger && c.Kind != TColumnKind::Text)
                Fail(QStringLiteral("a reference column must be integer, bigint or text, not %1").arg(ColumnKindName(c.Kind)));
            c.Reference = target;
        } else if (option == QLatin1String("caption")) {
            Fail(QStringLiteral("caption expects a text in double quotes"));
        } else {
            Fail(QStringLiteral("unknown option \"%1\" of column %2 (expected default, trim, lines, property, ref or caption)").arg(option, c.Name));
        }
    }
    FTable.Columns << c;
}

// Sets the column's NewValue from one word, or throws through bad. The word "null" is taken for
// every kind except text, memo and flag.
void TTableReader::ReadNewValue(TSchemaColumn& aColumn, const QString& aWord) const
{
    TNewValue& v = aColumn.NewValue;
    auto bad = [&](const QString& aAllowed) {
        Fail(QStringLiteral("new-row value \"%1\" does not fit %2 column %3 (expected %4)")
                 .arg(aWord, ColumnKindName(aColumn.Kind), aColumn.Name, aAllowed));
    };
    if (aWord == QLatin1String("null") && aColumn.Kind != TColumnKind::Text && aColumn.Kind != TColumnKind::Memo &&
        aColumn.Kind != TColumnKind::Flag) {
        v.Kind = TNewValueKind::Null;
        return;
    }
    bool ok = false;
    switch (aColumn.Kind) {
    case TColumnKind::Integer: {
        // toInt must succeed and the smallest int is refused, so "-2147483648" fails. The word is
        // kept as written, so "007" stays "007".
        const int n = aWord.toInt(&ok);
        if (!ok || n == std::numeric_limits<int>::min()) bad(QStringLiteral("null or a whole number"));
        v.Kind = TNewValueKind::Number;
        v.Text = aWord;
        return;
    }
    case TColumnKind::BigInteger: {
        const qlonglong n = aWord.toLongLong(&ok);
        if (!ok || n == std::numeric_limits<qlonglong>::min()) bad(QStringLiteral("null or a whole number"));
        v.Kind = TNewValueKind::Number;
        v.Text = aWord;
        return;
    }
    case TColumnKind::Real: {
        // Needs digits with an optional fraction and exponent: "2", "1.5" and "1.5e-3" pass, while
        // ".5" and "1." fail.
        static const QRegularExpression re(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]+)?$"));
        if (!re.match(aWord).hasMatch()) bad(QStringLiteral("null or a number with a decimal point"));
        v.Kind = TNewValueKind::Number;
        v.Text = aWord;
        return;
    }
    case TColumnKind::DateTime:
        // Takes either now or a date in strict yyyy-MM-dd form; an impossible day in a valid
        // format also fails.
        if (aWord == QLatin1String("now")) {
            v.Kind = TNewValueKind::Now;
            return;
        }
        if (!QDate::fromString(aWord, QStringLiteral("yyyy-MM-dd")).isValid()) bad(QStringLiteral("null, now or a date yyyy-mm-dd"));
        v.Kind = TNewValueKind::Date;
        v.Text = aWord;
        return;
    case TColumnKind::Text:
    case TColumnKind::Memo:
        // Takes either empty or @Name; the name is stored without the @.
        if (aWord == QLatin1String("empty")) {
            v.Kind = TNewValueKind::Empty;
            return;
        }
        if (!aWord.startsWith(QLatin1Char('@')) || !IsIdentifier(aWord.mid(1))) bad(QStringLiteral("empty or @Name"));
        v.Kind = TNewValueKind::Program;
        v.Text = aWord.mid(1);
        return;
    case TColumnKind::Flag:
        // Only the exact words true and false are taken.
        if (aWord != QLatin1String("true") && aWord != QLatin1String("false")) bad(QStringLiteral("true or false"));
        v.Kind = TNewValueKind::Boolean;
        v.BoolValue = aWord == QLatin1String("true");
        return;
    // ReadColumn never calls this for genkey, but if it did, bad would run with an empty list of
    // allowed values.
    case TColumnKind::GeneratedKey:
        break;
    }
    bad(QString());
}

// Takes four or five words, and the accessor must be unique within this table. The detail table
// and foreign key are only checked in TSchema::Check, because the detail table may be described in
// another file.
void TTableReader::ReadDetail()
{
    const QString form = QStringLiteral("detail <accessor> <TABLE> <FOREIGN-KEY-COLUMN> [handwritten]");
    ExpectWords(4, 5, form);
    TSchemaDetail d;
    d.Line = FLine;
    if (!IsIdentifier(FWords[1])) Fail(QStringLiteral("accessor \"%1\" is not an identifier").arg(FWords[1]));
    d.Accessor = FWords[1];
    d.DetailTable = DatabaseName(2, QStringLiteral("detail table"));
    d.ForeignKey = DatabaseName(3, QStringLiteral("foreign-key column"));
    if (FWords.size() == 5) {
        if (FWords[4] != QLatin1String("handwritten"))
            Fail(QStringLiteral("unknown option \"%1\" of detail %2 (expected handwritten)").arg(FWords[4], d.Accessor));
        d.Handwritten = true;
    }
    for (const TSchemaDetail& other : FTable.Details)
        if (other.Accessor == d.Accessor) Fail(QStringLiteral("detail accessor %1 is described twice").arg(d.Accessor));
    FTable.Details << d;
}

// One rules statement per table, naming one or more of the known rules, with none of them twice.
void TTableReader::ReadRules()
{
    static const QStringList known = {QStringLiteral("validate"), QStringLiteral("copy"), QStringLiteral("copydetails")};
    if (!FTable.Rules.isEmpty()) Fail(QStringLiteral("a second rules statement"));
    if (FWords.size() < 2) Fail(QStringLiteral("rules expects the form: rules <validate|copy|copydetails> ..."));
    for (int i = 1; i < FWords.size(); ++i) {
        if (!known.contains(FWords[i]))
            Fail(QStringLiteral("unknown rule \"%1\" (expected validate, copy or copydetails)").arg(FWords[i]));
        if (FTable.Rules.contains(FWords[i])) Fail(QStringLiteral("rule %1 named twice").arg(FWords[i]));
        FTable.Rules << FWords[i];
    }
}

// The sort column must be declared on an earlier line. The order of sort statements is kept.
void TTableReader::ReadSort()
{
    ExpectWords(2, 2, QStringLiteral("sort <COLUMN>"));
    const QString name = DatabaseName(1, QStringLiteral("sort column"));
    if (FTable.IndexOf(name) < 0) Fail(QStringLiteral("sort column %1 is not a column of %2").arg(name, FTable.Name));
    if (FTable.SortColumns.contains(name)) Fail(QStringLiteral("sort column %1 named twice").arg(name));
    FTable.SortColumns << name;
}

// The columns must be declared on earlier lines and be text or whole-number kinds, genkey
// included. FUniqueLine records the line for ReadMessage and CheckTable.
void TTableReader::ReadUnique()
{
    if (FUniqueLine > 0) Fail(QStringLiteral("a second unique statement; a table has one unique key"));
    if (FWords.size() < 2) Fail(QStringLiteral("unique expects the form: unique <COLUMN> [<COLUMN> ...]"));
    for (int i = 1; i < FWords.size(); ++i) {
        const QString name = DatabaseName(i, QStringLiteral("unique key column"));
        const TSchemaColumn* c = FTable.Column(name);
        if (!c) Fail(QStringLiteral("unique key column %1 is not a column of %2").arg(name, FTable.Name));
        if (c->Kind == TColumnKind::Memo || c->Kind == TColumnKind::Real || c->Kind == TColumnKind::DateTime ||
            c->Kind == TColumnKind::Flag)
            Fail(QStringLiteral("unique key column %1 must be text or a whole number, not %2").arg(name, ColumnKindName(c->Kind)));
        if (FTable.UniqueColumns.contains(name)) Fail(QStringLiteral("unique key column %1 named twice").arg(name));
        FTable.UniqueColumns << name;
    }
    FUniqueLine = FLine;
}

// Accepted on any line after the unique statement, and only once.
void TTableReader::ReadMessage(const QString& aRest)
{
    if (FUniqueLine == 0) Fail(QStringLiteral("message must follow the unique statement whose duplicates it reports"));
    if (!FTable.UniqueMessage.isEmpty()) Fail(QStringLiteral("a second message"));
    if (aRest.isEmpty()) Fail(QStringLiteral("message expects the text of the duplicate message"));

    QString text;
    for (int i = 0; i < aRest.size(); ++i) {
        if (aRest[i] != QLatin1Char('\\')) {
            text += aRest[i];
            continue;
        }
        const QChar next = i + 1 < aRest.size() ? aRest[i + 1] : QChar();
        if (next == QLatin1Char('r')) text += QChar(13);
        else if (next == QLatin1Char('\\')) text += QLatin1Char('\\');
        else
            Fail(QStringLiteral("unknown escape \"\\%1\" in message (expected \\r or \\\\)").arg(next));
        ++i;
    }

    // The placeholders take the key values in key order: %s for text, %d for numbers.
    static const QRegularExpression placeholder(QStringLiteral("%[^%]|%%"));
    QStringList found;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QString p = it.next().captured();
        if (p != QLatin1String("%%")) found << p;
    }
    QStringList expected;
    for (const QString& name : FTable.UniqueColumns)
        expected << (FTable.Column(name)->Kind == TColumnKind::Text ? QStringLiteral("%s") : QStringLiteral("%d"));
    if (found != expected)
        Fail(QStringLiteral("message placeholders %1 do not fit the unique key %2, which needs %3")
                 .arg(found.isEmpty() ? QStringLiteral("(none)") : found.join(QLatin1Char(' ')),
                      FTable.UniqueColumns.join(QLatin1Char(' ')), expected.join(QLatin1Char(' '))));
    FTable.UniqueMessage = text;
}

// Checks the finished table, reporting the line of the offending statement or column instead of
// FLine, which is 0 by now.
void TTableReader::CheckTable()
{
    auto failAt = [&](int aLine, const QString& aProblem) { throw ESchemaError(FFile, aLine, aProblem); };
    const TSchemaTable& t = FTable;
    if (!FHaveKey) failAt(t.Line, QStringLiteral("table %1 has no key statement").arg(t.Name));
    if (t.Columns.isEmpty()) failAt(t.Line, QStringLiteral("table %1 has no columns").arg(t.Name));
    if (FUniqueLine > 0 && t.UniqueMessage.isEmpty())
        failAt(FUniqueLine, QStringLiteral("the unique key needs a message line right after it"));

    for (const TSchemaColumn& c : t.Columns) {
        // A genkey column is allowed only as the key column of a key generated table.
        if (c.Kind == TColumnKind::GeneratedKey && !(t.KeyKind == TKeyKind::Generated && c.Name == t.KeyColumn))
            failAt(c.Line, QStringLiteral("genkey column %1 must be the generated key of the table (key generated %1)").arg(c.Name));
        if (c.Name == QLatin1String("LOCKED") && c.Kind != TColumnKind::Flag)
            failAt(c.Line, QStringLiteral("LOCKED marks lockable rows and must be a flag column"));
    }
    if (t.KeyKind != TKeyKind::None) {
        // A missing key column fails before key is used. The kind must match the key kind:
        // generated needs genkey, integer needs integer, and text needs text.
        const TSchemaColumn* key = t.Key();
        if (!key) failAt(t.Line, QStringLiteral("key column %1 is not a column of %2").arg(t.KeyColumn, t.Name));
        const TColumnKind needed = t.KeyKind == TKeyKind::Generated ? TColumnKind::GeneratedKey
                                   : t.KeyKind == TKeyKind::Integer ? TColumnKind::Integer
                                                                    : TColumnKind::Text;
        if (key->Kind != needed)
            failAt(key->Line, QStringLiteral("key column %1 must be of kind %2").arg(key->Name, ColumnKindName(needed)));
    }
    for (const QString& name : t.IdentifyingColumns)
        if (t.IndexOf(name) < 0) failAt(t.Line, QStringLiteral("identifying column %1 is not a column of %2").arg(name, t.Name));

    // Two columns may not share a property name.
    QSet<QString> properties;
    for (const TSchemaColumn& c : t.Columns) {
        if (properties.contains(c.PropertyName()))
            failAt(c.Line, QStringLiteral("property name %1 is used twice").arg(c.PropertyName()));
        properties.insert(c.PropertyName());
    }
}

}  // namespace

// The table is parsed into a local copy and appended only when parsing succeeds and its name is
// new, so a failing file leaves the schema unchanged.
void TSchema::AddTable(const QString& aFile, const QString& aText)
{
    TSchemaTable table;
    TTableReader(aFile, table).Read(aText);
    if (const TSchemaTable* other = Table(table.Name))
        throw ESchemaError(aFile, table.Line, QStringLiteral("table %1 is already described in %2").arg(table.Name, other->File));
    FTables << table;
}

TSchema TSchema::ReadFolder(const QString& aFolder)
{
    const QDir dir(aFolder);
    if (!dir.exists()) throw ESchemaError(aFolder, 0, QStringLiteral("schema folder does not exist"));
    // Only regular files matching *.table are read, sorted by name, so the table order and the
    // first error reported are the same on every run.
    const QStringList files = dir.entryList({QStringLiteral("*.table")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) throw ESchemaError(aFolder, 0, QStringLiteral("no *.table files in the schema folder"));

    TSchema schema;
    for (const QString& name : files) {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) throw ESchemaError(path, 0, QStringLiteral("cannot read: %1").arg(f.errorString()));
        const QByteArray bytes = f.readAll();
        const QString text = QString::fromUtf8(bytes);
        // Decoding and re-encoding must give back the same bytes; invalid sequences change in the
        // round trip, so such files fail.
        if (text.toUtf8() != bytes) throw ESchemaError(path, 0, QStringLiteral("not valid UTF-8 text"));
        schema.AddTable(path, text);
    }
    // Runs after every file is read, because details and refs cross files.
    schema.Check();
    return schema;
}

// Linear search for the first table with this exact name, or nullptr when there is none. The
// pointer points into FTables.
const TSchemaTable* TSchema::Table(const QString& aName) const
{
    for (const TSchemaTable& t : FTables)
        if (t.Name == aName) return &t;
    return nullptr;
}

// Makes three passes: class names must be unique, each detail relation must fit, and each table
// ref must name a described table that has a key.
void TSchema::Check() const
{
    // Which master claims each detail column, to refuse a column with two masters.
    QHash<QString, QString> claimed;
    QSet<QString> classNames;
    for (const TSchemaTable& t : FTables) {
        if (classNames.contains(t.ClassName))
            throw ESchemaError(t.File, t.Line, QStringLiteral("class name %1 is used by two tables").arg(t.ClassName));
        classNames.insert(t.ClassName);
    }

    for (const TSchemaTable& master : FTables) {
        QSet<QString> names;
        // The property names of the master's columns, used below by the accessor-name rule.
        for (const TSchemaColumn& c : master.Columns) names.insert(c.PropertyName());
        for (const TSchemaDetail& d : master.Details) {
            auto fail = [&](const QString& aProblem) { throw ESchemaError(master.File, d.Line, aProblem); };
            const TSchemaTable* detail = Table(d.DetailTable);
            if (!detail) fail(QStringLiteral("detail table %1 is not described in the schema").arg(d.DetailTable));
            // Only a master with a generated or integer key can have details.
            if (master.KeyKind != TKeyKind::Generated && master.KeyKind != TKeyKind::Integer)
                fail(QStringLiteral("table %1 has no generated or integer key, so it cannot be a master").arg(master.Name));
            const TSchemaColumn* fk = detail->Column(d.ForeignKey);
            if (!fk) fail(QStringLiteral("foreign-key column %1 is not a column of %2").arg(d.ForeignKey, d.DetailTable));
            if (fk->Kind != TColumnKind::Integer && fk->Kind != TColumnKind::BigInteger && fk->Kind != TColumnKind::GeneratedKey)
                fail(QStringLiteral("foreign-key column %1.%2 must hold a whole number, not %3")
                         .arg(d.DetailTable, d.ForeignKey, ColumnKindName(fk->Kind)));
            if (!fk->HasCollectionDefault)
                fail(QStringLiteral("foreign-key column %1.%2 needs the option default: the accessor sets it for new detail rows")
                         .arg(d.DetailTable, d.ForeignKey));
            if (!fk->Reference.isEmpty())
                fail(QStringLiteral("column %1.%2 is the foreign key of this detail, so it cannot also be a ref column")
                         .arg(d.DetailTable, d.ForeignKey));
            // The key "DETAIL.COLUMN" is shared by all masters, so if two masters both name
            // SAMPLE.SITE_ID, the second one in table order fails.
            const QString key = d.DetailTable + QLatin1Char('.') + d.ForeignKey;
            if (claimed.contains(key))
                fail(QStringLiteral("column %1 is already the foreign key of a detail of %2").arg(key, claimed.value(key)));
            claimed.insert(key, master.Name);

            // A column of the same name as the detail class takes the plain name.
            const QString expected = names.contains(detail->ClassName) ? QStringLiteral("dc") + detail->ClassName : detail->ClassName;
            if (d.Accessor != expected)
                fail(QStringLiteral("accessor of detail %1 must be named %2").arg(d.DetailTable, expected));
        }
    }

    for (const TSchemaTable& t : FTables) {
        for (const TSchemaColumn& c : t.Columns) {
            // An @ref points outside the schema and is not checked. A table ref must name a
            // described table whose key kind is not none.
            if (c.Reference.isEmpty() || c.Reference.startsWith(QLatin1Char('@'))) continue;
            const TSchemaTable* target = Table(c.Reference);
            if (!target) throw ESchemaError(t.File, c.Line, QStringLiteral("ref table %1 is not described in the schema").arg(c.Reference));
            if (target->KeyKind == TKeyKind::None)
                throw ESchemaError(t.File, c.Line, QStringLiteral("ref table %1 has no key to refer to").arg(c.Reference));
        }
    }
}

// Returns one entry per detail relation in table order, then detail order, pairing the detail
// table and column with the master table and its key column. Check has already refused masters
// with key none.
QList<TSchemaForeignKey> TSchema::ForeignKeys() const
{
    QList<TSchemaForeignKey> result;
    for (const TSchemaTable& master : FTables)
        for (const TSchemaDetail& d : master.Details)
            result << TSchemaForeignKey{d.DetailTable, d.ForeignKey, master.Name, master.KeyColumn};
    return result;
}
