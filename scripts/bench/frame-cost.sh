#!/usr/bin/env bash
# The cost of a frame on screen through each path (frame_cost); writes
# frame_cost.csv, frame_cost.png and frame_cost.txt into the results folder.
# The shared library of a base revision (BENCH_BASE_REV, default main; empty
# for none) is built too and timed beside this tree's, as "base library".
#   scripts/bench.sh frame-cost -- [frame_cost options, e.g. --frames 50]
set -euo pipefail
# shellcheck source=scripts/bench-helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-helpers.sh"

run=("$build/bench/frame_cost/frame_cost" --out "$results")
base_rev="${BENCH_BASE_REV-main}"
if [[ -n "$base_rev" ]]; then
    base_tree "$base_rev"
    release_configure "$base_source" "$base_build" -DOPENGLWIDGET_BUILD_EXAMPLES=OFF -DOPENGLWIDGET_BUILD_BENCH=OFF
    cmake --build "$base_build" -j "$jobs" --target OpenGLWidget >/dev/null
    run+=(--base-library "$(find "$base_build" -maxdepth 1 -name 'libOpenGLWidget*.so.1' | head -n 1)")
fi
run+=("$@")
# From the root, so the paths the benchmark prints are the repository's.
cd "$root"
{ [[ -z "$base_rev" ]] || echo "base library: built from $base_revision"; "${run[@]}"; } | tee "$results/frame_cost.txt"
