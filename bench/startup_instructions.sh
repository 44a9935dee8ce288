#!/usr/bin/env bash
# Counts the instructions each program's main thread runs at start-up under callgrind: up to the
# frame's map request, and up to the first paint put on screen. Instruction counts do not depend
# on what else the machine (or its host) is doing, so they compare programs where wall-clock
# times cannot. Work on other threads is not counted. Needs a display (DISPLAY) and valgrind.
#
# Usage: bench/startup_instructions.sh NAME=PROGRAM ... YARDSTICK=PROGRAM
# Prints a line per program and figure, the ratios to the yardstick, and "@" figure lines.
set -euo pipefail

[ $# -ge 2 ] || { sed -n '2,8p' "$0" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "needs valgrind" >&2; exit 2; }
work=$(mktemp -d /tmp/velloran-instructions.XXXXXX)
trap 'rm -rf "$work"' EXIT

names=()
for subject in "$@"; do
  name=${subject%%=*}
  program=${subject#*=}
  names+=("$name")
  out=$work/$name.out
  # A dump just before the map request and one after each flush of a window's contents, each
  # holding what the main thread (…-01) ran since the last.
  valgrind --tool=callgrind --separate-threads=yes --dump-before='xcb_map_window' \
    --dump-after='*QBackingStore::flush*' --callgrind-out-file="$out" "$program" \
    >"$work/$name.log" 2>&1 &
  pid=$!
  for _ in $(seq 600); do
    [ -e "$out.2-01" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -e "$out.2-01" ] || { echo "$name: no first paint within a minute (see $work/$name.log)" >&2; exit 1; }
done

python3 - "$work" "${names[@]}" <<'PY'
import sys
work, names = sys.argv[1], sys.argv[2:]

def total(path):
    with open(path) as f:
        for line in f:
            if line.startswith('summary:') or line.startswith('totals:'):
                return int(line.split()[1])
    return 0

def counts(name):
    base = f'{work}/{name}.out'
    main = lambda n: total(f'{base}.{n}-01')
    return {'main thread to the map request': main(1),
            'main thread to the first paint': main(1) + main(2)}

figures = {name: counts(name) for name in names}
yardstick = names[-1]
for key in figures[yardstick]:
    for name in names:
        value = figures[name][key] / 1e6
        print(f'{name:<10} {key:<32} {value:8.2f} M instructions')
        print(f'@\tstart-up instructions, {key}: {name}\t{value:.2f}\tM\t')
for name in names[:-1]:
    for key, value in figures[name].items():
        ratio = value / figures[yardstick][key] if figures[yardstick][key] else 0
        print(f'ratio {name}/{yardstick} {key:<32} {ratio:.3f}')
        print(f'@\tstart-up instructions ratio {name}/{yardstick}, {key}\t{ratio:.3f}\t\t')
PY
