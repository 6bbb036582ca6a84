/*
 * Reads the rows of one table's query forward only, built from the table's field definitions. The
 * constructor checks the requested fields against the definitions and fills the SQL generator's
 * select list, FROM, WHERE and GROUP BY. Callers may add filters and ordering before Open runs the
 * generator's text. Open maps result column names to positions, and FetchRow, Next and Last then
 * move through the statement while FEof, FRowNumber and FOnLastRowCopy track the position. Value
 * and the typed readers find a column through Column and read either the live row or the copy that
 * Last kept.
 */
#include "TDACRecordSet.h"

#include <QDateTime>

TDACRecordSet::TDACRecordSet(TDACDatabase* aServerDatabase, bool aBiDirectional, const QStringList& aFieldList,
                             TDACRecordSetDefs& (*aFieldDefs)(TDACServerDBType), const QString& aClassName)
    : FClassName(aClassName), FDACDatabase(aServerDatabase)
{
    KAVELO_ASSERT(FDACDatabase != nullptr, Format("%s.%s: Database object not assigned", {ClassName(), "Create"}));
    KAVELO_ASSERT(FDACDatabase->Connected(), Format("%s.%s: Database not connected", {ClassName(), "Create"}));
    KAVELO_ASSERT(!aBiDirectional, Format("%s.%s: BiDirectional not supported yet", {ClassName(), "Create"}));
    KAVELO_ASSERT(!aFieldList.isEmpty(), Format("%s.%s: Empty field list", {ClassName(), "Create"}));
    FFieldDefs = &aFieldDefs(FDACDatabase->DBType());
    // A lone "*", with spaces allowed around it, takes every defined field and shares the
    // definitions' own name and select lists, so Open can later reuse their index.
    if (aFieldList.size() == 1 && aFieldList.first().trimmed() == QLatin1String("*")) {
        FAllFields = true;
        FUserFieldList = FFieldDefs->FieldNames();
        FUserSQLFieldList = FFieldDefs->SelectList();
        FSQLGenerator.SelectFieldsSet(FUserSQLFieldList);
    } else {
        static const QString composers = QStringLiteral(")-+*/ ");
        for (const QString& entry : aFieldList) {
            // Entries are uppercased but not trimmed, so a surrounding space is caught below as a
            // composed field; duplicate entries are accepted.
            const QString name = entry.toUpper();
            for (QChar c : composers)
                if (name.contains(c)) throw Exception(Format("%s.%s: Cannot create composed field \"%s\"", {ClassName(), "Create", entry}));
            bool defined = false;
            // Compared exactly with the stored names, which are trimmed upper case: "code" becomes
            // "CODE" and matches a field added as " Code ".
            for (int i = 0; i < FFieldDefs->Count() && !defined; ++i) defined = FFieldDefs->GetFieldName(i) == name;
            if (!defined) throw Exception(Format("%s.%s: Field \"%s\" not defined", {ClassName(), "Create", entry}));
            FUserFieldList << name;
        }
        for (const QString& name : FUserFieldList) {
            // An expression field is selected as its expression under its name, e.g. "A+B AS
            // TOTAL"; a plain field is selected by name alone.
            const QString sql = FFieldDefs->GetFieldIsExpression(name) ? FFieldDefs->GetFieldExpression(name) + QStringLiteral(" AS ") + name : name;
            FUserSQLFieldList << sql;
            FSQLGenerator.SelectFieldsAdd(sql);
        }
    }
    FSQLGenerator.FromSet(FFieldDefs->BrowseFrom());
    // Blank table WHERE or GROUP BY text is left out because the generator's setters throw on
    // blank input.
    if (!FFieldDefs->Where().trimmed().isEmpty()) FSQLGenerator.WhereSet(FFieldDefs->Where());
    if (!FFieldDefs->GroupBy().trimmed().isEmpty()) FSQLGenerator.GroupByAdd(FFieldDefs->GroupBy());
}

TDACRecordSet::~TDACRecordSet() = default;

