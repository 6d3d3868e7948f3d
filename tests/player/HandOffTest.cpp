// The hand-off from the decode worker to the GUI side, driven in-process: the
// one-slot mailbox's rules, and a path switch reaching the pictures that follow.
#include "playback/DecodeWorker.h"
#include "source/FfmpegSource.h"
#include "playback/FrameMailbox.h"
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <future>
#include <thread>

namespace {

TimedFrame frameAt(double seconds)
{
    TimedFrame frame;
    frame.presentationSeconds = seconds;
    return frame;
}

TEST(FrameMailboxTest, TheNewestFrameWinsAndTheReplacedOnesCount)
{
    FrameMailbox mailbox;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(mailbox.post(frameAt(i), false));
    TimedFrame taken;
    ASSERT_TRUE(mailbox.take(taken));
    EXPECT_EQ(taken.presentationSeconds, 2.0);
    EXPECT_EQ(mailbox.takeReplacedCount(), 2);
    EXPECT_EQ(mailbox.takeReplacedCount(), 0);
    EXPECT_FALSE(mailbox.take(taken));
}

TEST(FrameMailboxTest, TheEndComesAfterTheLastFrameIsTaken)
{
    FrameMailbox mailbox;
    ASSERT_TRUE(mailbox.post(frameAt(0), false));
    mailbox.endStream(QStringLiteral("broken"));
    QString error;
    EXPECT_FALSE(mailbox.hasEnded(&error));
    TimedFrame taken;
    ASSERT_TRUE(mailbox.take(taken));
    ASSERT_TRUE(mailbox.hasEnded(&error));
    EXPECT_EQ(error, QStringLiteral("broken"));
}

TEST(FrameMailboxTest, ClosingReleasesAWorkerWaitingForRoom)
{
    FrameMailbox mailbox;
    ASSERT_TRUE(mailbox.post(frameAt(0), true));
    auto waiting = std::async(std::launch::async, [&] { return mailbox.post(frameAt(1), true); });
    // Gives the poster time to block; it is refused whether it blocked first or not.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    mailbox.close();
    EXPECT_FALSE(waiting.get());
    EXPECT_FALSE(mailbox.post(frameAt(2), false));
}

// A seek lets go of what was made for the old position: the picture in the
// slot, and one the worker posts after the request but made before it.
TEST(FrameMailboxTest, ASeekLetsGoOfPicturesOfTheOldPosition)
{
    FrameMailbox mailbox;
    ASSERT_TRUE(mailbox.post(frameAt(1), false));
    mailbox.requestSeek(30.0);
    EXPECT_FALSE(mailbox.hasFrame());
    EXPECT_TRUE(mailbox.post(frameAt(2), true)); // made before the worker saw the request
    EXPECT_FALSE(mailbox.hasFrame());

    const auto request = mailbox.takeSeekRequest();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->seconds, 30.0);
    EXPECT_FALSE(mailbox.takeSeekRequest().has_value());
    TimedFrame sought = frameAt(30);
    sought.seekCount = request->seekCount;
    ASSERT_TRUE(mailbox.post(sought, true));
    TimedFrame taken;
    ASSERT_TRUE(mailbox.take(taken));
    EXPECT_EQ(taken.presentationSeconds, 30.0);
    EXPECT_EQ(mailbox.takeReplacedCount(), 0);
}

// At the end of the stream the worker waits for a seek back, which undoes the end.
TEST(FrameMailboxTest, ASeekFromTheEndPlaysOn)
{
    FrameMailbox mailbox;
    mailbox.endStream({});
    QString error;
    ASSERT_TRUE(mailbox.hasEnded(&error));
    auto waiting = std::async(std::launch::async, [&] { return mailbox.waitForSeekRequest(); });
    mailbox.requestSeek(0.0);
    EXPECT_TRUE(waiting.get());
    EXPECT_FALSE(mailbox.hasEnded(&error));

    mailbox.endStream({});
    ASSERT_TRUE(mailbox.takeSeekRequest().has_value());
    auto released = std::async(std::launch::async, [&] { return mailbox.waitForSeekRequest(); });
    mailbox.close();
    EXPECT_FALSE(released.get());
}

// Space, Y and R set the worker's choice; the pictures already converted
// (the one in the slot, the one being made) keep the old path, all later ones
// take the new one.
TEST(DecodeWorkerTest, APathSwitchReachesThePicturesThatFollow)
{
    ClipMaker maker;
    QString error;
    const QString clip = maker.make(QStringLiteral("clip.mkv"),
                                    lavfiInput(QStringLiteral("testsrc2=s=64x48:r=25"))
                                        + QStringList{QStringLiteral("-frames:v"), QStringLiteral("12"),
                                                      QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                                                      QStringLiteral("-c:v"), QStringLiteral("ffv1")},
                                    &error);
    ASSERT_FALSE(clip.isEmpty()) << error.toStdString();
    FfmpegSource source(QFile::encodeName(clip));
    ASSERT_TRUE(source.open()) << source.errorString().toStdString();
    FrameMailbox mailbox;
    PlaybackSettings settings;
    settings.path = PathChoice::Yuv420;
    DecodeWorker worker(source, mailbox, settings);
    worker.start();

    // Paced, the worker waits for each picture to be taken, so none is replaced.
    const auto next = [&](TimedFrame& frame) {
        while (!mailbox.take(frame)) {
            QString end;
            if (mailbox.hasEnded(&end))
                return false;
            std::this_thread::yield();
        }
        return true;
    };
    TimedFrame frame;
    ASSERT_TRUE(next(frame));
    EXPECT_EQ(frame.picture.path, PushPath::Yuv420);
    worker.setPathChoice(PathChoice::Rgba);
    int taken = 1;
    int afterSwitch = 0;
    while (next(frame)) {
        ++taken;
        if (++afterSwitch > 2) {
            EXPECT_EQ(frame.picture.path, PushPath::Rgba) << "picture " << taken;
        }
    }
    EXPECT_EQ(taken, 12);
    EXPECT_EQ(mailbox.takeReplacedCount(), 0);
}

} // namespace
