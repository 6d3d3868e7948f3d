/*
 * Keeps a network stream playing by holding one inner source at a time and making a fresh one
 * after a live stream is lost. read() drives this on the reading thread: it connects when there is
 * no stream, hands pictures on, and after a failure disconnects, publishes the link status and
 * waits. m_streamMutex covers replacing the stream, so other threads can interrupt it or read its
 * counters, and m_statusMutex covers the status alone. An interrupt() is final, as nothing here
 * clears its flag.
 */
#include "source/ReconnectingSource.h"

#include "inputs/InputName.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

constexpr double firstRetrySeconds = 0.5;
constexpr double longestRetrySeconds = 5.0;
// A stream that played this long was working: its loss starts the waits afresh.
// One that plays less (a camera over its stream limit takes the connection
// and drops it) goes on backing off.
constexpr qint64 workingNanoseconds = 10'000'000'000;

} // namespace

ReconnectingSource::ReconnectingSource(const QByteArray& url, DemuxerOptions options, ThreadBudget threads)
    : m_url(url)
    , m_options(std::move(options))
    , m_threads(threads)
    , m_displayName(inputDisplayName(url))
{
}

ReconnectingSource::~ReconnectingSource() = default;

bool ReconnectingSource::read(SourceFrame& frame)
{
    for (;;) {
        // FFmpeg's lines about a failure are folded into the one line that names it.
        HeldFfmpegLog ffmpegLog;
        if (m_interrupted.load()) {
            m_error = QStringLiteral("'%1': stopped").arg(m_displayName);
            return false;
        }
        if (!m_stream) {
            Trouble trouble = Trouble::None;
            if (!connect(ffmpegLog, trouble)) {
                waitBeforeRetry(trouble);
                continue;
            }
        }
        if (m_stream->read(frame)) {
            ffmpegLog.print();
            // The connection's first picture is the zero point for the times sent. If it is at
            // 100.0 s, a picture at 100.04 s counts as sent 40 ms after m_connectedNanoseconds.
            if (m_firstSeconds < 0.0)
                m_firstSeconds = frame.presentationSeconds;
            frame.sentNanoseconds =
                m_connectedNanoseconds + qint64((frame.presentationSeconds - m_firstSeconds) * 1e9);
            return true;
        }
        // The stream is kept, not dropped, so that rewind() and seek() can still work on it after
        // its end.
        if (!m_live.load()) {
            ffmpegLog.print();
            m_error = m_stream->errorString();
            return false;
        }
        const Trouble trouble = m_stream->trouble();
        const QString reason = m_stream->errorString();
        disconnect();
        m_attempt = 1;
        setStatus(LinkState::Reconnecting, trouble == Trouble::None ? Trouble::Ended : trouble,
                  ffmpegLog.lastError().isEmpty() ? reason : ffmpegLog.lastError());
        // The loss counts as a failure: after a stream that worked, the first, and the next
        // attempt comes after the starting delay.
        if (steadyClockNanoseconds() - m_connectedNanoseconds >= workingNanoseconds)
            m_failuresInARow = 0;
        // After a stream that lasted, the count goes from 0 to 1 and the wait is 0.5 s; a third
        // failure in a row makes it 3 and the wait 2 s.
        ++m_failuresInARow;
        // None rather than the real trouble, so the wait follows the failure count whatever ended
        // the stream.
        waitBeforeRetry(Trouble::None);
    }
}

bool ReconnectingSource::connect(HeldFfmpegLog& ffmpegLog, Trouble& trouble)
{
    setNextAttempt(0);
    // Taken before open(), so the sent times and the ten-second test both count from the start of
    // the attempt.
    m_connectedNanoseconds = steadyClockNanoseconds();
    m_firstSeconds = -1.0;
    {
        const std::lock_guard<std::mutex> lock(m_streamMutex);
        m_stream = std::make_unique<FfmpegSource>(m_url, m_options, m_threads);
        m_stream->setInSight(m_inSight.load());
        m_stream->setDecodeSkip(m_decodeSkip);
        // An interrupt() that came before the stream existed had nothing to stop, so it is passed
        // on here; a later one finds m_stream under the same mutex.
        if (m_interrupted.load())
            m_stream->interrupt();
    }
    // Called without the lock, or interrupt() could not get in to break off a slow open.
    if (m_stream->open()) {
        m_live.store(!m_stream->isOnDemand());
        if (m_everPlayed)
            m_reconnects.fetch_add(1);
        m_everPlayed = true;
        m_attempt = 0;
        setStatus(LinkState::Playing, Trouble::None, {});
        return true;
    }
    trouble = m_stream->trouble();
    const QString reason = m_stream->errorString();
    disconnect();
    // A refusal leaves the count as it is, so it neither lengthens nor shortens later waits.
    if (trouble != Trouble::Refused)
        ++m_failuresInARow;
    ++m_attempt;
    setStatus(m_everPlayed ? LinkState::Reconnecting : LinkState::NoSignal, trouble,
              ffmpegLog.lastError().isEmpty() ? reason : ffmpegLog.lastError());
    return false;
}

