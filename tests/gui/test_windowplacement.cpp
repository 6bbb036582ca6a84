// Windows stay on the screen and come back where the user left them.
#include "ScriptedDialogs.h"
#include "TRegistryKey.h"
#include "TWindowPlacement.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two screens side by side, the left one primary. For {1200,500,800,600} the left screen overlaps
// 400 by 500 and the right one 400 by 524, so the window goes onto the right one at x 1600 and y
// 1024 - 600 = 424; off every screen it lands at 400,200, centred on the primary.
TEST(WindowPlacement, AWindowIsShrunkAndMovedOntoTheScreenItOverlapsMostOrOntoThePrimaryOne)
{
    const QRect left(0, 0, 1600, 1000);
    const QRect right(1600, 0, 1280, 1024);
    const struct {
        const char* name;
        QRect wanted;
        QRect expected;
    } cases[] = {
        {"fits as it is", {100, 80, 800, 600}, {100, 80, 800, 600}},
        {"on the second screen", {1700, 100, 800, 600}, {1700, 100, 800, 600}},
        {"larger than its screen", {20, 30, 2000, 1200}, {0, 0, 1600, 1000}},
        {"over the right edge", {1000, 500, 800, 600}, {800, 400, 800, 600}},
        {"more on the second screen than the first", {1200, 500, 800, 600}, {1600, 424, 800, 600}},
        {"mostly on the second screen", {1500, 100, 800, 600}, {1600, 100, 800, 600}},
        {"on a screen that is gone", {4000, 2000, 800, 600}, {400, 200, 800, 600}},
        {"above every screen", {100, -900, 800, 600}, {400, 200, 800, 600}},
    };
    // For "over the right edge" most of the window is on the left screen, so it is pushed back to
    // x 1600 - 800 = 800 and y 1000 - 600 = 400.
    for (const auto& c : cases) EXPECT_EQ(TWindowPlacement::Fitted(c.wanted, {left, right}, left), c.expected) << c.name;

    // a title bar of 30 and borders of 4: the frame stays on the screen, not only the window's inside
    const QMargins frame(4, 30, 4, 4);
    EXPECT_EQ(TWindowPlacement::Fitted({0, 0, 800, 600}, {left, right}, left, frame), QRect(4, 30, 800, 600));
    // With the frame the room is 1600 - 8 by 1000 - 34, so 2000 by 1200 becomes 1592 by 966 at
    // 4,30.
    EXPECT_EQ(TWindowPlacement::Fitted({20, 10, 2000, 1200}, {left, right}, left, frame), QRect(4, 30, 1592, 966));
}

TEST(WindowPlacement, APlaceIsKeptPerScreenScale)
{
    // Scale 1 keeps the plain name; any other scale is appended after "@", as 1.5 shows.
    EXPECT_EQ(TWindowPlacement::ValueName("Geometry", 1.0), "Geometry");
    EXPECT_EQ(TWindowPlacement::ValueName("Geometry", 2.0), "Geometry@2");
    EXPECT_EQ(TWindowPlacement::ValueName("Maximized", 1.5), "Maximized@1.5");
}

// A window of this test, looked after as every window of the program is.
std::unique_ptr<QDialog> Window(const QSize& aMinimum = {})
{
    // Each window is attached under the same name, Probe, so one window's stored place is read by
    // the next; the content's minimum size lets a test ask for more room than the screen has.
    auto window = std::make_unique<QDialog>();
    auto* layout = new QVBoxLayout(window.get());
    auto* content = new QWidget(window.get());
    content->setMinimumSize(aMinimum);
    layout->addWidget(content);
    layout->addWidget(new QPushButton(QStringLiteral("Close"), window.get()));
    TWindowPlacement::Attach(window.get(), QStringLiteral("Probe"));
    return window;
}

class WindowPlacementTest : public ::testing::Test {
protected:
    QRect Screen() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    TSettingsSandbox FSandbox;
};

TEST_F(WindowPlacementTest, AWindowComesBackWithTheSizeAndPlaceItWasLeftWith)
{
    const QRect left(Screen().x() + 30, Screen().y() + 40, 320, 240);
    {
        auto window = Window();
        window->show();
        window->setGeometry(left);
        // Hiding the window stores its place for the next Probe window.
        window->hide();
    }
    auto again = Window();
    again->show();
    EXPECT_EQ(again->geometry(), left);
    again->showMaximized();
    again->hide();

    auto maximised = Window();
    maximised->show();
    EXPECT_TRUE(maximised->isMaximized());
    maximised->showNormal();
    // Restored from maximised, the window gets the place it had before maximising.
    EXPECT_EQ(maximised->geometry(), left) << "its size before it was maximised";
}

TEST_F(WindowPlacementTest, APlaceLeftAtAnotherScaleIsNotTaken)
{
    const QString key = TWindowPlacement::WindowsKey + QStringLiteral("\\Probe");
    // left at 200 %: half the logical size it would have here
    TRegistryKey(TRegistryRoot::CurrentUser, key).WriteString(QStringLiteral("Geometry@2"), QStringLiteral("10,20,200,150"));
    auto window = Window();
    window->resize(500, 400);
    window->show();
    // The window keeps its own size, so the scale-2 value was not taken; the plain Geometry name
    // read below shows this test runs at scale 1.
    EXPECT_EQ(window->size(), QSize(500, 400));
    window->hide();
    // its place at this scale is kept beside the other one
    TRegistryKey stored(TRegistryRoot::CurrentUser, key);
    EXPECT_EQ(stored.ReadString(QStringLiteral("Geometry@2")), "10,20,200,150");
    // The place at this scale is written under the plain name as text ending in width and height,
    // beside the untouched Geometry@2 value.
    EXPECT_TRUE(stored.ReadString(QStringLiteral("Geometry")).endsWith(",500,400"));
}

TEST_F(WindowPlacementTest, APlaceOffEveryScreenAndASizeAboveTheScreenAreBroughtOntoIt)
{
    {
        auto window = Window();
        window->show();
        // A place 2000 beyond the primary screen's right and bottom edges.
        window->setGeometry(Screen().right() + 2000, Screen().bottom() + 2000, 300, 200);
        window->hide();
    }
    auto again = Window(Screen().size() + QSize(400, 300));  // controls that need more than the screen
    again->show();
    // The window is brought back within the primary screen's available area, and its minimum size
    // is cut to the screen's even though its content asks for more.
    EXPECT_TRUE(Screen().contains(again->geometry())) << again->geometry().x() << "," << again->geometry().y();
    EXPECT_LE(again->minimumWidth(), Screen().width());
    EXPECT_LE(again->minimumHeight(), Screen().height());
}

}  // namespace
