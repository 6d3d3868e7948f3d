#pragma once

#include <QElapsedTimer>

// Decides when a picture is due from its timestamp, against a wall clock that
// starts with the first picture (and again after restart()).
class FramePacer
{
public:
    explicit FramePacer(bool paced);

    // The next picture starts the clock again, e.g. after a loop back to the start.
    void restart();
    // Milliseconds until the picture stamped `seconds` is due: positive to
    // wait, negative when it is late. Always 0 when unpaced.
    double millisecondsUntil(double seconds);
    // Like ffplay: a picture later than its own duration is not worth showing
    // once a newer one is ready.
    static bool isTooLate(double millisecondsUntilDue, double durationSeconds);

private:
    void anchorAt(double seconds);

    QElapsedTimer m_clock;
    double m_anchorSeconds = 0.0;
    bool m_anchored = false;
    bool m_paced;
};
