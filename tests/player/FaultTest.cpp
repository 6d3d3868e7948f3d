// Faults a review found, each run as a user meets it: the --stats line of a
// single live input that reconnected, and starting without any display.
#include "PlayerRun.h"

#include <gtest/gtest.h>


namespace {

// One live input whose sender stops after 50 pictures and comes back once
// the player says it lost the stream: its --stats line says it reconnected,
// as a wall's tile line does. The run ends after 100 pictures shown, which
// the first stretch alone cannot give.
TEST(LiveStatsTest, ASingleLiveInputCountsItsReconnects)
{
    const ProcessResult result = runPlayerWithSender(
        {QStringLiteral("URL"), QStringLiteral("--frames"), QStringLiteral("100"), QStringLiteral("--stats")},
        {{QStringLiteral("red"), 50}, {{}, 0}, {QStringLiteral("blue"), 0}});
    ASSERT_FALSE(result.crashed);
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const QString& out = result.standardOutput;
    const QString& err = result.standardError;
    EXPECT_EQ(statsValue(out, QStringLiteral("reconnects")), 1) << out.toStdString() << err.toStdString();
}

// Qt's own answer is an abort (exit 134) after three lines, one of them
// "Reinstalling the application may fix this problem".
TEST(NoDisplayTest, SaysWhatToDoInOneLineAndExitsWithOne)
{
    const ProcessResult result =
        runPlayer({QStringLiteral("--frames"), QStringLiteral("10")},
                  {QStringLiteral("DISPLAY="), QStringLiteral("WAYLAND_DISPLAY="), QStringLiteral("QT_QPA_PLATFORM=")});
    ASSERT_FALSE(result.crashed) << result.standardError.toStdString();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardError.trimmed().toStdString(),
              "openglwidget_player: no display: set DISPLAY or WAYLAND_DISPLAY, or run under xvfb-run");
}

} // namespace
