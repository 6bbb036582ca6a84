/*
 * Tests the seed-data reader on data spread over several folders, and checks the shipped example
 * data together with the reference data. Data is read with ${NAME} values substituted from a map
 * of definitions, and problems are collected as TSeedError entries instead of thrown. The
 * SeedFolders tests use the small schema and temporary folders to check substitution, undefined
 * names, a table present in two folders and column widths after substitution. ExampleData() reads
 * the shipped reference and example folders once, with PROJECTSDIR defined. Table, V and Keys are
 * lookups over that cached result, and the ExampleData tests use them to check that the example
 * covers the main run cases and keeps its rules.
 */
#include "SeedFixture.h"
#include "ShippedData.h"

#include <QMultiHash>
#include <QSet>

#include <algorithm>

namespace {
// The header lists SHADE's columns in the order the small schema declares them, so Values[i]
// follows this order.
const QByteArray ShadeHeader = "SHADEID,CAPTION,WEIGHT,HUE,SINCE,LOCKED\n";

// Folder-relative error texts of data read from two folders.
QStringList ErrorsOf(const TSeedData& aData, const SeedFolder& aFirst, const SeedFolder& aSecond)
{
    QStringList r;
    for (const TSeedError& e : aData.Errors())
        r << e.Text().replace(aFirst.Path() + QLatin1Char('/'), "first/").replace(aSecond.Path() + QLatin1Char('/'), "second/");
    return r;
}

const TSeedData& ExampleData()
{
    // The data is read only once per test program. Read problems are kept in Errors(), which the
    // first ExampleData test requires to be empty.
    static const TSeedData data = [] {
        TSeedData d(ShippedSchema());
        d.ReadFolders({QStringLiteral(KAVELO_SEED_DATA), QStringLiteral(KAVELO_EXAMPLE_DATA)},
                      {{QStringLiteral("PROJECTSDIR"), QStringLiteral("/home/user/PelkaProjects")}});
        return d;
    }();
    return data;
}

const TSeedTable& Table(const char* aName)
{
    const TSeedTable* t = ExampleData().Table(QString::fromLatin1(aName));
    // Throwing turns a table without data into a test failure that names the table, instead of a
    // null dereference.
    if (!t) throw std::runtime_error(std::string("no data for ") + aName);
    return *t;
}

const TSeedValue& V(const TSeedTable& aTable, const TSeedRow& aRow, const char* aColumn)
{
    return aTable.Value(aRow, QString::fromLatin1(aColumn));
}

// The keys go into a set, so duplicate values collapse into one. This is what the set difference
// at the end of the row-rules test relies on.
QSet<qint64> Keys(const char* aTable, const char* aColumn)
{
    QSet<qint64> keys;
    const TSeedTable& t = Table(aTable);
    for (const TSeedRow& r : t.Rows) keys << V(t, r, aColumn).Integer;
    return keys;
}
}  // namespace

TEST(SeedFolders, ReadsSeveralFoldersWithDefinedValues)
{
    const TSchema schema = SmallSchema();
    SeedFolder first, second;
    // ${COLOUR} is used in the first folder and ${CODE}x in the second. With the definitions,
    // CAPTION (Values[1]) becomes "red" and CODE (Values[3]) becomes "ab" + "x" = "abx".
    first.Write("SHADE.csv", ShadeHeader + "1,${COLOUR},0.5,10,2022-08-01,YES\n");
    second.Write("ITEM.csv", "ITEMID,SHADEID,OWNERID,CODE\n1,1,1,${CODE}x\n");
    TSeedData data(schema);
    data.ReadFolders({first.Path(), second.Path()}, {{"COLOUR", "red"}, {"CODE", "ab"}});
    EXPECT_EQ(ErrorsOf(data, first, second), QStringList());
    EXPECT_EQ(data.Table("SHADE")->Rows.first().Values[1].Text, "red");
    EXPECT_EQ(data.Table("ITEM")->Rows.first().Values[3].Text, "abx");
}

