#include "BenchRunner.h"

#include "FramePath.h"
#include "FrameRing.h"
#include "FrameTimer.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

namespace {

// Enough to leave first-frame storage allocation and cold code behind.
int warmUpFrames(int frames)
{
    return std::clamp(frames / 10, 2, 20);
}

} // namespace

BenchRunner::BenchRunner(int frames, std::size_t ringBytes)
    : m_frames(frames)
    , m_ringBytes(ringBytes)
{
}

ResultTable BenchRunner::run(const QVector<QSize>& sizes, const std::function<PathList()>& makePaths) const
{
    ResultTable table;
    for (const QSize& size : sizes) {
        FrameRing ring(size, m_ringBytes);
        std::fprintf(stderr, "%dx%d: ring of %d frames, %.0f MiB\n", size.width(), size.height(),
                     ring.yuvCount(), double(ring.totalYuvBytes()) / (1 << 20));
        for (const std::unique_ptr<FramePath>& path : makePaths())
            table.add(measure(*path, ring));
    }
    return table;
}

ResultTable::Row BenchRunner::measure(FramePath& path, FrameRing& ring) const
{
    if (path.input() == FrameInput::Rgba)
        ring.rgba(0);
    path.setUp(ring);
    const int warmUp = warmUpFrames(m_frames);
    for (int index = 0; index < warmUp; ++index)
        path.pushFrame(ring, index);

    const int frames = path.frameCount(m_frames);
    FrameTimer timer(frames);
    timer.startRun();
    for (int index = warmUp; index < warmUp + frames; ++index) {
        timer.startFrame();
        path.pushFrame(ring, index);
        timer.endFrame();
    }
    const FrameCost cost = timer.endRun();
    const QString evidence = path.evidence();
    path.tearDown();
    // Let deferred deletions and window unmapping finish outside any timed run.
    QCoreApplication::processEvents();

    std::fprintf(stderr, "  %-40s %4d frames  median %8.3f ms  p95 %8.3f ms  cpu %8.3f ms%s%s\n",
                 qPrintable(path.name()), cost.frames, cost.medianMs, cost.p95Ms, cost.cpuMsPerFrame,
                 evidence.isEmpty() ? "" : "  | ", qPrintable(evidence));
    return { ring.size(), path.name(), path.input(), cost, evidence };
}
