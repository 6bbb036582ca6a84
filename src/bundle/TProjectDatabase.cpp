/*
 * Makes a stand-alone database for one project by copying the template and filling it with rows
 * from the open database. TRowCopier gathers rows in memory: from the project and each chosen run
 * it follows every referenced parent row (kReferences) and every owned row (kParts) recursively,
 * keeping each row once by table and key. It then takes every SYSTABLES row, and Put writes all
 * gathered rows table by table in kOrder, updating rows the template already has. Write does this
 * in one transaction on the target, rolling back on any error.
 */
#include "TProjectDatabase.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "TApplicationSettings.h"
#include "TDACDatabase.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <memory>

namespace {

// A column of a row that names a row of another table by that table's key.
struct TReference {
    // Table holds Column, whose value is a key of Parent.
    const char* Table;
    const char* Column;
    const char* Parent;
};

// Rows of another table that belong to a row and go where it goes.
struct TPart {
    // Rows of Part whose Column equals a key of a Table row belong to that row.
    const char* Table;
    const char* Part;
    const char* Column;
};

// What the rows of a run use, as the schema declares it; parents come before the rows naming them.
const TReference kReferences[] = {
    {"RUNS", "PROJECTID", "PROJECTS"},
    {"RUNS", "LOCATIONID", "LOCATIONS"},
    {"RUNS", "CROPID", "FOCUSCROPS"},
    {"RUNS", "APPLICATIONSCHEMEID", "APPLICATIONSCHEMES"},
    {"RUNS", "LATERALENTRYTYPEID", "LATERALENTRYTYPE"},
    {"RUNS", "OPTDELTIMPRN", "DELTIMPRN"},
    {"RUNS", "OPTLATENTRYMODEL", "LATERALENTRYMODEL"},
    {"RUNS", "OPTLOADINGHOURDAY", "LOADINGHOURDAY"},
    {"RUNS", "OPTSIMHYDROLOGY", "HYDROLOGYOPTIONS"},
    {"RUNS", "OPTTIMSTP", "TIMSTP"},
    {"RUNS", "OPTTARGETLAYER", "TARGETLAYER"},
    {"LOCATIONS", "WATERLAYERID", "WATERLAYER"},
    {"LOCATIONS", "SEDIMENTID", "SEDIMENT"},
    {"WATERLAYER", "HYDROLOGYTYPEID", "HYDROLOGYTYPE"},
    {"WATERLAYER", "OPTDIS", "DISPERSION"},
    {"SEDIMENT", "OPTSEDPROPERTIES", "SEDPROPERTIES"},
    {"SEDIMENTXBUILDINGBLOCK", "BUILDINGBLOCKID", "BUILDINGBLOCKS"},
    {"ABSOLUTEAPPLICATIONS", "FOCUSPRZMAPPLICATIONMETHODID", "FOCUSPRZMAPPLICATIONMETHODS"},
    {"PATAPPLICATIONS", "ABSOLUTEAPPLICATIONID", "ABSOLUTEAPPLICATIONS"},
};

// An owned table is read by its owner column, for example the RUNSTATUS rows whose RUNID is the
// run's key; such a query may return several rows.
const TPart kParts[] = {
    {"RUNS", "RUNSTATUS", "RUNID"},
    {"RUNS", "RUNPRINTVARIABLES", "RUNID"},
    {"RUNS", "RUNPRINTOUTPUTDISTANCE", "RUNID"},
    {"RUNS", "INITIALCONCSEDIMENT", "RUNID"},
    {"RUNS", "INITIALCONCWL", "RUNID"},
    {"RUNS", "CFMETABOLITEUPSTREAMCATCHMENT", "RUNID"},
    {"APPLICATIONSCHEMES", "ABSOLUTEAPPLICATIONS", "APPLICATIONSSCHEMEID"},
    {"APPLICATIONSCHEMES", "PATAPPLICATIONS", "APPLICATIONSCHEMEID"},
    {"SEDIMENT", "SEDIMENTXBUILDINGBLOCK", "SEDIMENTID"},
};

// The tables in an order in which every row's parents and owner come first.
const char* const kOrder[] = {"PROJECTS",      "FOCUSCROPS",     "LATERALENTRYTYPE",   "DELTIMPRN",       "LATERALENTRYMODEL",
                              "LOADINGHOURDAY", "HYDROLOGYOPTIONS", "TIMSTP",          "TARGETLAYER",     "HYDROLOGYTYPE",
                              "DISPERSION",    "WATERLAYER",     "SEDPROPERTIES",      "SEDIMENT",        "BUILDINGBLOCKS",
                              "SEDIMENTXBUILDINGBLOCK", "LOCATIONS", "FOCUSPRZMAPPLICATIONMETHODS", "APPLICATIONSCHEMES",
                              "ABSOLUTEAPPLICATIONS", "PATAPPLICATIONS", "RUNS", "RUNSTATUS", "RUNPRINTVARIABLES",
                              "RUNPRINTOUTPUTDISTANCE", "INITIALCONCSEDIMENT", "INITIALCONCWL", "CFMETABOLITEUPSTREAMCATCHMENT",
                              "SYSTABLES"};

using TRow = QList<std::pair<QString, QVariant>>;

// FKeys caches each table's key column, FRows keeps the gathered rows per table in the order
// found, and FSeen holds "table, separator, key" marks of rows already taken.
class TRowCopier {
public:
    explicit TRowCopier(TDACDatabase& aSource) : FSource(aSource) {}

