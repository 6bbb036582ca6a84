// The day and month of an annual date: only days the month has, and a stored
// 29 February that survives although the base year has none.
#include "TDayMonthSelector.h"

#include "CaseName.h"
#include "NullValues.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The user's pick of an entry in the drop-down list.
void Pick(QComboBox* aCombo, const QString& aText)
{
    // findText matches the whole entry text by default, so "Feb" finds only the February entry.
    const int index = aCombo->findText(aText);
    // An ASSERT inside a void helper returns from Pick only; the calling test goes on.
    ASSERT_GE(index, 0) << aText.toStdString();
    aCombo->setCurrentIndex(index);
    // Qt emits activated only for user interaction, not for setCurrentIndex, so it is emitted here
    // by hand. The selector reacts to this signal as it would to a real pick.
    emit aCombo->activated(index);
}

QDate Shown(const TDayMonthSelector& aSelector)
{
    return DateTimeToQDate(aSelector.dayMonthDate());
}

TDateTime Date(int aYear, int aMonth, int aDay)
{
    return EncodeDate(aYear, aMonth, aDay);
}

class DayMonthSelector : public ::testing::Test {
protected:
    // 2001 is a common year, so February offers 28 days in every test.
    void SetUp() override { FSelector.init(2001); }
    TDayMonthSelector FSelector;
    // The spy exists before init runs in SetUp. The counts the tests expect, one per pick,
    // therefore show that neither init nor setDayMonthDate emits OnChange.
    QSignalSpy FChanges{&FSelector, &TDayMonthSelector::OnChange};
};

TEST_F(DayMonthSelector, StartsOnTheFirstOfJanuaryOfTheBaseYear)
{
    EXPECT_EQ(FSelector.cmbMonth->count(), 12);
    EXPECT_EQ(FSelector.cmbMonth->itemText(3).toStdString(), "Apr");
    EXPECT_EQ(FSelector.cmbMonth->maxVisibleItems(), 12);
    EXPECT_EQ(FSelector.cmbDay->count(), 31);
    EXPECT_EQ(Shown(FSelector), QDate(2001, 1, 1));
    EXPECT_EQ(FSelector.lblSeparator->text().toStdString(), "/");
}

// One case is a starting day and month in 2001, the month picked, the length of the day list
// afterwards and the resulting date.
struct TMonthPick {
    int FromMonth;
    int FromDay;
    const char* Pick;
    int Days;  // in the day list afterwards
    QDate Result;
};

class DayMonthSelectorPick : public DayMonthSelector, public ::testing::WithParamInterface<TMonthPick> {};

