# Shell functions the benchmark scripts share; source it after setting
# `scratch`, a scratch directory of the caller's.

# The load average of the last minute.
load() {
    cut -d' ' -f1 /proc/loadavg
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
    read -r user system <"$scratch/time"
    cpu_seconds=$(echo "$user + $system" | bc -l)
}

# The value of key $1 in a line of key=value pairs $2 (values may be quoted).
stat_of() {
    sed -E "s/.* $1=\"?([^ \"]+)\"?.*/\1/" <<<" $2"
}

ratio() {
    echo "($1) / ($2)" | bc -l
}

# Appends a line to "$results.txt" and prints it.
report() {
    printf '%s\n' "$*" | tee -a "$results.txt"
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
