#pragma once

#include <QElapsedTimer>

// The playback clock: maps timestamps to wall time, from an anchor that is
// set when a picture starting a timeline goes on screen (the first one, the
// first after a loop back to the start, a seek or a timestamp jump). It stops
// while paused, so paused time makes nothing late.
class FramePacer
{
public:
    explicit FramePacer(bool paced);

    // Decides when the next picture is due; called once for every picture, in
    // order. `startsTimeline`: its timestamps do not follow the previous ones
    // (a loop back to the start, a seek).
    void schedule(double seconds, double durationSeconds, bool startsTimeline);
    // Milliseconds until the scheduled picture is due: positive to wait,
    // negative when it is late. Always 0 when unpaced.
    double millisecondsUntilDue();
    // The scheduled picture went on screen; `outOfTime`: not when it was due
    // but at once (a step, a seek), so the clock starts again from it.
    void shown(bool outOfTime);

    void pause();
    void resume();
    bool isPaused() const { return m_paused; }

    // Like ffplay: a picture later than its own duration is not worth showing
    // once a newer one is ready.
    static bool isTooLate(double millisecondsUntilDue, double durationSeconds);

private:
    qint64 clockNanoseconds() const;
    qint64 dueNanoseconds(double seconds) const;
    void anchor(double seconds, qint64 clockNanoseconds);
    bool jumpsFromLast(double seconds) const;

    QElapsedTimer m_wall;
    qint64 m_pausedAtNanoseconds = 0;
    qint64 m_pausedNanoseconds = 0; // all paused time before the current pause
    double m_anchorSeconds = 0.0;
    qint64 m_anchorNanoseconds = 0;
    double m_scheduledSeconds = 0.0;
    double m_scheduledDuration = 0.0;
    bool m_anchored = false;
    bool m_anchorWhenShown = false; // the scheduled anchor is provisional until its picture shows
    bool m_paused = false;
    bool m_paced;
};
