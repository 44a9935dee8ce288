"""Nimbrel.conf, where the program keeps its recent files, in bad shape: full of binary garbage, a folder in
its place, or a file that cannot be changed. The program starts all the same, shows its window, opens a
file and ends on Ctrl+E with code 0, its recent list at start, after the open and in the next run as
expected. Then two copies of the program noting files at the same moment: the section stays well formed
(RecentFile1..n, n <= 4, none empty), with no path twice and none of the newest lost.

    --case read-only   only Nimbrel.conf read-only in a read-only folder, as an unprivileged user
    --case immutable   only Nimbrel.conf and its folder immutable (chattr +i, which needs root)"""

import argparse
import contextlib
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import unprivileged  # noqa: E402

KIND = "Settings"
SECTION = "[Recent%20Files]"
MAX_ENTRIES = 4


def page(name):
    return f"<P>{name}</P>\r\n".encode()


def garbage(seed, size):
    generator = random.Random(seed)
    return bytes(generator.randrange(256) for _ in range(size))


def conf_path(s):
    return os.path.join(s.config_home, "Nimbrel", "Nimbrel.conf")


def describe_conf(s, folder):
    """What is at Nimbrel.conf's place, in words for the table: the temp folder shown as <dir>, line ends
    as \\n (as the other fault tests show them)."""
    path = conf_path(s)
    if os.path.isdir(path):
        return f"still a folder, with {len(os.listdir(path))} entries"
    data = harness.read_bytes(path)
    if data is None:
        return "not there"
    lines = [line for line in data.replace(folder.encode() + b"/", b"<dir>/").split(b"\n") if line]
    if all(32 <= byte < 127 for line in lines for byte in line):
        return "holds " + "\\n".join(line.decode() for line in lines)
    if SECTION.encode() not in lines:
        return f"{len(data):,} bytes, not text, without the recent files' section"
    section = lines[lines.index(SECTION.encode()):]
    entries = [line.decode("latin-1") for line in section[1:MAX_ENTRIES + 1] if line.startswith(b"RecentFile")]
    return f"{len(data):,} bytes, not text, with " + "\\n".join([SECTION] + entries)


def shown_names(items, folder):
    return "[" + ", ".join(item.replace(folder + "/", "") for item in items) + "]"


def open_from_frame_menu(s, path, data):
    """The frame's File > Open (no document open) and path typed into the dialog; waits for its window."""
    menu = s.widgets.frame_file_menu()
    s.display.click(s.widgets.menu_item("Open", root=menu))
    s.dialogs.choose_file("Open", path)
    area = s.widgets.active_text_area()
    harness.wait_for_equal(lambda: harness.text_bytes(area), data, f"{path} to open in a window of its own")


# --- Nimbrel.conf in bad shape ---

class CorruptFile:
    """Nimbrel.conf replaced by bytes the settings reader cannot make sense of. shows: the names of the recent
    files the program lists at start, after opening opened.htm, and in the next run."""

    def __init__(self, what, data, shows):
        self.what = what
        self.data = data
        self.shows = shows

    def prepare(self, s, folder):
        os.makedirs(os.path.dirname(conf_path(s)), exist_ok=True)
        harness.write_bytes(conf_path(s), self.data.replace(b"@FOLDER@", folder.encode()))

    def verify(self, s):
        pass

    def restore(self, s):
        pass


class FolderInPlace(CorruptFile):
    def __init__(self):
        # Nothing can be kept: the list stays empty, also right after the open.
        super().__init__("a folder in place of Nimbrel.conf", b"", ([], [], []))

    def prepare(self, s, folder):
        os.makedirs(conf_path(s))


