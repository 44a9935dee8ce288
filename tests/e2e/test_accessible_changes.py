"""A screen reader hears of each change to the text with its offset and text: typed keys, and a tag
button that replaces the selection (the old text removed, the new text inserted), offsets in bytes."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402


def main():
    with harness.Session.from_command_line("accessible_changes") as s:
        pyatspi = harness.atspi()
        text_area = s.widgets.text_area()
        heard = []

        def listen(event):
            if event.source == text_area or harness.is_text_area(event.source):
                kind = event.type.split(":")[-1]
                heard.append((kind, event.detail1, event.any_data))

        pyatspi.Registry.registerEventListener(listen, "object:text-changed")
        try:
            harness.set_caret(text_area, 66)
            s.display.type("Hi")
            harness.wait_until(lambda: len(heard) >= 2, "two text-changed events for the typed keys")
            harness.expect_equal(heard[:2], [("insert", 66, "H"), ("insert", 67, "i")], "the events for typed keys")

            heard.clear()
            harness.select_text(text_area, 0, 6)
            harness.press(s.widgets.button("Bold"))
            harness.wait_until(lambda: len(heard) >= 2, "the events for the Bold button")
            harness.expect_equal(heard[:2], [("delete", 0, "<HTML>"), ("insert", 0, "<Strong><HTML></Strong>")],
                                 "the events for Bold over the selection")
            harness.expect_equal(harness.text(text_area)[:23], "<Strong><HTML></Strong>", "the text after Bold")
        finally:
            pyatspi.Registry.deregisterEventListener(listen, "object:text-changed")




if __name__ == "__main__":
    harness.run_test(main)
