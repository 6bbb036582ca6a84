/*
 * Checks the shipped schema description, read once from the schema folder, against fixed
 * expectations for a chosen set of tables. A parameterised suite checks each listed table's key
 * kind, NameID and identifying-expression flag. Further tests check the RUNS table in detail: the
 * order of its details, the new-row values, the collection defaults and the unique key with its
 * message. A last test checks the sort columns and lockable tables across every table. Schema()
 * caches the parsed description, and Table() turns a missing table into an exception that names
 * it.
 */
#include "TSchema.h"

#include <gtest/gtest.h>

// The shipped description against the rules the table classes depend on, so a
// slip in a table file shows here rather than in a window.

namespace {

// The function-local static reads the folder on the first call only. If that read throws, the
// exception surfaces in whichever test first asks for the schema.
const TSchema& Schema()
{
    static const TSchema schema = TSchema::ReadFolder(QStringLiteral(KAVELO_SCHEMA_DIR));
    return schema;
}

const TSchemaTable& Table(const char* aName)
{
    const TSchemaTable* t = Schema().Table(QString::fromLatin1(aName));
    // Throwing here, instead of returning null, makes a missing table fail the test with its name
    // instead of crashing on a null dereference.
    if (!t) throw std::runtime_error(std::string("no table ") + aName);
    return *t;
}

// One expected row: the table, its key kind, the NameID text and whether its identifying key is an
// expression.
struct KeyCase {
    const char* table;
    TKeyKind kind;
    const char* nameID;
    bool expression;
};

class SchemaKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SchemaKeys, HaveTheirKindAndNameID)
{
    const KeyCase& c = GetParam();
    const TSchemaTable& t = Table(c.table);
    EXPECT_EQ(t.KeyKind, c.kind) << c.table;
    // The cases show that a table of kind None can still have a NameID: empty for SYSDBINFO, and
    // several column names joined by underscores for FOCUSSCENARIOS.
    EXPECT_EQ(t.NameID().toStdString(), c.nameID) << c.table;
    EXPECT_EQ(t.IdentifyingExpression, c.expression) << c.table;
}

// The name generator uses the table name as the test name, so each table may appear only once in
// this list.
INSTANTIATE_TEST_SUITE_P(
    Tables, SchemaKeys,
    ::testing::Values(KeyCase{"PROJECTS", TKeyKind::Generated, "PROJECTID", false},
                      KeyCase{"RUNSTATUS", TKeyKind::Generated, "RUNID", false},
                      KeyCase{"RUNPRINTVARIABLES", TKeyKind::Integer, "RUNID", false},
                      KeyCase{"TARGETLAYER", TKeyKind::Integer, "OPTTARGETLAYER", false},
                      KeyCase{"SYSTABLES", TKeyKind::Text, "TABLENAME", false},
                      KeyCase{"SYSDBINFO", TKeyKind::None, "", false},
                      KeyCase{"FOCUSSCENARIOS", TKeyKind::None, "LOCATIONID_LOCATIONGROUPCODE_CROPID_CROPNR", false},
                      KeyCase{"FOCUSSUBSTANCEXCROPXLOCATION", TKeyKind::None, "SUBSTANCECODE_CROPID_LOCATIONID_CROPNR", true},
                      KeyCase{"FOCUSPRZMAPPLICATIONCAMDEFAULTS", TKeyKind::None, "APPLICATIONMETHODID_CAMTYPEID", true}),
    [](const ::testing::TestParamInfo<KeyCase>& aInfo) { return std::string(aInfo.param.table); });

