/*
 * Compares each tile's frame count with the copy kept from the previous call: 50 frames, then 60
 * after 2 s, is a rate of 5.
 */
#include "playback/SlowestTileRate.h"

#include <algorithm>

double SlowestTileRate::sample(const std::vector<TileSample>& tiles, double seconds)
{
    double slowest = -1.0;
    const double interval = seconds - m_lastSeconds;
    if (m_last.size() == tiles.size() && interval > 0.0) {
        for (size_t i = 0; i < tiles.size(); ++i) {
            if (!tiles[i].playing || !m_last[i].playing)
                continue;
            const double rate = double(tiles[i].frames - m_last[i].frames) / interval;
            slowest = slowest < 0.0 ? rate : std::min(slowest, rate);
        }
    }
    // Kept even when nothing could be compared, so the next call has a baseline.
    m_last = tiles;
    m_lastSeconds = seconds;
    return slowest;
}
