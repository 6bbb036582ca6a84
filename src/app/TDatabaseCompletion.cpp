#include "TDatabaseCompletion.h"

#include "RUNPRINTVARIABLES.gen.h"
#include "RUNS.gen.h"
#include "RUNSTATUS.gen.h"
#include "SYSTABLES.gen.h"
#include "TPrintDefaults.h"
#include "TSchemaStatements.h"
#include "TSeedRows.h"
#include "TDACServerFormats.h"
#include "Exceptions.h"

#include <QSet>

namespace {

// One line of a schema/data file: fields split at commas outside double quotes; an empty unquoted
// field is NULL (an invalid QVariant), "" an empty text.
QVariantList SeedFields(const QString& aLine)
{
    QVariantList fields;
    QString field;
    bool quoted = false, inQuotes = false;
    for (qsizetype i = 0; i <= aLine.size(); ++i) {
        if (i == aLine.size() || (!inQuotes && aLine[i] == QLatin1Char(','))) {
            fields << (field.isEmpty() && !quoted ? QVariant() : QVariant(field));
            field.clear();
            quoted = false;
        } else if (aLine[i] == QLatin1Char('"')) {
            if (inQuotes && i + 1 < aLine.size() && aLine[i + 1] == QLatin1Char('"')) {
                field += QLatin1Char('"');
                ++i;
            } else {
                inQuotes = !inQuotes;
                quoted = true;
            }
        } else {
            field += aLine[i];
        }
    }
    return fields;
}

// Inserts the reference rows of a table just made and sets its identifier counter to its largest key
// (the key is the first column).
void InsertSeedRows(TDACDatabase& aDatabase, const TSeedRows& aSeed)
{
    QStringList header;
    qint64 highest = 0;
    QString insert;
    for (const QString& raw : aSeed.Csv.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QVariantList fields = SeedFields(line);
        if (header.isEmpty()) {
            for (const QVariant& f : fields) header << f.toString();
            insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(aSeed.Table, header.join(QLatin1Char(',')), QStringList(header.size(), QStringLiteral("?")).join(QLatin1Char(',')));
            continue;
        }
        if (fields.size() != header.size())
            throw Exception(Format("The reference rows of %s have a line of %d fields, not %d: %s", {aSeed.Table, fields.size(), header.size(), line}));
        aDatabase.Execute(insert, fields);
        highest = std::max(highest, fields.first().toLongLong());
    }
    aDatabase.Execute(QStringLiteral("UPDATE OR INSERT INTO SYSTABLES (TABLENAME, HIGHESTID, TABLEID) VALUES (?, ?, ?) MATCHING (TABLENAME)"),
                      {aSeed.Table, highest, header.value(0)});
}

}  // namespace

void TDatabaseCompletion::Complete(TDACDatabase& aDatabase)
{
    CompleteTables(aDatabase);
    CompleteRuns(aDatabase);
    ResetAllHighestIDs(aDatabase);
}

