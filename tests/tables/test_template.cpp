// The template database: made by kavelo_makedb, it holds every table, the
// reference rows and system rows consistent with them.
#include "TableTest.h"

#include "TMakeDb.h"
#include "TSchema.h"

#include <QScopeGuard>
#include <QProcess>
#include <QTemporaryDir>

using Template = TableTest;

// Every listed option and reference table must hold rows. The variables dictionary must hold
// exactly 42, and no projects, runs or application schemes may exist yet.
TEST_F(Template, EveryOptionListAndReferenceTableHasItsRows)
{
    for (const char* table : {"HYDROLOGYOPTIONS", "TIMSTP", "LOADINGHOURDAY", "LATERALENTRYMODEL", "DELTIMPRN", "TARGETLAYER", "HYDROLOGYTYPE",
                              "DISPERSION", "SEDPROPERTIES", "LATERALENTRYTYPE", "RUNPRINTVARIABLESDICTIONARY", "FOCUSCROPS",
                              "FOCUSPRZMAPPLICATIONMETHODS", "FOCUSPRZMAPPLICATIONCAMDEFAULTS", "WATERLAYER", "LOCATIONS", "SEDIMENT",
                              "SEDIMENTXBUILDINGBLOCK", "BUILDINGBLOCKS", "FOCUSSCENARIOS", "SYSDBINFO"})
        EXPECT_GT(Count(table), 0) << table;
    // The dictionary is the one listed table with an exact row count.
    EXPECT_EQ(Count("RUNPRINTVARIABLESDICTIONARY"), 42);
    EXPECT_EQ(Count("PROJECTS") + Count("RUNS") + Count("APPLICATIONSCHEMES"), 0);
}

// One parameter row. CAPTION of Table, at the row where column Key equals Value, must read Text.
struct Caption {
    const char* Table;
    const char* Key;
    int Value;
    const char* Text;
};

class OptionCaptions : public TableTest, public ::testing::WithParamInterface<Caption> {};

TEST_P(OptionCaptions, CaptionsAreExact)
{
    const Caption& c = GetParam();
    // The filter is built as "Key=Value". For example, "OPTSIMHYDROLOGY=1" in HYDROLOGYOPTIONS
    // must give "Only".
    EXPECT_EQ(Fetch("CAPTION", c.Table, QString("%1=%2").arg(c.Key).arg(c.Value)).toString(), c.Text);
}

// Test names join table and value, such as HYDROLOGYOPTIONS1 or DELTIMPRN7. Each table/value pair
// appears once in the list, so the names stay distinct.
INSTANTIATE_TEST_SUITE_P(
    Lists, OptionCaptions,
    ::testing::Values(Caption{"HYDROLOGYOPTIONS", "OPTSIMHYDROLOGY", 1, "Only"}, Caption{"HYDROLOGYOPTIONS", "OPTSIMHYDROLOGY", 4, "Automatic"},
                      Caption{"TIMSTP", "OPTTIMSTP", 2, "Input"}, Caption{"LOADINGHOURDAY", "OPTLOADINGHOURDAY", 1, "Hourly"},
                      Caption{"LATERALENTRYMODEL", "OPTLATERALENTRYMODEL", 4, "DriftOnly"},
                      Caption{"LATERALENTRYMODEL", "OPTLATERALENTRYMODEL", 2, "MACRO"}, Caption{"DELTIMPRN", "OPTDELTIMPRN", 3, "Decade"},
                      Caption{"DELTIMPRN", "OPTDELTIMPRN", 7, "Other"}, Caption{"TARGETLAYER", "OPTTARGETLAYER", 2, "Tgt2"},
                      Caption{"HYDROLOGYTYPE", "HYDROLOGYTYPEID", 2, "WaterCourse"}, Caption{"DISPERSION", "OPTDIS", 0, "Fischer"},
                      Caption{"SEDPROPERTIES", "OPTSEDPROPERTIES", 2, "Calc"}),
    [](const ::testing::TestParamInfo<Caption>& aInfo) { return std::string(aInfo.param.Table) + std::to_string(aInfo.param.Value); });

// Each of the 15 locations must be locked and point to exactly one water layer and one sediment.
// That sediment must have at least one horizon.
TEST_F(Template, EveryStandardLocationHasItsWaterLayerAndSediment)
{
    TdcLOCATIONS locations(FDB.get());
    // Opened with omReplace, the list holds the stored locations. Exactly 15 are expected.
    locations.Open(omReplace);
    ASSERT_EQ(locations.Count(), 15);
    for (int i = 0; i < locations.Count(); ++i) {
        const TdciLOCATIONS* l = locations.Item(i);
        EXPECT_TRUE(l->LOCKED()) << l->CAPTION().toStdString();
        EXPECT_EQ(Count("WATERLAYER", QString("WATERLAYERID=%1").arg(l->WATERLAYERID())), 1) << l->CAPTION().toStdString();
        EXPECT_EQ(Count("SEDIMENT", QString("SEDIMENTID=%1").arg(l->SEDIMENTID())), 1) << l->CAPTION().toStdString();
        EXPECT_GT(Count("SEDIMENTXBUILDINGBLOCK", QString("SEDIMENTID=%1").arg(l->SEDIMENTID())), 0);
    }
}

