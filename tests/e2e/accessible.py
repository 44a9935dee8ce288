"""The program's widgets as a screen reader sees them, through AT-SPI (pyatspi): finding, pressing, reading
and selecting text. Importing pyatspi binds this process to the accessibility bus it finds then, so it is
imported on first use, inside a session."""

import time

from waits import DEFAULT_TIMEOUT, POLL_INTERVAL, HarnessError, between_polls, wait_until

_in_use = False


def in_use():
    """Whether this process is bound to an accessibility bus already."""
    return _in_use


def pump_events():
    # libatspi updates its caches from D-Bus signals, which are only dispatched by the GLib main context.
    if not _in_use:
        return
    from gi.repository import GLib
    context = GLib.MainContext.default()
    for _ in range(100):
        if not context.iteration(False):
            break


def atspi():
    """The pyatspi module, for roles and states (importing it binds this process to the session's bus)."""
    global _in_use
    import pyatspi
    if not _in_use:
        _in_use = True
        between_polls(pump_events)
    return pyatspi


TEXT_AREA_DESCRIPTION = "HTML source; F6 goes to the toolbar and back"


def is_text_area(accessible, name=None):
    """Whether a widget is a document's text area (named name, when one is given)."""
    pyatspi = atspi()
    return (accessible.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_EDITBAR)
            and accessible.description == TEXT_AREA_DESCRIPTION and (name is None or accessible.name == name))


def safe(predicate):
    # A widget can vanish while the tree is walked; that node simply does not match.
    def wrapped(accessible):
        try:
            return accessible is not None and predicate(accessible)
        except Exception:
            return False
    return wrapped


def find_all(root, predicate, attempts=5):
    """Every descendant of root that predicate accepts. pyatspi's walk trips over a child that vanishes
    under it (a dialog closing), so the walk is made again."""
    pyatspi = atspi()
    for attempt in range(attempts):
        try:
            return pyatspi.findAllDescendants(root, safe(predicate))
        except TypeError:
            if attempt == attempts - 1:
                raise
            time.sleep(POLL_INTERVAL)


def describe(accessible):
    try:
        return f"{accessible.getRoleName()} {accessible.name!r}"
    except Exception:
        return "a widget"


def press(accessible, action_names=("press", "click", "activate")):
    """Does a widget's press action through AT-SPI (the button is pressed as by a screen reader)."""
    action = accessible.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    if not names:
        raise HarnessError(f"{describe(accessible)} has no action")
    index = next((names.index(n) for n in action_names if n in names), 0)
    if not action.doAction(index):
        raise HarnessError(f"{describe(accessible)} refused its action {names[index]!r}")


def text(accessible):
    """The whole text of an editable text, as the program offers it (one character a byte)."""
    return accessible.queryText().getText(0, -1)


def text_bytes(accessible):
    """The whole text of an editable text as bytes (one character a byte), NUL bytes included.

    A D-Bus string cannot hold NUL, so a piece that comes back short is read again one character at a
    time; a character that comes back empty is a NUL if its code on the bus (an integer) is 0."""
    text_interface = accessible.queryText()
    count = text_interface.characterCount

    def character(offset):
        one = text_interface.getText(offset, offset + 1)
        if len(one) == 1:
            return one
        # Qt's bridge sends only the first UTF-8 byte of a character as its code: trusted only for NUL.
        if text_interface.getCharacterAtOffset(offset) == 0:
            return "\0"
        raise HarnessError(f"{describe(accessible)} gives no character at offset {offset}")
    pieces = []
    for start in range(0, count, 1024):
        end = min(start + 1024, count)
        piece = text_interface.getText(start, end)
        if len(piece) != end - start:
            piece = "".join(character(i) for i in range(start, end))
        pieces.append(piece.encode("latin-1"))
    return b"".join(pieces)


def visible_items(menu):
    """The names of a menu's items and separators ("-") that are shown, in order."""
    pyatspi = atspi()
    names = []
    for index in range(menu.childCount):
        item = menu.getChildAtIndex(index)
        if item is None or not item.getState().contains(pyatspi.STATE_VISIBLE):
            continue
        if item.getRole() == pyatspi.ROLE_SEPARATOR:
            names.append("-")
        elif item.getRole() == pyatspi.ROLE_MENU_ITEM:
            names.append(item.name)
    return names


def caret(accessible):
    return accessible.queryText().caretOffset


def set_caret(accessible, offset):
    if not accessible.queryText().setCaretOffset(offset):
        raise HarnessError(f"{describe(accessible)} refused the caret at {offset}")


def select_text(accessible, start, end):
    """Selects [start, end) of an editable text; the caret goes to end."""
    text_interface = accessible.queryText()
    if text_interface.getNSelections() > 0:
        done = text_interface.setSelection(0, start, end)
    else:
        done = text_interface.addSelection(start, end)
    if not done:
        raise HarnessError(f"{describe(accessible)} refused the selection {start}..{end}")


def selection(accessible):
    """(start, end) of the selection, or None when nothing is selected."""
    text_interface = accessible.queryText()
    if text_interface.getNSelections() == 0:
        return None
    return tuple(text_interface.getSelection(0))


def labels(accessible):
    """The texts of the labels inside a widget (a message box's message), in tree order."""
    pyatspi = atspi()
    found = pyatspi.findAllDescendants(accessible, safe(lambda a: a.getRole() == pyatspi.ROLE_LABEL))
    return [a.name for a in found if a.name]


def extents(accessible):
    """(x, y, width, height) of a widget on the screen."""
    pyatspi = atspi()
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def wait_for_text(accessible, predicate, what, timeout=DEFAULT_TIMEOUT):
    """Waits until the text area's text satisfies predicate; the failure message shows the last text."""
    last = [None]

    def check():
        last[0] = text(accessible)
        return predicate(last[0])
    try:
        wait_until(check, what, timeout)
    except HarnessError as error:
        raise HarnessError(f"{error}; the text is {last[0]!r}") from None
    return last[0]

