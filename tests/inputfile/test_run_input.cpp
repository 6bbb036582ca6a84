#include "WriterFixture.h"

#include "DelphiFormat.h"
#include "TRunInputFormatter.h"
#include "TRunInputGather.h"

using namespace writertest;

namespace {

std::string ErrorOfLines(const TRunInput& aInput)
{
    try {
        TRunInputFormatter::Lines(aInput);
    } catch (const Exception& e) {
        return e.Message().toStdString();
    }
    return "no error";
}

}  // namespace

// The file follows from the gathered value alone: with the database, the settings and the
// plug-in gone, the value still makes every line, and an edit of the value is an edit of its lines.
TEST_F(WriterTest, TheLinesFollowFromTheGatheredValueAlone)
{
    WriteEntryFiles();
    QList<TRunInput> inputs;
    QList<QStringList> written;
    {
        TRunInputGather gather;
        for (const int run : {1, 3, 4, 5}) {
            inputs << gather.Gather(run);
            written << Write(run, false);
        }
    }
    FLifetime.reset();
    ASSERT_FALSE(TDACDatabaseConnection::Created());
    for (int i = 0; i < inputs.size(); ++i) EXPECT_EQ(TRunInputFormatter::Lines(inputs[i]).Lines, written[i]) << "run " << inputs[i].RunID;

    TRunInput in = inputs[3];
    in.Location.FCAPTION = QStringLiteral("R9");
    EXPECT_TRUE(TRunInputFormatter::Lines(in).Lines.contains(
        QStringLiteral("R9                        Location          ! Name of the location [1|25 characters]")));
    in.Run.FTIMSTPWAT = NullDouble;
    EXPECT_EQ(ErrorOfLines(in).rfind("The input file of run 5 cannot be written: ", 0), 0u) << ErrorOfLines(in);
    in = inputs[3];
    in.TimeStep.Found = false;
    EXPECT_NE(ErrorOfLines(in).find(Format("TdcTIMSTP: no row with OPTTIMSTP=%d", {in.Run.OPTTIMSTP()}).toStdString()), std::string::npos)
        << ErrorOfLines(in);
    // a reference row that no line of this run needs may be unknown
    in = inputs[3];
    ASSERT_FALSE(in.Run.OPTTHICKNESSSEDIMENTOUTPUT2());
    in.TargetLayer.Found = false;
    EXPECT_EQ(TRunInputFormatter::Lines(in).Lines, written[3]);
    StartAgain();
}
