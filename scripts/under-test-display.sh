#!/usr/bin/env bash
# Runs a command (a ctest run, with its parallel tests) under one virtual X
# server for the whole of it, as every test of the suite expects.
#
# -noreset: by default the server resets when its last client disconnects,
# and a client that connects during the reset is refused ("could not connect
# to display"). In a parallel run the last client leaves again and again
# between tests, so that now and then a test process found no X server.
#
#   scripts/under-test-display.sh COMMAND [ARGUMENT...]
set -euo pipefail
exec xvfb-run -a -s "-screen 0 1920x1200x24 -noreset" "$@"
