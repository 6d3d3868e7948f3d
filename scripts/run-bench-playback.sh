#!/usr/bin/env bash
# The demo player's cost against mpv and against Qt's own floor, in one run
# under one virtual X server with Mesa llvmpipe. For each of three generated
# 10 s clips (1080p60 and 2160p30 BT.709, 720p30 BT.601, limited range):
#
# - paced: process CPU time (user + system, /usr/bin/time) per frame of the
#   clip for the player, for mpv (--vo=gpu --gpu-sw --hwdec=no) and for Qt's
#   floor (bench/playback_floor: a QOpenGLWidget of the player's video size
#   that only clears, repainted at the clip's rate), with the ratios
#   (player - floor) / mpv and player / mpv, and each player's fps and drops;
# - unpaced: frames shown per second and CPU per frame shown, player
#   --unpaced against mpv --untimed;
# - heap allocations per frame of steady playback in the player's process, by
#   who asked for them (bench/playback_allocations, preloaded): the player's
#   own code, Qt on the player's behalf, the library, Qt, FFmpeg, the GL driver.
#
# A benchmark, not a test: only the ratios within one run mean anything, and
# the load average is printed with them.
#
#   scripts/run-bench-playback.sh
#
# Needs mpv, bc and /usr/bin/time besides the build dependencies.
# Environment: BUILD_DIR (default build-bench-playback, a Release build),
# BENCH_SECONDS (clip length, default 10), BENCH_RESULTS (where the table and
# its CSV go, default bench/results/playback.{txt,csv}).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build-bench-playback}"
results="${BENCH_RESULTS:-$root/bench/results/playback}"
seconds="${BENCH_SECONDS:-10}"
width=960
height=540
# The video area of the player's window, which all clips here fill (16:9).
video_size="${width}x${height}"

# Everything below runs inside one X server, started here once.
if [ -z "${BENCH_PLAYBACK_IN_XVFB:-}" ]; then
    "$root/scripts/install-deps.sh"
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DOPENGLWIDGET_BUILD_TESTS=OFF -DOPENGLWIDGET_BUILD_BENCH=ON >/dev/null
    cmake --build "$build_dir" --target openglwidget_player playback_floor playback_allocations
    exec xvfb-run -a -s "-screen 0 1920x1200x24" env BENCH_PLAYBACK_IN_XVFB=1 "$0" "$@"
fi

player="$build_dir/examples/player/openglwidget_player"
floor="$build_dir/bench/playback_floor/playback_floor"
allocation_tally="$build_dir/bench/playback_allocations/libplayback_allocations.so"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# name, size, rate, colour matrix (scale filter / container tag)
clips=(
    "1080p60-bt709 1920x1080 60 bt709 bt709"
    "2160p30-bt709 3840x2160 30 bt709 bt709"
    "720p30-bt601 1280x720 30 bt601 smpte170m"
)

make_clip() {
    local name=$1 size=$2 rate=$3 matrix=$4 tag=$5
    echo "making $name.mp4 (${seconds} s)" >&2
    ffmpeg -hide_banner -v error -y -f lavfi -i "testsrc2=s=$size:r=$rate:d=$seconds" \
        -vf "scale=out_color_matrix=$matrix:out_range=tv,format=yuv420p" \
        -c:v libx264 -preset fast -color_range tv -colorspace "$tag" -color_primaries "$tag" \
        -color_trc "$([ "$tag" = bt709 ] && echo bt709 || echo smpte170m)" \
        "$scratch/$name.mp4"
}

# mpv reports its drops and the time from the first frame to the end through this script.
cat >"$scratch/report.lua" <<'LUA'
local started = nil
mp.register_event("playback-restart", function()
    if not started then started = mp.get_time() end
end)
mp.observe_property("eof-reached", "bool", function(_, ended)
    if ended and started then
        local dropped = mp.get_property_number("frame-drop-count", 0) + mp.get_property_number("vo-drop-frame-count", 0)
        io.stderr:write(string.format("BENCH elapsed=%.3f dropped=%d\n", mp.get_time() - started, dropped))
        mp.command("quit")
    end
end)
LUA

source "$root/scripts/bench-helpers.sh"

# Each run_* sets shown, dropped and fps.
run_player() {
    local clip=$1 mode=$2 log="$scratch/player.log"
    local flags=()
    [ "$mode" = unpaced ] && flags+=(--unpaced)
    # --frames past the clip's end makes the player exit there.
    timed "$log" "$player" "$clip" --frames 1000000 --stats "${flags[@]}"
    local stats
    stats=$(grep '^path=' "$log")
    shown=$(stat_of frames "$stats")
    dropped=$(stat_of dropped "$stats")
    fps=$(stat_of fps "$stats")
    route=$(sed -E 's/.* route="([^"]*)".*/\1/' <<<"$stats")
}

run_mpv() {
    local clip=$1 mode=$2 total=$3 log="$scratch/mpv.log"
    local flags=()
    [ "$mode" = unpaced ] && flags+=(--untimed)
    timed "$log" mpv --no-config --vo=gpu --gpu-sw --hwdec=no --no-audio --keep-open=yes \
        --geometry="${width}x${height}" --script="$scratch/report.lua" "${flags[@]}" "$clip"
    local line elapsed
    line=$(grep '^BENCH ' "$log")
    elapsed=$(stat_of elapsed "$line")
    dropped=$(stat_of dropped "$line")
    shown=$((total - dropped))
    fps=$(echo "($shown - 1) / $elapsed" | bc -l)
    route="-"
}

