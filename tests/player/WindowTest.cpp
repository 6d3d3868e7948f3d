// The player window's keys and clicks that the xdotool runs do not cover,
// sent in-process: the path switch, and full screen, which needs no window
// manager this way.
#include "tile/AspectRatioContainer.h"
#include "window/PlayerWindow.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QOpenGLWidget>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "player_window_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// The window lays out a tile's widget on its bars; a bare one does here.
struct WindowWithVideo
{
    QOpenGLWidget* video = qobject_cast<QOpenGLWidget*>(createOpenGLWidget(nullptr));
    PlayerWindow window{new AspectRatioContainer(video), video};
};

// The window has no other widget to take the focus, so Tab reaches it.
TEST(WindowKeyTest, TabSwitchesThePath)
{
    application();
    WindowWithVideo made;
    PlayerWindow& window = made.window;
    QSignalSpy requested(&window, &PlayerWindow::togglePathRequested);
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_EQ(requested.count(), 1);
}

struct ToggleCase
{
    const char* name;
    std::function<void(PlayerWindow&)> toggle;
};

class FullScreenTest : public testing::TestWithParam<ToggleCase>
{
};

TEST_P(FullScreenTest, TogglesAndComesBack)
{
    application();
    WindowWithVideo made;
    PlayerWindow& window = made.window;
    ASSERT_FALSE(window.isFullScreen());
    GetParam().toggle(window);
    EXPECT_TRUE(window.isFullScreen());
    GetParam().toggle(window);
    EXPECT_FALSE(window.isFullScreen());
}

// The double-click lands on the library's widget and reaches the window through it.
const ToggleCase toggleCases[] = {
    {"KeyF", [](PlayerWindow& window) { QTest::keyClick(&window, Qt::Key_F); }},
    {"DoubleClickOnThePicture",
     [](PlayerWindow& window) { QTest::mouseDClick(window.video(), Qt::LeftButton, {}, QPoint(20, 20)); }},
};
INSTANTIATE_TEST_SUITE_P(Player, FullScreenTest, testing::ValuesIn(toggleCases),
                         [](const testing::TestParamInfo<ToggleCase>& info) { return std::string(info.param.name); });

} // namespace
