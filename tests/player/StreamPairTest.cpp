// StreamPair's switches in-process, on streams that give a picture when the
// test says so: the old stream plays until the new one has its first
// picture, a switch given up before that leaves the old one playing, and a
// stream that keeps failing gives way to the other while it is tried again.
#include "source/StreamPair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace std::chrono_literals;
// Only bounds a wait on a loaded machine; each ends as soon as its condition holds.
constexpr auto waitBound = 30s;

// What the test sees of one stream the pair opened, and sets for it.
struct StreamControl
{
    CameraStream stream;
    std::mutex mutex;
    std::condition_variable changed;
    int picturesAllowed = 0; // reads that may return a picture
    int picturesRead = 0;
    bool interrupted = false;
    bool destroyed = false;
    LinkStatus link;

    void allow(int pictures)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        picturesAllowed += pictures;
        changed.notify_all();
    }
    void setLink(LinkStatus status)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        link = status;
    }
    template<typename Condition>
    bool waitFor(Condition condition)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, waitBound, condition);
    }
};

// A live stream whose read() waits until the test allows a picture or the stream is interrupted.
class ControlledStream : public FrameSource
{
public:
    explicit ControlledStream(std::shared_ptr<StreamControl> control)
        : m_control(std::move(control))
    {
    }
    ~ControlledStream() override
    {
        const std::lock_guard<std::mutex> lock(m_control->mutex);
        m_control->destroyed = true;
        m_control->changed.notify_all();
    }

    bool read(SourceFrame& frame) override
    {
        std::unique_lock<std::mutex> lock(m_control->mutex);
        m_control->changed.wait(lock, [this] {
            return m_control->interrupted || m_control->picturesRead < m_control->picturesAllowed;
        });
        if (m_control->interrupted)
            return false;
        frame = {};
        frame.presentationSeconds = 0.04 * ++m_control->picturesRead;
        m_control->changed.notify_all();
        return true;
    }
    void interrupt() override
    {
        const std::lock_guard<std::mutex> lock(m_control->mutex);
        m_control->interrupted = true;
        m_control->changed.notify_all();
    }
    bool isLive() const override { return true; }
    LinkStatus linkStatus() const override
    {
        const std::lock_guard<std::mutex> lock(m_control->mutex);
        return m_control->link;
    }
    bool rewind() override { return false; }
    bool seek(double) override { return true; }
    QString errorString() const override { return {}; }
    int decodeErrorCount() const override { return 0; }

private:
    std::shared_ptr<StreamControl> m_control;
};

class StreamPairTest : public testing::Test
{
protected:
    StreamPairTest()
        : m_pair([this](CameraStream stream) {
            const std::lock_guard<std::mutex> lock(m_openedMutex);
            m_opened.push_back(std::make_shared<StreamControl>());
            m_opened.back()->stream = stream;
            return std::make_unique<ControlledStream>(m_opened.back());
        }, CameraStream::Sub)
    {
    }

    std::shared_ptr<StreamControl> opened(size_t index)
    {
        const std::lock_guard<std::mutex> lock(m_openedMutex);
        return index < m_opened.size() ? m_opened[index] : nullptr;
    }
    size_t openedCount()
    {
        const std::lock_guard<std::mutex> lock(m_openedMutex);
        return m_opened.size();
    }
    // Reads one picture with `stream` allowed one more.
    SourceFrame readOne(StreamControl& stream)
    {
        stream.allow(1);
        SourceFrame frame;
        EXPECT_TRUE(m_pair.read(frame));
        return frame;
    }
    // Lets the standby `stream` read its first picture, and waits until it has.
    static void giveFirstPicture(StreamControl& stream)
    {
        stream.allow(1);
        EXPECT_TRUE(stream.waitFor([&] { return stream.picturesRead == 1; }));
    }

    std::mutex m_openedMutex;
    std::vector<std::shared_ptr<StreamControl>> m_opened;
    StreamPair m_pair;
};

