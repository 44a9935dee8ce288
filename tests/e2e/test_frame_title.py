"""Two running copies, each with its own page open: while one has the focus, the other's title (as a task list
reads it, _NET_WM_NAME) still names its page, so the two copies can be told apart."""

import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402


def title_for(path):
    return f"{harness.FRAME_TITLE} - [{path.upper()}]"


def net_wm_name(s, window):
    text = s.display.window_property("_NET_WM_NAME", window)
    match = re.search(r'= "(.*)"$', text.strip())
    return match.group(1) if match else text.strip()


def frame_is_active(s):
    """Whether the driven copy's frame says, on the accessibility desktop, that it is the active window."""
    app = s.program.application()
    frames = [app.getChildAtIndex(i) for i in range(app.childCount)]
    frames = [f for f in frames if f is not None and f.getRole() == harness.atspi().ROLE_FRAME]
    return any(f.getState().contains(harness.atspi().STATE_ACTIVE) for f in frames)


def open_in(s, running, path):
    s.program.use(running)
    s.widgets.text_area()
    s.dialogs.open_file(path)
    harness.wait_for_equal(lambda: net_wm_name(s, running.window), title_for(path), f"the title after opening {path}")


def main():
    folder = tempfile.mkdtemp(prefix="velloran-e2e-title-")
    try:
        pages = [os.path.join(folder, name) for name in ("first.htm", "second.htm")]
        for page in pages:
            harness.write_bytes(page, b"<P>page</P>\r\n")
        with harness.Session.from_command_line("frame_title") as s:
            copies = [s.program.current(), s.program.start_another()]
            for running, page in zip(copies, pages):
                open_in(s, running, page)
            for active, inactive, page in ((copies[1], copies[0], pages[0]), (copies[0], copies[1], pages[1])):
                s.display.activate(active.window)
                harness.wait_for_equal(lambda: s.display.active_window(), active.window, "the other copy active")
                s.program.use(inactive)
                harness.wait_until(lambda: not frame_is_active(s), "the copy without the focus to know it")
                harness.expect_equal(net_wm_name(s, inactive.window), title_for(page),
                                     "the title of the copy without the focus")
                harness.expect_equal(s.widgets.frame_title(), title_for(page),
                                     "the frame's title as the copy without the focus holds it")
            s.display.screenshot("frame_title-two-copies.png")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    harness.run_test(main)
