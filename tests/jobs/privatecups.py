"""A CUPS server of the tests' own: a private cupsd with two queues that print to files.

The server lives in a temporary folder (configuration, spool, logs, its socket) and never
touches a system-wide CUPS. Clients find it through CUPS_SERVER, which `env()` sets; PRINTER
and LPDEST are removed so that the server's default queue is the default printer.

    with PrivateCups() as cups:
        subprocess.run([...], env=cups.env(os.environ))
        cups.wait_jobs("Tabwell_Test", 1)
        cups.pages("Tabwell_Test")

Run as a program it wraps a command: `privatecups.py -- COMMAND ARG…` starts the server, runs
the command with CUPS_SERVER and TABWELL_TEST_CUPS (the server's folder) set, stops the server
and exits with the command's exit code.

Each queue has a PPD that sends PDF through the pdftopdf filter (page ranges and copies are
made there, as on a printer without copies of its own) to the file out/<queue>.prn; a job
overwrites the file of the one before it on the same queue.
"""
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

CUPSD = "/usr/sbin/cupsd"
DEFAULT_QUEUE = "Tabwell_Test"
OTHER_QUEUE = "Tabwell_Other"
QUEUES = (DEFAULT_QUEUE, OTHER_QUEUE)

_PPD = """*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TABWELL.PPD"
*Manufacturer: "Tabwell"
*Product: "(Tabwell test printer)"
*ModelName: "Tabwell test printer"
*ShortNickName: "Tabwell test printer"
*NickName: "Tabwell test printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsManualCopies: True
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Page Region: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
"""


def _die_with_parent():
    # cupsd ends with the process that started it, even when that one is killed.
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


