#!/usr/bin/env bash
# Builds the Debian package velloran_<version>_<arch>.deb into dist/ (or the folder given), from a
# release build of its own in build-package/ (or $VELLORAN_PACKAGE_BUILD_DIR) made with Debian's
# build flags (hardening included) and without the tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELLORAN_PACKAGE_BUILD_DIR:-$root/build-package}"
out="$(mkdir -p "${1:-$root/dist}" && cd "${1:-$root/dist}" && pwd)"

"$root/scripts/setup.sh"
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELLORAN_TESTS=OFF >/dev/null
cmake --build "$build" -j "${VELLORAN_JOBS:-$(nproc)}"
# CPack's staging tree goes beside the package, not into the build.
staging="$(mktemp -d)"
trap 'rm -rf "$staging"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$staging" >/dev/null
deb="$(cd "$staging" && ls velloran_*.deb)"
mv "$staging/$deb" "$out/"
echo "$out/$deb"
