#!/usr/bin/env bash
# The demo player as a wall, against as many mpv processes in the same run,
# all under one virtual X server with Mesa's llvmpipe:
#   16 tiles of 640x360 H.264 at 25 fps, and 16 tiles of 1920x1080 at 25 fps.
# Each case plays its clips once through the player's wall (one window,
# 1920x1080 of tiles), through N mpv processes (--vo=gpu --gpu-sw --hwdec=no,
# each in a window of a tile's size) with mpv's default downscale and again
# with a filtered one, and through Qt's floor (the same window of
# QOpenGLWidgets that only clear, repainted at the clips' rate); then once
# more through the player under perf, for where its CPU goes. It reports the
# total process CPU (user + system), the frames dropped per tile and the
# window's flushes per second, and, once per run, the grey deviation each
# shows for 1920x1080 of 2x2 checks in a tile (bench-picture-quality.sh): the
# player's from its --screenshot of a wall of 16 such clips, mpv's from its
# window screenshot. A benchmark, not a test.
#
#   scripts/bench.sh wall
#
# Environment: BENCH_SECONDS (clip length, default 10). Writes
# bench/results/wall.{txt,csv}.
set -euo pipefail
# shellcheck source=scripts/bench-helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-helpers.sh"
# shellcheck source=scripts/bench-picture-quality.sh
source "$root/scripts/bench-picture-quality.sh"

report_file="$results/wall.txt"
csv="$results/wall.csv"
seconds="${BENCH_SECONDS:-10}"
player="$build/examples/player/openglwidget_player"
floor="$build/bench/wall_floor"

mpv_drop_report "$scratch/report.lua"

# run_mpv_wall NAME FLAGS...: as many mpv processes as tiles, each in a window
# of a tile's size, placed as the tiles are; fills mpv_cpu, mpv_max_drop and
# mpv_total_drop under NAME.
run_mpv_wall() {
    local who=$1
    shift
    local pids=() i
    for i in $(seq 0 $((tiles - 1))); do
        /usr/bin/time -f "%U %S" -o "$scratch/mpv-$i.time" \
            mpv "${mpv_common[@]}" --no-border "$@" \
            --geometry="${tile_width}x${tile_height}+$(((i % columns) * tile_width))+$(((i / columns) * tile_height))" \
            --script="$scratch/report.lua" "${inputs[$i]}" >"$scratch/mpv-$i.log" 2>&1 &
        pids+=($!)
    done
    wait "${pids[@]}"
    local cpu=0 drops=""
    for i in $(seq 0 $((tiles - 1))); do
        cpu=$(echo "$cpu + $(cpu_of "$scratch/mpv-$i.time")" | bc -l)
        drops+="$(grep -o 'BENCH dropped=[0-9]*' "$scratch/mpv-$i.log" | grep -o '[0-9]*$')"$'\n'
    done
    mpv_cpu[$who]=$cpu
    mpv_max_drop[$who]=$(grep . <<<"$drops" | sort -n | tail -1)
    mpv_total_drop[$who]=$(grep . <<<"$drops" | paste -sd+ | bc)
}

: >"$report_file"
echo "case,who,tiles,cpu_seconds,max_dropped_per_tile,total_dropped,frames_per_tile,flushes_per_s" >"$csv"
report "Wall benchmark: ${seconds} s clips, one Xvfb (1920x1200) with Mesa llvmpipe"
report "$(machine_line); $(mpv --version | head -1 | cut -d' ' -f1-2)"

# name tiles size rate; both cases lay out 4 x 4 tiles.
cases=(
    "16x360p25 16 640x360 25"
    "16x1080p25 16 1920x1080 25"
)
columns=4

# Picture quality in a tile. The player's picture in its first tile is found
# by its black bars, and mpv's windows get its size, here and in the CPU runs,
# so that both scale by the same factor (a factor of exactly 4 would let
# plain bilinear filtering average the checks by chance).
report ""
make_checks_clip "$scratch/checks.mp4"
checks=()
for i in $(seq 1 $((columns * columns))); do checks+=("$scratch/checks.mp4"); done
"$player" "${checks[@]}" --frames 10 --screenshot "$scratch/player-checks.png" >/dev/null 2>&1
read -r tile_width tile_height picture_x picture_y <<<"$(convert "$scratch/player-checks.png" \
    -crop "$((1920 / columns))x$((1080 / columns))+0+0" +repage -trim -format '%w %h %X %Y' info:)"
# Away from the picture's edges, where each scaler meets the bars in its own way.
inside="$((tile_width - 20))x$((tile_height - 20))"
line="grey deviation of 2x2 checks (1920x1080) in a tile of ${tile_width}x${tile_height}, the $inside inside it:"
line+=" player $(grey_deviation "$scratch/player-checks.png" "$inside+$((picture_x + 10))+$((picture_y + 10))")"
for who in "${mpv_setting_names[@]}"; do
    # shellcheck disable=SC2086
    mpv_screenshot "$scratch" "$scratch/$who-checks.png" "${tile_width}x${tile_height}" ${mpv_setting_flags[$who]} \
        "$scratch/checks.mp4"
    line+=", $who $(grey_deviation "$scratch/$who-checks.png" "$inside+10+10")"
