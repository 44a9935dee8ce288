"""On a Wayland desktop with XWayland, the installed program runs through XWayland unless the user
chose a platform: its frame is an X window there, with its WM_CLASS, and the document start puts
the X pointer on (300, 300). With QT_QPA_PLATFORM=wayland it runs as a Wayland client instead,
where Qt refuses to place the pointer; with no X display at all it still starts, on Wayland.

The compositor is Debian's weston on its X11 backend, in an Xvfb of the test's own: on weston's
headless backend there is no seat, and Xwayland 22.1 crashes when a client places the pointer."""

import os
import re
import shutil
import subprocess
import tempfile

import installed
import harness  # noqa: E402

WAYLAND_MARK = "Setting cursor position is not possible on wayland"


class Desktop:
    """Xvfb, weston in it with XWayland, and the environment of a Wayland session on them."""

    def __init__(self, folder):
        self.folder = folder
        self.children = []

    def __enter__(self):
        runtime = os.path.join(self.folder, "runtime")
        os.makedirs(runtime, mode=0o700)
        home = os.path.join(self.folder, "home")
        os.makedirs(home)
        self.host = self._x_server()
        socket = f"velloran-{os.getpid()}"
        log = os.path.join(self.folder, "weston.log")
        base = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "XDG_", "WAYLAND_", "DISPLAY"))}
        self.children.append(harness.Child("weston", [
            "weston", "--backend=x11-backend.so", "--use-pixman", "--width=1024", "--height=700", "--xwayland",
            f"--socket={socket}", f"--log={log}"], dict(base, DISPLAY=self.host, XDG_RUNTIME_DIR=runtime),
            os.path.join(self.folder, "weston.out")))

        def xwayland_display():
            if not self.children[-1].running():
                raise harness.HarnessError("weston ended:\n" + self.children[-1].log_text())
            if not os.path.exists(log):
                return None
            with open(log, errors="replace") as f:
                found = re.search(r"xserver listening on display (:\d+)", f.read())
            return found.group(1) if found else None
        self.display = harness.wait_until(xwayland_display, "weston's XWayland display")
        self.env = dict(base, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_RUNTIME_DIR=runtime,
                        WAYLAND_DISPLAY=socket, DISPLAY=self.display, XDG_SESSION_TYPE="wayland")
        return self

    def _x_server(self):
        for number in harness.DISPLAYS:
            if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            child = harness.Child("xvfb", ["Xvfb", f":{number}", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                  dict(os.environ), os.path.join(self.folder, "xvfb.log"))
            try:
                harness.wait_until(lambda: os.path.exists(f"/tmp/.X11-unix/X{number}") or not child.running(),
                                   "Xvfb")
            except harness.HarnessError:
                child.stop()
                raise
            if child.running():
                self.children.append(child)
                return f":{number}"
        raise harness.HarnessError("no free X display for the compositor")

    def __exit__(self, *_):
        for child in reversed(self.children):
            child.stop()

    def start(self, program, name, **env):
        """Starts the program; a variable given as None is left out of its environment."""
        merged = {k: v for k, v in dict(self.env, **env).items() if v is not None}
        child = harness.Child(name, [program], merged, os.path.join(self.folder, f"{name}.log"),
                              cwd=self.env["HOME"])
        self.children.append(child)
        return child

    def x(self, *argv):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=10).stdout

    def x_window(self, child):
        def found():
            if not child.running():
                raise harness.HarnessError(f"{child.name} ended:\n{child.log_text()}")
            return self.x("xdotool", "search", "--pid", str(child.pid), "--name", "^Corvane Velloran$").split()
        return harness.wait_until(found, f"{child.name}'s frame on the XWayland display")[0]


def main():
    build, _ = installed.command_line()
    work = tempfile.mkdtemp(prefix="velloran-wayland-")
    try:
        program = os.path.join(installed.install(build, os.path.join(work, "destdir")), "bin", "velloran")
        with Desktop(work) as desktop:
            chosen_by_us = desktop.start(program, "through-xwayland")
            window = desktop.x_window(chosen_by_us)
            wm_class = re.findall(r'"([^"]*)"', desktop.x("xprop", "-id", window, "WM_CLASS"))
            harness.expect_equal(wm_class, ["velloran", "Velloran"], "WM_CLASS on XWayland")
            # The frame maps before the document start runs.
            harness.wait_for_equal(lambda: re.findall(r"^[XY]=(\d+)$", desktop.x("xdotool", "getmouselocation",
                                                                                 "--shell"), re.MULTILINE),
                                   ["300", "300"], "the X pointer after start")
            chosen_by_user = desktop.start(program, "native-wayland", QT_QPA_PLATFORM="wayland")
            harness.wait_until(lambda: WAYLAND_MARK in chosen_by_user.log_text() or not chosen_by_user.running(),
                               "the program on Wayland to try placing the pointer")
            harness.expect_equal(chosen_by_user.running(), True, "the program with QT_QPA_PLATFORM=wayland running")
            harness.expect_equal(desktop.x("xdotool", "search", "--pid", str(chosen_by_user.pid)).split(), [],
                                 "X windows of the program with QT_QPA_PLATFORM=wayland")
            no_x = desktop.start(program, "no-x-display", DISPLAY=None)
            harness.wait_until(lambda: WAYLAND_MARK in no_x.log_text() or not no_x.running(),
                               "the program without an X display to start on Wayland")
            harness.expect_equal(no_x.running(), True, "the program without an X display running")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    harness.run_test(main)
