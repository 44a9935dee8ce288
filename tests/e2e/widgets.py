"""The program's widgets as the tests find them through AT-SPI: buttons, menus, the documents' text areas
and the frame's title."""

from accessible import atspi, find_all, is_text_area, safe, visible_items
from waits import DEFAULT_TIMEOUT, HarnessError, wait_until


class Widgets:
    """Look-ups in the copy of the program the session drives; menus are opened with real keys."""

    def __init__(self, program, display):
        self._program = program
        self._display = display

    def find(self, predicate, what, root=None, timeout=DEFAULT_TIMEOUT):
        """Waits for a descendant of the program's application (or of root) that predicate accepts."""
        pyatspi = atspi()

        def search():
            return pyatspi.findDescendant(root or self._program.application(), safe(predicate))
        return wait_until(search, what, timeout)

    def button(self, name, root=None, timeout=DEFAULT_TIMEOUT):
        """A push button (a toolbar button's accessible name is its caption: "Open", "H1", …).

        The toolbar and a message box both have a "Save": pass the message box as root to mean its own."""
        pyatspi = atspi()
        roles = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON)
        return self.find(lambda a: a.getRole() in roles and a.name == name, f"a button named {name!r}",
                         root=root, timeout=timeout)

    def text_area(self, name=None, timeout=DEFAULT_TIMEOUT):
        """The document's text area: the editable text with the text area's description (its accessible name
        is the document's caption, "Untitled document" for the start-up one), and that name if one is given."""
        return self.find(lambda a: is_text_area(a, name), "a document's text area"
                         + (f" named {name!r}" if name else ""), timeout=timeout)

    def text_areas(self, name=None):
        """Every document's text area, in the order of the document windows."""
        return find_all(self._program.application(), lambda a: is_text_area(a, name))

    def active_text_area(self, name=None, timeout=DEFAULT_TIMEOUT):
        """The text area of the active document window: the one with the keyboard focus."""
        pyatspi = atspi()

        def focused():
            found = [a for a in self.text_areas(name) if a.getState().contains(pyatspi.STATE_FOCUSED)]
            return found[0] if len(found) == 1 else None
        return wait_until(focused, "one focused document text area" + (f" named {name!r}" if name else ""), timeout)

    def frame_title(self):
        """The frame's title as the program holds it (its accessible name)."""
        pyatspi = atspi()
        app = self._program.application()
        for index in range(app.childCount):
            child = app.getChildAtIndex(index)
            if child is not None and child.getRole() == pyatspi.ROLE_FRAME:
                return child.name
        raise HarnessError("the program has no frame on the accessibility desktop")

    def menu_item(self, name, root=None, timeout=DEFAULT_TIMEOUT):
        """A menu item by its caption as shown (an access key's "&" is not part of it)."""
        pyatspi = atspi()
        return self.find(lambda a: a.getRole() == pyatspi.ROLE_MENU_ITEM and a.name == name,
                         f"a menu item named {name!r}", root=root, timeout=timeout)

    def open_menu(self, name, keys):
        """Opens a menu of the menu bar with real keys ("alt+f") and returns its popup menu once it shows."""
        pyatspi = atspi()
        bar = self.find(lambda a: a.getRole() == pyatspi.ROLE_MENU_BAR, "the menu bar")
        title = self.menu_item(name, root=bar)
        self._display.key(keys)
        popup = self.find(lambda a: a.getRole() == pyatspi.ROLE_POPUP_MENU, f"the {name} menu's items", root=title)
        wait_until(lambda: popup.getState().contains(pyatspi.STATE_SHOWING), f"the {name} menu to open")
        return popup

    # --- the frame's own menu (no document open) ---

    def close_documents(self):
        """Closes every document window with Ctrl+F4 (each unchanged, so nothing asks) and waits until
        the frame's own menus are on the bar."""
        pyatspi = atspi()
        for _ in range(len(self.text_areas())):
            count = len(self.text_areas())
            self._display.key("ctrl+F4")
            wait_until(lambda: len(self.text_areas()) < count, "a document window to close")
        bar = self.find(lambda a: a.getRole() == pyatspi.ROLE_MENU_BAR, "the menu bar")
        self.menu_item("Options", root=bar)

    def frame_file_menu(self):
        """Opens the frame's own File menu (no document open) and returns it."""
        return self.open_menu("File", "alt+f")

    def recent_menu_items(self):
        """The recent files the frame's File menu shows (the items after its separator); the menu is
        closed again."""
        menu = self.frame_file_menu()
        shown = visible_items(menu)
        self._display.key("Escape")
        wait_until(lambda: not menu.getState().contains(atspi().STATE_SHOWING), "the File menu to close")
        return shown[shown.index("-") + 1:] if "-" in shown else []
