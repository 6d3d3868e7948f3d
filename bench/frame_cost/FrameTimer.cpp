/*
 * Collects one wall-clock duration per frame and a sum of process CPU time per run, and cost()
 * reduces them to a summary. Calls nest as startRun(), then startFrame() and endFrame() around
 * each frame, then endRun(); further runs add to the same totals.
 */
#include "FrameTimer.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

std::int64_t nanoseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

constexpr double nsPerMs = 1e6;

} // namespace

FrameTimer::FrameTimer(int frames)
{
    m_frameNs.reserve(frames);
}

std::int64_t FrameTimer::wallNs()
{
    // The monotonic clock does not jump when the system time is set.
    return nanoseconds(CLOCK_MONOTONIC);
}

std::int64_t FrameTimer::processCpuNs()
{
    return nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
}

void FrameTimer::startRun()
{
    m_cpuStart = processCpuNs();
}

void FrameTimer::startFrame()
{
    m_frameStart = wallNs();
}

void FrameTimer::endFrame()
{
    m_frameNs.append(wallNs() - m_frameStart);
}

// Nearest-rank percentile.
double FrameTimer::percentileMs(const QVector<std::int64_t>& sortedNs, double fraction)
{
    // Of 10 frames, 0.5 picks the 5th smallest and 0.95 the 10th. The list must not be empty.
    const int rank = std::max(1, int(std::ceil(fraction * sortedNs.size())));
    return double(sortedNs.at(rank - 1)) / nsPerMs;
}

void FrameTimer::endRun()
{
    m_cpuNs += processCpuNs() - m_cpuStart;
}

FrameCost FrameTimer::cost() const
{
    FrameCost cost;
    cost.frames = m_frameNs.size();
    // Without frames the cost stays all zero; the percentile lookup and the division below need at
    // least one.
    if (cost.frames == 0)
        return cost;
    QVector<std::int64_t> sorted = m_frameNs;
    std::sort(sorted.begin(), sorted.end());
    cost.medianMs = percentileMs(sorted, 0.5);
    cost.p95Ms = percentileMs(sorted, 0.95);
    cost.cpuMsPerFrame = double(m_cpuNs) / nsPerMs / cost.frames;
    return cost;
}
