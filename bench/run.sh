#!/usr/bin/env bash
# Builds the benchmarks, runs them under a private Xvfb with openbox and prints a summary table.
# Benchmarks measure and print; they never fail on a time.
#
# Usage: bench/run.sh [--build-dir DIR] [--runs N] [--installed PROGRAM [--data-dirs DIRS]] [--no-single-line]
#                     [--no-a11y] [--no-build]
#   --build-dir DIR   build folder (default: build-bench next to this folder); configured with
#                     -DVELLORAN_BENCH=ON when it has no cache yet
#   --runs N          start-up runs of each program (default 20)
#   --installed PROGRAM  also time this program's start-up (the installed package's, say), with
#                     XDG_DATA_DIRS set to DIRS for it and the source build alike, so both find the
#                     icon theme's picture (DIRS: the package's share folder before the system's)
#   --no-single-line  skip the 20 MB single-line document (over a minute: every edit lays out the line)
#   --no-a11y         skip the runs with accessibility on
#   --no-build        use the build folder as it is
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build-bench
runs=20
single=1
a11y=1
do_build=1
installed=
data_dirs=
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build=$(realpath -m "$2"); shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --installed) installed=$(realpath -m "$2"); shift 2 ;;
    --data-dirs) data_dirs=$2; shift 2 ;;
    --no-single-line) single=0; shift ;;
    --no-a11y) a11y=0; shift ;;
    --no-build) do_build=0; shift ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

