#!/usr/bin/env bash
# Builds the context re-creation benchmark in Release and runs it under a
# virtual X server: reading both renderers back at 1080p and 4K against one
# frame upload. Extra arguments go to the benchmark (e.g.
# --benchmark_repetitions=5).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench-context-keep}"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DOPENGLWIDGET_BUILD_TESTS=OFF -DOPENGLWIDGET_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" --target bench_context_keep
xvfb-run -a -s "-screen 0 1920x1200x24" "$build/bench/bench_context_keep" "$@"
