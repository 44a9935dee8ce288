"""The Open dialog's name box offers the pages that start as typed, in a popup below it: Down and Return
take the offered name into the box, and Return again opens that page, with real keys under a real X server.
On the way Ctrl+H shows and hides the hidden entries, and the New Folder question comes up whole."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402

PAGE = b"<HTML>\r\n<Body>contact</Body>\r\n</HTML>"


def program_windows(s):
    """The X windows of the program that are mapped now."""
    found = s.display.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(s.program.child.pid), ""],
                          check=False).stdout.split()
    return set(found)


def listed_names(dialog):
    """The names in the listing's first column, top to bottom, as AT-SPI gives them."""
    pyatspi = harness.atspi()
    tables = harness.find_all(dialog, lambda a: a.getRole() in (pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE))
    if not tables:
        return None
    table = tables[0].queryTable()
    return [table.getAccessibleAt(row, 0).name for row in range(table.nRows)]


def main():
    with harness.FilesFolder("velloran-e2e-completion-") as files, \
            harness.Session.from_command_line("dialog_completion") as s:
        os.mkdir(os.path.join(files.path, "site"))
        os.mkdir(os.path.join(files.path, ".drafts"))
        contact = os.path.join(files.path, "contact.htm")
        harness.write_bytes(contact, PAGE)
        for name in ("Contents.htm", "notes.txt", "page.htm"):
            harness.write_bytes(os.path.join(files.path, name), b"<P>")

        s.display.key("ctrl+o")
        dialog = s.dialogs.wait_for("Open")
        box = s.dialogs.file_name_box(dialog)
        pyatspi = harness.atspi()
        harness.wait_until(lambda: box.getState().contains(pyatspi.STATE_FOCUSED), "the name box to have the focus")
        window = s.dialogs.window("Open")
        s.display.type(files.path + "/", window=window)
        s.display.key("Return", window=window)
        harness.wait_until(lambda: harness.text(box) == "", "the dialog to enter the folder")
        shown = ["site", "contact.htm", "Contents.htm", "page.htm"]
        harness.wait_for_equal(lambda: listed_names(dialog), shown, "the listing of the folder")

        s.display.key("ctrl+h", window=window)
        harness.wait_for_equal(lambda: listed_names(dialog), [".drafts"] + shown, "the listing with hidden entries")
        s.display.screenshot("dialog_completion-hidden.png")
        s.display.key("ctrl+h", window=window)
        harness.wait_for_equal(lambda: listed_names(dialog), shown, "the listing without them again")

        # The question for a new folder's name, as the window manager frames it; Escape leaves it.
        s.display.click(s.widgets.button("Create New Folder", root=dialog))
        question = s.dialogs.window("Create New Folder")
        s.display.screenshot("dialog_completion-new-folder.png")
        s.display.key("Escape", window=question)
        harness.wait_until(lambda: s.display.active_window() == window, "the Open dialog to be active again")

        # A beginning typed: a popup below the name box offers the pages that start so (it is a window of
        # its own, which AT-SPI does not list; the names it offers are the gui tests' to check).
        before = program_windows(s)
        s.display.type("con", window=window)
        harness.wait_until(lambda: program_windows(s) - before, "the popup of names offered for 'con'")
        s.display.screenshot("dialog_completion-popup.png")
        s.display.key("Down", "Return", window=window)
        harness.wait_for_equal(lambda: harness.text(box), "contact.htm", "the name box once the offer is taken")
        s.display.key("Return", window=window)
        s.dialogs.wait_to_close(dialog)
        harness.wait_for_equal(s.widgets.frame_title, f"Corvane Velloran - [{contact.upper()}]",
                               "the frame's title once the page is open")
        harness.wait_for_text(s.widgets.active_text_area(), lambda t: t == PAGE.decode(), "the page's text in its window")


if __name__ == "__main__":
    harness.run_test(main)
