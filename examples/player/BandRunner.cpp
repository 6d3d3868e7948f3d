#include "BandRunner.h"

#include <QThread>

#include <algorithm>

namespace {

// Past this the bands of a 1080p picture get too thin to pay for the hand-off.
constexpr int maximumBands = 8;

} // namespace

BandRunner::BandRunner(int bands)
    : m_bands(bands > 0 ? bands : std::clamp(QThread::idealThreadCount(), 1, maximumBands))
{
    m_workers.setMaxThreadCount(std::max(1, m_bands - 1));
}

void BandRunner::run(int rows, int rowStep, const std::function<void(int, int)>& work)
{
    const int steps = (rows + rowStep - 1) / rowStep;
    const int bands = std::clamp(steps, 1, m_bands);
    const auto bandStart = [&](int band) { return std::min(rows, steps * band / bands * rowStep); };
    for (int band = 1; band < bands; ++band) {
        const int first = bandStart(band);
        const int end = bandStart(band + 1);
        m_workers.start([&work, first, end] { work(first, end); });
    }
    work(0, bandStart(1));
    m_workers.waitForDone();
}
