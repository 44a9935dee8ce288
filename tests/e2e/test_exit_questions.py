"""Two changed documents and the program asked to end (Ctrl+E, then Alt+F4 on the frame): each unsaved-changes
question comes with its own document in front, in the order the documents were made, the frame's title showing
that document's caption; Cancel leaves the program running with that document active and taking keys. The
question names the file by its path as opened, while the caption shows it in upper case."""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402


def title_for(path):
    return f"{harness.FRAME_TITLE} - [{path.upper()}]"


def question_for(path):
    return f'Do you want to save the changes to "{path}"?'


def open_and_change(s, path, content, typed):
    """Opens path and types at its start; returns the text the document then holds."""
    s.dialogs.open_file(path)
    harness.wait_for_equal(s.widgets.frame_title, title_for(path), f"the frame's title after opening {path}")
    area = harness.wait_until(
        lambda: (lambda a: a if harness.text(a) == content else None)(s.widgets.active_text_area()),
        f"the window of {path} to take the focus")
    s.display.type(typed)
    return harness.wait_for_text(area, lambda t: t == typed + content, f"typed keys in {path}")


def answer_questions(s, keys, expected, picture):
    """Asks the program to end with keys; for each (path, button) in expected, checks the question that shows
    and the document in front while it shows, then presses the button."""
    s.display.key(keys)
    for index, (path, button) in enumerate(expected):
        box = s.dialogs.message_box("Velloran")
        harness.expect_equal(harness.labels(box), [question_for(path)], f"question {index + 1} after {keys}")
        # The frame's title as the program holds it and as the window manager shows it.
        harness.expect_equal(s.widgets.frame_title(), title_for(path), f"the frame's title during question {index + 1}")
        harness.expect_equal(s.display.window_title(), title_for(path), f"the title bar during question {index + 1}")
        s.display.screenshot(f"{picture}-{index + 1}.png")
        harness.press(s.widgets.button(button, root=box))
        s.dialogs.wait_to_close(box)


def still_in(s, path, text, typed):
    """The program runs on with path's document in front, and typed keys arrive in it."""
    harness.expect_equal(s.program.child.running(), True, "the program after Cancel")
    harness.wait_for_equal(s.widgets.frame_title, title_for(path), "the frame's title after Cancel")
    harness.wait_for_equal(s.display.window_title, title_for(path), "the title bar after Cancel")
    area = s.widgets.active_text_area()
    caret = harness.caret(area)
    s.display.type(typed)
    return harness.wait_for_text(area, lambda t: t == text[:caret] + typed + text[caret:],
                                 f"typed keys in {path} after Cancel")


def main():
    folder = tempfile.mkdtemp(prefix="velloran-e2e-exit-")
    try:
        first, second = os.path.join(folder, "First.htm"), os.path.join(folder, "second.htm")
        harness.write_bytes(first, b"<P>one</P>\r\n")
        harness.write_bytes(second, b"<P>two</P>\r\n")
        with harness.Session.from_command_line("exit_questions") as s:
            s.widgets.text_area()
            open_and_change(s, first, "<P>one</P>\r\n", "a")
            second_text = open_and_change(s, second, "<P>two</P>\r\n", "b")

            # The first document is behind the second, yet its question comes first, with it in front.
            answer_questions(s, "ctrl+e", [(first, "Discard"), (second, "Cancel")], "exit_questions-ctrl-e")
            second_text = still_in(s, second, second_text, "c")

            # The window manager's close (Alt+F4) asks in the same order; Cancel on the first stops there.
            answer_questions(s, "alt+F4", [(first, "Cancel")], "exit_questions-alt-f4")
            still_in(s, first, "a<P>one</P>\r\n", "d")

            answer_questions(s, "ctrl+e", [(first, "Discard"), (second, "Discard")], "exit_questions-end")
            harness.expect_equal(s.program.wait_for_exit(), 0, "velloran's exit code after discarding both")
            harness.expect_equal((harness.read_bytes(first), harness.read_bytes(second)),
                                 (b"<P>one</P>\r\n", b"<P>two</P>\r\n"), "the files after Discard")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    harness.run_test(main)
