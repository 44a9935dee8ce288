"""The committed pictures are what tools/make_icons.py draws: drawn again into a folder of the test's
own, each equals the committed one byte for byte, and no picture stands beside them that it does not draw."""

import os
import subprocess
import sys
import tempfile

import installed  # first: it puts the end-to-end harness on the path
import harness

SOURCE = os.path.normpath(os.path.join(installed.HERE, "..", ".."))
SCRIPT = os.path.join(SOURCE, "tools", "make_icons.py")
# The script's option, the committed folder, and which of the folder's files are pictures it draws.
OUTPUTS = [("--pictures", "src/desktop/pictures", (".xpm", ".png")),
           ("--theme", "data/icons", (".png", ".svg"))]


def differences(drawn, committed, endings):
    """What differs between the pictures drawn into one folder and the committed ones."""
    found = []
    names = sorted(os.listdir(drawn))
    kept = sorted(name for name in os.listdir(committed) if name.endswith(endings))
    if names != kept:
        found.append(f"{committed} holds {kept}, the script draws {names}")
    for name in set(names) & set(kept):
        with open(os.path.join(drawn, name), "rb") as new, open(os.path.join(committed, name), "rb") as old:
            if new.read() != old.read():
                found.append(f"{os.path.join(committed, name)} is not what the script draws")
    return found


def main():
    installed.command_line()
    with tempfile.TemporaryDirectory(prefix="velloran-icons-") as folder:
        argv = [sys.executable, "-B", SCRIPT]
        for option, _, _ in OUTPUTS:
            argv += [option, os.path.join(folder, option.lstrip("-"))]
        subprocess.run(argv, check=True)
        found = []
        for option, committed, endings in OUTPUTS:
            found += differences(os.path.join(folder, option.lstrip("-")), os.path.join(SOURCE, committed), endings)
    harness.expect_equal(found, [], "the committed pictures against those make_icons.py draws now")
    print("every committed picture is what make_icons.py draws")


if __name__ == "__main__":
    harness.run_test(main)
