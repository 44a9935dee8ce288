"""A screen reader is told where the keyboard focus is: on the toolbar button F6 reaches and back in the
text area on Escape, in the text area after a tag command that never moved the focus, in the text area of
a window that opens, and in the text area again when a question closes."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402


def main():
    with harness.Session.from_command_line("accessible_focus") as s:
        pyatspi = harness.atspi()
        text_area = s.widgets.text_area()
        harness.wait_until(lambda: text_area.getState().contains(pyatspi.STATE_FOCUSED), "the text area's focus")
        focused = []

        def listen(event):
            if event.detail1:
                focused.append((event.source.getRoleName(), event.source.name))

        def told(what, wanted):
            harness.wait_until(lambda: wanted in focused, f"the focus on {wanted} to be told after {what}; "
                               f"told so far: {focused}")
            focused.clear()

        pyatspi.Registry.registerEventListener(listen, "object:state-changed:focused")
        try:
            s.display.key("F6")
            told("F6", ("push button", "Open"))
            s.display.key("Escape")
            told("Escape", ("text", "Untitled document"))

            # Pressed as a screen reader presses it, the button takes no focus: the text area still says
            # where the focus is.
            harness.press(s.widgets.button("H1"))
            told("H1", ("text", "Untitled document"))

            page = os.path.join(s.home, "page.htm")
            harness.write_bytes(page, b"<P>Hello</P>\r\n")
            s.dialogs.open_file(page)
            told("opening a file", ("text", page.upper()))

            s.display.key("ctrl+e")
            window = s.dialogs.window("Velloran")
            s.display.key("Escape", window=window)
            harness.wait_until(lambda: any(role == "text" for role, _ in focused),
                               f"the focus back in a text area after the question; told so far: {focused}")
        finally:
            pyatspi.Registry.deregisterEventListener(listen, "object:state-changed:focused")


if __name__ == "__main__":
    harness.run_test(main)