// Throws before the first Open and after Close; Column gives the readers their own message
// instead.
void TDACRecordSet::CheckOpen(const char* aMethod) const
{
    if (FrsStatus == rssInActive) throw Exception(Format("%s.%s: Recordset already closed", {ClassName(), aMethod}));
}

void TDACRecordSet::FetchRow()
{
    FOnLastRowCopy = false;
    FEof = !FUniDirDataSet->Next();
    // FRowNumber counts rows from 0 and keeps the last row's number once the end is reached.
    if (!FEof) ++FRowNumber;
}

void TDACRecordSet::Open()
{
    // Reopening runs the query again from its first row; Close would throw on an inactive set,
    // hence the check.
    if (Active()) Close();
    FDACDatabase->OpenQuery(FSQLGenerator.SQLText(), FSQLGenerator.Params(), FUniDirDataSet);
    const int count = FUniDirDataSet->ColumnCount();
    // the columns of all fields are the table's: take its names and index
    bool asDefined = FAllFields && count == FUserFieldList.size();
    // Column names are compared as returned, case included, and any mismatch builds a private
    // index instead.
    for (int i = 0; i < count && asDefined; ++i) asDefined = FUniDirDataSet->Column(i).Name == FUserFieldList[i];
    if (asDefined) {
        FColumnNames = FUserFieldList;
        FColumnIndex = FFieldDefs->FieldIndex();
    } else {
        FColumnIndex.clear();
        FColumnNames.clear();
        for (int i = 0; i < count; ++i) {
            // Names are uppercased to match the definitions' form; if two columns share a name,
            // the hash keeps the later position.
            FColumnNames << FUniDirDataSet->Column(i).Name.toUpper();
            FColumnIndex.insert(FColumnNames.back(), i);
        }
    }
    // FetchRow moves onto the first row, making FRowNumber 0, or leaves it at -1 when the result
    // has no rows.
    FNextColumn = 0;
    FRowNumber = -1;
    FetchRow();
    FrsStatus = FEof ? rssActiveEmpty : rssActiveNotEmpty;
}

void TDACRecordSet::Close()
{
    CheckOpen("Close");
    // A second Close throws through CheckOpen.
    FUniDirDataSet.Reset();
    FrsStatus = rssInActive;
    FEof = true;
    FOnLastRowCopy = false;
}

bool TDACRecordSet::Eof() const
{
    CheckOpen("Eof");
    // After Last the dataset is past its end, but the copied last row still counts as current, so
    // Eof stays false until Next leaves it.
    return FrsStatus == rssActiveEmpty || (FEof && !FOnLastRowCopy);
}

bool TDACRecordSet::Bof() const
{
    CheckOpen("Bof");
    // Position 0 is the first row; after Last on a three-row set FRowNumber is 2, so Bof is false.
    return FrsStatus == rssActiveEmpty || FRowNumber <= 0;
}

void TDACRecordSet::First()
{
    CheckOpen("First");
    // forward only: start again unless already on the first row
    if (FRowNumber != 0 || FOnLastRowCopy) Open();
}

void TDACRecordSet::Next()
{
    CheckOpen("Next");
    // Leaving the kept copy moves straight to Eof, because the dataset is already past its end.
    if (FOnLastRowCopy) {
        FOnLastRowCopy = false;
        return;
    }
    // Next at Eof does nothing.
    if (!FEof) FetchRow();
}

void TDACRecordSet::Last()
{
    CheckOpen("Last");
    // Repeating Last keeps the copy already made, and an empty set has nothing to copy.
    if (FrsStatus == rssActiveEmpty || FOnLastRowCopy) return;
    std::vector<QVariant> row;
    // Each row is copied before moving past it, so when the dataset ends the vector holds the
    // final row: with three rows it ends holding row 3 and FRowNumber 2.
    while (!FEof) {
        row.clear();
        for (int i = 0; i < FUniDirDataSet->ColumnCount(); ++i) row.push_back(FUniDirDataSet->Value(i));
        FetchRow();
    }
    FLastRow = std::move(row);
    FOnLastRowCopy = true;
}

void TDACRecordSet::Prior()
{
    CheckOpen("Prior");
    // Forward-only, so this always throws; CheckOpen first gives a closed set its own message.
    throw Exception(Format("%s.%s: Operation not allowed on a unidirectional dataset", {ClassName(), "Prior"}));
}

