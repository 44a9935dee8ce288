"""Drives the built velloran as a person would: its own X display, window manager and accessibility bus.

A test script does:

    with harness.Session.from_command_line("startup") as s:
        text = s.text_area()
        ...

and is run as `python3 test_x.py --program PATH --artifacts DIR`. The session brings its own X server,
window manager, D-Bus session bus and accessibility bus, so it touches no desktop of the person running it.
Every wait has a timeout that fails the test with a message; every process it starts is stopped when it ends.
One session per test process: libatspi keeps its first accessibility bus for the life of the process (a test
that needs the program twice, e.g. with the same settings, calls start_program() again).

Beside it: waits.py (waiting with a timeout), processes.py (the processes a test starts), accessible.py (the
widgets through AT-SPI) and private_cups.py (a CUPS server of the test's own). What they offer a test is
importable from here as well, so that a test needs `import harness` alone.
"""

import argparse
import contextlib
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import traceback

import accessible
# What a test calls as harness.NAME is offered here too (see __all__), the older private names included.
from accessible import (TEXT_AREA_DESCRIPTION, atspi, caret, describe, extents, find_all, is_text_area, labels,
                        press, safe, select_text, selection, set_caret, text, text_bytes, visible_items,
                        wait_for_text)
from accessible import atspi as _atspi, pump_events as _pump_accessibility_events, safe as _safe
from private_cups import PrivateCups
from processes import Child, adopt_orphans, own_children
from waits import DEFAULT_TIMEOUT, POLL_INTERVAL, HarnessError, expect_equal, wait_for_equal, wait_until

__all__ = [
    "BUS_LAUNCHER", "DEFAULT_TIMEOUT", "DISPLAYS", "FRAME_TITLE", "IMPORT", "POLL_INTERVAL", "SCREEN_HEIGHT",
    "SCREEN_WIDTH", "SKIPPED", "TEXT_AREA_DESCRIPTION", "Child", "FilesFolder", "HarnessError", "PrivateCups", "RunningProgram",
    "Session", "atspi", "caret", "describe", "expect_equal", "extents", "fault_case", "find_all", "is_text_area",
    "labels", "press", "read_bytes", "run_test", "select_text", "selection", "set_caret", "skip", "text",
    "text_bytes", "visible_items", "wait_for_equal", "wait_for_text", "wait_until", "write_bytes",
    "_atspi", "_pump_accessibility_events", "_safe",
]

SCREEN_WIDTH = 1280
SCREEN_HEIGHT = 800
DISPLAYS = range(140, 200)
FRAME_TITLE = "Corvane Velloran"
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# /usr/local/bin may hold a stand-in; the real ImageMagick is Debian's.
IMPORT = "/usr/bin/import"
# The exit code that CTest reports as a skip (SKIP_RETURN_CODE): the case cannot run on this machine at all.
SKIPPED = 77


class RunningProgram:
    """One running copy of the program: its process and its frame's X window."""

    def __init__(self, child, window):
        self.child = child
        self.window = window


_sessions_started = 0


