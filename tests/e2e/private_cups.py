"""A CUPS server of the test's own, with PDF queues whose output the test reads back."""

import os
import re
import shutil
import subprocess
import tempfile

from processes import Child
from waits import HarnessError, wait_until


class PrivateCups:
    """A cupsd of the test's own on a unix socket in a temp folder, with the given PDF queues (the first is
    the default; none at all is a machine without printers). A queue's PDF is in output(queue)."""

    PPD = "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd"

    def __init__(self, logs, queues=()):
        self.logs = logs
        self.queues = list(queues)
        self.daemon = None
        self.root = None

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix="velloran-e2e-cups-")
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start(self):
        # cupsd runs its filters as an unprivileged user, who must reach the queues' output folder.
        os.chmod(self.root, 0o755)
        for folder in ("etc/ppd", "spool/tmp", "cache", "state", "out"):
            os.makedirs(os.path.join(self.root, folder))
        os.chmod(os.path.join(self.root, "out"), 0o777)
        shutil.rmtree(self.logs, ignore_errors=True)
        os.makedirs(self.logs)
        self.socket = os.path.join(self.root, "cups.sock")
        self.env = dict(os.environ, CUPS_SERVER=self.socket)
        conf = os.path.join(self.root, "cupsd.conf")
        files_conf = os.path.join(self.root, "cups-files.conf")
        with open(conf, "w") as f:
            # Only this socket, no browsing, and every operation open to the test's own user.
            f.write("\n".join([
                f"Listen {self.socket}", "LogLevel info", "Browsing No", "WebInterface No", "DefaultAuthType None",
                "DefaultPolicy open", "<Policy open>", "JobPrivateAccess all", "JobPrivateValues none",
                "SubscriptionPrivateAccess all", "SubscriptionPrivateValues none",
                "<Limit All>", "Order deny,allow", "Allow all", "</Limit>", "</Policy>",
                "<Location />", "Order deny,allow", "Allow all", "</Location>", ""]))
        with open(files_conf, "w") as f:
            # Every file cupsd writes stays in the folder; FileDevice allows the file:// queues the test reads.
            f.write("\n".join([
                "FileDevice Yes", f"ServerRoot {self.root}/etc", f"ServerKeychain {self.root}/etc/ssl",
                f"RequestRoot {self.root}/spool", f"TempDir {self.root}/spool/tmp", f"CacheDir {self.root}/cache",
                f"StateDir {self.root}/state", f"Printcap {self.root}/printcap", f"AccessLog {self.logs}/access_log",
                f"ErrorLog {self.logs}/error_log", f"PageLog {self.logs}/page_log", "SystemGroup root", ""]))
        self.daemon = Child("cupsd", ["cupsd", "-f", "-c", conf, "-s", files_conf], self.env,
                            os.path.join(self.logs, "cupsd.log"))

        def ready():
            if not self.daemon.running():
                raise HarnessError("cupsd ended at start:\n" + self.daemon.log_text())
            return os.path.exists(self.socket) and "is running" in self.lp("lpstat", "-r", check=False).stdout
        wait_until(ready, "the private cupsd to answer on its socket")
        for index, queue in enumerate(self.queues):
            self.add_queue(queue, default=index == 0)

    def add_queue(self, queue, default=True):
        """Adds a PDF queue that accepts jobs and prints them to output(queue)."""
        self.lp("lpadmin", "-p", queue, "-E", "-v", f"file://{self.output(queue)}", "-m", self.PPD)
        if default:
            self.lp("lpadmin", "-d", queue)

    def output(self, queue):
        return os.path.join(self.root, "out", f"{queue}.pdf")

    def lp(self, *argv, check=True):
        """Runs a CUPS tool against this cupsd."""
        try:
            result = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                    timeout=30)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"timed out running {' '.join(argv)}") from None
        if check and result.returncode != 0:
            raise HarnessError(f"{' '.join(argv)} failed ({result.returncode}): {result.stderr.strip()}")
        return result

    def jobs(self, queue, which):
        """The ids of a queue's jobs: which is "completed" or "not-completed"."""
        listing = self.lp("lpstat", "-W", which, "-o", queue).stdout
        return re.findall(rf"^({re.escape(queue)}-\d+)\s", listing, re.MULTILINE)

    def __exit__(self, kind, value, tb):
        if self.daemon is not None:
            self.daemon.stop()
            self.daemon = None
        if self.root:
            shutil.rmtree(self.root, ignore_errors=True)
        return False
