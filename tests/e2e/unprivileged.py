"""Cases about a permission (a file the user may not read, a settings file the user may not change) mean
nothing to root, who passes every permission check. As root, as in CI, such a case runs its script again
as the unprivileged uid 65534 (nobody); where that user cannot run it, the case is reported to CTest as
skipped, never as passed."""

import argparse
import os
import shutil
import signal
import subprocess
import sys

# unprivileged.skip and .SKIPPED, as tests called them, are the harness's own.
from harness import SKIPPED, skip

__all__ = ["NOBODY", "SKIPPED", "run_as_unprivileged_user", "skip"]

NOBODY = 65534


def _as_nobody(argv):
    return ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", "--", *argv]


def _artifacts_for_nobody(artifacts):
    folder = os.path.join(os.path.abspath(artifacts), "as-nobody")
    os.makedirs(folder, exist_ok=True)
    os.chown(folder, NOBODY, NOBODY)
    return folder


def _nobody_reaches(script, program):
    check = "import os, sys; sys.exit(0 if os.access(sys.argv[1], os.R_OK) and os.access(sys.argv[2], os.X_OK) else 1)"
    return subprocess.run(_as_nobody([sys.executable, "-c", check, script, program]),
                          stdin=subprocess.DEVNULL, timeout=30).returncode == 0


def run_as_unprivileged_user(case, argv):
    """Returns at once when this process is not root. As root, runs this script again with the same
    arguments (argv, without the interpreter and script) as uid 65534, its artifacts in a folder that user
    may write, and ends with the exit code of that run; skips the case when that user cannot run it here."""
    if os.geteuid() != 0:
        return
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--program", default=os.environ.get("VELLORAN_PROGRAM", ""))
    parser.add_argument("--artifacts", default=os.environ.get("VELLORAN_ARTIFACTS", "artifacts"))
    options, rest = parser.parse_known_args(argv)
    script = os.path.abspath(sys.argv[0])
    if shutil.which("setpriv") is None:
        skip(f"{case}: it needs an unprivileged user, and setpriv (util-linux) is not there to become uid {NOBODY}")
    if not _nobody_reaches(script, os.path.abspath(options.program)):
        skip(f"{case}: it needs an unprivileged user, and uid {NOBODY} cannot read {script} or run "
             f"{options.program} (a build inside a private folder?)")
    interpreter = [sys.executable] + (["-B"] if sys.flags.dont_write_bytecode else [])
    command = _as_nobody(interpreter + [script, *rest, "--program", os.path.abspath(options.program),
                                        "--artifacts", _artifacts_for_nobody(options.artifacts)])
    print(f"as root: the case runs as uid {NOBODY}: {' '.join(command)}", flush=True)
    child = subprocess.Popen(command, stdin=subprocess.DEVNULL)
    try:
        code = child.wait()
    finally:
        # A timeout of CTest ends this process with TERM; the run as nobody ends with it.
        if child.poll() is None:
            child.send_signal(signal.SIGTERM)
            child.wait(timeout=30)
    raise SystemExit(code if code >= 0 else 128 - code)
