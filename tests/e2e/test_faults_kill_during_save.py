"""The program killed outright (SIGKILL) while it saves a 20 MB document over the file it came from, at
moments spread over the whole save and at moments inside the write of the temporary file, found by watching
for it: the file on disk is afterwards always either the old content or the new one, whole, never a mixture
or a piece, and nothing is left beside it. The program is stopped (SIGSTOP) just before each kill, so what
it holds open at the kill is seen exactly; at least one kill must fall inside the write."""

import os
import shutil
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402

SIZE = 20_000_000
ROUNDS = 25
SPREAD_ROUNDS = 13
# What the program names its finished new file, for the instant before it replaces the document.
NAMED_COPY = ".velloran-"
LINE = b"<P>line %07d of the page that is saved while the program is killed</P>\r\n"


def old_content():
    # Numbered lines, so that a piece of the file in the wrong place would not look like the right one.
    lines = []
    total = 0
    number = 0
    while total < SIZE:
        line = LINE % number
        lines.append(line)
        total += len(line)
        number += 1
    return b"".join(lines)[:SIZE]


def remember_only(s, path):
    """Nimbrel.conf lists only path, so that the frame's first recent item reopens it (no size limit)."""
    folder = os.path.join(s.config_home, "Nimbrel")
    os.makedirs(folder, exist_ok=True)
    harness.write_bytes(os.path.join(folder, "Nimbrel.conf"), f"[Recent%20Files]\nRecentFile1={path}\n".encode())


def reopen_large_file(s, path):
    """Starts the program, closes the start-up document and reopens path from the frame's File menu."""
    s.program.start()
    s.widgets.text_area()
    s.widgets.close_documents()
    menu = s.widgets.frame_file_menu()
    s.display.click(s.widgets.menu_item(path, root=menu))
    # The title bar, not AT-SPI: while QScintilla wraps 20 MB in the background each AT-SPI call waits
    # its turn. Keys pressed from here on reach the program after the whole file is in.
    harness.wait_for_equal(s.display.window_title, f"{harness.FRAME_TITLE} - [{path.upper()}]",
                           "the frame's title after the reopen", timeout=30)


def show_save_dialog(s, path, check=False):
    """Ctrl+S shows the Save dialog, which is made the active window; check: it proposes the document's
    own file, seen through AT-SPI."""
    s.display.key("ctrl+s")
    window = s.dialogs.window("Save As")
    if check:
        pyatspi = harness.atspi()
        dialog = s.dialogs.wait_for("Save As")
        look_in = s.widgets.find(lambda a: a.getRoleName() == "combo box", "the Save dialog's folder box", root=dialog)
        harness.expect_equal(look_in.name, os.path.dirname(path), "the Save dialog's folder")
        box = s.dialogs.file_name_box(dialog)
        harness.wait_until(lambda: box.getState().contains(pyatspi.STATE_FOCUSED), "the name box to have the focus")
        harness.expect_equal(harness.text(box), os.path.basename(path), "the Save dialog's proposed name")
        s.display.screenshot("faults_kill_during_save-save-dialog.png")
    s.display.activate(window)


def press_return(s):
    """Presses Return in the active window (the Save dialog) and returns the moment the key was sent."""
    s.display.run(["xdotool", "key", "--clearmodifiers", "Return"])
    return time.monotonic()


def replaced(path, old_inode):
    """True once the file at path is another file than the one that had old_inode (the save renames)."""
    try:
        return os.stat(path).st_ino != old_inode
    except FileNotFoundError:
        return False


def measure_save(s, path, new):
    """One save that is left to finish: seconds from Return until the file is replaced, and the span of
    that (start, end) in which the new content was being written to the temporary file."""
    reopen_large_file(s, path)
    show_save_dialog(s, path, check=True)
    old_inode = os.stat(path).st_ino
    sent = press_return(s)
    first_write = [None]

    def done():
        if first_write[0] is None and writing(s.program.child.pid, path):
            first_write[0] = time.monotonic() - sent
        return replaced(path, old_inode)
    harness.wait_until(done, "the save to replace the file", timeout=60, interval=0.001)
    took = time.monotonic() - sent
    harness.expect_equal(harness.read_bytes(path) == new, True, "the saved file is the document plus CR LF")
    s.display.key("ctrl+e")
    harness.expect_equal(s.program.wait_for_exit(), 0, "velloran's exit code after the save and Ctrl+E")
    return took, (first_write[0] if first_write[0] is not None else 0.0, took)


def kill_moments(took, writing_span):
    """(delay, from_write): about half the kills evenly from the Return to twice a whole save; the others
    from the moment the temporary file is seen open, evenly over the time it was open in the measured save
    (where a save that is not atomic would tear the file), the first of them at once."""
    spread = [(i * 2 * took / (SPREAD_ROUNDS - 1), False) for i in range(SPREAD_ROUNDS)]
    start, end = writing_span
    inside = [(i * (end - start) / (ROUNDS - SPREAD_ROUNDS), True) for i in range(ROUNDS - SPREAD_ROUNDS)]
    return spread + inside


def leftovers(path):
    """Files beside path in its folder, which holds nothing else: what a save left behind."""
    folder, name = os.path.split(path)
    return sorted(entry for entry in os.listdir(folder) if entry != name)


