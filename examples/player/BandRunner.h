#pragma once

#include <QThreadPool>

#include <functional>

// Runs work on horizontal bands of a picture in parallel: a few worker threads
// of its own plus the calling thread, which also takes a band and returns
// when all are done.
class BandRunner
{
public:
    // bands: how many to split a picture into; 0 for one per core, up to a few.
    explicit BandRunner(int bands = 0);

    // Calls work(firstRow, endRow) for bands that together cover rows
    // 0..rows-1, each band a whole number of `rowStep` rows.
    void run(int rows, int rowStep, const std::function<void(int, int)>& work);

private:
    QThreadPool m_workers;
    int m_bands;
};
