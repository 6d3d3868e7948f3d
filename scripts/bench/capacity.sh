#!/usr/bin/env bash
# Capacity: the largest number of inputs the demo player shows as one wall
# with at most 1% of their pictures dropped, against the largest number of mpv
# processes (--vo=gpu --gpu-sw --hwdec=no, default settings, one window of a
# tile's size each) that drop at most 1%, on the same machine in the same run,
# at 640x360@25 and at 1280x720@25. The player and mpv alternate at each
# count, so that the machine's load weighs on both alike. At each count the
# player's GUI thread's CPU per picture is read from /proc while it plays,
# and at the player's limit its GUI thread alone is profiled (perf record -t).
# With BASELINE_PLAYER, that player (an older build) runs beside it at each
# count, for the GUI thread's work per picture before and after. The player
# picks llvmpipe's thread count itself; it also runs at llvmpipe's default
# (one thread per core), and mpv at its default and at the player's count
# (the "-lpN" rows). A benchmark, not a test.
#
#   scripts/bench.sh capacity
#
# Environment: PLAYER (a player built already, run instead of the one in the
# benchmark build), BENCH_SECONDS (clip length, default 30), BENCH_COUNTS
# (the counts tried, default "8 16 24 32 40 48 64"), BENCH_SIZES (default
# "640x360 1280x720"), BASELINE_PLAYER (none by default), LP_NUM_THREADS
# (when set, every run gets it and there are no "-lpN" rows). Writes
# bench/results/capacity.{txt,csv}.
set -euo pipefail
# shellcheck source=scripts/bench-helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-helpers.sh"
# shellcheck source=scripts/bench-picture-quality.sh
source "$root/scripts/bench-picture-quality.sh"

report_file="$results/capacity.txt"
csv="$results/capacity.csv"
seconds="${BENCH_SECONDS:-30}"
read -r -a counts <<<"${BENCH_COUNTS:-8 16 24 32 40 48 64}"
read -r -a sizes <<<"${BENCH_SIZES:-640x360 1280x720}"
rate=25
# At most this share of pictures dropped, in percent.
drop_limit=1
player="${PLAYER:-$build/examples/player/openglwidget_player}"

mpv_drop_report "$scratch/report.lua"

# CPU seconds (user + system) of thread $2 of process $1 so far; 0 once it is gone.
thread_cpu() {
    local ticks
    ticks=$(awk '{ print $14 + $15 }' "/proc/$1/task/$2/stat" 2>/dev/null || echo 0)
    echo "$ticks / $(getconf CLK_TCK)" | bc -l
}

# The pictures the wall has shown so far, from the last --stats-every total in $1 (0 before the first).
shown_so_far() {
    local total
    total=$(grep '^total ' "$1" | tail -1 || true)
    if [ -n "$total" ]; then stat_of frames "$total"; else echo 0; fi
}

# run_player NAME BINARY COUNT [PROFILE]: the wall of the first COUNT inputs;
# sets player_drop_percent and gui_ms_per_picture (the GUI thread's CPU per
# picture shown from second 3 to 3 s before the end), and with PROFILE
# records the GUI thread for 4 s into $scratch/NAME.perf.
run_player() {
    local name=$1 binary=$2 count=$3 profile=${4:-}
    local frames=$((rate * seconds)) out="$scratch/$name.out"
    "$binary" "${inputs[@]:0:$count}" --frames "$frames" --stats --stats-every 1 >"$out" 2>"$scratch/$name.err" &
    local pid=$!
    profile_pid=$pid
    sleep 3
    local cpu_before shown_before
    cpu_before=$(thread_cpu "$pid" "$pid")
    shown_before=$(shown_so_far "$out")
    local rest=$((seconds - 6))
    if [ -n "$profile" ]; then
        perf record -q -F 999 -t "$pid" -o "$scratch/$name.perf" -- sleep 4 >/dev/null 2>&1 || true
        # And where it waits: its switches off its core and back, for 1 s.
        perf record -q -a -e sched:sched_switch --filter "prev_pid == $pid || next_pid == $pid" \
            --call-graph dwarf,32768 -o "$scratch/$name.switches" -- sleep 1 >/dev/null 2>&1 || true
        rest=$((rest - 5))
    fi
    [ "$rest" -le 0 ] || sleep "$rest"
    local cpu_after shown_after
    cpu_after=$(thread_cpu "$pid" "$pid")
    shown_after=$(shown_so_far "$out")
    wait "$pid" || {
        tail -5 "$scratch/$name.err" >&2
        return 1
    }
    local total shown dropped
    total=$(grep '^total ' "$out" | tail -1)
    shown=$(stat_of frames "$total")
    dropped=$(stat_of dropped "$total")
    player_drop_percent=$(echo "100 * $dropped / ($shown + $dropped)" | bc -l)
    gui_ms_per_picture=-
    if [ "$shown_after" -gt "$shown_before" ]; then
        gui_ms_per_picture=$(echo "1000 * ($cpu_after - $cpu_before) / ($shown_after - $shown_before)" | bc -l)
    fi
}

