"""Every press and release on a file button acts once, also when the pointer jumps onto the button and
presses at once (a tap, a pen, a quick hand): the pointer rests on a button until its tooltip shows,
then jumps into the part of the Open, Save, Print or Exit button that the tooltip covers and clicks with
no motion between; each button so, 50 times, opens its dialog (Exit: the unsaved-changes question). Then,
20 times, Bold and Clear are clicked as the pointer jumps onto them, Ctrl+F4 asks about the changes, and
the question's Cancel is clicked as soon as it shows: each click acts once."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402

QUEUE = "TapsPDF"
PRESSES = 50
QUESTION_ROUNDS = 20
# The button pressed, the one whose tooltip covers part of it (Print has none), and what the press shows.
TARGETS = [("Open", "Open", "Open"), ("Save", "Clear", "Save As"), ("Exit", "Save", "Velloran"),
           ("Print", "Exit", "Print")]


def shown_tooltip(s):
    """(x, y, width, height) of the program's tooltip window while one shows, else None."""
    for window in s.display.run(["xdotool", "search", "--onlyvisible", "--pid", str(s.program.child.pid), "."],
                                check=False).stdout.split():
        if "_NET_WM_WINDOW_TYPE_TOOLTIP" in s.display.run(["xprop", "-id", window, "_NET_WM_WINDOW_TYPE"],
                                                          check=False).stdout:
            return s.display.window_geometry(window)
    return None


def covered_point(tip, button):
    """The middle of the part of the button that the tooltip covers."""
    left, top = max(tip[0], button[0]), max(tip[1], button[1])
    right = min(tip[0] + tip[2], button[0] + button[2])
    bottom = min(tip[1] + tip[3], button[1] + button[3])
    if right - left < 2 or bottom - top < 2:
        raise harness.HarnessError(f"the tooltip {tip} covers no part of the button {button}")
    return (left + right) // 2, (top + bottom) // 2


def tap(s, target, rested, shows):
    button, neighbour = harness.extents(s.widgets.button(target)), harness.extents(s.widgets.button(rested))
    # The upper corner of the rested button nearest the target: its tooltip shows below and to the right.
    rest_x = neighbour[0] + 4 if rested == target else neighbour[0] + neighbour[2] - 4
    s.display.xdotool("mousemove", "--sync", str(rest_x), str(neighbour[1] + 4))
    tip = harness.wait_until(lambda: shown_tooltip(s), f"the tooltip of {rested}")
    x, y = covered_point(tip, button)
    s.display.xdotool("mousemove", "--sync", str(x), str(y), "click", "1")
    dialog = s.dialogs.wait_for(shows, timeout=5)
    s.display.key("Escape", window=s.dialogs.window(shows))
    s.dialogs.wait_to_close(dialog)


def jump_and_click(s, accessible):
    """The pointer jumps to the middle of a widget and clicks there at once."""
    x, y, width, height = harness.extents(accessible)
    s.display.xdotool("mousemove", str(x + width // 2), str(y + height // 2), "click", "1")


def toolbar_then_question(s, area):
    jump_and_click(s, s.widgets.button("Bold"))
    harness.wait_for_text(area, lambda t: t.count("<Strong></Strong>") == 1, "the Bold click's tags", timeout=5)
    jump_and_click(s, s.widgets.button("Clear"))
    harness.wait_for_text(area, lambda t: t == "", "the Clear click to empty the text", timeout=5)
    s.display.key("ctrl+F4")
    question = s.dialogs.message_box("Velloran", timeout=5)
    jump_and_click(s, s.widgets.button("Cancel", root=question))
    s.dialogs.wait_to_close(question, timeout=5)
    harness.wait_for_text(area, lambda t: t == "", "the document kept after Cancel", timeout=5)


def main():
    session = harness.Session.from_command_line("taps")
    with harness.PrivateCups(os.path.join(session.artifacts, "taps-cups-logs"), queues=[QUEUE]) as cups:
        session.extra_env["CUPS_SERVER"] = cups.socket
        with session as s:
            area = s.widgets.text_area()
            before = harness.text(area)
            # Changed text, so that Exit asks and the program stays.
            s.display.type("x")
            harness.wait_for_text(area, lambda t: len(t) == len(before) + 1, "the typed key")
            for target, rested, shows in TARGETS:
                for press in range(PRESSES):
                    try:
                        tap(s, target, rested, shows)
                    except harness.HarnessError as error:
                        raise AssertionError(f"press {press + 1} on {target} after resting on {rested}: "
                                             f"{error}") from None
            for round in range(QUESTION_ROUNDS):
                try:
                    toolbar_then_question(s, area)
                except harness.HarnessError as error:
                    raise AssertionError(f"round {round + 1} of Bold, Clear and the question's Cancel: {error}") from None


if __name__ == "__main__":
    harness.run_test(main)