TEST(SeedFolders, ReportsUndefinedValuesAndATableInTwoFolders)
{
    const TSchema schema = SmallSchema();
    SeedFolder first, second;
    first.Write("SHADE.csv", ShadeHeader + "1,red,0.5,10,2022-08-01,YES\n");
    second.Write("SHADE.csv", ShadeHeader + "2,blue,,,,NO\n");
    second.Write("ITEM.csv", "ITEMID,SHADEID,OWNERID,CODE\n1,1,1,${CODE}\n");
    TSeedData data(schema);
    // With no definitions, two errors appear. ${CODE} gets a line error that says how to define
    // it, and the second SHADE.csv gets a file-level error without a line number. The expected
    // list puts the ITEM error first.
    data.ReadFolders({first.Path(), second.Path()}, {});
    EXPECT_EQ(ErrorsOf(data, first, second),
              (QStringList{"second/ITEM.csv:2: no value for ${CODE} (give one with -D CODE=value)",
                           "second/SHADE.csv: a second data file for table SHADE"}));
}

TEST(SeedFolders, DefinedValuesStillMeetTheColumnWidth)
{
    const TSchema schema = SmallSchema();
    SeedFolder first, second;
    first.Write("SHADE.csv", ShadeHeader + "1,${COLOUR},0.5,10,2022-08-01,YES\n");
    TSeedData data(schema);
    data.ReadFolders({first.Path()}, {{"COLOUR", "a much too long colour"}});
    ASSERT_EQ(data.Errors().size(), 1);
    EXPECT_EQ(data.Errors().first().Line, 2);
    EXPECT_EQ(data.Errors().first().Column, "CAPTION");
}

TEST(ExampleData, PassesEveryCheckTogetherWithTheReferenceData)
{
    QStringList errors;
    for (const TSeedError& e : ExampleData().Errors()) errors << e.Text();
    // Comparing with an empty list prints every error text when the test fails.
    EXPECT_EQ(errors, QStringList());
    const TSeedTable& projects = Table("PROJECTS");
    ASSERT_EQ(projects.Rows.size(), 1);
    EXPECT_EQ(V(projects, projects.Rows[0], "CAPTION").Text, "Example");
    EXPECT_EQ(V(projects, projects.Rows[0], "PATH").Text, "/home/user/PelkaProjects/Example");
}

