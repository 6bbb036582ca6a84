// Summaries of the same runs held against each other, and a bundled input pointed at the bundle's files.
#include "TBundleRerun.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Water max is aWaterMax, every TWA window is marked present, and window i holds aWaterMax/(i+1);
// for a max of 10 the windows hold 10, 5, 3.33, 2.5 and so on. The sediment values copy the water
// values.
TSubstanceMaxima Substance(const char* aName, double aWaterMax)
{
    TSubstanceMaxima s;
    s.Name = QString::fromLatin1(aName);
    s.Water.HasMax = true;
    s.Water.Max = aWaterMax;
    s.Water.HasTwa.fill(true);
    for (int i = 0; i < kTwaWindowCount; ++i) s.Water.Twa[static_cast<size_t>(i)] = aWaterMax / (i + 1);
    s.Sediment = s.Water;
    return s;
}

}  // namespace

TEST(SummaryComparisonTest, SameNumbersAreIdenticalAndOthersGiveTheLargestRelativeDifferencePerQuantity)
{
    TSummaryComparison same;
    same.Add(1, {Substance("PAR", 2.5), Substance("MET1", 0)}, {Substance("PAR", 2.5), Substance("MET1", 0)});
    EXPECT_TRUE(same.Identical());

    TSummaryComparison differ;
    differ.Add(1, {Substance("PAR", 2.0)}, {Substance("PAR", 2.0)});
    TSubstanceMaxima changed = Substance("PAR", 4.0);
    changed.Water.Max = 4.4;
    differ.Add(2, {Substance("PAR", 4.0)}, {changed});
    TSubstanceMaxima changed3 = Substance("PAR", 10.0);
    changed3.Water.Max = 10.5;
    changed3.Sediment.Twa[3] = 0;
    differ.Add(3, {Substance("PAR", 10.0)}, {changed3});
    EXPECT_FALSE(differ.Identical());
    // Only quantities that differ get a key. Run 2's water max of 4.0 against 4.4 gives 0.4/4.4,
    // about 0.091. Run 3's 10 against 10.5 gives 0.5/10.5, about 0.048, so run 2's difference is
    // kept. Run 3's sediment window 3 falls from 10/4 = 2.5 to 0, a relative difference of 1.
    ASSERT_EQ(differ.Largest().keys(), (QStringList{QStringLiteral("sediment twa   7 d"), QStringLiteral("water max")}));
    EXPECT_NEAR(differ.Largest().value(QStringLiteral("water max")).Relative, 0.4 / 4.4, 1e-12);
    EXPECT_EQ(differ.Largest().value(QStringLiteral("water max")).RunID, 2);
    EXPECT_EQ(differ.Largest().value(QStringLiteral("sediment twa   7 d")).Relative, 1.0);
    EXPECT_TRUE(differ.Problems().isEmpty());
}

TEST(SummaryComparisonTest, ASubstanceOrValueInOneSummaryOnlyIsAProblemNamingIt)
{
    TSummaryComparison c;
    TSubstanceMaxima noTwa = Substance("PAR", 1.0);
    noTwa.Water.HasTwa[9] = false;
    // The first list is the bundled summary and the second the new one. PAR lacks window 9 in the
    // new summary, MET1 is only in the bundled one, and MET2 is only in the new one.
    c.Add(4, {Substance("PAR", 1.0), Substance("MET1", 1.0)}, {noTwa, Substance("MET2", 1.0)});
    EXPECT_EQ(c.Problems(), (QStringList{QStringLiteral("Run 4, PAR: water twa 100 d is in the bundled summary only"),
                                         QStringLiteral("Run 4: MET1 is in the bundled summary only"),
                                         QStringLiteral("Run 4: MET2 is in the new summary only")}));
    // Two zeros differ by nothing, while a NaN gives a NaN result.
    EXPECT_EQ(TSummaryComparison::RelativeDifference(0, 0), 0);
    EXPECT_TRUE(std::isnan(TSummaryComparison::RelativeDifference(NAN, 1)));
}

TEST(BundleRerunTest, TheInputNamesTheBundlesFilesInPlaceOfThoseItWasCalculatedWith)
{
    const QByteArray input = "/data/PELKA/D1.met     MeteoStation ! Name of file /data/PELKA/D1.met\r\n"
                             "table Soil Substances\r\n"
                             "   MACRO/winter/D1.csv \r\n"
                             "   /other/kept.csv \r\n"
                             "0.5 WidDit\r\n";
    // The relative MACRO path matches once it is resolved against the project's KAVELO folder.
    // "/other/kept.csv" has no replacement, so it stays as written.
    const QHash<QString, QString> replacements{{"/data/PELKA/D1.met", "files/1/D1.met"}, {"/projects/Example/KAVELO/MACRO/winter/D1.csv", "files/2/D1.csv"}};
    // Only the file name at the start of the line is replaced; the same path in the trailing
    // comment stays. The indentation and line ends are kept byte for byte.
    EXPECT_EQ(TBundleRerun::RedirectInput(input, QStringLiteral("/projects/Example/KAVELO"), replacements),
              QByteArray("files/1/D1.met     MeteoStation ! Name of file /data/PELKA/D1.met\r\n"
                         "table Soil Substances\r\n"
                         "   files/2/D1.csv \r\n"
                         "   /other/kept.csv \r\n"
                         "0.5 WidDit\r\n"));
}
