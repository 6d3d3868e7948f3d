#!/usr/bin/env bash
# The demo player's conversion routes: one 1920x1080 picture through each,
# next to a memcpy of its planes. Arguments go to the benchmark (default:
# medians of 3 repetitions, interleaved at random). Writes
# bench/results/player_convert.txt.
set -euo pipefail
# shellcheck source=scripts/bench-helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../bench-helpers.sh"

[ $# -gt 0 ] || set -- --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true
record "$results/player_convert.txt" "$build/bench/bench_player_convert" --benchmark_color=false "$@"
