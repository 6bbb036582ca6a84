#include "TRunStatus.h"

#include <gtest/gtest.h>

namespace {

// Every status with the word the database keeps or the windows show, and what the code asks of it.
struct TCase {
    TRunStatus Status;
    const char* Text;
    bool Results;
    bool OtherInputs;
    bool Calculating;
};

TEST(RunStatus, EachStatusHasOneWordAndTheWordItsStatus)
{
    const TCase cases[] = {
        {TRunStatus::None, "", false, false, false},
        {TRunStatus::Preparing, "Preparing", false, false, true},
        {TRunStatus::Prepared, "Prepared", false, false, true},
        {TRunStatus::Error, "Error", false, false, false},
        {TRunStatus::Warning, "Warning", true, false, false},
        {TRunStatus::Available, "Available", true, false, false},
        {TRunStatus::Invalid, "Invalid", false, true, false},
        {TRunStatus::Outdated, "Outdated", false, true, false},
        {TRunStatus::Checking, "checking\u2026", false, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(RunStatusText(c.Status), QString::fromUtf8(c.Text));
        EXPECT_EQ(RunStatusOf(QString::fromUtf8(c.Text)), c.Status);
        EXPECT_EQ(HasResults(c.Status), c.Results);
        EXPECT_EQ(FromOtherInputs(c.Status), c.OtherInputs);
        EXPECT_EQ(InCalculation(c.Status), c.Calculating);
    }
    // a column never written reads as no result; another program's word, or another case, is not one of ours
    EXPECT_EQ(RunStatusOf(QString()), TRunStatus::None);
    for (const char* other : {"available", "Finished", " Error"}) EXPECT_EQ(RunStatusOf(QString::fromUtf8(other)), TRunStatus::Other) << other;
}

}  // namespace
