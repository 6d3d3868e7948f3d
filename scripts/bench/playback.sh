#!/usr/bin/env bash
# The demo player's cost against mpv and against Qt's own floor, in one run
# under one virtual X server with Mesa llvmpipe, all in a 960x540 video area.
# For each of four generated clips of 300 frames (540p60, 1080p60 and
# 2160p30 BT.709, 720p30 BT.601, limited range):
#
# - paced: process CPU time (user + system, /usr/bin/time) per frame of the
#   clip for the player, for mpv (--vo=gpu --gpu-sw --hwdec=no) with its
#   default downscale and with a filtered one, and for Qt's floor
#   (bench/playback_floor: a QOpenGLWidget of the player's video size that
#   only clears, repainted at the clip's rate), with the ratios to each mpv
#   and (player - floor) / mpv, and each one's fps and drops;
# - picture quality, once per run: the grey deviation each player and setting
#   shows for a 1920x1080 clip of 2x2 checks in the same 960x540 area, and in
#   518x292 (a scale factor of 3.7, as in the quality tests), from the
#   player's --screenshot and mpv's window screenshot (bench-picture-quality.sh);
# - unpaced: frames shown per second and CPU per frame shown, player
#   --unpaced against mpv --untimed;
# - heap allocations per frame of steady playback in the player's process, by
#   who asked for them (bench/playback_allocations, preloaded): the player's
#   own code, Qt on the player's behalf, the library, Qt, FFmpeg, the GL driver.
#
# A benchmark, not a test: only the ratios within one run mean anything, and
# the load average is printed with them.
#
#   scripts/bench.sh playback
#
# Needs mpv, bc and /usr/bin/time besides the build dependencies.
# Environment: BENCH_FRAMES (clip length, default 300). Writes
# bench/results/playback.{txt,csv}.
set -euo pipefail
# shellcheck source=scripts/bench-helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-helpers.sh"

out="$results/playback"
frames="${BENCH_FRAMES:-300}"
width=960
height=540
# The video area of the player's window, which all clips here fill (16:9).
video_size="${width}x${height}"

player="$build/examples/player/openglwidget_player"
floor="$build/bench/playback_floor/playback_floor"
allocations_by_origin="$build/bench/playback_allocations/libplayback_allocations.so"
# shellcheck source=scripts/bench-picture-quality.sh
source "$root/scripts/bench-picture-quality.sh"

# name, size, rate, colour matrix (scale filter / container tag)
clips=(
    "540p60-bt709 960x540 60 bt709 bt709"
    "1080p60-bt709 1920x1080 60 bt709 bt709"
    "2160p30-bt709 3840x2160 30 bt709 bt709"
    "720p30-bt601 1280x720 30 bt601 smpte170m"
)

make_clip() {
    local name=$1 size=$2 rate=$3 matrix=$4 tag=$5
    echo "making $name.mp4 ($frames frames)" >&2
    ffmpeg -hide_banner -v error -y -f lavfi -i "testsrc2=s=$size:r=$rate" -frames:v "$frames" \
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
        local dropped = mp.get_property_number("frame-drop-count", 0) + mp.get_property_number("decoder-frame-drop-count", 0)
        -- On a line of its own: mpv's status line before it ends with none.
        io.stderr:write(string.format("\nBENCH elapsed=%.3f dropped=%d\n", mp.get_time() - started, dropped))
        mp.command("quit")
    end
end)
LUA


# Each run_* sets shown, dropped and fps.
run_player() {
    local clip=$1 mode=$2 log="$scratch/player.log"
    local flags=()
    [ "$mode" = unpaced ] && flags+=(--unpaced)
    # --frames past the clip's end makes the player exit there.
    timed "$log" "$player" "$clip" --frames 1000000 --stats --video-size "$video_size" "${flags[@]}"
    local stats
    stats=$(grep '^path=' "$log")
    shown=$(stat_of frames "$stats")
    dropped=$(stat_of dropped "$stats")
    fps=$(stat_of fps "$stats")
    route=$(sed -E 's/.* route="([^"]*)".*/\1/' <<<"$stats")
}

