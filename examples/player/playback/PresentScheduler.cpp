#include "playback/PresentScheduler.h"

#include <QEvent>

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

void PresentScheduler::add(PresentTimer* timer, qint64 inNanoseconds)
{
    remove(timer);
    m_waiting.push_back({timer, m_clock.nsecsElapsed() + inNanoseconds});
    arm();
}

// One frame of the fastest playback, as its latest picture says: those that
// go up at once (live ones) count as much as those that wait.
void PresentScheduler::updateTick()
{
    qint64 shortestFrame = 0;
    for (const PresentTimer* timer : m_timers) {
        if (timer->m_frameNanoseconds > 0 && (shortestFrame == 0 || timer->m_frameNanoseconds < shortestFrame))
            shortestFrame = timer->m_frameNanoseconds;
    }
    m_tickNanoseconds = std::max(shortestTickNanoseconds, shortestFrame);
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

bool PresentScheduler::isDue(double millisecondsUntilDue)
{
    if (!m_aligned)
        return millisecondsUntilDue < dueMilliseconds;
    updateTick();
    // A late picture whose tick has passed goes up now; any other waits for its tick.
    const qint64 now = m_clock.nsecsElapsed();
    if (tickFor(now + qint64(millisecondsUntilDue * nanosecondsPerMillisecond))
        > now + qint64(dueMilliseconds * nanosecondsPerMillisecond))
        return false;
    // Within a wake-up, its tick; between them, the tick that began last.
    const qint64 tick = m_passTick >= 0 ? m_passTick : now / m_tickNanoseconds * m_tickNanoseconds;
    if (!mayJoin(tick))
        return false;
    if (tick > m_usedTick) {
        m_usedTick = tick;
        m_composedSinceUse = false;
    }
    return true;
}

// A tick whose composition is done takes no more pictures; an earlier tick's never.
bool PresentScheduler::mayJoin(qint64 tick) const
{
    return tick > m_usedTick || (tick == m_usedTick && !m_composedSinceUse);
}

void PresentScheduler::watchCompositions(QWidget* window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    window->installEventFilter(this);
}

bool PresentScheduler::eventFilter(QObject* watched, QEvent* event)
{
    // Each update request of the top-level widget composes the window.
    if (watched == m_window && event->type() == QEvent::UpdateRequest)
        m_composedSinceUse = true;
    return QObject::eventFilter(watched, event);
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
    m_passTick = tickFor(now);
    // Pictures that became due between ticks went up and were composed already in this one: the next takes these.
    if (m_aligned && !mayJoin(m_passTick)) {
        for (PresentTimer* timer : m_due) {
            if (timer)
                m_waiting.push_back({timer, m_clock.nsecsElapsed()});
        }
        m_passTick = -1;
        arm();
        return;
    }
    for (PresentTimer*& timer : m_due) {
        if (!timer)
            continue;
        // A copy, as the wake-up may delete the timer that holds it.
        const std::function<void()> wake = std::exchange(timer, nullptr)->m_wake;
        wake();
        if (!alive)
            return;
    }
    m_passTick = -1;
    arm();
}

void PresentScheduler::arm()
{
    if (m_waiting.empty()) {
        m_timer.stop();
        return;
    }
    updateTick();
    qint64 next = tickFor(m_waiting.front().dueNanoseconds);
    for (const Wake& wake : m_waiting)
        next = std::min(next, tickFor(wake.dueNanoseconds));
    // A tick that was composed is not woken for again.
    if (m_aligned && m_usedTick >= 0 && m_composedSinceUse)
        next = std::max(next, m_usedTick + m_tickNanoseconds);
    const qint64 wait = std::max<qint64>(0, next - m_clock.nsecsElapsed());
    m_timer.start(int(std::lround(double(wait) / nanosecondsPerMillisecond)));
}

PresentTimer::PresentTimer(PresentScheduler& scheduler, std::function<void()> wake)
    : m_scheduler(&scheduler)
    , m_wake(std::move(wake))
{
    scheduler.m_timers.push_back(this);
}

PresentTimer::~PresentTimer()
{
    stop();
    if (m_scheduler) {
        std::vector<PresentTimer*>& timers = m_scheduler->m_timers;
        timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
    }
}

void PresentTimer::start(double milliseconds, double frameSeconds)
{
    m_frameNanoseconds = qint64(frameSeconds * 1e9);
    if (m_scheduler)
        m_scheduler->add(this, qint64(milliseconds * nanosecondsPerMillisecond));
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

bool PresentTimer::isAligned() const
{
    return m_scheduler && m_scheduler->isAligned();
}

bool PresentTimer::isDue(double millisecondsUntilDue, double frameSeconds)
{
    m_frameNanoseconds = qint64(frameSeconds * 1e9);
    return m_scheduler ? m_scheduler->isDue(millisecondsUntilDue) : millisecondsUntilDue < dueMilliseconds;
}
