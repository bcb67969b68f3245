"""Every job code of the table under the real Qt windows, on private virtual displays, each
window answered from outside as a person would (desktop.py): each job must end with the exit
code and write the files that the same job writes under the script backend.

Jobs run in parallel, one display per worker, each run with its own home, runtime folder
(instance lock), settings, temporary and report folders and its own copy of the bid.
TABWELL_DESKTOP_SHOTS=DIR keeps a screenshot of the first window of each kind there.
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import json
import tempfile
import threading
import unittest

import desktop
from harness import MAKE_SAMPLE, TABWELL, JobTestCase

ORGANISATIONS = ("105", "104", "113")
UNKNOWN = "보고서를 선택하지 않았습니다!!!"
WORKERS = 3
SHOTS = os.environ.get("TABWELL_DESKTOP_SHOTS") or None
LEAKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "qt-leaks.supp")


def tree(folder):
    """relative path -> bytes of every file under the folder, hidden top-level entries (the
    toolkit's caches in a home folder) left out."""
    files = {}
    if not os.path.isdir(folder):
        return files
    for root, dirs, names in os.walk(folder):
        if root == folder:
            dirs[:] = [d for d in dirs if not d.startswith(".")]
            names = [n for n in names if not n.startswith(".")]
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder)] = f.read()
    return files


class Side:
    """The private folders of one run and its environment."""

    def __init__(self, base, bid):
        self.base = base
        for sub in ("run", "config", "tmp", "reports", "out", "home", "work"):
            os.makedirs(os.path.join(base, sub), mode=0o700)
        self.db = os.path.join(base, "work", "bid.db")
        shutil.copyfile(bid, self.db)
        self.out = self.path("out")
        self.log = self.path("transcript.jsonl")

    def path(self, *parts):
        return os.path.join(self.base, *parts)

    def env(self, ui, answers=()):
        e = {k: v for k, v in os.environ.items()
             if k not in ("DISPLAY", "WAYLAND_DISPLAY", "PRINTER", "LPDEST", "QT_QPA_PLATFORM",
                          "TABWELL_UI_SCRIPT", "TABWELL_UI_LOG")}
        e.update({"CUPS_SERVER": self.path("no-cups-server"), "TABWELL_UI": ui,
                  "TABWELL_REPORT_DIR": self.path("reports"), "XDG_RUNTIME_DIR": self.path("run"),
                  "XDG_CONFIG_HOME": self.path("config"), "TMPDIR": self.path("tmp"),
                  "HOME": self.path("home")})
        if ui == "qt":
            e["LSAN_OPTIONS"] = ":".join(filter(None, (
                e.get("LSAN_OPTIONS"), "suppressions=" + LEAKS, "print_suppressions=0")))
        if ui == "script":
            script = self.path("answers.txt")
            with open(script, "w", encoding="utf-8") as f:
                f.write("\n".join(answers) + "\n")
            e.update({"TABWELL_UI_SCRIPT": script, "TABWELL_UI_LOG": self.log})
        return e

    def files(self):
        return {"out": tree(self.out), "home": tree(self.path("home"))}


def script_run(side, args, answers):
    if os.path.exists(side.log):
        os.remove(side.log)
    r = subprocess.run(args, env=side.env("script", answers), cwd=side.path("work"),
                       capture_output=True, timeout=120, stdin=subprocess.DEVNULL)
    events = []
    if os.path.exists(side.log):
        with open(side.log, encoding="utf-8") as f:
            events = [json.loads(line) for line in f if line.strip()]
    return r.returncode, events, r.stderr.decode("utf-8", "replace")


class Workers:
    """A display per worker thread, all stopped at the end."""

    def __init__(self):
        self.local = threading.local()
        self.displays = []
        self.lock = threading.Lock()

    def display(self):
        if getattr(self.local, "display", None) is None:
            d = desktop.VirtualDisplay().__enter__()
            with self.lock:
                self.displays.append(d)
            self.local.display = d
        return self.local.display

    def stop(self):
        for d in self.displays:
            d.__exit__(None, None, None)