targets=(velloran startup_probe baseline_mdi bench_startup_phases bench_memory bench_large bench_files bench_dialog_folder bench_closed bench_recovery)
if [ "$do_build" = 1 ]; then
  if [ -f "$build/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$build" -DVELLORAN_BENCH=ON >/dev/null
  else
    cmake -S "$repo" -B "$build" -DVELLORAN_BENCH=ON -DVELLORAN_TESTS=OFF >/dev/null
  fi
  make -C "$build" -j"$(nproc)" "${targets[@]}" 2>&1 | grep -E 'warning|error|Error' || true
fi
for t in "${targets[@]}"; do
  [ "$t" = velloran ] && f=$build/src/velloran || f=$build/bench/$t
  [ -x "$f" ] || { echo "missing $f (build it or drop --no-build)" >&2; exit 1; }
done
bin=$build/bench

results=$build/bench-results
mkdir -p "$results"
figures=$results/figures.tsv
: >"$figures"

work=$(mktemp -d /tmp/velloran-bench.XXXXXX)
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_ACCESSIBILITY
export QT_QPA_PLATFORM=xcb

xvfb_pid=
openbox_pid=
cleanup() {
  [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null && wait "$openbox_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

display=
for n in $(seq 140 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "no free display in :140-:199" >&2; exit 1; }
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >"$results/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=:$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
openbox >"$results/openbox.log" 2>&1 &
openbox_pid=$!
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done

section() { printf '\n== %s\n' "$1"; }
# Runs a benchmark in its own session bus, keeps its log, shows its lines and collects its figures.
run() {
  local log=$1; shift
  local status=0
  timeout "${BENCH_TIMEOUT:-900}" dbus-run-session -- "$@" >"$results/$log" 2>"$results/$log.err" || status=$?
  grep -v '^@' "$results/$log" || true
  grep '^@' "$results/$log" | cut -f2- >>"$figures" || true
  [ "$status" = 0 ] || echo "  ($log ended with status $status; see $results/$log.err)"
}

echo "Velloran benchmarks on display :$display (Xvfb 1920x1080, openbox), Qt platform xcb"
echo "HOME and XDG_CONFIG_HOME in $work; logs in $results"

section "1. Start-up: spawn to the frame mapped, its last big repaint and its first ping answered ($runs runs each, alternating)"
subjects=()
if [ -n "$installed" ]; then
  env_args=()
  [ -n "$data_dirs" ] && env_args=(--env "XDG_DATA_DIRS=$data_dirs")
  subjects=("${env_args[@]}" "installed=$installed" "${env_args[@]}" "velloran=$build/src/velloran")
else
  subjects=("velloran=$build/src/velloran")
fi
run startup.log "$bin/startup_probe" "$runs" 2 "${subjects[@]}" "baseline=$bin/baseline_mdi" | grep -E 'median|ratio|steal'
# Where the time goes: each step's median over five in-process runs; "parts" times the pieces
# of the frame and of a document window one by one, each where it first runs.
: >"$results/startup_steps.log"
for _ in 1 2 3 4 5; do
  dbus-run-session -- "$bin/bench_startup_phases" >>"$results/startup_steps.log" 2>/dev/null || true
  dbus-run-session -- "$bin/bench_startup_phases" --baseline >>"$results/startup_steps.log" 2>/dev/null || true
  dbus-run-session -- "$bin/bench_startup_phases" --parts >>"$results/startup_steps.log" 2>/dev/null || true
done
awk '
  /(steps|parts)$/ { who = $1 " " $2; next }
  /ms  \(at/ { split($0, parts, /  +/); step = parts[2]; ms = $(NF-4);
               key = who "\t" step; if (!(key in n)) order[++count] = key; v[key, ++n[key]] = ms }
  END {
    for (i = 1; i <= count; i++) {
      key = order[i]; m = n[key]
      for (a = 1; a <= m; a++) s[a] = v[key, a] + 0
      for (a = 1; a <= m; a++) for (b = a + 1; b <= m; b++) if (s[b] < s[a]) { t = s[a]; s[a] = s[b]; s[b] = t }
      split(key, kv, "\t")
      printf "  %-20s %-46s %7.2f ms\n", kv[1], kv[2], (m % 2) ? s[(m + 1) / 2] : (s[m / 2] + s[m / 2 + 1]) / 2
    }
  }' "$results/startup_steps.log"

section "1a. Start-up in instructions (callgrind, main thread): to the map request and to the first paint"
instruction_subjects=("velloran=$build/src/velloran")
[ -n "$installed" ] && instruction_subjects=("installed=$installed" "${instruction_subjects[@]}")
run startup_instructions.log "$repo/bench/startup_instructions.sh" "${instruction_subjects[@]}" "baseline=$bin/baseline_mdi"

section "2. Memory per document window (1 window, then 49 more through Program::newDocument)"
run memory.log "$bin/bench_memory" 50

section "2a. What closed documents keep: 2,000 cycles of open, type, tag, close"
run closed.log "$bin/bench_closed" --cycles 2000 --folder "$work"

section "3. A 20 MB document of CR LF lines in the real text area"
run large.log "$bin/bench_large" --reps 5
section "3e. Typing in the 20 MB document with recovery copies kept, against a program keeping none"; run recovery.log "$bin/bench_recovery" --reps 25
if [ "$a11y" = 1 ]; then
  section "3a. The same with accessibility on (at-spi-bus-launcher, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)"
  run large_a11y.log "$repo/bench/with_atspi.sh" -- "$bin/bench_large" --reps 5
  section "3b. The same with an AT-SPI client listening to text events, as a screen reader does"
  run large_a11y_listener.log "$repo/bench/with_atspi.sh" --listener -- "$bin/bench_large" --reps 5 --label "AT client listening"
  section "3d. Typing and Up/Down in the middle: accessibility off, on, and with a client reading the caret line on each move"
  run caret_off.log "$bin/bench_large" --caret-moves --reps 5
  run caret_a11y.log "$repo/bench/with_atspi.sh" -- "$bin/bench_large" --caret-moves --reps 5
  run caret_reader.log "$repo/bench/with_atspi.sh" --reader -- "$bin/bench_large" --caret-moves --reps 5 --label "AT client reading lines"
fi
if [ "$single" = 1 ]; then
  section "3c. A 20 MB document on one line"
  BENCH_TIMEOUT=600 run large_single.log "$bin/bench_large" --single-line --reps 1
fi

section "4. Opening and saving files through the program, against raw reads and writes (files in $work)"
run files.log "$bin/bench_files" --reps 7 --folder "$work"

section "5. The Open dialog on folders of 20,000 and 100,000 files (in $work), against Qt's own dialog"
run dialog_folder.log "$bin/bench_dialog_folder" --files 20000,100000 --reps 3 --folder "$work"

section "Summary"
awk -F'\t' '
  function show(label, value, unit, goal) {
    if (value == "") return
    text = (value < 0) ? "timeout" : (unit == "KiB") ? sprintf("%.0f", value) : (unit == "") ? sprintf("%.3f", value) : sprintf("%.2f", value)
    printf "%-96s %12s %-4s %s\n", label, text, unit, goal
  }
  { label[NR] = $1; value[$1] = $2; unit[$1] = $3; goal[$1] = $4; order[NR] = $1 }
  END {
    printf "%-96s %12s %-4s %s\n", "figure", "value", "unit", "goal"
    for (i = 1; i <= NR; i++) show(order[i], value[order[i]], unit[order[i]], goal[order[i]])
    n = split("loadBytes + first paint|keystroke in the middle, with paint|H1 tag command on a selection in the middle", names, "|")
    for (i = 1; i <= n; i++) {
      off = names[i] " [CRLF lines]"
      for (j = 1; j <= 2; j++) {
        on = names[i] " [CRLF lines, a11y on" (j == 2 ? ", AT client listening]" : "]")
        if ((off in value) && (on in value) && value[off] > 0)
          show("ratio " on " / off", value[on] / value[off], "", "")
      }
    }
    n = split("keystroke in the middle, with paint|H1 tag command on a selection in the middle", names, "|")
    for (i = 1; i <= n; i++) {
      now = names[i] " [CRLF lines]"
      masked = names[i] " (what-if: text-change notices masked) [CRLF lines]"
      if ((now in value) && (masked in value) && value[masked] > 0)
        show("ratio " now " / what-if masked", value[now] / value[masked], "", "")
    }
  }' "$figures"
