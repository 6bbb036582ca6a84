/*
 * Tests TSubstanceChanges on project 3 of the writer fixture's database, which Sql changes
 * directly to set up each state. InvalidateChangedSubstances compares each run's stored substance
 * checksum with the substance's current checksum, and SyncCorrectionFactors aligns a run's
 * correction-factor rows with the water metabolites of its substance. Run reads a run back through
 * TCollectionGenerator, and Factors turns its correction-factor rows into "guid=factor" texts
 * sorted by row key, so they can be compared with a fixed list.
 */
#include "WriterFixture.h"

#include "TSubstanceChanges.h"

using namespace writertest;

namespace {

constexpr int kProject = 3;
// These two GUIDs are the substances the correction factors are expected to name, in this order.
const char* const kMetWatA1 = "{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2C02}";
const char* const kMetWSA3 = "{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2C04}";

class SubstanceChangesTest : public WriterTest {
public:
    static std::unique_ptr<TdcRUNS> Run(int aRunID) { return TCollectionGenerator::GenRun(aRunID, false); }
    // The run's correction factors as "guid=factor", in the order of their keys.
    static QStringList Factors(int aRunID)
    {
        auto run = Run(aRunID);
        TdcCFMETABOLITEUPSTREAMCATCHMENT* rows = run->Item(0)->CFMETABOLITEUPSTREAMCATCHMENT();
        rows->Open(omReplace);
        QList<std::pair<qint64, QString>> keyed;
        for (int i = 0; i < rows->Count(); ++i)
            keyed.append({rows->Item(i)->CFID(), rows->Item(i)->SUBSTANCEGUID() + "=" + QString::number(rows->Item(i)->CORRECTIONFACTOR())});
        // The pairs sort by CFID first, so the list follows the order of the row keys and not the
        // order in which the rows were read.
        std::sort(keyed.begin(), keyed.end());
        QStringList result;
        for (const auto& k : keyed) result << k.second;
        return result;
    }
    void Sql(const QString& aStatement) { DB().ExecuteDirect(aStatement); }
};

}  // namespace

TEST_F(SubstanceChangesTest, AChangedSubstanceTurnsAvailableResultsInvalidOnce)
{
    // An empty checksum would make the stale and current cases indistinguishable, so the test
    // stops there.
    const QString current = TKORAInterface::GetSubstanceChecksumByGUID(kParentA);
    ASSERT_FALSE(current.isEmpty());
    Sql("UPDATE PROJECTS SET EXPORTED='YES' WHERE PROJECTID=3");
    // Run 1 (stale, Available) must become Invalid, run 4 (stale, Error) keeps Error, run 5
    // (deleted substance) becomes Invalid, and run 6 (current checksum) stays Available.
    Sql("UPDATE RUNS SET SUBSTANCECHECKSUM='stale', RUNRESULTS='Available' WHERE RUNID=1");
    Sql("UPDATE RUNS SET SUBSTANCECHECKSUM='stale', RUNRESULTS='Error' WHERE RUNID=4");
    Sql("UPDATE RUNS SET SUBSTANCEGUID='{00000000-0000-0000-0000-00000000DEAD}', SUBSTANCECHECKSUM='stale', RUNRESULTS='Available' "
        "WHERE RUNID=5");
    Sql(QStringLiteral("UPDATE RUNS SET SUBSTANCECHECKSUM='%1', RUNRESULTS='Available' WHERE RUNID=6").arg(current));
    // CHANGED starts at NO, so its later value of YES shows that the invalidation marked the run
    // as changed.
    Sql("UPDATE RUNSTATUS SET CHANGED='NO' WHERE RUNID=1");

    const QStringList lines{"- project Example, Run D1 ditch drift only, Substance Parent-A",
                            "- project Example, Run R1 pond run-off, Substance is deleted"};
    // The warning joins the runs' lines with "\n\r", and the function returns the same lines.
    FDialogs.Expect("warning", "The substance of the next runs is changed; the results are invalidated:\n\r\n\r" + lines.join("\n\r"));
    EXPECT_EQ(TSubstanceChanges::InvalidateChangedSubstances(kProject), lines);
    EXPECT_TRUE(FDialogs.AllShown());

    const QMap<int, QString> expected{{1, "Invalid"}, {4, "Error"}, {5, "Invalid"}, {6, "Available"}};
    for (auto it = expected.begin(); it != expected.end(); ++it) EXPECT_EQ(Run(it.key())->Item(0)->RUNRESULTS(), it.value()) << it.key();
    // Both stale runs get the current checksum stored, the Error run included, which makes the
    // second call below find nothing to do.
    EXPECT_EQ(Run(1)->Item(0)->SUBSTANCECHECKSUM(), current);
    EXPECT_EQ(Run(4)->Item(0)->SUBSTANCECHECKSUM(), current);
    QVariant changed;
    DB().SingleValueFetch("CHANGED", "RUNSTATUS", changed, "RUNID=1");
    EXPECT_EQ(changed.toString(), "YES");

    // the checksums are stored: nothing changed since, nothing to say
    EXPECT_TRUE(TSubstanceChanges::InvalidateChangedSubstances(kProject).isEmpty());
    EXPECT_EQ(Run(1)->Item(0)->RUNRESULTS(), "Invalid");
}

TEST_F(SubstanceChangesTest, CorrectionFactorsFollowTheWaterMetabolitesOfUnlockedRuns)
{
    const QString a1 = QString::fromLatin1(kMetWatA1), a3 = QString::fromLatin1(kMetWSA3);
    // run 1 has a factor per water metabolite of its substance: kept
    EXPECT_FALSE(TSubstanceChanges::SyncCorrectionFactors(*Run(1)->Item(0)));
    // Run 1 already has one factor per water metabolite, so nothing changes and its factors 1 and
    // 0.5 stay.
    EXPECT_EQ(Factors(1), (QStringList{a1 + "=1", a3 + "=0.5"}));
    // run 3 lacks one: rebuilt with factor 0 in the plug-in's order
    EXPECT_TRUE(TSubstanceChanges::SyncCorrectionFactors(*Run(3)->Item(0)));
    // Run 3 lacks a factor, so its rows are rebuilt, each with factor 0, in the order of a1 and
    // then a3.
    EXPECT_EQ(Factors(3), (QStringList{a1 + "=0", a3 + "=0"}));
    // as many rows, but one names no water metabolite
    Sql(QStringLiteral("UPDATE CFMETABOLITEUPSTREAMCATCHMENT SET SUBSTANCEGUID='%1' WHERE RUNID=1 AND SUBSTANCEGUID='%2'").arg(kMetSoilD1, a3));
    EXPECT_TRUE(TSubstanceChanges::SyncCorrectionFactors(*Run(1)->Item(0)));
    EXPECT_EQ(Factors(1), (QStringList{a1 + "=0", a3 + "=0"}));
    // a locked run keeps what it has
    Sql("UPDATE RUNS SET LOCKED='YES' WHERE RUNID=6");
    // A locked run is left untouched and reported unchanged even though it has no factor rows at
    // all.
    EXPECT_FALSE(TSubstanceChanges::SyncCorrectionFactors(*Run(6)->Item(0)));
    EXPECT_TRUE(Factors(6).isEmpty());
}