def compare(workers, base, bid, org, code, param="1"):
    """Runs one job under both backends; what differs, as texts (empty: the same)."""
    script = Side(os.path.join(base, "script"), bid)
    job = "%03d" % code
    args = [TABWELL, org + script.db, job, param]
    answers = ["save " + script.out + "/", "button yes"]
    s_code, events, s_err = script_run(script, args, answers)
    errors = [e["message"] for e in events if e.get("event") == "error"]
    if errors and "proposes none" in errors[0]:
        # A dialog without a proposed name needs one from the answer (job 3).
        shutil.rmtree(script.base)
        script = Side(os.path.join(base, "script"), bid)
        args = [TABWELL, org + script.db, job, param]
        answers = ["save " + os.path.join(script.out, "x.xls"), "button yes"]
        s_code, events, s_err = script_run(script, args, answers)
    unknown = [e for e in events if e.get("text") == UNKNOWN]
    if unknown and code != 0:
        return [], True  # not a job: code 0 tries that path under Qt
    qt = Side(os.path.join(base, "qt"), bid)

    def to_qt(path):
        return path.replace(script.base, qt.base)

    run = desktop.QtRun(workers.display(), [TABWELL, org + qt.db, job, param], qt.env("qt"),
                        desktop.expected_windows(events, to_qt), cwd=qt.path("work"),
                        stderr_path=qt.path("stderr.txt"), shots=SHOTS).wait()
    problems = list(run.problems)
    if run.code != s_code:
        problems.append("exit code %s, under the script backend %s\n%s" %
                        (run.code, s_code, run.stderr[-1500:]))
    s_files, q_files = script.files(), qt.files()
    if s_files != q_files:
        problems.append("files differ: script %s, qt %s" % (
            {k: sorted(v) for k, v in s_files.items()}, {k: sorted(v) for k, v in q_files.items()}))
    if "has no installed stand-in" in run.stderr:
        problems.append("font warning: " + run.stderr[-500:])
    return problems, bool(unknown)


@unittest.skipUnless(TABWELL and MAKE_SAMPLE, "TABWELL_BIN not set")
class EveryJobUnderQt(JobTestCase):
    def setUp(self):
        super().setUp()
        missing = desktop.missing_tools()
        if missing:
            self.fail("missing %s: scripts/setup installs them" % ", ".join(missing))
        self.workers = Workers()
        self.addCleanup(self.workers.stop)

    def test_every_code_ends_and_writes_as_under_the_script_backend(self):
        bid = self.make_bid("bid.db", "--items", "12", "--parts", "2")
        cases = [(org, code) for org in ORGANISATIONS for code in range(0, 184)]

        def one(case):
            org, code = case
            base = tempfile.mkdtemp(prefix="%s-%03d-" % case, dir=self.home)
            try:
                return case, compare(self.workers, base, bid, org, code)
            finally:
                shutil.rmtree(base, True)

        failures = {}
        unknown = set()
        with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
            for (org, code), (problems, is_unknown) in pool.map(one, cases):
                if problems:
                    failures["%s %03d" % (org, code)] = problems
                if is_unknown:
                    unknown.add(code)
        self.assertEqual(failures, {})
        # The codes the table serves must have run as jobs, not as unknown codes.
        self.assertLess(len(unknown), 60)


if __name__ == "__main__":
    unittest.main()


@unittest.skipUnless(TABWELL and MAKE_SAMPLE, "TABWELL_BIN not set")
class PrintingWithoutPrinter(JobTestCase):
    """A person prints from the preview on a machine without printers: the print options offer
    only a file, the save dialog asks where, the pages go there and the preview stays open
    until closed."""

    def test_the_pages_go_to_the_pdf_the_user_names(self):
        missing = desktop.missing_tools()
        if missing:
            self.fail("missing %s: scripts/setup installs them" % ", ".join(missing))
        bid = self.make_bid("bid.db", "--items", "12", "--parts", "2")
        script = Side(self.path("script"), bid)
        _, events, _ = script_run(script, [TABWELL, "105" + script.db, "075", "1"], [])
        (preview,) = [e for e in events if e.get("event") == "preview"]
        side = Side(self.path("qt"), bid)
        pdf = side.path("out", "pages.pdf")
        seen = []

        def on_window(run, window, kind, title):
            seen.append(kind)
            run.activate(window)
            if kind == "preview":
                self.preview = window
                run.shot("preview")
                # The tool bar's first button, 프린트.
                run.display.x("xdotool", "mousemove", "--window", str(window), "40", "15",
                              "click", "1")
            elif kind == "print-options":
                run.shot("print-options")
                run.key("Return")  # 확인: to the file, the only choice
            elif kind == "file":
                run.shot("pdf-save-dialog")
                run.key("ctrl+a")
                run.type(pdf)
                run.key("Return")
                for _ in range(600):
                    if os.path.exists(pdf) and not run.windows().count(window):
                        break
                    desktop.time.sleep(0.05)
                run.activate(self.preview)
                run.key("Escape")
            else:
                run.problems.append("unexpected %s %r" % (kind, title))
                run.key("Escape")
            return True

        with desktop.VirtualDisplay() as display:
            run = desktop.QtRun(display, [TABWELL, "105" + side.db, "075", "1"], side.env("qt"),
                                [], cwd=side.path("work"), stderr_path=side.path("stderr.txt"),
                                shots=SHOTS, on_window=on_window).wait()
        self.assertEqual((run.code, run.problems), (0, []), run.stderr[-2000:])
        self.assertEqual(seen, ["preview", "print-options", "file"])
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True)
        pages = re.search(r"^Pages:\s+(\d+)$", info.stdout, re.M)
        self.assertEqual(int(pages.group(1)) if pages else None, preview["pages"])