TEST_F(StreamPairTest, TheOldStreamPlaysUntilTheNewOneHasAPictureThenOnlyTheNewOne)
{
    StreamControl& sub = *opened(0);
    EXPECT_EQ(sub.stream, CameraStream::Sub);
    EXPECT_EQ(readOne(sub).switchStartNanoseconds, 0);

    m_pair.setFullSizeWanted(true);
    ASSERT_EQ(openedCount(), 2u);
    StreamControl& main = *opened(1);
    EXPECT_EQ(main.stream, CameraStream::Main);
    // Opening the main stream takes a while: the sub-stream plays on meanwhile.
    EXPECT_EQ(readOne(sub).switchStartNanoseconds, 0);
    EXPECT_EQ(m_pair.streamUse().playing, CameraStream::Sub);

    giveFirstPicture(main);
    // The sub-stream is left at once, even with a read of it waiting for a picture that never comes.
    SourceFrame first;
    ASSERT_TRUE(m_pair.read(first));
    EXPECT_GT(first.switchStartNanoseconds, 0);
    EXPECT_TRUE(first.afterGap);
    EXPECT_DOUBLE_EQ(first.presentationSeconds, 0.04);
    EXPECT_TRUE(sub.waitFor([&] { return sub.destroyed; }));
    EXPECT_EQ(readOne(main).switchStartNanoseconds, 0);
    const StreamUse use = m_pair.streamUse();
    EXPECT_TRUE(use.paired);
    EXPECT_EQ(use.playing, CameraStream::Main);
    EXPECT_EQ(use.failedTrouble, Trouble::None);
    EXPECT_GT(use.subSeconds, 0.0);
}

TEST_F(StreamPairTest, ASwitchGivenUpBeforeItsFirstPictureLeavesTheOldStreamPlaying)
{
    StreamControl& sub = *opened(0);
    readOne(sub);
    m_pair.setFullSizeWanted(true);
    std::shared_ptr<StreamControl> main = opened(1);
    ASSERT_TRUE(main);
    m_pair.setFullSizeWanted(false);
    EXPECT_TRUE(main->waitFor([&] { return main->interrupted && main->destroyed; }));
    EXPECT_EQ(readOne(sub).switchStartNanoseconds, 0);
    EXPECT_FALSE(sub.interrupted);
    EXPECT_EQ(m_pair.streamUse().playing, CameraStream::Sub);
    EXPECT_EQ(openedCount(), 2u);
}

TEST_F(StreamPairTest, AStreamThatKeepsFailingGivesWayToTheOtherWhichPlaysUntilItIsBack)
{
    StreamControl& sub = *opened(0);
    readOne(sub);
    // One failed attempt is not enough: a reconnect often mends it.
    sub.setLink({LinkState::Reconnecting, Trouble::Ended, 1, 0});
    m_pair.checkStreams();
    EXPECT_EQ(openedCount(), 1u);

    sub.setLink({LinkState::Reconnecting, Trouble::Refused, 2, 0});
    m_pair.checkStreams();
    ASSERT_EQ(openedCount(), 2u);
    StreamControl& main = *opened(1);
    EXPECT_EQ(main.stream, CameraStream::Main);
    giveFirstPicture(main);
    SourceFrame first;
    ASSERT_TRUE(m_pair.read(first));
    EXPECT_GT(first.switchStartNanoseconds, 0);
    StreamUse use = m_pair.streamUse();
    EXPECT_EQ(use.playing, CameraStream::Main);
    EXPECT_EQ(use.failedTrouble, Trouble::Refused);

    // The sub-stream wanted is tried again beside the main one, and plays once it has a picture.
    ASSERT_EQ(openedCount(), 3u);
    StreamControl& subAgain = *opened(2);
    EXPECT_EQ(subAgain.stream, CameraStream::Sub);
    EXPECT_EQ(readOne(main).switchStartNanoseconds, 0);
    giveFirstPicture(subAgain);
    ASSERT_TRUE(m_pair.read(first));
    EXPECT_GT(first.switchStartNanoseconds, 0);
    use = m_pair.streamUse();
    EXPECT_EQ(use.playing, CameraStream::Sub);
    EXPECT_EQ(use.failedTrouble, Trouble::None);
}

TEST_F(StreamPairTest, StoppingEndsEveryReadAndEveryStreamOpening)
{
    StreamControl& sub = *opened(0);
    readOne(sub);
    m_pair.setFullSizeWanted(true);
    std::shared_ptr<StreamControl> main = opened(1);
    ASSERT_TRUE(main);
    m_pair.interrupt();
    SourceFrame frame;
    EXPECT_FALSE(m_pair.read(frame));
    EXPECT_TRUE(main->waitFor([&] { return main->interrupted; }));
    // Nothing more is opened once stopped.
    m_pair.setFullSizeWanted(false);
    m_pair.checkStreams();
    EXPECT_EQ(openedCount(), 2u);
}

} // namespace