def open_beside(pid, path):
    """What the process holds open beside path that has no name yet or is not the document: the save's
    temporary file. A file with no name reads as "<folder>/#<inode> (deleted)"."""
    fds = f"/proc/{pid}/fd"
    folder = os.path.dirname(path)
    found = []
    for fd in os.listdir(fds):
        try:
            target = os.readlink(os.path.join(fds, fd))
        except OSError:
            continue
        if target.startswith(folder + "/") and target != path:
            found.append(target)
    return found


def writing(pid, path):
    """True while the process holds the save's temporary file open, so a kill now falls in the middle of
    writing."""
    return bool(open_beside(pid, path))


def stopped(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0] in ("T", "t")


def wait_for_writing(pid, path, old_inode, timeout=60):
    """Polls without pause until the process holds the temporary file open; returns that moment, or None
    when the file was replaced first (the write was too quick to be seen)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if writing(pid, path):
            return time.monotonic()
        if replaced(path, old_inode):
            return None
    raise harness.HarnessError(f"the save neither began writing nor replaced {path} within {timeout} s")


def describe_difference(data, old, new):
    closest = new if len(data) >= len(new) else old
    first = next((i for i, (a, b) in enumerate(zip(data, closest)) if a != b), min(len(data), len(closest)))
    return f"{len(data):,} bytes, differing from the {'new' if closest is new else 'old'} content at offset {first:,}"


def killed_round(s, path, old, new, delay, from_write):
    """Saves, kills the program delay seconds after Return, or with from_write after the temporary file
    is first seen open; returns "old" or "new", the leftovers, and whether the kill fell inside the write."""
    harness.write_bytes(path, old)
    reopen_large_file(s, path)
    show_save_dialog(s, path)
    pid = s.program.child.pid
    old_inode = os.stat(path).st_ino
    start = press_return(s)
    if from_write:
        start = wait_for_writing(pid, path, old_inode) or time.monotonic()
    time.sleep(max(0.0, start + delay - time.monotonic()))
    os.kill(pid, signal.SIGSTOP)
    harness.wait_until(lambda: stopped(pid), "velloran to stop on SIGSTOP", interval=0.001)
    # Standing still, it holds open what the kill interrupts.
    held = open_beside(pid, path)
    mid_write = bool(held)
    code = s.program.kill()
    harness.expect_equal(code, -signal.SIGKILL, "how velloran ended")
    data = harness.read_bytes(path)
    if data == old:
        outcome = "old"
    elif data == new:
        outcome = "new"
    else:
        raise AssertionError(f"killed {delay * 1000:.1f} ms after Return, the file is neither the old nor the new "
                             f"content: {'missing' if data is None else describe_difference(data, old, new)}")
    left = leftovers(path)
    contents = {name: harness.read_bytes(os.path.join(os.path.dirname(path), name)) for name in left}
    for name in left:
        os.remove(os.path.join(os.path.dirname(path), name))
    # The new text is written into a file with no name, which is named only to be renamed over the
    # document at once. A kill in that instant (a signal that arrives during the naming call takes effect
    # as it returns) leaves the name, holding the whole new text, beside the whole old document. That is
    # the one thing a kill may leave, and only when the file the program held had no name of its own:
    # a temporary file that has a name while it is written is a fault, whatever it holds.
    when = f"{delay * 1000:.1f} ms after {'the write began' if from_write else 'Return'}"
    unnamed = bool(held) and all(target.endswith(" (deleted)") for target in held)
    named = [name for name, data in contents.items() if name.startswith(NAMED_COPY) and data == new]
    if unnamed and named:
        harness.expect_equal((outcome, left), ("old", named[:1]),
                             f"what the kill {when}, in the instant the new text was named, left")
    else:
        harness.expect_equal(left, [], f"the files left beside the document by the kill {when}")
    return outcome, len(named) if unnamed else 0, mid_write


def main():
    folder = tempfile.mkdtemp(prefix="velloran-e2e-files-")
    try:
        path = os.path.join(folder, "large page.htm")
        old = old_content()
        new = old + b"\r\n"
        with harness.Session.from_command_line("faults_kill_during_save", start_program=False) as s:
            remember_only(s, path)
            harness.write_bytes(path, old)
            took, writing_span = measure_save(s, path, new)
            delays = kill_moments(took, writing_span)
            print(f"a save of {SIZE:,} bytes took {took * 1000:.0f} ms, writing from {writing_span[0] * 1000:.0f} ms")
            counts = {"old": 0, "new": 0}
            named_copies = 0
            mid_writes = 0
            for delay, from_write in delays:
                remember_only(s, path)
                outcome, named, mid_write = killed_round(s, path, old, new, delay, from_write)
                counts[outcome] += 1
                named_copies += named
                mid_writes += mid_write
                print(f"killed {delay * 1000:6.1f} ms after {'the write began' if from_write else 'Return'}"
                      f"{' (writing)' if mid_write else ''}: {outcome} content"
                      f"{', the new text named beside it' if named else ''}")
            if mid_writes == 0:
                raise AssertionError(f"none of the {ROUNDS} kills fell while the temporary file was open: the write "
                                     "was never caught, so the kills say nothing about a torn file")
        harness.fault_case("Saving", f"killed with SIGKILL while saving 20 MB over the same file ({ROUNDS} times)",
                           f"file always old or new, whole: {counts['old']} old, {counts['new']} new "
                           f"({mid_writes} kill{'' if mid_writes == 1 else 's'} while the temporary file was being "
                           f"written); no part of a text left beside it; "
                           f"{named_copies} kill{'' if named_copies == 1 else 's'} between the naming of the finished "
                           f"new file and its rename left it, whole, as a hidden {NAMED_COPY}XXXXXX")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    harness.run_test(main)
