#include "base/ThreadBudget.h"

#include <QThread>

#include <algorithm>

namespace {

// Pixels per picture that one thread takes. Measured on 1080p60 and 2160p30
// H.264 (README, "The demo player against mpv"): the process CPU time moved
// by less than the run-to-run noise between 1, 2, 4 and one decoder thread
// per core, and one decoder thread kept the 4K test clip at 30 fps, so a
// thread per 720p of picture leaves room for harder streams without a
// thread per core for each. The conversion takes 0.5 ms for 1080p on one
// thread (bench_player_convert), so one band serves up to 4K.
constexpr qint64 pixelsPerDecoderThread = 1280 * 720;
constexpr qint64 pixelsPerBand = 3840 * 2160;

int threadsFor(QSize frameSize, qint64 pixelsPerThread, int most)
{
    const qint64 pixels = qint64(std::max(0, frameSize.width())) * std::max(0, frameSize.height());
    const qint64 needed = (pixels + pixelsPerThread - 1) / pixelsPerThread;
    return int(std::clamp<qint64>(needed, 1, std::max(1, most)));
}

} // namespace

ThreadBudget::ThreadBudget()
    : ThreadBudget(QThread::idealThreadCount())
{
}

ThreadBudget::ThreadBudget(int cores)
    : m_cores(std::max(1, cores))
{
}

void ThreadBudget::setStreamCount(int streams)
{
    m_streams = std::max(1, streams);
}

int ThreadBudget::coresPerStream() const
{
    return std::max(1, m_cores / m_streams);
}

int ThreadBudget::decoderThreads(QSize frameSize) const
{
    return threadsFor(frameSize, pixelsPerDecoderThread, coresPerStream());
}

int ThreadBudget::conversionBands(QSize frameSize) const
{
    return threadsFor(frameSize, pixelsPerBand, coresPerStream());
}
