#!/usr/bin/env bash
# Runs frame_hashes, built on this tree and on a base revision (default:
# main), and compares their framebuffer hashes line by line; fails on any
# difference. Writes bench/results/frame_hashes.txt.
#   scripts/bench.sh frame-hashes -- [base revision]
set -euo pipefail
# shellcheck source=scripts/bench-helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-helpers.sh"

# The tool drives the library through its exported functions alone, so the
# base's library is built with this tree's copy of it.
base_tree "${1:-main}"
rm -rf "$base_source/bench/frame_hashes"
cp -r "$root/bench/frame_hashes" "$base_source/bench/"
grep -q frame_hashes "$base_source/bench/CMakeLists.txt" || echo 'add_subdirectory(frame_hashes)' >>"$base_source/bench/CMakeLists.txt"
release_configure "$base_source" "$base_build" -DOPENGLWIDGET_BUILD_EXAMPLES=OFF -DOPENGLWIDGET_BUILD_BENCH=ON
cmake --build "$base_build" -j "$jobs" --target frame_hashes >/dev/null

hashes() { "$1/bench/frame_hashes/frame_hashes" 2>/dev/null; }
paste -d '|' <(hashes "$base_build") <(hashes "$build") | awk -F '|' -v base="$base_revision" '
    BEGIN { print "framebuffer SHA-256 (first 16 hex digits) of " base " and of this tree" }
    { same = $1 == $2; diff += !same; print (same ? "same " : "DIFF ") $2 (same ? "" : "   (" base ": " $1 ")") }
    END { print (diff ? diff " differ" : "all " NR " identical"); exit diff != 0 }' | tee "$results/frame_hashes.txt"
