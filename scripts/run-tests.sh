#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite under a
# virtual X server with Mesa's software OpenGL. Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir"

jobs=$(nproc)
cd "$build_dir"
xvfb-run -a -s "-screen 0 1920x1200x24" ctest --output-on-failure -j "$jobs" "$@"
