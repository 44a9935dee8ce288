#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, offscreen window and end-to-end)
# twice: on the normal build, and on a build with AddressSanitizer and UndefinedBehaviorSanitizer
# where any report fails the test that caused it. In between, each fuzz target runs for a minute.
# The normal build compiles the benchmarks too, so that they keep building; they are not run here.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELLORAN_BUILD_DIR:-$root/build}"
asan_build="${VELLORAN_ASAN_BUILD_DIR:-$root/build-asan}"
jobs="$(nproc)"

"$root/scripts/setup.sh"

echo "== Tests on the normal build ($build)"
VELLORAN_BUILD_DIR="$build" "$root/scripts/build.sh" -DVELLORAN_BENCH=ON
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600 </dev/null)

echo "== Fuzzing, ${VELLORAN_FUZZ_SECONDS:-60} s a target"
"$root/fuzz/run.sh" "${VELLORAN_FUZZ_BUILD_DIR:-$root/build-fuzz}"

echo "== Tests on the sanitizer build ($asan_build)"
VELLORAN_BUILD_DIR="$asan_build" "$root/scripts/build.sh" -DVELLORAN_SANITIZE=ON
# strict_string_checks stays off: libxkbcommon-x11 hands strndup buffers without a final NUL.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
(cd "$asan_build" && ctest --output-on-failure -j "$jobs" --timeout 900 </dev/null)
