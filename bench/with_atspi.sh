#!/usr/bin/env bash
# Runs a command with the accessibility bus up, as on a desktop with a screen reader enabled:
# at-spi-bus-launcher started, and with --listener an AT-SPI client listening to text events;
# --reader makes that client also read the line at the caret on every caret move, as Orca does.
# Meant to run inside its own session bus: dbus-run-session -- bench/with_atspi.sh [--listener|--reader] -- CMD...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
listener=0
listener_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --listener) listener=1; shift ;;
    --reader) listener=1; listener_args=(--read-lines); shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
listener_pid=
listener_out=$(mktemp)
stop() {
  if [ -n "$listener_pid" ]; then
    kill "$listener_pid" 2>/dev/null || true
    wait "$listener_pid" 2>/dev/null || true
    grep -v '^AT-SPI listener ready' "$listener_out" || true
  fi
  rm -f "$listener_out"
  kill "$launcher" 2>/dev/null || true
  wait "$launcher" 2>/dev/null || true
}
trap stop EXIT

for _ in $(seq 100); do
  if dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; then
    break
  fi
  sleep 0.05
done

if [ "$listener" = 1 ]; then
  /usr/bin/python3 "$here/atspi_listener.py" "${listener_args[@]}" >"$listener_out" 2>&1 &
  listener_pid=$!
  for _ in $(seq 200); do
    grep -q '^AT-SPI listener ready' "$listener_out" && break
    sleep 0.05
  done
fi

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
