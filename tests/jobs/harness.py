"""Drives build/bin/tabwell end to end with the script backend, the way the host starts it.

Each run gets its own XDG_RUNTIME_DIR (instance lock), XDG_CONFIG_HOME (user settings),
TMPDIR and report folder, an answers file and a transcript that is parsed back.
"""
import ctypes
import functools
import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

TABWELL = os.environ.get("TABWELL_BIN", "")
MAKE_SAMPLE = os.environ.get("TABWELL_MAKE_SAMPLE", "")


def needs_tool(name):
    """For a test or test class that runs a program scripts/setup installs (pdftotext …):
    skipped where it is missing, except in CI (CI=true), where setup has run and a missing
    program is a fault that fails the test."""
    if shutil.which(name):
        return lambda obj: obj
    reason = name + " missing"
    if os.environ.get("CI", "").lower() not in ("true", "1", "yes"):
        return unittest.skip(reason)
    message = reason + " (scripts/setup installs it)"

    def failing(obj):
        if isinstance(obj, type):
            def setUp(self):
                self.fail(message)
            obj.setUp = setUp
            return obj

        @functools.wraps(obj)
        def test(self, *args, **kwargs):
            self.fail(message)
        return test
    return failing
def without_root_overrides():
    """Run as root, the program would write into read-only folders: it runs without the
    capabilities that override file permissions (dropped from the bounding set before exec)."""
    if os.geteuid() != 0:
        return
    libc = ctypes.CDLL(None, use_errno=True)
    for capability in (1, 2, 3):  # CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER
        if libc.prctl(24, capability, 0, 0, 0) != 0:  # PR_CAPBSET_DROP
            raise OSError(ctypes.get_errno(), "prctl")


def wait_for_file_open_in(test, proc, folder):
    """Waits until the started program is writing a file in `folder` (named or not yet
    named): one it holds open that has bytes in it."""
    inside = os.path.realpath(folder) + "/"
    fds = "/proc/%d/fd" % proc.pid
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and proc.poll() is None:
        try:
            for fd in os.listdir(fds):
                path = os.path.join(fds, fd)
                if os.readlink(path).startswith(inside) and os.stat(path).st_size > 0:
                    return
        except OSError:
            pass  # a descriptor closed while looking
        time.sleep(0.001)
    test.fail("the program wrote no file in " + folder)


class Result:
    def __init__(self, code, events, stdout, stderr):
        self.code = code
        self.events = events
        self.stdout = stdout
        self.stderr = stderr

    def of(self, kind):
        return [e for e in self.events if e.get("event") == kind]

    def messages(self):
        return [e["text"] for e in self.of("message")]

    def errors(self):
        return [e["message"] for e in self.of("error")]


class JobTestCase(unittest.TestCase):
    """A test case with a private home for the program: lock, settings, temporary files."""

    def setUp(self):
        if not TABWELL:
            self.skipTest("TABWELL_BIN not set")
        self.home = tempfile.mkdtemp(prefix="tabwell-test-")
        self.addCleanup(shutil.rmtree, self.home, True)
        for sub in ("run", "config", "tmp", "reports", "work"):
            os.makedirs(os.path.join(self.home, sub))
        self.runtime_dir = os.path.join(self.home, "run")
        self.config_dir = os.path.join(self.home, "config")
        self.work = os.path.join(self.home, "work")

    def path(self, *parts):
        return os.path.join(self.home, *parts)

    def make_bid(self, name="bid.db", *options):
        """A bid database made by make-sample-bid with the given options."""
        db = os.path.join(self.work, name)
        subprocess.run([MAKE_SAMPLE, *options, db], check=True)
        return db

    def _prepare(self, arg1, job, params, answers, env, program):
        script = self.path("answers.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write("\n".join(answers) + "\n")
        log = self.path("transcript.jsonl")
        if os.path.exists(log):
            os.remove(log)
        e = {k: v for k, v in os.environ.items()
             if k not in ("DISPLAY", "WAYLAND_DISPLAY", "PRINTER", "LPDEST")}
        e.update({
            # A server that is not there, unless a test gives its own: nothing is printed on
            # a printer of the machine.
            "CUPS_SERVER": self.path("no-cups-server"),
            "TABWELL_UI": "script",
            "TABWELL_UI_SCRIPT": script,
            "TABWELL_UI_LOG": log,
            "TABWELL_REPORT_DIR": self.path("reports"),
            "XDG_RUNTIME_DIR": self.runtime_dir,
            "XDG_CONFIG_HOME": self.config_dir,
            "TMPDIR": self.path("tmp"),
        })
        e.update(env or {})
        args = [program or TABWELL, arg1] + ([job] if job is not None else []) + list(params)
        return args, e, log

    def tabwell(self, arg1, job=None, *params, answers=(), env=None, cwd=None, timeout=120,
                program=None, preexec=None):
        args, e, log = self._prepare(arg1, job, params, answers, env, program)
        proc = subprocess.run(args, env=e, cwd=cwd or self.work, capture_output=True,
                              timeout=timeout, stdin=subprocess.DEVNULL, preexec_fn=preexec)
        events = []
        if os.path.exists(log):
            with open(log, encoding="utf-8") as f:
                events = [json.loads(line) for line in f if line.strip()]
        return Result(proc.returncode, events, proc.stdout.decode("utf-8", "replace"),
                      proc.stderr.decode("utf-8", "replace"))

    def start_tabwell(self, arg1, job=None, *params, answers=(), env=None):
        """Starts the program without waiting for it; the caller waits (or stops it)."""
        args, e, _ = self._prepare(arg1, job, params, answers, env, None)
        proc = subprocess.Popen(args, env=e, cwd=self.work, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(proc.wait)
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        return proc