# run_mpv CLIP MODE TOTAL SETTING-FLAGS...
run_mpv() {
    local clip=$1 mode=$2 total=$3 log="$scratch/mpv.log"
    shift 3
    local flags=("$@")
    [ "$mode" = unpaced ] && flags+=(--untimed)
    timed "$log" mpv "${mpv_common[@]}" --geometry="$video_size" --script="$scratch/report.lua" "${flags[@]}" "$clip"
    local line elapsed
    line=$(grep -a '^BENCH ' "$log")
    elapsed=$(stat_of elapsed "$line")
    dropped=$(stat_of dropped "$line")
    shown=$((total - dropped))
    fps=$(echo "($shown - 1) / $elapsed" | bc -l)
    route="-"
}

run_floor() {
    local rate=$1 log="$scratch/floor.log"
    timed "$log" "$floor" --size "$video_size" --fps "$rate" --seconds "$(echo "$frames / $rate" | bc -l)"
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
    PLAYBACK_ALLOCATIONS_OUT="$out" LD_PRELOAD="$allocations_by_origin" \
        "$player" "$clip" --frames "$frames" --stats --video-size "$video_size" >"$scratch/allocations.log" 2>&1
    local stats
    stats=$(grep '^path=' "$scratch/allocations.log")
    echo $(($(stat_of frames "$stats") + $(stat_of dropped "$stats")))
}

allocations_per_frame() {
    local clip=$1 rate=$2
    local short=$((frames / 5)) long=$((frames * 3 / 5))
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
    printf 'Playback benchmark: clips of %s frames, a %s video area, one Xvfb with Mesa llvmpipe\n' \
        "$frames" "$video_size"
    printf '%s\n' "$(machine_line)"
    printf '%s; %s\n\n' "$(mpv --version | head -1 | cut -d' ' -f1-2)" \
        "$(ldd "$player" | grep -o 'libQt[56]Core.so[.0-9]*' | head -1)"
} >"$out.txt"
echo "clip,who,mode,frames,shown,fps,dropped,cpu_ms_per_frame,load,route" >"$out.csv"

# Picture quality: the checks in this area and in the quality tests' scale.
echo "measuring the grey deviation of the checks" >&2
make_checks_clip "$scratch/checks.mp4"
declare -A deviation=()
quality_sizes=("$video_size" 518x292)
for area in "${quality_sizes[@]}"; do
    "$player" "$scratch/checks.mp4" --frames 10 --video-size "$area" --screenshot "$scratch/player-$area.png" \
        >"$scratch/screenshot.log" 2>&1
    deviation[player $area]=$(grey_deviation "$scratch/player-$area.png")
    for who in "${mpv_setting_names[@]}"; do
        # shellcheck disable=SC2086
        mpv_screenshot "$scratch" "$scratch/$who-$area.png" "$area" ${mpv_setting_flags[$who]} "$scratch/checks.mp4"
        deviation[$who $area]=$(grey_deviation "$scratch/$who-$area.png")
    done
done
{
    printf 'grey deviation of 2x2 checks (1920x1080) shown in each area, from each one'"'"'s screenshot:\n'
    for who in player "${mpv_setting_names[@]}"; do
        printf '  %-13s' "$who"
        for area in "${quality_sizes[@]}"; do
            printf ' %s: %5s' "$area" "${deviation[$who $area]}"
        done
        printf '\n'
    done
    printf '\n%-15s %-13s %-8s %7s %7s %8s %13s %6s  %s\n' clip who mode shown fps dropped cpu_ms/frame load route
} >>"$out.txt"
summary=""

