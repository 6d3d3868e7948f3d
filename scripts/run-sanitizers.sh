#!/usr/bin/env bash
# Builds the library and its whole test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer (Debian's clang) in a build directory of its own
# and runs the suite under a virtual X server. Any sanitizer report fails the
# run: UBSan and ASan abort the test, LeakSanitizer fails its exit code.
# Leaks inside system libraries are suppressed by tests/sanitizers/lsan.supp.
# The demo player and its tests are part of the run; the benchmarks and the
# Python package are not (the interpreter is not instrumented: the runtime
# would have to be preloaded into it, and would report the interpreter's leaks).
#
#   scripts/run-sanitizers.sh [BUILD_DIR [CTEST ARGS...]]      (default: build-asan)
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-"$source_dir/build-asan"}
[ $# -eq 0 ] || shift
jobs=$(nproc)

sanitize="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
cmake -S "$source_dir" -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
    -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" \
    -DOPENGLWIDGET_BUILD_TESTS=ON \
    -DOPENGLWIDGET_BUILD_EXAMPLES=ON \
    -DOPENGLWIDGET_BUILD_BENCH=OFF \
    -DOPENGLWIDGET_BUILD_PYTHON=OFF
cmake --build "$build_dir" -j "$jobs"

source "$source_dir/tests/sanitizers/environment.sh"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$source_dir/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The sanitized build runs several times slower; fewer stress cycles still
# walk every path, and memory errors do not need hundreds of repeats.
export OGW_STRESS_CYCLES=${OGW_STRESS_CYCLES:-40}

cd "$build_dir"
"$source_dir/scripts/under-test-display.sh" ctest --output-on-failure -j "$jobs" "$@"
