"""The keyboard focus is seen from the first F6 of a session: the toolbar button it lands on (Open, the
first) is drawn with the style's focus frame at once, with no arrow key before, and keeps it on Home; on
a screen of the given scale (QT_SCALE_FACTOR). The screens before and after F6 are kept as pictures."""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402

# Debian's ImageMagick, as the harness takes it (/usr/local/bin may hold a stand-in).
CONVERT = "/usr/bin/convert"
# A frame pixel differs from the face under it by at least this much in one colour.
CLEAR = 64


def crop(picture, box):
    """The raw RGB bytes of a part (x, y, width, height) of a picture."""
    x, y, width, height = box
    return subprocess.run([CONVERT, picture, "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-depth", "8",
                           "rgb:-"], capture_output=True, check=True, timeout=30).stdout


def framed_differently(before, after, width, height):
    """Whether after differs clearly from before on each of the four sides of the part, as a frame does."""
    sides = set()
    for y in range(height):
        for x in range(width):
            at = (y * width + x) * 3
            if max(abs(before[at + i] - after[at + i]) for i in range(3)) < CLEAR:
                continue
            sides.update(side for side, near in (("left", x < width // 4), ("right", x >= width - width // 4),
                                                 ("top", y < height // 4), ("bottom", y >= height - height // 4))
                         if near)
    return sides == {"left", "right", "top", "bottom"}


def on_screen(s, accessible, scale):
    """A widget's box in the screen's own pixels (AT-SPI gives it in the program's scaled ones)."""
    x, y, width, height = harness.extents(accessible)
    return tuple(round(v * scale) for v in (x, y, width, height))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scale", default="1")
    options, rest = parser.parse_known_args()
    name = f"focus_visible-scale-{options.scale}"
    with harness.Session.from_command_line(name, rest, env={"QT_SCALE_FACTOR": options.scale}) as s:
        pyatspi = harness.atspi()
        area = s.widgets.text_area()
        harness.wait_until(lambda: area.getState().contains(pyatspi.STATE_FOCUSED), "the text area's focus")
        open_button = s.widgets.button("Open")
        box = on_screen(s, open_button, float(options.scale))
        before = s.display.screenshot(f"{name}-before-f6.png")

        s.display.key("F6")
        harness.wait_until(lambda: open_button.getState().contains(pyatspi.STATE_FOCUSED), "the focus on Open")
        after = s.display.screenshot(f"{name}-f6.png")
        if not framed_differently(crop(before, box), crop(after, box), box[2], box[3]):
            raise AssertionError(f"the first F6 focused Open but did not draw it as focused (box {box}); "
                                 f"see {before} and {after}")

        s.display.key("Home")
        home = s.display.screenshot(f"{name}-f6-home.png")
        harness.expect_equal(crop(home, box) == crop(after, box), True, "Open drawn as focused after Home")


if __name__ == "__main__":
    harness.run_test(main)
