#pragma once

#include <QtGlobal>

#include <vector>

// A tile as the wall's periodic total line sees it: the pictures it has
// shown so far, and whether it is to show more now (its source is not in
// trouble, it has not ended and is not paused).
struct TileSample
{
    qint64 frames = 0;
    bool playing = false;
};

// The rate of pictures of the slowest tile since the last sample, among the
// tiles that played at both samples: a tile starved by a busy machine
// counts, a camera that is down (and says so) does not.
class SlowestTileRate
{
public:
    // Pictures a second of the slowest such tile since the last call; -1
    // at the first call, or when no tile played throughout.
    double sample(const std::vector<TileSample>& tiles, double seconds);

private:
    std::vector<TileSample> m_last;
    double m_lastSeconds = 0.0;
};
