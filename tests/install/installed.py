"""The program installed from the build tree into a folder of the test's own, as a package would
install it under /usr, and what the installed tree holds."""

import argparse
import configparser
import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

APP_ID = "org.corvane.Velloran"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
PREFIX = "/usr"


def command_line():
    """--build (the build folder), --artifacts (where pictures and logs go)."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--artifacts", default="artifacts")
    options = parser.parse_args()
    os.makedirs(options.artifacts, exist_ok=True)
    return os.path.abspath(options.build), os.path.abspath(options.artifacts)


def install(build, destdir, prefix=PREFIX):
    """cmake --install into destdir (DESTDIR) under prefix; returns the root of the installed prefix."""
    env = dict(os.environ)
    if destdir:
        env["DESTDIR"] = destdir
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    return (destdir or "") + prefix


def files_for(prefix_root):
    """Every file the program installs, by path under the prefix."""
    share = "share"
    files = {
        "program": "bin/velloran",
        "desktop entry": f"{share}/applications/{APP_ID}.desktop",
        "AppStream metadata": f"{share}/metainfo/{APP_ID}.metainfo.xml",
        "manual page": f"{share}/man/man1/velloran.1.gz",
        "scalable icon": f"{share}/icons/hicolor/scalable/apps/{APP_ID}.svg",
        "copyright": f"{share}/doc/velloran/copyright",
        "changelog": f"{share}/doc/velloran/changelog.gz",
    }
    for size in ICON_SIZES:
        files[f"{size} px icon"] = f"{share}/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"
    return {what: os.path.join(prefix_root, path) for what, path in files.items()}


def desktop_entry(path):
    parser = configparser.RawConfigParser(delimiters=("=",), interpolation=None)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return dict(parser["Desktop Entry"])


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def run(argv, **kwargs):
    """Runs a tool; returns (exit code, its output and error text)."""
    result = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, text=True, **kwargs)
    return result.returncode, (result.stdout + result.stderr).strip()
