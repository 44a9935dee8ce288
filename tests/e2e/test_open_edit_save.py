"""A file of awkward bytes opened through the real Open dialog arrives unchanged, takes a Bold tag at the
caret and is saved under a new name through the real Save dialog byte for byte (plus the closing CR LF);
a file over 65,000 bytes and a name that cannot be read are refused with the program's messages."""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402

# Every byte value, NUL included, then every kind of line end and Latin-1 letters; no line end at the end.
AWKWARD = (bytes(range(256)) + b"CR LF\r\nlone LF\nlone CR\rtwo CR LF\r\n\r\n"
           + "Grüße, café, Ñandú, ÿ, ß, Ø, ½".encode("latin-1") + b"\t<p>&amp;</p>")
BOLD = b"<Strong></Strong>"
OPEN_LIMIT = 65000


def read_file(path):
    """The file's bytes, or None while it is not there."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def frame_title_for(path):
    return f"Corvane Velloran - [{path.upper()}]"


def active_text_of_length(s, length, what):
    """The active document's text area once it holds length characters (a new window takes the focus)."""
    def arrived():
        area = s.widgets.active_text_area()
        return area if area.queryText().characterCount == length else None
    return harness.wait_until(arrived, what)


def open_awkward_file(s, path):
    shown = s.dialogs.open_file(path, picture="open_edit_save-open-dialog.png")
    harness.expect_equal(shown, "", "the Open dialog's name box when it opens")
    area = active_text_of_length(s, len(AWKWARD), "the opened file's window to take the focus")
    harness.expect_equal(harness.text_bytes(area), AWKWARD, "the opened file's text")
    harness.expect_equal(harness.caret(area), 0, "the caret in the opened file")
    harness.wait_for_equal(s.widgets.frame_title, frame_title_for(path), "the frame's title after the open")
    return area


def bold_at_caret(s, area):
    # The toolbar of the opened file's own window: every document window has one.
    harness.press(s.widgets.button("Bold", root=area.parent))
    harness.wait_for_equal(lambda: harness.text_bytes(area), BOLD + AWKWARD, "the text after Bold at the caret")
    harness.expect_equal(harness.caret(area), len("<Strong>"), "the caret after Bold")


def save_as(s, opened, saved):
    s.display.key("ctrl+s")
    dialog = s.dialogs.wait_for("Save As")
    # The proposal is the path the document came from: its folder is shown, its name is in the box.
    look_in = s.widgets.find(lambda a: a.getRoleName() == "combo box", "the Save dialog's folder box", root=dialog)
    harness.expect_equal(look_in.name, os.path.dirname(opened), "the Save dialog's folder")
    shown = s.dialogs.choose_file("Save As", saved, picture="open_edit_save-save-dialog.png")
    harness.expect_equal(shown, os.path.basename(opened), "the Save dialog's proposed name")
    harness.wait_for_equal(lambda: read_file(saved), BOLD + AWKWARD + b"\r\n", "the saved file's bytes")
    harness.expect_equal(read_file(opened), AWKWARD, "the opened file after saving under another name")
    harness.wait_for_equal(s.widgets.frame_title, frame_title_for(saved), "the frame's title after the save")


def refused_open(s, path, message):
    """Opening path shows message in a message box and adds no window."""
    windows = len(s.widgets.text_areas())
    title = s.widgets.frame_title()
    s.dialogs.open_file(path)
    box = s.dialogs.message_box("Velloran")
    harness.expect_equal(harness.labels(box), [message], f"the message on opening {path}")
    harness.press(s.widgets.button("OK", root=box))
    s.dialogs.wait_to_close(box)
    harness.expect_equal(len(s.widgets.text_areas()), windows, f"the document windows after opening {path}")
    harness.expect_equal(s.widgets.frame_title(), title, f"the frame's title after opening {path}")


def largest_file_opens(s, path):
    data = bytes(b"0123456789\r\n"[i % 12] for i in range(OPEN_LIMIT))
    with open(path, "wb") as f:
        f.write(data)
    windows = len(s.widgets.text_areas())
    s.dialogs.open_file(path)
    harness.wait_until(lambda: len(s.widgets.text_areas()) == windows + 1, "a window for the largest file that opens")
    area = active_text_of_length(s, OPEN_LIMIT, "the largest file's window to take the focus")
    harness.expect_equal(harness.text_bytes(area), data, f"the text of a file of {OPEN_LIMIT} bytes")


def main():
    folder = tempfile.mkdtemp(prefix="velloran-e2e-files-")
    try:
        opened = os.path.join(folder, "awkward.htm")
        saved = os.path.join(folder, "saved as new.htm")
        with open(opened, "wb") as f:
            f.write(AWKWARD)
        with harness.Session.from_command_line("open_edit_save") as s:
            s.widgets.text_area()
            area = open_awkward_file(s, opened)
            bold_at_caret(s, area)
            save_as(s, opened, saved)

            large = os.path.join(folder, "large.htm")
            with open(large, "wb") as f:
                f.write(b"x" * (OPEN_LIMIT + 1))
            refused_open(s, large, "The file is too large to open.")
            missing = os.path.join(folder, "missing.htm")
            refused_open(s, missing, "Can't open file: " + missing)
            largest = os.path.join(folder, "largest.htm")
            largest_file_opens(s, largest)

            # The title bar the user sees (the X window's name), checked last so that the rest runs first.
            harness.wait_for_equal(s.display.window_title, frame_title_for(largest), "the frame's title bar")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    harness.run_test(main)
