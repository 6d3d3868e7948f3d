#!/usr/bin/env bash
# Builds the Debian packages from this tree into build-deb/: installs the
# Build-Depends of debian/control (as root, or through sudo), builds a copy
# of the tree with `dpkg-buildpackage -us -uc` (the suite runs, under Xvfb,
# for both Qt builds, unless DEB_BUILD_OPTIONS has nocheck) and runs lintian
# on the result. The copy keeps the build's files out of the tree and puts
# the .debs, .changes and .buildinfo in build-deb/, with the source package
# (.dsc; the tree without debian/ is its .orig tarball) so that lintian
# checks the source too.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-deb
# One job per core unless the caller says otherwise.
export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-parallel=$(nproc)}

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
scripts/install-deps.sh --package
rm -rf "$out"
mkdir -p "$out"
if ! dpkg-checkbuilddeps; then
    # An equivs package that depends on the Build-Depends; it is made in
    # build-deb/ and removed once installed.
    (cd "$out" && "${sudo_cmd[@]}" mk-build-deps --install --remove \
        --tool "apt-get -o Debug::pkgProblemResolver=yes --no-install-recommends -y -q" ../debian/control &&
        rm -f openglwidget-build-deps_*)
fi

version=$(dpkg-parsechangelog -S Version)
src=$out/openglwidget-${version%-*}
mkdir "$src"
git ls-files -z --cached --others --exclude-standard | tar --null -T - --ignore-failed-read -c | tar -x -C "$src"
tar -C "$out" -cJf "$out/openglwidget_${version%-*}.orig.tar.xz" --exclude="${src##*/}/debian" "${src##*/}"
(cd "$src" && dpkg-buildpackage -us -uc)
rm -rf "$src"

changes=$(ls "$out"/*.changes)
echo "=== built into $out/:"
ls "$out"
echo "=== lintian $changes"
lintian --info --display-info --pedantic --fail-on error,warning "$changes"
