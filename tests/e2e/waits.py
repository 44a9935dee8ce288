"""Waiting for what a test expects, with a timeout that fails the test with a message."""

import time

DEFAULT_TIMEOUT = 10.0
POLL_INTERVAL = 0.05

_between_polls = []


class HarnessError(AssertionError):
    """A wait that timed out, a server that did not start, a widget that is not there."""


def between_polls(work):
    """Has every wait run work between its polls (the accessibility binding takes in its D-Bus signals so)."""
    if work not in _between_polls:
        _between_polls.append(work)


def wait_until(predicate, what, timeout=DEFAULT_TIMEOUT, interval=POLL_INTERVAL):
    """Polls predicate until it returns a true value and returns that value; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise HarnessError(f"timed out after {timeout:g} s waiting for {what}")
        for work in _between_polls:
            work()
        time.sleep(interval)


def wait_for_equal(getter, expected, what, timeout=DEFAULT_TIMEOUT):
    """Waits until getter() returns expected; the failure message shows the last value."""
    last = [None]

    def check():
        last[0] = getter()
        return last[0] == expected
    try:
        wait_until(check, what, timeout)
    except HarnessError as error:
        raise HarnessError(f"{error}: expected {expected!r}, the last value was {last[0]!r}") from None


def expect_equal(actual, expected, what):
    if actual != expected:
        raise AssertionError(f"{what}: expected {expected!r}, got {actual!r}")
