#pragma once

#include <QElapsedTimer>

#include <functional>

// Frame rate and per-frame costs, both over the last whole second (for the
// status line) and over the whole run (for the summary at exit).
class PlaybackStats
{
public:
    struct Figures
    {
        qint64 frames = 0;
        double framesPerSecond = 0.0;
        double uploadMilliseconds = 0.0;  // time spent in the refresh call
        double convertMilliseconds = 0.0; // conversion and rotation on the decode thread
    };

    // Counts one pushed frame. True when it closed a one-second window, so
    // that lastSecond() has fresh figures.
    bool record(qint64 convertNanoseconds, qint64 uploadNanoseconds);

    // Pictures decoded but never shown: replaced in the mailbox or too late.
    void countDropped(int frames);
    // Told of every drop as it is counted.
    void setDropListener(std::function<void(int frames)> listener) { m_dropListener = std::move(listener); }
    qint64 droppedFrames() const { return m_dropped; }

    // A live picture pushed `nanoseconds` after it was sent.
    void recordLatency(qint64 nanoseconds);
    // From sending to pushing, over the live pictures pushed; negative without any.
    double meanLatencyMilliseconds() const;

    bool hasLastSecond() const { return m_lastSecond.frames > 0; }
    Figures lastSecond() const { return m_lastSecond; }
    Figures wholeRun() const;

private:
    struct Tally
    {
        qint64 startNanoseconds = 0;
        qint64 frames = 0;
        qint64 convertNanoseconds = 0;
        qint64 uploadNanoseconds = 0;

        void add(qint64 convert, qint64 upload);
        Figures figures(qint64 nowNanoseconds, qint64 intervals) const;
    };

    QElapsedTimer m_clock;
    Tally m_window;
    Tally m_run;
    Figures m_lastSecond;
    qint64 m_lastFrameNanoseconds = 0;
    qint64 m_dropped = 0;
    std::function<void(int)> m_dropListener;
    qint64 m_latencyNanoseconds = 0;
    qint64 m_latencyFrames = 0;
};
