#include "playback/LiveDelay.h"

#include <algorithm>

namespace {

// The pictures judged together: those that came over at least a second, and at least this many.
constexpr qint64 windowNanoseconds = 1'000'000'000;
constexpr int windowPictures = 10;
// Arrivals this even are a steady sender's, with a loaded machine's jitter; a
// burst of more than a few pictures spreads their slack wider.
constexpr double steadySpreadMilliseconds = 100.0;
// Less than this is not worth a move of the clock.
constexpr double leastMoveMilliseconds = 5.0;

} // namespace

double LiveDelay::arrived(double slackMilliseconds, qint64 readyNanoseconds)
{
    if (m_pictures == 0) {
        m_firstReadyNanoseconds = readyNanoseconds;
        m_leastSlack = slackMilliseconds;
        m_mostSlack = slackMilliseconds;
    }
    ++m_pictures;
    m_leastSlack = std::min(m_leastSlack, slackMilliseconds);
    m_mostSlack = std::max(m_mostSlack, slackMilliseconds);
    if (m_pictures < windowPictures || readyNanoseconds - m_firstReadyNanoseconds < windowNanoseconds)
        return 0.0;
    const bool steady = m_mostSlack - m_leastSlack <= steadySpreadMilliseconds;
    const double move = steady && m_leastSlack >= leastMoveMilliseconds ? m_leastSlack : 0.0;
    restart();
    return move;
}

void LiveDelay::restart()
{
    m_pictures = 0;
}
