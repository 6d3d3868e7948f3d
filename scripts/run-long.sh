#!/usr/bin/env bash
# The long run: 10,000 small YUV frames and 1,000 RGBA frames of changing
# sizes into one shown widget, with heap and RSS samples every 500 frames.
# Fails when memory keeps growing after the warm-up.
#
#   scripts/run-long.sh [--heaptrack] [BUILD_DIR]   (default: build)
# --heaptrack also records the run with heaptrack and prints its summary.
#
#   scripts/run-long.sh --wall [MINUTES] [BUILD_DIR]   (default: 30 minutes)
# plays the demo player as a camera wall of 16 tiles from a playlist instead:
# 12 looping 640x360 25 fps clips, 2 live TCP senders (ffmpeg), 1 RTSP camera
# (GStreamer's RTSP server, over TCP) stopped and started again every 5
# minutes (a sixth of the run when that is shorter), and 1 input that takes
# the connection and never sends. It samples the player's resident memory
# every 30 s (a thirtieth of shorter runs) and fails when
#   - the player crashed or exited with an error,
#   - its memory at the end exceeds 1.05 times that at minute 5 (the sixth),
#   - a restart of the camera was not playing again within 1 s of the camera
#     serving again,
#   - more than 1% of the frames were dropped.
# On a shared machine the drops follow the load, which it prints.
# With HOG=FROM-TO (minutes, e.g. HOG=10-20), stress-ng --cpu $(nproc) runs
# beside the wall from minute FROM to minute TO; then it also fails when
#   - a playing tile showed fewer than 2 pictures a second in any 5 s of
#     the hog (the total line's slowest_fps),
#   - more than 1% were dropped before the hog, or from 10 s after it to the end;
# the drops during the hog are printed, and camera restarts in it need only
# play again (not within 1 s).
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
heaptrack=
wall_minutes=
if [[ ${1:-} == --heaptrack ]]; then
    heaptrack=1
    shift
elif [[ ${1:-} == --wall ]]; then
    wall_minutes=30
    shift
    if [[ ${1:-} =~ ^[0-9]+([.][0-9]+)?$ ]]; then
        wall_minutes=$1
        shift
    fi
fi
build_dir=${1:-"$source_dir/build"}

if [[ -n $wall_minutes ]]; then
    exec "$source_dir/scripts/long-wall.sh" "$wall_minutes" "$build_dir"
fi

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DOPENGLWIDGET_BUILD_TESTS=ON
cmake --build "$build_dir" --target long_run

program="$build_dir/tests/stress/long_run"
xvfb=(xvfb-run -a -s "-screen 0 1920x1200x24")
if [[ -n $heaptrack ]]; then
    "${xvfb[@]}" heaptrack -o "$build_dir/long_run.heaptrack" "$program"
    heaptrack_print "$build_dir"/long_run.heaptrack.*.zst | grep -E "^(total runtime|calls to allocation|temporary memory|peak heap memory|peak RSS|total memory leaked)"
else
    "${xvfb[@]}" "$program"
fi
