#!/usr/bin/env bash
# How long a wall tile takes to switch between a camera's sub-stream and its
# main stream: a wall of 4 tiles, the first a camera with both streams (two
# loopback RTSP cameras, 1920x1080 and 640x360 at 25 fps with a key frame a
# second), the others its sub-stream; its tile is shown alone (key 1) and put
# back, again and again. Each switch's time is the player's own (stderr
# "switched to the ... in S s": from the key press to the new stream's first
# picture pushed), set against the cameras' key-frame interval, which bounds
# what opening any stream costs. A benchmark, not a test.
#
#   scripts/bench.sh substream-switch
#
# Environment: PLAYER (a player built already), BENCH_ROUNDS (switches each
# way, default 10). Writes bench/results/substream-switch.txt.
set -euo pipefail
# shellcheck source=scripts/bench-helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-helpers.sh"

report_file="$results/substream-switch.txt"
rounds="${BENCH_ROUNDS:-10}"
player="${PLAYER:-$build/examples/player/openglwidget_player}"
keyframe_seconds=1

camera() { # NAME SIZE PATTERN: starts a camera; its URL in $scratch/NAME.url
    /usr/bin/python3 "$root/tests/player/rtsp_camera.py" --size "$2" --pattern "$3" >"$scratch/$1.url" &
    at_exit "kill $!"
    while [ ! -s "$scratch/$1.url" ]; do sleep 0.2; done
}
camera main 1920x1080 blue
camera sub 640x360 red
main_url=$(head -1 "$scratch/main.url")
sub_url=$(head -1 "$scratch/sub.url")
printf '#EXTM3U\n#EXTINF:-1,Lobby\n#EXTSUB:%s\n%s\n%s\n%s\n%s\n' "$sub_url" "$main_url" "$sub_url" "$sub_url" \
    "$sub_url" >"$scratch/cameras.m3u"

"$player" "$scratch/cameras.m3u" --rtsp-transport tcp --stats >"$scratch/player.out" 2>"$scratch/player.err" &
player_pid=$!
at_exit "kill $player_pid 2>/dev/null"
window=""
while [ -z "$window" ]; do
    sleep 0.2
    window=$(xdotool search --onlyvisible --pid "$player_pid" 2>/dev/null | head -1 || true)
done

switches() { # STREAM: how many switches to it the player reported
    grep -c "switched to the $1 in" "$scratch/player.err" || true
}
await_switch() { # STREAM COUNT: until the player reported COUNT switches to it (at most 60 s)
    local waited=0
    while [ "$(switches "$1")" -lt "$2" ]; do
        sleep 0.05
        waited=$((waited + 1))
        [ "$waited" -lt 1200 ] || { echo "no switch to the $1" >&2; exit 1; }
    done
}

: >"$report_file"
report "Sub-stream switch: 1 camera of 1920x1080 (main) and 640x360 (sub) at 25 fps, a key frame a second, RTSP over TCP on 127.0.0.1; a wall of 4 tiles; $rounds switches each way; one Xvfb with llvmpipe"
report "$(machine_line)"
sleep 3 # the wall's first pictures, so that the first switch is like the others
loads=()
for round in $(seq 1 "$rounds"); do
    loads+=("$(load)")
    xdotool key --window "$window" 1
    await_switch "main stream" "$round"
    sleep 1 # a second alone, as a user looks
    xdotool key --window "$window" 1
    await_switch "sub-stream" "$round"
    sleep 1
done
xdotool key --window "$window" q
wait "$player_pid" || true

times_of() { # STREAM: the seconds of each switch to it, one a line
    sed -nE "s/.*switched to the $1 in ([0-9.]+) s.*/\1/p" "$scratch/player.err"
}
report "$(printf '%-12s %8s %8s %8s %14s' to median min max median/keyframe)"
for stream in "main stream" "sub-stream"; do
    median_s=$(times_of "$stream" | median)
    report "$(printf '%-12s %8.2f %8.2f %8.2f %14.2f' "${stream% *}" "$median_s" \
        "$(times_of "$stream" | sort -n | head -1)" "$(times_of "$stream" | sort -n | tail -1)" \
        "$(ratio "$median_s" "$keyframe_seconds")")"
done
report "load during the rounds (1 min average at each): ${loads[*]}"
report "$(grep '^tile=1 ' "$scratch/player.out" | sed -E 's/.*(stream=.*)/tile 1: \1/')"
