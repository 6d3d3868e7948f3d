#include "FramePacer.h"

namespace {

// Further off than this the clock is moved rather than caught up with: a
// stall (or a timestamp jump) would otherwise cost a burst of dropped
// pictures, or stop playback.
constexpr double maxLateMilliseconds = 500.0;
constexpr double maxEarlyMilliseconds = 5000.0;

} // namespace

FramePacer::FramePacer(bool paced)
    : m_paced(paced)
{
}

void FramePacer::restart()
{
    m_anchored = false;
}

double FramePacer::millisecondsUntil(double seconds)
{
    if (!m_paced)
        return 0.0;
    if (!m_anchored) {
        anchorAt(seconds);
        return 0.0;
    }
    const double due = (seconds - m_anchorSeconds) * 1000.0;
    const double wait = due - double(m_clock.nsecsElapsed()) / 1e6;
    if (wait < -maxLateMilliseconds || wait > maxEarlyMilliseconds) {
        anchorAt(seconds);
        return 0.0;
    }
    return wait;
}

bool FramePacer::isTooLate(double millisecondsUntilDue, double durationSeconds)
{
    return -millisecondsUntilDue > durationSeconds * 1000.0;
}

void FramePacer::anchorAt(double seconds)
{
    m_anchorSeconds = seconds;
    m_clock.start();
    m_anchored = true;
}