class Session:
    """A private desktop with the program running in it. Use as a context manager."""

    def __init__(self, program, artifacts, name, args=(), start_program=True, env=None):
        self.program_path = os.path.abspath(program)
        # Variables for the program and the tools of the session (a private CUPS_SERVER, …).
        self.extra_env = dict(env or {})
        self.artifacts = os.path.abspath(artifacts)
        self.name = name
        self.program_args = list(args)
        self._start_program = start_program
        self._children = []
        self._saved_environ = None
        self.program = None
        self._application = None
        self.window = None
        self.display = None
        self.root = None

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

    # --- setting up and tearing down ---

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
        if not os.path.isfile(self.program_path) or not os.access(self.program_path, os.X_OK):
            raise HarnessError(f"no program at {self.program_path}")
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
        # A picture left by an earlier failed run would be mistaken for this run's.
        with contextlib.suppress(FileNotFoundError):
            os.remove(os.path.join(self.artifacts, f"{self.name}-failure.png"))
        self.logs = os.path.join(self.artifacts, f"{self.name}-logs")
        shutil.rmtree(self.logs, ignore_errors=True)
        os.makedirs(self.logs)

        self._start_x_server()
        self.env = self._environment()
        self._start_session_bus()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.session_bus
        # pyatspi in this process finds the accessibility bus through the same display and session.
        self._saved_environ = dict(os.environ)
        os.environ.clear()
        os.environ.update(self.env)
        self._start_window_manager()
        self._start_accessibility_bus()
        if self._start_program:
            self.start_program()

    def _environment(self):
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "XDG_", "WAYLAND_"))}
        env.update({
            "DISPLAY": self.display,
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

    def _start_reporting(self, name, argv_for_fd, env, timeout=DEFAULT_TIMEOUT):
        """Starts a server that writes one line on a given descriptor once it is ready; returns (child, line)."""
        read_end, write_end = os.pipe()
        child = None
        try:
            child = Child(name, argv_for_fd(write_end), env, os.path.join(self.logs, f"{name}.log"),
                          pass_fds=(write_end,))
            os.close(write_end)
            write_end = None
            answer = b""
            deadline = time.monotonic() + timeout
            while not answer.endswith(b"\n"):
                left = deadline - time.monotonic()
                ready, _, _ = select.select([read_end], [], [], max(left, 0))
                chunk = os.read(read_end, 4096) if ready else b""
                if not chunk:
                    break
                answer += chunk
        except BaseException:
            if child is not None:
                child.stop()
            raise
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        return child, answer.decode(errors="replace").strip()

    def _start_x_server(self):
        for number in DISPLAYS:
            if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            # Xvfb writes its display number when it accepts connections; it ends if another took the number.
            child, answer = self._start_reporting("xvfb", lambda fd: [
                "Xvfb", f":{number}", "-screen", "0", f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24",
                "-nolisten", "tcp", "-noreset", "-displayfd", str(fd)], dict(os.environ))
            if answer == str(number):
                self._children.append(child)
                self.display = f":{number}"
                return
            child.stop()
        raise HarnessError(f"no free X display in :{DISPLAYS.start}-:{DISPLAYS.stop - 1} (see xvfb.log)")

    def _start_session_bus(self):
        # A bus of the session's own, not the caller's: the accessibility bus registers itself on it.
        child, address = self._start_reporting("dbus-daemon", lambda fd: [
            "dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={fd}"], self.env)
        self._children.append(child)
        if not address.startswith(("unix:", "tcp:")):
            raise HarnessError(f"the session bus did not start (see dbus-daemon.log): {address!r}")
        self.session_bus = address

    def _start_window_manager(self):
        self.window_manager = self._spawn("openbox", ["openbox", "--sm-disable"])

        def ready():
            if not self.window_manager.running():
                raise HarnessError("openbox ended at start:\n" + self.window_manager.log_text())
            return "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False).stdout
        wait_until(ready, "openbox to manage the screen")

    def _start_accessibility_bus(self):
        self.bus_launcher = self._spawn("at-spi-bus-launcher", [BUS_LAUNCHER, "--launch-immediately"])

        def ready():
            if not self.bus_launcher.running():
                raise HarnessError("the accessibility bus launcher ended:\n" + self.bus_launcher.log_text())
            reply = self.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                              "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                             check=False).stdout
            if "boolean true" not in reply:
                return False
            return "AT_SPI_BUS" in self.run(["xprop", "-root", "AT_SPI_BUS"], check=False).stdout
        wait_until(ready, "the accessibility bus (org.a11y.Bus)")

    def start_program(self, args=None, timeout=DEFAULT_TIMEOUT, env=None, name="velloran"):
        """Starts the program (again, e.g. after it ended, with the same HOME) and waits for its window.

        env adds variables for this start only (another CUPS_SERVER, …)."""
        argv = [self.program_path] + (self.program_args if args is None else list(args))
        self.program = self._spawn(name, argv, cwd=self.home, env=dict(self.env, **(env or {})), terms=2)
        self._application = None
        self.window = self.wait_for_window(f"^{re.escape(FRAME_TITLE)}", timeout=timeout)
        return self.program

    def start_another_program(self, args=None, timeout=DEFAULT_TIMEOUT, env=None):
        """Starts one more copy of the program beside the one the session drives (same display, HOME and
        settings) and returns it for use_program(); the session goes on driving the earlier copy."""
        earlier = self.current_program()
        try:
            self.start_program(args, timeout, env, name=f"velloran-{len(self._children)}")
            return self.current_program()
        finally:
            self.use_program(earlier)

    def current_program(self):
        """The copy of the program that keys, windows and AT-SPI look-ups go to, for use_program()."""
        return RunningProgram(self.program, self.window)

    def use_program(self, running):
        """Points keys, windows and AT-SPI look-ups at another running copy of the program."""
        if running.child is not self.program:
            self._application = None
        self.program, self.window = running.child, running.window

    def _spawn(self, name, argv, cwd=None, env=None, terms=1):
        child = Child(name, argv, env or self.env, os.path.join(self.logs, f"{name}.log"), cwd=cwd, terms=terms)
        self._children.append(child)
        return child

    @staticmethod
    def _reap_orphans(groups, timeout=5.0):
        """Ends and reaps the helpers of the session's process groups that were handed to this process."""
        deadline = time.monotonic() + timeout
        while True:
            leftovers = [pid for pid, group in own_children() if group in groups]
            for pid in leftovers:
                try:
                    os.kill(pid, signal.SIGKILL)
                    os.waitpid(pid, os.WNOHANG)
                except (ProcessLookupError, ChildProcessError):
                    pass
            if not leftovers:
                return
            if time.monotonic() >= deadline:
                print(f"could not reap the helpers {leftovers}", file=sys.stderr)
                return
            time.sleep(POLL_INTERVAL)

    def _record_failure(self):
        if self.display is None:
            return
        try:
            self.screenshot(f"{self.name}-failure.png")
        except Exception as error:
            print(f"(no failure screenshot: {error})", file=sys.stderr)
        print(f"the servers' and the program's output is in {self.logs}", file=sys.stderr)
        if self.program is not None:
            if not self.program.running():
                print(f"velloran ended with code {self.program.process.returncode}", file=sys.stderr)
            print(f"--- velloran's output ---\n{self.program.log_text()}", file=sys.stderr)

    def _tear_down(self):
        # The program first, the servers it talks to last.
        groups = {child.pid for child in self._children}
        for child in reversed(self._children):
            try:
                child.stop()
            except Exception as error:
                print(f"could not stop {child.name} ({child.pid}): {error}", file=sys.stderr)
        self._children = []
        self._reap_orphans(groups)
        if self._saved_environ is not None:
            os.environ.clear()
            os.environ.update(self._saved_environ)
            self._saved_environ = None
        if self.root:
            shutil.rmtree(self.root, ignore_errors=True)

    # --- X11: windows, keys, pointer, pictures ---

    def run(self, argv, check=True, timeout=DEFAULT_TIMEOUT):
        """Runs a command-line tool against the session's display and returns the completed process."""
        try:
            result = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                    timeout=timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"timed out after {timeout:g} s running {' '.join(argv)}") from None
        if check and result.returncode != 0:
            raise HarnessError(f"{' '.join(argv)} failed ({result.returncode}): {result.stderr.strip()}")
        return result

    def xdotool(self, *args):
        return self.run(["xdotool", *args]).stdout

    def wait_for_window(self, title_pattern, timeout=DEFAULT_TIMEOUT):
        """Waits until a window of the program whose title matches is mapped; returns its X window id."""
        def mapped():
            if self.program is not None and not self.program.running():
                raise HarnessError(f"velloran ended with code {self.program.process.returncode} before its window "
                                   f"showed:\n{self.program.log_text()}")
            found = self.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.program.pid),
                              "--name", title_pattern], check=False).stdout.split()
            return found[0] if found else None
        return wait_until(mapped, f"a window titled /{title_pattern}/ to be mapped", timeout)

    def window_title(self, window=None):
        return self.xdotool("getwindowname", window or self.window).rstrip("\n")

    def window_geometry(self, window=None):
        """(x, y, width, height) of a window's client area on the screen, without the window manager's frame."""
        # xwininfo, because xdotool counts the frame's offset twice under a reparenting window manager.
        info = self.run(["xwininfo", "-id", window or self.window]).stdout

        def field(label):
            return int(re.search(rf"^\s*{label}:\s*(-?\d+)", info, re.MULTILINE).group(1))
        return field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")

    def window_property(self, name, window=None):
        return self.run(["xprop", "-id", window or self.window, name]).stdout

    def window_states(self, window=None):
        """The window manager's _NET_WM_STATE atoms of a window."""
        text = self.window_property("_NET_WM_STATE", window)
        return set(re.findall(r"_NET_WM_STATE_\w+", text))

    def active_window(self):
        result = self.run(["xdotool", "getactivewindow"], check=False)
        return result.stdout.strip() if result.returncode == 0 else None

    def activate(self, window=None):
        """Makes a window the active one and waits until the window manager says it is."""
        window = window or self.window
        if self.active_window() == window:
            return
        self.xdotool("windowactivate", window)
        wait_until(lambda: self.active_window() == window, f"window {window} to become active")

    def key(self, *keys, window=None):
        """Presses key combinations ("ctrl+e", "Return") as real key events in the active program window."""
        self.activate(window)
        self.xdotool("key", "--clearmodifiers", "--delay", "30", *keys)

    def type(self, text, window=None):
        """Types text as real key presses in the active program window."""
        self.activate(window)
        self.xdotool("type", "--clearmodifiers", "--delay", "30", text)

    def pointer(self):
        """The mouse pointer's (x, y) on the screen."""
        values = dict(line.split("=", 1) for line in self.xdotool("getmouselocation", "--shell").split())
        return int(values["X"]), int(values["Y"])

    def click_at(self, x, y, button=1):
        self.xdotool("mousemove", "--sync", str(x), str(y), "click", str(button))

    def click(self, accessible, button=1):
        """Clicks the middle of a widget found through AT-SPI, with the real pointer."""
        x, y, width, height = extents(accessible)
        if width <= 0 or height <= 0:
            raise HarnessError(f"{describe(accessible)} has no area on the screen to click")
        self.click_at(x + width // 2, y + height // 2, button)

    def screenshot(self, file_name, window="root", settle=0.3):
        """Saves a picture of the screen (or of one window) in the artefacts folder and returns its path."""
        # Lets the program paint what the last action changed; the picture is a record, not a check.
        time.sleep(settle)
        path = file_name if os.path.isabs(file_name) else os.path.join(self.artifacts, file_name)
        self.run([IMPORT, "-display", self.display, "-window", window, path], timeout=30)
        return path

    # --- the program's exit ---

    def wait_for_exit(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the program to end on its own and returns its exit code."""
        return self.program.wait(timeout, "velloran to end")

    def exit_discarding(self, timeout=DEFAULT_TIMEOUT):
        """Ctrl+E with changed text: answers the question with Discard and checks that the program
        ends with 0."""
        self.key("ctrl+e")
        press(self.button("Discard", root=self.message_box("Velloran")))
        expect_equal(self.wait_for_exit(timeout), 0, "velloran's exit code after Ctrl+E and Discard")

    def kill_program(self, sig=signal.SIGKILL, timeout=DEFAULT_TIMEOUT):
        """Sends the program a signal (SIGKILL leaves it no chance to clean up), reaps it and returns its
        exit code (the signal's number, negated, when the signal ended it)."""
        with contextlib.suppress(ProcessLookupError):
            self.program.process.send_signal(sig)
        code = self.program.wait(timeout, f"velloran to end on signal {sig}")
        self.program.stop()
        return code

    # --- the frame's own menu (no document open) ---

    def close_documents(self):
        """Closes every document window with Ctrl+F4 (each unchanged, so nothing asks) and waits until
        the frame's own menus are on the bar."""
        pyatspi = atspi()
        for _ in range(len(self.text_areas())):
            count = len(self.text_areas())
            self.key("ctrl+F4")
            wait_until(lambda: len(self.text_areas()) < count, "a document window to close")
        bar = self.find(lambda a: a.getRole() == pyatspi.ROLE_MENU_BAR, "the menu bar")
        self.menu_item("Options", root=bar)

    def frame_file_menu(self):
        """Opens the frame's own File menu (no document open) and returns it."""
        return self.open_menu("File", "alt+f")

    def recent_menu_items(self):
        """The recent files the frame's File menu shows (the items after its separator); the menu is
        closed again."""
        menu = self.frame_file_menu()
        shown = visible_items(menu)
        self.key("Escape")
        wait_until(lambda: not menu.getState().contains(atspi().STATE_SHOWING), "the File menu to close")
        return shown[shown.index("-") + 1:] if "-" in shown else []

    # --- AT-SPI ---

    def application(self, timeout=DEFAULT_TIMEOUT):
        """The program's accessible application on the desktop (matched by process id)."""
        if self._application is not None:
            return self._application
        pyatspi = atspi()

        def find():
            if not self.program.running():
                raise HarnessError(f"velloran ended with code {self.program.process.returncode}")
            desktop = pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                app = desktop.getChildAtIndex(index)
                try:
                    if app is not None and app.get_process_id() == self.program.pid:
                        return app
                except Exception:
                    continue
            return None
        self._application = wait_until(find, "velloran on the accessibility desktop", timeout)
        return self._application

    def find(self, predicate, what, root=None, timeout=DEFAULT_TIMEOUT):
        """Waits for a descendant of the program's application (or of root) that predicate accepts."""
        pyatspi = atspi()

        def search():
            return pyatspi.findDescendant(root or self.application(), safe(predicate))
        return wait_until(search, what, timeout)

    def button(self, name, root=None, timeout=DEFAULT_TIMEOUT):
        """A push button (a toolbar button's accessible name is its caption: "Open", "H1", …).

        The toolbar and a message box both have a "Save": pass the message box as root to mean its own."""
        pyatspi = atspi()
        roles = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON)
        return self.find(lambda a: a.getRole() in roles and a.name == name, f"a button named {name!r}",
                         root=root, timeout=timeout)

    def showing_message_box(self, title="Velloran"):
        """The message box (an alert or dialog window of the program) titled title that shows now, or None."""
        pyatspi = atspi()
        app = self.application()
        for index in range(app.childCount):
            child = app.getChildAtIndex(index)
            try:
                if (child is not None and child.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)
                        and child.name == title and child.getState().contains(pyatspi.STATE_SHOWING)):
                    return child
            except Exception:
                continue
        return None

    def message_box(self, title="Velloran", timeout=DEFAULT_TIMEOUT):
        """Waits for a message box titled title to show and returns it."""
        return wait_until(lambda: self.showing_message_box(title), f"a message box titled {title!r}", timeout)

    def text_area(self, name=None, timeout=DEFAULT_TIMEOUT):
        """The document's text area: the editable text with the text area's description (its accessible name
        is the document's caption, "Untitled document" for the start-up one), and that name if one is given."""
        return self.find(lambda a: is_text_area(a, name), "a document's text area"
                         + (f" named {name!r}" if name else ""), timeout=timeout)

    def text_areas(self, name=None):
        """Every document's text area, in the order of the document windows."""
        return find_all(self.application(), lambda a: is_text_area(a, name))

    def active_text_area(self, name=None, timeout=DEFAULT_TIMEOUT):
        """The text area of the active document window: the one with the keyboard focus."""
        pyatspi = atspi()

        def focused():
            found = [a for a in self.text_areas(name) if a.getState().contains(pyatspi.STATE_FOCUSED)]
            return found[0] if len(found) == 1 else None
        return wait_until(focused, "one focused document text area" + (f" named {name!r}" if name else ""), timeout)

    def dialog(self, title, timeout=DEFAULT_TIMEOUT):
        """A dialog of the program that is showing ("Open", "Print", a message box), by its title."""
        return self.message_box(title, timeout)

    def dialog_window(self, title, timeout=DEFAULT_TIMEOUT):
        """The X window of a dialog of the program, for real key presses into it."""
        return self.wait_for_window(f"^{re.escape(title)}", timeout)

    def wait_for_dialog_to_close(self, dialog, timeout=DEFAULT_TIMEOUT):
        pyatspi = atspi()

        def gone():
            try:
                return not dialog.getState().contains(pyatspi.STATE_SHOWING)
            except Exception:
                return True
        wait_until(gone, f"the dialog {describe(dialog)} to close", timeout)

    def file_name_box(self, dialog):
        """The name box of Qt's file dialog (an editable text labelled "File name:")."""
        pyatspi = atspi()
        return self.find(lambda a: a.getRole() == pyatspi.ROLE_TEXT and a.name == "File name:",
                         "the file dialog's name box", root=dialog)

    def choose_file(self, title, path, picture=None):
        """Types a full path into the name box of the file dialog with that title (replacing what it shows)
        and accepts it with Return, as a person would; returns what the box showed first."""
        pyatspi = atspi()
        dialog = self.dialog(title)
        box = self.file_name_box(dialog)
        wait_until(lambda: box.getState().contains(pyatspi.STATE_FOCUSED), "the name box to have the focus")
        shown = text(box)
        window = self.dialog_window(title)
        self.key("ctrl+a", window=window)
        self.type(path, window=window)
        wait_until(lambda: text(box) == path, f"the name box to show {path!r}")
        if picture:
            self.screenshot(picture)
        self.key("Return", window=window)
        self.wait_for_dialog_to_close(dialog)
        return shown

    def open_file(self, path, picture=None):
        """Ctrl+O and the path typed into the Open dialog; returns what its name box showed first."""
        self.key("ctrl+o")
        return self.choose_file("Open", path, picture)

    def open_menu(self, name, keys):
        """Opens a menu of the menu bar with real keys ("alt+f") and returns its popup menu once it shows."""
        pyatspi = atspi()
        bar = self.find(lambda a: a.getRole() == pyatspi.ROLE_MENU_BAR, "the menu bar")
        title = self.menu_item(name, root=bar)
        self.key(keys)
        popup = self.find(lambda a: a.getRole() == pyatspi.ROLE_POPUP_MENU, f"the {name} menu's items", root=title)
        wait_until(lambda: popup.getState().contains(pyatspi.STATE_SHOWING), f"the {name} menu to open")
        return popup

    def menu_item(self, name, root=None, timeout=DEFAULT_TIMEOUT):
        """A menu item by its caption as shown (an access key's "&" is not part of it)."""
        pyatspi = atspi()
        return self.find(lambda a: a.getRole() == pyatspi.ROLE_MENU_ITEM and a.name == name,
                         f"a menu item named {name!r}", root=root, timeout=timeout)

    def frame_title(self):
        """The frame's title as the program holds it (its accessible name)."""
        pyatspi = atspi()
        app = self.application()
        for index in range(app.childCount):
            child = app.getChildAtIndex(index)
            if child is not None and child.getRole() == pyatspi.ROLE_FRAME:
                return child.name
        raise HarnessError("the program has no frame on the accessibility desktop")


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
