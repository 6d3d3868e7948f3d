#!/usr/bin/env bash
# Builds the conversion benchmark in Release and runs it: a 1920x1080 frame
# converted from RGBA to YUV 4:2:0 by the library and by the per-pixel
# reference, next to a memory-traffic floor. Extra arguments go to the
# benchmark (e.g. --benchmark_repetitions=5).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench-conversion}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DOPENGLWIDGET_BUILD_TESTS=OFF -DOPENGLWIDGET_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" --target bench_conversion
"$build/bench/bench_conversion" "$@"
