#!/usr/bin/env bash
# Builds everything and runs the demo player on its built-in test pattern.
# Installs missing Debian packages first. Without a display (no DISPLAY, or
# under CI) the player runs under xvfb-run and writes a screenshot instead of
# showing a window. Extra arguments go to the player, e.g. a video file.
#
#   scripts/run-demo.sh                 # test pattern
#   scripts/run-demo.sh movie.mp4 --loop
#
# Environment: BUILD_DIR (default build), DEMO_FRAMES (default 90) and
# DEMO_SCREENSHOT (default BUILD_DIR/player-demo.png) for headless runs.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build_dir" -G Ninja -DOPENGLWIDGET_BUILD_EXAMPLES=ON
cmake --build "$build_dir" --target openglwidget_player

player="$build_dir/examples/player/openglwidget_player"
if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
    exec "$player" "$@"
fi

screenshot="${DEMO_SCREENSHOT:-$build_dir/player-demo.png}"
echo "No display: playing ${DEMO_FRAMES:-90} frames under xvfb-run."
xvfb-run -a -s "-screen 0 1920x1200x24" \
    "$player" --frames "${DEMO_FRAMES:-90}" --screenshot "$screenshot" --stats "$@"
echo "Screenshot of the last frame: $screenshot"
