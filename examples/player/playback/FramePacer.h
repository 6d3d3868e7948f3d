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
    // (a loop back to the start, a seek). `live`: from a source that sends in
    // real time, whose delay must not grow with each stall. True when the
    // picture starts a timeline, as asked or because its timestamp jumps.
    bool schedule(double seconds, double durationSeconds, bool startsTimeline, bool live);
    // Milliseconds until the scheduled picture is due: positive to wait,
    // negative when it is late. Always 0 when unpaced. Very late, the clock is
    // moved to it, unless it is live: then it stays, and the pictures behind
    // it are dropped until one is on time again (isTooLate).
    double millisecondsUntilDue();
    // The scheduled picture went on screen; `outOfTime`: not when it was due
    // but at once (a step, a seek), so the clock starts again from it.
    void shown(bool outOfTime);
    // Makes every picture due `milliseconds` sooner (negative: later), as a
    // live source's delay shrinks or grows.
    void moveUp(double milliseconds);

    void pause();
    void resume();
    bool isPaused() const { return m_paused; }

    // Like ffplay: a picture later than the time it would stay up (until the
    // next one is due, `shownForSeconds`) is not worth showing once the next
    // is ready.
    static bool isTooLate(double millisecondsUntilDue, double shownForSeconds);
    // How long a picture at `earlierSeconds` stays up before the next one (at
    // `laterSeconds`) is due: the difference of their timestamps, or the
    // earlier one's duration where the next starts a timeline of its own.
    static double secondsBetween(double earlierSeconds, double earlierDuration, double laterSeconds,
                                 bool laterStartsTimeline);

private:
    qint64 clockNanoseconds() const;
    qint64 dueNanoseconds(double seconds) const;
    void anchor(double seconds, qint64 clockNanoseconds);
    static bool isJump(double fromSeconds, double fromDuration, double toSeconds);

    QElapsedTimer m_wall;
    qint64 m_pausedAtNanoseconds = 0;
    qint64 m_pausedNanoseconds = 0; // all paused time before the current pause
    double m_anchorSeconds = 0.0;
    qint64 m_anchorNanoseconds = 0;
    double m_scheduledSeconds = 0.0;
    double m_scheduledDuration = 0.0;
    bool m_scheduledLive = false;
    bool m_anchored = false;
    bool m_anchorWhenShown = false; // the scheduled anchor is provisional until its picture shows
    bool m_paused = false;
    bool m_paced;
};
