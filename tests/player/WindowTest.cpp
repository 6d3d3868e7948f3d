// The player window's keys and clicks, sent in-process: what each asks for,
// and the full-screen switch, which needs no window manager this way.
#include "PlayerWindow.h"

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

struct KeyCase
{
    const char* name;
    Qt::Key key;
    void (PlayerWindow::*request)();
};

class WindowKeyTest : public testing::TestWithParam<KeyCase>
{
};

// Tab would move the focus if the window did not take it first.
TEST_P(WindowKeyTest, AsksForWhatTheKeyMeans)
{
    application();
    PlayerWindow window;
    QSignalSpy requested(&window, GetParam().request);
    QTest::keyClick(&window, GetParam().key);
    EXPECT_EQ(requested.count(), 1);
}

const KeyCase keyCases[] = {
    {"SpacePauses", Qt::Key_Space, &PlayerWindow::pauseToggleRequested},
    {"PPauses", Qt::Key_P, &PlayerWindow::pauseToggleRequested},
    {"PeriodSteps", Qt::Key_Period, &PlayerWindow::stepRequested},
    {"TabSwitchesThePath", Qt::Key_Tab, &PlayerWindow::togglePathRequested},
};
INSTANTIATE_TEST_SUITE_P(Player, WindowKeyTest, testing::ValuesIn(keyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(WindowSeekKeyTest, ArrowsSeekTenAndSixtySeconds)
{
    application();
    PlayerWindow window;
    QSignalSpy seeks(&window, &PlayerWindow::seekRequested);
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Down, Qt::Key_Up})
        QTest::keyClick(&window, key);
    ASSERT_EQ(seeks.count(), 4);
    const double expected[] = {-10.0, 10.0, -60.0, 60.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(seeks.at(i).at(0).toDouble(), expected[i]) << "seek " << i;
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
    PlayerWindow window;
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
