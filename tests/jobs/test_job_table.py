"""Every job code runs on the sample bid for every organisation (101 to 119) and does what it
must there. One table names, per code, the parameters and the effect a run must have — a
workbook written, a report shown, an open dialog asked, a message given — and the
organisations where the effect differs; a code the table does not name has no job and says so.
A row lost from the job table, a variant of one organisation lost or given to another, or a
job that ends without doing anything fails here."""
import json
import os
import shutil
import socket
import subprocess
import tempfile
import threading
from concurrent.futures import ThreadPoolExecutor

from harness import JobTestCase
from report_runs import basic_bid_program

ORGANISATIONS = ["%03d" % (100 + n) for n in range(1, 20)]
NO_JOB = "보고서를 선택하지 않았습니다!!!"
NO_DATA = "엑셀 내보내기 할 데이타가 없습니다."
NO_EVIDENCE = "증빙자료 데이터베이스 파일을 찾을 수 없습니다: 1"
NOTICE_FAILED = "네트웍이 연결되어있지 않거나 해당 공지가 없습니다.\r\n"
XLS_MAGIC = b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"


class Run:
    """One run: exit code, the transcript without progress events, and the files it left in
    its home (the save answer's folder is out/)."""

    def __init__(self, code, events, files, stderr, home):
        self.code = code
        self.events = events
        self.files = files
        self.stderr = stderr
        self.home = home

    def kinds(self):
        return [e["event"] for e in self.events]

    def messages(self):
        return [e["text"] for e in self.events if e["event"] == "message"]


# ---- What a run must have done -----------------------------------------------------------------

def workbook(r, case, message=None):
    """A save dialog answered and one workbook written where it was told."""
    case.assertEqual(r.code, 0)
    case.assertEqual(r.kinds()[0], "save-dialog")
    written = [f for f in r.files if f.startswith("out/")]
    case.assertEqual(len(written), 1, r.files)
    with open(os.path.join(r.home, written[0]), "rb") as f:
        case.assertEqual(f.read(8), XLS_MAGIC, written[0])
    case.assertEqual(r.messages(), [message] if message else [])


def shown(r, case, also_workbook=False):
    """A report shown with at least one page (organisation 13's summaries also export it)."""
    case.assertEqual(r.code, 0)
    previews = [e for e in r.events if e["event"] == "preview"]
    case.assertEqual(len(previews), 1, r.events)
    case.assertGreater(previews[0]["pages"], 0)
    if also_workbook:
        case.assertIn("save-dialog", r.kinds())
        case.assertEqual(len([f for f in r.files if f.startswith("out/")]), 1, r.files)
    else:
        case.assertEqual(r.kinds(), ["preview"])


def asked(r, case, result):
    """An import asks for its workbook; cancelled, it ends with its result."""
    case.assertEqual(r.kinds(), ["open-dialog"])
    case.assertEqual(r.events[0]["answer"], "cancel")
    case.assertEqual(r.code, result)
    case.assertEqual(r.files, [])


def says(r, case, text, after_save=False):
    """One message box with this text (after the save dialog for an export), nothing written."""
    case.assertEqual(r.code, 0)
    case.assertEqual(r.kinds(), (["save-dialog"] if after_save else []) + ["message"])
    case.assertEqual(r.messages(), [text])
    case.assertEqual(r.files, [])


def quiet(r, case, result=0):
    """Nothing shown and nothing written, with this result."""
    case.assertEqual((r.code, r.events, r.files), (result, [], []))


def saved_without_dialog(r, case):
    """Job 94: the review trades saved into the fixed folder, without a dialog."""
    case.assertEqual((r.code, r.events), (0, []))
    case.assertEqual([os.path.dirname(f) for f in r.files], ["심사공종엑셀저장"])


def notice(r, case):
    """Job 33 on an address nothing answers: result 1, nothing shown, the cause noted for
    whoever looks afterwards, and the failure line in the notice file."""
    case.assertEqual((r.code, r.kinds(), r.files), (1, ["note"], []))
    case.assertIn("HTTP GET", r.events[0]["text"])
    with open(os.path.join(r.prefix, "Temp", "broad.txt"), "rb") as f:
        case.assertEqual(f.read().decode("utf-8"), NOTICE_FAILED)


