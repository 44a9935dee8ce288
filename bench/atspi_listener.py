#!/usr/bin/python3
"""Listens to text events over AT-SPI as a screen reader does, so that Qt's bridge sends them.

With --read-lines it also asks, on every caret move, what Orca asks before it speaks the line: the caret,
the length, the line at the caret, the attribute runs across that line and the line's text.

Prints how many events arrived and how many characters of text they carried when stopped, and with
--read-lines how long the program took to answer each caret move's questions (the round trips over D-Bus).
"""
import signal
import sys
import time

import pyatspi
from gi.repository import GLib

read_lines = "--read-lines" in sys.argv[1:]
counts = {"text-changed": 0, "chars": 0, "caret-moved": 0}
answers = []  # seconds per caret move, all questions together


def read_line(source):
    started = time.monotonic()
    text = source.queryText()
    caret = text.caretOffset
    text.characterCount
    line, start, end = text.getTextAtOffset(caret, pyatspi.TEXT_BOUNDARY_LINE_START)
    offset = start
    while offset < end:
        _, run_start, run_end = text.getAttributeRun(offset)
        offset = max(run_end, offset + 1)
    text.getText(start, end)
    answers.append(time.monotonic() - started)


def on_event(event):
    if event.type.startswith("object:text-changed"):
        counts["text-changed"] += 1
        counts["chars"] += len(event.any_data or "")
    elif event.type.startswith("object:text-caret-moved"):
        counts["caret-moved"] += 1
        if read_lines:
            read_line(event.source)


def stop():
    print("AT-SPI listener: %(text-changed)d text-changed events carrying %(chars)d characters, "
          "%(caret-moved)d caret-moved events" % counts, flush=True)
    if answers:
        ms = sorted(a * 1000 for a in answers)
        print("AT-SPI listener: the line at the caret read %d times, median %.2f ms, max %.2f ms per caret move"
              % (len(ms), ms[len(ms) // 2], ms[-1]), flush=True)
    pyatspi.Registry.stop()
    return GLib.SOURCE_REMOVE


pyatspi.Registry.registerEventListener(on_event, "object:text-changed", "object:text-caret-moved")
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, stop)
print("AT-SPI listener ready", flush=True)
pyatspi.Registry.start()
sys.exit(0)
