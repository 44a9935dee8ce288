"""The program starts maximized with the skeleton page, wraps a selection in H1 from the real toolbar,
takes typed keys at the caret, and ends on Ctrl+E: after a question when the text changed, at once when not."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402

SKELETON = ("<HTML>\r\n<Head>\r\n<Title>Your_Title_Here</Title>\r\n</Head> \r\n<Body>\r\n   \r\n  \r\n"
            "</Body>\r\n</HTML>\r\n")
assert len(SKELETON) == 93
SKELETON_CARET = 66
TITLE_WORD = "Your_Title_Here"
TITLE_START = SKELETON.index(TITLE_WORD)
TITLE_END = TITLE_START + len(TITLE_WORD)


def check_frame(s):
    harness.expect_equal(s.display.window_title(), "Corvane Velloran", "the main window's title")
    maximized = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
    harness.wait_until(lambda: maximized <= s.display.window_states(),
                       "the main window to be maximized (_NET_WM_STATE)")

    def fills_screen():
        x, y, width, height = s.display.window_geometry()
        # Under openbox a maximized window keeps its title bar above it and reaches the screen's other edges.
        return x == 0 and width == harness.SCREEN_WIDTH and y + height == harness.SCREEN_HEIGHT and y < 60
    try:
        harness.wait_until(fills_screen, "the main window to fill the screen")
    except harness.HarnessError as error:
        raise harness.HarnessError(f"{error}; its geometry is {s.display.window_geometry()}") from None


def check_skeleton(text_area):
    harness.expect_equal(harness.text(text_area), SKELETON, "the new document's text")
    harness.expect_equal(harness.caret(text_area), SKELETON_CARET, "the caret in the new document")


def wrap_title_in_h1(s, text_area):
    harness.select_text(text_area, TITLE_START, TITLE_END)
    harness.expect_equal(harness.selection(text_area), (TITLE_START, TITLE_END), "the selection set through AT-SPI")
    harness.press(s.widgets.button("H1"))
    wrapped = SKELETON.replace(f"<Title>{TITLE_WORD}</Title>", f"<Title><H1>{TITLE_WORD}</H1></Title>")
    harness.wait_for_text(text_area, lambda t: t != SKELETON, "the H1 button to change the text")
    harness.expect_equal(harness.text(text_area), wrapped, "the text after H1 on the selected title")
    # The caret goes back over "</H1>": typing goes inside the heading.
    harness.expect_equal(harness.caret(text_area), TITLE_END + len("<H1>"), "the caret after H1")
    harness.expect_equal(harness.selection(text_area), None, "the selection after H1")
    return wrapped


def main():
    with harness.Session.from_command_line("startup_and_tags") as s:
        # The pointer moves as the first document starts, which can come after the frame shows.
        harness.wait_until(lambda: s.display.pointer() == (300, 300),
                           "the mouse pointer to move to (300, 300) at start")
        check_frame(s)
        text_area = s.widgets.text_area()
        check_skeleton(text_area)

        wrapped = wrap_title_in_h1(s, text_area)
        s.display.screenshot("startup_and_tags-after-h1.png")

        caret = harness.caret(text_area)
        s.display.type("abc")
        typed = wrapped[:caret] + "abc" + wrapped[caret:]
        harness.wait_for_text(text_area, lambda t: t == typed, "the typed keys to arrive at the caret")
        harness.expect_equal(harness.caret(text_area), caret + 3, "the caret after typing")

        # Ctrl+E on changed text asks first; Discard lets the program end.
        s.display.key("ctrl+e")
        question = s.dialogs.message_box("Velloran")
        harness.expect_equal(harness.labels(question), ["Do you want to save the changes to the untitled document?"],
                             "the question on Ctrl+E with changed text")
        harness.press(s.widgets.button("Discard", root=question))
        harness.expect_equal(s.program.wait_for_exit(timeout=5), 0, "velloran's exit code after Ctrl+E and Discard")

        # With nothing changed Ctrl+E ends the program at once.
        s.program.start()
        harness.expect_equal(harness.text(s.widgets.text_area()), SKELETON, "the text after a new start")
        s.display.key("ctrl+e")
        harness.expect_equal(s.program.wait_for_exit(timeout=5), 0, "velloran's exit code after Ctrl+E")


if __name__ == "__main__":
    harness.run_test(main)
