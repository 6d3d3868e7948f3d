#!/usr/bin/env bash
# Runs the benchmarks from one Release build (build-bench, or BENCH_BUILD):
#
#   scripts/bench.sh --list                  names every benchmark and what it measures
#   scripts/bench.sh NAME...                 builds what they need and runs them in turn
#   scripts/bench.sh NAME -- ARGS...         ARGS go to that one benchmark
#
# Each benchmark is a script, scripts/bench/NAME.sh, and a line in the list
# below: the build targets it runs, the virtual X screen it runs under (or -
# for none), and what it measures. Its results go to bench/results (or
# BENCH_RESULTS). BENCH_JOBS sets the build's parallelism (default 6).
# A benchmark, not a test: only the ratios within one run mean anything, and
# each result names the load average it was measured under.
set -euo pipefail

# name | build targets | X screen | what it measures
benchmarks=(
    "frame-cost|frame_cost|3840x2160x24|the cost of a frame on screen through every path, against the plain QOpenGLWidget technique and a base revision's library"
    "frame-hashes|frame_hashes|1920x1200x24|framebuffer hashes of every kind of frame, this tree against a base revision (fails on a difference)"
    "conversion|bench_conversion|-|the CPU RGBA to YUV 4:2:0 conversion at 1080p against the per-pixel reference and a memory-traffic floor"
    "context-keep|bench_context_keep|1920x1200x24|reading the pictures back on a context re-creation, 1080p and 4K, against one frame upload"
    "player-convert|bench_player_convert|-|the demo player's conversion routes for a 1080p picture against a memcpy of its planes"
    "playback|openglwidget_player playback_floor playback_allocations|1920x1200x24|the demo player against mpv (default and filtered downscale) and Qt's floor, 540p60 to 4K30, with each one's aliasing"
    "wall|openglwidget_player wall_floor|1920x1200x24|the player as a wall of 16 x 360p25 and 16 x 1080p25 against as many mpv processes and Qt's floor"
    "wall-labels|openglwidget_player|1920x1200x24|the wall's CPU with tile names shown against without, in turns"
    "capacity|openglwidget_player|1920x1200x24|the most 360p25 and 720p25 inputs the player shows as one wall with at most 1% dropped, against as many mpv processes, with the GUI thread's CPU per picture"
    "key-delay|openglwidget_player|1920x1200x24|how long a key takes to act on a 16 x 1080p wall, on a quiet machine and beside a CPU hog on every core, with the compositions a second"
    "live-wall|openglwidget_player|1920x1200x24|a wall of loopback RTSP cameras: compositions per second, latency and drops, beside an older build"
    "in-sight|player_in_sight|-|a live tile's CPU out of sight against in sight, and its time back to a picture"
    "substream-switch|openglwidget_player|1920x1200x24|a wall tile's switch between a camera's sub-stream and its main stream (loopback RTSP), against the cameras' key-frame interval"
    "python|openglwidget_player openglwidget_python python_refresh_cpp|1920x1200x24|the Python package's refresh_yuv420 against the C++ call in one process, and its player against the demo player"
)

# shellcheck source=scripts/bench-helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/bench-helpers.sh"

field() { # LINE N: the Nth field of a line of the list
    cut -d'|' -f"$2" <<<"$1"
}

entry_of() { # NAME: its line of the list, or nothing
    local line
    for line in "${benchmarks[@]}"; do
        if [ "$(field "$line" 1)" = "$1" ]; then
            echo "$line"
            return
        fi
    done
}

list() {
    local line
    for line in "${benchmarks[@]}"; do
        printf '%-15s %s\n' "$(field "$line" 1)" "$(field "$line" 4)"
    done
}

usage() { # EXIT_CODE
    sed -n '2,6p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
    exit "$1"
}

names=()
arguments=()
while [ $# -gt 0 ]; do
    case $1 in
    --list) list; exit 0 ;;
    -h | --help) usage 0 ;;
    --) shift; arguments=("$@"); break ;;
    -*) usage 2 ;;
    *) names+=("$1") ;;
    esac
    shift
done
[ ${#names[@]} -gt 0 ] || usage 2
if [ ${#arguments[@]} -gt 0 ] && [ ${#names[@]} -ne 1 ]; then
    echo "bench.sh: arguments after -- go to one benchmark; name only one" >&2
    exit 2
fi

targets=()
for name in "${names[@]}"; do
    line=$(entry_of "$name")
    if [ -z "$line" ]; then
        echo "bench.sh: no benchmark named '$name'; these are:" >&2
        list >&2
        exit 2
    fi
    read -ra named_targets <<<"$(field "$line" 2)"
    targets+=("${named_targets[@]}")
done

release_configure "$root" "$build" -DOPENGLWIDGET_BUILD_BENCH=ON -DOPENGLWIDGET_BUILD_EXAMPLES=ON \
    -DOPENGLWIDGET_BUILD_PYTHON=ON
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

export BENCH_BUILD="$build" BENCH_RESULTS="$results" BENCH_JOBS="$jobs"
mkdir -p "$results"
for name in "${names[@]}"; do
    line=$(entry_of "$name")
    screen=$(field "$line" 3)
    run=("$root/scripts/bench/$name.sh" "${arguments[@]}")
    [ "$screen" = - ] || run=(xvfb-run -a -s "-screen 0 $screen" "${run[@]}")
    echo "== $name" >&2
    "${run[@]}"
done
