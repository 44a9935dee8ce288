#!/usr/bin/env python3
"""Makes the README's table of fault cases from the tests labelled "faults".

Each fault test prints one line per case:  FAULT-CASE <tab> kind <tab> case <tab> what the program did.
This script runs `ctest -L faults -V` in a build folder (or reads a saved ctest log, "-" for standard input),
gathers those lines and writes a Markdown table (Kind | Case | What the program does), grouped by kind. An
output file's heading and introduction, the lines before its table, are kept.

    scripts/fault-table.py build                      # runs the tests, table to standard output
    scripts/fault-table.py build -o faults.md --save-log faults.log
    scripts/fault-table.py faults.log -o faults.md    # from a log kept earlier

Rows are grouped by kind (in alphabetical order); within a kind they keep the order of their test (by test
name) and of the lines in it, so parallel runs give the same table. Tests that failed, did not run or were
not built are named on standard error; their lines that did come are kept.
"""

import argparse
import os
import re
import subprocess
import sys

MARK = "FAULT-CASE"
# ctest -V puts "<test number>: " before each line a test writes.
LINE = re.compile(r"^(?:(\d+): )?" + MARK + r"\t(.*)$")
STARTED = re.compile(r"^\s*Start\s+(\d+): (\S+)")
FAILED = re.compile(r"^\s*\d+ - (\S+) \((.+)\)\s*$")
HEADER = ("Kind", "Case", "What the program does")


def run_ctest(build, ctest, jobs, log_path):
    """The output of `ctest -L faults -V` in build (its exit code is reported, not raised)."""
    argv = [ctest, "-L", "faults", "-V"] + (["-j", str(jobs)] if jobs else [])
    print(f"running {' '.join(argv)} in {build}", file=sys.stderr)
    result = subprocess.run(argv, cwd=build, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    output = result.stdout.decode("utf-8", "replace")
    if log_path:
        with open(log_path, "w", encoding="utf-8") as f:
            f.write(output)
    if result.returncode != 0:
        print(f"ctest ended with code {result.returncode}", file=sys.stderr)
    return output


def read_log(path):
    if path == "-":
        return sys.stdin.buffer.read().decode("utf-8", "replace")
    with open(path, "rb") as f:
        return f.read().decode("utf-8", "replace")


def collect(log):
    """The rows (kind, case, outcome) in table order, and the tests that did not pass."""
    names = {}
    found = []
    failed = []
    for line in log.splitlines():
        line = line.rstrip("\r")
        started = STARTED.match(line)
        if started:
            names[started.group(1)] = started.group(2)
            continue
        failure = FAILED.match(line)
        if failure:
            failed.append(f"{failure.group(1)} ({failure.group(2)})")
            continue
        match = LINE.match(line)
        if not match:
            continue
        fields = match.group(2).split("\t", 2)
        if len(fields) != 3 or not all(field.strip() for field in fields[:2]):
            print(f"skipped a malformed line: {line!r}", file=sys.stderr)
            continue
        test = names.get(match.group(1), match.group(1) or "")
        found.append((test, tuple(" ".join(field.split()) for field in fields)))
    rows = []
    seen = set()
    # sorted() is stable: the order of the lines of one test stays as they came.
    for test, row in sorted(found, key=lambda item: (item[1][0].casefold(), item[0])):
        if row not in seen:
            seen.add(row)
            rows.append(row)
    return rows, failed


def cell(text):
    """A table cell that shows the text as it is: Markdown's and HTML's special characters escaped."""
    text = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return re.sub(r"([\\`*_\[\]|])", r"\\\1", text)


def table(rows):
    lines = ["| " + " | ".join(HEADER) + " |", "|" + "|".join("---" for _ in HEADER) + "|"]
    previous = None
    for kind, case, outcome in rows:
        # The kind is written once, on the first row of its group.
        lines.append(f"| {cell(kind) if kind != previous else ''} | {cell(case)} | {cell(outcome)} |")
        previous = kind
    return "\n".join(lines) + "\n"


def preamble(path):
    """What stands before the table in an existing output file (its heading and introduction), kept as it is."""
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.readlines()
    except FileNotFoundError:
        return ""
    head = "| " + " | ".join(HEADER) + " |"
    for number, line in enumerate(lines):
        if line.rstrip("\n") == head:
            return "".join(lines[:number])
    return ""


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("source", help="a build folder (the tests are run there) or a saved ctest log ('-': stdin)")
    parser.add_argument("-o", "--output", help="write the table to this file instead of standard output")
    parser.add_argument("--save-log", help="keep ctest's output in this file (with a build folder)")
    parser.add_argument("--ctest", default="ctest", help="the ctest to run (default: ctest)")
    parser.add_argument("-j", "--jobs", type=int, default=0, help="tests to run at once (ctest -j)")
    options = parser.parse_args(argv)

    if os.path.isdir(options.source):
        log = run_ctest(options.source, options.ctest, options.jobs, options.save_log)
    elif options.source == "-" or os.path.isfile(options.source):
        log = read_log(options.source)
    else:
        parser.error(f"{options.source} is neither a build folder nor a log file")

    rows, failed = collect(log)
    if "No tests were found" in log:
        print("ctest found no tests labelled 'faults'", file=sys.stderr)
    for test in failed:
        print(f"not passed: {test}", file=sys.stderr)
    if not rows:
        print(f"no {MARK} lines found", file=sys.stderr)
    text = table(rows)
    if options.output:
        text = preamble(options.output) + text
        with open(options.output, "w", encoding="utf-8") as f:
            f.write(text)
        print(f"{len(rows)} fault cases written to {options.output}", file=sys.stderr)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
