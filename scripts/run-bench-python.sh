#!/usr/bin/env bash
# The Python package against C++ on the same work, in one run under one
# virtual X server with Mesa llvmpipe, the runs being compared interleaved:
#
# - refresh: time in one refresh_yuv420 call for a 1920x1080 frame from
#   numpy (packed planes, and 2-D views into padded rows), against
#   refreshYUV420Image called from C++ on the same frame, in QByteArrays and
#   over memory of its own (medians of CALLS calls each,
#   bench/python_refresh); the ratios are to the faster of the two;
# - playback: process CPU time (user + system, /usr/bin/time) per frame shown
#   of examples/python/player.py against the demo player on the same
#   generated 1080p30 clips in the same 960x540 video area, with drops;
# - conversion: the Python host's ways from PyAV's limited-range BT.601
#   frames to a picture the widget shows right, per frame of the BT.601 clip
#   (bench/python_refresh/conversion_routes.py).
#
# A benchmark, not a test: only the ratios within one run mean anything, and
# the load average is printed with them.
#
#   scripts/run-bench-python.sh
#
# Environment: BUILD_DIR (default build-bench-python, a Release build of the
# Qt 5 library), BINDING (PyQt5 or PySide2, default PyQt5), ROUNDS (default
# 3), BENCH_SECONDS (clip length, default 10), CALLS (default 300),
# BENCH_RESULTS (default bench/results/python.txt).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build-bench-python}"
results="${BENCH_RESULTS:-$root/bench/results/python.txt}"
binding="${BINDING:-PyQt5}"
rounds="${ROUNDS:-3}"
seconds="${BENCH_SECONDS:-10}"
calls="${CALLS:-300}"

if [ -z "${BENCH_PYTHON_IN_XVFB:-}" ]; then
    "$root/scripts/install-deps.sh"
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DOPENGLWIDGET_BUILD_TESTS=OFF -DOPENGLWIDGET_BUILD_BENCH=ON -DOPENGLWIDGET_BUILD_PYTHON=ON >/dev/null
    cmake --build "$build_dir" --target openglwidget_player openglwidget_python refresh_yuv420_cpp
    exec xvfb-run -a -s "-screen 0 1920x1200x24" env BENCH_PYTHON_IN_XVFB=1 "$0" "$@"
fi

export PYTHONPATH="$build_dir/python"
cpp_player="$build_dir/examples/player/openglwidget_player"
python_player="$root/examples/python/player.py"
cpp_refresh="$build_dir/bench/python_refresh/refresh_yuv420_cpp"
python_refresh="$root/bench/python_refresh/refresh_yuv420.py"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

source "$root/scripts/bench-helpers.sh"

# name, colour matrix (scale filter / container tag), the Python player's
# flags (PyAV 10 does not tell it the matrix, and it guesses BT.709 for HD).
clips=(
    "1080p30-bt601 bt601 smpte170m --matrix=bt601"
    "1080p30-bt709 bt709 bt709 --matrix=bt709"
)

make_clip() {
    local name=$1 matrix=$2 tag=$3
    ffmpeg -hide_banner -v error -y -f lavfi -i "testsrc2=s=1920x1080:r=30:d=$seconds" \
        -vf "scale=out_color_matrix=$matrix:out_range=tv,format=yuv420p" \
        -c:v libx264 -preset fast -color_range tv -colorspace "$tag" -color_primaries "$tag" \
        -color_trc "$([ "$tag" = bt709 ] && echo bt709 || echo smpte170m)" "$scratch/$name.mp4"
}

{
    printf 'Python package against C++: %s, %s rounds, one Xvfb with Mesa llvmpipe\n' "$binding" "$rounds"
    printf 'machine: %s cores, %s; load before: %s; commit %s\n\n' "$(nproc)" \
        "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)" "$(uptime | sed -E 's/.*load average: //')" \
        "$(git -C "$root" rev-parse --short HEAD)"
    printf 'refresh_yuv420, 1920x1080, median of %s calls (us)\n' "$calls"
    printf '%-6s %14s %12s %10s %10s %16s %16s %6s\n' round c++_qbytearray c++_aligned packed padded packed/aligned padded/aligned load
} >"$results"

for round in $(seq "$rounds"); do
    cpp_line=$("$cpp_refresh" "$calls" 2>/dev/null | grep aligned_median_us=)
    python_line=$(/usr/bin/python3 "$python_refresh" "$binding" "$calls" 2>/dev/null | grep packed_median_us=)
    cpp_us=$(stat_of aligned_median_us "$cpp_line")
    packed_us=$(stat_of packed_median_us "$python_line")
    padded_us=$(stat_of padded_median_us "$python_line")
    printf '%-6s %14s %12s %10s %10s %16s %16s %6s\n' "$round" "$(stat_of qbytearray_median_us "$cpp_line")" \
        "$cpp_us" "$packed_us" "$padded_us" \
        "$(printf %.3f "$(ratio "$packed_us" "$cpp_us")")" "$(printf %.3f "$(ratio "$padded_us" "$cpp_us")")" "$(load)" >>"$results"
done

{
    printf '\nplayback of %s s 1080p30 clips (limited range) in a 960x540 video area: CPU ms per frame shown\n' "$seconds"
    printf '%-14s %-6s %12s %8s %12s %8s %12s %6s\n' clip round c++_cpu_ms dropped py_cpu_ms dropped py/c++ load
} >>"$results"

for description in "${clips[@]}"; do
    read -r name matrix tag python_flags <<<"$description"
    make_clip "$name" "$matrix" "$tag"
    for round in $(seq "$rounds"); do
        # --frames past the clip's end makes both players stop there.
        timed "$scratch/out" "$cpp_player" "$scratch/$name.mp4" --frames 1000000 --stats
        stats=$(grep '^path=' "$scratch/out")
        cpp_ms=$(echo "1000 * $cpu_seconds / $(stat_of frames "$stats")" | bc -l)
        cpp_dropped=$(stat_of dropped "$stats")
        timed "$scratch/out" /usr/bin/python3 "$python_player" "$scratch/$name.mp4" --binding "$binding" --stats $python_flags
        stats=$(grep '^frames=' "$scratch/out")
        python_ms=$(echo "1000 * $cpu_seconds / $(stat_of frames "$stats")" | bc -l)
        python_dropped=$(stat_of dropped "$stats")
        printf '%-14s %-6s %12.2f %8s %12.2f %8s %12s %6s\n' "$name" "$round" "$cpp_ms" "$cpp_dropped" \
            "$python_ms" "$python_dropped" "$(printf %.3f "$(ratio "$python_ms" "$cpp_ms")")" "$(load)" >>"$results"
    done
done
{
    printf '\nconversion of the 1080p BT.601 clip'"'"'s frames, ms per frame, median of %s rounds\n' "$rounds"
    /usr/bin/python3 "$root/bench/python_refresh/conversion_routes.py" "$scratch/1080p30-bt601.mp4" "$rounds" 2>/dev/null
} >>"$results"
cat "$results"
