#!/usr/bin/env bash
# The camera wall's long run; see `scripts/run-long.sh --wall`, which runs it.
#   scripts/long-wall.sh MINUTES BUILD_DIR
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
minutes=$1
build_dir=$2
# Debian's Python: GStreamer's bindings are its packages.
python=/usr/bin/python3

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DOPENGLWIDGET_BUILD_EXAMPLES=ON
cmake --build "$build_dir" --target openglwidget_player

scratch=$(mktemp -d)
helpers=()
cleanup() {
    for helper in "${helpers[@]}"; do
        kill -- "-$helper" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
# Each helper runs in a process group of its own, so that it goes with its children.
start_helper() {
    setsid "$@" &
    helpers+=($!)
}
free_port() {
    "$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
now() { date +%s.%N; }

seconds=$(echo "$minutes * 60" | bc -l)
sample_every=$(echo "if ($seconds / 30 < 30) $seconds / 30 else 30" | bc -l)
# The total line every 5 s (or a sixtieth of shorter runs), for the hog's tile rates.
stats_every=$(echo "if ($seconds / 60 < 5) $seconds / 60 else 5" | bc -l)
hog_from=-1 hog_to=-1
if [ -n "${HOG:-}" ]; then
    hog_from=$(echo "${HOG%-*} * 60" | bc -l)
    hog_to=$(echo "${HOG#*-} * 60" | bc -l)
fi
restart_every=$(echo "if ($seconds / 6 < 300) $seconds / 6 else 300" | bc -l)

playlist=$scratch/wall.m3u
echo "#EXTM3U" >"$playlist"
for i in $(seq 1 12); do
    ffmpeg -hide_banner -v error -y -f lavfi -i "testsrc2=s=640x360:r=25:d=$((10 + i))" \
        -vf "trim=start=$i,setpts=PTS-STARTPTS" -c:v libx264 -preset fast -pix_fmt yuv420p "$scratch/$i.mp4"
    printf '#EXTINF:-1,Clip %d\n%d.mp4\n' "$i" "$i" >>"$playlist"
done

# Two live senders; each serves one connection, and is started again after it.
for i in 1 2; do
    port=$(free_port)
    start_helper bash -c "while :; do ffmpeg -hide_banner -v error -re -f lavfi -i testsrc2=s=640x360:r=25 \
        -c:v libx264 -preset ultrafast -tune zerolatency -g 25 -pix_fmt yuv420p -flush_packets 1 \
        -f mpegts 'tcp://127.0.0.1:$port?listen=1'; sleep 0.2; done"
    printf '#EXTINF:-1,Sender %d\ntcp://127.0.0.1:%d\n' "$i" "$port" >>"$playlist"
done

# The camera, stopped and started again on its port; each "up" is when it serves again.
camera_port=$(free_port)
start_helper bash -c "while :; do
    '$python' '$source_dir/tests/player/rtsp_camera.py' --port $camera_port >'$scratch/camera.url' &
    camera=\$!
    until [ -s '$scratch/camera.url' ]; do sleep 0.01; done
    echo \"\$(date +%s.%N) up\" >>'$scratch/camera.events'
    sleep $restart_every
    kill \$camera; wait \$camera
    : >'$scratch/camera.url'
    echo \"\$(date +%s.%N) down\" >>'$scratch/camera.events'
done"
until [ -s "$scratch/camera.events" ]; do sleep 0.1; done
camera_url="rtsp://127.0.0.1:$camera_port/camera"
printf '#EXTINF:-1,Camera\n#EXTOPT:rtsp_transport=tcp\n%s\n' "$camera_url" >>"$playlist"

# Takes the connection and never sends.
start_helper "$python" -c 'import socket, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(16)
print(s.getsockname()[1], flush=True); time.sleep(1e9)' >"$scratch/silent.port"
until [ -s "$scratch/silent.port" ]; do sleep 0.1; done
printf '#EXTINF:-1,Silent\ntcp://127.0.0.1:%d\n' "$(cat "$scratch/silent.port")" >>"$playlist"

# The player and the sampler run inside one X server; each sample is
# "elapsed_seconds rss_kib", and each line on stderr gets the time it came.
cat >"$scratch/run.sh" <<RUN
start=\$(date +%s.%N)
echo "\$start" >"$scratch/start"
"$build_dir/examples/player/openglwidget_player" "\$@" >"$scratch/stats" \
    2> >(while IFS= read -r line; do echo "\$(date +%s.%N) \$line"; done >"$scratch/log") &
player=\$!
if [ "$hog_from" != -1 ]; then
    (sleep $hog_from; exec stress-ng --cpu \$(nproc) --quiet --timeout \$(echo "$hog_to - $hog_from" | bc -l)s) &
fi
# The machine every $stats_every s: "elapsed_seconds" and /proc/stat's CPU line
# (user nice system idle iowait irq softirq steal ...), then the player's utime and stime.
(while kill -0 \$player 2>/dev/null; do
    echo "\$(echo "\$(date +%s.%N) - \$start" | bc -l) \$(head -1 /proc/stat | cut -d' ' -f3-) \$(cut -d' ' -f14,15 /proc/\$player/stat 2>/dev/null)"
    sleep $stats_every
done) >"$scratch/machine" &
while kill -0 \$player 2>/dev/null; do
    sleep $sample_every
    rss=\$(awk '/^VmRSS/ { print \$2 }' /proc/\$player/status 2>/dev/null) || break
    [ -n "\$rss" ] && echo "\$(echo "\$(date +%s.%N) - \$start" | bc -l) \$rss" >>"$scratch/rss"
done
wait \$player
RUN
load_before=$(uptime | sed -E 's/.*load average: //')
echo "playing a wall of 16 tiles for $minutes minutes, the camera restarted every ${restart_every%.*} s" \
    "(load average before: $load_before; $(nproc) cores)${HOG:+; stress-ng --cpu $(nproc) from minute ${HOG%-*} to ${HOG#*-}}"
status=0
xvfb-run -a -s "-screen 0 1920x1200x24" bash "$scratch/run.sh" "$playlist" --loop \
    --quit-after "$seconds" --stats --stats-every "$stats_every" || status=$?
echo "load average after: $(uptime | sed -E 's/.*load average: //')"
sleep 0.5

failed=0
if [ "$status" -ne 0 ]; then
    echo "FAIL: the player exited with status $status"
    grep -v ' \[' "$scratch/log" | tail -5 || true
    failed=1
fi
grep -E '^tile=' "$scratch/stats" || true
grep '^total ' "$scratch/stats" | tail -1

# Memory: the last sample against the one nearest minute 5 (the sixth of the run).
reference_at=$(echo "$restart_every" | bc -l)
awk -v at="$reference_at" '
    { t[NR] = $1; rss[NR] = $2 }
    END {
        if (NR < 3) { print "FAIL: too few memory samples: " NR; exit 1 }
        best = 1
        for (i = 1; i <= NR; ++i) if ((t[i] - at) ^ 2 < (t[best] - at) ^ 2) best = i
        ratio = rss[NR] / rss[best]
        printf "resident memory: %d KiB at %.0f s, %d KiB at the end (%.0f s): %.3fx\n", rss[best], t[best], rss[NR], t[NR], ratio
        if (ratio > 1.05) { print "FAIL: resident memory grew by more than 5%"; exit 1 }
    }' "$scratch/rss" || failed=1

# Restarts: from each "up" after the first to the camera tile's first "playing again" after it.
start=$(cat "$scratch/start")
grep -F "'$camera_url': playing again" "$scratch/log" | cut -d' ' -f1 >"$scratch/again" || true
awk -v start="$start" -v end="$(echo "$start + $seconds" | bc -l)" '
    FNR == NR { again[++n] = $1; next }
    $2 == "up" && $1 > start + 1 && $1 < end - 1 {
        restarts++
        found = 0
        for (i = 1; i <= n; ++i) if (again[i] >= $1 - 0.5) { found = again[i]; break }
        if (!found) { printf "FAIL: restart %d at %.0f s did not play again\n", restarts, $1 - start; bad++; next }
        delay = found - $1
        hogged = $1 - start >= hog_from && $1 - start <= hog_to
        printf "camera restart %d at %.0f s: playing again after %.2f s%s\n", restarts, $1 - start, delay, hogged ? " (in the hog)" : ""
        if (delay > 1.0 && !hogged) bad++
    }
    END {
        if (restarts == 0) { print "FAIL: the camera was never restarted"; exit 1 }
        if (bad) { print "FAIL: " bad " of " restarts " restarts took more than 1 s"; exit 1 }
    }' "$scratch/again" "$scratch/camera.events" || failed=1

# Drops over the whole run; with a hog, before it, in it and from 10 s after it.
grep '^total ' "$scratch/stats" |
    sed -E 's/.* frames=([0-9]+) dropped=([0-9]+).* flushes=([0-9]+) .* seconds=([0-9.]+)( slowest_fps=([0-9.]+))?.*/\4 \1 \2 \3 \6/' |
    awk -v hog_from="$hog_from" -v hog_to="$hog_to" -v stats_every="$stats_every" '
    function share(from, to) { return (d[to] - d[from]) / (f[to] - f[from] + d[to] - d[from] + 1e-9) }
    function judge(name, from, to,    s) {
        s = share(from, to)
        printf "dropped %s: %d of %d frames (%.2f%%)\n", name, d[to] - d[from], f[to] - f[from] + d[to] - d[from], 100 * s
        if (s > 0.01) { print "FAIL: more than 1% dropped " name; bad++ }
    }
    { n++; t[n] = $1; f[n] = $2; d[n] = $3; flushes[n] = $4; slowest[n] = $5 }
    END {
        t[0] = 0; f[0] = 0; d[0] = 0
        if (hog_from < 0) { judge("in the whole run", 0, n); exit bad > 0 }
        # The last line before the hog, the last in it, the first 10 s after it.
        for (i = 1; i <= n; ++i) {
            if (t[i] <= hog_from) before = i
            if (t[i] <= hog_to) in_hog = i
            if (!after && t[i] >= hog_to + 10) after = i
        }
        judge("before the hog", 0, before)
        printf "dropped in the hog (not judged): %d of %d frames (%.2f%%)\n", d[in_hog] - d[before], \
            f[in_hog] - f[before] + d[in_hog] - d[before], 100 * share(before, in_hog)
        judge("from 10 s after the hog to the end", after, n)
        lowest = -1
        for (i = before + 2; i <= in_hog; ++i) {
            if (slowest[i] == "") continue
            if (lowest < 0 || slowest[i] < lowest) { lowest = slowest[i]; lowest_at = t[i] }
            if (slowest[i] < 2) { printf "FAIL: the slowest tile showed %.1f pictures a second in the %g s up to %.0f s\n", slowest[i], stats_every, t[i]; bad++ }
        }
        printf "the slowest playing tile in the hog: %.1f pictures a second (the %g s up to %.0f s)\n", lowest, stats_every, lowest_at
        printf "compositions of the window in the hog (not judged): %.1f a second\n", (flushes[in_hog] - flushes[before]) / (t[in_hog] - t[before] + 1e-9)
        exit bad > 0
    }' || failed=1

# Where the drops came from: each stretch between two total lines (outside the
# hog) with more than 1% dropped, beside what the machine did then.
grep '^total ' "$scratch/stats" | "$python" -c '
import re, sys
hog_from, hog_to, machine_file = float(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
ticks = 100.0  # USER_HZ
samples = []
for line in open(machine_file):
    fields = line.split()
    if len(fields) >= 13:
        cpu = [float(v) for v in fields[1:11]]
        samples.append((float(fields[0]), cpu[0] + cpu[1] + cpu[2] + cpu[5] + cpu[6], cpu[7],
                        float(fields[11]) + float(fields[12])))
def machine(start, end):
    """Cores busy, those of the player among them, and cores the host stole, from start to end."""
    inside = [s for s in samples if start - 3 <= s[0] <= end + 3]
    if len(inside) < 2:
        return None
    (t0, busy0, steal0, player0), (t1, busy1, steal1, player1) = inside[0], inside[-1]
    span = (t1 - t0) * ticks
    return (busy1 - busy0) / span, (player1 - player0) / span, (steal1 - steal0) / span
STOLEN = 0.1  # cores: stretches with more are told apart
previous = None
shown = 0
by_stolen = {False: [0, 0], True: [0, 0]}  # stolen >= STOLEN: [due, dropped]
for line in sys.stdin:
    values = dict(re.findall(r"(\w+)=([0-9.]+)", line))
    now = (float(values["seconds"]), int(values["frames"]), int(values["dropped"]))
    if previous:
        frames, dropped = now[1] - previous[1], now[2] - previous[2]
        outside = now[0] <= hog_from or previous[0] >= hog_to + 10 or hog_from < 0
        cores = machine(previous[0], now[0])
        if outside and cores:
            bucket = by_stolen[cores[2] >= STOLEN]
            bucket[0] += frames + dropped
            bucket[1] += dropped
        if outside and dropped > 0.01 * (frames + dropped):
            if shown == 0:
                print("stretches outside the hog with more than 1% dropped (not judged):")
            shown += 1
            if shown <= 20:
                where = "no machine samples" if not cores else (
                    f"cores busy {cores[0]:.1f}: the player {cores[1]:.1f}, the rest {cores[0] - cores[1]:.1f}; "
                    f"stolen {cores[2]:.2f}")
                print(f"  {previous[0]:.0f}-{now[0]:.0f} s: {dropped} of {frames + dropped} dropped; {where}")
    previous = now
if shown > 20:
    print(f"  ... {shown} stretches in all")
for stolen, (due, dropped) in sorted(by_stolen.items()):
    if due:
        amount = "at least" if stolen else "less than"
        print(f"dropped outside the hog where {amount} {STOLEN} of a core was stolen "
              f"(not judged): {dropped} of {due} ({100 * dropped / due:.2f}%)")
' "$hog_from" "$hog_to" "$scratch/machine" || true

exit $failed
