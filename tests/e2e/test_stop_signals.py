"""TERM, INT and HUP sent to the program (kill, a terminal's Ctrl+C or hang-up, a service manager): with nothing
changed it ends at once with 0; with changed text it asks as Exit does, Cancel keeps it running with its text,
and a second signal while the question is up ends it at once, dying of that signal, its changed text left in a
recovery copy that the next start offers; a signal while that offer is up ends the program with 0."""

import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402

QUESTION = "Do you want to save the changes to the untitled document?"
OFFER = "Velloran did not end properly. 1 document with unsaved changes can be recovered:\n\nUntitled document"


def send(s, number):
    s.program.child.process.send_signal(number)


def nothing_changed(s, number):
    s.program.start()
    s.widgets.text_area()
    send(s, number)
    harness.expect_equal(s.program.wait_for_exit(), 0, f"velloran's exit code after {number.name}")


def changed(s, number):
    s.program.start()
    area = s.widgets.text_area()
    s.display.type("x")
    text = harness.wait_for_text(area, lambda t: "x" in t, "the typed key")

    send(s, number)
    box = s.dialogs.message_box("Velloran")
    harness.expect_equal(harness.labels(box), [QUESTION], f"the question after {number.name}")
    s.display.screenshot(f"stop_signals-{number.name}.png")
    harness.press(s.widgets.button("Cancel", root=box))
    s.dialogs.wait_to_close(box)
    harness.expect_equal(s.program.child.running(), True, f"the program after {number.name} and Cancel")
    harness.expect_equal(harness.text(s.widgets.active_text_area()), text, "the text after Cancel")

    send(s, number)
    s.dialogs.message_box("Velloran")
    send(s, number)
    harness.expect_equal(s.program.wait_for_exit(), -number, f"velloran's exit after a second {number.name}")
    # Ended unasked, it left its copy, which the next start offers back.
    s.program.start()
    box = s.dialogs.message_box("Velloran")
    harness.expect_equal(harness.labels(box), [OFFER], f"the offer after a second {number.name}")
    send(s, number)
    harness.expect_equal(s.program.wait_for_exit(), 0, f"velloran's exit after {number.name} during the offer")
    s.program.start()
    harness.press(s.widgets.button("Discard", root=s.dialogs.message_box("Velloran")))
    s.display.key("ctrl+e")
    harness.expect_equal(s.program.wait_for_exit(), 0, "velloran's exit code after Discard and Ctrl+E")


CASES = [(nothing_changed, signal.SIGTERM), (changed, signal.SIGTERM), (nothing_changed, signal.SIGINT),
         (changed, signal.SIGINT), (nothing_changed, signal.SIGHUP)]


def main():
    with harness.Session.from_command_line("stop_signals", start_program=False) as s:
        for case, number in CASES:
            print(f"case: {case.__name__}, {number.name}", flush=True)
            case(s, number)


if __name__ == "__main__":
    harness.run_test(main)
