"""The desktop session ends with the program as a client of a real session manager (session_manager.cpp on
libSM/libICE): at logout it asks for its turn to ask, puts the unsaved-changes questions before the session is
saved, each with its document in front, and Cancel stops the logout with the text kept; once every question is
answered it ends, asking nothing more, when told to. Nothing changed, or no questions allowed: it answers at once.
A checkpoint (a save with no logout) agrees to nothing typed after it: a Die that follows more typing asks.
Every run registers the same restart: none, and a command without arguments."""

import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
from session_manager import TestSessionManager  # noqa: E402

LOGOUT = "save BOTH 1 any"
# A save of the session that goes on: no logout follows it.
CHECKPOINT = "save BOTH 0 any"
QUESTION_UNTITLED = "Do you want to save the changes to the untitled document?"
OFFER = "Velloran did not end properly. 1 document with unsaved changes can be recovered:\n\nUntitled document"
# Never restarted (RestartNever is 3), and a manager that starts it anyway starts it plainly.
RESTART = {"RestartStyleHint": "3"}


def protocol(sm, since):
    """The session manager's events after since, but the properties the client set."""
    return [e for e in sm.events(since) if not e.startswith("property ")]


def start(s, sm):
    """Starts the program and waits until it has registered with the session manager."""
    mark = sm.mark()
    s.program.start()
    sm.wait_for("registered", since=mark)
    return s.widgets.text_area()


def change(s, area, typed="x"):
    before = harness.text(area)
    s.display.type(typed)
    return harness.wait_for_text(area, lambda t: len(t) == len(before) + len(typed) and typed in t, "the typed keys")


def question_on_screen(s, sm, since, expected):
    """The next question while the logout waits: its text, the frame's title; the session not saved yet."""
    box = s.dialogs.message_box("Velloran")
    harness.expect_equal(harness.labels(box), [expected], "the question during the logout")
    harness.expect_equal([e for e in sm.events(since) if e.startswith("save-yourself-done")], [],
                         "the session saved while the question is up")
    return box


def answer(s, box, button):
    harness.press(s.widgets.button(button, root=box))
    s.dialogs.wait_to_close(box)


def ends_when_told(s, sm, since):
    """After the session is saved, nothing more is asked and Die ends the program with 0."""
    harness.expect_equal(s.program.child.running(), True, "the program before Die")
    harness.expect_equal(s.dialogs.showing_message_box(), None, "a question after the session was saved")
    sm.send("die")
    harness.expect_equal(s.program.wait_for_exit(), 0, "velloran's exit code after Die")
    sm.wait_for(lambda e: e in ("closed", "lost"), since=since)


def one_changed_document(s, sm, folder):
    area = start(s, sm)
    text = change(s, area)
    mark = sm.mark()
    sm.send(LOGOUT)
    sm.wait_for("interact-request", since=mark)
    box = question_on_screen(s, sm, mark, QUESTION_UNTITLED)
    s.display.screenshot("session_end-question.png")
    answer(s, box, "Cancel")
    sm.wait_for("save-yourself-done success=0", since=mark)
    harness.expect_equal(protocol(sm, mark), ["interact-request", "interact-done cancel=1", "shutdown-cancelled",
                                              "save-yourself-done success=0"], "the logout answered with Cancel")
    harness.expect_equal(s.program.child.running(), True, "the program after Cancel")
    harness.expect_equal(harness.text(s.widgets.active_text_area()), text, "the text after Cancel")
    # The logout over, keys reach the document again.
    change(s, area, "y")
    harness.expect_equal({k: v for k, v in sm.properties(mark).items() if k in RESTART}, RESTART, "the restart")
    harness.expect_equal(sm.properties(mark).get("RestartCommand"), s.program.path, "the restart command")

    mark = sm.mark()
    sm.send(LOGOUT)
    sm.wait_for("interact-request", since=mark)
    answer(s, question_on_screen(s, sm, mark, QUESTION_UNTITLED), "Discard")
    sm.wait_for("save-yourself-done success=1", since=mark)
    harness.expect_equal(protocol(sm, mark), ["interact-request", "interact-done cancel=0",
                                              "save-yourself-done success=1"], "the logout answered with Discard")
    ends_when_told(s, sm, mark)


def title_for(path):
    return f"{harness.FRAME_TITLE} - [{path.upper()}]"


def open_and_change(s, path):
    s.dialogs.open_file(path)
    harness.wait_for_equal(s.widgets.frame_title, title_for(path), f"the frame's title after opening {path}")
    change(s, s.widgets.active_text_area(), "a")


def exit_questions(s):
    """The questions Ctrl+E asks, in order, the first discarded and the second cancelled."""
    asked = []
    s.display.key("ctrl+e")
    for button in ("Discard", "Cancel"):
        box = s.dialogs.message_box("Velloran")
        asked.append(harness.labels(box))
        answer(s, box, button)
    return asked


