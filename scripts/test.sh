#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit, offscreen window and end-to-end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELLORAN_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 600 </dev/null
