#!/usr/bin/env bash
# The demo player as a wall, against as many mpv processes in the same run,
# all under one virtual X server with Mesa's llvmpipe:
#   16 tiles of 640x360 H.264 at 25 fps, and 9 tiles of 1280x720 at 30 fps.
# Each case plays its clips once through the player's wall (one window,
# 1920x1080 of tiles), through N mpv processes (--vo=gpu --gpu-sw --hwdec=no,
# each in a window of a tile's size), and through Qt's floor (the same window
# of QOpenGLWidgets that only clear, repainted at the clips' rate); then once
# more through the player under perf, for where its CPU goes. It reports the
# total process CPU (user + system), the frames dropped per tile and the
# window's flushes per second. A benchmark, not a test.
#
#   scripts/run-bench-wall.sh
#
# Environment: BUILD_DIR (default build-bench-wall, a Release build),
# BENCH_SECONDS (clip length, default 10), BENCH_RESULTS (default
# bench/results/wall, which gets .txt and .csv).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build-bench-wall}"
results="${BENCH_RESULTS:-$root/bench/results/wall}"
seconds="${BENCH_SECONDS:-10}"

if [ -z "${BENCH_WALL_IN_XVFB:-}" ]; then
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DOPENGLWIDGET_BUILD_TESTS=OFF -DOPENGLWIDGET_BUILD_BENCH=ON >/dev/null
    cmake --build "$build_dir" --target openglwidget_player wall_floor
    exec xvfb-run -a -s "-screen 0 1920x1200x24" env BENCH_WALL_IN_XVFB=1 "$0" "$@"
fi

player="$build_dir/examples/player/openglwidget_player"
floor="$build_dir/bench/wall_floor"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# mpv prints its dropped frames when the clip ends, and quits.
cat >"$scratch/report.lua" <<'LUA'
mp.observe_property("eof-reached", "bool", function(_, ended)
    if ended then
        local dropped = mp.get_property_number("frame-drop-count", 0) + mp.get_property_number("vo-drop-frame-count", 0)
        io.stderr:write(string.format("BENCH dropped=%d\n", dropped))
        mp.command("quit")
    end
end)
LUA

# Sets cpu_seconds from a /usr/bin/time -f "%U %S" output file.
cpu_of() {
    read -r user system <"$1"
    echo "$user + $system" | bc -l
}

report() { printf '%s\n' "$*" | tee -a "$results.txt"; }

: >"$results.txt"
echo "case,who,tiles,cpu_seconds,max_dropped_per_tile,total_dropped,frames_per_tile,flushes_per_s" >"$results.csv"
report "Wall benchmark: ${seconds} s clips, one Xvfb (1920x1200) with Mesa llvmpipe"
report "machine: $(nproc) cores; player $(git -C "$root" rev-parse --short HEAD); $(mpv --version | head -1 | cut -d' ' -f1-2)"

# name tiles size rate columns
cases=(
    "16x360p25 16 640x360 25 4"
    "9x720p30 9 1280x720 30 3"
)