TEST_P(DayMonthSelectorPick, KeepsTheDayOrTheMonthsLastDay)
{
    const TMonthPick& c = GetParam();
    // For example, 31 March with April picked gives a 30-day list, and the day drops to 30, giving
    // 30 April 2001.
    FSelector.setDayMonthDate(Date(2001, c.FromMonth, c.FromDay));
    Pick(FSelector.cmbMonth, QString::fromLatin1(c.Pick));
    EXPECT_EQ(FSelector.cmbDay->count(), c.Days);
    EXPECT_EQ(Shown(FSelector), c.Result);
    EXPECT_EQ(FChanges.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DayMonthSelectorPick,
    ::testing::Values(TMonthPick{3, 31, "Apr", 30, QDate(2001, 4, 30)}, TMonthPick{3, 31, "Feb", 28, QDate(2001, 2, 28)},
                      TMonthPick{1, 15, "Feb", 28, QDate(2001, 2, 15)}, TMonthPick{2, 28, "Dec", 31, QDate(2001, 12, 28)},
                      TMonthPick{4, 30, "May", 31, QDate(2001, 5, 30)}),
    [](const ::testing::TestParamInfo<TMonthPick>& aInfo) {
        // CaseName combines the case index and a text such as "from 31 3 to Apr" into the test's
        // name.
        return CaseName(
            aInfo.index,
            QStringLiteral("from %1 %2 to %3").arg(aInfo.param.FromDay).arg(aInfo.param.FromMonth).arg(QLatin1String(aInfo.param.Pick)));
    });

TEST_F(DayMonthSelector, RefusesThirtyOneApril)
{
    Pick(FSelector.cmbMonth, "Apr");
    // A result of -1 means no "31" entry exists for April.
    EXPECT_EQ(FSelector.cmbDay->findText("31"), -1);
    EXPECT_EQ(FSelector.cmbDay->itemText(FSelector.cmbDay->count() - 1).toStdString(), "30");
    Pick(FSelector.cmbDay, "30");
    EXPECT_EQ(Shown(FSelector), QDate(2001, 4, 30));
    // One change for the month pick and one for the day pick.
    EXPECT_EQ(FChanges.count(), 2);
}

TEST_F(DayMonthSelector, ShowingADateDropsItsYearAndTimeAndSaysNothing)
{
    // The added 0.75 is a fraction of a day, a time in the evening, and it must be dropped just
    // like the year 1998.
    FSelector.setDayMonthDate(Date(1998, 5, 15) + 0.75);
    EXPECT_EQ(FSelector.cmbMonth->currentText().toStdString(), "May");
    EXPECT_EQ(FSelector.cmbDay->currentText().toStdString(), "15");
    // The year shown is always the base year 2001, whatever year was given.
    EXPECT_EQ(Shown(FSelector), QDate(2001, 5, 15));
    // the day list follows the shown month: after a pick of February, 31 March shows 31 again
    Pick(FSelector.cmbMonth, "Feb");
    // The list held 28 days after the February pick, so it must be rebuilt for March before 31 can
    // be selected.
    FSelector.setDayMonthDate(Date(1975, 3, 31));
    EXPECT_EQ(FSelector.cmbDay->currentText().toStdString(), "31");
    // Only the February pick counts; setDayMonthDate adds no change.
    EXPECT_EQ(FChanges.count(), 1);
}

TEST_F(DayMonthSelector, AStored29FebruaryIsShownAndKeptWhileItStaysSelected)
{
    const TDateTime leapDay = Date(2000, 2, 29);
    // 2000 is a leap year, so this 29 February exists even though 2001 has none.
    FSelector.setDayMonthDate(leapDay);
    EXPECT_EQ(FSelector.cmbMonth->currentText().toStdString(), "Feb");
    EXPECT_EQ(FSelector.cmbDay->currentText().toStdString(), "29");
    // The stored value comes back whole, with its year 2000, not converted to the base year.
    EXPECT_EQ(FSelector.dayMonthDate(), leapDay);
    // February picked again, and another day and back, keep it
    Pick(FSelector.cmbMonth, "Feb");
    EXPECT_EQ(FSelector.dayMonthDate(), leapDay);
    Pick(FSelector.cmbDay, "28");
    EXPECT_EQ(Shown(FSelector), QDate(2001, 2, 28));
    Pick(FSelector.cmbDay, "29");
    EXPECT_EQ(FSelector.dayMonthDate(), leapDay);
    // another month gives it up: February has 28 days in the base year again
    Pick(FSelector.cmbMonth, "Mar");
    // March has 29 days in 2001, so the day is kept and the leap-year date is dropped.
    EXPECT_EQ(Shown(FSelector), QDate(2001, 3, 29));
    Pick(FSelector.cmbMonth, "Feb");
    // Once the leap day has been given up, February offers only 28 days again, and day 29 drops to
    // 28.
    EXPECT_EQ(FSelector.cmbDay->count(), 28);
    EXPECT_EQ(Shown(FSelector), QDate(2001, 2, 28));
}

TEST_F(DayMonthSelector, ANullDateSelectsNothingAndAnswersTheNoDateMarker)
{
    FSelector.setDayMonthDate(NullDouble);
    EXPECT_FALSE(FSelector.HasDate());
    // With no date selected, the answer converts to 1 January 1900 here.
    EXPECT_EQ(Shown(FSelector), QDate(1900, 1, 1));
    FSelector.setDayMonthDate(Date(2001, 7, 4));
    EXPECT_TRUE(FSelector.HasDate());
    EXPECT_EQ(Shown(FSelector), QDate(2001, 7, 4));
}

}  // namespace
