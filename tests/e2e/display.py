"""The session's own X server (Xvfb) and window manager (openbox): real key presses and pointer moves
(xdotool), the windows as X sees them, and pictures of the screen for the artefacts."""

import os
import re
import subprocess
import time

from accessible import describe, extents
from waits import DEFAULT_TIMEOUT, HarnessError, wait_until

SCREEN_WIDTH = 1280
SCREEN_HEIGHT = 800
DISPLAYS = range(140, 200)
# /usr/local/bin may hold a stand-in; the real ImageMagick is Debian's.
IMPORT = "/usr/bin/import"
# Characters typed beyond the keyboard's own (Latin-1 and a few others), held on spare keys for the session.
HELD_CHARACTERS = "".join(map(chr, range(0xa1, 0x100))) + "\xa0€“”‘’—–…"


def _character(keysym):
    """The character a keysym types (Latin-1 or Unicode keysyms), or None."""
    if 0x20 <= keysym <= 0x7e or 0xa0 <= keysym <= 0xff:
        return chr(keysym)
    if 0x1000100 <= keysym <= 0x110ffff:
        return chr(keysym - 0x1000000)
    return None


class Display:
    """Keys, pointer and window questions go to the program's frame (default_window()) unless a window
    is named."""

    def __init__(self, children, env, artifacts, default_window):
        self._children = children
        self._env = env
        self._artifacts = artifacts
        self._default_window = default_window
        self.name = None
        self.window_manager = None
        self.held = set()

    def start_server(self):
        for number in DISPLAYS:
            if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            # Xvfb writes its display number when it accepts connections; it ends if another took the number.
            child, answer = self._children.start_reporting("xvfb", lambda fd: [
                "Xvfb", f":{number}", "-screen", "0", f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24",
                "-nolisten", "tcp", "-noreset", "-displayfd", str(fd)], dict(os.environ))
            if answer == str(number):
                self._children.add(child)
                self.name = f":{number}"
                return
            child.stop()
        raise HarnessError(f"no free X display in :{DISPLAYS.start}-:{DISPLAYS.stop - 1} (see xvfb.log)")

    def hold_characters(self, characters):
        """Puts every character the keyboard lacks on a spare key, once, before any window starts. Else
        xdotool binds a key for each such character it types and takes it away again, and a click soon
        after such a change of the keymap was seen to be lost between X and openbox."""
        table = self.run(["xmodmap", "-pk"]).stdout
        keys = {int(m.group(1)): [int(v, 16) for v in re.findall(r"0x([0-9a-f]+)", m.group(2))]
                for m in re.finditer(r"^\s+(\d+)\s*\t(.*)$", table, re.MULTILINE)}
        present = {_character(value) for values in keys.values() for value in values}
        missing = sorted({c for c in characters if c not in present and ord(c) >= 0x20})
        # Keys with nothing on them or only multimedia keys (XF86 and Sun, 0x1005xxxx-0x1008xxxx) are spare.
        spare = [code for code, values in sorted(keys.items())
                 if code > 8 and all(v == 0 or 0x10050000 <= v < 0x10090000 for v in values)]
        pairs = [missing[i:i + 2] for i in range(0, len(missing), 2)]
        if len(pairs) > len(spare):
            raise HarnessError(f"{len(missing)} characters to hold and only {len(spare)} spare keys")
        lines = [f"keycode {code} = " + " ".join(f"U{ord(c):04X}" for c in pair) for code, pair in zip(spare, pairs)]
        for start in range(0, len(lines), 40):
            self.run(["xmodmap", *[arg for line in lines[start:start + 40] for arg in ("-e", line)]])
        self.held.update(characters)

    def start_window_manager(self):
        self.window_manager = self._children.spawn("openbox", ["openbox", "--sm-disable"])

        def ready():
            if not self.window_manager.running():
                raise HarnessError("openbox ended at start:\n" + self.window_manager.log_text())
            return "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False).stdout
        wait_until(ready, "openbox to manage the screen")

    def run(self, argv, check=True, timeout=DEFAULT_TIMEOUT):
        """Runs a command-line tool against the session's display and returns the completed process."""
        try:
            result = subprocess.run(argv, env=self._env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                    timeout=timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"timed out after {timeout:g} s running {' '.join(argv)}") from None
        if check and result.returncode != 0:
            raise HarnessError(f"{' '.join(argv)} failed ({result.returncode}): {result.stderr.strip()}")
        return result

    def xdotool(self, *args):
        return self.run(["xdotool", *args]).stdout

    def window_title(self, window=None):
        return self.xdotool("getwindowname", window or self._default_window()).rstrip("\n")

    def window_geometry(self, window=None):
        """(x, y, width, height) of a window's client area on the screen, without the window manager's frame."""
        # xwininfo, because xdotool counts the frame's offset twice under a reparenting window manager.
        info = self.run(["xwininfo", "-id", window or self._default_window()]).stdout

        def field(label):
            return int(re.search(rf"^\s*{label}:\s*(-?\d+)", info, re.MULTILINE).group(1))
        return field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")

    def window_property(self, name, window=None):
        return self.run(["xprop", "-id", window or self._default_window(), name]).stdout

    def window_states(self, window=None):
        """The window manager's _NET_WM_STATE atoms of a window."""
        text = self.window_property("_NET_WM_STATE", window)
        return set(re.findall(r"_NET_WM_STATE_\w+", text))

    def active_window(self):
        result = self.run(["xdotool", "getactivewindow"], check=False)
        return result.stdout.strip() if result.returncode == 0 else None

    def activate(self, window=None):
        """Makes a window the active one and waits until the window manager says it is."""
        window = window or self._default_window()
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
        path = file_name if os.path.isabs(file_name) else os.path.join(self._artifacts, file_name)
        self.run([IMPORT, "-display", self.name, "-window", window, path], timeout=30)
        return path