def WORKBOOK(r, case):
    workbook(r, case)


def SHOWN(r, case):
    shown(r, case)


def ASKED(result):
    return lambda r, case: asked(r, case, result)


def SAYS(text, after_save=False):
    return lambda r, case: says(r, case, text, after_save)


def QUIET(result=0):
    return lambda r, case: quiet(r, case, result)


def CREATED(r, case):
    """Job 23 says where it wrote the workbook."""
    written = [f for f in r.files if f.startswith("out/")]
    case.assertEqual(len(written), 1, r.files)
    workbook(r, case, os.path.join(r.home, written[0]) + " 파일을 생성하였습니다.")


def PARAMETERS(code, fifth=False):
    return SAYS("파라미터를 확인하세요.(sParam1=%03d,sParam2=1,sParam3=,sParam4=%s)"
                % (code, ",sParam5=" if fifth else ""))


def ORGS(*numbers):
    return tuple("%03d" % (100 + n) for n in numbers)


# ---- The table: (codes, parameters, effect, {organisations: effect}) ----------------------------
# Parameter "1" is the sample's first part; the evidence database of the print and proof jobs
# is named by a parameter, and "1" names none. Job 33 is given an address nobody answers.
GRID_FAILED = "%s Data를 Excel로 내보내기 작업이 실패하였습니다.\r%s을 나타내는 그리드에 문제가 있습니다."
REFUSED = "%s 엑셀 내보내기를 할 수 없는 타입입니다."
JOBS = [
    ((1, 3, 28, 31, 36, 51, 70, 71, 72, 73, 84, 86, 90, 93, 100, 102, 104, 106, 109, 119, 121,
      130, 132, 134, 136, 138, 148, 149, 158, 161, 162, 181), ("1",), WORKBOOK, {}),
    ((2, 50, 89, 96, 98, 111, 114, 115, 120, 126, 135, 137, 140, 145, 151, 159, 163), ("1",),
     ASKED(1), {}),
    ((101, 103, 105, 107), ("1",), ASKED(0), {}),
    ((5, 6, 7, 19, 26, 27, 43, 44, 45, 46, 48, 53, 75, 76, 87, 92, 118, 122, 123, 128, 141, 146,
      147, 154, 155, 156, 157), ("1",), SHOWN, {}),
    ((8, 9), ("1",), SHOWN, {ORGS(13): lambda r, case: shown(r, case, also_workbook=True)}),
    ((4,), ("1",), SAYS("파라미터(sParam3=)를 확인하세요!!!"), {}),
    ((16, 17, 54, 55), ("1",), QUIET(), {}),
    ((18, 21, 22, 39, 40, 41, 42, 60, 61, 62), ("1",), SAYS(NO_EVIDENCE), {}),
    ((23,), ("1",), CREATED, {}),
    ((25,), ("1",), SAYS("파라미터(sParam2=1, sParam3=)를 확인하세요!!!"), {}),
    ((29, 35, 88, 182), ("1",), SAYS(NO_DATA, after_save=True), {}),
    ((30,), ("1",), SAYS(REFUSED % "실적위반"), {ORGS(1, 2, 4, 5, 7): WORKBOOK}),
    ((33,), None, notice, {}),
    ((52,), ("1",), SAYS(REFUSED % "물량위반"), {ORGS(1, 2, 3, 4, 5): SAYS(NO_DATA, True)}),
    ((85,), ("1",), SAYS("데이터베이스 파일이 지정되지 않았습니다."), {}),
    ((91,), ("1",), QUIET(), {ORGS(1, 2, 3, 4, 5, 8): SHOWN}),
    ((94,), ("1",), saved_without_dialog, {}),
    ((95, 113, 133, 144, 160), ("1",), SAYS(GRID_FAILED % ("입찰내역", "입찰내역"), True), {}),
    ((97,), ("1",), WORKBOOK, {ORGS(1): SAYS("관리자에게 문의")}),
    ((99,), ("1",), QUIET(), {ORGS(1, 4, 5, 6): SAYS("관리자에게 문의"), ORGS(2, 3, 7): SHOWN}),
    ((108,), ("1",), WORKBOOK,
     {ORGS(3, 11, 12, 13, 14, 15, 16, 17): SAYS(REFUSED % "표준시장단가위반")}),
    ((110,), ("1",), SAYS(REFUSED % "표준시장단가위반"), {ORGS(1): WORKBOOK}),
    ((112,), ("1",), SAYS(GRID_FAILED % ("하도급내역", "하도급내역"), True), {}),
    ((116,), ("1",), QUIET(), {ORGS(1): SHOWN}),
    ((124,), ("1",), SHOWN, {ORGS(1): QUIET()}),
    ((125, 150), ("1",), SAYS("데이타가 없습니다.", True), {}),
    ((127, 152), ("1",), SAYS("데이타가 없습니다."), {}),
    ((129, 131, 153), ("1",), SAYS("해당데이타가 없습니다.(sParam2=1,sParam3=)"), {}),
    ((139,), ("1",), SAYS(GRID_FAILED % ("부계약공종내역", "입찰내역"), True), {}),
    ((142,), ("1",), QUIET(1), {}),
    ((180,), ("1",), QUIET(), {}),
] + [((code,), ("1",), PARAMETERS(code, fifth=True), {}) for code in (10, 11, 12, 37, 38)] + [
    ((code,), ("1",), PARAMETERS(code), {}) for code in (13, 14, 15, 20, 56, 57, 58, 59)]

