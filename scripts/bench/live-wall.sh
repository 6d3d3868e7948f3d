#!/usr/bin/env bash
# A wall of live cameras: how often the window is composed, how late the
# pictures reach it (latency_ms: from the packet read to the push), and how
# many are dropped, for the player built here and, with BASELINE_PLAYER, an
# older build beside it, runs alternating. The cameras are loopback RTSP
# servers (the tests' GStreamer camera), one per tile, started one after the
# other so that their phases differ. A benchmark, not a test.
#
#   scripts/bench.sh live-wall
#
# Environment: PLAYER (a player built already, run instead of the one in the
# benchmark build), BASELINE_PLAYER (none by default), BENCH_TILES (default
# 9), BENCH_SECONDS (each run, default 15), BENCH_ROUNDS (default 2). Writes
# bench/results/live-wall.txt.
set -euo pipefail
# shellcheck source=scripts/bench-helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-helpers.sh"

report_file="$results/live-wall.txt"
tiles="${BENCH_TILES:-9}"
seconds="${BENCH_SECONDS:-15}"
rounds="${BENCH_ROUNDS:-2}"
player="${PLAYER:-$build/examples/player/openglwidget_player}"

inputs=()
for i in $(seq 1 "$tiles"); do
    /usr/bin/python3 "$root/tests/player/rtsp_camera.py" --size 640x360 --rate 25 >"$scratch/camera-$i.url" &
    at_exit "kill $!"
    while [ ! -s "$scratch/camera-$i.url" ]; do sleep 0.2; done
    inputs+=("$(head -1 "$scratch/camera-$i.url")")
done

: >"$report_file"
report "Live wall: $tiles RTSP cameras of 640x360@25 on 127.0.0.1, ${seconds} s a run, $rounds rounds; one Xvfb with llvmpipe"
report "$(machine_line)"
report "player ${PLAYER:-of the benchmark build}${BASELINE_PLAYER:+, baseline $BASELINE_PLAYER}"
report "$(printf '%-10s %6s %12s %14s %12s %8s' who round flushes/s latency_ms dropped_% load)"
whos=(player)
[ -n "${BASELINE_PLAYER:-}" ] && whos=(baseline player)
for round in $(seq 1 "$rounds"); do
    for who in "${whos[@]}"; do
        binary=$player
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
