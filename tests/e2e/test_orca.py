"""With the Orca screen reader running, a person who cannot see the screen hears the document's name at
start-up, every line of the skeleton whole as the caret moves, the toolbar's buttons by name as F6 and the
arrows reach them, the result of H1 run from the keyboard on a selection, the name of a window that opens,
and the unsaved-changes question, after which the document is named again."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import orca_harness  # noqa: E402

TITLE_START, TITLE_END = 23, 38  # "Your_Title_Here" in the skeleton

# Keys from the start-up caret (offset 66, the line of three spaces) and one line Orca must say for each.
CARET_STEPS = [
    ("Down to the two spaces", ["Down"], "  "),
    ("Down to </Body>", ["Down"], "</Body>"),
    ("Down to </HTML>", ["Down"], "</HTML>"),
    ("Down to the empty last line", ["Down"], "blank"),
    ("Up to </HTML>", ["Up"], "</HTML>"),
    ("Ctrl+Home", ["ctrl+Home"], "<HTML>"),
    ("Down to <Head>", ["Down"], "<Head>"),
    ("Down to the title", ["Down"], "<Title>Your_Title_Here</Title>"),
    ("Down to </Head> and its space", ["Down"], "</Head> "),
    ("Down to <Body>", ["Down"], "<Body>"),
    ("Up to </Head>", ["Up"], "</Head> "),
    ("Ctrl+End", ["ctrl+End"], "blank"),
    ("Ctrl+Home again", ["ctrl+Home"], "<HTML>"),
    ("Right onto the H", ["Right"], "H"),
    ("Ctrl+Right over the word", ["ctrl+Right"], "HTML"),
    ("End of the first line", ["End"], "blank"),
    ("Home of the first line", ["Home"], "<"),
]


def open_file(s, path):
    """Ctrl+O, the path typed into the Open dialog, Return: Orca is given time between them, since a file
    dialog sends it so many events that it drops some of the later ones."""
    s.keys_step("Ctrl+O", "ctrl+o")
    dialog = s.dialogs.wait_for("Open")
    window = s.dialogs.window("Open")
    s.display.type(path, window=window)
    harness.wait_until(lambda: harness.text(s.dialogs.file_name_box(dialog)) == path,
                       "the typed path in the Open dialog")
    s.settle()
    s.step("Open a file")
    s.display.key("Return", window=window)
    harness.wait_until(lambda: len(s.widgets.text_areas()) == 2, "the opened file's window")
    s.settle()


def main():
    session = orca_harness.OrcaSession.from_command_line("orca")
    with session as s:
        text_area = s.widgets.text_area()
        harness.expect_equal(harness.caret(text_area), 66, "the caret at start-up")
        s.settle(2)
        for name, keys, _ in CARET_STEPS:
            s.keys_step(name, *keys)

        harness.select_text(text_area, TITLE_START, TITLE_END)
        s.settle()
        s.keys_step("F6 to the toolbar", "F6")
        for count in range(1, 6):
            s.keys_step(f"Right to button {count + 1}", "Right")
        s.keys_step("Space on H1", "space")
        wrapped = "<Title><H1>Your_Title_Here</H1></Title>"
        harness.wait_for_text(text_area, lambda t: wrapped in t, "H1 from the keyboard to wrap the title")
        harness.expect_equal(harness.caret(text_area), TITLE_END + len("<H1>"), "the caret after H1")
        harness.expect_equal(harness.selection(text_area), None, "the selection after H1")

        # A new window: Orca hears its name, the opened file's path in upper case, and its first line.
        page = os.path.join(s.home, "page.htm")
        harness.write_bytes(page, b"<P>Hello</P>\r\n")
        open_file(s, page)

        s.keys_step("Ctrl+E with changed text", "ctrl+e")
        window = s.dialogs.window("Velloran")
        s.step("Tab in the question")
        s.display.key("Tab", window=window)
        s.settle()
        # Escape keeps the program running: back in the frame, Orca hears which document it is in.
        s.step("Escape from the question")
        s.display.key("Escape", window=window)
        s.settle()
        s.dialogs.exit_discarding()

    heard = session.speech()
    orca_harness.expect_spoken(heard, "start", "Untitled document text.")
    orca_harness.expect_spoken(heard, "start", "   ")
    for name, _, line in CARET_STEPS:
        orca_harness.expect_spoken(heard, name, line)
    orca_harness.expect_spoken(heard, "F6 to the toolbar", "Open push button.")
    orca_harness.expect_spoken(heard, "F6 to the toolbar", "Open Existing File.")
    orca_harness.expect_spoken(heard, "Right to button 2", "Clear push button.")
    orca_harness.expect_spoken(heard, "Right to button 6", "H1 push button.")
    orca_harness.expect_spoken(heard, "Space on H1", "Untitled document text.")
    orca_harness.expect_spoken(heard, "Space on H1", wrapped)
    orca_harness.expect_spoken(heard, "Ctrl+E with changed text", "alert Velloran.")
    orca_harness.expect_spoken(heard, "Ctrl+E with changed text", "Do you want to save the changes to the untitled document?")
    orca_harness.expect_spoken(heard, "Open a file", page.upper() + " text.")
    orca_harness.expect_spoken(heard, "Open a file", "<P>Hello</P>")
    orca_harness.expect_spoken(heard, "Tab in the question", "Discard push button.")
    orca_harness.expect_spoken_within(heard, "Escape from the question", r"^(Untitled document|/.*) text\.$")


if __name__ == "__main__":
    harness.run_test(main)