// The cases the example must show: drift-only ditch, pond and stream runs, a drainage and a run-off
// run with their models and files, the standard period, metabolites, both kinds of scheme.
TEST(ExampleData, RunsCoverTheMainCases)
{
    const TSeedTable& runs = Table("RUNS");
    const TSeedTable& locations = Table("LOCATIONS");
    QHash<qint64, QString> locationCaption;
    for (const TSeedRow& r : locations.Rows) locationCaption[V(locations, r, "LOCATIONID").Integer] = V(locations, r, "CAPTION").Text;
    QSet<QString> driftBodies;
    int drainage = 0, runoff = 0;
    for (const TSeedRow& r : runs.Rows) {
        SCOPED_TRACE(V(runs, r, "CAPTION").Text.toStdString());
        // Every run uses the standard period, 1975-01-01 to 1994-12-31, with six initialisation
        // years.
        EXPECT_EQ(V(runs, r, "STARTDATE").DateTime.date(), QDate(1975, 1, 1));
        EXPECT_EQ(V(runs, r, "ENDDATE").DateTime.date(), QDate(1994, 12, 31));
        EXPECT_EQ(V(runs, r, "INITYEARS").Integer, 6);
        const QString location = locationCaption.value(V(runs, r, "LOCATIONID").Integer);
        const qint64 entry = V(runs, r, "LATERALENTRYTYPEID").Integer;
        const qint64 model = V(runs, r, "OPTLATENTRYMODEL").Integer;
        const QString file = V(runs, r, "LATENTRYFILE").Text;
        // Lateral entry type 3 marks the drift-only runs, which must use model 4. The location
        // caption's part after the first underscore names the water body, so "X_Pond" gives
        // "Pond".
        if (entry == 3) {
            EXPECT_EQ(model, 4);
            driftBodies << location.section('_', 1);
        } else if (entry == 1) {
            ++drainage;
            EXPECT_EQ(model, 2);
            EXPECT_FALSE(file.isEmpty());
        } else {
            ++runoff;
            EXPECT_EQ(entry, 2);
            EXPECT_EQ(model, 3);
            EXPECT_FALSE(file.isEmpty());
        }
    }
    // The example must contain exactly the three drift-only water bodies, one drainage run and one
    // run-off run.
    EXPECT_EQ(driftBodies, (QSet<QString>{"Ditch", "Pond", "Stream"}));
    EXPECT_EQ(drainage, 1);
    EXPECT_EQ(runoff, 1);

    const TSeedTable& schemes = Table("APPLICATIONSCHEMES");
    QSet<bool> focus;
    for (const TSeedRow& r : schemes.Rows) focus << V(schemes, r, "FOCUS").Flag;
    // The schemes must include both a FOCUS and a non-FOCUS scheme.
    EXPECT_EQ(focus, (QSet<bool>{true, false}));
    for (const char* detail : {"INITIALCONCSEDIMENT", "RUNPRINTOUTPUTDISTANCE", "CFMETABOLITEUPSTREAMCATCHMENT"})
        EXPECT_FALSE(Table(detail).Rows.isEmpty()) << detail;
}

TEST(ExampleData, RunsFollowTheRowRulesAndTheScenarios)
{
    const TSeedTable& runs = Table("RUNS");
    const TSeedTable& scenarios = Table("FOCUSSCENARIOS");
    QSet<QString> scenario;
    // Each scenario becomes the key "location/crop/entry type", for example "12/3/1", so a run can
    // be matched with the same format.
    for (const TSeedRow& s : scenarios.Rows)
        scenario << QStringLiteral("%1/%2/%3").arg(V(scenarios, s, "LOCATIONID").Integer).arg(V(scenarios, s, "CROPID").Integer)
                        .arg(V(scenarios, s, "LATERALENTRYTYPEID").Integer);
    for (const TSeedRow& r : runs.Rows) {
        SCOPED_TRACE(V(runs, r, "CAPTION").Text.toStdString());
        EXPECT_FALSE(V(runs, r, "CAPTION").Text.trimmed().isEmpty());
        EXPECT_FALSE(V(runs, r, "INITIALCONCWL").IsNull);
        EXPECT_GE(V(runs, r, "INITIALCONCWL").Real, 0.0);
        EXPECT_FALSE(V(runs, r, "APPLICATIONSCHEMEID").IsNull);
        // a drainage or run-off run is a scenario of its location and crop
        const qint64 entry = V(runs, r, "LATERALENTRYTYPEID").Integer;
        // Drift-only runs are skipped, because only drainage and run-off runs must match a
        // scenario.
        if (entry != 3) {
            EXPECT_TRUE(scenario.contains(QStringLiteral("%1/%2/%3").arg(V(runs, r, "LOCATIONID").Integer)
                                              .arg(V(runs, r, "CROPID").Integer).arg(entry)));
        }
    }
    const TSeedTable& apps = Table("ABSOLUTEAPPLICATIONS");
    for (const TSeedRow& a : apps.Rows) {
        // RATE must lie between 0 and 1000000 and DRIFTPERC between 0 and 100, both bounds
        // included.
        EXPECT_TRUE(V(apps, a, "RATE").Real >= 0 && V(apps, a, "RATE").Real <= 1000000);
        EXPECT_TRUE(V(apps, a, "DRIFTPERC").Real >= 0 && V(apps, a, "DRIFTPERC").Real <= 100);
    }
    // every PAT date belongs to an application of its own scheme
    QHash<qint64, qint64> schemeOfApplication;
    for (const TSeedRow& a : apps.Rows)
        schemeOfApplication[V(apps, a, "ABSOLUTEAPPLICATIONID").Integer] = V(apps, a, "APPLICATIONSSCHEMEID").Integer;
    const TSeedTable& pat = Table("PATAPPLICATIONS");
    for (const TSeedRow& p : pat.Rows)
        EXPECT_EQ(schemeOfApplication.value(V(pat, p, "ABSOLUTEAPPLICATIONID").Integer, -1), V(pat, p, "APPLICATIONSCHEMEID").Integer)
            << "line " << p.Line;
    // one output-variable row per run, except the run the start-up completes
    QSet<qint64> missing = Keys("RUNS", "RUNID") - Keys("RUNPRINTVARIABLES", "RUNID");
    EXPECT_EQ(missing.size(), 1);
}

