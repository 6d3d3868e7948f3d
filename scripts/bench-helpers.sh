# shellcheck shell=bash disable=SC2034  # the variables are for the scripts that source it
# Shell functions and settings every benchmark shares. scripts/bench.sh
# sources it, and so does each benchmark script it runs (scripts/bench/*.sh),
# which finds here:
#   root      the source tree
#   build     the one Release build of every benchmark (BENCH_BUILD)
#   results   the folder of the committed results (BENCH_RESULTS,
#             default bench/results)
#   scratch   a scratch folder of its own, removed when it exits; at_exit
#             adds more to do then (a sender to stop, say)

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BENCH_BUILD:-$root/build-bench}"
results="${BENCH_RESULTS:-$root/bench/results}"
jobs="${BENCH_JOBS:-6}"

scratch="$(mktemp -d)"
exit_commands=()
run_exit_commands() {
    local command
    for command in "${exit_commands[@]}"; do
        eval "$command" || true
    done
    rm -rf "$scratch"
}
trap run_exit_commands EXIT
# at_exit COMMAND: runs COMMAND (a string, evaluated) when the script exits.
at_exit() {
    exit_commands+=("$1")
}

# release_configure SOURCE BUILD [CMAKE ARGS...]: a Release build of SOURCE in
# BUILD without the tests; the one way every benchmark build is configured.
release_configure() {
    local source=$1 build_dir=$2
    shift 2
    cmake -S "$source" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOPENGLWIDGET_BUILD_TESTS=OFF "$@" >/dev/null
}

# base_tree REVISION: the sources of REVISION, fresh, in base_source, with a
# build folder for them in base_build; for the benchmarks that run a base
# revision's library beside this tree's.
base_tree() {
    base_revision=$(git -C "$root" rev-parse --short "$1")
    base_source="$build/base-$base_revision"
    base_build="$base_source/build"
    rm -rf "$base_source"
    mkdir -p "$base_source"
    git -C "$root" archive "$base_revision" | tar -x -C "$base_source"
}

# The load averages (1, 5 and 15 minutes) as uptime prints them.
load_averages() {
    uptime | sed -E 's/.*load average: //'
}

# The load average of the last minute.
load() {
    cut -d' ' -f1 /proc/loadavg
}

# One line naming the machine, the commit measured (and whether the tree had
# changes beyond it) and the load before.
machine_line() {
    local changes=""
    git -C "$root" diff --quiet HEAD || changes=" with uncommitted changes"
    printf 'machine: %s cores, %s; commit %s%s; load before: %s' "$(nproc)" \
        "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)" \
        "$(git -C "$root" rev-parse --short HEAD)" "$changes" "$(load_averages)"
}

# Runs a command under /usr/bin/time, its output into the log file given
# first; sets cpu_seconds (user + system).
timed() {
    local log=$1
    shift
    /usr/bin/time -f "%U %S" -o "$scratch/time" "$@" >"$log" 2>&1 || {
        echo "failed: $* (see the log below)" >&2
        tail -5 "$log" >&2
        return 1
    }
    cpu_seconds=$(cpu_of "$scratch/time")
}

# The CPU seconds (user + system) in a /usr/bin/time -f "%U %S" output file.
cpu_of() {
    local user system
    read -r user system <"$1"
    echo "$user + $system" | bc -l
}

# The value of key $1 in a line of key=value pairs $2 (values may be quoted).
stat_of() {
    sed -E "s/.* $1=\"?([^ \"]+)\"?.*/\1/" <<<" $2"
}

ratio() {
    echo "($1) / ($2)" | bc -l
}

# The median of the numbers on stdin, one a line.
median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Appends a line to the file $report_file and prints it.
report() {
    printf '%s\n' "$*" | tee -a "${report_file:?the script sets report_file}"
}

# mpv_drop_report FILE: an mpv script that prints "BENCH dropped=N" on stderr
# when the clip ends, and quits.
mpv_drop_report() {
    cat >"$1" <<'LUA'
mp.observe_property("eof-reached", "bool", function(_, ended)
    if ended then
        local dropped = mp.get_property_number("frame-drop-count", 0) + mp.get_property_number("decoder-frame-drop-count", 0)
        io.stderr:write(string.format("BENCH dropped=%d\n", dropped))
        mp.command("quit")
    end
end)
LUA
}

# Fills the array `inputs` with $2 clips of H.264 at size $3 and rate $4 fps,
# $5 seconds long, named after $1; each starts elsewhere in the pattern, so
# that no two decode the same pictures.
make_tile_clips() {
    local name=$1 count=$2 size=$3 rate=$4 seconds=$5 i clip
    inputs=()
    for i in $(seq 1 "$count"); do
        clip="$scratch/$name-$i.mp4"
        ffmpeg -hide_banner -v error -y -f lavfi -i "testsrc2=s=$size:r=$rate:d=$((seconds + i))" \
            -vf "trim=start=$i,setpts=PTS-STARTPTS" -c:v libx264 -preset fast -pix_fmt yuv420p "$clip"
        inputs+=("$clip")
    done
}

# A free TCP port on 127.0.0.1.
free_port() {
    /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# record FILE COMMAND...: runs COMMAND, its output into FILE (and printed)
# after a line naming the machine, the commit and the load, with the load
# after it last; without terminal colours, which Google Benchmark's console
# reporter writes whatever its flags say.
record() {
    local file=$1
    shift
    { machine_line; echo; "$@"; echo "load after: $(load_averages)"; } | sed -E 's/\x1b\[[0-9;]*m//g' | tee "$file"
}
