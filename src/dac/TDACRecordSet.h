#pragma once

#include "DateTimeUtils.h"
#include "TDACDatabase.h"
#include "TDACRecordSetDefs.h"
#include "TDACSQLGenerator.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

// Forward-only reading of one table's rows, built from its definitions.
// A table's record set class (Trs + table name) passes its definitions
// singleton for the database's server kind.
class TDACRecordSet {
public:
    TDACRecordSet(TDACDatabase* aServerDatabase, bool aBiDirectional, const QStringList& aFieldList,
                  TDACRecordSetDefs& (*aFieldDefs)(TDACServerDBType), const QString& aClassName = QStringLiteral("TDACRecordSet"));
    virtual ~TDACRecordSet();
    TDACRecordSet(const TDACRecordSet&) = delete;
    TDACRecordSet& operator=(const TDACRecordSet&) = delete;

    // The table's class name, which starts the messages (known already while constructing).
    const QString& ClassName() const { return FClassName; }
    const TDACRecordSetDefs& FieldDefs() const { return *FFieldDefs; }

    void AddFilter(const QString& aFormat, std::initializer_list<TFormatArg> aValues) { FSQLGenerator.FilterAdd(aFormat, aValues); }
    void AddFilter(const QString& aFormat, const QString& aValuesText, int aCount, const QVariantList& aParams = {})
    {
        FSQLGenerator.FilterAdd(aFormat, aValuesText, aCount, aParams);
    }
    // A condition with "?" for each value, bound instead of written into the text.
    void AddBoundFilter(const QString& aCondition, const QVariantList& aParams) { FSQLGenerator.FilterAddBound(aCondition, aParams); }
    void RemoveFilter(const QString& aFormat) { FSQLGenerator.FilterRemove(aFormat); }
    void ClearAllFilters() { FSQLGenerator.FiltersClear(); }
    void AddWhereClause(const QString& aWhereClause) { FSQLGenerator.AddWhereClause(aWhereClause); }
    void OrderByAdd(const QString& aOrderBy) { FSQLGenerator.OrderByAdd(aOrderBy); }
    void ClearAllOrderBy() { FSQLGenerator.OrderByClear(); }
    void HavingSet(const QString& aHaving) { FSQLGenerator.HavingSet(aHaving); }
    void ClearAllHaving() { FSQLGenerator.HavingClear(); }
    const TDACSQLGenerator& SQLGenerator() const { return FSQLGenerator; }

    void Open();
    void Close();
    TrsStatus Status() const { return FrsStatus; }
    bool Active() const { return FrsStatus != rssInActive; }
    bool Eof() const;
    bool Bof() const;
    void First();
    void Next();
    void Last();
    void Prior();

    QVariant Value(const QString& aFieldName) const;
    // Declared width of a column in characters (text) or bytes.
    int Size(const QString& aFieldName) const;
    int ValInteger(const QString& aFieldName) const;
    qint64 ValInt64(const QString& aFieldName) const;
    double ValDouble(const QString& aFieldName) const;
    TDateTime ValDateTime(const QString& aFieldName) const;
    QString ValString(const QString& aFieldName) const;
    // False for a NULL column too: IsNull tells the two apart.
    bool ValBoolean(const QString& aFieldName) const;
    bool IsNull(const QString& aFieldName) const;
    QString ValMemo(const QString& aFieldName) const;

private:
    int Column(const QString& aFieldName, const char* aMethod) const;
    void CheckOpen(const char* aMethod) const;
    void FetchRow();

    QString FClassName;
    TDACDatabase* FDACDatabase;
    TDACRecordSetDefs* FFieldDefs;
    QStringList FUserFieldList;
    bool FAllFields = false;
    QStringList FUserSQLFieldList;
    TDACSQLGenerator FSQLGenerator;
    TDACStatement FUniDirDataSet;
    QHash<QString, int> FColumnIndex;
    QStringList FColumnNames;
    mutable int FNextColumn = 0;
    TrsStatus FrsStatus = rssInActive;
    bool FEof = true;
    int FRowNumber = -1;
    // the last row, kept when Last read past it
    std::vector<QVariant> FLastRow;
    bool FOnLastRowCopy = false;
};
