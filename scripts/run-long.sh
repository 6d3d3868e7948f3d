#!/usr/bin/env bash
# The long run: 10,000 small YUV frames and 1,000 RGBA frames of changing
# sizes into one shown widget, with heap and RSS samples every 500 frames.
# Fails when memory keeps growing after the warm-up.
#
#   scripts/run-long.sh [--heaptrack] [BUILD_DIR]   (default: build)
# --heaptrack also records the run with heaptrack and prints its summary.
#
#   scripts/run-long.sh --wall [MINUTES] [BUILD_DIR]   (default: 30 minutes)
# plays the demo player as a wall of 16 looping 640x360 25 fps clips instead,
# sampling its resident memory and its dropped frames 30 times. Fails when
# memory grows by more than 5% after the warm-up (the first fifth), or when
# the share of frames dropped in the second half after the warm-up exceeds
# the first half's by more than one percentage point.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
heaptrack=
wall_minutes=
if [[ ${1:-} == --heaptrack ]]; then
    heaptrack=1
    shift
elif [[ ${1:-} == --wall ]]; then
    wall_minutes=30
    shift
    if [[ ${1:-} =~ ^[0-9]+([.][0-9]+)?$ ]]; then
        wall_minutes=$1
        shift
    fi
fi
build_dir=${1:-"$source_dir/build"}

if [[ -n $wall_minutes ]]; then
    cmake -S "$source_dir" -B "$build_dir" -G Ninja
    cmake --build "$build_dir" --target openglwidget_player
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    inputs=()
    for i in $(seq 1 16); do
        ffmpeg -hide_banner -v error -y -f lavfi -i "testsrc2=s=640x360:r=25:d=$((10 + i))" \
            -vf "trim=start=$i,setpts=PTS-STARTPTS" -c:v libx264 -preset fast -pix_fmt yuv420p "$scratch/$i.mp4"
        inputs+=("$scratch/$i.mp4")
    done
    seconds=$(echo "$wall_minutes * 60" | bc -l)
    interval=$(echo "$seconds / 30" | bc -l)
    # The player and the sampler run inside one X server; each sample is
    # "elapsed_seconds rss_kib", and the player adds its running totals.
    cat >"$scratch/run.sh" <<RUN
"$build_dir/examples/player/openglwidget_player" "\$@" >"$scratch/stats" 2>"$scratch/log" &
player=\$!
start=\$(date +%s.%N)
while kill -0 \$player 2>/dev/null; do
    sleep $interval
    rss=\$(awk '/^VmRSS/ { print \$2 }' /proc/\$player/status 2>/dev/null) || break
    [ -n "\$rss" ] && echo "\$(echo "\$(date +%s.%N) - \$start" | bc -l) \$rss" >>"$scratch/rss"
done
wait \$player
RUN
    echo "playing a wall of 16 tiles for $wall_minutes minutes (load: $(uptime | sed -E 's/.*load average: //'))"
    xvfb-run -a -s "-screen 0 1920x1200x24" bash "$scratch/run.sh" "${inputs[@]}" --loop \
        --quit-after "$seconds" --stats --stats-every "$interval"
    grep '^total ' "$scratch/stats" | tail -1
    echo "load after: $(uptime | sed -E 's/.*load average: //')"
    # Pair each RSS sample with the running total printed nearest before it.
    paste -d' ' <(cut -d' ' -f2 "$scratch/rss") \
        <(grep '^total ' "$scratch/stats" | sed -E 's/.* frames=([0-9]+) dropped=([0-9]+).*/\1 \2/' \
            | head -n "$(wc -l <"$scratch/rss")") >"$scratch/samples"
    awk '
        { rss[NR] = $1; frames[NR] = $2; dropped[NR] = $3 }
        END {
            if (NR < 5) { print "too few samples: " NR; exit 1 }
            warm = int(NR / 5); if (warm < 1) warm = 1
            mid = int((warm + NR) / 2)
            peak = 0
            for (i = warm; i <= NR; ++i) if (rss[i] > peak) peak = rss[i]
            growth = (peak - rss[warm]) / rss[warm]
            first = dropped[mid] - dropped[warm]; firstFrames = frames[mid] - frames[warm]
            second = dropped[NR] - dropped[mid]; secondFrames = frames[NR] - frames[mid]
            printf "rss after warm-up %d KiB, peak after %d KiB: %+.1f%%\n", rss[warm], peak, 100 * growth
            firstShare = first / (first + firstFrames + 1e-9); secondShare = second / (second + secondFrames + 1e-9)
            printf "dropped: %d of %d (%.1f%%) in the first half after warm-up, %d of %d (%.1f%%) in the second\n",
                first, first + firstFrames, 100 * firstShare, second, second + secondFrames, 100 * secondShare
            failed = 0
            if (growth > 0.05) { print "FAIL: resident memory grew by more than 5%"; failed = 1 }
            if (secondShare > firstShare + 0.01) { print "FAIL: drops increased"; failed = 1 }
            exit failed
        }' "$scratch/samples"
    exit
fi

cmake -S "$source_dir" -B "$build_dir" -G Ninja
cmake --build "$build_dir" --target long_run

program="$build_dir/tests/stress/long_run"
xvfb=(xvfb-run -a -s "-screen 0 1920x1200x24")
if [[ -n $heaptrack ]]; then
    "${xvfb[@]}" heaptrack -o "$build_dir/long_run.heaptrack" "$program"
    heaptrack_print "$build_dir"/long_run.heaptrack.*.zst | grep -E "^(total runtime|calls to allocation|temporary memory|peak heap memory|peak RSS|total memory leaked)"
else
    "${xvfb[@]}" "$program"
fi
