#!/usr/bin/python3
"""Listens to text events over AT-SPI as a screen reader does, so that Qt's bridge sends them.

Prints how many events arrived and how many characters of text they carried when stopped.
"""
import signal
import sys

import pyatspi
from gi.repository import GLib

counts = {"text-changed": 0, "chars": 0, "caret-moved": 0}


def on_event(event):
    if event.type.startswith("object:text-changed"):
        counts["text-changed"] += 1
        counts["chars"] += len(event.any_data or "")
    elif event.type.startswith("object:text-caret-moved"):
        counts["caret-moved"] += 1


def stop():
    print("AT-SPI listener: %(text-changed)d text-changed events carrying %(chars)d characters, "
          "%(caret-moved)d caret-moved events" % counts, flush=True)
    pyatspi.Registry.stop()
    return GLib.SOURCE_REMOVE


pyatspi.Registry.registerEventListener(on_event, "object:text-changed", "object:text-caret-moved")
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, stop)
print("AT-SPI listener ready", flush=True)
pyatspi.Registry.start()
sys.exit(0)
