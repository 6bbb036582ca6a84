// A wheel turned to scroll a form changes no value it passes over.
#include "TWheelGuard.h"
#include "WheelSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A window whose form is taller than its scroll area: the control at the top, a field to leave the focus in.
struct TForm {
    // A 300 by 200 dialog whose scrolled form needs 2000 in height, so the scroll bar can move;
    // the control sits on top and the focus is left in Other, so the control starts without it.
    TForm(QWidget* aControl)
    {
        Window.resize(300, 200);
        auto* layout = new QVBoxLayout(&Window);
        Area = new QScrollArea;
        layout->addWidget(Area);
        auto* form = new QWidget;
        form->setMinimumHeight(2000);
        auto* column = new QVBoxLayout(form);
        column->addWidget(aControl);
        Other = new QLineEdit;
        column->addWidget(Other);
        column->addStretch();
        Area->setWidget(form);
        Area->setWidgetResizable(true);
        // Guard runs once every control is in the window, since controls added later need another
        // call.
        TWheelGuard::Guard(&Window);
        Window.show();
        // The window is made active so that setFocus takes effect.
        QApplication::setActiveWindow(&Window);
        Other->setFocus();
    }
    QDialog Window;
    QScrollArea* Area;
    QLineEdit* Other;
};

TEST(WheelGuard, AControlTakesTheWheelOnlyWithTheFocusAndWithoutItTheFormScrolls)
{
    const struct {
        const char* Name;
        std::function<QWidget*()> Make;
        std::function<QString(QWidget*)> Value;
    } cases[] = {
        {"combo box",
         [] {
             auto* combo = new QComboBox;
             combo->addItems({"Parent-A", "MetKoc-C1", "MetSoil-A4"});
             // Index 1 lies between two items, and the spin values lie inside their default
             // ranges, so one wheel step with focus changes the text whichever way it goes.
             combo->setCurrentIndex(1);
             return combo;
         },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }},
        {"spin box",
         [] {
             auto* spin = new QSpinBox;
             spin->setValue(5);
             return spin;
         },
         [](QWidget* w) { return static_cast<QSpinBox*>(w)->text(); }},
        {"number box",
         [] {
             auto* spin = new QDoubleSpinBox;
             spin->setValue(2.5);
             return spin;
         },
         [](QWidget* w) { return static_cast<QDoubleSpinBox*>(w)->text(); }},
        {"date field",
         [] {
             auto* date = new QDateEdit(QDate(1975, 4, 16));
             // With the day section current, the wheel steps the day.
             date->setCurrentSection(QDateTimeEdit::DaySection);
             return date;
         },
         [](QWidget* w) { return static_cast<QDateEdit*>(w)->text(); }},
    };
    for (const auto& c : cases) {
        QWidget* control = c.Make();
        TForm form(control);
        QScrollBar* bar = form.Area->verticalScrollBar();
        // Without a positive maximum the scroll check below could show nothing.
        ASSERT_GT(bar->maximum(), 0) << c.Name;
        ASSERT_TRUE(form.Other->hasFocus()) << c.Name;
        const QString before = c.Value(control);

        TurnWheel(control, -1);
        EXPECT_EQ(c.Value(control), before) << c.Name;
        EXPECT_GT(bar->value(), 0) << c.Name << ": the form scrolls instead";
        EXPECT_TRUE(form.Other->hasFocus()) << c.Name << ": the wheel gives no focus";
        // The guard leaves the control with StrongFocus, so the wheel gives it no focus.
        EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus) << c.Name;

        // clicked or tabbed into, it takes the wheel
        control->setFocus();
        ASSERT_TRUE(control->hasFocus()) << c.Name;
        // The bar's place is kept so the focused turn can be shown to leave it.
        const int scrolled = bar->value();
        TurnWheel(control, -1);
        EXPECT_NE(c.Value(control), before) << c.Name;
        EXPECT_EQ(bar->value(), scrolled) << c.Name;
    }
}

// Calling Guard again takes in the combo added since the first call and still makes a single
// TWheelGuard child.
TEST(WheelGuard, GuardingAgainTakesInControlsAddedSinceAndFiltersEachOnce)
{
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QComboBox;
    first->addItems({"a", "b", "c"});
    layout->addWidget(first);
    TWheelGuard::Guard(&window);
    auto* later = new QComboBox;
    later->addItems({"a", "b", "c"});
    layout->addWidget(later);
    TWheelGuard::Guard(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(window.findChildren<TWheelGuard*>().size(), 1);

    TurnWheel(later, -1);
    // later has no focus, so it keeps index 0.
    EXPECT_EQ(later->currentIndex(), 0);
    // one filter: one step is one item
    first->setFocus();
    TurnWheel(first, -1);
    EXPECT_EQ(first->currentIndex(), 1);
}

}  // namespace
