#!/usr/bin/env bash
# Builds the frame-boundary fuzz target with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (Debian's clang), the library instrumented too,
# and fuzzes for a bounded time from the committed seed corpus under a
# virtual X server. Prints how many inputs were executed. New inputs go to
# the build directory, never into the committed corpus; a crash input lands
# in BUILD_DIR/artifacts/ and fails the run.
#
#   scripts/run-fuzz.sh [SECONDS] [BUILD_DIR]   (defaults: 120, build-fuzz)
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-120}
build_dir=${2:-"$source_dir/build-fuzz"}

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
cmake -S "$source_dir" -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DOPENGLWIDGET_BUILD_TESTS=ON \
    -DOPENGLWIDGET_BUILD_FUZZER=ON \
    -DOPENGLWIDGET_BUILD_EXAMPLES=OFF \
    -DOPENGLWIDGET_BUILD_BENCH=OFF
cmake --build "$build_dir" --target frame_boundary_fuzzer

mkdir -p "$build_dir/fuzz-corpus" "$build_dir/artifacts"
source "$source_dir/tests/sanitizers/environment.sh"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$source_dir/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

log="$build_dir/fuzz.log"
set +e
xvfb-run -a -s "-screen 0 1920x1200x24" \
    "$build_dir/tests/fuzz/frame_boundary_fuzzer" \
    -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$build_dir/artifacts/" \
    "$build_dir/fuzz-corpus" "$source_dir/tests/fuzz/corpus" >"$log" 2>&1
status=$?
set -e
grep -E "^#[0-9]+ +(INITED|DONE)|ERROR|SUMMARY|Test unit written" "$log" || true

echo "fuzz: $(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' || echo '?') inputs executed in ${seconds} s (exit $status)"
exit "$status"
