"""Printing through a real CUPS queue of the test's own: the print dialog offers no page numbers (and the
selection, chosen, when there is one), cancelling prints nothing, and the printed PDF holds an empty line
and then the document's lines in order, over two pages."""

import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402

QUEUE = "VelloranPDF"
# Enough lines for a second page, whose first line shows where a page's text starts; Latin-1 letters too.
LINES = [f"Line {n:02d} of the printed page, <P>Grüße &amp; café</P>" for n in range(1, 91)]
DOCUMENT = b"".join(line.encode("latin-1") + b"\r\n" for line in LINES)
PAGE_RANGE_CHOICES = ("Print all", "Pages from", "Pages", "Current Page", "Selection")


def page_range_choices(s, dialog):
    """(the shown choices, the checked ones) of the print dialog's range, with its options shown."""
    pyatspi = harness.atspi()
    harness.press(s.widgets.button("Options >>", root=dialog))
    panel = s.widgets.find(lambda a: a.getRole() == pyatspi.ROLE_PANEL and a.name == "Print range", "the print range",
                           root=dialog)
    harness.wait_until(lambda: panel.getState().contains(pyatspi.STATE_SHOWING), "the print range to show")
    radios = [panel.getChildAtIndex(i) for i in range(panel.childCount)]
    radios = [r for r in radios if r is not None and r.getRole() == pyatspi.ROLE_RADIO_BUTTON]
    harness.expect_equal(sorted(r.name for r in radios), sorted(PAGE_RANGE_CHOICES), "the print range's choices")
    shown = [r for r in radios if r.getState().contains(pyatspi.STATE_SHOWING)]
    return [r.name for r in shown], [r.name for r in shown if r.getState().contains(pyatspi.STATE_CHECKED)]


def open_print_dialog(s):
    s.display.key("ctrl+p")
    dialog = s.dialogs.wait_for("Print")
    pyatspi = harness.atspi()
    printer = s.widgets.find(lambda a: a.getRole() == pyatspi.ROLE_COMBO_BOX, "the printer's name", root=dialog)
    harness.expect_equal(printer.name, QUEUE, "the printer chosen in the print dialog")
    return dialog


def line_tops(pdf):
    """For each page, the tops of its text lines (in points from the page's top), from pdftotext's word boxes."""
    boxes = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True, timeout=30,
                           check=True).stdout
    return [sorted({round(float(y), 2) for y in re.findall(r'<word [^>]*yMin="([0-9.]+)"', page)})
            for page in boxes.split("<page ")[1:]]


def check_printout(pdf):
    layout = subprocess.run(["pdftotext", "-enc", "UTF-8", "-layout", pdf, "-"], capture_output=True,
                            encoding="utf-8", timeout=30, check=True).stdout
    pages = [page.splitlines() for page in layout.split("\f") if page.strip()]
    if len(pages) != 2:
        raise AssertionError(f"the printout has {len(pages)} pages, expected 2:\n{layout}")
    harness.expect_equal([line.rstrip() for page in pages for line in page], LINES, "the printed lines in order")

    # pdftotext drops the space above a page's first text line: the word boxes show it. The second page
    # starts its text at the top of the page's text area; the first starts one line lower, under the empty line.
    first, second = line_tops(pdf)
    pitch = first[1] - first[0]
    if pitch <= 0 or abs((first[0] - second[0]) - pitch) > 0.25:
        raise AssertionError(f"the first page's text starts {first[0] - second[0]:.2f} pt below the second's, "
                             f"expected one line ({pitch:.2f} pt): the empty first line is missing or doubled")


def print_document(s, cups, path):
    s.widgets.text_area()
    s.dialogs.open_file(path)
    area = s.widgets.active_text_area()
    harness.wait_for_equal(lambda: harness.text_bytes(area), DOCUMENT, "the document to print to open")

    # A selection: the range offers it, chosen, beside "Print all"; Cancel prints nothing.
    harness.select_text(area, 0, len(LINES[0]))
    dialog = open_print_dialog(s)
    harness.expect_equal(page_range_choices(s, dialog), (["Print all", "Selection"], ["Selection"]),
                         "the print range with a selection (shown, chosen)")
    s.display.screenshot("print-dialog-selection.png")
    harness.press(s.widgets.button("Cancel", root=dialog))
    s.dialogs.wait_to_close(dialog)

    # No selection: no page numbers and no selection to choose.
    harness.set_caret(area, 0)
    harness.expect_equal(harness.selection(area), None, "the selection before the print")
    dialog = open_print_dialog(s)
    harness.expect_equal(page_range_choices(s, dialog), (["Print all"], ["Print all"]),
                         "the print range without a selection (shown, chosen)")
    s.display.screenshot("print-dialog.png")
    harness.press(s.widgets.button("Print", root=dialog))
    s.dialogs.wait_to_close(dialog)

    # The file:// device writes the PDF as the job ends.
    harness.wait_until(lambda: cups.jobs(QUEUE, "completed") and not cups.jobs(QUEUE, "not-completed"),
                       "the print job to complete", timeout=60)
    harness.expect_equal(len(cups.jobs(QUEUE, "completed")), 1, "the jobs printed (the cancelled dialog printed none)")
    kept = os.path.join(s.artifacts, "print-out.pdf")
    shutil.copyfile(cups.output(QUEUE), kept)
    check_printout(kept)


def main():
    session = harness.Session.from_command_line("print")
    folder = tempfile.mkdtemp(prefix="velloran-e2e-files-")
    try:
        path = os.path.join(folder, "print me.htm")
        with open(path, "wb") as f:
            f.write(DOCUMENT)
        with harness.PrivateCups(os.path.join(session.artifacts, "print-cups-logs"), queues=[QUEUE]) as cups:
            session.extra_env["CUPS_SERVER"] = cups.socket
            with session as s:
                print_document(s, cups, path)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    harness.run_test(main)
