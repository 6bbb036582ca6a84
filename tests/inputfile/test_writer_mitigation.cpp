// A run's mitigation in its input file and in what the model makes of it: the drift of a buffer
// and a nozzle class, a filter strip's reductions, and the refusals of what cannot be written.
#include "WriterFixture.h"

#include "TMitigationVariants.h"
#include "TRunReport.h"

#include <QProcess>

using ::testing::HasSubstr;
using namespace writertest;

namespace {

constexpr int kDriftRun = 1;   // D1 ditch drift only, scheme 1: two applications of 0.5 kg/ha
constexpr int kRunOffRun = 5;  // R1 pond run-off

class MitigationWriterTest : public WriterTest {
public:
    // The new runs of aRun with the plan's combinations, in the order of the plan.
    QVector<TMitigationVariant> Variants(int aRun, const TMitigationPlan& aPlan)
    {
        return TMitigationVariants::Create(DB(), 3, {aRun}, aPlan).Variants;
    }
    // The drift columns (mg/m2) of the Loadings table of a run's file.
    QStringList DriftColumn(int aRunID)
    {
        const QStringList lines = Write(aRunID, false);
        const qsizetype from = lines.indexOf(QStringLiteral("table Loadings")), to = lines.indexOf(QStringLiteral("end_table"), from);
        QStringList drift;
        for (qsizetype i = from + 1; i < to; ++i) drift << lines[i].simplified().split(QLatin1Char(' ')).value(4);
        return drift;
    }
    // Writes the run's file and runs the model program on it in the run folder.
    void Calculate(int aRunID)
    {
        Write(aRunID);
        QProcess model;
        model.setWorkingDirectory(RunDir());
        model.start(QStringLiteral(KAVELO_MODEL), {QString::number(aRunID)});
        ASSERT_TRUE(model.waitForFinished(120000));
        ASSERT_EQ(model.exitCode(), 0) << ReadText(RunDir() + QStringLiteral("/%1.err").arg(aRunID)).toStdString();
    }
    // The value of a booking ("RUNOFF") of a substance's mass balance in the run's summary.
    double Booked(int aRunID, const QString& aSubstance, const QString& aBooking)
    {
        const QStringList lines = QString::fromLatin1(ReadText(RunDir() + QStringLiteral("/%1.sum").arg(aRunID))).split(QStringLiteral("\r\n"));
        const qsizetype at = lines.indexOf(QRegularExpression(QStringLiteral("^Substance %1, masses in g.*").arg(aSubstance)));
        for (qsizetype i = at + 1; at >= 0 && i < lines.size() && !lines[i].isEmpty(); ++i)
            if (lines[i].section(QLatin1Char(':'), 0, 0).trimmed() == aBooking) return lines[i].section(QLatin1Char(':'), 1).toDouble();
        ADD_FAILURE() << "no " << aBooking.toStdString() << " of " << aSubstance.toStdString() << " in run " << aRunID;
        return 0;
    }
    // Every value of the run's concentration file of the parent, row by row.
    QVector<double> Concentrations(int aRunID)
    {
        QVector<double> values;
        const QString text = QString::fromLatin1(ReadText(RunDir() + QStringLiteral("/%1_ConcentrationsTgt_p.csv").arg(aRunID)));
        for (const QString& line : text.split(QStringLiteral("\r\n"))) {
            if (line.isEmpty() || line.startsWith(QLatin1Char('*')) || line.startsWith(QStringLiteral("TIME"))) continue;
            const QStringList fields = line.split(QLatin1Char(','));
            for (qsizetype i = 2; i < fields.size(); ++i) values << fields[i].toDouble();
        }
        return values;
    }
};

TEST_F(MitigationWriterTest, ABufferTakesTheTablesDepositionAndANozzleClassScalesIt)
{
    // rate 0.5 kg/ha = 50 mg/m2; the typed drift 2.759 %
    EXPECT_EQ(DriftColumn(kDriftRun).value(0), QStringLiteral("1.3795E+000"));
    const QVector<TMitigationVariant> v = Variants(kDriftRun, {{10, NullDouble}, {90, NullDouble}, {}});
    // every buffer with every class, "none" of both being the run itself
    ASSERT_EQ(v.size(), 3);
    const struct {
        int Index;
        const char* Drift;  // 50 mg/m2 x deposition % / 100 x (1 - class)
    } cases[] = {{0, "1.4500E-002"}, {1, "1.4500E-001"}, {2, "1.3795E-001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(v[c.Index].Caption.toStdString());
        const QStringList drift = DriftColumn(v[c.Index].RunID);
        ASSERT_FALSE(drift.isEmpty());
        for (const QString& d : drift) EXPECT_EQ(d, QString::fromLatin1(c.Drift));
    }
    EXPECT_EQ(v[0].Caption, QStringLiteral("D1 ditch drift only B10 N90"));
    EXPECT_EQ(v[1].Caption, QStringLiteral("D1 ditch drift only B10"));
    EXPECT_EQ(v[2].Caption, QStringLiteral("D1 ditch drift only N90"));
    // the file says where each factor came from
    const QString text = Write(v[0].RunID, false).join(QLatin1Char('\n'));
    EXPECT_THAT(text.toStdString(), HasSubstr("* Buffer 10 m: drift deposition 0.29 % for Field crops (Basic drift values, version 2001)"));
    EXPECT_THAT(text.toStdString(), HasSubstr("* Nozzle class 90 %: drift times 0.1 (Drift-reducing nozzle classes, version 1)"));
    // no strip on a drift-only run: the model's keywords stay out
    EXPECT_THAT(text.toStdString(), ::testing::Not(HasSubstr("FraRedRnf")));
}

TEST_F(MitigationWriterTest, ANozzleClassScalesEveryPrintedConcentrationOfALinearDriftOnlyRun)
{
    // linear sorption everywhere, a drift that its nozzle factors leave exact in five digits
    DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET SUBSTANCEGUID='%1' WHERE RUNID=%2").arg(QString::fromLatin1(kLinearN)).arg(kDriftRun));
    DB().ExecuteDirect(QStringLiteral("UPDATE ABSOLUTEAPPLICATIONS SET DRIFTPERC=2 WHERE APPLICATIONSSCHEMEID=1"));
    const QVector<TMitigationVariant> v = Variants(kDriftRun, {{}, {90, 75}, {}});
    ASSERT_EQ(v.size(), 2);
    Calculate(kDriftRun);
    const QVector<double> base = Concentrations(kDriftRun);
    ASSERT_GT(base.size(), 100);
    ASSERT_GT(*std::max_element(base.begin(), base.end()), 0.0);
    const struct {
        int Index;
        double Factor;
    } cases[] = {{0, 0.1}, {1, 0.25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(v[c.Index].Caption.toStdString());
        Calculate(v[c.Index].RunID);
        const QVector<double> reduced = Concentrations(v[c.Index].RunID);
        ASSERT_EQ(reduced.size(), base.size());
        for (qsizetype i = 0; i < base.size(); ++i)
            ASSERT_NEAR(reduced[i], c.Factor * base[i], 1e-6 * c.Factor * std::abs(base[i]) + 1e-300) << "value " << i;
    }
}

TEST_F(MitigationWriterTest, AStripOf20MetresTakes80PercentOfTheRunOffAnd95PercentOfTheErodedMass)
{
    WriteEntryFiles();
    const QVector<TMitigationVariant> v = Variants(kRunOffRun, {{}, {}, {20}});
    ASSERT_EQ(v.size(), 1);
    const QString text = Write(v[0].RunID, false).join(QLatin1Char('\n'));
    EXPECT_THAT(text.toStdString(), HasSubstr("    0.8         FraRedRnf (-)"));
    EXPECT_THAT(text.toStdString(), HasSubstr("    0.95        FraRedErs (-)"));
    Calculate(kRunOffRun);
    Calculate(v[0].RunID);
    const double runoff = Booked(kRunOffRun, QStringLiteral("Parent-A"), QStringLiteral("RUNOFF"));
    const double eroded = Booked(kRunOffRun, QStringLiteral("Parent-A"), QStringLiteral("EROSION"));
    ASSERT_GT(runoff, 0.0);
    ASSERT_GT(eroded, 0.0);
    EXPECT_NEAR(Booked(v[0].RunID, QStringLiteral("Parent-A"), QStringLiteral("RUNOFF")), 0.2 * runoff, 1e-8 * runoff);
    EXPECT_NEAR(Booked(v[0].RunID, QStringLiteral("Parent-A"), QStringLiteral("EROSION")), 0.05 * eroded, 1e-8 * eroded);
    // the drift is the scheme's: no buffer, no nozzle
    EXPECT_EQ(Booked(v[0].RunID, QStringLiteral("Parent-A"), QStringLiteral("SPRAY_DRIFT")),
              Booked(kRunOffRun, QStringLiteral("Parent-A"), QStringLiteral("SPRAY_DRIFT")));
}

TEST_F(MitigationWriterTest, TheReportPageNamesEachMeasureWithItsTableVersionAndSource)
{
    const QVector<TMitigationVariant> v = Variants(kRunOffRun, {{5}, {75}, {10}});
    ASSERT_EQ(v.size(), 1);
    const QString page = QString::fromUtf8(TRunReport::Page(v[0].RunID, TRunReport::Context()));
    EXPECT_THAT(page.toStdString(), HasSubstr("<h2>Mitigation</h2>"));
    for (const char* row :
         {"<tr><td>Buffer 5 m</td><td>drift deposition 0.57 % for Field crops</td><td>Basic drift values, version 2001</td><td>New basic drift values",
          "<tr><td>Nozzle class 75 %</td><td>drift times 0.25</td><td>Drift-reducing nozzle classes, version 1</td>",
          "<tr><td>Filter strip 10 m</td><td>run-off water phase reduced by 60 %, eroded substance by 85 %</td>"
          "<td>Vegetated filter strips, version 2007</td><td>Landscape and mitigation factors"})
        EXPECT_THAT(page.toStdString(), HasSubstr(row));
    // a run without mitigation has no such section
    EXPECT_THAT(QString::fromUtf8(TRunReport::Page(kRunOffRun, TRunReport::Context())).toStdString(), ::testing::Not(HasSubstr("Mitigation</h2>")));
}

struct TRefusedMitigation {
    const char* Name;
    int Run;
    const char* Columns;  // of the run's RUNMITIGATION row
    const char* Values;
    const char* Message;
};

class RefusedMitigationTest : public MitigationWriterTest, public ::testing::WithParamInterface<TRefusedMitigation> {};

TEST_P(RefusedMitigationTest, TheFileIsNotWrittenAndTheErrorSaysWhy)
{
    const TRefusedMitigation& c = GetParam();
    DB().ExecuteDirect(QStringLiteral("INSERT INTO RUNMITIGATION (RUNMITIGATIONID, RUNID, %1) VALUES (900, %2, %3)")
                           .arg(QString::fromLatin1(c.Columns))
                           .arg(c.Run)
                           .arg(QString::fromLatin1(c.Values)));
    EXPECT_THAT(ErrorOfWrite(c.Run), HasSubstr(c.Message));
    EXPECT_FALSE(QFile::exists(RunDir() + QStringLiteral("/%1.txw").arg(c.Run)));
}

INSTANTIATE_TEST_SUITE_P(
    Mitigation, RefusedMitigationTest,
    ::testing::Values(
        TRefusedMitigation{"ADistanceTheTableLacks", kDriftRun, "CROPGROUP, BUFFERWIDTH, DRIFTTABLEID", "'Field crops', 7, 1",
                           "Run 1: The drift table \"Basic drift values, version 2001\" has no value for crop group \"Field crops\" at 7 m; "
                           "it has 1, 3, 5, 10, 15, 20, 30, 40, 50 m (tab Entries, Mitigation)"},
        TRefusedMitigation{"ACropGroupTheTableLacks", kDriftRun, "CROPGROUP, BUFFERWIDTH, DRIFTTABLEID", "'Vines', 5, 1",
                           "has no values for crop group \"Vines\""},
        TRefusedMitigation{"ATableThatIsGone", kDriftRun, "NOZZLECLASS, NOZZLETABLEID", "90, 77", "The nozzle table 77 the mitigation names is not in the database"},
        TRefusedMitigation{"ATableOfAnotherKind", kDriftRun, "NOZZLECLASS, NOZZLETABLEID", "90, 1", "The nozzle table 1 the mitigation names is not in the database"},
        TRefusedMitigation{"AStripOnADriftOnlyRun", kDriftRun, "STRIPWIDTH, STRIPTABLEID", "20, 3",
                           "Run 1: a filter strip reduces run-off and erosion only, and this run's entry route is DriftOnly"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MitigationWriterTest, VariantsAreMadeAllOrNone)
{
    QVariant before;
    DB().SingleValueFetch(QStringLiteral("COUNT(*)"), QStringLiteral("RUNS"), before);
    // the second run's copy collides with a run of that name: neither run gets variants
    DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET CAPTION='R1 stream drift only B5' WHERE RUNID=6"));
    try {
        TMitigationVariants::Create(DB(), 3, {1, 3}, {{5, 10}, {}, {}});
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_THAT(e.Message().toStdString(), HasSubstr("R1 stream drift only B5"));
    }
    QVariant after, mitigations;
    DB().SingleValueFetch(QStringLiteral("COUNT(*)"), QStringLiteral("RUNS"), after);
    DB().SingleValueFetch(QStringLiteral("COUNT(*)"), QStringLiteral("RUNMITIGATION"), mitigations);
    EXPECT_EQ(after.toInt(), before.toInt());
    EXPECT_EQ(mitigations.toInt(), 0);
    // a setting no table has is refused before anything is made
    try {
        TMitigationVariants::Create(DB(), 3, {1}, {{}, {60}, {}});
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The nozzle table \"Drift-reducing nozzle classes, version 1\" has no value at 60 %; it has 50, 75, 90, 95 %"));
    }
}

}  // namespace
