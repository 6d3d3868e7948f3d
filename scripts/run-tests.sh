#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite under a
# virtual X server with Mesa's software OpenGL, once for each Qt build: Qt 5
# in build/, Qt 6 in build-qt6/ (BUILD_DIR changes the build/ part). Extra
# arguments go to ctest. OPENGLWIDGET_QT_MAJOR_VERSIONS="5" or "6" runs one.
# Every build runs even when an earlier one fails; any failure fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

versions=${OPENGLWIDGET_QT_MAJOR_VERSIONS:-5 6}
OPENGLWIDGET_QT_MAJOR_VERSIONS=$versions scripts/install-deps.sh
build_base=${BUILD_DIR:-build}
jobs=$(nproc)

suite() {
    local version=$1 build_dir=$2
    shift 2
    # Every part ON: a missing dependency fails the run instead of leaving
    # its tests out.
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOPENGLWIDGET_QT_MAJOR_VERSION="$version" \
        -DOPENGLWIDGET_BUILD_TESTS=ON -DOPENGLWIDGET_BUILD_EXAMPLES=ON \
        -DOPENGLWIDGET_BUILD_BENCH=ON -DOPENGLWIDGET_BUILD_PYTHON=ON &&
        cmake --build "$build_dir" &&
        (cd "$build_dir" && "$root/scripts/under-test-display.sh" ctest --output-on-failure -j "$jobs" "$@")
}

failed=()
for version in $versions; do
    build_dir=$build_base
    [ "$version" = 5 ] || build_dir=$build_base-qt$version
    echo "=== Qt $version suite in $build_dir"
    suite "$version" "$build_dir" "$@" || failed+=("Qt $version")
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "FAILED: $(IFS=,; echo "${failed[*]}")" >&2
    exit 1
fi
echo "=== passed: Qt ${versions// /, Qt }"
