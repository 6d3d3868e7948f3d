#!/usr/bin/env bash
# What a live tile out of sight costs: one 1280x720 25 fps H.264 stream (a
# key frame every 2 s, as cameras are often set up) from an ffmpeg sender on
# 127.0.0.1, through the player's source and decode worker, in sight and out
# of it in turns; the process's CPU time over each, and how soon a picture
# comes once the tile is back.
#   scripts/run-bench-in-sight.sh [SECONDS_PER_TURN] [ROUNDS]   (default 5 s, 4 rounds)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench-in-sight}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOPENGLWIDGET_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target player_in_sight >&2

port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
ffmpeg -hide_banner -v error -re -f lavfi -i testsrc2=s=1280x720:r=25 -c:v libx264 -preset ultrafast \
    -tune zerolatency -g 50 -pix_fmt yuv420p -flush_packets 1 -f mpegts "tcp://127.0.0.1:$port?listen=1" &
sender=$!
trap 'kill $sender 2>/dev/null || true; wait $sender 2>/dev/null || true' EXIT

echo "load average: $(uptime | sed -E 's/.*load average: //'); $(nproc) cores"
"$build/bench/player_in_sight" "tcp://127.0.0.1:$port" "$@"
echo "load average: $(uptime | sed -E 's/.*load average: //')"
