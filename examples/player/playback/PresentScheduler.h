#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

class PresentTimer;

// The one timer of a window's playbacks. Each playback asks to be woken when
// its next picture is due. Aligned, pictures are shown on a grid of ticks one
// frame apart (the shortest frame duration asked for), each on the tick
// nearest its time, so that the pictures of many tiles that are due at about
// the same time are pushed in one pass of the GUI thread and reach the screen
// in one flush of the window, as a display's refresh would take them: none is
// off by more than half a tick. Unaligned, each playback wakes at its own time.
class PresentScheduler : public QObject
{
public:
    explicit PresentScheduler(bool aligned, QObject* parent = nullptr);

private:
    friend class PresentTimer;

    struct Wake
    {
        PresentTimer* timer;
        qint64 dueNanoseconds;
        qint64 frameNanoseconds;
    };

    void add(PresentTimer* timer, qint64 inNanoseconds, qint64 frameNanoseconds);
    void remove(PresentTimer* timer);
    bool isWaiting(const PresentTimer* timer) const;
    bool isDue(double millisecondsUntilDue) const;
    qint64 tickFor(qint64 dueNanoseconds) const;
    void wakeDue();
    void arm();

    QElapsedTimer m_clock;
    QTimer m_timer;
    std::vector<Wake> m_waiting;
    // The timers one wake-up fires, kept so that steady playback allocates nothing.
    std::vector<PresentTimer*> m_due;
    qint64 m_tickNanoseconds = 0;
    bool m_aligned;
};

// One playback's wake-up through a PresentScheduler; used like a single-shot QTimer.
class PresentTimer
{
public:
    PresentTimer(PresentScheduler& scheduler, std::function<void()> wake);
    ~PresentTimer();
    PresentTimer(const PresentTimer&) = delete;
    PresentTimer& operator=(const PresentTimer&) = delete;

    // Wakes once after `milliseconds`, for a picture that lasts `frameSeconds`.
    void start(double milliseconds, double frameSeconds);
    void stop();
    bool isActive() const;
    // Whether a picture due in `millisecondsUntilDue` (negative: late) goes up
    // now: within 1 ms of its time, or, aligned, when its tick has come.
    bool isDue(double millisecondsUntilDue) const;

private:
    friend class PresentScheduler;

    // Playbacks may outlive their window's scheduler at exit.
    QPointer<PresentScheduler> m_scheduler;
    std::function<void()> m_wake;
};
