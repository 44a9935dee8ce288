"""The processes a test starts: each in a process group of its own, none outliving the test."""

import ctypes
import os
import signal
import subprocess

from waits import HarnessError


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

