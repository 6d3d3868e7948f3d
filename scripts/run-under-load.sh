#!/usr/bin/env bash
# Runs the whole suite (Qt 5, Qt 6 and the sanitizer build) round after round
# on a busy machine, to show that it holds without reruns:
#
#   scripts/run-under-load.sh [ROUNDS]           beside stress-ng --cpu $(nproc) (default 3 rounds)
#   scripts/run-under-load.sh --cores 0,1 [ROUNDS]   held to those cores (taskset), no hog
#
# The builds are made first, outside the timing. Each round prints its
# suites' times and the load; the first failing suite ends the run with its
# status. The logs go to under-load-logs/ (LOG_DIR changes it).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

cores=""
if [ "${1:-}" = --cores ]; then
    cores=$2
    shift 2
fi
rounds=${1:-3}
logs=${LOG_DIR:-$root/under-load-logs}
mkdir -p "$logs"

# Builds only: ctest -N lists the tests without running them.
scripts/run-tests.sh -N >"$logs/build.log" 2>&1 || { tail -20 "$logs/build.log"; exit 1; }
scripts/run-sanitizers.sh build-asan -N >>"$logs/build.log" 2>&1 || { tail -20 "$logs/build.log"; exit 1; }
command -v stress-ng >/dev/null || { apt-get update -qq && apt-get install -y -qq stress-ng >/dev/null; }

hog_pid=""
stop_hog() {
    [ -z "$hog_pid" ] || kill "$hog_pid" 2>/dev/null || true
    [ -z "$hog_pid" ] || wait "$hog_pid" 2>/dev/null || true
    hog_pid=""
}
trap stop_hog EXIT

held() { # runs its command held to $cores, if given
    if [ -n "$cores" ]; then taskset -c "$cores" "$@"; else "$@"; fi
}

if [ -n "$cores" ]; then
    echo "held to cores $cores (nproc there: $(taskset -c "$cores" nproc)); no hog"
else
    echo "beside stress-ng --cpu $(nproc)"
fi
for round in $(seq 1 "$rounds"); do
    if [ -z "$cores" ]; then
        stress-ng --cpu "$(nproc)" --quiet &
        hog_pid=$!
    fi
    for suite in qt5 qt6 sanitizers; do
        log="$logs/round$round-$suite.log"
        start=$(date +%s)
        status=0
        case $suite in
        qt5) OPENGLWIDGET_QT_MAJOR_VERSIONS=5 held scripts/run-tests.sh >"$log" 2>&1 || status=$? ;;
        qt6) OPENGLWIDGET_QT_MAJOR_VERSIONS=6 held scripts/run-tests.sh >"$log" 2>&1 || status=$? ;;
        sanitizers) held scripts/run-sanitizers.sh >"$log" 2>&1 || status=$? ;;
        esac
        summary=$(grep -E 'tests passed|tests failed' "$log" | tail -1)
        echo "round $round $suite: $(($(date +%s) - start)) s, ${summary:-no summary}, load after $(cut -d' ' -f1-3 /proc/loadavg)"
        if [ "$status" -ne 0 ]; then
            grep -E '^\s*[0-9]+ - |\*\*\*Failed|\(Failed\)|\(Timeout\)' "$log" | head -20
            exit "$status"
        fi
    done
    stop_hog
done
echo "all $rounds rounds passed"