# Job 3's dialog proposes no file name: the answer names one.
ANSWERS = {3: "save {out}/x.xls"}


def _effects():
    """{code: (parameters, effect, {organisation: effect})}."""
    table = {}
    for codes, params, effect, variants in JOBS:
        for code in codes:
            assert code not in table, code
            table[code] = (params, effect, {o: v for orgs, v in variants.items() for o in orgs})
    return table


EFFECTS = _effects()


class EveryJobOnEveryOrganisation(JobTestCase):
    def setUp(self):
        super().setUp()
        db = self.make_bid("bid.db", "--items", "12", "--parts", "2")
        # Organisation 1 reads the basic bid database of the data folder beside the program:
        # every run uses a copy of the program whose data folder holds the sample.
        self.program = basic_bid_program(self, db)
        self.prefix = os.path.dirname(os.path.dirname(self.program))
        self.local = threading.local()
        self.lock = threading.Lock()
        self.db = db

    def worker_db(self):
        """A database per worker thread: runs in parallel never share one."""
        if not hasattr(self.local, "db"):
            with self.lock:
                self.local.db = self.path("work", "bid-%d.db" % threading.get_ident())
                shutil.copy(self.db, self.local.db)
        return self.local.db

    def run_job(self, org, code, params):
        home = tempfile.mkdtemp(dir=self.home)
        for sub in ("run", "tmp", "reports", "config", "out"):
            os.makedirs(os.path.join(home, sub), 0o700)
        answers = os.path.join(home, "run", "answers.txt")
        with open(answers, "w", encoding="utf-8") as f:
            save = ANSWERS.get(code, "save {out}/").format(out=os.path.join(home, "out"))
            f.write(save + "\nbutton yes\n")
        log = os.path.join(home, "run", "transcript.jsonl")
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "PRINTER", "LPDEST")}
        env.update({"CUPS_SERVER": os.path.join(home, "run", "no-cups-server"),
                    "TABWELL_UI": "script", "TABWELL_UI_SCRIPT": answers, "TABWELL_UI_LOG": log,
                    "TABWELL_REPORT_DIR": os.path.join(home, "reports"),
                    "XDG_RUNTIME_DIR": os.path.join(home, "run"),
                    "XDG_CONFIG_HOME": os.path.join(home, "config"),
                    "TMPDIR": os.path.join(home, "tmp"), "HOME": home})
        proc = subprocess.run([self.program, org + self.worker_db(), "%03d" % code, *params],
                              env=env, cwd=home, capture_output=True, timeout=120,
                              stdin=subprocess.DEVNULL)
        events = []
        if os.path.exists(log):
            with open(log, encoding="utf-8") as f:
                events = [e for e in map(json.loads, f) if e["event"] != "progress"]
        files = []
        for root, _, names in os.walk(home):
            for name in names:
                rel = os.path.relpath(os.path.join(root, name), home)
                if not rel.startswith(("run/", "reports/", "tmp/", "config/")):
                    files.append(rel)
        r = Run(proc.returncode, events, sorted(files), proc.stderr.decode("utf-8", "replace"),
                home)
        r.prefix = self.prefix
        return r

    def test_every_code_on_every_organisation(self):
        free = socket.socket()
        free.bind(("127.0.0.1", 0))
        nobody = "http://127.0.0.1:%d/" % free.getsockname()[1]
        free.close()

        runs = []
        for code in range(0, 184):
            if code in EFFECTS:
                params, effect, variants = EFFECTS[code]
                for org in ORGANISATIONS:
                    runs.append((org, code, params or (nobody,), variants.get(org, effect)))
            else:
                # A code without a job, on one organisation each.
                org = ORGANISATIONS[code % len(ORGANISATIONS)]
                runs.append((org, code, ("1",), SAYS(NO_JOB)))

        def one(run):
            org, code, params, effect = run
            return run, self.run_job(org, code, params)

        with ThreadPoolExecutor(max(1, min(4, os.cpu_count() or 1))) as pool:
            for (org, code, params, effect), r in pool.map(one, runs):
                with self.subTest(org=org, job="%03d" % code):
                    self.assertEqual([e for e in r.events if e["event"] == "error"], [],
                                     r.stderr[-2000:])
                    effect(r, self)
                shutil.rmtree(r.home, True)


