#pragma once

#include <QSize>

// How many threads each stream's decoder and converter get. One budget for
// the whole run, handed to every stream: a stream gets only as many threads
// as its frame size needs (measured, see ThreadBudget.cpp), and never more
// than its share of the cores, so that many streams together do not start
// many times the cores.
class ThreadBudget
{
public:
    // Over the cores QThread::idealThreadCount() reports.
    ThreadBudget();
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

    int m_cores;
    int m_streams = 1;
};