class Unwritable(CorruptFile):
    """A well-formed Nimbrel.conf that neither it nor its folder may be changed; it stays as it was."""

    def __init__(self, what, lock, unlock):
        # The run lists what it opened; the next run finds the file as it was.
        super().__init__(what, f"{SECTION}\nRecentFile1=@FOLDER@/kept.htm\n".encode(),
                         (["kept.htm"], ["opened.htm", "kept.htm"], ["kept.htm"]))
        self.lock = lock
        self.unlock = unlock

    def prepare(self, s, folder):
        super().prepare(s, folder)
        self.before = harness.read_bytes(conf_path(s))
        self.lock(conf_path(s), os.path.dirname(conf_path(s)))

    def verify(self, s):
        harness.expect_equal(harness.read_bytes(conf_path(s)), self.before, f"Nimbrel.conf with {self.what}")

    def restore(self, s):
        self.unlock(conf_path(s), os.path.dirname(conf_path(s)))


def chattr(flag):
    return lambda *paths: subprocess.run(["chattr", flag, *paths], check=True, capture_output=True, timeout=10)


def read_only(file, folder):
    os.chmod(file, 0o444)
    os.chmod(folder, 0o555)


def writable(file, folder):
    os.chmod(folder, 0o755)
    os.chmod(file, 0o644)


def chattr_works(folder):
    probe = os.path.join(folder, "probe")
    harness.write_bytes(probe, b"")
    try:
        chattr("+i")(probe)
    except (subprocess.CalledProcessError, FileNotFoundError, subprocess.TimeoutExpired):
        return False
    finally:
        with contextlib.suppress(subprocess.CalledProcessError, FileNotFoundError, subprocess.TimeoutExpired):
            chattr("-i")(probe)
        os.remove(probe)
    return True


READ_ONLY = "Nimbrel.conf read-only (444) in a read-only folder (555)"
IMMUTABLE = "Nimbrel.conf and its folder immutable (chattr +i)"


def bad_settings_cases(folder, only=None):
    """The damaged and locked Nimbrel.conf cases; only: "read-only" or "immutable" for that case alone, each
    of which needs a user of its own kind."""
    if only == "read-only":
        return [Unwritable(READ_ONLY, read_only, writable)]
    if only == "immutable":
        if not chattr_works(folder):
            harness.skip(f"{IMMUTABLE}: chattr +i is not possible here (it needs root and a file system "
                              "that keeps the flag)")
        return [Unwritable(IMMUTABLE, chattr("+i"), chattr("-i"))]
    return [
        CorruptFile("Nimbrel.conf of 4 KB of random bytes", garbage(1, 4096),
                    ([], ["opened.htm"], ["opened.htm"])),
        CorruptFile("Nimbrel.conf of binary garbage lines, then a well-formed entry",
                    b"\0\0\xff\xfe[Recent%20Files\n=\x01\x02=\r\n\xc3\x28RecentFile1\n[\n]\n\0=\0\n"
                    + f"{SECTION}\nRecentFile1=@FOLDER@/kept.htm\n".encode(),
                    (["kept.htm"], ["opened.htm", "kept.htm"], ["opened.htm", "kept.htm"])),
        FolderInPlace(),
    ]


def check_bad_settings(s, case, folder):
    opened = os.path.join(folder, "opened.htm")
    case.prepare(s, folder)
    try:
        s.program.start()
        s.widgets.text_area()
        s.widgets.close_documents()
        at_start = s.widgets.recent_menu_items()
        open_from_frame_menu(s, opened, page("opened"))
        s.widgets.close_documents()
        after_open = s.widgets.recent_menu_items()
        # A new untitled document is unchanged: Ctrl+E ends the program without asking.
        s.display.click(s.widgets.menu_item("New", root=s.widgets.frame_file_menu()))
        s.widgets.text_area()
        s.display.key("ctrl+e")
        harness.expect_equal(s.program.wait_for_exit(), 0, f"velloran's exit code with {case.what}")
        case.verify(s)
        afterwards = describe_conf(s, folder)
        next_run = recent_in_next_run(s)
    finally:
        case.restore(s)
        remove_conf(s)
    at_start_expected, after_open_expected, next_run_expected = (
        [os.path.join(folder, name) for name in names] for names in case.shows)
    harness.expect_equal(at_start, at_start_expected, f"the recent files at start with {case.what}")
    harness.expect_equal(after_open, after_open_expected, f"the recent files after the open with {case.what}")
    harness.expect_equal(next_run, next_run_expected, f"the recent files in the next run after {case.what}")
    harness.fault_case(KIND, case.what,
                       f"starts, opens a file, Ctrl+E ends with 0; recent list at start "
                       f"{shown_names(at_start, folder)}, after the open {shown_names(after_open, folder)}, "
                       f"in the next run {shown_names(next_run, folder)}; Nimbrel.conf afterwards {afterwards}")


