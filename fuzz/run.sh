#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs each one, all at once, for a bounded time on a copy of its seed corpus.
#
#   fuzz/run.sh [BUILD_DIR] [TARGET...]
#     BUILD_DIR              default build-fuzz beside this folder
#     TARGET                 default: every target
#     VELLORAN_FUZZ_SECONDS  time per target, default 60
#
# Each run keeps its log, grown corpus and any failing input in BUILD_DIR/runs/<target>/.
# Exits non-zero when a target crashed, broke a property, leaked, timed out or ran out of memory.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$(dirname "$here")/build-fuzz}"
shift $(( $# > 0 ? 1 : 0 ))
seconds="${VELLORAN_FUZZ_SECONDS:-60}"
all_targets=(fuzz_load_save fuzz_tags fuzz_tags_scintilla fuzz_recent)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

if ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "libFuzzer is missing: install the Debian packages clang and libclang-rt-14-dev" >&2
  exit 2
fi

cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 2
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >"$build/build.log" 2>&1 || {
  tail -40 "$build/build.log" >&2
  exit 2
}
if grep -q "warning:" "$build/build.log"; then
  echo "The build has warnings (see $build/build.log):" >&2
  grep "warning:" "$build/build.log" | sort -u >&2
fi

runs="$build/runs"
scratch="$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/velloran-fuzz-run.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home/config" "$scratch/home/cache" "$scratch/runtime" "$scratch/files"
chmod 700 "$scratch/runtime"

# A private home: nothing the toolkit writes lands in the user's, and saved files go to tmpfs.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" XDG_CACHE_HOME="$scratch/home/cache"
export XDG_RUNTIME_DIR="$scratch/runtime" VELLORAN_FUZZ_TMP="$scratch/files" QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"

# The largest file the Open command takes is the largest document worth loading.
declare -A options=([fuzz_load_save]="-max_len=65000")

declare -A pids
for t in "${targets[@]}"; do
  out="$runs/$t"
  rm -rf "$out"
  mkdir -p "$out"
  cp -r "$here/corpus/$t" "$out/corpus"
  echo "== $t: ${seconds}s, log $out/log"
  # shellcheck disable=SC2086
  "$build/$t" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 ${options[$t]:-} \
    -artifact_prefix="$out/" "$out/corpus" >"$out/log" 2>&1 </dev/null &
  pids[$t]=$!
done

failed=0
for t in "${targets[@]}"; do
  wait "${pids[$t]}"
  rc=$?
  out="$runs/$t"
  found=$(find "$out" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | sort)
  stats=$(grep -a -E '^#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE|INITED)' "$out/log" | tail -1)
  execs=$(grep -a -o 'stat::number_of_executed_units: [0-9]*' "$out/log" | awk '{print $2}')
  echo "== $t: exit $rc, ${execs:-?} executions, $(find "$out/corpus" -type f | wc -l) corpus files"
  echo "   $stats"
  if [ "$rc" -ne 0 ] || [ -n "$found" ]; then
    failed=1
    echo "   FAILED; what it reported:"
    grep -a -E '==== property failed|^input:|^expected|^actual|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error|SUMMARY' "$out/log" | head -12 | sed 's/^/   | /'
    for f in $found; do echo "   input kept: $f (repeat: $build/$t $f)"; done
  fi
done
exit $failed
