"""Names typed into the real Open dialog that are not plain readable files (a FIFO nobody writes to, a UNIX
socket, a device, a folder) and plain files at the edges (the size limit, empty, only NUL bytes, only CR
line ends): each ends in a window with the file's exact bytes or in the program's message, never in a hang,
and the program goes on answering keys afterwards.

    --case unreadable   only a file without read permission, as an unprivileged user"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import unprivileged  # noqa: E402

KIND = "Opening"
FOLDER_PREFIX = "velloran-e2e-files-"
OPEN_LIMIT = 65000
TOO_LARGE = "The file is too large to open."
CANNOT_OPEN = "Can't open file: "
# The start-up document's caret sits inside its body; typed keys arrive there.
TYPED = "ok"


def make_fifo(path):
    os.mkfifo(path)


def make_file(data):
    return lambda path: harness.write_bytes(path, data)


def make_link(target):
    return lambda path: os.symlink(target, path)


def limit_bytes(size):
    # Every byte value but NUL, with CR LF, lone CR and lone LF line ends among them.
    pattern = bytes(range(1, 256)) + b"\r\n<P>\r</P>\n"
    return (pattern * (size // len(pattern) + 1))[:size]


def cases(files):
    """(what the case is, file name or absolute path, how to make it, the expected outcome): an outcome is
    ("bytes", data) for a window with exactly those bytes, ("message", text) for the program's message."""
    def at(name):
        return os.path.join(files.path, name)
    return [
        ("a FIFO with no writer", at("pipe.htm"), make_fifo, ("message", CANNOT_OPEN + at("pipe.htm"))),
        ("a UNIX socket that listens", at("socket.htm"), files.listen,
         ("message", CANNOT_OPEN + at("socket.htm"))),
        # The dialog adds its default extension to a name without one, so /dev/zero is asked for as
        # /dev/zero.htm; a name with the extension that leads to the device reaches the device itself.
        ("/dev/zero typed as it is", "/dev/zero", None, ("message", CANNOT_OPEN + "/dev/zero.htm")),
        ("a link zero.htm to /dev/zero", at("zero.htm"), make_link("/dev/zero"),
         ("message", CANNOT_OPEN + at("zero.htm"))),
        # A regular file that opens but whose every read fails (EIO), as a disk going bad would.
        ("a file whose reading fails (a link to /proc/self/mem)", at("failing.htm"), make_link("/proc/self/mem"),
         ("message", CANNOT_OPEN + at("failing.htm"))),
        (f"{OPEN_LIMIT:,} bytes (the largest that opens)", at("limit.htm"), make_file(limit_bytes(OPEN_LIMIT)),
         ("bytes", limit_bytes(OPEN_LIMIT))),
        (f"{OPEN_LIMIT + 1:,} bytes", at("over.htm"), make_file(limit_bytes(OPEN_LIMIT + 1)),
         ("message", TOO_LARGE)),
        ("an empty file", at("empty.htm"), make_file(b""), ("bytes", b"")),
        ("a file of 1,000 NUL bytes", at("nul.htm"), make_file(b"\0" * 1000), ("bytes", b"\0" * 1000)),
        ("a file with only CR line ends", at("mac.htm"), make_file(b"<P>one\rtwo\r\rthree</P>\r"),
         ("bytes", b"<P>one\rtwo\r\rthree</P>\r")),
    ]


def type_into_dialog(s, path):
    """Ctrl+O and the path typed into the Open dialog's name box, then Return; returns the dialog."""
    pyatspi = harness.atspi()
    s.display.key("ctrl+o")
    dialog = s.dialogs.wait_for("Open")
    box = s.dialogs.file_name_box(dialog)
    harness.wait_until(lambda: box.getState().contains(pyatspi.STATE_FOCUSED), "the name box to have the focus")
    window = s.dialogs.window("Open")
    s.display.key("ctrl+a", window=window)
    s.display.type(path, window=window)
    harness.wait_for_equal(lambda: harness.text(box), path, "the Open dialog's name box")
    s.display.key("Return", window=window)
    return dialog


def what_happened(s, windows_before):
    """Waits for the open to end in a message box or a new document window; returns ("message", box) or
    ("window", text area)."""
    def ended():
        box = s.dialogs.showing_message_box()
        if box is not None:
            return "message", box
        if len(s.widgets.text_areas()) > windows_before:
            return "window", s.widgets.active_text_area()
        return None
    return harness.wait_until(ended, "a message or a new document window after the open")


def dismiss(s, box):
    harness.press(s.widgets.button("OK", root=box))
    s.dialogs.wait_to_close(box)


def window_answers(s, area):
    """Typed keys still arrive in the start-up document (the program is not stuck)."""
    before = harness.text(area)
    caret = harness.caret(area)
    s.display.type(TYPED)
    harness.wait_for_text(area, lambda t: t == before[:caret] + TYPED + before[caret:],
                          "typed keys to arrive after the open")


