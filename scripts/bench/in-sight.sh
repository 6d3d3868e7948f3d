#!/usr/bin/env bash
# What a live tile out of sight costs: one 1280x720 25 fps H.264 stream (a
# key frame every 2 s, as cameras are often set up) from an ffmpeg sender on
# 127.0.0.1, through the player's source and decode worker, in sight and out
# of it in turns; the process's CPU time over each, and how soon a picture
# comes once the tile is back. Writes bench/results/in_sight.txt.
#   scripts/bench.sh in-sight -- [SECONDS_PER_TURN] [ROUNDS]   (default 5 s, 4 rounds)
set -euo pipefail
# shellcheck source=scripts/bench-helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-helpers.sh"

port=$(free_port)
ffmpeg -hide_banner -v error -re -f lavfi -i testsrc2=s=1280x720:r=25 -c:v libx264 -preset ultrafast \
    -tune zerolatency -g 50 -pix_fmt yuv420p -flush_packets 1 -f mpegts "tcp://127.0.0.1:$port?listen=1" &
sender=$!
at_exit "kill $sender 2>/dev/null; wait $sender 2>/dev/null"

record "$results/in_sight.txt" "$build/bench/player_in_sight" "tcp://127.0.0.1:$port" "$@"
