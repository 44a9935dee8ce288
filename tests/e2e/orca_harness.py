"""The Orca screen reader beside the program, and what it said.

    session = orca_harness.OrcaSession.from_command_line("orca")
    with session as s:                       # what Orca says at start-up belongs to the step "start"
        s.keys_step("down", "Down")          # a step: its keys, then Orca is given time to speak
        ...
    heard = session.speech()                 # after the session: {step: [utterance, ...]}

The session is harness.Session with, before the program starts, a speech-dispatcher of its own (in the
session's runtime folder, with no sound) and Orca started as `orca --debug-file=FILE` with its
preferences in a private folder. Orca writes its debug file late, so the file is read only after Orca has
ended, and each "SPEECH OUTPUT" line is given to the step during which it was logged. Orca stamps a line
when it handles the event, which can be seconds after the event, so a step lasts until Orca has caught up.
"""

import datetime
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import accessible  # noqa: E402
import harness  # noqa: E402

# How long Orca is given to present what the last key did before the next step begins.
SETTLE = 0.5
# Orca counts as idle when it has used next to no processor time for this long (seconds).
IDLE_SPAN = 0.4
# Qt's AT-SPI bridge holds a copy of each key (a QKeyEvent and its text) until the screen reader
# answers; the ones Orca leaves unanswered when the program ends are never freed. Qt's bridge has no
# symbols in Debian's libQt6Gui, so only the library can be named.
BRIDGE_KEY_LEAK = "\nleak:libQt6Gui.so\n"
_ENTRY = re.compile(r"^(\d\d):(\d\d):(\d\d)\.(\d{6}) - (.*)$")
# The utterance in quotes, then the voice Orca used (a dict, or nothing).
_SPEECH = re.compile(r"^SPEECH OUTPUT: '(.*?)'(?: voice=\w+)? ?(?:\{[^{}]*\})?$", re.DOTALL)


