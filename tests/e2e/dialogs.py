"""The program's dialogs and message boxes as a person drives them: found by title, typed into with real
keys, answered, and waited for to close."""

import re

from accessible import atspi, describe, press, text
from waits import DEFAULT_TIMEOUT, expect_equal, wait_until


class Dialogs:
    def __init__(self, program, widgets, display):
        self._program = program
        self._widgets = widgets
        self._display = display

    def showing_message_box(self, title="Velloran"):
        """The message box (an alert or dialog window of the program) titled title that shows now, or None."""
        pyatspi = atspi()
        app = self._program.application()
        for index in range(app.childCount):
            child = app.getChildAtIndex(index)
            try:
                if (child is not None and child.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)
                        and child.name == title and child.getState().contains(pyatspi.STATE_SHOWING)):
                    return child
            except Exception:
                continue
        return None

    def message_box(self, title="Velloran", timeout=DEFAULT_TIMEOUT):
        """Waits for a message box titled title to show and returns it."""
        return wait_until(lambda: self.showing_message_box(title), f"a message box titled {title!r}", timeout)

    def wait_for(self, title, timeout=DEFAULT_TIMEOUT):
        """A dialog of the program that is showing ("Open", "Print", a message box), by its title."""
        return self.message_box(title, timeout)

    def window(self, title, timeout=DEFAULT_TIMEOUT):
        """The X window of a dialog of the program, for real key presses into it."""
        return self._program.wait_for_window(f"^{re.escape(title)}", timeout)

    def wait_to_close(self, dialog, timeout=DEFAULT_TIMEOUT):
        pyatspi = atspi()

        def gone():
            try:
                return not dialog.getState().contains(pyatspi.STATE_SHOWING)
            except Exception:
                return True
        wait_until(gone, f"the dialog {describe(dialog)} to close", timeout)

    def file_name_box(self, dialog):
        """The name box of Qt's file dialog (an editable text labelled "File name:")."""
        pyatspi = atspi()
        return self._widgets.find(lambda a: a.getRole() == pyatspi.ROLE_TEXT and a.name == "File name:",
                                  "the file dialog's name box", root=dialog)

    def choose_file(self, title, path, picture=None):
        """Types a full path into the name box of the file dialog with that title (replacing what it shows)
        and accepts it with Return, as a person would; returns what the box showed first."""
        pyatspi = atspi()
        dialog = self.wait_for(title)
        box = self.file_name_box(dialog)
        wait_until(lambda: box.getState().contains(pyatspi.STATE_FOCUSED), "the name box to have the focus")
        shown = text(box)
        window = self.window(title)
        self._display.key("ctrl+a", window=window)
        self._display.type(path, window=window)
        wait_until(lambda: text(box) == path, f"the name box to show {path!r}")
        if picture:
            self._display.screenshot(picture)
        self._display.key("Return", window=window)
        self.wait_to_close(dialog)
        return shown

    def open_file(self, path, picture=None):
        """Ctrl+O and the path typed into the Open dialog; returns what its name box showed first."""
        self._display.key("ctrl+o")
        return self.choose_file("Open", path, picture)

    def exit_discarding(self, timeout=DEFAULT_TIMEOUT):
        """Ctrl+E with changed text: answers the question with Discard and checks that the program
        ends with 0."""
        self._display.key("ctrl+e")
        press(self._widgets.button("Discard", root=self.message_box("Velloran")))
        expect_equal(self._program.wait_for_exit(timeout), 0, "velloran's exit code after Ctrl+E and Discard")
