"""cmake --install puts every file of the program where the desktop looks for it, into a DESTDIR
under /usr and under any other prefix; the desktop entry and the AppStream metadata pass their
validators, the manual page renders without a warning, and the icons have their nominal sizes."""

import os
import re
import tempfile
import xml.etree.ElementTree as ElementTree

import installed  # first: it puts the end-to-end harness on the path
import harness


def check_files(root, expected):
    missing = [what for what, path in expected.items() if not os.path.isfile(path)]
    assert not missing, f"not installed under {root}: {missing}"
    found = {os.path.join(folder, name) for folder, _, names in os.walk(root) for name in names}
    extra = found - set(expected.values())
    assert not extra, f"installed beside the program's files: {sorted(extra)}"
    assert os.access(expected["program"], os.X_OK), "the program is not executable"


def check_desktop_entry(path):
    code, output = installed.run(["desktop-file-validate", path])
    assert code == 0 and not output, f"desktop-file-validate on {path}:\n{output}"
    entry = installed.desktop_entry(path)
    expected = {"Type": "Application", "Name": "Velloran", "GenericName": "HTML Editor",
                "Icon": installed.APP_ID, "Exec": "velloran", "StartupWMClass": "Velloran"}
    for key, value in expected.items():
        assert entry.get(key) == value, f"the desktop entry's {key}: expected {value!r}, got {entry.get(key)!r}"
    assert entry.get("Comment"), "the desktop entry has no Comment"
    assert "WebDevelopment" in entry.get("Categories", "").split(";"), f"Categories: {entry.get('Categories')!r}"
    # The program reads no command line: no file manager may offer it to open a file.
    assert "MimeType" not in entry, f"the desktop entry has a MimeType line: {entry['MimeType']!r}"
    assert "%" not in entry["Exec"], f"Exec takes a file: {entry['Exec']!r}"


def check_metainfo(path, version):
    code, output = installed.run(["appstreamcli", "validate", "--no-net", path])
    assert code == 0, f"appstreamcli validate --no-net {path}:\n{output}"
    component = ElementTree.parse(path).getroot()
    texts = {tag: component.findtext(tag) for tag in ("id", "name", "summary", "metadata_license",
                                                       "project_license")}
    assert texts["id"] == installed.APP_ID, f"the component's id: {texts['id']!r}"
    for tag, value in texts.items():
        assert value, f"the metadata has no {tag}"
    launchable = component.find("launchable")
    assert launchable is not None and launchable.text == installed.APP_ID + ".desktop", "the launchable"
    assert component.find("content_rating") is not None, "the metadata has no content rating"
    releases = [release.get("version") for release in component.iter("release")]
    assert version in releases, f"no release {version} in {releases}"
    remote = [image.text for image in component.iter("image") if not (image.text or "").startswith("file:")]
    assert not remote, f"screenshots from elsewhere: {remote}"


def check_manual_page(path):
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
    code, output = installed.run(["man", "--warnings", "-E", "UTF-8", "-l", path], env=env)
    assert code == 0, f"man -l {path} failed:\n{output}"
    warnings = [line for line in output.splitlines() if re.search(r"warning|error", line, re.IGNORECASE)]
    assert not warnings, f"man -l {path} warns:\n" + "\n".join(warnings)
    flat = re.sub(r"\s+", " ", re.sub(r".\x08", "", output))
    for words in ("velloran - write HTML pages by hand", "takes no arguments", "Nimbrel/Nimbrel.conf",
                  "XDG_CONFIG_HOME", "QT_QPA_PLATFORM"):
        assert words in flat, f"the manual page does not say {words!r}:\n{output}"


def check_icons(files):
    for size in installed.ICON_SIZES:
        found = installed.png_size(files[f"{size} px icon"])
        assert found == (size, size), f"the {size} px icon is {found}"
    svg = ElementTree.parse(files["scalable icon"]).getroot()
    assert svg.tag == "{http://www.w3.org/2000/svg}svg" and svg.get("viewBox"), "the scalable icon is no SVG"
    assert len(svg.findall("{http://www.w3.org/2000/svg}path")) > 5, "the scalable icon draws nothing"


def project_version(build):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        return re.search(r"^CMAKE_PROJECT_VERSION:\w+=(.+)$", f.read(), re.MULTILINE).group(1)


def main():
    build, _ = installed.command_line()
    version = project_version(build)
    with tempfile.TemporaryDirectory(prefix="velloran-install-") as folder:
        destdir = os.path.join(folder, "destdir")
        root = installed.install(build, destdir)
        files = installed.files_for(root)
        check_files(destdir, files)
        check_desktop_entry(files["desktop entry"])
        check_metainfo(files["AppStream metadata"], version)
        check_manual_page(files["manual page"])
        check_icons(files)

        # Any prefix of the user's choice, without DESTDIR: the same files under it.
        prefix = os.path.join(folder, "home", ".local")
        check_files(prefix, installed.files_for(installed.install(build, None, prefix)))
    print("installed tree checked")


if __name__ == "__main__":
    harness.run_test(main)