class LoadsOnlyWhatTheJobNeeds(JobTestCase):
    """The GUI libraries are loaded for the jobs that print, libcurl for the job that fetches,
    the package libraries (libzip, expat) for a workbook package and Qt Core for a setting;
    none of them at start-up."""

    def loaded(self, db, job, *params, answers=()):
        r = self.tabwell("105" + db, job, *params, answers=answers, env={"LD_DEBUG": "files"})
        self.assertIn(r.code, (0, 1), r.stderr[-2000:])
        return r.stderr

    def test_gui_libraries_only_for_reports(self):
        db = self.make_bid("bid.db", "--items", "5", "--parts", "1")
        for job, params, answers in (("180", (), ()), ("051", ("1",), ("save " + self.work + "/",))):
            with self.subTest(job=job):
                log = self.loaded(db, job, *params, answers=answers)
                self.assertNotIn("libQt6Widgets", log)
                self.assertNotIn("libQt6Gui", log)
                self.assertNotIn("libtabwell-gui", log)
                self.assertNotIn("libcurl", log)
                self.assertNotIn("libtabwell-net", log)
                for library in ("libzip", "libexpat", "libcrypto", "libQt6Core",
                                "libtabwell-settings"):
                    self.assertNotIn(library, log)
        log = self.loaded(db, "142")
        self.assertIn("libtabwell-settings", log)
        self.assertNotIn("libzip", log)
        log = self.loaded(db, "075", "1")
        self.assertIn("libtabwell-gui", log)
        self.assertNotIn("libcurl", log)
        # Nothing listens on a port just released: the fetch fails at once.
        free = socket.socket()
        free.bind(("127.0.0.1", 0))
        port = free.getsockname()[1]
        free.close()
        log = self.loaded(db, "033", "http://127.0.0.1:%d/" % port)
        self.assertIn("libtabwell-net", log)
        self.assertIn("libcurl", log)
        self.assertNotIn("libQt6Widgets", log)
        self.assertNotIn("libtabwell-gui", log)