    // Takes the rows of aTable whose aColumn is aValue, with what they use and what belongs to them.
    void Take(const QString& aTable, const QString& aColumn, const QVariant& aValue)
    {
        // A null reference, such as a run without a lateral-entry type, is followed nowhere.
        if (aValue.isNull()) return;
        // many runs name the same rows: each is read once
        const QString key = KeyOf(aTable);
        // The shortcut only applies to lookups by key; lookups by an owner column always query,
        // since they can find rows not yet seen. The 0x1F separator keeps table and value apart.
        if (aColumn == key && FSeen.contains(aTable + QLatin1Char('\x1f') + aValue.toString())) return;
        TDACStatement query;
        FSource.OpenQuery(Format("SELECT * FROM %s WHERE %s = ?", {aTable, aColumn}), {aValue}, query);
        QList<TRow> found;
        while (query->Next()) {
            TRow row;
            // Names are trimmed and uppercased so they match the uppercase names in the tables
            // above and the trimmed key names from KeyOf.
            for (int i = 0; i < query->ColumnCount(); ++i) row.append({query->Column(i).Name.trimmed().toUpper(), query->Value(i)});
            found << row;
        }
        // The rows are copied out and the query reset before recursing, so no statement stays open
        // while the recursive calls open their own.
        query.Reset();
        for (const TRow& row : found) {
            // A row without its table's key column raises through ValueOf.
            const QVariant id = ValueOf(row, key);
            const QString seen = aTable + QLatin1Char('\x1f') + id.toString();
            // A row found again through another run or part is skipped, which also ends cycles.
            if (FSeen.contains(seen)) continue;
            FSeen.insert(seen);
            FRows[aTable] << row;
            // Order of discovery does not matter: Put writes the tables in kOrder.
            for (const TReference& r : kReferences)
                if (aTable == QLatin1String(r.Table)) Take(QString::fromLatin1(r.Parent), KeyOf(QString::fromLatin1(r.Parent)), ValueOf(row, QString::fromLatin1(r.Column)));
            for (const TPart& p : kParts)
                if (aTable == QLatin1String(p.Table)) Take(QString::fromLatin1(p.Part), QString::fromLatin1(p.Column), id);
        }
    }

    // Every SYSTABLES row of the source is taken, so Put replaces the template's counters with the
    // source's. Names are read first and the query closed before the nested queries start.
    void TakeCounters()
    {
        std::unique_ptr<IDACQuery> query;
        FSource.OpenQuery(QStringLiteral("SELECT TABLENAME FROM SYSTABLES"), query);
        QStringList names;
        while (query->Next()) names << query->Value(0).toString();
        query->Close();
        for (const QString& name : names) Take(QStringLiteral("SYSTABLES"), QStringLiteral("TABLENAME"), name);
    }

