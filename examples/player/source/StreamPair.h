#pragma once

#include "source/FrameSource.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// A camera's main stream and its sub-stream as one source: the sub-stream
// plays unless the pictures are wanted at full size. A switch opens the other
// stream beside the one playing, reads it on a thread of its own up to its
// first picture, and only then leaves the old one: the tile keeps the old
// stream's pictures until the new one has a picture to show. When the stream
// playing keeps failing (a connection attempt after it failed again), the
// other is opened the same way and plays in its place, while the one wanted
// is tried again beside it until it plays. The first picture of a stream
// switched to says when its switch began (SourceFrame::switchStartNanoseconds).
class StreamPair : public FrameSource
{
public:
    // Makes a source of one of the two streams, not yet connected.
    using Opener = std::function<std::unique_ptr<FrameSource>(CameraStream)>;

    // Plays `first` from the start.
    StreamPair(Opener open, CameraStream first);
    ~StreamPair() override;

    bool read(SourceFrame& frame) override;
    bool rewind() override;
    bool seek(double seconds) override;
    QString errorString() const override;
    int decodeErrorCount() const override;
    void interrupt() override;
    bool isLive() const override;
    LinkStatus linkStatus() const override;
    int reconnectCount() const override;
    void setInSight(bool inSight) override;
    void setDecodeSkip(DecodeSkip skip) override;
    int skippedCount() const override;
    void setFullSizeWanted(bool fullSize) override;
    void checkStreams() override;
    StreamUse streamUse() const override;

private:
    struct Standby;

    // On the standby's own thread.
    void readFirstPicture(Standby* standby);
    // The stream to open beside the one playing, if any; starts it, and
    // hands back one that is no longer needed, to be let go outside the lock.
    std::unique_ptr<Standby> reconcile();
    // On the reading thread: plays the standby from its first picture if it has one.
    bool takeStandby(SourceFrame& frame);
    void addPlayingTime(qint64 nowNanoseconds);

    Opener m_open;
    QString m_error;
    // Replaced on the reading thread alone, which reads it without the lock; guarded by m_mutex for the others.
    std::unique_ptr<FrameSource> m_active;
    std::unique_ptr<Standby> m_standby;
    mutable std::mutex m_mutex;
    CameraStream m_playing;
    CameraStream m_wanted;
    // Why the stream wanted was left for the other; None once it plays again.
    Trouble m_fallbackTrouble = Trouble::None;
    DecodeSkip m_decodeSkip = DecodeSkip::None;
    bool m_inSight = true;
    std::atomic<bool> m_interrupted{false};
    // Of the streams no longer playing.
    int m_earlierDecodeErrors = 0;
    int m_earlierSkipped = 0;
    int m_earlierReconnects = 0;
    // Seconds each stream played before the current spell, and when that began (0: no picture yet).
    double m_seconds[2] = {0.0, 0.0};
    std::atomic<qint64> m_playingSince{0};
};
