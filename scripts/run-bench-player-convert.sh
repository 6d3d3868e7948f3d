#!/usr/bin/env bash
# Builds the player's conversion benchmark in Release and runs it: one 1920x1080
# picture through each conversion route, next to a memcpy of its planes.
# Extra arguments go to the benchmark (e.g. --benchmark_repetitions=5).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench-player-convert}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOPENGLWIDGET_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_player_convert
"$build/bench/bench_player_convert" "$@"
