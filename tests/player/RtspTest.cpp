// An RTSP camera (GStreamer's RTSP server) that accepts RTP over TCP only,
// as one behind NAT or a firewall does: --rtsp-transport tcp plays it, also
// after the camera went away and came back; over UDP alone it never plays.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <memory>

namespace {

QString makeClip(const ClipMaker& maker, QString* error)
{
    return maker.make(QStringLiteral("beside.mkv"),
                      lavfiInput(QStringLiteral("testsrc2=s=320x180:r=25"))
                          + QStringList{QStringLiteral("-frames:v"), QStringLiteral("50"), QStringLiteral("-pix_fmt"),
                                        QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264")},
                      error);
}

TEST(RtspTest, ACameraOverTcpPlaysReconnectsAndPlaysAgain)
{
    ClipMaker maker;
    QString error;
    const QString clip = makeClip(maker, &error);
    ASSERT_FALSE(clip.isEmpty()) << error.toStdString();
    const int port = freeLoopbackPort();
    ASSERT_GT(port, 0);
    auto camera = std::make_unique<RtspCamera>(port, true);
    ASSERT_FALSE(camera->url().isEmpty()) << camera->error().toStdString();
    const QString url = camera->url();

    // The run ends once each tile has shown this many pictures: the camera's
    // tile only after it played again, as its first stretch is shorter.
    const int framesToShow = 150;
    QProcess player;
    player.start(QStringLiteral(PLAYER_EXECUTABLE),
                 {url, clip, QStringLiteral("--rtsp-transport"), QStringLiteral("tcp"), QStringLiteral("--loop"),
                  QStringLiteral("--frames"), QString::number(framesToShow), QStringLiteral("--stats")});
    ASSERT_TRUE(player.waitForStarted());
    // Deadlines for a machine under heavy load; each wait ends as soon as its condition holds.
    constexpr int stepTimeoutMilliseconds = 30000;
    const int firstStretch = 50;
    ASSERT_TRUE(camera->waitForPicturesSent(firstStretch, stepTimeoutMilliseconds)) << "the player never played";
    camera.reset();
    QString err;
    ASSERT_TRUE(waitForStandardError(player, QStringLiteral("reconnecting"), stepTimeoutMilliseconds, err))
        << "the loss went unnoticed: " << err.toStdString();
    camera = std::make_unique<RtspCamera>(port, true);
    ASSERT_FALSE(camera->url().isEmpty()) << camera->error().toStdString();
    const ProcessResult result = waitForEnd(player, 90000);
    const QString& out = result.standardOutput;
    err += result.standardError;
    ASSERT_FALSE(result.crashed) << err.toStdString();
    ASSERT_EQ(result.exitCode, 0) << err.toStdString();

    EXPECT_TRUE(err.contains(QStringLiteral("reconnecting"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("playing again"))) << err.toStdString();
    const QString live = tileStatsLine(out, 1);
    EXPECT_EQ(statsValue(live, QStringLiteral("reconnects")), 1) << live.toStdString();
    // A first stretch of 50 pictures, then pictures from the camera come back:
    // more came (shown, or replaced by newer ones on a busy machine) than the
    // first stretch alone could give.
    EXPECT_GT(picturesThrough(live), 100)
        << live.toStdString();
    EXPECT_GT(statsValue(live, QStringLiteral("frames")), 25) << live.toStdString();
    EXPECT_TRUE(live.contains(QStringLiteral("size=640x360"))) << live.toStdString();
}

TEST(RtspTest, ACameraOverTcpOnlyDoesNotPlayOverUdp)
{
    const int port = freeLoopbackPort();
    ASSERT_GT(port, 0);
    const RtspCamera camera(port, true);
    ASSERT_FALSE(camera.url().isEmpty()) << camera.error().toStdString();
    ClipMaker maker;
    QString error;
    const QString clip = makeClip(maker, &error);
    ASSERT_FALSE(clip.isEmpty()) << error.toStdString();
    const ProcessResult result = runPlayer({camera.url(), clip, QStringLiteral("--rtsp-transport"),
                                            QStringLiteral("udp"), QStringLiteral("--loop"),
                                            QStringLiteral("--quit-after"), QStringLiteral("3"),
                                            QStringLiteral("--stats")});
    ASSERT_FALSE(result.crashed);
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_EQ(statsValue(tileStatsLine(result.standardOutput, 1), QStringLiteral("frames")), 0)
        << result.standardOutput.toStdString();
    EXPECT_TRUE(result.standardError.contains(QStringLiteral("Unsupported transport")))
        << result.standardError.toStdString();
    // The clip beside it plays all the same.
    EXPECT_GT(statsValue(tileStatsLine(result.standardOutput, 2), QStringLiteral("frames")), 0)
        << result.standardOutput.toStdString();
}

} // namespace
