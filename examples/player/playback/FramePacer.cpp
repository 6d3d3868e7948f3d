#include "playback/FramePacer.h"

#include <algorithm>
#include <cmath>

namespace {

// Later than this the clock is moved rather than caught up with: a stall
// would otherwise cost a burst of dropped pictures. Not for a live source:
// each stall would add to its delay for good.
constexpr double maxLateMilliseconds = 500.0;
// Timestamps further than this many frame durations from the previous
// picture's, either way, are a discontinuity (a splice, a concatenated
// recording, the 33-bit PTS wrap, a live source restarting), not a time to
// wait for or to catch up with...
constexpr double jumpFrameDurations = 4.0;
// ...and further than this: a nominal frame rate far above the real one (as
// some containers report) must not make every picture a jump, and short
// stills in variable-rate video are held.
constexpr double minJumpSeconds = 0.25;

qint64 nanosecondsOf(double seconds)
{
    return qint64(std::llround(seconds * 1e9));
}

} // namespace

FramePacer::FramePacer(bool paced)
    : m_paced(paced)
{
    m_wall.start();
}

bool FramePacer::schedule(double seconds, double durationSeconds, bool startsTimeline, bool live)
{
    const bool starts = !m_anchored || startsTimeline || isJump(m_scheduledSeconds, m_scheduledDuration, seconds);
    if (!m_anchored) {
        anchor(seconds, clockNanoseconds());
        m_anchorWhenShown = true;
    } else if (starts) {
        // The new timeline starts where the previous picture's time ends, so
        // that one stays up for its duration; showing the first picture of the
        // new timeline fixes the anchor.
        anchor(seconds, dueNanoseconds(m_scheduledSeconds) + nanosecondsOf(m_scheduledDuration));
        m_anchorWhenShown = true;
    }
    m_scheduledSeconds = seconds;
    m_scheduledDuration = durationSeconds;
    m_scheduledLive = live;
    return starts;
}

double FramePacer::millisecondsUntilDue()
{
    if (!m_paced)
        return 0.0;
    const double wait = double(dueNanoseconds(m_scheduledSeconds) - clockNanoseconds()) / 1e6;
    if (wait < -maxLateMilliseconds && !m_scheduledLive) {
        anchor(m_scheduledSeconds, clockNanoseconds());
        return 0.0;
    }
    return wait;
}

void FramePacer::shown(bool outOfTime)
{
    if (outOfTime || m_anchorWhenShown)
        anchor(m_scheduledSeconds, clockNanoseconds());
    m_anchorWhenShown = false;
}

void FramePacer::moveUp(double milliseconds)
{
    m_anchorNanoseconds -= qint64(std::llround(milliseconds * 1e6));
}

void FramePacer::pause()
{
    if (m_paused)
        return;
    m_pausedAtNanoseconds = m_wall.nsecsElapsed();
    m_paused = true;
}

void FramePacer::resume()
{
    if (!m_paused)
        return;
    m_pausedNanoseconds += m_wall.nsecsElapsed() - m_pausedAtNanoseconds;
    m_paused = false;
}

bool FramePacer::isTooLate(double millisecondsUntilDue, double shownForSeconds)
{
    return -millisecondsUntilDue > shownForSeconds * 1000.0;
}

qint64 FramePacer::clockNanoseconds() const
{
    return (m_paused ? m_pausedAtNanoseconds : m_wall.nsecsElapsed()) - m_pausedNanoseconds;
}

qint64 FramePacer::dueNanoseconds(double seconds) const
{
    return m_anchorNanoseconds + nanosecondsOf(seconds - m_anchorSeconds);
}

void FramePacer::anchor(double seconds, qint64 clockNanoseconds)
{
    m_anchorSeconds = seconds;
    m_anchorNanoseconds = clockNanoseconds;
    m_anchored = true;
}

double FramePacer::secondsBetween(double earlierSeconds, double earlierDuration, double laterSeconds,
                                  bool laterStartsTimeline)
{
    if (laterStartsTimeline || isJump(earlierSeconds, earlierDuration, laterSeconds))
        return earlierDuration;
    return std::max(0.0, laterSeconds - earlierSeconds);
}

bool FramePacer::isJump(double fromSeconds, double fromDuration, double toSeconds)
{
    return std::abs(toSeconds - fromSeconds) > std::max(jumpFrameDurations * fromDuration, minJumpSeconds);
}
