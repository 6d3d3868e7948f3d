#!/usr/bin/env bash
# The long run: 10,000 small YUV frames and 1,000 RGBA frames of changing
# sizes into one shown widget, with heap and RSS samples every 500 frames.
# Fails when memory keeps growing after the warm-up.
#
#   scripts/run-long.sh [--heaptrack] [BUILD_DIR]   (default: build)
# --heaptrack also records the run with heaptrack and prints its summary.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
heaptrack=
if [[ ${1:-} == --heaptrack ]]; then
    heaptrack=1
    shift
fi
build_dir=${1:-"$source_dir/build"}

cmake -S "$source_dir" -B "$build_dir" -G Ninja
cmake --build "$build_dir" --target long_run

program="$build_dir/tests/stress/long_run"
xvfb=(xvfb-run -a -s "-screen 0 1920x1200x24")
if [[ -n $heaptrack ]]; then
    "${xvfb[@]}" heaptrack -o "$build_dir/long_run.heaptrack" "$program"
    heaptrack_print "$build_dir"/long_run.heaptrack.*.zst | grep -E "^(total runtime|calls to allocation|temporary memory|peak heap memory|peak RSS|total memory leaked)"
else
    "${xvfb[@]}" "$program"
fi
