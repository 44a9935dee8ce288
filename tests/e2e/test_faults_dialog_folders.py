"""The Open dialog shown on folders whose entries block or crawl when read: /proc after a save there failed,
/sys/kernel, and a folder holding a FIFO, a socket, a device node, an unreadable file, a 2 GB sparse file and
a link to /proc/kmsg (a file whose every read waits for the kernel's next message); then the print dialog's
output file in /proc. In each the dialog lists the folder while the program goes on answering the
accessibility bus and the window manager's ping, and Cancel returns to the document, where typed keys arrive.
Run as root: only root may read /proc/kmsg and make a device node."""

import ctypes
import ctypes.util
import errno
import os
import select
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402

KIND = "File dialog on a folder"
# A program that takes longer than this to answer is frozen to the user; a hung one never answers.
ANSWER_WITHIN = 1.0
# How long the program is watched while the dialog lists a folder.
WATCH_SECONDS = 3.0
TYPED = "ok"


class _ClientMessage(ctypes.Structure):
    """Xlib's XClientMessageEvent."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    """Xlib's XEvent, as far as this test reads it."""
    _fields_ = [("type", ctypes.c_int), ("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


class WindowManagerPing:
    """Sends _NET_WM_PING to a window, as a window manager does to find out whether a program still answers,
    and waits for the program's reply on the root window. Talks to the X server through libX11 itself."""

    CLIENT_MESSAGE = 33
    STRUCTURE_NOTIFY_MASK = 1 << 17

    def __init__(self, display_name):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XInternAtom.restype = ctypes.c_ulong
        self.x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XPending.argtypes = [ctypes.c_void_p]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(display_name.encode())
        if not self.display:
            raise harness.HarnessError(f"cannot open the X display {display_name}")
        self.root = self.x.XDefaultRootWindow(self.display)
        self.protocols = self.x.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        self.ping_atom = self.x.XInternAtom(self.display, b"_NET_WM_PING", 0)
        # The program sends its reply to the root window, for the clients that listen to its structure.
        self.x.XSelectInput(self.display, self.root, self.STRUCTURE_NOTIFY_MASK)
        self.cookie = 1000

    def close(self):
        self.x.XCloseDisplay(self.display)

    def answered(self, window, timeout):
        """True if the program answers a ping to window within timeout seconds."""
        self.cookie += 1
        event = _Event()
        message = event.client
        message.type = self.CLIENT_MESSAGE
        message.window = int(window)
        message.message_type = self.protocols
        message.format = 32
        message.data[0] = self.ping_atom
        message.data[1] = self.cookie  # stands for the time stamp; the reply carries it back
        message.data[2] = int(window)
        self.x.XSendEvent(self.display, int(window), 0, 0, ctypes.byref(event))
        self.x.XFlush(self.display)
        deadline = time.monotonic() + timeout
        while True:
            while self.x.XPending(self.display):
                reply = _Event()
                self.x.XNextEvent(self.display, ctypes.byref(reply))
                got = reply.client
                if (reply.type == self.CLIENT_MESSAGE and got.message_type == self.protocols
                        and got.data[0] == self.ping_atom and got.data[1] == self.cookie and got.window == self.root):
                    return True
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            select.select([self.x.XConnectionNumber(self.display)], [], [], left)


class AccessibilityProbe:
    """Asks the program's accessible root for its name straight over the accessibility bus, with a timeout
    (pyatspi would wait 25 s for a program that does not answer)."""

    def __init__(self, s):
        from gi.repository import Gio, GLib
        self.Gio, self.GLib = Gio, GLib
        session = Gio.DBusConnection.new_for_address_sync(
            os.environ["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                    GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        session.close_sync(None)
        self.bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        self.name = self._name_of(s.program.child.pid)

    def _name_of(self, pid):
        """The program's unique name on the accessibility bus, found by its process id."""
        def call(method, args, reply):
            return self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                                      args, self.GLib.VariantType(reply), self.Gio.DBusCallFlags.NONE, 5000,
                                      None).unpack()[0]

        def find():
            for name in call("ListNames", None, "(as)"):
                if not name.startswith(":"):
                    continue
                try:
                    if call("GetConnectionUnixProcessID", self.GLib.Variant("(s)", (name,)), "(u)") == pid:
                        return name
                except self.GLib.Error:
                    continue
            return None
        return harness.wait_until(find, "the program on the accessibility bus")

    def close(self):
        self.bus.close_sync(None)

    def answered(self, timeout):
        try:
            self.bus.call_sync(self.name, "/org/a11y/atspi/accessible/root", "org.freedesktop.DBus.Properties",
                               "Get", self.GLib.Variant("(ss)", ("org.a11y.atspi.Accessible", "Name")),
                               None, self.Gio.DBusCallFlags.NONE, int(timeout * 1000), None)
            return True
        except self.GLib.Error as error:
            if "Timeout" in str(error) or "timed out" in str(error).lower():
                return False
            raise


def keeps_answering(s, ping, probe, what):
    """Pings the frame and asks the accessibility bus, again and again for WATCH_SECONDS; every question must
    be answered within ANSWER_WITHIN. Returns the slowest answer in seconds."""
    slowest = 0.0
    end = time.monotonic() + WATCH_SECONDS
    while time.monotonic() < end:
        for name, ask in (("the window manager's ping", lambda: ping.answered(s.program.window, ANSWER_WITHIN)),
                          ("an AT-SPI call", lambda: probe.answered(ANSWER_WITHIN))):
            started = time.monotonic()
            if not ask():
                raise AssertionError(f"{what}: the program did not answer {name} within {ANSWER_WITHIN:g} s")
            slowest = max(slowest, time.monotonic() - started)
        time.sleep(0.1)
    return slowest


def look_in(s, dialog):
    return s.widgets.find(lambda a: a.getRoleName() == "combo box", "the dialog's folder box", root=dialog)


def listed_names(dialog):
    """The names in the first rows of the dialog's file list (the cells of its columns)."""
    pyatspi = harness.atspi()
    views = harness.find_all(dialog, lambda a: a.getRole() in (pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE,
                                                                pyatspi.ROLE_LIST, pyatspi.ROLE_TREE))
    names = set()
    for view in views:
        for index in range(min(view.childCount, 400)):
            child = view.getChildAtIndex(index)
            if child is not None and child.name:
                names.add(child.name)
    return names


def type_into(s, probe, title, path):
    """Types path into the name box of the dialog titled title and presses Return; returns the dialog."""
    pyatspi = harness.atspi()
    dialog = s.dialogs.wait_for(title)
    box = s.dialogs.file_name_box(dialog)
    harness.wait_until(lambda: box.getState().contains(pyatspi.STATE_FOCUSED), "the name box to have the focus")
    window = s.dialogs.window(title)
    s.display.key("ctrl+a", window=window)
    s.display.type(path, window=window)
    # The name box's completion lists the folders typed, as the dialog's own view does.
    if not probe.answered(ANSWER_WITHIN):
        raise AssertionError(f"the program stopped answering AT-SPI while {path!r} was typed in the {title} dialog")
    harness.wait_for_equal(lambda: harness.text(box), path, f"the {title} dialog's name box")
    s.display.key("Return", window=window)
    return dialog


def failed_save(s, probe, path):
    """Saves the document to path, where no file can be made; returns the message the program showed."""
    s.display.key("ctrl+s")
    dialog = type_into(s, probe, "Save As", path)
    s.dialogs.wait_to_close(dialog)
    box = harness.wait_until(lambda: s.dialogs.showing_message_box(), f"the message after saving to {path}")
    message = harness.labels(box)
    harness.press(s.widgets.button("OK", root=box))
    s.dialogs.wait_to_close(box)
    return message[0] if len(message) == 1 else message


def document_answers(s, area, title):
    """Cancel brought the user back to the document: same title, and typed keys arrive in its text."""
    harness.wait_for_equal(s.widgets.frame_title, title, "the frame's title after Cancel")
    before = harness.text(area)
    caret = harness.caret(area)
    s.display.type(TYPED)
    harness.wait_for_text(area, lambda t: t == before[:caret] + TYPED + before[caret:], "typed keys after Cancel")


def check_folder(s, ping, probe, area, case, folder, expect_listed, arrive):
    """Opens the Open dialog, gets it to folder (arrive), watches the program answer while the folder is listed,
    checks an entry the listing must show, and cancels. Prints the slowest answer (a figure, not a check)."""
    title = s.widgets.frame_title()
    s.display.key("ctrl+o")
    dialog = arrive()
    # The listing comes from Qt's listing thread while these questions go to the program's own.
    slowest = keeps_answering(s, ping, probe, f"the Open dialog on {case}")
    print(f"{case}: the slowest answer took {slowest * 1000:.0f} ms")
    harness.wait_for_equal(lambda: look_in(s, dialog).name, folder, f"the Open dialog's folder on {case}")
    harness.wait_until(lambda: expect_listed in listed_names(dialog), f"the Open dialog to list {expect_listed!r}")
    s.display.screenshot(f"faults_dialog_folders-{os.path.basename(folder) or 'root'}.png")
    harness.press(s.widgets.button("Cancel", root=dialog))
    s.dialogs.wait_to_close(dialog)
    harness.expect_equal(s.dialogs.showing_message_box(), None, f"a message after Cancel on {case}")
    document_answers(s, area, title)


def click_until(s, probe, button, title, attempts=3):
    """Clicks a button that opens the dialog titled title; the first click may only close a completion list
    that the typing opened. Returns the dialog."""
    what = harness.describe(button)
    for attempt in range(attempts):
        # xdotool waits for the pointer to move; it must start somewhere else.
        s.display.xdotool("mousemove", "--sync", "5", "5")
        s.display.click(button)
        if not probe.answered(ANSWER_WITHIN):
            raise AssertionError(f"the program stopped answering AT-SPI after a click on {what}")
        try:
            return s.dialogs.wait_for(title, timeout=3 if attempt < attempts - 1 else harness.DEFAULT_TIMEOUT)
        except harness.HarnessError:
            continue
    raise harness.HarnessError(f"no dialog {title!r} after clicking {what}")


def check_print_output_file(s, ping, probe, area):
    """The print dialog's output file: /proc/ typed into its name box (which completes names from the folder),
    then its browse button, which opens Qt's own file dialog on that folder."""
    pyatspi = harness.atspi()
    title = s.widgets.frame_title()
    s.display.key("ctrl+p")
    dialog = s.dialogs.wait_for("Print")
    box = s.widgets.find(lambda a: a.getRole() == pyatspi.ROLE_TEXT and a.name == "Output file:",
                         "the print dialog's output file box", root=dialog)
    s.display.click(box)
    window = s.dialogs.window("Print")
    s.display.key("ctrl+a", window=window)
    s.display.type("/proc/", window=window)
    slowest = keeps_answering(s, ping, probe, "the print dialog with /proc/ as its output file")
    harness.wait_for_equal(lambda: harness.text(box), "/proc/", "the print dialog's output file box")
    browse = click_until(s, probe, s.widgets.button("...", root=dialog), "Print To File ...")
    slowest = max(slowest, keeps_answering(s, ping, probe, "the print dialog's browse dialog on /proc"))
    print(f"print dialog: the slowest answer took {slowest * 1000:.0f} ms")
    harness.wait_for_equal(lambda: look_in(s, browse).name, "/proc", "the browse dialog's folder")
    s.display.screenshot("faults_dialog_folders-print-browse.png")
    harness.press(s.widgets.button("Cancel", root=browse))
    s.dialogs.wait_to_close(browse)
    harness.press(s.widgets.button("Cancel", root=dialog))
    s.dialogs.wait_to_close(dialog)
    document_answers(s, area, title)


def make_odd_folder(files):
    """Fills the folder with entries that are not plain readable files; returns what the dialog must list."""
    folder = files.path
    os.mkfifo(os.path.join(folder, "pipe.htm"))
    files.listen(os.path.join(folder, "socket.htm"))
    # The kernel's message device: a read waits for the next message.
    os.mknod(os.path.join(folder, "kmsg.htm"), 0o600 | 0o020000, os.makedev(1, 11))
    locked = os.path.join(folder, "locked.htm")
    harness.write_bytes(locked, b"<P>secret</P>")
    os.chmod(locked, 0)
    with open(os.path.join(folder, "sparse.htm"), "wb") as f:
        f.truncate(2 * 1024 ** 3)
    # A regular file by its kind whose name says nothing of its type. The *.htm filter hides it from the view,
    # yet the dialog's model learns of it all the same; a look inside would wait for the kernel's next message.
    os.symlink("/proc/kmsg", os.path.join(folder, "messages"))
    return "sparse.htm"


def first_subfolder(folder):
    return sorted(name for name in os.listdir(folder) if os.path.isdir(os.path.join(folder, name)))[0]


def main():
    if os.geteuid() != 0:
        harness.skip("the test needs root (to read /proc/kmsg and to make a device node)")
    with harness.FilesFolder("velloran-e2e-dialog-") as files:
        odd = files.path
        expect_odd = make_odd_folder(files)
        # No printer (nothing listens at that CUPS socket): the print dialog offers printing to a file.
        no_cups = os.path.join(odd, "no-cups.sock")
        with harness.Session.from_command_line("faults_dialog_folders", env={"CUPS_SERVER": no_cups}) as s:
            area = s.widgets.text_area()
            ping = WindowManagerPing(s.display.name)
            probe = AccessibilityProbe(s)
            try:
                harness.expect_equal(ping.answered(s.program.window, 5.0), True, "the program's answer to a first ping")
                message = failed_save(s, probe, "/proc/test.htm")
                # The system's words for a file that cannot be made there.
                harness.expect_equal(message, os.strerror(errno.ENOENT), "the message after the save to /proc/test.htm")
                # The folder of process 1, which always runs, sorts first.
                check_folder(s, ping, probe, area, "/proc", "/proc", "1", lambda: s.dialogs.wait_for("Open"))
                harness.fault_case(KIND, "/proc, after a save to /proc/test.htm failed",
                                   f'the save shows "{message}"; the next Open dialog lists /proc while the program '
                                   f"answers pings and AT-SPI within {ANSWER_WITHIN:g} s; "
                                   "Cancel returns to the document, typing works")
                for case, folder, listed, label in (
                        ("/sys/kernel", "/sys/kernel", first_subfolder("/sys/kernel"), "/sys/kernel"),
                        ("a folder of odd entries", odd, expect_odd,
                         "a folder with a FIFO, a socket, a device node (/dev/kmsg's), an unreadable file, "
                         "a 2 GB sparse file and a link to /proc/kmsg")):
                    check_folder(s, ping, probe, area, case, folder, listed,
                                 lambda folder=folder: type_into(s, probe, "Open", folder))
                    harness.fault_case(KIND, label,
                                       f"the Open dialog lists it while the program answers pings and AT-SPI "
                                       f"within {ANSWER_WITHIN:g} s; Cancel returns to "
                                       "the document, typing works")
                check_print_output_file(s, ping, probe, area)
                harness.fault_case(KIND, "the print dialog: /proc/ typed as the output file, then its browse button",
                                   f"the program answers pings and AT-SPI within {ANSWER_WITHIN:g} s while the name "
                                   "is completed from /proc and while the browse dialog lists it; Cancel twice "
                                   "returns to the document, typing works")
            finally:
                probe.close()
                ping.close()
            s.dialogs.exit_discarding()


if __name__ == "__main__":
    harness.run_test(main)
