#pragma once

#include <QSize>

#include <atomic>

// How many threads the process gives each stream's decoder and converter. One
// budget for the whole process, over the cores QThread::idealThreadCount()
// reports: a stream gets only as many threads as its frame size needs
// (measured, see ThreadBudget.cpp), and never more than its share of the
// cores, so that many streams together do not start many times the cores.
class ThreadBudget
{
public:
    static ThreadBudget& process();

    explicit ThreadBudget(int cores);

    // How many streams play at once (1 by default); their decoders and
    // converters share the cores.
    void setStreamCount(int streams);
    // FFmpeg's thread_count for a decoder of pictures of this size: 1 decodes
    // on the calling thread alone.
    int decoderThreads(QSize frameSize) const;
    // How many bands the converter splits a picture of this size into.
    int conversionBands(QSize frameSize) const;

private:
    int coresPerStream() const;

    const int m_cores;
    std::atomic<int> m_streams{1};
};
