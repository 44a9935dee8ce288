"""What a whole session of the program leaves in the user's home folder: an Open dialog (accepted and
cancelled), a Save dialog, a Print dialog that prints, a Print dialog whose output file is browsed for
(in the program's own file dialog), and Exit leave exactly the page saved and the
settings store of the recent files, as the manual page says; Qt's dialogs keep nothing of their own
(no QtProject.conf with their history, last folder and sidebar). Every XDG folder points into the home
folder, so that a file written anywhere the desktop's rules allow shows in the listing. A second run that types
into the page keeps a private copy under $XDG_STATE_HOME/velloran/recovery while the change is unsaved; the save
takes it away, and nothing is left in that folder after the end."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402

QUEUE = "HomePDF"
PAGE = b"<P>a page of the user's</P>\r\n"


def listing(home):
    """Every file and folder under home, as paths relative to it (folders end with "/")."""
    found = set()
    for folder, folders, files in os.walk(home):
        relative = os.path.relpath(folder, home)
        prefix = "" if relative == "." else relative + "/"
        found.update(prefix + name + "/" for name in folders)
        found.update(prefix + name for name in files)
    return found


def xdg_folders(home):
    folders = {"XDG_CONFIG_HOME": ".config", "XDG_CACHE_HOME": ".cache", "XDG_DATA_HOME": ".local/share",
               "XDG_STATE_HOME": ".local/state"}
    for relative in folders.values():
        os.makedirs(os.path.join(home, relative), exist_ok=True)
    return {name: os.path.join(home, relative) for name, relative in folders.items()}


def print_to_file_browse(s):
    """The print dialog's "..." beside its output file, with printing to a PDF file chosen; both cancelled."""
    pyatspi = harness.atspi()
    s.display.key("ctrl+p")
    dialog = s.dialogs.wait_for("Print")
    printer = s.widgets.find(lambda a: a.getRole() == pyatspi.ROLE_COMBO_BOX, "the print dialog's printer", root=dialog)
    # Printing to a file is the printer list's last entry: the click gives the list the focus, Escape
    # folds its popup away and End takes the last entry.
    s.display.click(printer)
    s.display.xdotool("key", "--clearmodifiers", "Escape")
    s.display.key("End", window=s.dialogs.window("Print"))
    harness.wait_until(lambda: "PDF" in printer.name, "printing to a PDF file chosen")
    s.display.click(s.widgets.button("...", root=dialog))
    browse = s.dialogs.wait_for("Print To File ...")
    harness.press(s.widgets.button("Cancel", root=browse))
    s.dialogs.wait_to_close(browse)
    harness.press(s.widgets.button("Cancel", root=dialog))
    s.dialogs.wait_to_close(dialog)


def dialog_session(s, cups, opened, saved):
    s.widgets.text_area()
    s.dialogs.open_file(opened)
    area = s.widgets.active_text_area()
    harness.wait_for_equal(lambda: harness.text_bytes(area), PAGE, "the opened page's text")

    # An Open dialog cancelled: Qt's dialog would keep its state as it ends, chosen or not.
    s.display.key("ctrl+o")
    dialog = s.dialogs.wait_for("Open")
    s.display.key("Escape", window=s.dialogs.window("Open"))
    s.dialogs.wait_to_close(dialog)

    s.display.key("ctrl+s")
    s.dialogs.choose_file("Save As", saved)
    harness.wait_for_equal(lambda: harness.read_bytes(saved), PAGE + b"\r\n", "the saved page's bytes")

    s.display.key("ctrl+p")
    dialog = s.dialogs.wait_for("Print")
    harness.press(s.widgets.button("Print", root=dialog))
    s.dialogs.wait_to_close(dialog)
    harness.wait_until(lambda: cups.jobs(QUEUE, "completed") and not cups.jobs(QUEUE, "not-completed"),
                       "the print job to complete", timeout=60)

    print_to_file_browse(s)

    s.display.key("ctrl+e")
    harness.expect_equal(s.program.wait_for_exit(), 0, "velloran's exit code after Ctrl+E")


RECOVERY = ".local/state/velloran/recovery/"


def recovery_copies(home):
    return sorted(path for path in listing(home) if path.startswith(RECOVERY) and path != RECOVERY)


def recovery_session(s, env, saved, before):
    """A page typed into has its private copy while the change is unsaved; the save takes it away, and the
    end leaves the empty folder alone."""
    s.program.start(env=env)
    s.widgets.text_area()
    s.dialogs.open_file(saved)
    area = s.widgets.active_text_area()
    harness.wait_for_equal(lambda: harness.text_bytes(area), PAGE + b"\r\n", "the saved page's text")
    s.display.type("x")
    harness.wait_until(lambda: any(p.endswith(".copy") for p in recovery_copies(s.home)), "the changed page's copy")
    during = recovery_copies(s.home)
    s.display.key("ctrl+s")
    s.dialogs.choose_file("Save As", saved)
    harness.wait_for_equal(lambda: harness.read_bytes(saved), b"x" + PAGE + b"\r\n\r\n", "the page saved again")
    harness.wait_until(lambda: not any(p.endswith(".copy") for p in recovery_copies(s.home)), "the copy to go after the save")
    s.display.key("ctrl+e")
    harness.expect_equal(s.program.wait_for_exit(), 0, "velloran's exit code after the save and Ctrl+E")
    after = listing(s.home)
    with open(os.path.join(s.artifacts, "home_files-recovery-listing.txt"), "w") as f:
        f.write("".join(f"{path}\n" for path in during) + "--- after the end\n" + "".join(f"{path}\n" for path in sorted(after)))
    harness.expect_equal(recovery_copies(s.home), [], "what is left under recovery/ after a normal end")
    harness.expect_equal(sorted(after - before), [".local/state/velloran/", RECOVERY], "what typing added under $HOME")


def main():
    session = harness.Session.from_command_line("home_files", start_program=False)
    with harness.PrivateCups(os.path.join(session.artifacts, "home_files-cups-logs"), queues=[QUEUE]) as cups:
        session.extra_env["CUPS_SERVER"] = cups.socket
        with session as s:
            site = os.path.join(s.home, "site")
            os.makedirs(site)
            opened, saved = os.path.join(site, "Index.htm"), os.path.join(site, "Copy.htm")
            harness.write_bytes(opened, PAGE)
            env = xdg_folders(s.home)
            before = listing(s.home)
            s.program.start(env=env)
            dialog_session(s, cups, opened, saved)
            after = listing(s.home)
            # Kept as the closing record of what the session wrote.
            with open(os.path.join(s.artifacts, "home_files-listing.txt"), "w") as f:
                f.write("".join(f"{path}\n" for path in sorted(after)))
            harness.expect_equal(sorted(after - before),
                                 [".config/Nimbrel/", ".config/Nimbrel/Nimbrel.conf", "site/Copy.htm"],
                                 "what the session added under $HOME")
            harness.expect_equal(sorted(before - after), [], "what the session took away under $HOME")
            recovery_session(s, env, saved, after)


if __name__ == "__main__":
    harness.run_test(main)