def folder_made(path):
    return os.path.basename(os.path.dirname(path)).startswith(FOLDER_PREFIX)


def check_case(s, first_area, case, path, expected):
    windows = len(s.widgets.text_areas())
    type_into_dialog(s, path)
    kind, found = what_happened(s, windows)
    if kind == "message":
        label = harness.labels(found)
        observed = ("message", label[0] if len(label) == 1 else label)
        harness.expect_equal(observed, expected, f"the outcome of opening {case}")
        harness.expect_equal(found.getRole(), harness.atspi().ROLE_ALERT, f"the role of the message on {case}")
        dismiss(s, found)
        harness.expect_equal(len(s.widgets.text_areas()), windows, f"the document windows after opening {case}")
        # The temporary folder's name changes from run to run; the table shows it as <dir>.
        shown = label[0].replace(os.path.dirname(path) + "/", "<dir>/") if folder_made(path) else label[0]
        outcome = f'message "{shown}" (no window)'
    else:
        harness.wait_for_equal(s.widgets.frame_title, f"{harness.FRAME_TITLE} - [{path.upper()}]",
                               f"the frame's title after opening {case}")
        size = len(expected[1]) if expected[0] == "bytes" else None
        if size is not None:
            harness.wait_until(lambda: found.queryText().characterCount == size, f"the text of {case} to arrive")
        data = harness.text_bytes(found)
        harness.expect_equal(("bytes", data), expected, f"the outcome of opening {case}")
        outcome = f"a window with the {len(data):,} bytes unchanged"
        s.display.key("ctrl+F4")
        harness.wait_until(lambda: len(s.widgets.text_areas()) == windows, f"the window of {case} to close")
    window_answers(s, first_area)
    harness.fault_case(KIND, case, f"{outcome}; typing afterwards works")


def check_folder(s, first_area, folder):
    """A folder's name accepted in the Open dialog takes the dialog into it; the user stays in the dialog."""
    pyatspi = harness.atspi()
    target = os.path.join(folder, "folder.htm")
    os.mkdir(target)
    windows = len(s.widgets.text_areas())
    dialog = type_into_dialog(s, target)
    look_in = s.widgets.find(lambda a: a.getRoleName() == "combo box", "the Open dialog's folder box", root=dialog)
    harness.wait_for_equal(lambda: look_in.name, target, "the Open dialog's folder after Return on a folder")
    harness.expect_equal(dialog.getState().contains(pyatspi.STATE_SHOWING), True, "the Open dialog after Return")
    harness.expect_equal(s.dialogs.showing_message_box(), None, "a message on Return on a folder")
    harness.press(s.widgets.button("Cancel", root=dialog))
    s.dialogs.wait_to_close(dialog)
    harness.expect_equal(s.dialogs.showing_message_box(), None, "a message after cancelling in the folder")
    harness.expect_equal(len(s.widgets.text_areas()), windows, "the document windows after cancelling in the folder")
    window_answers(s, first_area)
    harness.fault_case(KIND, "a folder's path typed in the Open dialog",
                       "the dialog goes into the folder and stays open (no message, no window); "
                       "Cancel then does nothing; typing afterwards works")


UNREADABLE = "a file without read permission"


def check_unreadable(s, first_area, folder):
    """A file the user may not read gives the program's message; root reads every file, so the case runs
    as an unprivileged user."""
    if os.geteuid() == 0:
        raise harness.HarnessError(f"{UNREADABLE}: runs as root, who may read any file")
    path = os.path.join(folder, "locked.htm")
    harness.write_bytes(path, b"<P>secret</P>")
    os.chmod(path, 0)
    check_case(s, first_area, UNREADABLE, path, ("message", CANNOT_OPEN + path))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--case", choices=("unreadable",))
    options, harness_argv = parser.parse_known_args()
    if options.case:
        unprivileged.run_as_unprivileged_user(UNREADABLE, sys.argv[1:])
    name = "faults_odd_files" + (f"_{options.case}" if options.case else "")
    with harness.FilesFolder(FOLDER_PREFIX) as files:
        folder = files.path
        with harness.Session.from_command_line(name, argv=harness_argv) as s:
            first_area = s.widgets.text_area()
            if options.case:
                check_unreadable(s, first_area, folder)
            else:
                for case, path, make, expected in cases(files):
                    if make:
                        make(path)
                    check_case(s, first_area, case, path, expected)
                check_folder(s, first_area, folder)
            s.display.screenshot(f"{name}-end.png")
            # The start-up document took the typed keys: Ctrl+E asks, Discard ends the program.
            s.dialogs.exit_discarding()


if __name__ == "__main__":
    harness.run_test(main)
