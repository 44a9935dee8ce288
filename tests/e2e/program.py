"""The built program in the session: started (again) in the session's home, its copies, its windows, its
application on the accessibility desktop, and its exit."""

import contextlib
import re
import signal

from accessible import atspi
from waits import DEFAULT_TIMEOUT, HarnessError, wait_until

FRAME_TITLE = "Corvane Velloran"


class RunningProgram:
    """One running copy of the program: its process and its frame's X window."""

    def __init__(self, child, window):
        self.child = child
        self.window = window


class Program:
    """The copy the session drives: its process (child) and its frame's X window (window), where keys, window
    questions and AT-SPI look-ups go."""

    def __init__(self, path, args, children, env, display):
        self.path = path
        self.args = list(args)
        self._children = children
        self._env = env
        self._display = display
        # The session's home, the program's working folder; the session gives it at set-up.
        self.home = None
        self.child = None
        self.window = None
        self._application = None

    def start(self, args=None, timeout=DEFAULT_TIMEOUT, env=None, name="velloran"):
        """Starts the program (again, e.g. after it ended, with the same HOME) and waits for its window.

        env adds variables for this start only (another CUPS_SERVER, …)."""
        argv = [self.path] + (self.args if args is None else list(args))
        self.child = self._children.spawn(name, argv, cwd=self.home, env=dict(self._env, **(env or {})),
                                          terms=2)
        self._application = None
        self.window = self.wait_for_window(f"^{re.escape(FRAME_TITLE)}", timeout=timeout)
        return self.child

    def start_another(self, args=None, timeout=DEFAULT_TIMEOUT, env=None):
        """Starts one more copy of the program beside the one the session drives (same display, HOME and
        settings) and returns it for use(); the session goes on driving the earlier copy."""
        earlier = self.current()
        try:
            self.start(args, timeout, env, name=f"velloran-{len(self._children)}")
            return self.current()
        finally:
            self.use(earlier)

    def current(self):
        """The copy of the program that keys, windows and AT-SPI look-ups go to, for use()."""
        return RunningProgram(self.child, self.window)

    def use(self, running):
        """Points keys, windows and AT-SPI look-ups at another running copy of the program."""
        if running.child is not self.child:
            self._application = None
        self.child, self.window = running.child, running.window

    def wait_for_window(self, title_pattern, timeout=DEFAULT_TIMEOUT):
        """Waits until a window of the program whose title matches is mapped; returns its X window id."""
        def mapped():
            if self.child is not None and not self.child.running():
                raise HarnessError(f"velloran ended with code {self.child.process.returncode} before its window "
                                   f"showed:\n{self.child.log_text()}")
            found = self._display.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.child.pid),
                                       "--name", title_pattern], check=False).stdout.split()
            return found[0] if found else None
        return wait_until(mapped, f"a window titled /{title_pattern}/ to be mapped", timeout)

    def wait_for_exit(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the program to end on its own and returns its exit code."""
        return self.child.wait(timeout, "velloran to end")

    def kill(self, sig=signal.SIGKILL, timeout=DEFAULT_TIMEOUT):
        """Sends the program a signal (SIGKILL leaves it no chance to clean up), reaps it and returns its
        exit code (the signal's number, negated, when the signal ended it)."""
        with contextlib.suppress(ProcessLookupError):
            self.child.process.send_signal(sig)
        code = self.child.wait(timeout, f"velloran to end on signal {sig}")
        self.child.stop()
        return code

    def application(self, timeout=DEFAULT_TIMEOUT):
        """The program's accessible application on the desktop (matched by process id)."""
        if self._application is not None:
            return self._application
        pyatspi = atspi()

        def find():
            if not self.child.running():
                raise HarnessError(f"velloran ended with code {self.child.process.returncode}")
            desktop = pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                app = desktop.getChildAtIndex(index)
                try:
                    if app is not None and app.get_process_id() == self.child.pid:
                        return app
                except Exception:
                    continue
            return None
        self._application = wait_until(find, "velloran on the accessibility desktop", timeout)
        return self._application
