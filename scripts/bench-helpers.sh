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
