/*
 * Builds one ring per size and a fresh set of paths for it, then drives the paths round by round
 * and adds one table row per path and size. Paths, timers and evidence are parallel arrays sharing
 * one index, so a path's timer gathers frames from all its rounds while its evidence is that of
 * the last round run. Progress goes to stderr.
 */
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
    // A tenth of the requested frames within 2 to 20: 5 frames give 2, 100 give 10, 1000 give 20.
    return std::clamp(frames / 10, 2, 20);
}

} // namespace

BenchRunner::BenchRunner(int frames, int rounds, std::size_t ringBytes)
    : m_frames(frames)
    , m_rounds(rounds)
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
        const PathList paths = makePaths();
        std::vector<FrameTimer> timers;
        std::vector<QString> evidence(paths.size());
        for (const std::unique_ptr<FramePath>& path : paths)
            timers.emplace_back(path->frameCount(m_frames));
        for (int round = 0; round < m_rounds; ++round) {
            for (std::size_t at = 0; at < paths.size(); ++at) {
                FramePath& path = *paths[at];
                const int total = path.frameCount(m_frames);
                // The first total % m_rounds rounds take one frame more, so the shares add up to
                // total: 100 frames in 3 rounds are 34, 33 and 33. A path with fewer frames than
                // rounds sits out the later ones.
                const int frames = total / m_rounds + (round < total % m_rounds ? 1 : 0);
                if (frames > 0)
                    evidence[at] = runRound(path, ring, frames, timers[at]);
            }
        }
        for (std::size_t at = 0; at < paths.size(); ++at) {
            const FrameCost cost = timers[at].cost();
            std::fprintf(stderr, "  %-40s %4d frames  median %8.3f ms  p95 %8.3f ms  cpu %8.3f ms\n",
                         qPrintable(paths[at]->name()), cost.frames, cost.medianMs, cost.p95Ms, cost.cpuMsPerFrame);
            table.add({ size, paths[at]->name(), paths[at]->input(), cost, evidence[at] });
        }
    }
    return table;
}

QString BenchRunner::runRound(FramePath& path, FrameRing& ring, int frames, FrameTimer& timer) const
{
    // The ring makes its RGBA images on first use; asking now keeps that conversion out of the
    // warm-up and the timed frames.
    if (path.input() == FrameInput::Rgba)
        ring.rgba(0);
    path.setUp(ring);
    const int warmUp = warmUpFrames(m_frames);
    for (int index = 0; index < warmUp; ++index)
        path.pushFrame(ring, index);

    // Start each round elsewhere in the ring, so rounds do not replay the same frames.
    const int first = warmUp + timer.cost().frames;
    timer.startRun();
    // With 10 warm-up frames and 34 already timed, this round starts at index 44; the ring wraps
    // the index.
    for (int index = first; index < first + frames; ++index) {
        timer.startFrame();
        path.pushFrame(ring, index);
        timer.endFrame();
    }
    timer.endRun();
    // Must be read before tearDown(), which may destroy the window whose counters it reports.
    const QString evidence = path.evidence();
    path.tearDown();
    // Let deferred deletions and window unmapping finish outside any timed run.
    QCoreApplication::processEvents();
    return evidence;
}
