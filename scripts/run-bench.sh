#!/usr/bin/env bash
# Builds the frame_cost benchmark in Release and runs it; writes
# frame_cost.csv, frame_cost.png and frame_cost.txt into the results folder.
# The shared library of a base revision (BENCH_BASE_REV, default main; empty
# for none) is built too and timed beside this tree's, as "base library".
# Usage: scripts/run-bench.sh [frame_cost options, e.g. --frames 50]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BENCH_BUILD_DIR:-$root/build-bench}"
results="${BENCH_RESULTS_DIR:-$root/bench/results}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DOPENGLWIDGET_BUILD_TESTS=OFF -DOPENGLWIDGET_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" --target frame_cost
mkdir -p "$results"

run=("$build/bench/frame_cost/frame_cost" --out "$results")
base_rev="${BENCH_BASE_REV-main}"
if [[ -n "$base_rev" ]]; then
    base_rev=$(git -C "$root" rev-parse --short "$base_rev")
    base_src="$build/base-$base_rev"
    rm -rf "$base_src"
    mkdir -p "$base_src"
    git -C "$root" archive "$base_rev" | tar -x -C "$base_src"
    cmake -S "$base_src" -B "$base_src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DOPENGLWIDGET_BUILD_TESTS=OFF -DOPENGLWIDGET_BUILD_EXAMPLES=OFF -DOPENGLWIDGET_BUILD_BENCH=OFF >/dev/null
    cmake --build "$base_src/build" --target OpenGLWidget >/dev/null
    base_lib=$(find "$base_src/build" -maxdepth 1 -name 'libOpenGLWidget*.so.1' | head -n 1)
    run+=(--base-library "$base_lib")
fi
run+=("$@")
if [[ -z "${DISPLAY:-}" ]]; then
    # Deep enough for the 3840x2160 window; the default 8-bit screen breaks GLX.
    run=(xvfb-run -a -s "-screen 0 3840x2160x24" "${run[@]}")
fi
# From the root, so the paths the benchmark prints are the repository's.
cd "$root"
{ [[ -z "$base_rev" ]] || echo "base library: built from $base_rev"; "${run[@]}"; } | tee "$results/frame_cost.txt"
echo "results in $results"