for description in "${cases[@]}"; do
    read -r name tiles size rate columns <<<"$description"
    frames=$((rate * seconds))
    tile_width=$((1920 / columns))
    tile_height=$((1080 / columns))
    report ""
    report "== $name: $tiles tiles of $size at $rate fps, $frames frames each; load before: $(uptime | sed -E 's/.*load average: //')"
    inputs=()
    for i in $(seq 1 "$tiles"); do
        clip="$scratch/$name-$i.mp4"
        # A different start in the pattern per tile, so that no two decode the same pictures.
        ffmpeg -hide_banner -v error -y -f lavfi -i "testsrc2=s=$size:r=$rate:d=$((seconds + i))" \
            -vf "trim=start=$i,setpts=PTS-STARTPTS" -c:v libx264 -preset fast -pix_fmt yuv420p "$clip"
        inputs+=("$clip")
    done

    # The player: one process, one window.
    /usr/bin/time -f "%U %S" -o "$scratch/player.time" \
        "$player" "${inputs[@]}" --frames "$frames" --stats >"$scratch/player.out" 2>"$scratch/player.err" || {
        tail -5 "$scratch/player.err" >&2
        exit 1
    }
    player_cpu=$(cpu_of "$scratch/player.time")
    drops=$(grep '^tile=' "$scratch/player.out" | sed -E 's/.* dropped=([0-9]+).*/\1/')
    shown=$(grep '^tile=' "$scratch/player.out" | sed -E 's/.* frames=([0-9]+).*/\1/' | sort -n | head -1)
    player_max_drop=$(sort -n <<<"$drops" | tail -1)
    player_drops=$(paste -sd+ <<<"$drops" | bc)
    player_flushes=$(grep '^total ' "$scratch/player.out" | sed -E 's/.*flushes_per_s=([0-9.]+).*/\1/')

    # As many mpv processes, each in a window of a tile's size, placed as the tiles are.
    pids=()
    for i in $(seq 0 $((tiles - 1))); do
        x=$(((i % columns) * tile_width))
        y=$(((i / columns) * tile_height))
        /usr/bin/time -f "%U %S" -o "$scratch/mpv-$i.time" \
            mpv --no-config --vo=gpu --gpu-sw --hwdec=no --no-audio --keep-open=yes --no-border \
            --geometry="${tile_width}x${tile_height}+$x+$y" --script="$scratch/report.lua" "${inputs[$i]}" \
            >"$scratch/mpv-$i.log" 2>&1 &
        pids+=($!)
    done
    wait "${pids[@]}"
    mpv_cpu=0
    mpv_drops=""
    for i in $(seq 0 $((tiles - 1))); do
        mpv_cpu=$(echo "$mpv_cpu + $(cpu_of "$scratch/mpv-$i.time")" | bc -l)
        mpv_drops+="$(grep -o 'BENCH dropped=[0-9]*' "$scratch/mpv-$i.log" | grep -o '[0-9]*$')"$'\n'
    done
    mpv_max_drop=$(grep . <<<"$mpv_drops" | sort -n | tail -1)
    mpv_total_drop=$(grep . <<<"$mpv_drops" | paste -sd+ | bc)

    # Qt's floor: the same window, widgets that only clear, at the clips' rate.
    /usr/bin/time -f "%U %S" -o "$scratch/floor.time" "$floor" "$tiles" "$rate" "$seconds" >"$scratch/floor.out" 2>/dev/null
    floor_cpu=$(cpu_of "$scratch/floor.time")
    floor_flushes=$(sed -E 's/.*flushes_per_s=([0-9.]+).*/\1/' "$scratch/floor.out")

    report "$(printf '%-22s %10s %14s %14s %12s' who cpu_s max_drop/tile total_drop flushes/s)"
    report "$(printf '%-22s %10.2f %14d %14d %12s' "player wall" "$player_cpu" "$player_max_drop" "$player_drops" "$player_flushes")"
    report "$(printf '%-22s %10.2f %14d %14d %12s' "$tiles mpv processes" "$mpv_cpu" "$mpv_max_drop" "$mpv_total_drop" -)"
    report "$(printf '%-22s %10.2f %14s %14s %12s' "floor (clear only)" "$floor_cpu" - - "$floor_flushes")"
    report "$(printf 'player / mpv: %.2f   (player - floor) / mpv: %.2f   floor / mpv: %.2f   fewest frames shown by a tile: %d of %d' \
        "$(echo "$player_cpu / $mpv_cpu" | bc -l)" "$(echo "($player_cpu - $floor_cpu) / $mpv_cpu" | bc -l)" \
        "$(echo "$floor_cpu / $mpv_cpu" | bc -l)" "$shown" "$frames")"
    echo "$name,player,$tiles,$player_cpu,$player_max_drop,$player_drops,$frames,$player_flushes" >>"$results.csv"
    echo "$name,mpv,$tiles,$mpv_cpu,$mpv_max_drop,$mpv_total_drop,$frames," >>"$results.csv"
    echo "$name,floor,$tiles,$floor_cpu,,,,$floor_flushes" >>"$results.csv"

    # Where the player's CPU goes: one more run under perf, by shared object and by symbol.
    perf record -q -F 499 -o "$scratch/perf.data" -- "$player" "${inputs[@]}" --frames "$frames" \
        >/dev/null 2>&1 || true
    report "where the player's CPU goes (perf, share of samples; [JIT] is llvmpipe's compiled shader code):"
    # head closes the pipe early; that is no failure.
    set +o pipefail
    perf report -q -i "$scratch/perf.data" --no-children --sort dso --stdio 2>/dev/null | grep -v '^$' | head -12 \
        | sed 's/^/    /' | tee -a "$results.txt"
    perf report -q -i "$scratch/perf.data" --no-children --sort dso,symbol --stdio 2>/dev/null | grep -v '^$' \
        | head -15 | cut -c1-120 | sed 's/ *$//; s/^/    /' | tee -a "$results.txt"
    set -o pipefail
    report "load after: $(uptime | sed -E 's/.*load average: //')"
done
report ""
report "cpu_s: user + system time of the process (summed over the mpv processes) for the whole run, start-up included."
report "max_drop/tile: the most frames any one tile dropped; flushes/s: compositions of the window flushed to the screen."
