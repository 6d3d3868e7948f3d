/*
 * Plays one of two streams and swaps in the other once that one has a picture. reconcile() decides
 * whether a standby is needed and starts its thread, readFirstPicture() marks it ready and
 * interrupts the stream playing, and takeStandby() makes it the active one on the reading thread.
 * m_mutex guards the state these threads share. A standby must be destroyed outside that mutex, so
 * the methods that drop one carry it out of the lock first.
 */
#include "source/StreamPair.h"

#include <optional>
#include <thread>
#include <utility>

namespace {

// Cannot open, or lost and not back at the next attempt: one failure is not
// taken for the camera's stream being gone, as a reconnect often mends it.
bool keepsFailing(const LinkStatus& link)
{
    // ReconnectingSource numbers the first try after a loss 1 and raises that when the try fails,
    // so 2 means a loss and a failed reconnect, or a failed first connection.
    return link.state != LinkState::Playing && link.attempt >= 2;
}

} // namespace

// A stream opened beside the one playing, read up to its first picture on a thread of its own.
struct StreamPair::Standby
{
    CameraStream stream = CameraStream::Main;
    std::unique_ptr<FrameSource> source;
    qint64 startNanoseconds = 0; // when it was opened: when the switch began, on the steady clock
    SourceFrame first; // valid while `source` is not read again
    bool ready = false; // guarded by the pair's mutex
    std::thread reader;

    // Interrupts before joining, as the reader may be blocked in a read. Must not run with the
    // pair's mutex held: the reader takes that mutex when its read returns, and the join would
    // wait for ever. `source` is null once takeStandby() has moved it out, so the stream now
    // playing is not interrupted.
    ~Standby()
    {
        if (source)
            source->interrupt();
        if (reader.joinable())
            reader.join();
    }
};

StreamPair::StreamPair(Opener open, CameraStream first)
    : m_open(std::move(open))
    , m_active(m_open(first))
    , m_playing(first)
    , m_wanted(first)
{
}

StreamPair::~StreamPair()
{
    interrupt();
    std::unique_ptr<Standby> standby;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        standby = std::move(m_standby);
    }
}

bool StreamPair::read(SourceFrame& frame)
{
    if (takeStandby(frame))
        return true;
    // Runs without the lock, as it may block. False may just mean that readFirstPicture() cut it
    // short, so the standby is looked at again before the result is believed.
    const bool read = m_active->read(frame);
    // A stream that got its first picture meanwhile plays from that picture on.
    if (takeStandby(frame))
        return true;
    if (!read) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_error = m_active->errorString();
        return false;
    }
    if (m_playingSince.load() == 0)
        m_playingSince.store(steadyClockNanoseconds());
    return true;
}

void StreamPair::readFirstPicture(Standby* standby)
{
    SourceFrame frame;
    const bool read = standby->source->read(frame);
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Let go meanwhile, or stopped.
    if (!read || m_standby.get() != standby || m_interrupted.load())
        return;
    standby->first = frame;
    standby->ready = true;
    // The stream playing is left at once, also in the middle of a read that waits on a stalled camera.
    m_active->interrupt();
}

// The caller holds m_mutex and lets the returned standby go only after unlocking. With main wanted
// and playing but failing, sub is needed; once sub plays, playing and wanted differ, so main is
// needed again.
std::unique_ptr<StreamPair::Standby> StreamPair::reconcile()
{
    std::optional<CameraStream> needed;
    if (m_playing != m_wanted)
        needed = m_wanted;
    else if (keepsFailing(m_active->linkStatus()))
        needed = otherStream(m_playing);
    if (m_interrupted.load())
        needed.reset();
    if (m_standby && needed == m_standby->stream)
        return {};
    std::unique_ptr<Standby> unneeded = std::move(m_standby);
    if (!needed)
        return unneeded;
    m_standby = std::make_unique<Standby>();
    m_standby->stream = *needed;
    m_standby->source = m_open(*needed);
    m_standby->source->setInSight(m_inSight);
    m_standby->startNanoseconds = steadyClockNanoseconds();
    // Started last, when the fields it uses are set. The raw pointer stays valid because
    // ~Standby() joins the thread.
    m_standby->reader = std::thread([this, standby = m_standby.get()] { readFirstPicture(standby); });
    return unneeded;
}

