#!/usr/bin/env bash
# A wall of live cameras: how often the window is composed, how late the
# pictures reach it (latency_ms: from the packet read to the push), and how
# many are dropped, for the player built here and, with BASELINE_PLAYER, an
# older build beside it, runs alternating. The cameras are loopback RTSP
# servers (the tests' GStreamer camera), one per tile, started one after the
# other so that their phases differ. A benchmark, not a test.
#
#   BUILD_DIR=build BASELINE_PLAYER=/path/to/openglwidget_player scripts/run-bench-live-wall.sh
#
# Environment: BUILD_DIR (default build-bench-capacity), BENCH_TILES (default
# 9), BENCH_SECONDS (each run, default 15), BENCH_ROUNDS (default 2),
# BENCH_RESULTS (default bench/results/live-wall, which gets .txt).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build-bench-capacity}"
results="${BENCH_RESULTS:-$root/bench/results/live-wall}"
tiles="${BENCH_TILES:-9}"
seconds="${BENCH_SECONDS:-15}"
rounds="${BENCH_ROUNDS:-2}"

if [ -z "${BENCH_LIVE_IN_XVFB:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1200x24" env BENCH_LIVE_IN_XVFB=1 "$0" "$@"
fi

scratch="$(mktemp -d)"
cameras=()
trap 'kill "${cameras[@]}" 2>/dev/null; rm -rf "$scratch"' EXIT
# shellcheck source=scripts/bench-helpers.sh
source "$root/scripts/bench-helpers.sh"
inputs=()
for i in $(seq 1 "$tiles"); do
    /usr/bin/python3 "$root/tests/player/rtsp_camera.py" --size 640x360 --rate 25 >"$scratch/camera-$i.url" &
    cameras+=($!)
    while [ ! -s "$scratch/camera-$i.url" ]; do sleep 0.2; done
    inputs+=("$(head -1 "$scratch/camera-$i.url")")
done

: >"$results.txt"
report "Live wall: $tiles RTSP cameras of 640x360@25 on 127.0.0.1, ${seconds} s a run, $rounds rounds; one Xvfb with llvmpipe"
report "player $(git -C "$root" rev-parse --short HEAD)${BASELINE_PLAYER:+, baseline $BASELINE_PLAYER}"
report "$(printf '%-10s %6s %12s %14s %12s %8s' who round flushes/s latency_ms dropped_% load)"
whos=(player)
[ -n "${BASELINE_PLAYER:-}" ] && whos=(baseline player)
for round in $(seq 1 "$rounds"); do
    for who in "${whos[@]}"; do
        binary="$build_dir/examples/player/openglwidget_player"
        [ "$who" = baseline ] && binary=$BASELINE_PLAYER
        before=$(load)
        "$binary" "${inputs[@]}" --quit-after "$seconds" --stats >"$scratch/$who.out" 2>"$scratch/$who.err"
        total=$(grep '^total ' "$scratch/$who.out")
        latency=$(grep '^tile=' "$scratch/$who.out" | sed -nE 's/.* latency_ms=([0-9.]+).*/\1/p' \
            | awk '{ sum += $1 } END { if (NR) printf "%.1f", sum / NR; else print "-" }')
        shown=$(stat_of frames "$total")
        dropped=$(stat_of dropped "$total")
        report "$(printf '%-10s %6d %12s %14s %12.2f %8s' "$who" "$round" "$(stat_of flushes_per_s "$total")" \
            "$latency" "$(echo "100 * $dropped / ($shown + $dropped)" | bc -l)" "$before")"
    done
done
report "flushes/s: compositions of the window a second (its tick is 25 a second); latency_ms: the tiles' mean."
