#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into corpus/<target>/; each file is named after what it holds."""
import pathlib
import shutil
import struct

HERE = pathlib.Path(__file__).resolve().parent
SKELETON = (b"<HTML>\r\n<Head>\r\n<Title>Your_Title_Here</Title>\r\n</Head> \r\n<Body>\r\n"
            b"   \r\n  \r\n</Body>\r\n</HTML>\r\n")
SKELETON_CARET = 66
TITLE = SKELETON.index(b"Your_Title_Here")
TAG_KEYS = ["H1", "H2", "H3", "B1", "I1", "C1", "M1", "HL1", "OL", "LI", "HR", "BO", "IT", "BR", "MA", "NE"]


def write(target, seeds):
    folder = HERE / "corpus" / target
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    for name, data in seeds.items():
        (folder / name).write_bytes(data)


def load_save_seed(document, start, length):
    # The last four bytes of the document choose the selection.
    return document + struct.pack("<HH", start, length)


def load_save():
    return {
        "empty": b"",
        "skeleton.htm": SKELETON,
        "skeleton-title-selected": load_save_seed(SKELETON, TITLE, len("Your_Title_Here")),
        "nul-cr-lf-mix": b"a\0b\r\nc\rd\ne\0\r\0\n\r\r\n\n\0",
        "ff-runs": b"\xff" * 48 + b"\r\n" + b"\xfe\xff\x00\xff" + b"\xff" * 16,
        "every-byte": bytes(range(256)),
        "lone-cr-lines": b"<P>one\r<P>two\r<P>three\r",
        "no-final-line-end": b"<P>the last line has no end",
        "selection-from-inside-crlf": load_save_seed(b"<B>x</B>\r\n<I>y</I>\r\n", 9, 5),
        "selection-to-inside-crlf": load_save_seed(b"ab\r\ncd\r\n", 0, 3),
    }


def tag_seed(key, text, start, length):
    return bytes([TAG_KEYS.index(key)]) + struct.pack("<HH", start, length) + text


def tags():
    crlf = b"ab\r\ncd\r\nef"
    return {
        "H1-title-of-skeleton": tag_seed("H1", SKELETON, TITLE, len("Your_Title_Here")),
        "H2-empty-text": tag_seed("H2", b"", 0, 0),
        "H3-whole-line": tag_seed("H3", b"<P>\r\nHeading\r\n", 5, 7),
        "B1-at-skeleton-caret": tag_seed("B1", SKELETON, SKELETON_CARET, 0),
        "I1-ff-run-selected": tag_seed("I1", b"x" + b"\xff" * 20 + b"y", 1, 20),
        "C1-selection-from-inside-crlf": tag_seed("C1", crlf, 3, 3),
        "M1-selection-to-inside-crlf": tag_seed("M1", crlf, 0, 3),
        "HL1-replaces-selection": tag_seed("HL1", b"see here please", 4, 4),
        "OL-selection-is-one-lf": tag_seed("OL", crlf, 3, 1),
        "LI-caret-inside-crlf": tag_seed("LI", crlf, 3, 0),
        "HR-caret-at-end": tag_seed("HR", crlf, len(crlf), 0),
        "BO-selection-with-nul": tag_seed("BO", b"a\0b\0c", 1, 3),
        "IT-selection-is-one-cr": tag_seed("IT", b"x\ry\r\nz", 1, 1),
        "BR-lone-cr-text": tag_seed("BR", b"one\rtwo\rthree", 4, 0),
        "MA-replaces-nul-and-ff": tag_seed("MA", b"a\0\xff\xff\r\n", 1, 3),
        "NE-clears-skeleton": tag_seed("NE", SKELETON, SKELETON_CARET, 5),
    }


# fuzz_recent: keys are picked by a byte (see fuzz_recent.cpp), texts are a length byte and
# bytes, or 0x80 | n for the n-th text seen before.
KEY = {f"RecentFile{n}": n for n in range(10)}
KEY.update({"recentfile1": 10, "RecentFile01": 11, "RecentFile10": 12, " RecentFile1": 13, "Zebra": 14})
NOTE, LOAD, IS_RECENT, RESTART = 0, 1, 2, 3


def text(value):
    data = value.encode("utf-8")
    assert len(data) < 48
    return bytes([len(data)]) + data


def seen(n):
    return bytes([0x80 | n])


def recent_seed(entries, operations):
    out = bytes([len(entries)])
    for key, value in entries:
        out += bytes([KEY[key]]) + value
    for op in operations:
        out += op
    return out


def note(t):
    return bytes([NOTE]) + t


def is_recent(t):
    return bytes([IS_RECENT]) + t


def recent():
    return {
        "five-paths-drop-the-oldest": recent_seed(
            [], [note(text(p)) for p in ("/w/a.htm", "/w/b.htm", "/w/c.htm", "/w/d.htm", "/w/e.htm")]
            + [bytes([LOAD]), bytes([RESTART])]),
        "same-path-keeps-its-place": recent_seed(
            [], [note(text("/w/a.htm")), note(text("/w/b.htm")), note(seen(0)), is_recent(seen(0)),
                 is_recent(text("/W/A.HTM"))]),
        "others-keys-and-empty-values": recent_seed(
            [("Zebra", text("/not/ours")), ("RecentFile1", text("/one")), ("RecentFile2", text("")),
             ("RecentFile3", text("/three")), ("RecentFile9", text("/nine"))],
            [bytes([LOAD]), note(text("/new")), bytes([RESTART])]),
        "first-key-empty": recent_seed(
            [("RecentFile1", text("")), ("RecentFile2", text("/two")), ("RecentFile4", text("/four"))],
            [bytes([LOAD]), is_recent(seen(1)), note(text("/x")), bytes([RESTART])]),
        "one-path-under-three-keys": recent_seed(
            [("RecentFile1", text("/a")), ("RecentFile2", seen(0)), ("RecentFile3", seen(0))],
            [bytes([LOAD]), note(seen(0)), note(text("/b")), is_recent(seen(1)), bytes([RESTART])]),
        "keys-almost-ours": recent_seed(
            [("recentfile1", text("/lower")), ("RecentFile01", text("/zero")), ("RecentFile10", text("/ten")),
             (" RecentFile1", text("/space")), ("RecentFile0", text("/nought")), ("RecentFile5", text("/five"))],
            [bytes([LOAD]), note(text("/p")), bytes([RESTART])]),
        "paths-with-unusual-characters": recent_seed(
            [], [note(text(" /w/R&D\tnotes ,;=#\"\\.htm ")), note(text("/w/\u00fc\u20ac.htm")),
                 note(text("C:\\WEB\\A.HTM")), note(text("c:\\web\\a.htm")), bytes([RESTART])]),
    }


if __name__ == "__main__":
    write("fuzz_load_save", load_save())
    write("fuzz_tags", tags())
    write("fuzz_tags_scintilla", tags())
    write("fuzz_recent", recent())
