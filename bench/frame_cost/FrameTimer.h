#pragma once

#include <QVector>

#include <cstdint>

// What one path cost per frame: wall-clock spread and process CPU time.
struct FrameCost
{
    int frames = 0;
    double medianMs = 0;
    double p95Ms = 0;
    // All threads of this process (software GL renders on worker threads),
    // divided by the frame count. Work done by the X server is not included.
    double cpuMsPerFrame = 0;
};

// Times frames, in one or more runs: wall clock per frame, process CPU time
// over the runs (what happens between runs is not counted).
class FrameTimer
{
public:
    explicit FrameTimer(int frames);

    void startRun();
    void startFrame();
    void endFrame();
    void endRun();
    FrameCost cost() const;

private:
    static std::int64_t wallNs();
    static std::int64_t processCpuNs();
    static double percentileMs(const QVector<std::int64_t>& sortedNs, double fraction);

    QVector<std::int64_t> m_frameNs;
    std::int64_t m_frameStart = 0;
    std::int64_t m_cpuStart = 0;
    std::int64_t m_cpuNs = 0;
};