def recent_in_next_run(s):
    """The recent files the program shows when it starts again; it is ended from its own File menu."""
    s.program.start()
    s.widgets.text_area()
    s.widgets.close_documents()
    shown = s.widgets.recent_menu_items()
    s.display.click(s.widgets.menu_item("Exit", root=s.widgets.frame_file_menu()))
    harness.expect_equal(s.program.wait_for_exit(), 0, "velloran's exit code after File > Exit")
    return shown


def remove_conf(s):
    """The next case starts without Nimbrel.conf (and without the lock file the settings writer uses)."""
    for path in (conf_path(s), conf_path(s) + ".lock"):
        if os.path.isdir(path):
            shutil.rmtree(path)
        elif os.path.exists(path):
            os.remove(path)


# --- two copies of the program at once ---

def recent_section(s):
    """The recent files in Nimbrel.conf, checked to be well formed: RecentFile1..n (n <= 4), none empty."""
    text = harness.read_bytes(conf_path(s)).decode()
    lines = [line for line in text.splitlines() if line]
    harness.expect_equal(lines[:1], [SECTION], "Nimbrel.conf's first line")
    entries = []
    for line in lines[1:]:
        match = re.fullmatch(r"RecentFile(\d+)=(.*)", line)
        if not match:
            raise AssertionError(f"Nimbrel.conf holds a line that is no recent file: {line!r}\n{text}")
        entries.append((int(match.group(1)), match.group(2)))
    numbers = sorted(number for number, _ in entries)
    harness.expect_equal(numbers, list(range(1, len(entries) + 1)), f"the numbers of the recent files in\n{text}")
    if len(entries) > MAX_ENTRIES:
        raise AssertionError(f"Nimbrel.conf holds {len(entries)} recent files, at most {MAX_ENTRIES}:\n{text}")
    if any(not value for _, value in entries):
        raise AssertionError(f"Nimbrel.conf holds an empty recent file:\n{text}")
    return [value for _, value in sorted(entries)]


def name_in_open_dialog(s, running, path):
    """In one copy: Ctrl+O and path put into its Open dialog's name box, not yet accepted; returns the
    dialog's Open button. The name is set through AT-SPI, not typed: typing pops up the name completer,
    whose keyboard grab would keep the keys from the other copy while this dialog waits."""
    s.program.use(running)
    s.display.key("ctrl+o")
    dialog = s.dialogs.wait_for("Open")
    box = s.dialogs.file_name_box(dialog)
    if not box.queryEditableText().setTextContents(path):
        raise harness.HarnessError("the Open dialog's name box refused the name")
    harness.wait_for_equal(lambda: harness.text(box), path, "the Open dialog's name box")
    return s.widgets.button("Open", root=dialog)


def press_at_once(*buttons):
    """Presses the buttons one right after the other through AT-SPI; each clicks 100 ms later, so the
    copies open their files at the same moment. No key is used: whichever copy's new document window
    takes the keyboard focus first would get a key meant for the other copy's dialog."""
    for button in buttons:
        harness.press(button)


def wait_for_document(s, running, path, data):
    # A copy whose frame is not the active window shows no document in its title yet, so the document
    # is looked for among its text areas.
    s.program.use(running)
    harness.wait_until(lambda: any(harness.text_bytes(area) == data for area in s.widgets.text_areas()),
                       f"a window with the text of {path}")


