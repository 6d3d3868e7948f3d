#include "ThreadBudget.h"

#include <QThread>

#include <algorithm>

namespace {

// A 640x360 picture decodes and converts in a few milliseconds on one core;
// larger ones get a thread for each such share of pixels.
constexpr qint64 pixelsPerThread = 640 * 360;

} // namespace

ThreadBudget& ThreadBudget::process()
{
    static ThreadBudget budget;
    return budget;
}

void ThreadBudget::setStreamCount(int streams)
{
    m_streams.store(std::max(1, streams));
}

int ThreadBudget::decoderThreads(QSize frameSize) const
{
    // One stream keeps FFmpeg's own choice, which plays 4K on its own.
    return m_streams.load() == 1 ? 0 : threadsFor(frameSize);
}

int ThreadBudget::conversionBands(QSize frameSize) const
{
    return m_streams.load() == 1 ? 0 : threadsFor(frameSize);
}

int ThreadBudget::coresPerStream() const
{
    return std::max(1, QThread::idealThreadCount() / m_streams.load());
}

int ThreadBudget::threadsFor(QSize frameSize) const
{
    const qint64 pixels = qint64(std::max(0, frameSize.width())) * std::max(0, frameSize.height());
    const int wanted = int(std::max<qint64>(1, pixels / pixelsPerThread));
    return std::clamp(wanted, 1, coresPerStream());
}