class OrcaSession(harness.Session):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, start_program=False, **kwargs)
        self._steps = []
        self._speech = None
        self._last_busy = None
        self.orca = None

    def _set_up(self):
        super()._set_up()
        self.debug_file = os.path.join(self.logs, "orca-debug.out")
        prefs = os.path.join(self.home, "orca-prefs")
        # An empty folder: Orca writes its own defaults there, and reads no one's settings.
        os.makedirs(prefs)
        self.children.spawn("speech-dispatcher", ["speech-dispatcher", "--run-single", "--timeout", "0"])
        # Not --replace: that ends every other Orca of this user on the machine, the person's own screen
        # reader and the Orca of a test running beside this one included. Orca runs once per user, so
        # with another one running the test cannot run at all.
        if _other_orcas():
            harness.skip(f"another Orca runs for this user (pids {' '.join(_other_orcas())}): "
                              "this test would have to end it")
        self.orca = self.children.spawn("orca", ["orca", "--debug-file", self.debug_file, "--user-prefs", prefs])
        harness.wait_until(self._orca_listening, "Orca to start and load its default script", timeout=30)
        self.program.start(env=self._leak_suppressions_beside_orca())
        self.step("start")

    def _leak_suppressions_beside_orca(self):
        """On a LeakSanitizer build, the program beside Orca also passes over what Qt's bridge keeps of
        keys Orca leaves unanswered (the rest of the suite, with no screen reader, keeps the full check)."""
        options = os.environ.get("LSAN_OPTIONS", "")
        found = re.search(r"(?:^|:)suppressions=([^:]+)", options)
        if not found:
            return {}
        with open(found.group(1), encoding="utf-8") as f:
            listed = f.read()
        path = os.path.join(self.logs, "lsan-beside-orca.supp")
        with open(path, "w", encoding="utf-8") as f:
            f.write(listed + BRIDGE_KEY_LEAK)
        return {"LSAN_OPTIONS": options.replace(found.group(0), found.group(0)[:-len(found.group(1))] + path)}

    def _orca_listening(self):
        if not self.orca.running():
            log = self.orca.log_text()
            # Another test's Orca that started at the same moment.
            if "already running" in log:
                harness.skip(f"another Orca started for this user at the same time: {log.strip()}")
            raise harness.HarnessError(f"Orca ended at start:\n{log}")
        pyatspi = harness.atspi()
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                if app is not None and app.name == "orca":
                    return True
            except Exception:
                continue
        return False

    def step(self, name):
        """Begins a step: what Orca says from now until the next step is heard under this name."""
        self._steps.append((time.time(), name))

    def settle(self, seconds=SETTLE):
        """Gives Orca time to speak what the last key did: at least the given seconds, then until Orca has
        worked off its queue of events (a file dialog sends it thousands), seen as its processor time
        standing still."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            accessible.pump_events()
            time.sleep(harness.POLL_INTERVAL)
        self._last_busy = None
        harness.wait_until(self._orca_idle, "Orca to work off its events", timeout=30, interval=IDLE_SPAN)

    def _orca_idle(self):
        if not self.orca.running():
            raise harness.HarnessError(f"Orca ended during the test:\n{self.orca.log_text()}")
        # Processor time in clock ticks: a tick or two in a span is Orca's own timers, more is work.
        with open(f"/proc/{self.orca.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        busy = int(fields[11]) + int(fields[12])
        idle = self._last_busy is not None and busy - self._last_busy <= 2
        self._last_busy = busy
        return idle

    def keys_step(self, name, *keys):
        """Presses keys as one step, then lets Orca speak. A combination ("ctrl+Home") is pressed as a hand
        does: the modifier stays down until Orca has presented what the key did. Orca reads a modifier from
        the last key event it saw, so under load a Ctrl let go before the caret moved made it read
        Ctrl+Home as Home."""
        self.step(name)
        for key in keys:
            *modifiers, base = key.split("+")
            if modifiers:
                self._press_held(modifiers, base)
            else:
                self.display.key(key)
        self.settle()

    def _press_held(self, modifiers, base):
        self.display.activate()
        self.display.xdotool("keydown", "--clearmodifiers", *modifiers)
        try:
            self.display.xdotool("key", base)
            self.settle()
        finally:
            self.display.xdotool("keyup", *reversed(modifiers))

    def _tear_down(self):
        orca = self.orca
        if orca is not None and orca.running():
            # Orca writes out its debug file when it ends; TERM lets it end cleanly.
            orca.stop(timeout=10)
        super()._tear_down()

    def _record_failure(self):
        super()._record_failure()
        print(f"Orca's debug file: {getattr(self, 'debug_file', None)}", file=sys.stderr)

    def speech(self):
        """{step name: [utterance, ...]} from Orca's debug file; call after the session has ended."""
        if self._speech is None:
            self._speech = self._read_speech()
        return self._speech

    def _read_speech(self):
        with open(self.debug_file, encoding="utf-8", errors="replace") as f:
            lines = f.read().split("\n")
        entries = []
        for line in lines:
            match = _ENTRY.match(line)
            if match:
                entries.append([match, match.group(5)])
            elif entries and line.startswith(" " * 18):
                # Orca indents the further lines of a text that holds line ends.
                entries[-1][1] += "\n" + line[18:]
        day = datetime.date.fromtimestamp(self._steps[0][0])
        heard = {name: [] for _, name in self._steps}
        for match, body in entries:
            said = _SPEECH.match(body)
            if not said:
                continue
            hours, minutes, seconds, micros = (int(g) for g in match.groups()[:4])
            stamp = datetime.datetime.combine(day, datetime.time(hours, minutes, seconds, micros)).timestamp()
            step = None
            for started, name in self._steps:
                if stamp >= started:
                    step = name
            if step is not None:
                heard[step].append(said.group(1))
        return heard


def _other_orcas():
    """The pids of the Orcas this user runs, as Orca itself counts them."""
    found = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], stdout=subprocess.PIPE, text=True)
    return found.stdout.split()


def expect_spoken(heard, step, wanted):
    """Fails unless Orca said wanted (one whole utterance) during the step."""
    said = heard.get(step, [])
    if wanted not in said:
        raise AssertionError(f"Orca did not say {wanted!r} on {step}; it said {said!r}")


def expect_spoken_within(heard, step, pattern):
    """Fails unless one of Orca's utterances during the step matches the regular expression."""
    said = heard.get(step, [])
    if not any(re.search(pattern, utterance) for utterance in said):
        raise AssertionError(f"Orca said nothing matching /{pattern}/ on {step}; it said {said!r}")