# run_mpv COUNT: COUNT mpv processes, each in a window of a tile's size placed
# as the tiles are; sets mpv_drop_percent.
run_mpv() {
    local count=$1 pids=() i columns=1
    # ceil(sqrt(N)) columns, as the player's wall has them.
    while [ $((columns * columns)) -lt "$count" ]; do columns=$((columns + 1)); done
    local rows=$(((count + columns - 1) / columns))
    local width=$((1920 / columns)) height=$((1080 / rows))
    for i in $(seq 0 $((count - 1))); do
        mpv "${mpv_common[@]}" --no-border \
            --geometry="${width}x${height}+$(((i % columns) * width))+$(((i / columns) * height))" \
            --script="$scratch/report.lua" "${inputs[$i]}" >"$scratch/mpv-$i.log" 2>&1 &
        pids+=($!)
    done
    wait "${pids[@]}"
    local dropped=0
    for i in $(seq 0 $((count - 1))); do
        dropped=$((dropped + $(grep -o 'BENCH dropped=[0-9]*' "$scratch/mpv-$i.log" | grep -o '[0-9]*$')))
    done
    mpv_drop_percent=$(echo "100 * $dropped / ($count * $rate * $seconds)" | bc -l)
}

within_limit() {
    [ "$(echo "$1 <= $drop_limit" | bc -l)" = 1 ]
}

: >"$report_file"
echo "size,count,who,dropped_percent,gui_ms_per_picture,load_before" >"$csv"
report "Capacity: ${seconds} s of ${rate} fps per input, at most ${drop_limit}% dropped; one Xvfb (1920x1200) with Mesa llvmpipe"
report "$(machine_line)"
report "player ${PLAYER:-of the benchmark build}${BASELINE_PLAYER:+, baseline $BASELINE_PLAYER}; $(mpv --version | head -1 | cut -d' ' -f1-2); LP_NUM_THREADS=${LP_NUM_THREADS:-unset}"

# llvmpipe's thread count the player picks (--stats says), and llvmpipe's own
# default, one thread per core. Unless LP_NUM_THREADS is set for the whole
# benchmark, the player runs at both and mpv at both, so that each is
# compared at its default and at the same count.
player_threads=$("$player" --stats --frames 1 2>/dev/null | grep -o 'lp_threads=[0-9]*' | cut -d= -f2 || true)
default_threads=$(nproc)
if [ -z "${LP_NUM_THREADS:-}" ] && [ -n "$player_threads" ] && [ "$player_threads" != "$default_threads" ]; then
    whos_tried=(player "player-lp$default_threads" mpv "mpv-lp$player_threads")
    report "the player picks ${player_threads} llvmpipe threads; -lpN: LP_NUM_THREADS=N for that run"
else
    whos_tried=(player mpv)
fi
[ -n "${BASELINE_PLAYER:-}" ] && whos_tried+=(baseline)

