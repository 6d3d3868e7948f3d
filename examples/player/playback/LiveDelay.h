#pragma once

#include <QtGlobal>

// How much sooner a live source's pictures could be shown. A source that
// sends in real time (a camera) has each picture arrive about as long before
// it is due as the one before it: when every picture of the last second came
// early by about the same time, that time is delay the source does not need
// (what arrived at once as FFmpeg probed the stream at the start, or after a
// stall), and the clock moves up by the least of it. A source that sends in
// bursts (HLS, a whole segment at once) has pictures arrive early by anything
// up to a burst's length: it needs its delay to play the bursts evenly, and
// keeps it.
class LiveDelay
{
public:
    // A picture that was ready at `readyNanoseconds` (steady clock) and is
    // due `slackMilliseconds` later (negative: it came late). Returns the
    // milliseconds the clock may move up by now; 0 for none.
    double arrived(double slackMilliseconds, qint64 readyNanoseconds);
    // What came before says nothing about what follows: a new timeline, a pause.
    void restart();

private:
    qint64 m_firstReadyNanoseconds = 0;
    double m_leastSlack = 0.0;
    double m_mostSlack = 0.0;
    int m_pictures = 0;
};