class PrivateCups:
    def __init__(self):
        self.dir = None
        self.socket = None
        self._proc = None

    # -- life ------------------------------------------------------------------------------

    def start(self):
        if not os.access(CUPSD, os.X_OK):
            raise RuntimeError(CUPSD + " is missing: scripts/setup installs CUPS")
        # A short path: the socket's name must fit a sockaddr_un.
        self.dir = tempfile.mkdtemp(prefix="tw-cups-", dir="/tmp")
        # cupsd started by root runs its filters as the user lp, which must reach the spool.
        os.chmod(self.dir, 0o755)
        for sub in ("spool", "spool/tmp", "cache", "state", "log", "out", "ppd"):
            os.makedirs(os.path.join(self.dir, sub), exist_ok=True)
        self.socket = os.path.join(self.dir, "cups.sock")
        self._write("cupsd.conf", "\n".join([
            "Listen " + self.socket,
            "LogLevel info",
            "WebInterface No",
            "Browsing No",
            "DefaultAuthType None",
            "<Location />",
            "  Order allow,deny",
            "  Allow all",
            "</Location>",
            ""]))
        self._write("cups-files.conf", "\n".join([
            "ServerRoot " + self.dir,
            "RequestRoot " + self.path("spool"),
            "TempDir " + self.path("spool", "tmp"),
            "CacheDir " + self.path("cache"),
            "StateDir " + self.path("state"),
            "ErrorLog " + self.path("log", "error_log"),
            "AccessLog " + self.path("log", "access_log"),
            "PageLog " + self.path("log", "page_log"),
            "FileDevice Yes",
            "Sandboxing relaxed",
            ""]))
        printers = []
        for queue in QUEUES:
            tag = "DefaultPrinter" if queue == DEFAULT_QUEUE else "Printer"
            printers += ["<%s %s>" % (tag, queue),
                         "DeviceURI file://" + self.output(queue),
                         "State Idle", "Accepting Yes", "Shared No",
                         "</%s>" % tag]
            self._write(os.path.join("ppd", queue + ".ppd"), _PPD)
        self._write("printers.conf", "\n".join(printers) + "\n")
        log = open(self.path("log", "cupsd.out"), "wb")
        try:
            self._proc = subprocess.Popen(
                [CUPSD, "-f", "-c", self.path("cupsd.conf"), "-s", self.path("cups-files.conf")],
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                preexec_fn=_die_with_parent)
        finally:
            log.close()
        deadline = time.monotonic() + 20
        while True:
            if self._proc.poll() is not None:
                raise RuntimeError("cupsd ended at start: " + self._logs())
            if os.path.exists(self.socket) and self._lpstat("-r").startswith(
                    "scheduler is running"):
                return self
            if time.monotonic() > deadline:
                self.stop()
                raise RuntimeError("cupsd did not start: " + self._logs())
            time.sleep(0.05)

    def stop(self):
        if self._proc is not None:
            if self._proc.poll() is None:
                self._proc.terminate()
                try:
                    self._proc.wait(10)
                except subprocess.TimeoutExpired:
                    self._proc.kill()
                    self._proc.wait()
            self._proc = None
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # -- what tests read -------------------------------------------------------------------

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def output(self, queue):
        """The file the queue's device writes."""
        return self.path("out", queue + ".prn")

    def env(self, base=None):
        """An environment whose CUPS clients see this server only."""
        e = {k: v for k, v in (base if base is not None else os.environ).items()
             if k not in ("PRINTER", "LPDEST")}
        e["CUPS_SERVER"] = self.socket
        return e

    def completed(self, queue):
        """The jobs of the queue CUPS reports as completed, e.g. ["Tabwell_Test-1"]."""
        out = self._lpstat("-W", "completed", "-o", queue)
        return [line.split()[0] for line in out.splitlines() if line.strip()]

    def wait_jobs(self, queue, count, timeout=60):
        """Waits until `count` jobs of the queue are completed and the device file is written."""
        deadline = time.monotonic() + timeout
        while True:
            done = self.completed(queue)
            if len(done) >= count and os.path.exists(self.output(queue)):
                return done
            if time.monotonic() > deadline:
                raise AssertionError("%s: %d of %d jobs completed; %s"
                                     % (queue, len(done), count, self._logs()))
            time.sleep(0.1)

    def pages(self, queue):
        """The number of pages in the queue's device file (a PDF)."""
        info = subprocess.run(["pdfinfo", self.output(queue)], capture_output=True, text=True,
                              check=True).stdout
        for line in info.splitlines():
            if line.startswith("Pages:"):
                return int(line.split()[1])
        raise AssertionError("pdfinfo gave no page count: " + info)

    def text(self, queue):
        return subprocess.run(["pdftotext", self.output(queue), "-"], capture_output=True,
                              text=True, check=True).stdout

    # -- inside ----------------------------------------------------------------------------

    def _write(self, name, text):
        with open(self.path(name), "w", encoding="utf-8") as f:
            f.write(text)

    def _lpstat(self, *args):
        proc = subprocess.run(["lpstat", *args], env=self.env(), capture_output=True, text=True)
        return proc.stdout

    def _logs(self):
        text = []
        for name in ("cupsd.out", "error_log"):
            try:
                with open(self.path("log", name), encoding="utf-8", errors="replace") as f:
                    text.append(f.read()[-4000:])
            except OSError:
                pass
        return "\n".join(text)



class CupsServerCase:
    """Mixin for a test case class: one private CUPS server for all its tests, as `cls.cups`."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.cups = PrivateCups().start()

    @classmethod
    def tearDownClass(cls):
        cls.cups.stop()
        super().tearDownClass()

def main(argv):
    if "--" not in argv or argv.index("--") == len(argv) - 1:
        sys.stderr.write("usage: privatecups.py -- COMMAND [ARG...]\n")
        return 2
    command = argv[argv.index("--") + 1:]
    with PrivateCups() as cups:
        env = cups.env()
        env["TABWELL_TEST_CUPS"] = cups.dir
        proc = subprocess.Popen(command, env=env)
        try:
            return proc.wait()
        except BaseException:
            proc.kill()
            proc.wait()
            raise


if __name__ == "__main__":
    # A terminating signal (a ctest time-out) still stops the server through the with block.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(main(sys.argv))
