#!/usr/bin/env bash
# What keeping the picture over a context re-creation costs: both renderers
# read back at 1080p and 4K, and each alone, against one frame upload, in one
# offscreen context. Arguments go to the benchmark (default: medians of 5
# repetitions, interleaved at random). Writes bench/results/context_keep.txt.
set -euo pipefail
# shellcheck source=scripts/bench-helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-helpers.sh"

[ $# -gt 0 ] || set -- --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true
record "$results/context_keep.txt" "$build/bench/bench_context_keep" --benchmark_color=false "$@"
