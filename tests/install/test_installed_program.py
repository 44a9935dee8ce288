"""The program as installed (from a DESTDIR tree) on a desktop: its frame carries the title, the
WM_CLASS of the desktop entry's StartupWMClass and the icon theme's picture at every size (the
built-in one where no theme has it); Qt's own options change nothing; the Open dialog starts in
the home folder, not in the program's folder, then where the user last chose a file; and a
caption with "[*]" shows in the title bar as it is."""

import os
import re
import shutil
import tempfile

import installed
import harness  # noqa: E402  (tests/e2e, put on the path by installed)

QT_OPTIONS = ["-platform", "offscreen", "-reverse", "-qwindowtitle", "Not the frame's title",
              "-name", "not-velloran", "-style", "fusion"]


def icon_sizes(s):
    """The sizes of the pictures in the frame's _NET_WM_ICON."""
    text = s.display.run(["xprop", "-len", "100000000", "-id", s.program.window, "-notype", "-f", "_NET_WM_ICON",
                          "32c", " $0+\n", "_NET_WM_ICON"]).stdout
    values = [int(v) for v in re.findall(r"\d+", text.partition(" ")[2])]
    sizes, i = set(), 0
    while i + 1 < len(values):
        sizes.add((values[i], values[i + 1]))
        i += 2 + values[i] * values[i + 1]
    return sizes


def check_frame(s, entry):
    harness.expect_equal(s.display.window_title(), harness.FRAME_TITLE,
                         "the frame's title with Qt's -qwindowtitle given")
    wm_class = re.findall(r'"([^"]*)"', s.display.window_property("WM_CLASS"))
    harness.expect_equal(wm_class, ["velloran", entry["StartupWMClass"]], "WM_CLASS (instance, class)")
    themed = {(size, size) for size in installed.ICON_SIZES}
    # The theme is looked up once the frame has been on screen for a moment.
    harness.wait_for_equal(lambda: icon_sizes(s), themed, "the frame's icon sizes, from the installed icon theme")
    # Left to right as ever, though -reverse was given: the File menu at the frame's left edge.
    frame_x = s.display.window_geometry()[0]
    bar = s.widgets.find(lambda a: a.getRole() == harness.atspi().ROLE_MENU_BAR, "the menu bar")
    file_x = harness.extents(s.widgets.menu_item("File", root=bar))[0]
    if not 0 <= file_x - frame_x < 40:
        raise AssertionError(f"the File menu stands at x {file_x} in a frame from x {frame_x}: right to left")


def open_dialog_folder(s):
    """The folder the Open dialog starts in; the dialog is cancelled."""
    s.display.key("ctrl+o")
    dialog = s.dialogs.wait_for("Open")
    look_in = s.widgets.find(lambda a: a.getRole() == harness.atspi().ROLE_COMBO_BOX,
                             "the Open dialog's folder box", root=dialog)
    folder = look_in.name
    s.display.key("Escape", window=s.dialogs.window("Open"))
    s.dialogs.wait_to_close(dialog)
    return folder


def check_bracketed_caption(s, folder):
    path = os.path.join(folder, "a[*]b.htm")
    with open(path, "wb") as f:
        f.write(b"<P>[*]</P>\r\n")
    s.dialogs.open_file(path)
    harness.wait_for_equal(s.display.window_title, f"{harness.FRAME_TITLE} - [{path.upper()}]",
                           "the title bar with a caption holding [*]")


def theme_of_its_own(work):
    """A data folder that holds the hicolor theme's index alone. With /usr/share in the search path, a
    machine with the package installed has the program's icon there too, with a GTK icon cache: Qt then
    lists the sizes the cache gives, and its threshold match (a 22 px folder serves a request for 24)
    picks neighbours in the cache's order, so the window's sizes would be the machine's, not the
    installed tree's."""
    folder = os.path.join(work, "theme")
    os.makedirs(os.path.join(folder, "icons", "hicolor"))
    shutil.copy("/usr/share/icons/hicolor/index.theme", os.path.join(folder, "icons", "hicolor"))
    return folder


def main():
    build, artifacts = installed.command_line()
    work = tempfile.mkdtemp(prefix="velloran-installed-")
    try:
        root = installed.install(build, os.path.join(work, "destdir"))
        entry = installed.desktop_entry(installed.files_for(root)["desktop entry"])
        themed = {"XDG_DATA_DIRS": os.path.join(root, "share") + ":" + theme_of_its_own(work)}
        pages = os.path.join(work, "pages")
        os.makedirs(pages)
        with harness.Session(os.path.join(root, "bin", "velloran"), artifacts, "installed_program",
                             args=QT_OPTIONS, start_program=False) as s:
            # The search path is the program's alone: openbox needs the machine's own data folders.
            s.program.start(env=themed)
            check_frame(s, entry)
            harness.expect_equal(open_dialog_folder(s), s.home, "the Open dialog's first folder")
            check_bracketed_caption(s, pages)
            harness.expect_equal(open_dialog_folder(s), pages, "the Open dialog's folder after an open")
            s.display.screenshot("installed_program.png")
            s.display.key("ctrl+e")
            s.program.wait_for_exit()

            # No theme has the program's icon: the frame shows its built-in pictures, 2x included.
            no_theme = os.path.join(work, "no-theme")
            os.makedirs(no_theme)
            s.program.start(args=[], env={"XDG_DATA_DIRS": no_theme})
            harness.expect_equal(icon_sizes(s), {(16, 16), (32, 32), (64, 64)}, "the built-in icon's sizes")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    harness.run_test(main)
