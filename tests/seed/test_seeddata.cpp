/*
 * Tests the shipped seed data, read against the shipped schema, for rules that go beyond what the
 * reader checks: no reader errors, exact option lists, defaults of a new run that point at
 * existing rows, complete print-flag descriptions, value ranges per column and hydrology type,
 * required fields, locking, the layout of the standard locations, name widths and the sediment
 * profiles. The helpers TableOf, V and RowByKey look up a table, a value and a row by its integer
 * key. TableOf throws when a table has no data file, so a test that needs that file fails instead
 * of reading from a null pointer.
 */
#include "ShippedData.h"

#include <QHash>
#include <QSet>

#include <functional>

namespace {

// googletest reports the thrown exception as a failure of the running test, with the table name in
// its message.
const TSeedTable& TableOf(const QString& aName)
{
    const TSeedTable* t = ShippedData().Table(aName);
    if (!t) throw std::runtime_error("no data file for " + aName.toStdString());
    return *t;
}

// Column names are given as Latin-1 C strings and converted before the lookup.
const TSeedValue& V(const TSeedTable& aTable, const TSeedRow& aRow, const char* aColumn)
{
    return aTable.Value(aRow, QString::fromLatin1(aColumn));
}

// Linear scan over the rows comparing the key column's Integer; returns the first match, or
// nullptr when no row has that key.
const TSeedRow* RowByKey(const TSeedTable& aTable, qint64 aKey)
{
    const QString key = aTable.Table->KeyColumn;
    for (const TSeedRow& r : aTable.Rows)
        if (aTable.Value(r, key).Integer == aKey) return &r;
    return nullptr;
}

TEST(ShippedSeed, PassesEveryCheckAgainstTheTableDescriptions)
{
    QStringList errors;
    // Collects each error's Text so a failure prints every problem at once.
    for (const TSeedError& e : ShippedData().Errors()) errors << e.Text();
    EXPECT_EQ(errors, QStringList());
}

TEST(ShippedSeed, EveryReferenceTableHasRows)
{
    for (const TSchemaTable& t : ShippedSchema().Tables()) {
        // Non-reference tables are skipped, and so are the reference tables named in
        // ReferenceTablesWithoutRows.
        if (!t.Reference || ReferenceTablesWithoutRows().contains(t.Name)) continue;
        const TSeedTable* data = ShippedData().Table(t.Name);
        // Fails both when the table has no data file and when its file has no rows.
        EXPECT_TRUE(data && !data->Rows.isEmpty()) << qPrintable(t.Name);
    }
}

// The input file writes these captions as they stand, so every letter counts.
struct TOption {
    const char* Table;
    qint64 Key;
    const char* Caption;
};

// Each option must exist with its exact caption, and afterwards each table's row count must equal
// its number of options, e.g. DELTIMPRN lists 7 options, so its data file must hold exactly 7
// rows. Keys need not start at 1: DISPERSION starts at 0 and LATERALENTRYMODEL at 2.
TEST(ShippedSeed, OptionListsHaveTheirExactKeysAndCaptions)
{
    const QList<TOption> options = {
        {"HYDROLOGYOPTIONS", 1, "Only"},  {"HYDROLOGYOPTIONS", 2, "OnLine"}, {"HYDROLOGYOPTIONS", 3, "OffLine"},
        {"HYDROLOGYOPTIONS", 4, "Automatic"},
        {"TIMSTP", 1, "Calc"},            {"TIMSTP", 2, "Input"},
        {"LOADINGHOURDAY", 1, "Hourly"},  {"LOADINGHOURDAY", 2, "Daily"},
        {"LATERALENTRYMODEL", 2, "MACRO"}, {"LATERALENTRYMODEL", 3, "PRZM"}, {"LATERALENTRYMODEL", 4, "DriftOnly"},
        {"DELTIMPRN", 1, "Hour"},  {"DELTIMPRN", 2, "Day"},  {"DELTIMPRN", 3, "Decade"}, {"DELTIMPRN", 4, "Month"},
        {"DELTIMPRN", 5, "Year"},  {"DELTIMPRN", 6, "Automatic"}, {"DELTIMPRN", 7, "Other"},
        {"TARGETLAYER", 1, "Tgt1"}, {"TARGETLAYER", 2, "Tgt2"},
        {"HYDROLOGYTYPE", 1, "Pond"}, {"HYDROLOGYTYPE", 2, "WaterCourse"}, {"HYDROLOGYTYPE", 3, "Constant"},
        {"DISPERSION", 0, "Fischer"}, {"DISPERSION", 1, "Input"},
        {"SEDPROPERTIES", 1, "Input"}, {"SEDPROPERTIES", 2, "Calc"},
    };
    QHash<QString, int> perTable;
    for (const TOption& o : options) {
        const TSeedTable& t = TableOf(QString::fromLatin1(o.Table));
        const TSeedRow* row = RowByKey(t, o.Key);
        // ASSERT ends the whole test at the first missing row, because the caption check needs the
        // row.
        ASSERT_NE(row, nullptr) << o.Table << " " << o.Key;
        EXPECT_EQ(V(t, *row, "CAPTION").Text, QString::fromLatin1(o.Caption)) << o.Table << " " << o.Key;
        ++perTable[QString::fromLatin1(o.Table)];
    }
    for (auto it = perTable.cbegin(); it != perTable.cend(); ++it)
        EXPECT_EQ(TableOf(it.key()).Rows.size(), it.value()) << qPrintable(it.key()) << " has rows beyond its options";
}

// For each listed RUNS column, the column's new-row value must be a number, and that number must
// be a key of the table it refers to.
TEST(ShippedSeed, NewRunDefaultsPointAtExistingRows)
{
    // A new run refers to these rows before the user chooses anything.
    const TSchemaTable* runs = ShippedSchema().Table(QStringLiteral("RUNS"));
    ASSERT_NE(runs, nullptr);
    const QList<QPair<QString, QString>> lookups = {
        {QStringLiteral("LATERALENTRYTYPEID"), QStringLiteral("LATERALENTRYTYPE")}, {QStringLiteral("CROPID"), QStringLiteral("FOCUSCROPS")},
        {QStringLiteral("OPTSIMHYDROLOGY"), QStringLiteral("HYDROLOGYOPTIONS")}, {QStringLiteral("OPTLATENTRYMODEL"), QStringLiteral("LATERALENTRYMODEL")},
        {QStringLiteral("OPTDELTIMPRN"), QStringLiteral("DELTIMPRN")},         {QStringLiteral("OPTTIMSTP"), QStringLiteral("TIMSTP")},
        {QStringLiteral("OPTLOADINGHOURDAY"), QStringLiteral("LOADINGHOURDAY")}, {QStringLiteral("OPTTARGETLAYER"), QStringLiteral("TARGETLAYER")},
    };
    for (const auto& l : lookups) {
        const TSchemaColumn* c = runs->Column(l.first);
        ASSERT_NE(c, nullptr) << qPrintable(l.first);
        // Only a Number kind has text that can be read as a key, so other kinds stop the test
        // before the conversion.
        ASSERT_EQ(c->NewValue.Kind, TNewValueKind::Number) << qPrintable(l.first);
        EXPECT_NE(RowByKey(TableOf(l.second), c->NewValue.Text.toLongLong()), nullptr)
            << qPrintable(l.first) << " = " << qPrintable(c->NewValue.Text);
    }
}

// Each dictionary row must name, in any letter case, a flag column of RUNPRINTVARIABLES and have a
// description, a unit and a category. Afterwards each flag column must be matched exactly once.
TEST(ShippedSeed, DictionaryNamesEveryPrintFlagOnce)
{
    const TSchemaTable* flags = ShippedSchema().Table(QStringLiteral("RUNPRINTVARIABLES"));
    ASSERT_NE(flags, nullptr);
    const TSeedTable& dict = TableOf(QStringLiteral("RUNPRINTVARIABLESDICTIONARY"));
    QHash<QString, int> matches;
    for (const TSeedRow& r : dict.Rows) {
        // Names are upper-cased so that dictionary spelling in any letter case still finds its
        // column.
        const QString name = V(dict, r, "VARIABLENAME").Text.toUpper();
        const TSchemaColumn* c = flags->Column(name);
        EXPECT_TRUE(c && c->Kind == TColumnKind::Flag) << qPrintable(name) << " is no print flag";
        ++matches[name];
        EXPECT_FALSE(V(dict, r, "DESCRIPTIONNORMAL").Text.trimmed().isEmpty()) << qPrintable(name);
        EXPECT_FALSE(V(dict, r, "UNITGUI").Text.trimmed().isEmpty()) << qPrintable(name);
        EXPECT_FALSE(V(dict, r, "CATEGORYID").IsNull) << qPrintable(name);
    }
    int flagCount = 0;
    for (const TSchemaColumn& c : flags->Columns) {
        if (c.Kind != TColumnKind::Flag) continue;
        ++flagCount;
        EXPECT_EQ(matches.value(c.Name), 1) << qPrintable(c.Name);
    }
    // With the per-flag count of 1 above and the row count equal to 42, a duplicate entry, a flag
    // without an entry or an entry for a non-flag column each fail.
    EXPECT_EQ(flagCount, 42);
    EXPECT_EQ(dict.Rows.size(), flagCount);
}

// An inclusive range rule of a row class, with the hydrology type it applies to (0: every type).
struct TRange {
    const char* Table;
    const char* Column;
    double Low;
    double High;
    int HydrologyType;
};

// WATERLAYER.NUMBEROFSEGMENTS has two rules: 1 to 1 for hydrology type 1 and 1 to 1000 for every
// type. A high bound of 1e300 leaves the value without a practical upper limit.
const QList<TRange> Ranges = {
    {"LOCATIONS", "SEEPAGE", 0, 0.01, 0},
    {"LOCATIONS", "SEEPAGECONC", 0, 1000, 0},
    {"WATERLAYER", "HTCONSTFLOWVELOCITY", -100000, 100000, 3},
    {"WATERLAYER", "HTCONSTWATERHEIGHT", 0.001, 10, 3},
    {"WATERLAYER", "NUMBEROFSEGMENTS", 1, 1, 1},
    {"WATERLAYER", "HTPONDAREA", 0, 100, 1},
    {"WATERLAYER", "HTPONDBASEFLOW", 0, 50, 1},
    {"WATERLAYER", "HTPONDWEIRHEIGHT", 0.1, 5, 1},
    {"WATERLAYER", "HTPONDWEIRWIDTH", 0.01, 10, 1},
    {"WATERLAYER", "HTPONDAREAEROSION", 0, 100, 1},
    {"WATERLAYER", "HTWCLENGTHRC", 10, 2000, 2},
    {"WATERLAYER", "HTWCBOTTOMSLOPERC", 0, 0.01, 2},
    {"WATERLAYER", "HTWCBOTTOMWIDTHRC", 0.1, 10, 2},
    {"WATERLAYER", "HTWCSIDESLOPERC", 0, 10, 2},
    {"WATERLAYER", "HTWCBASEFLOWRC", 0, 10000, 2},
    {"WATERLAYER", "HTWCUPSTREAMAREARC", 0, 10000, 2},
    {"WATERLAYER", "HTWCWEIRHEIGHTRC", 0.01, 5, 2},
    {"WATERLAYER", "HTWCWEIRWIDTHRC", 0.01, 10, 2},
    {"WATERLAYER", "HTWCKMANNING", 1, 100, 2},
    {"WATERLAYER", "HTWCALPHA", 1.1, 1.5, 2},
    {"WATERLAYER", "HTWCBASEFLOWWC", 0, 10000, 2},
    {"WATERLAYER", "HTWCUPSTREAMAREAWC", 0, 10000, 2},
    {"WATERLAYER", "HTWCPLOTWIDTH", 0, 1000, 2},
    {"WATERLAYER", "HTWCMARGINEROSION", 0, 1000, 2},
    {"WATERLAYER", "BOTTOMWIDTH", 0.05, 100, 0},
    {"WATERLAYER", "NUMBEROFSEGMENTS", 1, 1000, 0},
    {"WATERLAYER", "TOTALLENGTH", 0.05, 10000, 0},
    {"WATERLAYER", "SIDESLOPE", 0, 10, 0},
    {"WATERLAYER", "HEIGHTEXCHPERIM", 0, 10, 0},
    {"WATERLAYER", "CONCSUSPSOLID", 0, 100000, 0},
    {"WATERLAYER", "RATIOORGANICMATSUSPSOLID", 0, 1, 0},
    {"WATERLAYER", "DRYWEIGHTMACROPHYTES", 0, 1000, 0},
    {"SEDIMENTXBUILDINGBLOCK", "THICKNESS", 0.00001, 1e300, 0},
    {"SEDIMENTXBUILDINGBLOCK", "NUMBEROFSEGMENTS", 1, 1e300, 0},
    {"BUILDINGBLOCKS", "BULKDENSITY", 10, 3000, 0},
    {"BUILDINGBLOCKS", "POROSITY", 0.001, 0.999, 0},
    {"BUILDINGBLOCKS", "TORTUOSITY", 0, 1, 0},
    {"BUILDINGBLOCKS", "RATIOORGANICMATTER", 0, 1, 0},
    {"BUILDINGBLOCKS", "LENDISSEDLIQ", 0.01, 1, 0},
    {"TARGETLAYER", "THICKNESSSEDIMENT", 0.00001, 1, 0},
};

void PrintTo(const TRange& aRange, std::ostream* aOut) { *aOut << aRange.Table << "." << aRange.Column; }

class ShippedRanges : public ::testing::TestWithParam<TRange> {};

// Each row of the rule's table is checked, keeping only rows whose HYDROLOGYTYPEID matches when
// the rule names a type.
TEST_P(ShippedRanges, EveryRowIsInsideTheRuleRange)
{
    const TRange& r = GetParam();
    const TSeedTable& t = TableOf(QString::fromLatin1(r.Table));
    const TSchemaColumn* c = t.Table->Column(QString::fromLatin1(r.Column));
    ASSERT_NE(c, nullptr);
    for (const TSeedRow& row : t.Rows) {
        // For a type-3 rule, a row with HYDROLOGYTYPEID 1 is skipped.
        if (r.HydrologyType != 0 && V(t, row, "HYDROLOGYTYPEID").Integer != r.HydrologyType) continue;
        const TSeedValue& v = t.Value(row, c->Name);
        if (v.IsNull) continue;  // null reals pass the rules, as the null marker is a tiny positive number
        // Integer columns are compared as doubles, so the same inclusive bounds serve both kinds.
        const double x = c->Kind == TColumnKind::Real ? v.Real : static_cast<double>(v.Integer);
        EXPECT_TRUE(x >= r.Low && x <= r.High) << r.Table << " line " << row.Line << " " << r.Column << " = " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, ShippedRanges, ::testing::ValuesIn(Ranges), [](const ::testing::TestParamInfo<TRange>& aInfo) {
    // The index keeps names unique where a column has two rules, e.g.
    // WATERLAYER_NUMBEROFSEGMENTS_4 and WATERLAYER_NUMBEROFSEGMENTS_25.
    return std::string(aInfo.param.Table) + "_" + aInfo.param.Column + "_" + std::to_string(aInfo.index);
});

// A field counts as unfilled when it is NULL or its text is empty after trimming whitespace.
TEST(ShippedSeed, RequiredFieldsAreFilled)
{
    struct TRequired {
        const char* Table;
        const char* Column;
    };
    const QList<TRequired> required = {
        {"LOCATIONS", "CAPTION"}, {"LOCATIONS", "METEOFILENAME"}, {"LOCATIONS", "SEDIMENTID"}, {"LOCATIONS", "WATERLAYERID"},
        {"WATERLAYER", "CAPTION"}, {"SEDIMENT", "CAPTION"}, {"SEDIMENT", "DESCRIPTION"}, {"SEDIMENT", "OPTSEDPROPERTIES"},
        {"SEDIMENTXBUILDINGBLOCK", "LAYERID"}, {"SEDIMENTXBUILDINGBLOCK", "BUILDINGBLOCKID"}, {"BUILDINGBLOCKS", "CAPTION"},
        {"FOCUSCROPS", "CAPTION"}, {"FOCUSCROPS", "DIR_NAME"}, {"FOCUSPRZMAPPLICATIONMETHODS", "METHOD"},
    };
    for (const TRequired& r : required) {
        const TSeedTable& t = TableOf(QString::fromLatin1(r.Table));
        for (const TSeedRow& row : t.Rows) {
            const TSeedValue& v = V(t, row, r.Column);
            EXPECT_FALSE(v.IsNull || v.Text.trimmed().isEmpty()) << r.Table << " line " << row.Line << " " << r.Column;
        }
    }
}

TEST(ShippedSeed, StandardRowsAreLocked)
{
    // Only tables whose schema has a LOCKED column are checked; in those, every shipped row must
    // be locked.
    for (const TSeedTable& t : ShippedData().Tables()) {
        if (!t.Table->HasLocked()) continue;
        for (const TSeedRow& row : t.Rows) EXPECT_TRUE(V(t, row, "LOCKED").Flag) << qPrintable(t.File) << ":" << row.Line;
    }
}

// Each location's water layer must exist, with hydrology type 1, length 30 and width 30 when the
// caption ends in _Pond, or type 2, length 100 and width 1 otherwise. Each location also needs at
// least one scenario.
TEST(ShippedSeed, StandardLocationsHaveTheirWaterBodiesAndWeather)
{
    const TSeedTable& locations = TableOf(QStringLiteral("LOCATIONS"));
    const TSeedTable& layers = TableOf(QStringLiteral("WATERLAYER"));
    const TSeedTable& scenarios = TableOf(QStringLiteral("FOCUSSCENARIOS"));
    QStringList captions;
    for (const TSeedRow& loc : locations.Rows) {
        const QString caption = V(locations, loc, "CAPTION").Text;
        captions << caption;
        const TSeedRow* layer = RowByKey(layers, V(locations, loc, "WATERLAYERID").Integer);
        ASSERT_NE(layer, nullptr) << qPrintable(caption);
        const bool pond = caption.endsWith(QLatin1String("_Pond"));
        EXPECT_EQ(V(layers, *layer, "HYDROLOGYTYPEID").Integer, pond ? 1 : 2) << qPrintable(caption);
        // The input file treats a locked location whose 4th letter is S as a standard stream.
        EXPECT_EQ(caption.mid(3, 1) == QLatin1String("S"), caption.endsWith(QLatin1String("_Stream"))) << qPrintable(caption);
        EXPECT_DOUBLE_EQ(V(layers, *layer, "TOTALLENGTH").Real, pond ? 30.0 : 100.0) << qPrintable(caption);
        EXPECT_DOUBLE_EQ(V(layers, *layer, "BOTTOMWIDTH").Real, pond ? 30.0 : 1.0) << qPrintable(caption);

        // A weather file with an upper-case R is a run-off file; every other one a drainage file.
        const bool runoff = caption.startsWith(QLatin1Char('R'));
        EXPECT_EQ(V(locations, loc, "METEOFILENAME").Text.contains(QLatin1Char('R')), runoff) << qPrintable(caption);
        int crops = 0;
        for (const TSeedRow& s : scenarios.Rows) {
            if (V(scenarios, s, "LOCATIONID").Integer != V(locations, loc, "LOCATIONID").Integer) continue;
            ++crops;
            EXPECT_EQ(V(scenarios, s, "LATERALENTRYTYPEID").Integer, runoff ? 2 : 1) << qPrintable(caption);
            // The group code is the caption's first two letters, e.g. R1 for R1_Pond.
            EXPECT_EQ(V(scenarios, s, "LOCATIONGROUPCODE").Text, caption.left(2)) << qPrintable(caption);
        }
        EXPECT_GT(crops, 0) << qPrintable(caption);
    }
    // The order is compared as well, so the rows of the locations file must stay in this order.
    EXPECT_EQ(captions, QStringList({"D1_Ditch", "D1_Stream", "D2_Ditch", "D2_Stream", "D3_Ditch", "D4_Pond", "D4_Stream", "D5_Pond",
                                     "D5_Stream", "D6_Ditch", "R1_Pond", "R1_Stream", "R2_Stream", "R3_Stream", "R4_Stream"}));
}

TEST(ShippedSeed, NamesFitTheInputFileFields)
{
    // Section 0 of the input file takes 25 characters, the hydrology file name 33 (location, "_", crop
    // directory), an application type 14 before its column runs into the next.
    struct TWidth {
        const char* Table;
        const char* Column;
        int Max;
    };
    for (const TWidth& w : QList<TWidth>{{"LOCATIONS", "CAPTION", 25}, {"WATERLAYER", "CAPTION", 25}, {"SEDIMENT", "CAPTION", 25},
                                         {"FOCUSCROPS", "DIR_NAME", 25}, {"FOCUSPRZMAPPLICATIONMETHODS", "METHOD", 14}}) {
        const TSeedTable& t = TableOf(QString::fromLatin1(w.Table));
        for (const TSeedRow& row : t.Rows)
            EXPECT_LE(V(t, row, w.Column).Text.size(), w.Max) << w.Table << " line " << row.Line;
    }
    const TSeedTable& locations = TableOf(QStringLiteral("LOCATIONS"));
    const TSeedTable& crops = TableOf(QStringLiteral("FOCUSCROPS"));
    const TSeedTable& scenarios = TableOf(QStringLiteral("FOCUSSCENARIOS"));
    // The width checks above allow a caption of 25 and a directory name of 25, which gives 51
    // characters with the underscore, so each scenario's composed file name is checked against 33
    // separately.
    for (const TSeedRow& s : scenarios.Rows) {
        const TSeedRow* loc = RowByKey(locations, V(scenarios, s, "LOCATIONID").Integer);
        const TSeedRow* crop = RowByKey(crops, V(scenarios, s, "CROPID").Integer);
        ASSERT_TRUE(loc && crop);
        const QString hydFile = V(locations, *loc, "CAPTION").Text + QLatin1Char('_') + V(crops, *crop, "DIR_NAME").Text;
        EXPECT_LE(hydFile.size(), 33) << qPrintable(hydFile);
    }
}

TEST(ShippedSeed, HighKocSedimentIsFinerNearTheSurface)
{
    const TSeedTable& horizons = TableOf(QStringLiteral("SEDIMENTXBUILDINGBLOCK"));
    // Segments in the top centimetre and total depth, per sediment.
    auto profile = [&](qint64 aSediment, int& aTopSegments, double& aDepth) {
        QList<const TSeedRow*> rows;
        for (const TSeedRow& r : horizons.Rows)
            if (V(horizons, r, "SEDIMENTID").Integer == aSediment) rows << &r;
        std::sort(rows.begin(), rows.end(), [&](const TSeedRow* a, const TSeedRow* b) {
            return V(horizons, *a, "LAYERID").Integer < V(horizons, *b, "LAYERID").Integer;
        });
        aTopSegments = 0;
        aDepth = 0;
        for (const TSeedRow* r : rows) {
            // The 1e-12 margin keeps a horizon that starts at 0.01, reached through a rounded
            // floating sum, from being counted as part of the top centimetre.
            if (aDepth < 0.01 - 1e-12) aTopSegments += static_cast<int>(V(horizons, *r, "NUMBEROFSEGMENTS").Integer);
            aDepth += V(horizons, *r, "THICKNESS").Real;
        }
    };
    int standardTop = 0, highKocTop = 0;
    double standardDepth = 0, highKocDepth = 0;
    // Sediment 2, whose caption must contain HighKoc, needs more segments in the top centimetre
    // than sediment 1 and the same total depth within 1e-12.
    profile(1, standardTop, standardDepth);
    profile(2, highKocTop, highKocDepth);
    EXPECT_GT(standardTop, 0);
    EXPECT_GT(highKocTop, standardTop);
    EXPECT_NEAR(standardDepth, highKocDepth, 1e-12);
    const TSeedTable& sediments = TableOf(QStringLiteral("SEDIMENT"));
    const TSeedRow* two = RowByKey(sediments, 2);
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(V(sediments, *two, "CAPTION").Text.contains(QLatin1String("HighKoc")));
}

}  // namespace
