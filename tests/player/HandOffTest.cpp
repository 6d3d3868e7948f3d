// The hand-off from the decode worker to the GUI side, driven in-process: the
// mailbox's rules (a live source's bounded delay among them), when a live
// source's delay shrinks, and a path switch reaching the pictures that follow.
#include "playback/DecodeWorker.h"
#include "source/FfmpegSource.h"
#include "playback/FrameMailbox.h"
#include "playback/FramePacer.h"
#include "playback/LiveDelay.h"
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <vector>

namespace {

TimedFrame frameAt(double seconds)
{
    TimedFrame frame;
    frame.presentationSeconds = seconds;
    return frame;
}

// A run of pictures a live source posts without waiting, one frame apart.
struct LiveRun
{
    double firstSeconds;
    int pictures;
    bool restartsClock; // its first picture starts a timeline of its own (a reconnect)
};

struct LiveBacklog
{
    const char* name;
    std::vector<LiveRun> runs;
    double expectedWaitingSeconds; // the play time from the oldest picture kept to the newest
};

void PrintTo(const LiveBacklog& backlog, std::ostream* out)
{
    *out << backlog.name;
}

class LiveBacklogTest : public testing::TestWithParam<LiveBacklog>
{
};

// Nothing takes the pictures meanwhile, as when the GUI side falls far behind
// or a burst comes in: they all wait, in order, until the oldest is more than
// the bound behind the newest; then the oldest go, and count as dropped.
TEST_P(LiveBacklogTest, TheOldestGoOnlyBeyondTheBound)
{
    constexpr double frameSeconds = 0.04;
    FrameMailbox mailbox;
    int posted = 0;
    for (const LiveRun& run : GetParam().runs) {
        for (int i = 0; i < run.pictures; ++i) {
            TimedFrame frame = frameAt(run.firstSeconds + i * frameSeconds);
            frame.durationSeconds = frameSeconds;
            frame.restartsClock = run.restartsClock && i == 0;
            ASSERT_TRUE(mailbox.post(frame, false));
            ++posted;
        }
    }
    std::vector<TimedFrame> taken;
    for (TimedFrame frame; mailbox.take(frame);)
        taken.push_back(frame);
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(mailbox.takeDroppedCount(), posted - int(taken.size()));
    EXPECT_EQ(mailbox.takeDroppedCount(), 0);
    // The newest is always kept, and the play time from the oldest kept to it is as expected.
    const LiveRun& last = GetParam().runs.back();
    EXPECT_DOUBLE_EQ(taken.back().presentationSeconds, last.firstSeconds + (last.pictures - 1) * frameSeconds);
    double waiting = 0.0;
    for (size_t i = 1; i < taken.size(); ++i)
        waiting += FramePacer::secondsBetween(taken[i - 1].presentationSeconds, frameSeconds,
                                              taken[i].presentationSeconds, taken[i].restartsClock);
    // Within a frame below: where the bound falls on a picture, rounding decides whether it stays.
    EXPECT_GT(waiting, GetParam().expectedWaitingSeconds - frameSeconds - 1e-9) << taken.size() << " kept";
    EXPECT_LE(waiting, GetParam().expectedWaitingSeconds + 1e-9) << taken.size() << " kept";
}

constexpr double bound = FrameMailbox::liveDelayBoundSeconds;

INSTANTIATE_TEST_SUITE_P(
    FrameMailbox, LiveBacklogTest,
    testing::Values(
        // A 1 s burst, as an HLS segment comes: all of it plays.
        LiveBacklog{"ABurstWithinTheBound", {{0.0, 25, false}}, 0.96},
        // Ten seconds behind: only the last ones, the bound's worth, are kept.
        LiveBacklog{"FarBehind", {{0.0, 250, false}}, bound},
        // A reconnect starts again from 0: the pictures before it are one frame of play
        // time behind those after it, not 100 s ahead of them.
        LiveBacklog{"AcrossARestartWithinTheBound", {{100.0, 25, false}, {0.0, 25, true}}, 1.96},
        LiveBacklog{"AcrossARestartFarBehind", {{100.0, 100, false}, {0.0, 100, true}}, bound},
        // A jump forward in the timestamps (a splice) is one frame, not a gap to wait through.
        LiveBacklog{"AcrossAJumpForward", {{0.0, 25, false}, {1000.0, 25, false}}, 1.96}),
    [](const testing::TestParamInfo<LiveBacklog>& info) { return std::string(info.param.name); });

// Two seconds of live pictures at 25 fps, each ready `slack(i)` milliseconds
// before its time, and when the clock may move up by how much.
struct LiveArrivals
{
    const char* name;
    double (*slack)(int picture);
    bool inBursts;         // a second of pictures ready at once, every second
    double expectedMove;   // in all, over the two seconds
};

void PrintTo(const LiveArrivals& arrivals, std::ostream* out)
{
    *out << arrivals.name;
}

class LiveDelayTest : public testing::TestWithParam<LiveArrivals>
{
};

TEST_P(LiveDelayTest, MovesUpOnlyForASteadySenderWithDelayToSpare)
{
    LiveDelay delay;
    double moved = 0.0;
    for (int i = 0; i < 50; ++i) {
        const qint64 readyNanoseconds = GetParam().inBursts ? i / 25 * 1'000'000'000LL : i * 40'000'000LL;
        moved += delay.arrived(GetParam().slack(i) - moved, readyNanoseconds);
    }
    EXPECT_NEAR(moved, GetParam().expectedMove, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    LiveDelay, LiveDelayTest,
    testing::Values(
        // What FFmpeg probed came at once; then each picture 100-120 ms early: the least of it goes.
        LiveArrivals{"SteadyAndEarly", [](int i) { return 100.0 + (i % 3) * 10.0; }, false, 100.0},
        // A steady sender with no time to spare, or some pictures late: nothing moves.
        LiveArrivals{"SteadyOnTime", [](int i) { return 2.0 + (i % 2); }, false, 0.0},
        LiveArrivals{"SometimesLate", [](int i) { return i % 10 == 9 ? -30.0 : 60.0; }, false, 0.0},
        // An HLS segment: the pictures of a second are ready at once, the last of them just in time.
        LiveArrivals{"InBursts", [](int i) { return 40.0 * (i % 25); }, true, 0.0}),
    [](const testing::TestParamInfo<LiveArrivals>& info) { return std::string(info.param.name); });

// A picture taken makes room: a live source that is taken from as fast as
// it sends drops nothing, however long it plays.
TEST(FrameMailboxTest, LivePicturesTakenInTimeAreNeverDropped)
{
    FrameMailbox mailbox;
    TimedFrame taken;
    for (int i = 0; i < 1000; ++i) {
        TimedFrame frame = frameAt(i * 0.04);
        frame.durationSeconds = 0.04;
        ASSERT_TRUE(mailbox.post(frame, false));
        if (i % 25 == 24) {
            for (int j = 0; j < 25; ++j) {
                ASSERT_TRUE(mailbox.take(taken));
                EXPECT_DOUBLE_EQ(taken.presentationSeconds, (i - 24 + j) * 0.04);
            }
        }
    }
    EXPECT_EQ(mailbox.takeDroppedCount(), 0);
}

// A late picture goes only when the next waiting one is due already: while
// the decoder skips frames, pictures come several frames apart, and dropping
// each one a frame late left a tile on its last picture and its decoder
// skipping for good.
struct LateCase
{
    const char* name;
    double lateMilliseconds;
    double nextSeconds; // the waiting picture after one at 0 s lasting 40 ms; < 0: none waits
    bool nextStartsTimeline;
    bool dropped;
};

void PrintTo(const LateCase& late, std::ostream* out)
{
    *out << late.name;
}

class LatePictureTest : public testing::TestWithParam<LateCase>
{
};

TEST_P(LatePictureTest, GoesOnlyOnceTheNextIsDue)
{
    const LateCase& late = GetParam();
    FrameMailbox mailbox;
    TimedFrame shown = frameAt(0.0);
    shown.durationSeconds = 0.04;
    if (late.nextSeconds >= 0.0) {
        TimedFrame next = frameAt(late.nextSeconds);
        next.durationSeconds = 0.04;
        next.restartsClock = late.nextStartsTimeline;
        ASSERT_TRUE(mailbox.post(next, false));
    }
    const std::optional<double> shownFor = mailbox.secondsBeforeNext(shown);
    ASSERT_EQ(shownFor.has_value(), late.nextSeconds >= 0.0);
    EXPECT_EQ(shownFor && FramePacer::isTooLate(-late.lateMilliseconds, *shownFor), late.dropped);
}

INSTANTIATE_TEST_SUITE_P(
    FrameMailbox, LatePictureTest,
    testing::Values(LateCase{"OnTimeWithTheNextFrameWaiting", 10.0, 0.04, false, false},
                    LateCase{"AFrameLateWithTheNextFrameWaiting", 50.0, 0.04, false, true},
                    LateCase{"AFrameLateWithTheNextThreeFramesOff", 50.0, 0.12, false, false},
                    LateCase{"FourFramesLateWithTheNextThreeFramesOff", 160.0, 0.12, false, true},
                    LateCase{"AFrameLateBeforeATimelineStarts", 50.0, 7.0, true, true},
                    LateCase{"AFrameLateWithNoneWaiting", 50.0, -1.0, false, false}),
    [](const testing::TestParamInfo<LateCase>& info) { return std::string(info.param.name); });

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
    EXPECT_EQ(mailbox.takeDroppedCount(), 0);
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
    EXPECT_EQ(mailbox.takeDroppedCount(), 0);
}

} // namespace
