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

// Runs every path at every size over one ring of frames per size: set-up,
// untimed warm-up frames, then the timed frames.
class BenchRunner
{
public:
    BenchRunner(int frames, std::size_t ringBytes);

    ResultTable run(const QVector<QSize>& sizes, const std::function<PathList()>& makePaths) const;

private:
    ResultTable::Row measure(FramePath& path, class FrameRing& ring) const;

    int m_frames;
    std::size_t m_ringBytes;
};
