"""Saving through the real Save dialog keeps what the file is: a hard-linked file is written in place and
both names hold the new text; a link stays a link and its target gets the text; a file owned by another
user, with an ACL entry and a user.* attribute, keeps them all; a file in an immutable folder is written
in place. Each is compared before and after with stat, readlink, getfattr and getfacl."""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402

OLD = b"<HTML>\r\n<Body>the old page</Body>\r\n</HTML>\r\n" * 40


def tool(*argv):
    """A tool's output with its "# file:" line dropped (that names the path, not the file)."""
    out = subprocess.run(argv, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode()
    return "\n".join(line for line in out.splitlines() if not line.startswith("# file:"))


def snapshot(path):
    """What a name is: a link's text, or the file's inode, links, mode, owner, attributes, ACL and bytes."""
    info = os.lstat(path)
    if os.path.islink(path):
        return {"link": os.readlink(path)}
    return {"inode": info.st_ino, "links": info.st_nlink, "mode": oct(info.st_mode), "owner": (info.st_uid, info.st_gid),
            "attributes": tool("getfattr", "-d", "-m", "-", path), "acl": tool("getfacl", path),
            "bytes": harness.read_bytes(path)}


def identity(shot):
    return {key: value for key, value in shot.items() if key not in ("inode", "bytes")}


def hard_links(folder):
    path = os.path.join(folder, "linked.htm")
    harness.write_bytes(path, OLD)
    os.link(path, os.path.join(folder, "second name.htm"))
    return path, path, [os.path.join(folder, "second name.htm")], "in place"


def link_elsewhere(folder):
    target = os.path.join(folder, "elsewhere", "page.htm")
    os.mkdir(os.path.dirname(target))
    harness.write_bytes(target, OLD)
    link = os.path.join(folder, "link.htm")
    os.symlink("elsewhere/page.htm", link)
    return link, target, [link], "rename"


def owner_acl_attribute(folder):
    path = os.path.join(folder, "theirs.htm")
    harness.write_bytes(path, OLD)
    os.chown(path, 1234, 5678)
    subprocess.run(["setfacl", "-m", "u:4321:rw", path], check=True)
    os.setxattr(path, "user.velloran.note", b"kept")
    return path, path, [], "rename"


def immutable_folder(folder):
    locked = os.path.join(folder, "locked")
    os.mkdir(locked)
    path = os.path.join(locked, "page.htm")
    harness.write_bytes(path, OLD)
    subprocess.run(["chattr", "+i", locked], check=True)
    return path, path, [], "in place"


FIXTURES = [("two hard links", hard_links, False),
            ("a link to a file in another folder", link_elsewhere, False),
            ("owned by 1234:5678, an ACL entry and a user.* attribute, saved as root", owner_acl_attribute, True),
            ("a writable file in an immutable folder (chattr +i)", immutable_folder, True)]


def save_through_dialog(s, area, name, expected):
    s.display.key("ctrl+s")
    s.dialogs.choose_file("Save As", name)
    # Each fixture is a file the document never held: the program asks before it replaces it.
    box = s.dialogs.message_box("Velloran")
    harness.expect_equal(harness.labels(box), [f"{name} already exists.\nDo you want to replace it?"],
                         "the question before the save")
    harness.press(s.widgets.button("Replace", root=box))
    s.dialogs.wait_to_close(box)
    harness.wait_for_equal(s.widgets.frame_title, f"Corvane Velloran - [{name.upper()}]",
                           "the frame's title after the save")
    harness.expect_equal(harness.text_bytes(area) + b"\r\n", expected, "the document after the save")


def check_kept(what, path, target, others, way, before, after):
    harness.expect_equal(after[target]["bytes"], before["expected"], f"{what}: the saved file's bytes")
    harness.expect_equal(identity(after[target]), identity(before[target]), f"{what}: the file's identity")
    same_inode = after[target]["inode"] == before[target]["inode"]
    harness.expect_equal(same_inode, way == "in place", f"{what}: the same inode (written in place)")
    for other in others:
        if "link" in before[other]:
            harness.expect_equal(after[other], before[other], f"{what}: the link {other}")
        else:
            harness.expect_equal(after[other]["bytes"], before["expected"], f"{what}: the other name's bytes")
            harness.expect_equal(after[other]["inode"], after[target]["inode"], f"{what}: the other name's inode")


def main():
    folder = tempfile.mkdtemp(prefix="velloran-e2e-keeping-")
    immutable = []
    skipped = []
    try:
        with harness.Session.from_command_line("saving_keeps_files") as s:
            area = s.widgets.text_area()
            s.display.type("kept ")
            harness.wait_for_text(area, lambda t: "kept " in t, "the typed text")
            expected = harness.text_bytes(area) + b"\r\n"
            for what, make, needs_root in FIXTURES:
                if needs_root and os.geteuid() != 0:
                    skipped.append(what)
                    continue
                path, target, others, way = make(folder)
                if make is immutable_folder:
                    immutable.append(os.path.dirname(path))
                before = {name: snapshot(name) for name in [target] + others}
                before["expected"] = expected
                folder_entries = sorted(os.listdir(os.path.dirname(target)))
                save_through_dialog(s, area, path, expected)
                after = {name: snapshot(name) for name in [target] + others}
                check_kept(what, path, target, others, way, before, after)
                harness.expect_equal(sorted(os.listdir(os.path.dirname(target))), folder_entries,
                                     f"{what}: the folder's entries (no temporary file left)")
                print(f"{what}: saved {'in place' if way == 'in place' else 'by rename'}, identity kept")
    finally:
        for locked in immutable:
            subprocess.run(["chattr", "-i", locked], check=False)
        shutil.rmtree(folder, ignore_errors=True)
    # Reported as a skip: some fixtures need root, and the others ran and passed.
    if skipped:
        harness.skip(f"these fixtures need root: {'; '.join(skipped)}")


if __name__ == "__main__":
    harness.run_test(main)
