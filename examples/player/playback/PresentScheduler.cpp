#include "playback/PresentScheduler.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr qint64 nanosecondsPerMillisecond = 1000000;
// Pictures due within this of the timer firing are due.
constexpr double dueMilliseconds = 1.0;
// The grid never gets finer than a fast display's refresh, whatever a clip claims.
constexpr qint64 shortestTickNanoseconds = 1000000000 / 240;

} // namespace

PresentScheduler::PresentScheduler(bool aligned, QObject* parent)
    : QObject(parent)
    , m_aligned(aligned)
{
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PresentScheduler::wakeDue);
}

void PresentScheduler::add(PresentTimer* timer, qint64 inNanoseconds, qint64 frameNanoseconds)
{
    remove(timer);
    m_waiting.push_back({timer, m_clock.nsecsElapsed() + inNanoseconds, frameNanoseconds});
    arm();
}

void PresentScheduler::remove(PresentTimer* timer)
{
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                                   [timer](const Wake& wake) { return wake.timer == timer; }),
                    m_waiting.end());
    // Stopped, started again or deleted by an earlier wake-up of the pass under way: not woken by it.
    std::replace(m_due.begin(), m_due.end(), timer, static_cast<PresentTimer*>(nullptr));
}

bool PresentScheduler::isWaiting(const PresentTimer* timer) const
{
    return std::any_of(m_waiting.begin(), m_waiting.end(), [timer](const Wake& wake) { return wake.timer == timer; });
}

bool PresentScheduler::isDue(double millisecondsUntilDue) const
{
    if (!m_aligned)
        return millisecondsUntilDue < dueMilliseconds;
    // A late picture whose tick has passed goes up now; any other waits for its tick.
    const qint64 now = m_clock.nsecsElapsed();
    return tickFor(now + qint64(millisecondsUntilDue * nanosecondsPerMillisecond))
        <= now + qint64(dueMilliseconds * nanosecondsPerMillisecond);
}

// The nearest tick to `dueNanoseconds`, or the due time itself when unaligned.
qint64 PresentScheduler::tickFor(qint64 dueNanoseconds) const
{
    if (!m_aligned || m_tickNanoseconds <= 0)
        return dueNanoseconds;
    return (dueNanoseconds + m_tickNanoseconds / 2) / m_tickNanoseconds * m_tickNanoseconds;
}

void PresentScheduler::wakeDue()
{
    const qint64 now = m_clock.nsecsElapsed() + qint64(dueMilliseconds * nanosecondsPerMillisecond);
    m_due.clear();
    const auto due = [&](const Wake& wake) { return tickFor(wake.dueNanoseconds) <= now; };
    for (const Wake& wake : m_waiting) {
        if (due(wake))
            m_due.push_back(wake.timer);
    }
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(), due), m_waiting.end());
    // A wake-up may close a tile, its own or one still to be woken, or the whole window.
    const QPointer<PresentScheduler> alive(this);
    for (PresentTimer*& timer : m_due) {
        if (!timer)
            continue;
        // A copy, as the wake-up may delete the timer that holds it.
        const std::function<void()> wake = std::exchange(timer, nullptr)->m_wake;
        wake();
        if (!alive)
            return;
    }
    arm();
}

void PresentScheduler::arm()
{
    if (m_waiting.empty()) {
        m_timer.stop();
        return;
    }
    m_tickNanoseconds = shortestTickNanoseconds;
    qint64 shortestFrame = 0;
    for (const Wake& wake : m_waiting) {
        if (wake.frameNanoseconds > 0 && (shortestFrame == 0 || wake.frameNanoseconds < shortestFrame))
            shortestFrame = wake.frameNanoseconds;
    }
    m_tickNanoseconds = std::max(shortestTickNanoseconds, shortestFrame);
    qint64 next = tickFor(m_waiting.front().dueNanoseconds);
    for (const Wake& wake : m_waiting)
        next = std::min(next, tickFor(wake.dueNanoseconds));
    const qint64 wait = std::max<qint64>(0, next - m_clock.nsecsElapsed());
    m_timer.start(int(std::lround(double(wait) / nanosecondsPerMillisecond)));
}

PresentTimer::PresentTimer(PresentScheduler& scheduler, std::function<void()> wake)
    : m_scheduler(&scheduler)
    , m_wake(std::move(wake))
{
}

PresentTimer::~PresentTimer()
{
    stop();
}

void PresentTimer::start(double milliseconds, double frameSeconds)
{
    if (m_scheduler)
        m_scheduler->add(this, qint64(milliseconds * nanosecondsPerMillisecond), qint64(frameSeconds * 1e9));
}

void PresentTimer::stop()
{
    if (m_scheduler)
        m_scheduler->remove(this);
}

bool PresentTimer::isActive() const
{
    return m_scheduler && m_scheduler->isWaiting(this);
}

bool PresentTimer::isDue(double millisecondsUntilDue) const
{
    return m_scheduler ? m_scheduler->isDue(millisecondsUntilDue) : millisecondsUntilDue < dueMilliseconds;
}
