/*
 * Checks the database that isql-fb builds from the generated DDL against the schema description
 * read from the schema folder. It compares tables and columns in order, Firebird column types and
 * widths, NOT NULL only on key columns, the primary keys, and cascading deletes on every foreign
 * key. One list of expected master-detail relations serves both the foreign-key comparison and the
 * rule that a column referring to a key is 64-bit. Each test works on its own copy of the built
 * database, so inserts and deletes in one test do not reach another.
 */
#include "FirebirdTestDatabase.h"
#include "TSchema.h"

#include <QSet>

#include <tuple>

namespace {

// Firebird's codes of the column types in RDB$FIELDS.
const int FbInteger = 8;
const int FbBigint = 16;
const int FbDouble = 27;
const int FbTimestamp = 35;
const int FbVarchar = 37;
const int FbBlob = 261;

const TSchema& Schema()
{
    // Read once on first use and kept for every test in the process.
    static const TSchema schema = TSchema::ReadFolder(QStringLiteral(KAVELO_SCHEMA_DIR));
    return schema;
}

// Every master-detail relation the program relies on: detail table, foreign-key
// column, master table, master key. Each must be a cascading foreign key.
using Relation = std::tuple<std::string, std::string, std::string, std::string>;
const std::set<Relation>& ExpectedRelations()
{
    // Seven entries have RUNS as master, the same number of details the deletion test requires the
    // description to give RUNS. Key names may differ between the two sides, as with
    // LATERALENTRYTYPEID and TYPEID.
    static const std::set<Relation> relations = {
        {"RUNS", "PROJECTID", "PROJECTS", "PROJECTID"},
        {"RACS", "PROJECTID", "PROJECTS", "PROJECTID"},
        {"MITIGATIONFACTORS", "MITIGATIONTABLEID", "MITIGATIONTABLES", "MITIGATIONTABLEID"},
        {"RUNMITIGATION", "RUNID", "RUNS", "RUNID"},
        {"RUNPRINTOUTPUTDISTANCE", "RUNID", "RUNS", "RUNID"},
        {"INITIALCONCSEDIMENT", "RUNID", "RUNS", "RUNID"},
        {"INITIALCONCWL", "RUNID", "RUNS", "RUNID"},
        {"RUNPRINTVARIABLES", "RUNID", "RUNS", "RUNID"},
        {"CFMETABOLITEUPSTREAMCATCHMENT", "RUNID", "RUNS", "RUNID"},
        {"RUNSTATUS", "RUNID", "RUNS", "RUNID"},
        {"RUNS", "LOCATIONID", "LOCATIONS", "LOCATIONID"},
        {"FOCUSSCENARIOS", "LOCATIONID", "LOCATIONS", "LOCATIONID"},
        {"FOCUSSUBSTANCEXCROPXLOCATION", "LOCATIONID", "LOCATIONS", "LOCATIONID"},
        {"LOCATIONS", "WATERLAYERID", "WATERLAYER", "WATERLAYERID"},
        {"SEDIMENTXBUILDINGBLOCK", "SEDIMENTID", "SEDIMENT", "SEDIMENTID"},
        {"SEDIMENTXBUILDINGBLOCK", "BUILDINGBLOCKID", "BUILDINGBLOCKS", "BUILDINGBLOCKID"},
        {"WATERLAYER", "HYDROLOGYTYPEID", "HYDROLOGYTYPE", "HYDROLOGYTYPEID"},
        {"WATERLAYER", "OPTDIS", "DISPERSION", "OPTDIS"},
        {"SEDIMENT", "OPTSEDPROPERTIES", "SEDPROPERTIES", "OPTSEDPROPERTIES"},
        {"PATAPPLICATIONS", "APPLICATIONSCHEMEID", "APPLICATIONSCHEMES", "APPLICATIONSCHEMEID"},
        {"ABSOLUTEAPPLICATIONS", "APPLICATIONSSCHEMEID", "APPLICATIONSCHEMES", "APPLICATIONSCHEMEID"},
        {"RUNS", "APPLICATIONSCHEMEID", "APPLICATIONSCHEMES", "APPLICATIONSCHEMEID"},
        {"RUNS", "CROPID", "FOCUSCROPS", "CROPID"},
        {"FOCUSSUBSTANCEXCROPXLOCATION", "CROPID", "FOCUSCROPS", "CROPID"},
        {"FOCUSSCENARIOS", "CROPID", "FOCUSCROPS", "CROPID"},
        {"RUNS", "LATERALENTRYTYPEID", "LATERALENTRYTYPE", "TYPEID"},
        {"FOCUSSCENARIOS", "LATERALENTRYTYPEID", "LATERALENTRYTYPE", "TYPEID"},
        {"ABSOLUTEAPPLICATIONS", "FOCUSPRZMAPPLICATIONMETHODID", "FOCUSPRZMAPPLICATIONMETHODS", "APPLICATIONMETHODID"},
        {"FOCUSPRZMAPPLICATIONCAMDEFAULTS", "APPLICATIONMETHODID", "FOCUSPRZMAPPLICATIONMETHODS", "APPLICATIONMETHODID"},
        {"RUNS", "OPTSIMHYDROLOGY", "HYDROLOGYOPTIONS", "OPTSIMHYDROLOGY"},
        {"RUNS", "OPTLATENTRYMODEL", "LATERALENTRYMODEL", "OPTLATERALENTRYMODEL"},
        {"RUNS", "OPTDELTIMPRN", "DELTIMPRN", "OPTDELTIMPRN"},
        {"RUNS", "OPTTIMSTP", "TIMSTP", "OPTTIMSTP"},
        {"RUNS", "OPTLOADINGHOURDAY", "LOADINGHOURDAY", "OPTLOADINGHOURDAY"},
    };
    return relations;
}

// Matches on detail table and column only, so a listed reference column is expected as BIGINT
// whatever its master. It scans the whole set for each Integer column.
bool IsForeignKey(const QString& aTable, const QString& aColumn)
{
    for (const Relation& r : ExpectedRelations())
        if (std::get<0>(r) == aTable.toStdString() && std::get<1>(r) == aColumn.toStdString()) return true;
    return false;
}

class SchemaDatabase : public FirebirdTestDatabase {};

// RDB$DATABASE holds a single row, which carries the default character set the creation script
// chose.
TEST_F(SchemaDatabase, CreatedWithTheWindowsCharacterSet)
{
    const QList<QVariantList> rows = Rows(QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString().toStdString(), "WIN1252");
}

TEST_F(SchemaDatabase, EveryTableHasItsColumnsInOrderWithTypesAndWidths)
{
    const QList<QVariantList> tables =
        Rows(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    QStringList names;
    for (const QVariantList& r : tables) names << r[0].toString();
    names.sort();
    QStringList described;
    for (const TSchemaTable& t : Schema().Tables()) described << t.Name;
    // The sorted user tables must equal the description's tables in the order it lists them, so
    // Tables() has to come in name order for this to pass.
    EXPECT_EQ(names, described);

    for (const TSchemaTable& t : Schema().Tables()) {
        // Columns come ordered by RDB$FIELD_POSITION, so the i-th row must be the i-th described
        // column.
        const QList<QVariantList> cols = Rows(QStringLiteral(
            "SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, f.RDB$CHARACTER_LENGTH, COALESCE(rf.RDB$NULL_FLAG, 0), "
            "f.RDB$FIELD_SUB_TYPE FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
            "WHERE rf.RDB$RELATION_NAME = '%1' ORDER BY rf.RDB$FIELD_POSITION").arg(t.Name));
        // A count mismatch stops this table's checks, since the column positions would no longer
        // line up.
        ASSERT_EQ(cols.size(), t.Columns.size()) << t.Name.toStdString();
        for (int i = 0; i < cols.size(); ++i) {
            const TSchemaColumn& c = t.Columns[i];
            const std::string where = (t.Name + QLatin1Char('.') + c.Name).toStdString();
            EXPECT_EQ(cols[i][0].toString(), c.Name) << t.Name.toStdString() << " column " << i;
            int type = 0;
            switch (c.Kind) {
            case TColumnKind::GeneratedKey:
            case TColumnKind::BigInteger: type = FbBigint; break;
            // A reference to a 64-bit key must itself be 64 bits wide.
            case TColumnKind::Integer: type = IsForeignKey(t.Name, c.Name) ? FbBigint : FbInteger; break;
            case TColumnKind::Real: type = FbDouble; break;
            case TColumnKind::DateTime: type = FbTimestamp; break;
            case TColumnKind::Text:
            case TColumnKind::Flag: type = FbVarchar; break;
            case TColumnKind::Memo: type = FbBlob; break;
            }
            EXPECT_EQ(cols[i][1].toInt(), type) << where;
            if (c.Kind == TColumnKind::Text) {
                // RDB$CHARACTER_LENGTH counts characters, so a Text column's width is compared as
                // declared.
                EXPECT_EQ(cols[i][2].toInt(), c.Width) << where;
            }
            if (c.Kind == TColumnKind::Flag) {
                EXPECT_EQ(cols[i][2].toInt(), 3) << where;  // "YES" and "NO"
            }
            // Only a keyed table's key column may be NOT NULL. Every other column, and every
            // column of a table without a key, must allow nulls.
            const bool isKey = t.KeyKind != TKeyKind::None && c.Name == t.KeyColumn;
            EXPECT_EQ(cols[i][3].toInt() == 1, isKey) << where << " NOT NULL only on keys";
        }
    }
}

TEST_F(SchemaDatabase, KeyedTablesHaveTheirPrimaryKey)
{
    QMap<QString, QStringList> primary;  // table -> constraint, column
    // Each primary-key row gives the table, the constraint name and the indexed column. Tables the
    // description leaves without a key must not appear here.
    for (const QVariantList& r : Rows(QStringLiteral(
             "SELECT TRIM(rc.RDB$RELATION_NAME), TRIM(rc.RDB$CONSTRAINT_NAME), TRIM(s.RDB$FIELD_NAME) "
             "FROM RDB$RELATION_CONSTRAINTS rc JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
             "WHERE rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'")))
        primary[r[0].toString()] = {r[1].toString(), r[2].toString()};

    for (const TSchemaTable& t : Schema().Tables()) {
        if (t.KeyKind == TKeyKind::None) {
            EXPECT_FALSE(primary.contains(t.Name)) << t.Name.toStdString();
            continue;
        }
        ASSERT_TRUE(primary.contains(t.Name)) << t.Name.toStdString();
        // Only the key column is compared here. The constraint name is checked for SYSTABLES
        // below.
        EXPECT_EQ(primary[t.Name][1], t.KeyColumn) << t.Name.toStdString();
    }
    // The identifier counters keep the constraint name the program's own DDL uses.
    EXPECT_EQ(primary[QStringLiteral("SYSTABLES")], (QStringList{QStringLiteral("SYSTABLES_PK"), QStringLiteral("TABLENAME")}));
    EXPECT_FALSE(primary.contains(QStringLiteral("SYSDBINFO")));
}

TEST_F(SchemaDatabase, EveryDetailRelationIsACascadingForeignKey)
{
    std::set<Relation> found;
    // The joins follow each foreign key to its referential constraint and its own index column,
    // then to the master's unique or primary constraint and that constraint's column. This yields
    // the four parts of a Relation plus the delete rule.
    for (const QVariantList& r : Rows(QStringLiteral(
             "SELECT TRIM(rc.RDB$RELATION_NAME), TRIM(s.RDB$FIELD_NAME), TRIM(m.RDB$RELATION_NAME), TRIM(ms.RDB$FIELD_NAME), "
             "TRIM(ref.RDB$DELETE_RULE) FROM RDB$RELATION_CONSTRAINTS rc "
             "JOIN RDB$REF_CONSTRAINTS ref ON ref.RDB$CONSTRAINT_NAME = rc.RDB$CONSTRAINT_NAME "
             "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
             "JOIN RDB$RELATION_CONSTRAINTS m ON m.RDB$CONSTRAINT_NAME = ref.RDB$CONST_NAME_UQ "
             "JOIN RDB$INDEX_SEGMENTS ms ON ms.RDB$INDEX_NAME = m.RDB$INDEX_NAME "
             "WHERE rc.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'"))) {
        const Relation rel{r[0].toString().toStdString(), r[1].toString().toStdString(), r[2].toString().toStdString(),
                           r[3].toString().toStdString()};
        EXPECT_EQ(r[4].toString().toStdString(), "CASCADE") << std::get<0>(rel) << "." << std::get<1>(rel);
        found.insert(rel);
    }
    // Set equality fails both on a missing relation and on one the list does not name.
    EXPECT_EQ(found, ExpectedRelations());
}

TEST_F(SchemaDatabase, DeletingAProjectRemovesItsRunsAndTheirDetailRows)
{
    const TSchemaTable* runs = Schema().Table(QStringLiteral("RUNS"));
    ASSERT_NE(runs, nullptr);
    // Each of the seven detail tables gets a row for runs 10 and 12 and none for run 11.
    ASSERT_EQ(runs->Details.size(), 7);

    for (const QString& sql :
         {QStringLiteral("INSERT INTO PROJECTS (PROJECTID, CAPTION, LOCKED) VALUES (1, 'Removed', 'NO')"),
          QStringLiteral("INSERT INTO PROJECTS (PROJECTID, CAPTION, LOCKED) VALUES (2, 'Kept', 'NO')"),
          QStringLiteral("INSERT INTO RUNS (RUNID, CAPTION, PROJECTID) VALUES (10, 'a', 1)"),
          QStringLiteral("INSERT INTO RUNS (RUNID, CAPTION, PROJECTID) VALUES (11, 'b', 1)"),
          QStringLiteral("INSERT INTO RUNS (RUNID, CAPTION, PROJECTID) VALUES (12, 'c', 2)")})
        ASSERT_EQ(Exec(sql), QString()) << sql.toStdString();

    // One row in every detail table of runs 10 and 12.
    for (const TSchemaDetail& d : runs->Details) {
        const TSchemaTable* detail = Schema().Table(d.DetailTable);
        for (int run : {10, 12}) {
            // When the detail's key is the RUNID column itself, each run's row holds only that
            // value. Otherwise the key is run*100, so run 10 gets key 1000 and run 12 gets 1200,
            // and the two rows never collide.
            const QString sql = detail->KeyColumn == d.ForeignKey
                                    ? QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(d.DetailTable, d.ForeignKey).arg(run)
                                    : QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, %5)")
                                          .arg(d.DetailTable, detail->KeyColumn, d.ForeignKey)
                                          .arg(run * 100)
                                          .arg(run);
            ASSERT_EQ(Exec(sql), QString()) << sql.toStdString();
        }
    }
    // A run of a project that does not exist is refused.
    EXPECT_NE(Exec(QStringLiteral("INSERT INTO RUNS (RUNID, CAPTION, PROJECTID) VALUES (13, 'd', 99)")), QString());

    // The delete must cascade from PROJECTS to runs 10 and 11 and on to their detail rows. Project
    // 2's run 12 and its details must stay in place.
    ASSERT_EQ(Exec(QStringLiteral("DELETE FROM PROJECTS WHERE PROJECTID = 1")), QString());

    // Count answers -1 when a query returns no rows, so 0 here means a row whose count is zero.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM RUNS WHERE PROJECTID = 1")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM RUNS WHERE RUNID = 12")), 1);
    for (const TSchemaDetail& d : runs->Details) {
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RUNID = 10").arg(d.DetailTable)), 0)
            << d.DetailTable.toStdString();
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RUNID = 12").arg(d.DetailTable)), 1)
            << d.DetailTable.toStdString();
    }
}

TEST_F(SchemaDatabase, TextWidthsCountCharactersNotBytes)
{
    const TSchemaColumn* caption = Schema().Table(QStringLiteral("PROJECTS"))->Column(QStringLiteral("CAPTION"));
    ASSERT_NE(caption, nullptr);
    const QString full(caption->Width, QChar(0xE9));  // é: one byte in the database's character set
    // Width characters are accepted and read back unchanged. One more character makes the
    // statement fail.
    EXPECT_EQ(Exec(QStringLiteral("INSERT INTO PROJECTS (PROJECTID, CAPTION) VALUES (1, '%1')").arg(full)), QString());
    EXPECT_NE(Exec(QStringLiteral("INSERT INTO PROJECTS (PROJECTID, CAPTION) VALUES (2, '%1x')").arg(full)), QString());
    const QList<QVariantList> rows = Rows(QStringLiteral("SELECT CAPTION FROM PROJECTS WHERE PROJECTID = 1"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), full);
}

}  // namespace