// Drift comes with a run's scheme (each application's DRIFTPERC): a pond lies farther from the crop
// and is wider than a ditch or stream, so its runs have schemes of their own with less drift.
TEST(ExampleData, PondRunsGetThePondsDriftFromSchemesOfTheirOwn)
{
    const TSeedTable& locations = Table("LOCATIONS");
    const TSeedTable& layers = Table("WATERLAYER");
    QHash<qint64, bool> pondLayer, pondLocation;
    // A water layer counts as a pond when its HYDROLOGYTYPEID is 1. A location whose layer is
    // unknown falls back to false through value().
    for (const TSeedRow& w : layers.Rows) pondLayer[V(layers, w, "WATERLAYERID").Integer] = V(layers, w, "HYDROLOGYTYPEID").Integer == 1;
    for (const TSeedRow& l : locations.Rows)
        pondLocation[V(locations, l, "LOCATIONID").Integer] = pondLayer.value(V(locations, l, "WATERLAYERID").Integer);
    const TSeedTable& apps = Table("ABSOLUTEAPPLICATIONS");
    QMultiHash<qint64, double> drifts;  // of each scheme
    // A scheme can hold several applications, so the multi-hash keeps every drift value under its
    // scheme.
    for (const TSeedRow& a : apps.Rows) drifts.insert(V(apps, a, "APPLICATIONSSCHEMEID").Integer, V(apps, a, "DRIFTPERC").Real);

    const TSeedTable& runs = Table("RUNS");
    QSet<qint64> pondSchemes, otherSchemes;
    // The starting values keep the first comparisons valid: 0 below any positive pond drift, and
    // 100 at the top of the DRIFTPERC range.
    double pondMax = 0, otherMin = 100;
    for (const TSeedRow& r : runs.Rows) {
        SCOPED_TRACE(V(runs, r, "CAPTION").Text.toStdString());
        const qint64 scheme = V(runs, r, "APPLICATIONSCHEMEID").Integer;
        const bool pond = pondLocation.value(V(runs, r, "LOCATIONID").Integer);
        (pond ? pondSchemes : otherSchemes) << scheme;
        // Each run's scheme must have at least one application, or there would be no drift to
        // compare.
        ASSERT_TRUE(drifts.contains(scheme));
        for (const double d : drifts.values(scheme)) {
            EXPECT_GT(d, 0);
            if (pond)
                pondMax = std::max(pondMax, d);
            else
                otherMin = std::min(otherMin, d);
        }
    }
    ASSERT_FALSE(pondSchemes.isEmpty());
    ASSERT_FALSE(otherSchemes.isEmpty());
    EXPECT_FALSE(pondSchemes.intersects(otherSchemes)) << "a scheme serves a pond and a ditch or stream";
    // Every pond drift must lie below every drift of a ditch or stream. For example, a pond
    // maximum of 3.5 against a minimum of 10 elsewhere passes.
    EXPECT_LT(pondMax, otherMin);
}