// SYSTABLES needs exactly one row for each schema table whose key is generated. The row names the
// key column, and its HIGHESTID equals the largest key in use, or 0 for an empty table through
// COALESCE.
TEST_F(Template, SystemRowsAgreeWithTheTables)
{
    EXPECT_EQ(FDB->DBVersion(), 1);
    const TSchema schema = TSchema::ReadFolder(KAVELO_SCHEMA_DIR);
    TdcSYSTABLES counters(FDB.get());
    counters.Open(omReplace);
    int generated = 0;
    for (const TSchemaTable& t : schema.Tables()) {
        if (t.KeyKind != TKeyKind::Generated) continue;
        ++generated;
        // The counter row is located by the table's name.
        const int row = counters.LocateByItemID(0, t.Name, false);
        ASSERT_NE(row, InvalidIndex) << t.Name.toStdString();
        EXPECT_EQ(counters.Item(row)->TABLEID(), t.KeyColumn);
        EXPECT_EQ(counters.Item(row)->HIGHESTID(), Fetch(QString("COALESCE(MAX(%1), 0)").arg(t.KeyColumn), t.Name).toLongLong())
            << t.Name.toStdString();
    }
    // The count must equal the number of generated-key tables, so no extra counter rows exist.
    EXPECT_EQ(counters.Count(), generated);
}

// The tool runs as a separate process with up to 120000 ms to finish. The first run must exit with
// 0 and leave a non-empty file. A second run on the same path must exit with 1 and report that the
// file already exists.
TEST(MakeDb, CommandBuildsATemplateAtAGivenPath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("template.fdb");
    QProcess tool;
    tool.start(KAVELO_MAKEDB, {"--no-forced-writes", "--client-dir", TestClientDir(), path});
    ASSERT_TRUE(tool.waitForFinished(120000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo(path).size() > 0);
    // an existing file is never overwritten
    tool.start(KAVELO_MAKEDB, {"--no-forced-writes", "--client-dir", TestClientDir(), path});
    ASSERT_TRUE(tool.waitForFinished(120000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(tool.readAllStandardError()).contains("already exists"));
}

TEST(MakeDb, BadReferenceDataNameTheirProblem)
{
    QTemporaryDir data;
    QFile f(data.filePath("TIMSTP.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("OPTTIMSTP,CAPTION\nx,Calc\n");
    f.close();
    TMakeDbOptions options;
    options.DataDir = data.path();
    options.ClientDir = TestClientDir();
    QTemporaryDir dir;
    try {
        MakeTemplateDatabase(dir.filePath("bad.fdb"), options);
        // Reaching FAIL means MakeTemplateDatabase returned without throwing.
        FAIL() << "bad data made a database";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("TIMSTP.csv:2")) << e.Message().toStdString();
    }
    // A failed build must leave no database file at the target path.
    EXPECT_FALSE(QFile::exists(dir.filePath("bad.fdb")));
}

// The same build runs twice, once with forced writes and once without. The Firebird monitoring
// table MON$DATABASE must report 1 or 0 for each, and both databases must carry DBVERSION 1.
TEST(MakeDb, ShippedTemplateSyncsItsWritesAndThrowAwayOnesDoNot)
{
    TFileLock::CreateSingleton();
    // The scope guard destroys the lock singleton whenever the test body is left.
    auto unregister = qScopeGuard([] { TFileLock::DestroySingleton(); });
    QTemporaryDir dir;
    for (bool synced : {true, false}) {
        const QString path = dir.filePath(synced ? "synced.fdb" : "fast.fdb");
        TMakeDbOptions options;
        options.ClientDir = TestClientDir();
        options.ForcedWrites = synced;
        MakeTemplateDatabase(path, options);
        TDACDatabase db;
        ConnectTestDatabase(db, path);
        QVariant forced;
        db.SingleValueFetch("MON$FORCED_WRITES", "MON$DATABASE", forced);
        EXPECT_EQ(forced.toInt(), synced ? 1 : 0);
        QVariant version;
        db.SingleValueFetch("DBVERSION", "SYSDBINFO", version);
        EXPECT_EQ(version.toInt(), 1);
    }
}