int TDACRecordSet::Column(const QString& aFieldName, const char* aMethod) const
{
    if (FrsStatus == rssInActive) throw Exception(Format("%s.%s: Recordset not open", {ClassName(), aMethod}));
    // rows are usually read column after column: try the next one before hashing
    const int count = static_cast<int>(FColumnNames.size());
    // Guess the column after the last one found, wrapping to the first past the end: reading A, B
    // and C of one row and then A of the next hits every guess.
    const int guess = FNextColumn < count ? FNextColumn : 0;
    // The guess compares exactly, so a name in another case or with spaces falls through to the
    // hash.
    if (guess < count && FColumnNames[guess] == aFieldName) {
        FNextColumn = guess + 1;
        return guess;
    }
    auto it = FColumnIndex.constFind(aFieldName);
    // The name is tried as given first, to spare making the trimmed, uppercased copy.
    if (it == FColumnIndex.constEnd()) it = FColumnIndex.constFind(aFieldName.trimmed().toUpper());
    const int i = it == FColumnIndex.constEnd() ? -1 : *it;
    // A miss resets the guess to column 0 before throwing.
    FNextColumn = i + 1;
    if (i < 0) throw Exception(Format("%s.%s: Field \"%s\" not found", {ClassName(), aMethod, aFieldName}));
    return i;
}

QVariant TDACRecordSet::Value(const QString& aFieldName) const
{
    const int i = Column(aFieldName, "Value");
    // Column runs first, so an unknown name throws "not found" even on an empty set.
    if (FrsStatus == rssActiveEmpty || Eof()) throw Exception(Format("%s.%s: No records in recordset", {ClassName(), "Value"}));
    // FLastRow holds values in column order, the same positions that Column returns.
    if (FOnLastRowCopy) return FLastRow[static_cast<size_t>(i)];
    return FUniDirDataSet->Value(i);
}

int TDACRecordSet::Size(const QString& aFieldName) const
{
    // Reads the statement's column description, not the row, so no Eof check is made here.
    return FUniDirDataSet->Column(Column(aFieldName, "Size")).Size;
}

int TDACRecordSet::ValInteger(const QString& aFieldName) const
{
    const QVariant v = Value(aFieldName);
    // A NULL column yields NullInteger; other values go through QVariant's conversion, which gives
    // 0 when it fails.
    return v.isNull() ? NullInteger : v.toInt();
}

qint64 TDACRecordSet::ValInt64(const QString& aFieldName) const
{
    const QVariant v = Value(aFieldName);
    return v.isNull() ? NullInt64 : v.toLongLong();
}

double TDACRecordSet::ValDouble(const QString& aFieldName) const
{
    const QVariant v = Value(aFieldName);
    return v.isNull() ? NullDouble : v.toDouble();
}

TDateTime TDACRecordSet::ValDateTime(const QString& aFieldName) const
{
    const QVariant v = Value(aFieldName);
    // NULL returns the NullDouble sentinel as the date-time, and a date-only column converts
    // through its own routine.
    if (v.isNull()) return NullDouble;
    if (v.typeId() == QMetaType::QDate) return QDateToDateTime(v.toDate());
    return QDateTimeToDateTime(v.toDateTime());
}

QString TDACRecordSet::ValString(const QString& aFieldName) const
{
    const QVariant v = Value(aFieldName);
    return v.isNull() ? QString() : v.toString();
}

bool TDACRecordSet::ValBoolean(const QString& aFieldName) const
{
    const QString text = ValString(aFieldName);
    // a NULL or empty flag is not true; the comparison itself refuses empty text
    return !text.isEmpty() && FDACDatabase->ServerStrToBoolean(text);
}

bool TDACRecordSet::IsNull(const QString& aFieldName) const
{
    // Throws like Value on a closed, empty or finished set, so it cannot test whether a row
    // exists.
    return Value(aFieldName).isNull();
}

QString TDACRecordSet::ValMemo(const QString& aFieldName) const
{
    return ValString(aFieldName);
}