TEST(SchemaDescription, RunsAndTheirDetails)
{
    const TSchemaTable& runs = Table("RUNS");
    QStringList accessors;
    // Accessors are collected in the order Details holds them, which the joined string below pins
    // down.
    for (const TSchemaDetail& d : runs.Details) accessors << d.Accessor;
    // The copy of a run's details follows this order.
    EXPECT_EQ(accessors.join(QLatin1Char(' ')).toStdString(),
              "RUNPRINTOUTPUTDISTANCE INITIALCONCSEDIMENT dcINITIALCONCWL RUNPRINTVARIABLES CFMETABOLITEUPSTREAMCATCHMENT RunStatus "
              "RUNMITIGATION");
    // In the order above, index 3 is RUNPRINTVARIABLES, so this checks that this detail is the one
    // marked Handwritten.
    EXPECT_TRUE(runs.Details[3].Handwritten);
    EXPECT_EQ(Table("RUNSTATUS").ClassName.toStdString(), "RunStatus");
    // The expected property name keeps only the first letter in upper case, turning INCOMPLETE
    // into Incomplete.
    EXPECT_EQ(Table("RUNSTATUS").Column(QStringLiteral("INCOMPLETE"))->PropertyName().toStdString(), "Incomplete");

    // A new run without collection defaults.
    struct NewValue {
        const char* column;
        const char* value;  // the number, or "null"
        bool hasDefault;
    };
    // OPTTARGETLAYER is the only column here without a collection default. PROJECTID, LOCATIONID
    // and APPLICATIONSCHEMEID start as null but still have one.
    for (const NewValue& v : {NewValue{"LATERALENTRYTYPEID", "3", true}, NewValue{"CROPID", "0", true},
                              NewValue{"OPTSIMHYDROLOGY", "2", true}, NewValue{"OPTLATENTRYMODEL", "4", true},
                              NewValue{"OPTDELTIMPRN", "1", true}, NewValue{"OPTTIMSTP", "1", true},
                              NewValue{"OPTLOADINGHOURDAY", "1", true}, NewValue{"PROJECTID", "null", true},
                              NewValue{"LOCATIONID", "null", true}, NewValue{"APPLICATIONSCHEMEID", "null", true},
                              NewValue{"OPTTARGETLAYER", "1", false}}) {
        const TSchemaColumn* c = runs.Column(QString::fromLatin1(v.column));
        // ASSERT ends the test at once, because the next line dereferences c.
        ASSERT_NE(c, nullptr) << v.column;
        // Mapping the Null kind to the word "null" lets a single comparison cover both null and
        // textual new-row values.
        const std::string actual = c->NewValue.Kind == TNewValueKind::Null ? "null" : c->NewValue.Text.toStdString();
        EXPECT_EQ(actual, v.value) << v.column;
        EXPECT_EQ(c->HasCollectionDefault, v.hasDefault) << v.column;
    }
    // The message placeholders follow this column order: %s for CAPTION, %d for PROJECTID and %s
    // for FOCUSCROPNR.
    EXPECT_EQ(runs.UniqueColumns.join(QLatin1Char(' ')).toStdString(), "CAPTION PROJECTID FOCUSCROPNR");
    EXPECT_EQ(runs.UniqueMessage.toStdString(),
              "The Run with CAPTION=\"%s\", PROJECTID=\"%d\" and FOCUSCROPNR=\"%s\" cannot be saved because\r"
              "such a Run is already in the database.");
}

TEST(SchemaDescription, SortsAndLockableTables)
{
    QStringList sorts;
    QStringList lockable;
    for (const TSchemaTable& t : Schema().Tables()) {
        // Each entry reads ClassName.SortOn<column>, and the joined result depends on the order
        // Tables() returns.
        for (const QString& c : t.SortColumns) sorts << t.ClassName + QStringLiteral(".SortOn") + c;
        // Only tables whose description reports HasLocked are collected. The expected list holds
        // table names, not class names.
        if (t.HasLocked()) lockable << t.Name;
    }
    EXPECT_EQ(sorts.join(QLatin1Char(' ')).toStdString(),
              "BUILDINGBLOCKS.SortOnBUILDINGBLOCKID INITIALCONCSEDIMENT.SortOnRUNID INITIALCONCWL.SortOnRUNID "
              "MITIGATIONFACTORS.SortOnSETTING MITIGATIONTABLES.SortOnMITIGATIONTABLEID SEDIMENT.SortOnSEDIMENTID "
              "SEDIMENTXBUILDINGBLOCK.SortOnLAYERID");
    EXPECT_EQ(lockable.join(QLatin1Char(' ')).toStdString(),
              "APPLICATIONSCHEMES BUILDINGBLOCKS FOCUSSUBSTANCEXCROPXLOCATION LOCATIONS MITIGATIONTABLES PROJECTS RUNS SEDIMENT "
              "WATERLAYER");
    // METEOFILENAME must carry the trim option.
    EXPECT_TRUE(Table("LOCATIONS").Column(QStringLiteral("METEOFILENAME"))->Trimmed);
}

}  // namespace
