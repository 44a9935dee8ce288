"""Nothing typed is lost when the program is killed: each changed document has a private copy in
$XDG_STATE_HOME/velloran/recovery (here the session's ~/.local/state), and the next start offers it back,
byte for byte to the last keystroke, once the first document is on screen. Recover opens it changed, named as
it was, its file on disk untouched; Discard removes the copies; Later keeps them for the next start. A second
copy of the program running beside the first is offered nothing of the first's, and a normal end leaves no copy."""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402

EVERY_BYTE = bytes(range(256))
# How long after the last keystroke the program is killed, in seconds.
MOMENTS = (0, 0.5, 2.5)


def folder(s):
    return os.path.join(s.home, ".local", "state", "velloran", "recovery")


def copies(s):
    """The names of the copies in the recovery folder."""
    try:
        return sorted(name for name in os.listdir(folder(s)) if name.endswith(".copy"))
    except FileNotFoundError:
        return []


def offer(count, names):
    plural = "1 document with unsaved changes can" if count == 1 else f"{count} documents with unsaved changes can"
    return [f"Velloran did not end properly. {plural} be recovered:\n\n" + "\n".join(names)]


def type_into(s, area, typed):
    """Types with real keys; returns the text once it holds them."""
    before = harness.text_bytes(area)
    s.display.type(typed)
    harness.wait_until(lambda: len(harness.text_bytes(area)) == len(before) + len(typed), "the typed keys")
    return harness.text_bytes(area)


def killed_while_changed(s, typed, moment, path=None):
    """Starts the program, types (into the file at path, if given), waits moment seconds and kills it;
    returns the text the window held."""
    s.program.start()
    area = s.widgets.text_area()
    if path:
        s.dialogs.open_file(path)
        area = s.widgets.active_text_area()
        harness.wait_until(lambda: harness.text_bytes(area) == harness.read_bytes(path), "the opened file")
    text = type_into(s, area, typed)
    time.sleep(moment)
    harness.expect_equal(s.program.kill(signal.SIGKILL), -signal.SIGKILL, "velloran's exit on SIGKILL")
    return text


def answer_offer(s, expected, button, picture=None):
    s.program.start()
    box = s.dialogs.message_box("Velloran")
    harness.expect_equal(harness.labels(box), expected, "the offer at start-up")
    if picture:
        s.display.screenshot(picture)
    harness.press(s.widgets.button(button, root=box))
    s.dialogs.wait_to_close(box)


def recovered_window(s, title):
    harness.wait_for_equal(s.widgets.frame_title, f"{harness.FRAME_TITLE} - [{title}]", "the recovered window's title")
    return harness.text_bytes(s.widgets.active_text_area())


def exit_normally(s, changed):
    if changed:
        s.dialogs.exit_discarding()
    else:
        s.display.key("ctrl+e")
        harness.expect_equal(s.program.wait_for_exit(), 0, "velloran's exit code after Ctrl+E")
    harness.expect_equal(copies(s), [], "the copies after a normal end")


def untitled_at_moments(s, _):
    for index, moment in enumerate(MOMENTS):
        typed = f"<P>typed {index}</P>"
        text = killed_while_changed(s, typed, moment)
        picture = "recovery-question.png" if index == 0 else None
        answer_offer(s, offer(1, ["Untitled document"]), "Recover", picture)
        harness.expect_equal(recovered_window(s, "Untitled:2"), text, f"the untitled text killed after {moment} s")
        harness.fault_case("kill -9", f"untitled document, {moment} s after the last key", "recovered byte-exact")
        exit_normally(s, changed=True)


def saved_file_of_every_byte(s, files):
    path = os.path.join(files, "every.htm")
    harness.write_bytes(path, EVERY_BYTE)
    for moment in MOMENTS:
        text = killed_while_changed(s, "xy", moment, path)
        harness.expect_equal(len(text), 258, "the typed text")
        answer_offer(s, offer(1, [path]), "Recover")
        harness.expect_equal(recovered_window(s, path.upper()), text, f"the file's text killed after {moment} s")
        harness.expect_equal(harness.read_bytes(path), EVERY_BYTE, "the file on disk after Recover")
        harness.fault_case("kill -9", f"saved file of every byte, {moment} s after the last key", "recovered byte-exact")
        exit_normally(s, changed=True)


def large_file_while_its_copy_is_written(s, files):
    """Killed right after the first key in a large file, while its whole copy is being written."""
    path = os.path.join(files, "large.htm")
    content = bytes(range(1, 256)) * 250
    harness.write_bytes(path, content)
    text = killed_while_changed(s, "q", 0, path)
    answer_offer(s, offer(1, [path]), "Recover")
    harness.expect_equal(recovered_window(s, path.upper()), text, "the large file's text")
    harness.fault_case("kill -9", f"a {len(content)}-byte file, at once after its first key", "recovered byte-exact")
    exit_normally(s, changed=True)


def discard_and_later(s, _):
    killed_while_changed(s, "later", 0)
    answer_offer(s, offer(1, ["Untitled document"]), "Later")
    exit_normally_keeping = copies(s)
    s.display.key("ctrl+e")
    harness.expect_equal(s.program.wait_for_exit(), 0, "velloran's exit code after Later and Ctrl+E")
    harness.expect_equal(len(copies(s)), 1, f"the copies kept by Later ({exit_normally_keeping})")
    answer_offer(s, offer(1, ["Untitled document"]), "Discard")
    harness.wait_until(lambda: copies(s) == [], "the copies to go after Discard")
    exit_normally(s, changed=False)
    s.program.start()
    s.widgets.text_area()
    time.sleep(0.5)
    harness.expect_equal(s.dialogs.showing_message_box(), None, "an offer after Discard")
    exit_normally(s, changed=False)


def beside_a_running_copy(s, _):
    s.program.start()
    type_into(s, s.widgets.text_area(), "first")
    harness.wait_until(lambda: len(copies(s)) == 1, "the first program's copy")
    first = s.program.current()
    second = s.program.start_another()
    s.program.use(second)
    s.widgets.text_area()
    time.sleep(0.5)
    harness.expect_equal(s.dialogs.showing_message_box(), None, "an offer beside a running program")
    exit_normally_copies = copies(s)
    s.display.key("ctrl+e")
    harness.expect_equal(s.program.wait_for_exit(), 0, "the second program's exit code")
    harness.expect_equal(copies(s), exit_normally_copies, "the first program's copy after the second ended")
    s.program.use(first)
    exit_normally(s, changed=True)


CASES = {
    "an untitled document, killed at each moment": untitled_at_moments,
    "a saved file of every byte value, killed at each moment": saved_file_of_every_byte,
    "a large file, killed while its copy is written": large_file_while_its_copy_is_written,
    "Later, then Discard": discard_and_later,
    "a second program beside the first": beside_a_running_copy,
}


def main():
    with harness.Session.from_command_line("recovery", start_program=False) as s, \
            harness.FilesFolder("velloran-e2e-recovery-") as files:
        for name, case in CASES.items():
            print(f"case: {name}", flush=True)
            case(s, files.path)
        print(f"folder after the last normal end: {sorted(os.listdir(folder(s)))}", flush=True)


if __name__ == "__main__":
    harness.run_test(main)
