/*
 * Splits rows into bands and runs them on kept worker threads plus the caller. A run is published
 * under the mutex with a new generation number, which wakes the workers; the last one to finish
 * wakes the caller. One run at a time is assumed, as its set-up lives in the members.
 */
#include "convert/BandRunner.h"

#include <algorithm>

BandRunner::~BandRunner()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_started.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void BandRunner::runBands(int bands, int rows, int rowStep, void* context, BandFunction function)
{
    const int steps = (rows + rowStep - 1) / rowStep;
    // Never more bands than row steps, and at least one.
    bands = std::max(1, std::min(bands, steps));
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (int(m_threads.size()) < bands - 1) {
            const int band = int(m_threads.size()) + 1;
            m_threads.emplace_back([this, band] { workerLoop(band); });
        }
        m_bands = bands;
        m_rows = rows;
        m_rowStep = rowStep;
        m_context = context;
        m_function = function;
        m_pending = bands - 1;
        // Workers compare this number with the last they saw, so each takes a run once.
        ++m_generation;
    }
    if (bands > 1)
        m_started.notify_all();
    runBand(0);
    std::unique_lock<std::mutex> lock(m_mutex);
    // The context points at the caller's work object, so returning earlier would leave workers
    // using it.
    m_finished.wait(lock, [this] { return m_pending == 0; });
}

// Reads the run's set-up, which stays fixed until every band has reported back.
void BandRunner::runBand(int band) const
{
    const int steps = (m_rows + m_rowStep - 1) / m_rowStep;
    // Five rows in steps of 2 make 3 steps; two bands get rows 0-1 and 2-4.
    const auto bandStart = [&](int index) { return std::min(m_rows, steps * index / m_bands * m_rowStep); };
    m_function(m_context, band, bandStart(band), bandStart(band + 1));
}

void BandRunner::workerLoop(int band)
{
    unsigned seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_started.wait(lock, [&] { return m_stopping || m_generation != seen; });
            if (m_stopping)
                return;
            seen = m_generation;
            // This run has fewer bands than there are threads, and m_pending does not count this
            // one.
            if (band >= m_bands)
                continue;
        }
        runBand(band);
        bool last = false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            last = --m_pending == 0;
        }
        if (last)
            m_finished.notify_one();
    }
}
