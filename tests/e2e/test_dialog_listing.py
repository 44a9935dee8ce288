"""The Open dialog lists a folder as a person sees it: folders first, then the pages in natural order,
letter case aside, other files left out. A double click with the real mouse enters a folder, and one on a
page opens it in a new document window."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402

PAGE = b"<HTML>\r\n<Body>inner</Body>\r\n</HTML>"


def listed_names(dialog):
    """The names in the listing's first column, top to bottom, as AT-SPI gives them."""
    pyatspi = harness.atspi()
    tables = harness.find_all(dialog, lambda a: a.getRole() in (pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE))
    if not tables:
        return None
    table = tables[0].queryTable()
    return [table.getAccessibleAt(row, 0).name for row in range(table.nRows)]


def double_click(s, dialog, name):
    """Double-clicks the listing's entry of that name with the real pointer."""
    pyatspi = harness.atspi()
    cell = s.widgets.find(lambda a: a.getRole() in (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM)
                          and a.name == name, f"the listing's entry {name!r}", root=dialog)
    x, y, width, height = harness.extents(cell)
    s.display.xdotool("mousemove", "--sync", str(x + width // 2), str(y + height // 2), "click", "--repeat", "2",
                      "--delay", "60", "1")


def look_in(s, dialog):
    pyatspi = harness.atspi()
    return s.widgets.find(lambda a: a.getRole() == pyatspi.ROLE_COMBO_BOX, "the dialog's folder box", root=dialog).name


def main():
    with harness.FilesFolder("velloran-e2e-listing-") as files, \
            harness.Session.from_command_line("dialog_listing") as s:
        drafts = os.path.join(files.path, "Drafts")
        os.mkdir(drafts)
        os.mkdir(os.path.join(files.path, "assets"))
        for name in ("Page-10.htm", "page-9.htm", "notes.txt", ".hidden.htm"):
            harness.write_bytes(os.path.join(files.path, name), b"<P>")
        inner = os.path.join(drafts, "inner.htm")
        harness.write_bytes(inner, PAGE)

        # The folder's path typed and Return: the dialog goes there and stays open.
        s.display.key("ctrl+o")
        dialog = s.dialogs.wait_for("Open")
        box = s.dialogs.file_name_box(dialog)
        pyatspi = harness.atspi()
        harness.wait_until(lambda: box.getState().contains(pyatspi.STATE_FOCUSED), "the name box to have the focus")
        window = s.dialogs.window("Open")
        s.display.type(files.path, window=window)
        s.display.key("Return", window=window)
        harness.wait_for_equal(lambda: look_in(s, dialog), files.path, "the dialog's folder after Return")
        harness.wait_for_equal(lambda: listed_names(dialog), ["assets", "Drafts", "page-9.htm", "Page-10.htm"],
                               "the listing of the folder")
        s.display.screenshot("dialog_listing-folder.png")

        double_click(s, dialog, "Drafts")
        harness.wait_for_equal(lambda: look_in(s, dialog), drafts, "the dialog's folder after a double click")
        harness.wait_for_equal(lambda: listed_names(dialog), ["inner.htm"], "the listing of Drafts")

        double_click(s, dialog, "inner.htm")
        s.dialogs.wait_to_close(dialog)
        harness.wait_for_equal(s.widgets.frame_title, f"Corvane Velloran - [{inner.upper()}]",
                               "the frame's title once the page is open")
        harness.wait_for_text(s.widgets.active_text_area(), lambda t: t == PAGE.decode(),
                              "the page's text in its window")


if __name__ == "__main__":
    harness.run_test(main)
