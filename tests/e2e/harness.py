"""Drives the built velloran as a person would: its own X display, window manager and accessibility bus.

A test script does:

    with harness.Session.from_command_line("startup") as s:
        text = s.widgets.text_area()
        s.display.key("ctrl+o")
        ...

and is run as `python3 test_x.py --program PATH --artifacts DIR`. The session brings its own X server,
window manager, D-Bus session bus and accessibility bus, so it touches no desktop of the person running it.
Every wait has a timeout that fails the test with a message; every process it starts is stopped when it ends.
One session per test process: libatspi keeps its first accessibility bus for the life of the process (a test
that needs the program twice, e.g. with the same settings, calls program.start() again).

A session is made of parts, one module each: display.py (Xvfb, openbox, xdotool keys and pointer, windows,
screenshots), buses.py (the D-Bus session bus and the accessibility bus), program.py (starting and stopping
the program, its copies and windows), widgets.py (its buttons, menus and text areas through AT-SPI) and
dialogs.py (its file dialogs and message boxes). Beside them: waits.py (waiting with a timeout),
processes.py (the processes a test starts), accessible.py (reading, pressing and selecting in one widget
through AT-SPI) and private_cups.py (a CUPS server of the test's own). What those offer a test is importable
from here as well, so that a test needs `import harness` alone.
"""

import argparse
import contextlib
import os
import shutil
import signal
import socket
import sys
import tempfile
import time
import traceback

import accessible
# What a test calls as harness.NAME is offered here too (see __all__).
from accessible import (TEXT_AREA_DESCRIPTION, atspi, caret, describe, extents, find_all, is_text_area, labels,
                        press, select_text, selection, set_caret, text, text_bytes, visible_items,
                        wait_for_text)
from buses import Buses
from dialogs import Dialogs
from display import DISPLAYS, HELD_CHARACTERS, SCREEN_HEIGHT, SCREEN_WIDTH, Display
from private_cups import PrivateCups
from processes import Child, Children, adopt_orphans
from program import FRAME_TITLE, Program
from waits import DEFAULT_TIMEOUT, POLL_INTERVAL, HarnessError, expect_equal, wait_for_equal, wait_until
from widgets import Widgets

__all__ = [
    "DEFAULT_TIMEOUT", "DISPLAYS", "FRAME_TITLE", "POLL_INTERVAL", "SCREEN_HEIGHT", "SCREEN_WIDTH", "SKIPPED",
    "TEXT_AREA_DESCRIPTION", "Child", "FilesFolder", "HarnessError", "PrivateCups", "Session", "atspi", "caret",
    "describe", "expect_equal", "extents", "fault_case", "find_all", "is_text_area", "labels", "press",
    "read_bytes", "run_test", "select_text", "selection", "set_caret", "skip", "text", "text_bytes",
    "visible_items", "wait_for_equal", "wait_for_text", "wait_until", "write_bytes",
]

# The exit code that CTest reports as a skip (SKIP_RETURN_CODE): the case cannot run on this machine at all.
SKIPPED = 77

_sessions_started = 0


