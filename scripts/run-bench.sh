#!/usr/bin/env bash
# Builds the frame_cost benchmark in Release and runs it; writes
# frame_cost.csv, frame_cost.png and frame_cost.txt into the results folder.
# Usage: scripts/run-bench.sh [frame_cost options, e.g. --frames 50]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BENCH_BUILD_DIR:-$root/build-bench}"
results="${BENCH_RESULTS_DIR:-$root/bench/results}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DOPENGLWIDGET_BUILD_TESTS=OFF -DOPENGLWIDGET_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" --target frame_cost
mkdir -p "$results"

run=("$build/bench/frame_cost/frame_cost" --out "$results" "$@")
if [[ -z "${DISPLAY:-}" ]]; then
    # Deep enough for the 3840x2160 window; the default 8-bit screen breaks GLX.
    run=(xvfb-run -a -s "-screen 0 3840x2160x24" "${run[@]}")
fi
# From the root, so the paths the benchmark prints are the repository's.
cd "$root"
"${run[@]}" | tee "$results/frame_cost.txt"
echo "results in $results"