run_floor() {
    local rate=$1 log="$scratch/floor.log"
    timed "$log" "$floor" --size "$video_size" --fps "$rate" --seconds "$seconds"
    local line
    line=$(grep '^frames=' "$log")
    shown=$(stat_of frames "$line")
    dropped=0
    fps=$(echo "($shown - 1) / $(stat_of seconds "$line")" | bc -l)
    route="-"
}

# Allocations per frame of steady playback: two paced runs of different
# lengths, the difference in allocations over the difference in frames
# decoded (shown and dropped), so that start-up and shut-down cancel out.
allocation_run() {
    local clip=$1 frames=$2 out=$3
    PLAYBACK_ALLOCATIONS_OUT="$out" LD_PRELOAD="$allocation_tally" \
        "$player" "$clip" --frames "$frames" --stats >"$scratch/allocations.log" 2>&1
    local stats
    stats=$(grep '^path=' "$scratch/allocations.log")
    echo $(($(stat_of frames "$stats") + $(stat_of dropped "$stats")))
}

allocations_per_frame() {
    local clip=$1 rate=$2
    local short=$((rate * seconds / 5)) long=$((rate * seconds * 3 / 5))
    local decoded_short decoded_long
    decoded_short=$(allocation_run "$clip" "$short" "$scratch/alloc.short")
    decoded_long=$(allocation_run "$clip" "$long" "$scratch/alloc.long")
    local origin line=""
    while IFS== read -r origin count_long; do
        local count_short
        count_short=$(sed -n "s/^$origin=//p" "$scratch/alloc.short")
        line+=$(printf ' %s=%.2f' "$origin" "$(echo "($count_long - $count_short) / ($decoded_long - $decoded_short)" | bc -l)")
    done <"$scratch/alloc.long"
    echo "$line"
}

{
    printf 'Playback benchmark: %s s clips, %s video area in a window of that width, one Xvfb with Mesa llvmpipe\n' \
        "$seconds" "$video_size"
    printf 'machine: %s cores, %s; load before: %s\n' "$(nproc)" "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)" \
        "$(uptime | sed -E 's/.*load average: //')"
    printf 'player %s; %s; %s\n\n' "$(git -C "$root" rev-parse --short HEAD)" "$(mpv --version | head -1 | cut -d' ' -f1-2)" \
        "$(ldd "$player" | grep -o 'libQt[56]Core.so[.0-9]*' | head -1)"
    printf '%-15s %-7s %-8s %7s %7s %8s %13s %6s  %s\n' clip who mode shown fps dropped cpu_ms/frame load route
} >"$results.txt"
echo "clip,who,mode,frames,shown,fps,dropped,cpu_ms_per_frame,load,route" >"$results.csv"
summary=""

row() {
    local name=$1 who=$2 mode=$3 total=$4 per_frame=$5 current_load=$6
    printf '%-15s %-7s %-8s %7d %7.1f %8d %13.2f %6s  %s\n' "$name" "$who" "$mode" "$shown" "$fps" "$dropped" \
        "$per_frame" "$current_load" "$route" >>"$results.txt"
    printf '%s,%s,%s,%d,%d,%.1f,%d,%.2f,%s,%s\n' "$name" "$who" "$mode" "$total" "$shown" "$fps" "$dropped" \
        "$per_frame" "$current_load" "$route" >>"$results.csv"
}

for description in "${clips[@]}"; do
    read -r name size rate matrix tag <<<"$description"
    make_clip "$name" "$size" "$rate" "$matrix" "$tag"
    clip="$scratch/$name.mp4"
    total=$((rate * seconds))
    declare -A paced=() unpaced_fps=()
    for run in "player paced" "mpv paced" "floor paced" "player unpaced" "mpv unpaced"; do
        read -r who mode <<<"$run"
        echo "playing $name: $who, $mode" >&2
        current_load=$(load)
        case $who in
        player) run_player "$clip" "$mode" ;;
        mpv) run_mpv "$clip" "$mode" "$total" ;;
        floor) run_floor "$rate" ;;
        esac
        if [ "$mode" = paced ]; then
            # Paced: per frame of the clip.
            per_frame=$(echo "1000 * $cpu_seconds / $total" | bc -l)
            paced[$who]=$per_frame
        else
            # Unpaced: per frame shown.
            per_frame=$(echo "1000 * $cpu_seconds / $shown" | bc -l)
            unpaced_fps[$who]=$fps
        fi
        row "$name" "$who" "$mode" "$total" "$per_frame" "$current_load"
    done
    echo "counting allocations: $name" >&2
    allocations=$(allocations_per_frame "$clip" "$rate")
    summary+=$(printf '%-15s paced (player - floor) / mpv = %.2f, player / mpv = %.2f; unpaced fps player / mpv = %.2f\n' \
        "$name" "$(ratio "${paced[player]} - ${paced[floor]}" "${paced[mpv]}")" "$(ratio "${paced[player]}" "${paced[mpv]}")" \
        "$(ratio "${unpaced_fps[player]}" "${unpaced_fps[mpv]}")")$'\n'
    summary+=$(printf '%-15s heap allocations per decoded frame:%s\n' "$name" "$allocations")$'\n'
done
{
    printf '\n%s' "$summary"
    printf '\nload after: %s\n' "$(uptime | sed -E 's/.*load average: //')"
    printf 'cpu_ms/frame: user + system time of the process; paced over the frames of the clip, unpaced over the frames shown.\n'
    printf 'floor: bench/playback_floor, a QOpenGLWidget of %s that only clears, repainted at the clip rate.\n' "$video_size"
    printf 'allocations: player = the player'"'"'s own code, player_via_qt = Qt containers, events and timers it asks for.\n'
} >>"$results.txt"
cat "$results.txt"