void TDatabaseCompletion::CompleteRuns(TDACDatabase& aDatabase)
{
    // A run's missing detail rows are the same for every run but for the run's key (the print
    // defaults, a clear status). So the first run without one gets it through its class, with every
    // rule, and the others get copies of that row in one statement per table instead of two queries
    // and an insert per run.
    struct TDetail {
        QString Table;
        const TDACColumnList& Columns;
    };
    const TDetail details[] = {{QStringLiteral("RUNPRINTVARIABLES"), TdcRUNPRINTVARIABLES::Columns()},
                               {QStringLiteral("RUNSTATUS"), TdcRunStatus::Columns()}};
    const auto missing = [](const QString& aTable) {
        return QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 D WHERE D.RUNID = RUNS.RUNID)").arg(aTable);
    };
    QVariant anyMissing;
    aDatabase.SingleValueFetch(QStringLiteral("COUNT(*)"), QStringLiteral("RUNS"), anyMissing,
                               missing(details[0].Table) + QStringLiteral(" OR ") + missing(details[1].Table));
    if (anyMissing.toLongLong() == 0) return;
    aDatabase.StartTransaction();
    try {
        const TPrintDefaultsScope defaults(&aDatabase);
        for (const TDetail& detail : details) {
            QVariant first;
            aDatabase.SingleValueFetch(QStringLiteral("MIN(RUNID)"), QStringLiteral("RUNS"), first, missing(detail.Table));
            if (first.isNull()) continue;
            TdcRUNS run(&aDatabase);
            run.SetBoundFilter(TrsdRUNS::NameRUNID(false) + QStringLiteral("=?"), {first.toLongLong()});
            run.Open(omReplace);
            auto close = qScopeGuard([&run] { run.Close(); });
            KAVELO_ASSERT(run.Count() == 1, Format("%s.%s : Run %s not found", {"TDatabaseCompletion", "CompleteRuns", first.toString()}));
            run.Item(0)->EnsureDetailDefaults();
            QStringList columns;
            for (const TDACClassColumn& c : detail.Columns)
                if (c.Name != QLatin1String("RUNID")) columns << c.Name;
            aDatabase.Execute(
                QStringLiteral("INSERT INTO %1 (RUNID, %2) SELECT RUNS.RUNID, T.%3 FROM RUNS JOIN %1 T ON T.RUNID = ? WHERE %4")
                    .arg(detail.Table, columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", T.")), missing(detail.Table)),
                {first});
        }
        aDatabase.Commit();
    } catch (...) {
        aDatabase.Rollback();
        throw;
    }
}

void TDatabaseCompletion::ResetAllHighestIDs(TDACDatabase& aDatabase)
{
    TdcSYSTABLES tables(&aDatabase);
    tables.Open(omReplace);
    auto close = qScopeGuard([&tables] { tables.Close(); });
    for (int i = 0; i < tables.Count(); ++i) aDatabase.ResetHighestID(tables.Item(i)->TABLENAME());
}

QStringList TDatabaseCompletion::CompleteTables(TDACDatabase& aDatabase)
{
    // the schema's statements and the catalogue asked are Firebird's
    if (!IsFirebirdKind(aDatabase.DBType())) return {};
    std::unique_ptr<IDACQuery> query;
    aDatabase.OpenQuery(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"), query);
    QSet<QString> present;
    while (query->Next()) present.insert(query->Value(0).toString().toUpper());
    query->Close();
    QStringList created;
    for (const TTableStatements& t : SchemaTableStatements())
        if (!present.contains(t.Table)) created << t.Table;
    if (created.isEmpty()) return created;
    QStringList made;
    try {
        // every table first, so a new table's master may be another new table
        for (const TTableStatements& t : SchemaTableStatements())
            if (created.contains(t.Table)) {
                aDatabase.ExecuteDirect(t.Create);
                made << t.Table;
            }
        for (const TTableStatements& t : SchemaTableStatements())
            if (created.contains(t.Table))
                for (const QString& fk : t.ForeignKeys) aDatabase.ExecuteDirect(fk);
        SeedTables(aDatabase, created);
    } catch (...) {
        // the new tables are still empty: without their keys they would stay half made
        for (auto it = made.crbegin(); it != made.crend(); ++it) {
            try {
                aDatabase.ExecuteDirect(QStringLiteral("DROP TABLE %1").arg(*it));
            } catch (const Exception&) {
                // the first error is the one to report
            }
        }
        throw;
    }
    return created;
}

void TDatabaseCompletion::SeedTables(TDACDatabase& aDatabase, const QStringList& aCreated)
{
    bool any = false;
    for (const TSeedRows& seed : CompletionSeedRows()) any = any || aCreated.contains(seed.Table);
    if (!any) return;
    aDatabase.StartTransaction();
    try {
        for (const TSeedRows& seed : CompletionSeedRows())
            if (aCreated.contains(seed.Table)) InsertSeedRows(aDatabase, seed);
        aDatabase.Commit();
    } catch (...) {
        aDatabase.Rollback();
        throw;
    }
}