def open_at_once(s, first, second, first_path, second_path):
    """Both copies' Open dialogs hold a name; Open is pressed in one and at once in the other."""
    first_button = name_in_open_dialog(s, first, first_path)
    second_button = name_in_open_dialog(s, second, second_path)
    # The first copy's dialog takes the focus back now: a dialog that lost the focus between the press
    # and its click was seen to close without opening anything.
    s.program.use(first)
    s.display.activate(s.dialogs.window("Open"))
    press_at_once(first_button, second_button)
    wait_for_document(s, first, first_path, page(os.path.basename(first_path)))
    wait_for_document(s, second, second_path, page(os.path.basename(second_path)))


def open_alone(s, running, path):
    press_at_once(name_in_open_dialog(s, running, path))
    wait_for_document(s, running, path, page(os.path.basename(path)))


def duplicates_of(entries):
    return sorted({entry for entry in entries if entries.count(entry) > 1})


def check_two_programs(s, folder):
    names = [os.path.join(folder, f"page{n}.htm") for n in range(1, 9)]
    for name in names + [os.path.join(folder, "shared.htm")]:
        harness.write_bytes(name, page(os.path.basename(name)))
    s.program.start()
    first = s.program.current()
    s.widgets.text_area()
    second = s.program.start_another()
    s.program.use(second)
    s.widgets.text_area()

    for index in range(0, len(names), 2):
        open_at_once(s, first, second, names[index], names[index + 1])
    s.display.screenshot("faults_settings-two-copies.png")
    entries = recent_section(s)
    newest = names[-MAX_ENTRIES:]
    lost = [name for name in newest if name not in entries]
    harness.expect_equal(duplicates_of(entries), [], "the paths listed twice after the opens at the same moments")
    harness.expect_equal(lost, [], "the newest paths lost by the opens at the same moments")
    # Which copy of a pair came first varies: the order goes to the log, not to the table.
    print(f"the list after the opens, newest first: {', '.join(os.path.basename(entry) for entry in entries)}")
    harness.fault_case(KIND, f"two copies each opening {len(names) // 2} different files at the same moments",
                       f"section well formed, {len(entries)} entries; duplicates: {len(duplicates_of(entries))}; "
                       f"lost of the {MAX_ENTRIES} newest: {len(lost)}"
                       + (f" ({', '.join(os.path.basename(name) for name in lost)})" if lost else ""))

    # The second copy's menu was last read before the first copy notes the shared file.
    shared = os.path.join(folder, "shared.htm")
    before = entries
    open_alone(s, first, shared)
    open_alone(s, second, shared)
    entries = recent_section(s)
    places = [f"RecentFile{number}" for number, entry in enumerate(entries, 1) if entry == shared]
    # The first copy put it on top; the second found it listed and changed nothing.
    harness.expect_equal(entries, [shared] + before[:MAX_ENTRIES - 1],
                         "the recent files after both copies opened the file the first one noted")
    harness.fault_case(KIND, "a file one copy just noted, opened in the other copy",
                       f"section well formed, {len(entries)} entries; the file is listed "
                       + ("once" if len(places) == 1 else f"{len(places)} times ({', '.join(places)})"))

    for running in (first, second):
        s.program.use(running)
        s.display.key("ctrl+e")
        harness.expect_equal(s.program.wait_for_exit(), 0, "each copy's exit code on Ctrl+E")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--case", choices=("read-only", "immutable"))
    options, harness_argv = parser.parse_known_args()
    if options.case == "read-only":
        unprivileged.run_as_unprivileged_user(READ_ONLY, sys.argv[1:])
    name = "faults_settings" + (f"_{options.case.replace('-', '_')}" if options.case else "")
    folder = tempfile.mkdtemp(prefix="velloran-e2e-files-")
    try:
        for page_name in ("kept.htm", "opened.htm"):
            harness.write_bytes(os.path.join(folder, page_name), page(page_name.split(".")[0]))
        cases = bad_settings_cases(folder, options.case)
        with harness.Session.from_command_line(name, argv=harness_argv, start_program=False) as s:
            for case in cases:
                check_bad_settings(s, case, folder)
            if not options.case:
                check_two_programs(s, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    harness.run_test(main)