# The LP_NUM_THREADS a name asks for ("mpv-lp8": 8), or none; runs without
# one get an empty LP_NUM_THREADS, which llvmpipe and the player take as unset.
threads_of() {
    case $1 in *-lp*) echo "${1##*-lp}" ;; esac
}

for size in "${sizes[@]}"; do
    report ""
    report "== $size@$rate: the counts $(printf '%s ' "${counts[@]}")"
    report "$(printf '%-6s %-12s %10s %14s %14s %10s' count who dropped_% gui_ms/picture load_before load_after)"
    declare -A limit=() over=()
    for who in "${whos_tried[@]}"; do limit[$who]=0 over[$who]=false; done
    inputs=()
    for count in "${counts[@]}"; do
        whos=()
        for who in "${whos_tried[@]}"; do "${over[$who]}" || whos+=("$who"); done
        [ "${#whos[@]}" -gt 0 ] || break
        # Clips only for the counts tried: a busy machine stops early.
        [ "${#inputs[@]}" -ge "$count" ] || make_tile_clips "capacity-$size" "$count" "$size" "$rate" "$seconds"
        for who in "${whos[@]}"; do
            before=$(load)
            gui=-
            threads=$(threads_of "$who")
            case $who in
            player* | baseline)
                binary=$player
                [ "$who" = baseline ] && binary=$BASELINE_PLAYER
                LP_NUM_THREADS=${threads:-${LP_NUM_THREADS:-}} run_player "$who-$count" "$binary" "$count"
                percent=$player_drop_percent gui=$gui_ms_per_picture
                ;;
            mpv*)
                LP_NUM_THREADS=${threads:-${LP_NUM_THREADS:-}} run_mpv "$count"
                percent=$mpv_drop_percent
                ;;
            esac
            if within_limit "$percent"; then limit[$who]=$count; else over[$who]=true; fi
            [ "$gui" = - ] || gui=$(printf '%.3f' "$gui")
            report "$(printf '%-6s %-12s %10.2f %14s %14s %10s' "$count" "$who" "$percent" "$gui" "$before" "$(load)")"
            echo "$size,$count,$who,$percent,$gui,$before" >>"$csv"
        done
    done
    summary=
    for who in "${whos_tried[@]}"; do summary+="${summary:+, }$who ${limit[$who]}"; done
    report "largest count at most ${drop_limit}% dropped: $summary"

    # Where the GUI thread's time goes at the player's limit.
    player_limit=${limit[player]}
    if [ "$player_limit" -gt 0 ]; then
        run_player "profile-$size" "$player" "$player_limit" profile
        report "the player's GUI thread at $player_limit inputs (perf record -t, 4 s; share of its samples):"
        set +o pipefail
        perf report -q -i "$scratch/profile-$size.perf" --no-children --sort dso --stdio 2>/dev/null | grep -v '^$' \
            | grep '%' | head -8 | sed 's/^/    /' | tee -a "$report_file"
        perf report -q -i "$scratch/profile-$size.perf" --no-children --sort dso,symbol --stdio 2>/dev/null \
            | grep '%' | head -15 | cut -c1-120 | sed 's/ *$//; s/^/    /' | tee -a "$report_file"
        set -o pipefail
        report "where it waits, over 1 s (off its core, by what it was doing; flushes_per_s $(stat_of flushes_per_s "$(grep '^total ' "$scratch/profile-$size.out" | tail -1)")):"
        perf script -i "$scratch/profile-$size.switches" -F tid,time,event,trace,ip,sym 2>/dev/null >"$scratch/switches.txt" || true
        /usr/bin/python3 "$root/scripts/bench/gui_waits.py" "$scratch/switches.txt" "$profile_pid" | sed 's/^/    /' | tee -a "$report_file"
    fi
    unset limit over
done
report ""
report "dropped_%: pictures dropped of those due, all inputs together; gui_ms/picture: the player's GUI thread's CPU"
report "(user + system, /proc) per picture shown, from second 3 to 3 s before the end; load: the 1-minute load average."
