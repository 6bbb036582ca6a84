// Dates typed into a date field: what exists is taken, what does not is refused aloud.
#include "ScriptedDialogs.h"
#include "TDateField.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DateFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The caption opens every refusal message that the tests below expect.
        FField.SetCaption("Begin date simulation");
        // Each refusal message says the date stays 01-01-1970, so every test starts from that
        // date.
        FField.setDate(QDate(1970, 1, 1));
        FField.show();
    }
    void TearDown() override { FDialogs.Verify(); }
    // Types aKeys from aPosition on, as the user does with the cursor there, and presses Enter.
    void Type(int aPosition, const QString& aKeys)
    {
        FField.setCursorPosition(aPosition);
        QTest::keyClicks(&FField, aKeys);
        QTest::keyClick(&FField, Qt::Key_Return);
    }

    TScriptedDialogs FDialogs;
    // FScoped is declared after FDialogs, so it is built after it and destroyed before it. The
    // scripted dialogs therefore outlive the scope that installs them.
    TScopedDialogs FScoped{FDialogs};
    TDateField FField;
};

TEST_F(DateFieldTest, TypedDatesThatExistAreTakenAndOthersAreRefusedNamingTheFieldAndTheText)
{
    // Each case gives the cursor position, the keys typed there, and the date expected (invalid
    // means refused). It also gives the text the refusal message quotes.
    const struct {
        const char* name;
        int position;
        QString keys;
        QDate expected;  // invalid: refused
        QString typed;
    } cases[] = {
        {"a whole date", 0, "15031980", QDate(1980, 3, 15), ""},
        {"the separators typed too", 0, "15-03-1980", QDate(1980, 3, 15), ""},
        {"a leap day", 0, "29021976", QDate(1976, 2, 29), ""},
        {"only the year, typed inside it", 6, "1999", QDate(1999, 1, 1), ""},
        {"only the month", 3, "07", QDate(1970, 7, 1), ""},
        {"the thirty-first of February", 0, "31021975", QDate(), "31-02-1975"},
        {"a leap day of a common year", 0, "29021975", QDate(), "29-02-1975"},
        {"day zero", 0, "00011980", QDate(), "00-01-1980"},
        {"month thirteen", 3, "13", QDate(), "01-13-1970"},
    };
    for (const auto& c : cases) {
        // The date is reset before each case so an accepted date from the previous case does not
        // carry over into the next one.
        FField.setDate(QDate(1970, 1, 1));
        // The spy is made after the reset, so only the change caused by this case's typing is
        // counted.
        QSignalSpy changed(&FField, &TDateField::dateChanged);
        // The expected error has to be registered before Type presses the Enter that raises it.
        if (!c.expected.isValid())
            FDialogs.Expect("error",
                            "Begin date simulation: \"" + c.typed + "\" is not a date (day-month-year). The date stays 01-01-1970.");
        Type(c.position, c.keys);
        // For "month thirteen", "13" typed at position 3 overwrites the month of "01-01-1970" and
        // gives "01-13-1970". That is refused, so 1 January 1970 is shown again.
        const QDate shown = c.expected.isValid() ? c.expected : QDate(1970, 1, 1);
        EXPECT_EQ(FField.date(), shown) << c.name;
        EXPECT_EQ(FField.text(), shown.toString("dd-MM-yyyy")) << c.name;
        // An accepted date emits dateChanged exactly once; a refused one emits nothing.
        EXPECT_EQ(changed.size(), c.expected.isValid() ? 1 : 0) << c.name;
        EXPECT_TRUE(FDialogs.AllShown()) << c.name;
    }
}

TEST_F(DateFieldTest, AnUnfinishedDateIsRefusedLeavingTheFieldCountsAndTheUnchangedDateSaysNothing)
{
    QSignalSpy changed(&FField, &TDateField::dateChanged);
    FField.selectAll();
    // The field is emptied first, so "312" is read from scratch and is quoted back as "31-2-".
    QTest::keyClick(&FField, Qt::Key_Delete);
    FDialogs.Expect("error", "Begin date simulation: \"31-2-\" is not a date (day-month-year). The date stays 01-01-1970.");
    Type(0, "312");

    EXPECT_EQ(FField.date(), QDate(1970, 1, 1));
    // Enter on the date already shown changes nothing, so the spy still counts no change.
    Type(0, "");  // Enter on the date shown
    EXPECT_EQ(changed.size(), 0);

    // Tab to the next field takes what was typed, a popup (the calendar, a menu) does not
    FField.setCursorPosition(0);
    QTest::keyClicks(&FField, "02");
    // Losing focus to a popup, such as the calendar or a menu, must not commit the typed "02".
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(&FField, &popup);
    EXPECT_EQ(changed.size(), 0);
    // Losing focus by Tab commits the typed day, giving 02-01-1970 and one change.
    QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&FField, &tab);
    EXPECT_EQ(FField.date(), QDate(1970, 1, 2));
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(DateFieldTest, TheCalendarPicksADateAndAFieldThatCannotBeEditedOpensNone)
{
    QSignalSpy changed(&FField, &TDateField::dateChanged);
    // The action and the calendar are found by object name, so renaming either one breaks this
    // test.
    FField.findChild<QAction*>("actPickDate")->trigger();
    auto* calendar = FField.findChild<QCalendarWidget*>("calDate");
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->selectedDate(), QDate(1970, 1, 1));
    // The signal is emitted by hand to act as the user's click on 30 June 1975.
    emit calendar->clicked(QDate(1975, 6, 30));
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(FField.text(), "30-06-1975");
    EXPECT_EQ(changed.size(), 1);

    // Once the field is disabled, ShowCalendar leaves the calendar hidden.
    FField.setEnabled(false);
    FField.ShowCalendar();
    EXPECT_FALSE(calendar->isVisible());
}

}  // namespace
