#!/usr/bin/env bash
# What the names on a wall's tiles cost: 16 tiles (BENCH_TILES) of 640x360 H.264 at 25 fps,
# played through the player's wall with --labels and without, in turn (on,
# off, on, off...) so that the machine's load falls on both alike, under one
# virtual X server with Mesa's llvmpipe. It reports each run's process CPU
# (user + system) and the median of each side, and their ratio. A benchmark,
# not a test.
#
#   scripts/bench.sh wall-labels
#
# Environment: BENCH_TILES (default 16), BENCH_SECONDS (clip length, default
# 10), BENCH_PAIRS (default 5). Writes bench/results/wall-labels.{txt,csv}
# (wall-labels-4tiles.* for BENCH_TILES=4).
set -euo pipefail
# shellcheck source=scripts/bench-helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-helpers.sh"

player="$build/examples/player/openglwidget_player"
tiles="${BENCH_TILES:-16}"
seconds="${BENCH_SECONDS:-10}"
pairs="${BENCH_PAIRS:-5}"
rate=25
frames=$((rate * seconds))
out="$results/wall-labels"
[ "$tiles" = 16 ] || out+="-${tiles}tiles"
report_file="$out.txt"

make_tile_clips tile "$tiles" 640x360 "$rate" "$seconds"

: >"$report_file"
echo "run,labels,cpu_seconds,total_dropped,flushes_per_s" >"$out.csv"
report "Wall labels benchmark: $tiles tiles of 640x360 at $rate fps, $frames frames each, $pairs pairs of runs"
report "$(machine_line)"
report "$(printf '%-5s %-7s %8s %12s %10s' run labels cpu_s total_drop flushes/s)"
for run in $(seq 1 "$pairs"); do
    for labels in on off; do
        flag=()
        [ "$labels" = on ] && flag=(--labels)
        timed "$scratch/out" "$player" "${inputs[@]}" "${flag[@]}" --frames "$frames" --stats
        cpu=$cpu_seconds
        dropped=$(grep '^total ' "$scratch/out" | sed -E 's/.* dropped=([0-9]+).*/\1/')
        flushes=$(grep '^total ' "$scratch/out" | sed -E 's/.*flushes_per_s=([0-9.]+).*/\1/')
        echo "$cpu" >>"$scratch/cpu-$labels"
        echo "$run,$labels,$cpu,$dropped,$flushes" >>"$out.csv"
        report "$(printf '%-5d %-7s %8.2f %12d %10s' "$run" "$labels" "$cpu" "$dropped" "$flushes")"
    done
done
on=$(median <"$scratch/cpu-on")
off=$(median <"$scratch/cpu-off")
report ""
report "$(printf 'median cpu_s: labels on %.2f, off %.2f; on / off: %.3f' "$on" "$off" "$(echo "$on / $off" | bc -l)")"
report "load after: $(load_averages)"
report "cpu_s: user + system time of the process for the whole run, start-up included."
