#pragma once

#include "ResultTable.h"

#include <QSize>
#include <QVector>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class FramePath;

using PathList = std::vector<std::unique_ptr<FramePath>>;

// Runs every path at every size over one ring of frames per size. Each path's
// frames are split over several rounds, every round visiting all paths in
// turn (set-up, untimed warm-up, timed frames, tear-down), so that a change in
// the machine's load during the run hits all paths alike.
class BenchRunner
{
public:
    BenchRunner(int frames, int rounds, std::size_t ringBytes);

    ResultTable run(const QVector<QSize>& sizes, const std::function<PathList()>& makePaths) const;

private:
    // One round of `path`: `frames` timed frames into `timer`. Returns its evidence.
    QString runRound(FramePath& path, class FrameRing& ring, int frames, class FrameTimer& timer) const;

    int m_frames;
    int m_rounds;
    std::size_t m_ringBytes;
};