row() {
    local name=$1 who=$2 mode=$3 total=$4 per_frame=$5 current_load=$6
    printf '%-15s %-13s %-8s %7d %7.1f %8d %13.2f %6s  %s\n' "$name" "$who" "$mode" "$shown" "$fps" "$dropped" \
        "$per_frame" "$current_load" "$route" >>"$out.txt"
    printf '%s,%s,%s,%d,%d,%.1f,%d,%.2f,%s,%s\n' "$name" "$who" "$mode" "$total" "$shown" "$fps" "$dropped" \
        "$per_frame" "$current_load" "$route" >>"$out.csv"
}

for description in "${clips[@]}"; do
    read -r name size rate matrix tag <<<"$description"
    make_clip "$name" "$size" "$rate" "$matrix" "$tag"
    clip="$scratch/$name.mp4"
    total=$frames
    declare -A paced=() unpaced_fps=() paced_dropped=() paced_shown=()
    for run in "player paced" "mpv paced" "mpv-filtered paced" "floor paced" "player unpaced" "mpv unpaced"; do
        read -r who mode <<<"$run"
        echo "playing $name: $who, $mode" >&2
        current_load=$(load)
        case $who in
        player) run_player "$clip" "$mode" ;;
        # shellcheck disable=SC2086
        mpv*) run_mpv "$clip" "$mode" "$total" ${mpv_setting_flags[$who]} ;;
        floor) run_floor "$rate" ;;
        esac
        if [ "$mode" = paced ]; then
            # Paced: per frame of the clip.
            per_frame=$(echo "1000 * $cpu_seconds / $total" | bc -l)
            paced[$who]=$per_frame
            paced_dropped[$who]=$dropped
            paced_shown[$who]=$shown
        else
            # Unpaced: per frame shown.
            per_frame=$(echo "1000 * $cpu_seconds / $shown" | bc -l)
            unpaced_fps[$who]=$fps
        fi
        row "$name" "$who" "$mode" "$total" "$per_frame" "$current_load"
    done
    echo "counting allocations: $name" >&2
    allocations=$(allocations_per_frame "$clip" "$rate")
    # A frame mpv drops is one it did not draw: the filtered downscale is also compared per frame shown.
    summary+=$(printf '%-15s paced CPU player / mpv = %.2f, player / mpv-filtered = %.2f (per frame shown %.2f), (player - floor) / mpv = %.2f; dropped player %d, mpv %d, mpv-filtered %d; deviation player %s, mpv %s, mpv-filtered %s; unpaced fps player / mpv = %.2f\n' \
        "$name" "$(ratio "${paced[player]}" "${paced[mpv]}")" "$(ratio "${paced[player]}" "${paced[mpv-filtered]}")" \
        "$(ratio "${paced[player]} / ${paced_shown[player]}" "${paced[mpv-filtered]} / ${paced_shown[mpv-filtered]}")" \
        "$(ratio "${paced[player]} - ${paced[floor]}" "${paced[mpv]}")" \
        "${paced_dropped[player]}" "${paced_dropped[mpv]}" "${paced_dropped[mpv-filtered]}" \
        "${deviation[player $video_size]}" "${deviation[mpv $video_size]}" "${deviation[mpv-filtered $video_size]}" \
        "$(ratio "${unpaced_fps[player]}" "${unpaced_fps[mpv]}")")$'\n'
    summary+=$(printf '%-15s heap allocations per decoded frame:%s\n' "$name" "$allocations")$'\n'
done
{
    printf '\n%s' "$summary"
    printf '\nload after: %s\n' "$(load_averages)"
    printf 'cpu_ms/frame: user + system time of the process; paced over the frames of the clip, unpaced over the frames shown.\n'
    printf 'floor: bench/playback_floor, a QOpenGLWidget of %s that only clears, repainted at the clip rate.\n' "$video_size"
    printf 'allocations: player = the player'"'"'s own code, player_via_qt = Qt containers, events and timers it asks for.\n'
} >>"$out.txt"
cat "$out.txt"
