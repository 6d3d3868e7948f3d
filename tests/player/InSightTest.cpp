// A source out of sight decodes nothing: a file holds still where it was, a
// live stream keeps its connection and reads on, and back in sight it shows
// a whole picture from its next key frame, not the backlog.
#include "source/FfmpegSource.h"
#include "PlayerRun.h"
#include "source/ReconnectingSource.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <gtest/gtest.h>

#include <QFile>
#include <QThread>

#include <chrono>
#include <future>
#include <memory>

namespace {

using namespace std::chrono_literals;

// Long enough for a source that should hold still to have read on.
constexpr auto outOfSight = 1500ms;

std::future<bool> readLater(FrameSource& source, SourceFrame& frame)
{
    return std::async(std::launch::async, [&source, &frame] { return source.read(frame); });
}

// A 320x180 25 fps clip of `frames` pictures, opened.
std::unique_ptr<FfmpegSource> openClip(const ClipMaker& maker, int frames)
{
    QString error;
    const QString clip = maker.make(QStringLiteral("clip.mkv"),
                                    clipEncoding(QStringLiteral("testsrc2=s=320x180:r=25"), QSize(320, 180), frames,
                                                 "yuv420p", "bt601", "tv"),
                                    &error);
    if (clip.isEmpty()) {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    auto source = std::make_unique<FfmpegSource>(QFile::encodeName(clip));
    if (!source->open()) {
        ADD_FAILURE() << source->errorString().toStdString();
        return nullptr;
    }
    return source;
}

TEST(InSightTest, AFileHoldsStillOutOfSightAndGoesOnWhereItWas)
{
    ClipMaker maker;
    const std::unique_ptr<FfmpegSource> clip = openClip(maker, 50);
    ASSERT_TRUE(clip);
    FfmpegSource& source = *clip;
    SourceFrame frame;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(source.read(frame));
    const double lastSeen = frame.presentationSeconds;
    EXPECT_FALSE(frame.afterGap);

    source.setInSight(false);
    std::future<bool> next = readLater(source, frame);
    EXPECT_EQ(next.wait_for(outOfSight), std::future_status::timeout) << "read on out of sight";
    source.setInSight(true);
    ASSERT_EQ(next.wait_for(30s), std::future_status::ready);
    ASSERT_TRUE(next.get()) << source.errorString().toStdString();
    // The next picture of the file, with the clock to start again from it.
    EXPECT_NEAR(frame.presentationSeconds, lastSeen + 0.04, 0.001);
    EXPECT_TRUE(frame.afterGap);
    ASSERT_TRUE(source.read(frame));
    EXPECT_FALSE(frame.afterGap);
}

TEST(InSightTest, AWaitOutOfSightEndsWhenTheSourceIsInterrupted)
{
    ClipMaker maker;
    const std::unique_ptr<FfmpegSource> clip = openClip(maker, 10);
    ASSERT_TRUE(clip);
    FfmpegSource& source = *clip;
    SourceFrame frame;
    ASSERT_TRUE(source.read(frame));
    source.setInSight(false);
    std::future<bool> next = readLater(source, frame);
    source.interrupt();
    ASSERT_EQ(next.wait_for(5s), std::future_status::ready) << "quitting waited for the tile to come back";
    EXPECT_FALSE(next.get());
}

// A sender at 25 fps with a key frame a second. Out of sight for 3 s, the
// source reads on: back in sight, its first picture is a key frame sent
// after it came back (not one held in the socket since), decoded whole, on
// the same connection. Judged by the stream's timestamps, which the sender
// keeps in real time (or behind it, on a loaded machine), not by how long
// the picture took to come.
TEST(InSightTest, ALiveStreamReadsOnOutOfSightAndComesBackAtAKeyFrame)
{
    const int port = freeLoopbackPort();
    ASSERT_GT(port, 0);
    LiveSender sender(port, QStringLiteral("red"));
    ASSERT_TRUE(sender.started());
    ReconnectingSource source(QStringLiteral("tcp://127.0.0.1:%1").arg(port).toLatin1());
    SourceFrame frame;
    // The sender listens a moment after it starts: the first attempts are refused and retried.
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(source.read(frame)) << source.errorString().toStdString();
    const double lastSeen = frame.presentationSeconds;
    const auto seen = std::chrono::steady_clock::now();

    source.setInSight(false);
    std::future<bool> next = readLater(source, frame);
    EXPECT_EQ(next.wait_for(3s), std::future_status::timeout) << "decoded out of sight";
    source.setInSight(true);
    const double secondsAway = std::chrono::duration<double>(std::chrono::steady_clock::now() - seen).count();
    ASSERT_EQ(next.wait_for(30s), std::future_status::ready);
    ASSERT_TRUE(next.get()) << source.errorString().toStdString();

    // Within one key-frame interval of the sender (1 s) after the stream's
    // time as it came back, and a few pictures' room: the key frame after
    // that one would be 2 s on.
    EXPECT_LT(frame.presentationSeconds, lastSeen + secondsAway + 1.5) << "away for " << secondsAway << " s";
    EXPECT_EQ(frame.picture->pict_type, AV_PICTURE_TYPE_I);
    EXPECT_TRUE(frame.afterGap);
    EXPECT_GT(frame.presentationSeconds, lastSeen + 2.5);
    EXPECT_EQ(source.reconnectCount(), 0);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(source.read(frame)) << source.errorString().toStdString();
    EXPECT_EQ(source.decodeErrorCount(), 0);
    source.interrupt();
}

} // namespace
