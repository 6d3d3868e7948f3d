#!/usr/bin/env bash
# What the names on a wall's tiles cost: 16 tiles (BENCH_TILES) of 640x360 H.264 at 25 fps,
# played through the player's wall with --labels and without, in turn (on,
# off, on, off...) so that the machine's load falls on both alike, under one
# virtual X server with Mesa's llvmpipe. It reports each run's process CPU
# (user + system) and the median of each side, and their ratio. A benchmark,
# not a test.
#
#   scripts/run-bench-wall-labels.sh
#
# Environment: BUILD_DIR (default build-bench-wall, a Release build), PLAYER
# (a player already built, instead of building one), BENCH_SECONDS (clip
# length, default 10), BENCH_PAIRS (default 5), BENCH_RESULTS (default
# bench/results/wall-labels, which gets .txt and .csv).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build-bench-wall}"
results="${BENCH_RESULTS:-$root/bench/results/wall-labels}"
seconds="${BENCH_SECONDS:-10}"
pairs="${BENCH_PAIRS:-5}"

if [ -z "${BENCH_LABELS_IN_XVFB:-}" ]; then
    if [ -z "${PLAYER:-}" ]; then
        cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOPENGLWIDGET_BUILD_TESTS=OFF >/dev/null
        cmake --build "$build_dir" --target openglwidget_player
    fi
    exec xvfb-run -a -s "-screen 0 1920x1200x24" env BENCH_LABELS_IN_XVFB=1 "$0" "$@"
fi

player="${PLAYER:-$build_dir/examples/player/openglwidget_player}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
tiles="${BENCH_TILES:-16}"
rate=25
frames=$((rate * seconds))

# shellcheck source=scripts/bench-helpers.sh
source "$root/scripts/bench-helpers.sh"
make_tile_clips tile "$tiles" 640x360 "$rate" "$seconds"

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$results.txt"
echo "run,labels,cpu_seconds,total_dropped,flushes_per_s" >"$results.csv"
report "Wall labels benchmark: $tiles tiles of 640x360 at $rate fps, $frames frames each, $pairs pairs of runs"
report "machine: $(nproc) cores; player $(git -C "$root" rev-parse --short HEAD); load before: $(uptime | sed -E 's/.*load average: //')"
report "$(printf '%-5s %-7s %8s %12s %10s' run labels cpu_s total_drop flushes/s)"
for run in $(seq 1 "$pairs"); do
    for labels in on off; do
        flag=()
        [ "$labels" = on ] && flag=(--labels)
        /usr/bin/time -f "%U %S" -o "$scratch/time" \
            "$player" "${inputs[@]}" "${flag[@]}" --frames "$frames" --stats >"$scratch/out" 2>"$scratch/err" || {
            tail -5 "$scratch/err" >&2
            exit 1
        }
        read -r user system <"$scratch/time"
        cpu=$(echo "$user + $system" | bc -l)
        dropped=$(grep '^total ' "$scratch/out" | sed -E 's/.* dropped=([0-9]+).*/\1/')
        flushes=$(grep '^total ' "$scratch/out" | sed -E 's/.*flushes_per_s=([0-9.]+).*/\1/')
        echo "$cpu" >>"$scratch/cpu-$labels"
        echo "$run,$labels,$cpu,$dropped,$flushes" >>"$results.csv"
        report "$(printf '%-5d %-7s %8.2f %12d %10s' "$run" "$labels" "$cpu" "$dropped" "$flushes")"
    done
done
on=$(median <"$scratch/cpu-on")
off=$(median <"$scratch/cpu-off")
report ""
report "$(printf 'median cpu_s: labels on %.2f, off %.2f; on / off: %.3f' "$on" "$off" "$(echo "$on / $off" | bc -l)")"
report "load after: $(uptime | sed -E 's/.*load average: //')"
report "cpu_s: user + system time of the process for the whole run, start-up included."