def two_changed_documents(s, sm, folder):
    paths = [os.path.join(folder, name) for name in ("first.htm", "second.htm")]
    start(s, sm)
    for path in paths:
        harness.write_bytes(path, b"<P>page</P>\r\n")
        open_and_change(s, path)
    expected = exit_questions(s)
    mark = sm.mark()
    sm.send(LOGOUT)
    for index, path in enumerate(paths):
        box = question_on_screen(s, sm, mark, expected[index][0])
        harness.expect_equal(os.path.basename(path).upper() in expected[index][0].upper(), True,
                             f"the question {index + 1} names {path}")
        harness.expect_equal(s.widgets.frame_title(), title_for(path), f"the frame's title during question {index + 1}")
        s.display.screenshot(f"session_end-two-{index + 1}.png")
        answer(s, box, "Discard")
    sm.wait_for("save-yourself-done success=1", since=mark)
    harness.expect_equal(protocol(sm, mark), ["interact-request", "interact-done cancel=0",
                                              "save-yourself-done success=1"], "the logout with two questions")
    ends_when_told(s, sm, mark)
    harness.expect_equal([harness.read_bytes(p) for p in paths], [b"<P>page</P>\r\n"] * 2, "the files after Discard")


def answered_at_once(s, sm, logout, changed):
    """A logout that asks nothing: saved at once, and Die ends the program."""
    area = start(s, sm)
    if changed:
        change(s, area)
    mark = sm.mark()
    sm.send(logout)
    sm.wait_for("save-yourself-done success=1", since=mark)
    harness.expect_equal(protocol(sm, mark), ["save-yourself-done success=1"], f"the logout ({logout})")
    ends_when_told(s, sm, mark)
    if changed:
        # Questions refused, the changed text stayed in its recovery copy: the next start offers it.
        s.program.start()
        box = s.dialogs.message_box("Velloran")
        harness.expect_equal(harness.labels(box), [OFFER], "the offer after a logout without questions")
        harness.press(s.widgets.button("Discard", root=box))
        s.dialogs.wait_to_close(box)
        s.display.key("ctrl+e")
        harness.expect_equal(s.program.wait_for_exit(), 0, "velloran's exit code after Discard and Ctrl+E")


def checkpoint_then_die(s, sm, changed_at_checkpoint):
    """A checkpoint agrees to nothing typed after it: a Die after more typing asks, as Exit does."""
    area = start(s, sm)
    if changed_at_checkpoint:
        change(s, area)
    mark = sm.mark()
    sm.send(CHECKPOINT)
    if changed_at_checkpoint:
        sm.wait_for("interact-request", since=mark)
        answer(s, question_on_screen(s, sm, mark, QUESTION_UNTITLED), "Discard")
    sm.wait_for("save-yourself-done success=1", since=mark)
    sm.send("complete")
    change(s, area, "z")
    mark = sm.mark()
    sm.send("die")
    box = s.dialogs.message_box("Velloran")
    harness.expect_equal(harness.labels(box), [QUESTION_UNTITLED], "the question at Die after the checkpoint")
    answer(s, box, "Cancel")
    harness.expect_equal(s.program.child.running(), True, "the program after Cancel at Die")
    s.display.key("ctrl+e")
    answer(s, s.dialogs.message_box("Velloran"), "Discard")
    harness.expect_equal(s.program.wait_for_exit(), 0, "velloran's exit code after Discard")
    sm.wait_for(lambda e: e in ("closed", "lost"), since=mark)


CASES = {
    "one changed document": one_changed_document,
    "two changed documents": two_changed_documents,
    "nothing changed": lambda s, sm, folder: answered_at_once(s, sm, LOGOUT, changed=False),
    "no questions allowed": lambda s, sm, folder: answered_at_once(s, sm, "save BOTH 1 none", changed=True),
    "typing after a checkpoint, then Die": lambda s, sm, folder: checkpoint_then_die(s, sm, False),
    "typing after a checkpoint answered Discard, then Die": lambda s, sm, folder: checkpoint_then_die(s, sm, True),
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--session-manager", required=True)
    options, rest = parser.parse_known_args()
    logs = tempfile.mkdtemp(prefix="velloran-e2e-sm-")
    try:
        with TestSessionManager(options.session_manager, os.path.join(logs, "session-manager.log")) as sm:
            with harness.Session.from_command_line("session_end", rest, start_program=False,
                                                   env={"SESSION_MANAGER": sm.address}) as s:
                for name, case in CASES.items():
                    print(f"case: {name}", flush=True)
                    case(s, sm, logs)
            shutil.copy(sm.log_path, os.path.join(s.artifacts, "session_end-session-manager.log"))
    finally:
        shutil.rmtree(logs, ignore_errors=True)


if __name__ == "__main__":
    harness.run_test(main)
