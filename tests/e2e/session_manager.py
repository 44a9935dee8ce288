"""Drives the test session manager (session_manager.cpp, built as velloran_test_session_manager): commands
go to its stdin, and the events it reports on stdout are kept in order, with the time each came.

    with TestSessionManager(path, log_path) as sm:
        env = {"SESSION_MANAGER": sm.address}
        ...
        mark = sm.mark()
        sm.send("save BOTH 1 any")
        sm.wait_for("interact-request", since=mark)
"""

import subprocess
import threading
import time

import harness


class TestSessionManager:
    def __init__(self, program, log_path):
        self.program = program
        self.log_path = log_path
        self._events = []
        self._lock = threading.Lock()
        self.process = None
        self.address = None

    def __enter__(self):
        self._log = open(self.log_path, "w")
        self.process = subprocess.Popen([self.program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=self._log, text=True, bufsize=1, start_new_session=True)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        try:
            line = self.wait_for(lambda e: e.startswith("listening "), since=0)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        self.address = line.split(" ", 1)[1]
        return self

    def __exit__(self, kind, value, tb):
        if self.process.poll() is None:
            try:
                self.process.stdin.close()
                self.process.wait(timeout=5)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()
        self._reader.join(timeout=5)
        self._log.close()
        return False

    def _read(self):
        for line in self.process.stdout:
            line = line.rstrip("\n")
            with self._lock:
                self._events.append(line)
            self._log.write(f"{time.monotonic():.3f} < {line}\n")
            self._log.flush()

    def send(self, command):
        self._log.write(f"{time.monotonic():.3f} > {command}\n")
        self._log.flush()
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    def mark(self):
        """A place in the events, for looking only at those that come after it."""
        with self._lock:
            return len(self._events)

    def events(self, since=0):
        with self._lock:
            return self._events[since:]

    def wait_for(self, wanted, since, timeout=harness.DEFAULT_TIMEOUT):
        """Waits for an event after since (a line, or a predicate on lines) and returns it."""
        accept = wanted if callable(wanted) else (lambda event: event == wanted)

        def found():
            if self.process.poll() is not None:
                raise harness.HarnessError(f"the session manager ended ({self.process.returncode})")
            return next((event for event in self.events(since) if accept(event)), None)
        try:
            return harness.wait_until(found, f"the session manager to report {wanted!r}", timeout)
        except harness.HarnessError as error:
            raise harness.HarnessError(f"{error}; it reported {self.events(since)!r}") from None

    def properties(self, since=0):
        """The last value the client set for each property, as a dict of text."""
        found = {}
        for event in self.events(since):
            if event.startswith("property "):
                name, _, value = event[len("property "):].partition(" = ")
                found[name] = value
        return found