class Session:
    """A private desktop with the program running in it. Use as a context manager.

    Its parts: children (every process it started), display, buses, program, widgets and dialogs."""

    def __init__(self, program, artifacts, name, args=(), start_program=True, env=None):
        # Variables for the program and the tools of the session (a private CUPS_SERVER, …).
        self.extra_env = dict(env or {})
        self.artifacts = os.path.abspath(artifacts)
        self.name = name
        self.logs = os.path.join(self.artifacts, f"{name}-logs")
        self._start_program = start_program
        self._saved_environ = None
        self.root = None
        # The environment of every process of the session, filled in at set-up once the display is known.
        self.env = {}
        self.children = Children(self.logs, self.env)
        self.display = Display(self.children, self.env, self.artifacts, lambda: self.program.window)
        self.buses = Buses(self.children, self.env, self.display)
        self.program = Program(os.path.abspath(program), args, self.children, self.env, self.display)
        self.widgets = Widgets(self.program, self.display)
        self.dialogs = Dialogs(self.program, self.widgets, self.display)
        # What the session types beyond the keyboard's own keys; a caller may add to it before set-up.
        self.held_characters = HELD_CHARACTERS

    @classmethod
    def from_command_line(cls, name, argv=None, **kwargs):
        """Reads --program and --artifacts (or $VELLORAN_PROGRAM, $VELLORAN_ARTIFACTS)."""
        parser = argparse.ArgumentParser()
        parser.add_argument("--program", default=os.environ.get("VELLORAN_PROGRAM"))
        parser.add_argument("--artifacts", default=os.environ.get("VELLORAN_ARTIFACTS", "artifacts"))
        options = parser.parse_args(argv)
        if not options.program:
            parser.error("the program's path is needed: --program PATH or $VELLORAN_PROGRAM")
        return cls(options.program, options.artifacts, name, **kwargs)

    def __enter__(self):
        try:
            self._set_up()
        except BaseException as error:
            if isinstance(error, Exception):
                self._record_failure()
            self._tear_down()
            raise
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None and not issubclass(kind, (KeyboardInterrupt, SystemExit)):
            self._record_failure()
        self._tear_down()
        return False

    def _set_up(self):
        path = self.program.path
        if not os.path.isfile(path) or not os.access(path, os.X_OK):
            raise HarnessError(f"no program at {path}")
        global _sessions_started
        if _sessions_started and accessible.in_use():
            raise HarnessError("one Session per test process: AT-SPI stays bound to the first session's bus")
        _sessions_started += 1
        os.makedirs(self.artifacts, exist_ok=True)
        adopt_orphans()
        self.root = tempfile.mkdtemp(prefix=f"velloran-e2e-{self.name}-")
        self.home = os.path.join(self.root, "home")
        self.config_home = os.path.join(self.home, ".config")
        self.runtime_dir = os.path.join(self.root, "runtime")
        for folder in (self.home, self.config_home):
            os.makedirs(folder)
        os.makedirs(self.runtime_dir, mode=0o700)
        os.chmod(self.runtime_dir, 0o700)
        self.program.home = self.home
        # A picture left by an earlier failed run would be mistaken for this run's.
        with contextlib.suppress(FileNotFoundError):
            os.remove(os.path.join(self.artifacts, f"{self.name}-failure.png"))
        shutil.rmtree(self.logs, ignore_errors=True)
        os.makedirs(self.logs)

        self.display.start_server()
        self.env.update(self._environment())
        self.display.hold_characters(self.held_characters)
        self.buses.start_session_bus()
        # pyatspi in this process finds the accessibility bus through the same display and session.
        self._saved_environ = dict(os.environ)
        os.environ.clear()
        os.environ.update(self.env)
        self.display.start_window_manager()
        self.buses.start_accessibility_bus()
        if self._start_program:
            self.program.start()

    def _environment(self):
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "XDG_", "WAYLAND_"))}
        env.update({
            "DISPLAY": self.display.name,
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config_home,
            "XDG_RUNTIME_DIR": self.runtime_dir,
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        })
        for name in ("XAUTHORITY", "AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS"):
            env.pop(name, None)
        env.update(self.extra_env)
        return env

    def _record_failure(self):
        if self.display.name is None:
            return
        try:
            self.display.screenshot(f"{self.name}-failure.png")
        except Exception as error:
            print(f"(no failure screenshot: {error})", file=sys.stderr)
        print(f"the servers' and the program's output is in {self.logs}", file=sys.stderr)
        child = self.program.child
        if child is not None:
            if not child.running():
                print(f"velloran ended with code {child.process.returncode}", file=sys.stderr)
            print(f"--- velloran's output ---\n{child.log_text()}", file=sys.stderr)

    def _tear_down(self):
        # The program first, the servers it talks to last.
        self.children.stop_all()
        if self._saved_environ is not None:
            os.environ.clear()
            os.environ.update(self._saved_environ)
            self._saved_environ = None
        if self.root:
            shutil.rmtree(self.root, ignore_errors=True)


def fault_case(kind, case, outcome):
    """Prints one line of the table of fault cases: what was done to the program and what it did."""
    fields = [" ".join(str(field).split()) for field in (kind, case, outcome)]
    print("\t".join(["FAULT-CASE", *fields]), flush=True)


def read_bytes(path):
    """The file's bytes, or None while it is not there."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def write_bytes(path, data):
    with open(path, "wb") as f:
        f.write(data)


class FilesFolder:
    """A temporary folder for a test's own files, and the UNIX sockets that listen in it; the sockets are
    closed and the folder removed at the end. Use as a context manager."""

    def __init__(self, prefix):
        self.prefix = prefix
        self.path = None
        self._listeners = []

    def __enter__(self):
        self.path = tempfile.mkdtemp(prefix=self.prefix)
        return self

    def listen(self, path):
        """Makes a UNIX socket that listens at path until the end."""
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._listeners.append(listener)
        listener.bind(path)
        listener.listen(1)

    def __exit__(self, kind, value, tb):
        for listener in self._listeners:
            listener.close()
        shutil.rmtree(self.path, ignore_errors=True)
        return False


def skip(reason):
    """Ends the test as skipped (CTest's SKIP_RETURN_CODE): the case cannot run on this machine at all."""
    print(f"SKIP: {reason}", flush=True)
    raise SystemExit(SKIPPED)


def run_test(main):
    """Runs a test function and turns its outcome into the exit code ctest reads."""
    def stop(signum, _frame):
        print(f"stopped by signal {signum}", file=sys.stderr)
        raise SystemExit(128 + signum)
    # ctest's timeout and a Ctrl+C both end the test through the sessions' clean-up.
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGHUP, stop)
    started = time.monotonic()
    try:
        main()
    except Exception:
        traceback.print_exc()
        print(f"FAIL after {time.monotonic() - started:.1f} s", file=sys.stderr)
        sys.exit(1)
    print(f"PASS in {time.monotonic() - started:.1f} s")
    sys.exit(0)
