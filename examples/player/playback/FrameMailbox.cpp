#include "playback/FrameMailbox.h"

bool FrameMailbox::post(TimedFrame frame, bool waitForRoom)
{
    bool wasEmpty = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_roomFreed.wait(lock, [&] { return !waitForRoom || !m_slot || m_closed; });
        if (m_closed)
            return false;
        if (frame.seekCount != m_seekCount)
            return true;
        wasEmpty = !m_slot;
        if (!wasEmpty)
            ++m_replaced;
        m_slot = std::move(frame);
    }
    // A replacement needs no new wake-up: the one for the replaced picture is still pending.
    if (wasEmpty)
        Q_EMIT changed();
    return true;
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
    if (!m_slot)
        return false;
    frame = std::move(*m_slot);
    m_slot.reset();
    m_roomFreed.notify_all();
    return true;
}

bool FrameMailbox::hasFrame() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_slot.has_value();
}

bool FrameMailbox::hasEnded(QString* error) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_ended || m_slot)
        return false;
    *error = m_endError;
    return true;
}

int FrameMailbox::takeReplacedCount()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const int replaced = m_replaced;
    m_replaced = 0;
    return replaced;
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
    m_slot.reset();
    m_ended = false;
    m_endError.clear();
    m_roomFreed.notify_all();
}
