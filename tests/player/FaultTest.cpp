// Faults a review found, each run as a user meets it: pausing a live input,
// the --stats line of a single live input that reconnected, and starting
// without any display.
#include "PlayerRun.h"

#include <gtest/gtest.h>


namespace {

QStringList key(const QString& name)
{
    return {QStringLiteral("key"), QStringLiteral("--window"), QStringLiteral("WINDOW"), name};
}

// A live stream paused for 2 s: the pictures it sends meanwhile replace each
// other unseen, which is what pausing means, not 50 dropped frames.
TEST(LivePauseTest, PausingALiveInputCountsNoDrops)
{
    const int port = freeLoopbackPort();
    ASSERT_GT(port, 0);
    LiveSender sender(port, QStringLiteral("red"));
    ASSERT_TRUE(sender.started());
    const QStringList title{QStringLiteral("getwindowname"), QStringLiteral("WINDOW")};
    const InteractiveRun run =
        runPlayerWith({QStringLiteral("tcp://127.0.0.1:%1").arg(port), QStringLiteral("--quit-after"),
                       QStringLiteral("6"), QStringLiteral("--stats")},
                      {{2000, key(QStringLiteral("space"))}, {300, title}, {1700, key(QStringLiteral("space"))}});
    ASSERT_FALSE(run.result.crashed) << run.result.standardError.toStdString();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.standardError.toStdString();
    const QString& stats = run.result.standardOutput;
    EXPECT_GT(statsValue(stats, QStringLiteral("frames")), 40) << stats.toStdString();
    // About 50 pictures arrive while paused; a loaded machine may drop a few late ones besides.
    EXPECT_LE(statsValue(stats, QStringLiteral("dropped")), 10) << stats.toStdString();
    ASSERT_EQ(run.actionOutputs.size(), 3);
    EXPECT_TRUE(run.actionOutputs[1].contains(QLatin1String("paused"))) << run.actionOutputs[1].toStdString();
}

// One live input whose sender stops for 2 s and comes back: its --stats line
// says it reconnected, as a wall's tile line does.
TEST(LiveStatsTest, ASingleLiveInputCountsItsReconnects)
{
    const ProcessResult result = runPlayerWithSender(
        {QStringLiteral("URL"), QStringLiteral("--quit-after"), QStringLiteral("8"), QStringLiteral("--stats")},
        {{QStringLiteral("red"), 3000}, {{}, 2000}, {QStringLiteral("blue"), 0}});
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
