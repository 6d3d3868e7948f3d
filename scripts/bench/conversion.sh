#!/usr/bin/env bash
# The CPU RGBA to YUV 4:2:0 conversion behind testShowYUV420Image, for a
# 1920x1080 frame: the library's against the per-pixel reference the tests
# also use, next to the memory traffic it cannot avoid. Arguments go to the
# benchmark (default: medians of 5 repetitions, interleaved at random).
# Writes bench/results/conversion.txt.
set -euo pipefail
# shellcheck source=scripts/bench-helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-helpers.sh"

[ $# -gt 0 ] || set -- --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true
record "$results/conversion.txt" "$build/bench/bench_conversion" --benchmark_color=false "$@"
