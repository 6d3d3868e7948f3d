#pragma once

#include <QSize>

#include <atomic>

// How many threads the process's decoders and conversions may start, shared
// out between the streams that play at once, so that a wall of many small
// streams does not start many times as many threads as there are cores.
class ThreadBudget
{
public:
    static ThreadBudget& process();

    void setStreamCount(int streams);
    // For FFmpeg's thread_count: 0 lets it pick one per core.
    int decoderThreads(QSize frameSize) const;
    // For the converter's bands: 0 is one per core.
    int conversionBands(QSize frameSize) const;

private:
    int coresPerStream() const;
    int threadsFor(QSize frameSize) const;

    std::atomic<int> m_streams{1};
};
