"""Saving through the real Save dialog, as root, into a shared folder (mode 1777, root's) where user 4321
planted the names first: a link to a private file of root's, and a file of 4321's. With the system's
protections for shared folders on (fs.protected_symlinks, fs.protected_regular), which the test sets only
around each save and gives back after, the program refuses both as the system refuses a shell redirect:
"Permission denied", every file as it was, nothing created, the document still its own and changed."""

import errno
import fcntl
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402

KIND = "Saving into a shared folder"
PLANTER = 4321
OLD = b"<HTML>\r\n<Body>the old page</Body>\r\n</HTML>\r\n" * 40
SETTINGS = ("/proc/sys/fs/protected_symlinks", "/proc/sys/fs/protected_regular")
# The exit code CTest reads as "skipped".
SKIPPED = 77


def lock_file():
    """The lock that one test at a time on the machine holds while the settings are on (as the C++ tests')."""
    folder = "/run/lock" if os.access("/run/lock", os.W_OK) else "/tmp"
    return os.path.join(folder, "velloran-kernel-protection.lock")


class Protections:
    """Both settings on while it is entered, the old values given back after. They hold for the whole
    machine, so a watcher (a shell of its own session) gives them back too should this process die first:
    its standard input closes then. It holds the lock too, until the values are back."""

    def __enter__(self):
        self.lock = os.open(lock_file(), os.O_RDWR | os.O_CREAT | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600)
        fcntl.flock(self.lock, fcntl.LOCK_EX)
        self.old = [open(path).read().strip() for path in SETTINGS]
        restore = "; ".join(f"echo {value} > {path}" for value, path in zip(self.old, SETTINGS))
        self.watcher = subprocess.Popen(["sh", "-c", f"read _; {restore}"], stdin=subprocess.PIPE,
                                        start_new_session=True, pass_fds=(self.lock,))
        try:
            for path in SETTINGS:
                with open(path, "w") as f:
                    f.write("1")
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, kind, value, tb):
        for old, path in zip(self.old, SETTINGS):
            with open(path, "w") as f:
                f.write(old)
        self.watcher.stdin.close()
        self.watcher.wait(timeout=30)
        os.close(self.lock)
        return False


def state(path):
    """What a name is, as lstat shows it (all but the access time), with a link's text or the bytes' digest."""
    try:
        info = os.lstat(path)
    except FileNotFoundError:
        return "nothing"
    what = os.readlink(path) if os.path.islink(path) else hashlib.sha256(harness.read_bytes(path)).hexdigest()
    return (info.st_dev, info.st_ino, oct(info.st_mode), info.st_nlink, info.st_uid, info.st_gid, info.st_size,
            info.st_mtime_ns, info.st_ctime_ns, what)


def entries(folders):
    return {folder: sorted(os.listdir(folder)) for folder in folders}


def make_folders(base):
    shared, private = os.path.join(base, "shared"), os.path.join(base, "private")
    os.mkdir(shared)
    os.chmod(shared, 0o1777)
    os.mkdir(private, 0o700)
    secret = os.path.join(private, "secret.htm")
    harness.write_bytes(secret, OLD)
    os.chmod(secret, 0o600)
    return shared, private, secret


def link_to_private_file(shared, secret):
    trap = os.path.join(shared, "trap.htm")
    os.symlink(secret, trap)
    os.lchown(trap, PLANTER, PLANTER)
    return trap, [trap, secret]


def their_file(shared, _secret):
    planted = os.path.join(shared, "pre.htm")
    harness.write_bytes(planted, OLD)
    os.chown(planted, PLANTER, PLANTER)
    os.chmod(planted, 0o666)
    return planted, [planted]


CASES = [("another user's link to root's private file (mode 0600), through the Save dialog", link_to_private_file),
         ("another user's file, mode 0666, through the Save dialog", their_file)]


def kernel_refuses(path):
    """Whether the system itself refuses a plain open(O_WRONLY | O_CREAT) of the name, as a shell redirect."""
    try:
        os.close(os.open(path, os.O_WRONLY | os.O_CREAT, 0o666))
    except PermissionError:
        return True
    return False


def refused_save(s, path, picture):
    """Ctrl+S and path typed into the Save dialog (a file there replaced when the program asks); returns the
    message box's text once it is dismissed, or None when the save went through (the frame's title became
    the name)."""
    title = s.widgets.frame_title()
    s.display.key("ctrl+s")
    s.dialogs.choose_file("Save As", path)
    # A file the system lets this user see is another one than the document's: the program asks first.
    box = harness.wait_until(lambda: s.dialogs.showing_message_box() or s.widgets.frame_title() != title,
                             "a question, a message, or the title of a saved document")
    if box is not True and harness.labels(box) == [f"{path} already exists.\nDo you want to replace it?"]:
        harness.press(s.widgets.button("Replace", root=box))
        s.dialogs.wait_to_close(box)
    box = harness.wait_until(lambda: s.dialogs.showing_message_box() or s.widgets.frame_title() != title,
                             "a message, or the title of a saved document")
    if box is True:
        s.display.screenshot(picture)
        return None
    message = harness.labels(box)
    s.display.screenshot(picture)
    harness.press(s.widgets.button("OK", root=box))
    s.dialogs.wait_to_close(box)
    return message[0] if len(message) == 1 else message


def main():
    if os.geteuid() != 0:
        print("SKIP: the test needs root, to set fs.protected_symlinks and fs.protected_regular and to plant "
              "names as another user")
        sys.exit(SKIPPED)
    base = tempfile.mkdtemp(prefix="velloran-e2e-shared-")
    os.chmod(base, 0o755)
    try:
        with harness.Session.from_command_line("faults_shared_folders") as s:
            area = s.widgets.text_area()
            s.display.type("root's page ")
            harness.wait_for_text(area, lambda t: "root's page " in t, "the typed text")
            title, text = s.widgets.frame_title(), harness.text(area)
            for number, (what, make) in enumerate(CASES, 1):
                case = tempfile.mkdtemp(dir=base)
                os.chmod(case, 0o755)
                shared, private, secret = make_folders(case)
                path, watched = make(shared, secret)
                before = [state(name) for name in watched], entries([shared, private])
                with Protections():
                    harness.expect_equal(kernel_refuses(path), True, f"{what}: the system's own answer to the name")
                    message = refused_save(s, path, f"faults_shared_folders-{number}.png")
                after = [state(name) for name in watched], entries([shared, private])
                harness.fault_case(KIND, what, (f'"{message}" shown; ' if message else "no message, saved; ")
                                   + ("every file as before (bytes, stat), nothing created"
                                      if after == before else "the files CHANGED")
                                   + ("; the title kept" if s.widgets.frame_title() == title
                                      else "; the title CHANGED"))
                harness.expect_equal(message, os.strerror(errno.EACCES), f"{what}: the message")
                harness.expect_equal(after[0], before[0], f"{what}: the watched names (bytes and stat)")
                harness.expect_equal(after[1], before[1], f"{what}: the folders' entries (nothing created)")
                harness.expect_equal(s.widgets.frame_title(), title, f"{what}: the frame's title")
            harness.expect_equal(harness.text(area), text, "the document's text")
            # Ctrl+E still asks about the changes: the document was not marked saved.
            s.dialogs.exit_discarding()
    finally:
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    harness.run_test(main)
