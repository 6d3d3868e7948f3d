#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class PresentTimer;

// The one timer of a window's playbacks. Each playback asks to be woken when
// its next picture is due. Aligned, pictures are shown on a grid of ticks one
// frame apart (the shortest frame duration of the playbacks' latest pictures), each on the tick
// nearest its time, so that the pictures of many tiles that are due at about
// the same time are pushed in one pass of the GUI thread and reach the screen
// in one flush of the window, as a display's refresh would take them: none is
// off by more than half a tick. Pictures that become due between ticks (a
// live camera's, one that arrived late, one after a late swap) go up at once
// at once if the tick under way has not been composed yet (they join its
// composition), otherwise at the next: the window is composed at most once a
// tick, whatever the phases of its cameras. Unaligned, each playback wakes at its own time.
class PresentScheduler : public QObject
{
public:
    explicit PresentScheduler(bool aligned, QObject* parent = nullptr);

    // Aligned: counts the compositions of `window` (its update requests), so
    // that pictures that become due after a tick's composition wait for the
    // next tick, while those before it join it.
    void watchCompositions(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class PresentTimer;

    struct Wake
    {
        PresentTimer* timer;
        qint64 dueNanoseconds;
    };

    void add(PresentTimer* timer, qint64 inNanoseconds);
    void updateTick();
    void remove(PresentTimer* timer);
    bool isWaiting(const PresentTimer* timer) const;
    bool isAligned() const { return m_aligned; }
    bool isDue(double millisecondsUntilDue);
    bool mayJoin(qint64 tick) const;
    qint64 tickFor(qint64 dueNanoseconds) const;
    void wakeDue();
    void arm();

    QElapsedTimer m_clock;
    QTimer m_timer;
    std::vector<PresentTimer*> m_timers; // every playback's, waiting or not
    std::vector<Wake> m_waiting;
    // The timers one wake-up fires, kept so that steady playback allocates nothing.
    std::vector<PresentTimer*> m_due;
    qint64 m_tickNanoseconds = 0;
    // Aligned: the tick of the last picture let go up, and the one being woken for.
    qint64 m_usedTick = -1;
    qint64 m_passTick = -1;
    // The window was composed since the used tick's first picture went up.
    bool m_composedSinceUse = false;
    QPointer<QWidget> m_window;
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
    // Whether pictures go up on the ticks of a wall.
    bool isAligned() const;
    // Whether a picture due in `millisecondsUntilDue` (negative: late) goes up
    // now: within 1 ms of its time, or, aligned, when its tick has come and no
    // other picture went up in a tick since. True takes the tick: the caller
    // pushes the picture, which lasts `frameSeconds`.
    bool isDue(double millisecondsUntilDue, double frameSeconds);

private:
    friend class PresentScheduler;

    // Playbacks may outlive their window's scheduler at exit.
    QPointer<PresentScheduler> m_scheduler;
    std::function<void()> m_wake;
    qint64 m_frameNanoseconds = 0; // of its latest picture, for the scheduler's tick
};
