#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

// Runs work on horizontal bands of a picture in parallel: threads of its own,
// started on first need and kept, plus the calling thread, which takes the
// first band and returns when all are done. A run allocates nothing.
class BandRunner
{
public:
    BandRunner() = default;
    BandRunner(const BandRunner&) = delete;
    BandRunner& operator=(const BandRunner&) = delete;
    ~BandRunner();

    // Calls work(band, firstRow, endRow) for up to `bands` bands that together
    // cover rows 0..rows-1, each a whole number of `rowStep` rows; `band`
    // numbers them from 0, so that each may keep scratch space of its own.
    template <typename Work>
    void run(int bands, int rows, int rowStep, Work&& work)
    {
        using Callable = std::remove_reference_t<Work>;
        runBands(bands, rows, rowStep, &work, [](void* context, int band, int first, int end) {
            (*static_cast<Callable*>(context))(band, first, end);
        });
    }

private:
    using BandFunction = void (*)(void* context, int band, int first, int end);

    void runBands(int bands, int rows, int rowStep, void* context, BandFunction function);
    void runBand(int band) const;
    void workerLoop(int band);

    std::vector<std::thread> m_threads; // thread i runs band i + 1
    std::mutex m_mutex;
    std::condition_variable m_started;
    std::condition_variable m_finished;
    unsigned m_generation = 0;
    int m_pending = 0;
    bool m_stopping = false;
    // The current run.
    int m_bands = 1;
    int m_rows = 0;
    int m_rowStep = 1;
    void* m_context = nullptr;
    BandFunction m_function = nullptr;
};
