#pragma once

#include <benchmark/benchmark.h>

// A benchmark main() that reports through `reporter` (which may add its own
// summary after the table).
inline int runWithReporter(int argc, char** argv, benchmark::BenchmarkReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
