#!/usr/bin/env bash
# The Python package against C++ on the same work, in one run under one
# virtual X server with Mesa llvmpipe:
#
# - refresh: time in one refresh_yuv420 call for a 1920x1080 frame from
#   packed numpy planes, from bytes and from 2-D views into padded rows,
#   against refreshYUV420Image called from C++ (through ctypes) on the same
#   widget in the same process, the four interleaved call by call (medians
#   of CALLS calls each, ROUNDS rounds; bench/python_refresh);
# - playback: process CPU time (user + system, /usr/bin/time) per frame shown
#   of examples/python/player.py against the demo player on the same
#   generated 1080p30 clips in the same 960x540 video area, with drops,
#   interleaved;
# - conversion: the Python host's ways from PyAV's limited-range BT.601
#   frames to a picture the widget shows right, per frame of the BT.601 clip
#   (bench/python_refresh/conversion_routes.py).
#
# A benchmark, not a test: only the ratios within one run mean anything, and
# the load average is printed with them.
#
#   scripts/bench.sh python
#
# Environment: BINDING (PyQt5 or PySide2, default PyQt5), ROUNDS (default
# 5), BENCH_SECONDS (clip length, default 10), CALLS (default 300). Writes
# bench/results/python.txt.
set -euo pipefail
# shellcheck source=scripts/bench-helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-helpers.sh"

report_file="$results/python.txt"
binding="${BINDING:-PyQt5}"
rounds="${ROUNDS:-5}"
seconds="${BENCH_SECONDS:-10}"
calls="${CALLS:-300}"

export PYTHONPATH="$build/python"
cpp_player="$build/examples/player/openglwidget_player"
python_player="$root/examples/python/player.py"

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
    printf '%s\n\n' "$(machine_line)"
    /usr/bin/python3 "$root/bench/python_refresh/refresh_yuv420.py" "$binding" \
        "$build/bench/python_refresh/libpython_refresh_cpp.so" "$rounds" "$calls" 2>/dev/null
} | tee "$report_file"

{
    printf '\nplayback of %s s 1080p30 clips (limited range) in a 960x540 video area: CPU ms per frame shown\n' "$seconds"
    printf '%-14s %-6s %12s %8s %12s %8s %12s %6s\n' clip round c++_cpu_ms dropped py_cpu_ms dropped py/c++ load
} >>"$report_file"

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
            "$python_ms" "$python_dropped" "$(printf %.3f "$(ratio "$python_ms" "$cpp_ms")")" "$(load)" >>"$report_file"
    done
done
{
    printf '\nconversion of the 1080p BT.601 clip'"'"'s frames, ms per frame, median of %s rounds\n' "$rounds"
    /usr/bin/python3 "$root/bench/python_refresh/conversion_routes.py" "$scratch/1080p30-bt601.mp4" "$rounds" 2>/dev/null
    printf '\nload after: %s\n' "$(load_averages)"
} >>"$report_file"
cat "$report_file"
