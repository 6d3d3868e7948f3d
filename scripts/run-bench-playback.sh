#!/usr/bin/env bash
# Plays three generated clips with the demo player, ffplay and mpv under one
# virtual X server, in windows of one size, paced by timestamps and unpaced
# (player --unpaced, mpv --untimed; ffplay has no untimed mode), and prints one
# table: frames shown per second, frames dropped, and process CPU time per
# frame of the clip (user + system, from /usr/bin/time). A benchmark, not a test.
#
#   scripts/run-bench-playback.sh
#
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

# Everything below runs inside one X server, started here once.
if [ -z "${BENCH_PLAYBACK_IN_XVFB:-}" ]; then
    "$root/scripts/install-deps.sh"
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DOPENGLWIDGET_BUILD_TESTS=OFF -DOPENGLWIDGET_BUILD_BENCH=OFF >/dev/null
    cmake --build "$build_dir" --target openglwidget_player
    exec xvfb-run -a -s "-screen 0 1920x1200x24" env BENCH_PLAYBACK_IN_XVFB=1 "$0" "$@"
fi

player="$build_dir/examples/player/openglwidget_player"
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

# Runs a command under /usr/bin/time; sets cpu_seconds and wall_seconds.
timed() {
    local log=$1
    shift
    /usr/bin/time -f "%U %S %e" -o "$scratch/time" "$@" >"$log" 2>&1 || {
        echo "failed: $* (see the log below)" >&2
        tail -5 "$log" >&2
        return 1
    }
    read -r user system wall <"$scratch/time"
    cpu_seconds=$(echo "$user + $system" | bc -l)
    wall_seconds=$wall
}

# Each run_* sets shown and dropped, and the fps.
run_player() {
    local clip=$1 mode=$2 log="$scratch/player.log"
    local flags=()
    [ "$mode" = unpaced ] && flags+=(--unpaced)
    # --frames past the clip's end makes the player exit there.
    timed "$log" "$player" "$clip" --frames 1000000 --stats "${flags[@]}"
    local stats
    stats=$(grep '^path=' "$log")
    shown=$(sed -E 's/.* frames=([0-9]+).*/\1/' <<<"$stats")
    dropped=$(sed -E 's/.* dropped=([0-9]+).*/\1/' <<<"$stats")
    fps=$(sed -E 's/.* fps=([0-9.]+).*/\1/' <<<"$stats")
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
    elapsed=$(sed -E 's/.*elapsed=([0-9.]+).*/\1/' <<<"$line")
    dropped=$(sed -E 's/.*dropped=([0-9]+).*/\1/' <<<"$line")
    shown=$((total - dropped))
    fps=$(echo "($shown - 1) / $elapsed" | bc -l)
    route="-"
}

run_ffplay() {
    local clip=$1 total=$2 log="$scratch/ffplay.log"
    timed "$log" ffplay -hide_banner -an -autoexit -x "$width" -y "$height" "$clip"
    # Its status line ends with the late frames it dropped, fd=N; it has no
    # clock of its own for fps, so the process's wall time stands in.
    dropped=$(tr '\r' '\n' <"$log" | grep -o 'fd= *[0-9]*' | tail -1 | grep -o '[0-9]*$' || echo 0)
    shown=$((total - dropped))
    fps=$(echo "$shown / $wall_seconds" | bc -l)
    route="-"
}

printf 'Playback benchmark: %s s clips, %sx%s windows, one Xvfb with Mesa llvmpipe\n' "$seconds" "$width" "$height" >"$results.txt"
printf 'machine: %s cores; load before: %s\n' "$(nproc)" "$(uptime | sed -E 's/.*load average: //')" >>"$results.txt"
printf 'player %s; %s; %s\n\n' "$(git -C "$root" rev-parse --short HEAD)" "$(mpv --version | head -1 | cut -d' ' -f1-2)" \
    "$(ffplay -version | head -1 | cut -d' ' -f1-3)" >>"$results.txt"
printf '%-15s %-8s %-8s %8s %8s %8s %12s  %s\n' clip player mode frames fps dropped cpu_ms/frame route >>"$results.txt"
echo "clip,player,mode,frames,shown,fps,dropped,cpu_ms_per_frame,route" >"$results.csv"

for description in "${clips[@]}"; do
    read -r name size rate matrix tag <<<"$description"
    make_clip "$name" "$size" "$rate" "$matrix" "$tag"
    clip="$scratch/$name.mp4"
    total=$((rate * seconds))
    for run in "player paced" "player unpaced" "mpv paced" "mpv unpaced" "ffplay paced"; do
        read -r who mode <<<"$run"
        echo "playing $name with $who, $mode" >&2
        case $who in
        player) run_player "$clip" "$mode" ;;
        mpv) run_mpv "$clip" "$mode" "$total" ;;
        ffplay) run_ffplay "$clip" "$total" ;;
        esac
        cpu_per_frame=$(echo "1000 * $cpu_seconds / $total" | bc -l)
        printf '%-15s %-8s %-8s %8d %8.1f %8d %12.2f  %s\n' "$name" "$who" "$mode" "$total" "$fps" "$dropped" \
            "$cpu_per_frame" "$route" >>"$results.txt"
        printf '%s,%s,%s,%d,%d,%.1f,%d,%.2f,%s\n' "$name" "$who" "$mode" "$total" "$shown" "$fps" "$dropped" \
            "$cpu_per_frame" "$route" >>"$results.csv"
    done
done
printf '\nload after: %s\n' "$(uptime | sed -E 's/.*load average: //')" >>"$results.txt"
printf 'ffplay has no untimed mode; its fps is frames shown over the process wall time (start-up included).\n' >>"$results.txt"
printf 'cpu_ms/frame: user + system time of the process over the frames in the clip.\n' >>"$results.txt"
cat "$results.txt"
