#!/usr/bin/env bash
# Runs ctest in the current build directory with the given arguments; tests
# that fail are run once more, alone, and the run fails only if one fails
# again. Under a full parallel run a test process has been seen to find no X
# server at its display ("could not connect to display"), once in several
# runs, in a different test each time; a real fault fails twice. The tests
# that needed the second run are listed, so that a flaky one stays visible.
set -uo pipefail

ctest "$@" && exit 0
failed_list=Testing/Temporary/LastTestsFailed.log
[ -s "$failed_list" ] || exit 1
echo "=== failed once, running again alone:"
sed 's/^[0-9]*:/  /' "$failed_list"
if ctest --rerun-failed --output-on-failure; then
    echo "=== passed on the second run (flaky, see above):"
    sed 's/^[0-9]*:/  /' "$failed_list"
    exit 0
fi
exit 1