    // Every row taken, into aTarget: a row the template has already takes the source's values.
    void Put(TDACDatabase& aTarget)
    {
        const QStringList order = [] {
            QStringList names;
            for (const char* table : kOrder) names << QString::fromLatin1(table);
            return names;
        }();
        // A gathered table missing from kOrder refuses the whole write before any row is written.
        for (const QString& table : FRows.keys())
            if (!order.contains(table)) throw Exception(Format("The project's database cannot place the rows of %s", {table}));
        for (const char* table : kOrder) {
            const QString name = QString::fromLatin1(table);
            const QString key = KeyOf(name);
            for (const TRow& row : FRows.value(name)) {
                QStringList columns, marks;
                QVariantList values;
                for (const auto& [column, value] : row) {
                    columns << column;
                    marks << QStringLiteral("?");
                    values << value;
                }
                // UPDATE OR INSERT ... MATCHING updates the row with the same key or inserts it,
                // so template rows take the source's values. If the PROJECTS key is PROJECTID, a
                // row with PROJECTID and CAPTION gives "UPDATE OR INSERT INTO PROJECTS
                // (PROJECTID,CAPTION) VALUES (?,?) MATCHING (PROJECTID)".
                aTarget.Execute(Format("UPDATE OR INSERT INTO %s (%s) VALUES (%s) MATCHING (%s)",
                                       {name, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')), key}),
                                values);
            }
        }
    }

private:
    // A linear search by the uppercase name; a reference naming a column the source lacks raises
    // here.
    static QVariant ValueOf(const TRow& aRow, const QString& aColumn)
    {
        for (const auto& [column, value] : aRow)
            if (column == aColumn) return value;
        throw Exception(Format("The database has no column %s", {aColumn}));
    }

    // The table's primary key column, as the database declares it.
    QString KeyOf(const QString& aTable)
    {
        const auto known = FKeys.constFind(aTable);
        if (known != FKeys.constEnd()) return *known;
        TDACStatement query;
        FSource.OpenQuery(QStringLiteral("SELECT s.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS c JOIN RDB$INDEX_SEGMENTS s ON "
                                         "s.RDB$INDEX_NAME = c.RDB$INDEX_NAME WHERE c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND "
                                         "c.RDB$RELATION_NAME = ?"),
                          {aTable}, query);
        QStringList keys;
        while (query->Next()) keys << query->Value(0).toString().trimmed();
        query.Reset();
        if (keys.size() != 1) throw Exception(Format("The table %s has no key of one column", {aTable}));
        FKeys.insert(aTable, keys.first());
        return keys.first();
    }

    TDACDatabase& FSource;
    QHash<QString, QString> FKeys;
    QHash<QString, QList<TRow>> FRows;
    QSet<QString> FSeen;
};

}  // namespace

namespace TProjectDatabase {

void Write(TDACDatabase& aSource, int aProjectID, const QList<int>& aRunIDs, const QString& aTemplate, const QString& aTarget)
{
    // QFile::copy fails when the target already exists, so an existing file is never overwritten.
    if (!QFile::copy(aTemplate, aTarget))
        throw EInOutError(Format("Cannot make the project's database \"%s\" from the template \"%s\"", {aTarget, aTemplate}));
    // Owner read and write are set so the target can be written even when the template file is
    // read-only.
    QFile::setPermissions(aTarget, QFile::ReadOwner | QFile::WriteOwner);
    TRowCopier copier(aSource);
    // The project is taken first, then each run and what it uses, then the counters.
    copier.Take(QStringLiteral("PROJECTS"), QStringLiteral("PROJECTID"), aProjectID);
    for (const int id : aRunIDs) copier.Take(QStringLiteral("RUNS"), QStringLiteral("RUNID"), id);
    copier.TakeCounters();
    const TApplicationSettings& settings = TApplicationSettings::GetSingleton();
    TDACDatabase target;
    target.Connect(dtDBXFirebirdEmbeddedLckFile, QString(), aTarget, settings.DatabaseUserName(), settings.DatabasePassword(), false,
                   aSource.ClientDir());
    target.StartTransaction();
    // On any failure the transaction is rolled back and the connection closed before rethrowing;
    // the copied file stays at aTarget.
    try {
        copier.Put(target);
        target.Commit();
    } catch (...) {
        target.Rollback();
        target.Disconnect();
        throw;
    }
    target.Disconnect();
}

}  // namespace TProjectDatabase
