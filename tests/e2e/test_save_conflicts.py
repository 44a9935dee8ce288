"""One page open in two windows. The second window's save of EDIT-A asks nothing (its own file, unchanged);
the first window's save of EDIT-B then asks whether to replace the file that changed on disk: Return answers
Cancel, its default, and the file stays as EDIT-A left it, byte for byte; Replace writes EDIT-B, and the
next save of that window asks nothing again. A slip onto another existing file asks Qt's own "already
exists" question, whose Cancel goes back to the Save dialog with that name still in it."""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402

ORIGINAL = b"<HTML>\r\n<Body>\r\nthe page as both windows read it\r\n</Body>\r\n</HTML>\r\n"
OTHER = b"<HTML>\r\n<Body>another page, not to be lost</Body>\r\n</HTML>\r\n"


def title_for(path):
    return f"{harness.FRAME_TITLE} - [{path.upper()}]"


def changed_on_disk(path):
    return (f'The file "{path}" has changed on disk since it was opened. '
            "Do you want to replace it with this document?")


def open_page(s, path):
    """Opens path into a new window and returns its text area once it has the focus."""
    windows = len(s.widgets.text_areas())
    s.dialogs.open_file(path)
    harness.wait_until(lambda: len(s.widgets.text_areas()) == windows + 1, f"a new window for {path}")
    harness.wait_for_equal(s.widgets.frame_title, title_for(path), f"the frame's title after opening {path}")
    area = s.widgets.active_text_area()
    harness.wait_for_text(area, lambda t: t.encode("latin-1") == ORIGINAL, "the opened page's text")
    return area


def type_at_start(area, s, typed):
    s.display.type(typed)
    harness.wait_for_text(area, lambda t: t.encode("latin-1") == typed.encode() + ORIGINAL, f"{typed!r} typed")
    return harness.text_bytes(area) + b"\r\n"


def save_to(s, path, proposed):
    """Ctrl+S and path chosen in the Save dialog, which proposes the name proposed."""
    s.display.key("ctrl+s")
    shown = s.dialogs.choose_file("Save As", path)
    harness.expect_equal(shown, proposed, "the name the Save dialog proposes")


def question(s, expected, picture):
    """The question that shows after the Save dialog: its text checked, its buttons Replace and Cancel."""
    box = s.dialogs.message_box("Velloran")
    harness.expect_equal(harness.labels(box), [expected], "the question before the save")
    for name in ("Replace", "Cancel"):
        s.widgets.button(name, root=box)
    s.display.screenshot(picture)
    return box


def saved_without_a_question(s, path, expected, before):
    """Waits for the file, whose inode was before, to be replaced (a save by rename gives it another inode)
    with no question shown."""
    harness.wait_until(lambda: s.dialogs.showing_message_box() or os.stat(path).st_ino != before,
                       f"the save of {path}")
    harness.expect_equal(s.dialogs.showing_message_box(), None, f"a question on saving {path}")
    harness.wait_for_equal(lambda: harness.read_bytes(path), expected, f"{path} after the save")


def two_windows(s, page):
    first = open_page(s, page)
    second = open_page(s, page)
    a_bytes = type_at_start(second, s, "EDIT-A ")
    inode = os.stat(page).st_ino
    save_to(s, page, "index.htm")
    saved_without_a_question(s, page, a_bytes, inode)
    print(f"after window 2 saved EDIT-A: {harness.read_bytes(page)!r}")
    # Its work is saved: Ctrl+W closes it at once; so does a second Ctrl+W the unchanged start-up document
    # that comes to the front then, which leaves the first window, read before that save, in front.
    for left in (2, 1):
        s.display.key("ctrl+w")
        harness.wait_until(lambda: len(s.widgets.text_areas()) == left, f"{left} document windows left")
    harness.wait_for_text(s.widgets.active_text_area(), lambda t: t.encode("latin-1") == ORIGINAL,
                          "the first window in front, as it read the page")
    b_bytes = type_at_start(first, s, "EDIT-B ")

    save_to(s, page, "index.htm")
    box = question(s, changed_on_disk(page), "save_conflicts-changed-on-disk.png")
    s.display.key("Return", window=s.dialogs.window("Velloran"))
    s.dialogs.wait_to_close(box)
    harness.expect_equal(harness.read_bytes(page), a_bytes, "the file after Cancel (Return)")
    harness.expect_equal(s.widgets.frame_title(), title_for(page), "the frame's title after Cancel")
    harness.expect_equal(harness.text_bytes(first) + b"\r\n", b_bytes, "the document after Cancel")
    print(f"after window 1's save of EDIT-B was cancelled: {harness.read_bytes(page)!r}")

    save_to(s, page, "index.htm")
    box = question(s, changed_on_disk(page), "save_conflicts-replace.png")
    harness.press(s.widgets.button("Replace", root=box))
    s.dialogs.wait_to_close(box)
    harness.wait_for_equal(lambda: harness.read_bytes(page), b_bytes, "the file after Replace")
    print(f"after window 1's save of EDIT-B was replaced: {harness.read_bytes(page)!r}")

    # What the save wrote is what the window now knows: its next save asks nothing.
    inode = os.stat(page).st_ino
    save_to(s, page, "index.htm")
    saved_without_a_question(s, page, b_bytes, inode)
    return b_bytes


def slip_onto_another_file(s, page, other, page_bytes):
    save_to(s, other, "index.htm")
    box = question(s, f"{other} already exists.\nDo you want to replace it?", "save_conflicts-already-exists.png")
    harness.press(s.widgets.button("Cancel", root=box))
    s.dialogs.wait_to_close(box)
    dialog = s.dialogs.wait_for("Save As")
    harness.expect_equal(harness.text(s.dialogs.file_name_box(dialog)), os.path.basename(other),
                         "the Save dialog's name box after Cancel")
    s.display.key("Escape", window=s.dialogs.window("Save As"))
    s.dialogs.wait_to_close(dialog)
    harness.expect_equal(harness.read_bytes(other), OTHER, "the other file after Cancel")
    harness.expect_equal(harness.read_bytes(page), page_bytes, "the page after the slip")
    harness.expect_equal(s.widgets.frame_title(), title_for(page), "the frame's title after the slip")


def main():
    folder = tempfile.mkdtemp(prefix="velloran-e2e-conflicts-")
    try:
        page, other = os.path.join(folder, "index.htm"), os.path.join(folder, "index2.htm")
        harness.write_bytes(page, ORIGINAL)
        harness.write_bytes(other, OTHER)
        print(f"before: {ORIGINAL!r}")
        with harness.Session.from_command_line("save_conflicts") as s:
            s.widgets.text_area()
            page_bytes = two_windows(s, page)
            slip_onto_another_file(s, page, other, page_bytes)
            # Everything is saved: Exit ends the program at once.
            s.display.key("ctrl+e")
            harness.expect_equal(s.program.wait_for_exit(), 0, "velloran's exit code after Ctrl+E")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    harness.run_test(main)
