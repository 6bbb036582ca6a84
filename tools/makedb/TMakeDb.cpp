/*
 * Builds the SQL that fills an empty database and creates a Firebird database with it.
 * TemplateStatements reads the table definitions and the reference data, each from its folder or
 * the build's default. If the data have problems, it raises one Exception that lists them all.
 * Otherwise it answers the DDL statements followed by the seed statements, with bare COMMIT lines
 * removed. MakeTemplateDatabase applies defaults for empty options and passes those statements to
 * CreateFirebirdDatabase.
 */
#include "TMakeDb.h"

#include "TDACDatabase.h"
#include "TDACFirebird.h"
#include "TDdlWriter.h"
#include "TSchema.h"
#include "TSeedData.h"
#include "TSeedScript.h"

namespace {
QString Or(const QString& aValue, const QString& aDefault)
{
    return aValue.isEmpty() ? aDefault : aValue;
}

// Every statement is committed on its own already.
QStringList WithoutCommits(const QStringList& aStatements)
{
    QStringList result;
    // A statement whose text, trimmed and compared ignoring case, is COMMIT is dropped; every
    // other statement keeps its order.
    for (const QString& s : aStatements)
        if (s.trimmed().compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) != 0) result << s;
    return result;
}
}  // namespace

QStringList TemplateStatements(const QString& aSchemaDir, const QString& aDataDir)
{
    const TSchema schema = TSchema::ReadFolder(Or(aSchemaDir, QStringLiteral(KAVELO_SCHEMA_DIR)));
    TSeedData data(schema);
    data.ReadFolder(Or(aDataDir, QStringLiteral(KAVELO_SEED_DIR)));
    if (data.HasErrors()) {
        QStringList problems;
        for (const TSeedError& e : data.Errors()) problems << e.Text();
        // The message starts with the count of problems, then gives each one on its own line.
        throw Exception(QStringLiteral("The reference data have %1 problem(s):\n%2").arg(problems.size()).arg(problems.join(QLatin1Char('\n'))));
    }
    // The table script comes before the data script, so the inserts run after the tables exist.
    return WithoutCommits(SplitSQLScript(TDdlWriter(schema).Script()) + SplitSQLScript(TSeedScript(data).Script()));
}

void MakeTemplateDatabase(const QString& aPath, const TMakeDbOptions& aOptions)
{
    const QStringList statements = TemplateStatements(aOptions.SchemaDir, aOptions.DataDir);
    TFirebirdCreateOptions create;
    create.UserName = Or(aOptions.UserName, DACDefaultUserName);
    create.Password = Or(aOptions.Password, DACDefaultPassword);
    create.ForcedWrites = aOptions.ForcedWrites;
    CreateFirebirdDatabase(aPath, Or(aOptions.ClientDir, QStringLiteral(KAVELO_FIREBIRD_ROOT)), create, statements);
}
