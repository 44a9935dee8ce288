"""The installed program on screens of higher pixel density (QT_SCALE_FACTOR 1.25, 1.5 and 2, and
Xft.dpi 192 on X11): the mouse pointer of the document start lands on (300, 300) in the screen's
own pixels; the toolbar shows its pictures pixel for pixel as drawn, the 64 px drawing where two
screen pixels make one, not the 32 px one blown up; the twips layout keeps its proportions. The
screens at scale 1 and 2 are kept as pictures."""

import os
import shutil
import subprocess
import tempfile

import installed
import harness  # noqa: E402

ICONS = os.path.join(installed.HERE, "..", "..", "src", "desktop", "pictures")
# (name, environment, Xft.dpi, the Open button's picture as drawn, or None where Qt scales it)
SCREENS = [
    ("scale-1", {}, None, "open_32.xpm"),
    ("scale-1.25", {"QT_SCALE_FACTOR": "1.25"}, None, None),
    ("scale-1.5", {"QT_SCALE_FACTOR": "1.5"}, None, None),
    ("scale-2", {"QT_SCALE_FACTOR": "2"}, None, "open_64.png"),
    ("xft-dpi-192", {}, "192", "open_64.png"),
]
KEPT = {"scale-1", "scale-2"}
SEARCHED = 360  # the screen's top left corner, in its pixels, where the first toolbar button is
# Debian's ImageMagick, as the harness takes it (/usr/local/bin may hold a stand-in).
CONVERT = "/usr/bin/convert"


def pixels(path, mode, crop=None):
    """(width, height, bytes) of a picture as raw RGB or RGBA, read by ImageMagick."""
    argv = [CONVERT, path]
    if crop:
        argv += ["-crop", f"{crop}x{crop}+0+0", "+repage"]
    size = subprocess.run(argv + ["-format", "%w %h", "info:"], capture_output=True, text=True, check=True)
    width, height = (int(v) for v in size.stdout.split())
    data = subprocess.run(argv + ["-depth", "8", f"{mode}:-"], capture_output=True, check=True).stdout
    return width, height, data


def shows_exactly(screenshot, picture):
    """Whether the screen shows every opaque pixel of the picture unchanged, somewhere near its top left."""
    tw, th, template = pixels(os.path.join(ICONS, picture), "rgba")
    sw, sh, screen = pixels(screenshot, "rgb", SEARCHED)
    opaque = [(x, y, template[(y * tw + x) * 4:(y * tw + x) * 4 + 3]) for y in range(th) for x in range(tw)
              if template[(y * tw + x) * 4 + 3] == 255]
    ax, ay, anchor = opaque[0]
    for top in range(sh - th + 1):
        for left in range(sw - tw + 1):
            at = ((top + ay) * sw + left + ax) * 3
            if screen[at:at + 3] != anchor:
                continue
            if all(screen[((top + y) * sw + left + x) * 3:((top + y) * sw + left + x) * 3 + 3] == colour
                   for x, y, colour in opaque):
                return True
    return False


def main():
    build, artifacts = installed.command_line()
    work = tempfile.mkdtemp(prefix="velloran-hidpi-")
    try:
        root = installed.install(build, os.path.join(work, "destdir"))
        resources = os.path.join(work, "Xresources")
        with harness.Session(os.path.join(root, "bin", "velloran"), artifacts, "hidpi", start_program=False,
                             env={"XDG_DATA_DIRS": os.path.join(root, "share") + ":/usr/share"}) as s:
            heights = {}
            for name, env, dpi, picture in SCREENS:
                if dpi:
                    with open(resources, "w") as f:
                        f.write(f"Xft.dpi: {dpi}\n")
                    s.display.run(["xrdb", "-nocpp", "-merge", resources])
                s.program.start(env=env)
                area = s.widgets.text_area()
                harness.wait_for_equal(s.display.pointer, (300, 300), f"the mouse pointer after start at {name}")
                shot = s.display.screenshot(f"hidpi-{name}.png" if name in KEPT else os.path.join(work, f"{name}.png"))
                if picture and not shows_exactly(shot, picture):
                    raise AssertionError(f"at {name} the Open button does not show {picture} pixel for pixel")
                # Extents come in device-independent pixels, where the twips layout is the same at every scale.
                heights[name] = harness.extents(area)[3]
                s.display.key("ctrl+e")
                s.program.wait_for_exit()
                if dpi:
                    s.display.run(["xrdb", "-nocpp", "-remove"])
            off = {name: height for name, height in heights.items() if abs(height - heights["scale-1"]) > 1}
            harness.expect_equal(off, {}, f"text area heights that differ from {heights['scale-1']} at scale 1")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    harness.run_test(main)
