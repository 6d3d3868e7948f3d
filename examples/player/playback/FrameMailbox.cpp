#include "playback/FrameMailbox.h"

#include "playback/FramePacer.h"

bool FrameMailbox::post(TimedFrame frame, bool waitForRoom)
{
    bool wasEmpty = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_roomFreed.wait(lock, [&] { return !waitForRoom || m_waiting.empty() || m_closed; });
        if (m_closed)
            return false;
        if (frame.seekCount != m_seekCount)
            return true;
        // Those of a stream the tile switched away from would only delay the new one; not counted as dropped.
        if (frame.switchStartNanoseconds > 0) {
            m_waiting.clear();
            m_waitingSeconds = 0.0;
        }
        wasEmpty = m_waiting.empty();
        if (!wasEmpty) {
            const TimedFrame& newest = m_waiting.back();
            m_waitingSeconds += FramePacer::secondsBetween(newest.presentationSeconds, newest.durationSeconds,
                                                           frame.presentationSeconds, frame.restartsClock);
        }
        m_waiting.push_back(std::move(frame));
        for (; m_waitingSeconds > liveDelayBoundSeconds; ++m_dropped) {
            // The switch is over when the next of its stream's pictures is shown.
            if (const qint64 switchStart = takeOldest().switchStartNanoseconds; switchStart > 0)
                m_waiting.front().switchStartNanoseconds = switchStart;
        }
    }
    // More pictures need no new wake-up: the one for the first is still pending.
    if (wasEmpty)
        Q_EMIT changed();
    return true;
}

TimedFrame FrameMailbox::takeOldest()
{
    TimedFrame oldest = m_waiting.take_front();
    if (m_waiting.empty()) {
        m_waitingSeconds = 0.0;
    } else {
        const TimedFrame& next = m_waiting.front();
        m_waitingSeconds -= FramePacer::secondsBetween(oldest.presentationSeconds, oldest.durationSeconds,
                                                       next.presentationSeconds, next.restartsClock);
    }
    return oldest;
}

std::optional<double> FrameMailbox::secondsBeforeNext(const TimedFrame& shown) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_waiting.empty())
        return std::nullopt;
    const TimedFrame& next = m_waiting.front();
    return FramePacer::secondsBetween(shown.presentationSeconds, shown.durationSeconds, next.presentationSeconds,
                                      next.restartsClock);
}

void FrameMailbox::endStream(const QString& error)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
        m_endError = error;
    }
    Q_EMIT changed();
}

bool FrameMailbox::take(TimedFrame& frame)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_waiting.empty())
        return false;
    frame = takeOldest();
    m_roomFreed.notify_all();
    return true;
}

bool FrameMailbox::hasFrame() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return !m_waiting.empty();
}

bool FrameMailbox::hasEnded(QString* error) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_ended || !m_waiting.empty())
        return false;
    *error = m_endError;
    return true;
}

int FrameMailbox::takeDroppedCount()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const int dropped = m_dropped;
    m_dropped = 0;
    return dropped;
}

void FrameMailbox::close()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
    m_roomFreed.notify_all();
}

std::optional<FrameMailbox::SeekRequest> FrameMailbox::takeSeekRequest()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_seekSeconds)
        return std::nullopt;
    const SeekRequest request{*m_seekSeconds, m_seekCount};
    m_seekSeconds.reset();
    return request;
}

bool FrameMailbox::waitForSeekRequest()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_roomFreed.wait(lock, [&] { return m_seekSeconds || m_closed; });
    return !m_closed;
}

void FrameMailbox::requestSeek(double seconds)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_seekSeconds = seconds;
    ++m_seekCount;
    m_waiting.clear();
    m_waitingSeconds = 0.0;
    m_ended = false;
    m_endError.clear();
    m_roomFreed.notify_all();
}
