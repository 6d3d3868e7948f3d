/*
 * Adds each pushed frame to two tallies, one for the current window of about a second and one for
 * the whole run, and turns them into rates and mean costs on request. Both are timed by one clock
 * that record() starts. Drops and latencies are plain sums beside them and need no clock.
 */
#include "playback/PlaybackStats.h"

namespace {

constexpr qint64 windowNanoseconds = 1000000000;

double milliseconds(qint64 nanoseconds, qint64 count)
{
    return count > 0 ? double(nanoseconds) / 1e6 / double(count) : 0.0;
}

} // namespace

void PlaybackStats::Tally::add(qint64 convert, qint64 upload)
{
    ++frames;
    convertNanoseconds += convert;
    uploadNanoseconds += upload;
}

// The rate uses the caller's count of intervals, the mean costs use frames: a run of 101 frames
// over 4 s has 100 intervals, so 25 fps.
PlaybackStats::Figures PlaybackStats::Tally::figures(qint64 nowNanoseconds, qint64 intervals) const
{
    Figures figures;
    figures.frames = frames;
    const qint64 elapsed = nowNanoseconds - startNanoseconds;
    figures.framesPerSecond = elapsed > 0 ? double(intervals) * 1e9 / double(elapsed) : 0.0;
    figures.uploadMilliseconds = milliseconds(uploadNanoseconds, frames);
    figures.convertMilliseconds = milliseconds(convertNanoseconds, frames);
    return figures;
}

bool PlaybackStats::record(qint64 convertNanoseconds, qint64 uploadNanoseconds)
{
    if (!m_clock.isValid()) {
        // The clocks start at the first frame, so that start-up is not counted.
        m_clock.start();
        m_window = Tally{};
        m_run = Tally{};
    }
    const qint64 now = m_clock.nsecsElapsed();
    m_lastFrameNanoseconds = now;
    m_run.add(convertNanoseconds, uploadNanoseconds);
    m_window.add(convertNanoseconds, uploadNanoseconds);
    // Only a frame can close a window, so one that spans a stall lasts longer than a second; its
    // rate is divided by the real length.
    if (now - m_window.startNanoseconds < windowNanoseconds)
        return false;
    m_lastSecond = m_window.figures(now, m_window.frames);
    m_window = Tally{now};
    return true;
}

PlaybackStats::Figures PlaybackStats::wholeRun() const
{
    // The clock starts at the first frame, so n frames span n - 1 intervals.
    return m_run.figures(m_lastFrameNanoseconds, qMax<qint64>(0, m_run.frames - 1));
}

void PlaybackStats::countDropped(int frames)
{
    m_dropped += frames;
    // The total is already raised when the listener runs.
    if (m_dropListener && frames > 0)
        m_dropListener(frames);
}

void PlaybackStats::recordLatency(qint64 nanoseconds)
{
    m_latencyNanoseconds += nanoseconds;
    ++m_latencyFrames;
}

double PlaybackStats::meanLatencyMilliseconds() const
{
    return m_latencyFrames > 0 ? double(m_latencyNanoseconds) / 1e6 / double(m_latencyFrames) : -1.0;
}
