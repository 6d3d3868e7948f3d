#!/usr/bin/env bash
# How long a key takes to act on a wall of 16 x 1920x1080 H.264 at 25 fps
# (BENCH_SIZE, BENCH_TILES) while it plays: BENCH_PRESSES presses of `s` on a
# quiet machine, then as many beside stress-ng on every core, under one
# virtual X server with Mesa's llvmpipe. A key acts when the snapshot it asks
# for is written; each phase also gives the window's compositions a second.
# A benchmark, not a test.
#
#   scripts/bench.sh key-delay
#
# Environment: BENCH_TILES (default 16), BENCH_SIZE (default 1920x1080),
# BENCH_PRESSES (default 20). Writes bench/results/key_delay.txt.
set -euo pipefail
# shellcheck source=scripts/bench-helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-helpers.sh"

player="$build/examples/player/openglwidget_player"
tiles="${BENCH_TILES:-16}"
size="${BENCH_SIZE:-1920x1080}"
presses="${BENCH_PRESSES:-20}"
command -v stress-ng >/dev/null || { echo "key-delay needs stress-ng: scripts/install-deps.sh --bench" >&2; exit 1; }

make_tile_clips tile "$tiles" "$size" 25 10
cd "$scratch"  # where the snapshots go, each removed once it is seen
run() {
    echo "Key delay benchmark: a wall of $tiles x $size at 25 fps, looping; $presses presses of s a phase"
    /usr/bin/python3 "$root/scripts/bench/key_delay.py" --presses "$presses" \
        --hog-command "stress-ng --cpu $(nproc) --quiet" -- "$player" "${inputs[@]}" --loop
    echo "delay: from xdotool's start to the player's snapshot line (xdotool's start, the grab and the PNG included); after_sent: from xdotool's return"
}
record "$results/key_delay.txt" run