done
report "$line"

for description in "${cases[@]}"; do
    read -r name tiles size rate <<<"$description"
    frames=$((rate * seconds))
    report ""
    report "== $name: $tiles tiles of $size at $rate fps, $frames frames each; load before: $(load_averages)"
    make_tile_clips "$name" "$tiles" "$size" "$rate" "$seconds"

    # The player: one process, one window.
    timed "$scratch/player.out" "$player" "${inputs[@]}" --frames "$frames" --stats
    player_cpu=$cpu_seconds
    drops=$(grep '^tile=' "$scratch/player.out" | sed -E 's/.* dropped=([0-9]+).*/\1/')
    shown=$(grep '^tile=' "$scratch/player.out" | sed -E 's/.* frames=([0-9]+).*/\1/' | sort -n | head -1)
    player_max_drop=$(sort -n <<<"$drops" | tail -1)
    player_drops=$(paste -sd+ <<<"$drops" | bc)
    player_flushes=$(grep '^total ' "$scratch/player.out" | sed -E 's/.*flushes_per_s=([0-9.]+).*/\1/')

    declare -A mpv_cpu=() mpv_max_drop=() mpv_total_drop=()
    for who in "${mpv_setting_names[@]}"; do
        # shellcheck disable=SC2086
        run_mpv_wall "$who" ${mpv_setting_flags[$who]}
    done

    # Qt's floor: the same window, widgets that only clear, at the clips' rate.
    timed "$scratch/floor.out" "$floor" "$tiles" "$rate" "$seconds"
    floor_cpu=$cpu_seconds
    floor_flushes=$(grep -m1 'flushes_per_s=' "$scratch/floor.out" | sed -E 's/.*flushes_per_s=([0-9.]+).*/\1/')

    report "$(printf '%-22s %10s %14s %14s %12s' who cpu_s max_drop/tile total_drop flushes/s)"
    report "$(printf '%-22s %10.2f %14d %14d %12s' "player wall" "$player_cpu" "$player_max_drop" "$player_drops" "$player_flushes")"
    for who in "${mpv_setting_names[@]}"; do
        report "$(printf '%-22s %10.2f %14d %14d %12s' "$tiles $who" "${mpv_cpu[$who]}" "${mpv_max_drop[$who]}" \
            "${mpv_total_drop[$who]}" -)"
    done
    report "$(printf '%-22s %10.2f %14s %14s %12s' "floor (clear only)" "$floor_cpu" - - "$floor_flushes")"
    report "$(printf 'player / mpv: %.2f   player / mpv-filtered: %.2f   (player - floor) / mpv: %.2f   floor / mpv: %.2f   fewest frames shown by a tile: %d of %d' \
        "$(echo "$player_cpu / ${mpv_cpu[mpv]}" | bc -l)" "$(echo "$player_cpu / ${mpv_cpu[mpv-filtered]}" | bc -l)" \
        "$(echo "($player_cpu - $floor_cpu) / ${mpv_cpu[mpv]}" | bc -l)" \
        "$(echo "$floor_cpu / ${mpv_cpu[mpv]}" | bc -l)" "$shown" "$frames")"
    echo "$name,player,$tiles,$player_cpu,$player_max_drop,$player_drops,$frames,$player_flushes" >>"$csv"
    for who in "${mpv_setting_names[@]}"; do
        echo "$name,$who,$tiles,${mpv_cpu[$who]},${mpv_max_drop[$who]},${mpv_total_drop[$who]},$frames," >>"$csv"
    done
    echo "$name,floor,$tiles,$floor_cpu,,,,$floor_flushes" >>"$csv"

    # Where the player's CPU goes: one more run under perf, by shared object and by symbol.
    perf record -q -F 499 -o "$scratch/perf.data" -- "$player" "${inputs[@]}" --frames "$frames" \
        >/dev/null 2>&1 || true
    report "where the player's CPU goes (perf, share of samples; [JIT] is llvmpipe's compiled shader code):"
    # head closes the pipe early; that is no failure.
    set +o pipefail
    perf report -q -i "$scratch/perf.data" --no-children --sort dso --stdio 2>/dev/null | grep -v '^$' | head -12 \
        | sed 's/^/    /' | tee -a "$report_file"
    perf report -q -i "$scratch/perf.data" --no-children --sort dso,symbol --stdio 2>/dev/null | grep -v '^$' \
        | head -15 | cut -c1-120 | sed 's/ *$//; s/^/    /' | tee -a "$report_file"
    set -o pipefail
    report "load after: $(load_averages)"
done
report ""
report "cpu_s: user + system time of the process (summed over the mpv processes) for the whole run, start-up included."
report "max_drop/tile: the most frames any one tile dropped; flushes/s: compositions of the window flushed to the screen."
