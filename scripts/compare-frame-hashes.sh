#!/usr/bin/env bash
# Builds frame_hashes on this tree and on a base revision (default: main),
# runs both under a virtual X server and compares their framebuffer hashes
# line by line; fails on any difference. Writes bench/results/frame_hashes.txt.
# Usage: scripts/compare-frame-hashes.sh [base revision]
set -euo pipefail
cd "$(dirname "$0")/.."
base_rev=$(git rev-parse --short "${1:-main}")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT

build() { # source dir, build dir
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DOPENGLWIDGET_BUILD_TESTS=OFF -DOPENGLWIDGET_BUILD_EXAMPLES=OFF >/dev/null
    cmake --build "$2" --target frame_hashes >/dev/null
}
hashes() { xvfb-run -a -s "-screen 0 1920x1200x24" "$1/bench/frame_hashes/frame_hashes" 2>/dev/null; }

# The tool drives the library through its exported functions alone, so the
# base's library is built with this tree's copy of it.
git archive "$base_rev" | tar -x -C "$base"
rm -rf "$base/bench/frame_hashes"
cp -r bench/frame_hashes "$base/bench/"
grep -q frame_hashes "$base/bench/CMakeLists.txt" || echo 'add_subdirectory(frame_hashes)' >>"$base/bench/CMakeLists.txt"
build "$base" "$base/build"
build . build-hashes

mkdir -p bench/results
out=bench/results/frame_hashes.txt
paste -d '|' <(hashes "$base/build") <(hashes build-hashes) | awk -F '|' -v base="$base_rev" '
    BEGIN { print "framebuffer SHA-256 (first 16 hex digits) of " base " and of this tree" }
    { same = $1 == $2; diff += !same; print (same ? "same " : "DIFF ") $2 (same ? "" : "   (" base ": " $1 ")") }
    END { print (diff ? diff " differ" : "all " NR " identical"); exit diff != 0 }' | tee "$out"
