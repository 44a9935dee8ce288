"""Printing where printing cannot simply happen: a CUPS without any queue, a CUPS_SERVER where nothing
listens, and a queue that is stopped. Ctrl+P and the choice a user would make in the print dialog: the
program shows no message, does not hang, and goes on taking keys; Ctrl+E ends it with code 0."""

import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402

KIND = "Printing"
STOPPED_QUEUE = "VelloranStopped"
# The start-up document's lines that print as text (the others hold only spaces).
SKELETON_LINES = ["<HTML>", "<Head>", "<Title>Your_Title_Here</Title>", "</Head>", "<Body>", "</Body>", "</HTML>"]
TYPED = "ok"


def printed_lines(pdf):
    layout = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True, timeout=30,
                            check=True).stdout
    return [line.strip() for line in layout.splitlines() if line.strip()]


def dead_socket(folder):
    """A UNIX socket file that nothing listens on: connecting to it is refused."""
    path = os.path.join(folder, "nothing-listens.sock")
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.close()
    return path


def print_dialog_choice(s):
    """Ctrl+P; returns the print dialog, the printer it chose, all it offers and its output file if any."""
    pyatspi = harness.atspi()
    s.display.key("ctrl+p")
    dialog = s.dialogs.wait_for("Print")
    printer = s.widgets.find(lambda a: a.getRole() == pyatspi.ROLE_COMBO_BOX, "the print dialog's printer", root=dialog)
    offered = [item.name for item in pyatspi.findAllDescendants(
        printer, lambda a: a.getRole() == pyatspi.ROLE_LIST_ITEM)]
    boxes = pyatspi.findAllDescendants(dialog, lambda a: a.getRole() == pyatspi.ROLE_TEXT
                                       and a.name == "Output file:")
    output = harness.text(boxes[0]) if boxes and boxes[0].getState().contains(pyatspi.STATE_SHOWING) else None
    return dialog, printer.name, offered, output


def press_print(s, dialog):
    harness.press(s.widgets.button("Print", root=dialog))
    s.dialogs.wait_to_close(dialog)


def goes_on_working(s, area, what):
    """Typed keys arrive in the document: nothing modal (a message) is in the way and nothing hangs."""
    before = harness.text(area)
    caret = harness.caret(area)
    s.display.type(TYPED)
    harness.wait_for_text(area, lambda t: t == before[:caret] + TYPED + before[caret:], f"typed keys after {what}")
    app = s.program.application()
    pyatspi = harness.atspi()
    shown = [child.name for child in (app.getChildAtIndex(i) for i in range(app.childCount))
             if child is not None and child.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)
             and child.getState().contains(pyatspi.STATE_SHOWING)]
    harness.expect_equal(shown, [], f"message boxes or dialogs showing after {what}")


def end_with_ctrl_e(s):
    # The typed keys changed the document: Ctrl+E asks, Discard ends the program.
    s.dialogs.exit_discarding()


def without_printer(s, case, cups_server, picture):
    """No queue at all: the dialog's only choice is a PDF file, which is what a user can take."""
    s.program.start(env={"CUPS_SERVER": cups_server})
    area = s.widgets.text_area()
    dialog, printer, offered, output = print_dialog_choice(s)
    s.display.screenshot(picture)
    harness.expect_equal(offered, [printer], "the printers the dialog offers without any queue")
    if output is None:
        raise AssertionError(f"the print dialog offers {printer!r} without an output file")
    press_print(s, dialog)
    goes_on_working(s, area, f"printing with {case}")
    harness.wait_until(lambda: os.path.isfile(output) and os.path.getsize(output) > 0, f"the PDF file {output}")
    harness.expect_equal(printed_lines(output), SKELETON_LINES, f"the text of the PDF file {output}")
    end_with_ctrl_e(s)
    shown_output = output.replace(s.home, "~")
    os.remove(output)
    harness.fault_case(KIND, case, f'the dialog offers only "{printer}" (file {shown_output}); Print writes the '
                       f"document there; no message, typing goes on, Ctrl+E ends with 0")


def stopped_queue(s, cups):
    """A queue that takes jobs but does not print them: the job waits in CUPS, the program is not held up."""
    cups.add_queue(STOPPED_QUEUE)
    cups.lp("cupsdisable", STOPPED_QUEUE)
    s.program.start(env={"CUPS_SERVER": cups.socket})
    area = s.widgets.text_area()
    dialog, printer, _, _ = print_dialog_choice(s)
    harness.expect_equal(printer, STOPPED_QUEUE, "the printer the dialog chose")
    press_print(s, dialog)
    goes_on_working(s, area, "printing to a stopped queue")
    waiting = harness.wait_until(lambda: cups.jobs(STOPPED_QUEUE, "not-completed"), "the job to reach the queue")
    state = cups.lp("lpstat", "-p", STOPPED_QUEUE).stdout
    harness.expect_equal(bool(re.search(r"\bdisabled\b", state)), True, f"the queue's state: {state!r}")
    end_with_ctrl_e(s)

    cups.lp("cupsenable", STOPPED_QUEUE)
    harness.wait_until(lambda: not cups.jobs(STOPPED_QUEUE, "not-completed"), "the job to print once the queue "
                       "is started", timeout=60)
    harness.expect_equal(printed_lines(cups.output(STOPPED_QUEUE)), SKELETON_LINES, "the text the job printed")
    harness.fault_case(KIND, "a stopped queue (cupsdisable) as the default printer",
                       f"Print hands the job over: {len(waiting)} job held in the queue (lpstat), printed whole "
                       "once the queue is started after the program ended; no message, typing goes on, "
                       "Ctrl+E ends with 0")


def main():
    session = harness.Session.from_command_line("faults_printing", start_program=False)
    folder = tempfile.mkdtemp(prefix="velloran-e2e-files-")
    try:
        with harness.PrivateCups(os.path.join(session.artifacts, "faults_printing-cups-logs")) as cups:
            with session as s:
                without_printer(s, "no printer: a CUPS without queues", cups.socket,
                                "faults_printing-no-queue-dialog.png")
                without_printer(s, "no printer: CUPS_SERVER is a socket where nothing listens", dead_socket(folder),
                                "faults_printing-no-cups-dialog.png")
                stopped_queue(s, cups)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    harness.run_test(main)
