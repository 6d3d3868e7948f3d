#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing, the demo player and
# the benchmarks' builds need, when any of them is missing. Needs root (or
# sudo). OPENGLWIDGET_QT_MAJOR_VERSIONS (default "5 6") names the Qt builds to
# serve.
#
#   scripts/install-deps.sh [--bench] [--package]
#     --bench    also the tools the benchmark scripts and scripts/run-long.sh
#                run: mpv, ImageMagick's convert, GNU time, perf, heaptrack,
#                git for the builds of a baseline commit, stress-ng for the
#                runs beside a CPU hog and xdotool for the keys
#     --package  also what debian/rules and scripts/build-debs.sh need beyond
#                the build: dpkg-dev, debhelper, dh-python, help2man, lintian,
#                autopkgtest, and devscripts and equivs for the Build-Depends
set -euo pipefail

bench=
package=
for argument in "$@"; do
    case "$argument" in
        --bench) bench=1 ;;
        --package) package=1 ;;
        *) echo "usage: $0 [--bench] [--package]" >&2; exit 2 ;;
    esac
done

packages=(
    cmake ninja-build g++ pkg-config make
    libspdlog-dev libfmt-dev
    libgtest-dev libbenchmark-dev
    xvfb xauth libgl1-mesa-dri libgl1-mesa-dev mesa-utils
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg
    libsdl2-dev libyuv-dev
    clang libclang-rt-14-dev valgrind xdotool
    # The RTSP camera of the player's tests and long run: GStreamer's RTSP server from Python.
    python3-gi gir1.2-gst-rtsp-server-1.0 gstreamer1.0-plugins-base gstreamer1.0-plugins-good
    gstreamer1.0-plugins-ugly bc
    python3-dev python3-numpy python3-av python3-pytest python3-mypy
)
for version in ${OPENGLWIDGET_QT_MAJOR_VERSIONS:-5 6}; do
    case "$version" in
        5) packages+=(qtbase5-dev qtbase5-dev-tools qt5-qmake
                      python3-pyqt5 python3-pyqt5.sip
                      python3-pyside2.qtcore python3-pyside2.qtgui python3-pyside2.qtwidgets) ;;
        6) packages+=(qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qmake6 python3-pyqt6 python3-pyqt6.sip) ;;
        *) echo "unknown Qt major version '$version'" >&2; exit 1 ;;
    esac
done

[ -z "$bench" ] || packages+=(mpv imagemagick time linux-perf heaptrack git stress-ng xdotool)
[ -z "$package" ] || packages+=(dpkg-dev debhelper dh-python help2man lintian autopkgtest devscripts equivs)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
