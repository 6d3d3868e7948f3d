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
    // How long to wait before showing the picture stamped `seconds`; 0 means now.
    int millisecondsUntil(double seconds);

private:
    void anchorAt(double seconds);

    QElapsedTimer m_clock;
    double m_anchorSeconds = 0.0;
    bool m_anchored = false;
    bool m_paced;
};