// The counts move to the totals under the same lock that takes the stream away, so
// decodeErrorCount() and skippedCount() see them exactly once. The stream is destroyed after the
// lock is released, as `gone` outlives the inner block.
void ReconnectingSource::disconnect()
{
    std::unique_ptr<FfmpegSource> gone;
    {
        const std::lock_guard<std::mutex> lock(m_streamMutex);
        gone = std::move(m_stream);
        if (gone) {
            m_earlierDecodeErrors.fetch_add(gone->decodeErrorCount());
            m_earlierSkipped.fetch_add(gone->skippedCount());
        }
    }
}

void ReconnectingSource::waitBeforeRetry(Trouble trouble)
{
    // Failures 1 to 5 in a row give 0.5, 1, 2, 4 and 5 s, the last cut down from 8.
    const double seconds = trouble == Trouble::Refused
        ? firstRetrySeconds
        : std::min(longestRetrySeconds, firstRetrySeconds * std::pow(2.0, std::max(0, m_failuresInARow - 1)));
    setNextAttempt(steadyClockNanoseconds() + qint64(seconds * 1e9));
    std::unique_lock<std::mutex> lock(m_streamMutex);
    // The mutex is released during the wait. interrupt() sets the flag under that mutex, so its
    // wake-up cannot fall between the test and the sleep; read() then sees the flag and returns.
    m_interruptedSignal.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_interrupted.load(); });
}

void ReconnectingSource::setNextAttempt(qint64 nanoseconds)
{
    const std::lock_guard<std::mutex> lock(m_statusMutex);
    m_status.nextAttemptNanoseconds = nanoseconds;
}

// Says so on stderr once per change, with the reason, rather than at every attempt.
void ReconnectingSource::setStatus(LinkState state, Trouble trouble, const QString& detail)
{
    LinkStatus before;
    {
        const std::lock_guard<std::mutex> lock(m_statusMutex);
        before = m_status;
        m_status.state = state;
        m_status.trouble = trouble;
        m_status.attempt = m_attempt;
    }
    // The status is already stored, so the attempt number moves on even when nothing is printed. A
    // new detail alone prints no line.
    if (m_interrupted.load() || (before.state == state && before.trouble == trouble))
        return;
    const QString why = troubleLabel(trouble) + (detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail));
    switch (state) {
    case LinkState::Connecting:
        break;
    case LinkState::Playing:
        if (m_reconnects.load() > 0)
            std::fprintf(stderr, "'%s': playing again\n", qUtf8Printable(m_displayName));
        break;
    case LinkState::NoSignal:
        std::fprintf(stderr, "'%s': no signal: %s\n", qUtf8Printable(m_displayName), qUtf8Printable(why));
        break;
    case LinkState::Reconnecting:
        std::fprintf(stderr, "'%s': reconnecting: %s\n", qUtf8Printable(m_displayName), qUtf8Printable(why));
        break;
    }
}

// Uses m_stream without the lock, so it belongs on the thread that reads.
bool ReconnectingSource::rewind()
{
    if (m_live.load() || !m_stream) {
        m_error = QStringLiteral("'%1' is live: it cannot go back to the start").arg(m_displayName);
        return false;
    }
    if (m_stream->rewind())
        return true;
    m_error = m_stream->errorString();
    return false;
}

// A live stream goes on where it is; a file served over the network seeks as a file does.
bool ReconnectingSource::seek(double seconds)
{
    if (m_live.load() || !m_stream)
        return true;
    if (m_stream->seek(seconds))
        return true;
    m_error = m_stream->errorString();
    return false;
}

QString ReconnectingSource::errorString() const
{
    return m_error;
}

int ReconnectingSource::decodeErrorCount() const
{
    const std::lock_guard<std::mutex> lock(m_streamMutex);
    return m_earlierDecodeErrors.load() + (m_stream ? m_stream->decodeErrorCount() : 0);
}

void ReconnectingSource::setDecodeSkip(DecodeSkip skip)
{
    const std::lock_guard<std::mutex> lock(m_streamMutex);
    m_decodeSkip = skip;
    if (m_stream)
        m_stream->setDecodeSkip(skip);
}

int ReconnectingSource::skippedCount() const
{
    const std::lock_guard<std::mutex> lock(m_streamMutex);
    return m_earlierSkipped.load() + (m_stream ? m_stream->skippedCount() : 0);
}

void ReconnectingSource::setInSight(bool inSight)
{
    const std::lock_guard<std::mutex> lock(m_streamMutex);
    m_inSight.store(inSight);
    if (m_stream)
        m_stream->setInSight(inSight);
}

void ReconnectingSource::interrupt()
{
    const std::lock_guard<std::mutex> lock(m_streamMutex);
    m_interrupted.store(true);
    if (m_stream)
        m_stream->interrupt();
    m_interruptedSignal.notify_all();
}

bool ReconnectingSource::isLive() const
{
    return m_live.load();
}

LinkStatus ReconnectingSource::linkStatus() const
{
    const std::lock_guard<std::mutex> lock(m_statusMutex);
    return m_status;
}

int ReconnectingSource::reconnectCount() const
{
    return m_reconnects.load();
}
