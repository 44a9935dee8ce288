"""The processes a test starts: each in a process group of its own, none outliving the test."""

import ctypes
import os
import select
import signal
import subprocess
import sys
import time

from waits import DEFAULT_TIMEOUT, POLL_INTERVAL, HarnessError


def _prctl(option, value):
    try:
        ctypes.CDLL("libc.so.6", use_errno=True).prctl(option, value, 0, 0, 0)
    except OSError:
        pass


def die_with_parent():
    # A child must not outlive a harness that was killed outright (SIGKILL gives no chance to clean up);
    # TERM lets the bus launcher take its own bus down with it.
    PR_SET_PDEATHSIG = 1
    _prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def adopt_orphans():
    # Helpers whose parent ends first (the bus launcher's dbus-daemon, the registry) come to this process,
    # which reaps them, instead of lingering under init.
    PR_SET_CHILD_SUBREAPER = 36
    _prctl(PR_SET_CHILD_SUBREAPER, 1)


def own_children():
    """(pid, process group) of every process whose parent is this one."""
    found = []
    me = os.getpid()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == me:
            found.append((int(entry), int(fields[2])))
    return found


class Child:
    """One process the session started, in a process group of its own so that its helpers stop with it."""

    def __init__(self, name, argv, env, log_path, cwd=None, pass_fds=(), terms=1):
        self.name = name
        # How many TERMs stop() sends at once: the program asks about changed text at the first, and a
        # second ends it; a server such as Orca needs its one TERM to end cleanly.
        self.terms = terms
        self.argv = argv
        self.log_path = log_path
        self._log = open(log_path, "ab")
        self.process = subprocess.Popen(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=self._log,
                                        stderr=subprocess.STDOUT, pass_fds=pass_fds, start_new_session=True,
                                        preexec_fn=die_with_parent)
        self.pid = self.process.pid

    def running(self):
        return self.process.poll() is None

    def wait(self, timeout, what=None):
        """Waits for the process to end on its own and returns its exit code."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"timed out after {timeout:g} s waiting for {what or self.name + ' to end'}") from None

    def stop(self, timeout=5.0):
        """Ends the process group (TERM, then KILL) and reaps the leader. Safe to call twice."""
        if self.process.returncode is None:
            # The leader is not reaped yet, so the group id still belongs to this group.
            for _ in range(self.terms):
                self._signal_group(signal.SIGTERM)
            try:
                self.process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                self._signal_group(signal.SIGKILL)
                self.process.wait(timeout=timeout)
        self._log.close()
        return self.process.returncode

    def _signal_group(self, sig):
        try:
            os.killpg(self.pid, sig)
        except ProcessLookupError:
            pass

    def log_text(self):
        # A stopped child's log is closed already; what it wrote is in the file.
        if not self._log.closed:
            self._log.flush()
        try:
            with open(self.log_path, "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""


def reap_orphans(groups, timeout=5.0):
    """Ends and reaps the helpers of the given process groups that were handed to this process."""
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


class Children:
    """Every process a session started, each writing to NAME.log in the session's logs folder. They are
    stopped in the reverse order of their start: the program first, the servers it talks to last."""

    def __init__(self, logs, env):
        self.logs = logs
        # The session's environment, for a process started without one of its own.
        self._env = env
        self._started = []

    def __len__(self):
        return len(self._started)

    def spawn(self, name, argv, cwd=None, env=None, terms=1):
        child = Child(name, argv, env or self._env, os.path.join(self.logs, f"{name}.log"), cwd=cwd, terms=terms)
        self._started.append(child)
        return child

    def add(self, child):
        """Counts a child started by start_reporting() as one of the session's."""
        self._started.append(child)

    def start_reporting(self, name, argv_for_fd, env, timeout=DEFAULT_TIMEOUT):
        """Starts a server that writes one line on a given descriptor once it is ready; returns (child, line).
        The child is the session's only once add() is called with it."""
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

    def stop_all(self):
        groups = {child.pid for child in self._started}
        for child in reversed(self._started):
            try:
                child.stop()
            except Exception as error:
                print(f"could not stop {child.name} ({child.pid}): {error}", file=sys.stderr)
        self._started = []
        reap_orphans(groups)
