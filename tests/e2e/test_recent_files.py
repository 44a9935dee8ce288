"""Files opened through the Open dialog are remembered in Nimbrel.conf, newest first, and show in the next
run at the end of the frame's own File menu (a "&" in a path shown as itself); clicking the older item
reads that file again into a new document window."""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402

OLDER_TEXT = b"<P>R&amp;D</P>\r\n"
NEWER_TEXT = b"<P>plain</P>\r\n"


def open_and_wait(s, path, data):
    s.dialogs.open_file(path)

    def arrived():
        area = s.widgets.active_text_area()
        return harness.text_bytes(area) == data
    harness.wait_until(arrived, f"{path} to open in a window of its own")


def main():
    folder = tempfile.mkdtemp(prefix="velloran-e2e-files-")
    try:
        older = os.path.join(folder, "R&D notes.htm")
        newer = os.path.join(folder, "plain.htm")
        for path, data in ((older, OLDER_TEXT), (newer, NEWER_TEXT)):
            with open(path, "wb") as f:
                f.write(data)
        with harness.Session.from_command_line("recent_files") as s:
            s.widgets.text_area()
            open_and_wait(s, older, OLDER_TEXT)
            open_and_wait(s, newer, NEWER_TEXT)
            # Nothing was changed: the program ends without asking.
            s.display.key("ctrl+e")
            harness.expect_equal(s.program.wait_for_exit(), 0, "velloran's exit code after Ctrl+E")

            s.program.start()
            s.widgets.text_area()
            # With the start-up document closed the frame's own menus are on the bar.
            s.display.key("ctrl+F4")
            harness.wait_until(lambda: not s.widgets.text_areas(), "the start-up document window to close")
            menu = s.widgets.open_menu("File", "alt+f")
            harness.wait_for_equal(lambda: harness.visible_items(menu), ["New", "Open", "Exit", "-", newer, older],
                                   "the recent files at the end of the File menu")
            s.display.screenshot("recent_files-file-menu.png")

            s.display.click(s.widgets.menu_item(older, root=menu))
            area = s.widgets.active_text_area()
            harness.wait_for_equal(lambda: harness.text_bytes(area), OLDER_TEXT, "the older file to open again")
            harness.expect_equal(s.widgets.frame_title(), f"Corvane Velloran - [{older.upper()}]",
                                 "the frame's title after the reopen")

            with open(os.path.join(s.config_home, "Nimbrel", "Nimbrel.conf"), "rb") as f:
                harness.expect_equal(f.read(), (f"[Recent%20Files]\nRecentFile1={newer}\nRecentFile2={older}\n"
                                                .encode()), "Nimbrel.conf after two opens and a reopen")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    harness.run_test(main)