bool StreamPair::takeStandby(SourceFrame& frame)
{
    // Declared ahead of the lock so that they are destroyed after its release: ending a standby
    // joins a thread that needs the mutex.
    std::unique_ptr<Standby> taken;
    std::unique_ptr<FrameSource> left;
    std::unique_ptr<Standby> unneeded;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_interrupted.load() || !m_standby || !m_standby->ready)
            return false;
        taken = std::move(m_standby);
        const qint64 now = steadyClockNanoseconds();
        // Has to come before m_playing changes, as the time belongs to the stream being left.
        addPlayingTime(now);
        m_playingSince.store(now);
        const Trouble leftTrouble = m_active->linkStatus().trouble;
        m_earlierDecodeErrors += m_active->decodeErrorCount();
        m_earlierSkipped += m_active->skippedCount();
        m_earlierReconnects += m_active->reconnectCount();
        left = std::exchange(m_active, std::move(taken->source));
        m_active->setDecodeSkip(m_decodeSkip);
        m_playing = taken->stream;
        // None would read as no failure, so falling back from a stream that names no trouble is
        // recorded as Other.
        m_fallbackTrouble =
            m_playing == m_wanted ? Trouble::None : (leftTrouble == Trouble::None ? Trouble::Other : leftTrouble);
        frame = taken->first;
        frame.afterGap = true;
        frame.switchStartNanoseconds = taken->startNanoseconds;
        // After a fallback, the stream wanted is tried again beside this one.
        unneeded = reconcile();
    }
    return true;
}

void StreamPair::addPlayingTime(qint64 nowNanoseconds)
{
    if (const qint64 since = m_playingSince.load(); since > 0)
        m_seconds[int(m_playing)] += double(nowNanoseconds - since) / 1e9;
}

bool StreamPair::rewind()
{
    if (m_active->rewind())
        return true;
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_error = m_active->errorString();
    return false;
}

bool StreamPair::seek(double seconds)
{
    if (m_active->seek(seconds))
        return true;
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_error = m_active->errorString();
    return false;
}

QString StreamPair::errorString() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

int StreamPair::decodeErrorCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_earlierDecodeErrors + m_active->decodeErrorCount();
}

void StreamPair::interrupt()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_interrupted.store(true);
    m_active->interrupt();
    if (m_standby)
        m_standby->source->interrupt();
}

bool StreamPair::isLive() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_active->isLive();
}

LinkStatus StreamPair::linkStatus() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_active->linkStatus();
}

int StreamPair::reconnectCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_earlierReconnects + m_active->reconnectCount();
}

void StreamPair::setInSight(bool inSight)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_inSight = inSight;
    m_active->setInSight(inSight);
    if (m_standby)
        m_standby->source->setInSight(inSight);
}

void StreamPair::setDecodeSkip(DecodeSkip skip)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_decodeSkip = skip;
    // A standby gets the skip later, when takeStandby() makes it the active stream.
    m_active->setDecodeSkip(skip);
}

int StreamPair::skippedCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_earlierSkipped + m_active->skippedCount();
}

void StreamPair::setFullSizeWanted(bool fullSize)
{
    // Declared before the lock, so destroyed after it is released.
    std::unique_ptr<Standby> unneeded;
    const std::lock_guard<std::mutex> lock(m_mutex);
    const CameraStream wanted = fullSize ? CameraStream::Main : CameraStream::Sub;
    if (std::exchange(m_wanted, wanted) != wanted)
        m_fallbackTrouble = Trouble::None;
    unneeded = reconcile();
}

// A failing stream is noticed only when reconcile() runs, which is here, in setFullSizeWanted()
// and after a switch, so this has to be called repeatedly.
void StreamPair::checkStreams()
{
    std::unique_ptr<Standby> unneeded;
    const std::lock_guard<std::mutex> lock(m_mutex);
    unneeded = reconcile();
}

StreamUse StreamPair::streamUse() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    StreamUse use;
    use.paired = true;
    use.playing = m_playing;
    use.mainSeconds = m_seconds[int(CameraStream::Main)];
    use.subSeconds = m_seconds[int(CameraStream::Sub)];
    // Adds the spell still running to the copy only; takeStandby() books it into m_seconds when
    // the spell ends.
    if (const qint64 since = m_playingSince.load(); since > 0)
        (m_playing == CameraStream::Main ? use.mainSeconds : use.subSeconds) +=
            double(steadyClockNanoseconds() - since) / 1e9;
    if (m_playing != m_wanted) {
        const bool wantedFails = m_standby && m_standby->stream == m_wanted
            && keepsFailing(m_standby->source->linkStatus());
        // A standby that keeps failing gives the fresher reason; in a plain switch
        // m_fallbackTrouble is None, so no failure shows.
        use.failedTrouble = wantedFails ? m_standby->source->linkStatus().trouble : m_fallbackTrouble;
    }
    return use;
}
