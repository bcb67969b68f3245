"""Every job code on bids that lack something: each table the job reads emptied in turn, and
parts and items that do not exist. No job may show the result set's own "Not found. Empty
dataset" text or end with exit code 2 on such a bid; an empty bid header keeps its start-up text.

Each job gets the parameters it needs to reach its data (a part; an item, a reason paper and an
evidence database; an industry). Which tables a job reads is learnt from the job itself: a first
run on the full sample has every SQL text it prepares written down (tests/jobs/sqltrace.c,
preloaded), and only the tables named there are emptied, one at a time, in the bid and in the
evidence database alike. Runs go two at a time, each in a home of its own."""
import concurrent.futures
import json
import os
import re
import shutil
import sqlite3
import subprocess
import threading
import unittest

import evidence_fixtures as ev
import harness
from harness import JobTestCase

RAW = "Not found. Empty dataset"
NOT_BUILT = "이 빌드에서 사용할 수 없습니다"
TRACE_LIB = os.environ.get("TABWELL_SQLTRACE_LIB", "")
WORKERS = 2
# Organisations whose rows the job table splits out, with the codes they split.
# (Organisation 1 reads the basic bid database of the data folder, not the bid named.)
ORG_ROWS = {"110": (8, 9), "111": (8, 9), "113": (8, 9), "102": (125, 126, 128)}
# Parameters that name nothing: a part and an item (or paper, industry, file) that do not exist,
# and part 1 written as the host may write it with an item that does not exist.
MISSING = (("99", "9999", "99", "99", "99"), ("01", "9999", "99", "99", "99"))
# A database file named by a parameter that is not there is refused with a Korean text of its
# own before any table is read: no part or item of the bid is missing there.
MISSING_FILE = "데이터베이스 파일을 찾을 수 없습니다"



def job_params(part, item, trade, paper, industry):
    """The parameters that lead each job to the sample's data; "1" (part 1) for the others."""
    params = {}
    reason_codes = list(range(10, 19)) + [20, 21, 22] + list(range(54, 61))
    for code in reason_codes:
        job = "%03d" % code
        if code in (10, 11, 12, 54, 55):
            params[job] = (part, item, trade, paper, "{evidence}")
        elif code == 16:
            params[job] = ("", "{evidence}")
        elif code == 17:
            params[job] = ()
        elif code in (18, 21, 22, 60):
            params[job] = ("{evidence}",)
        else:
            params[job] = (part, item, trade, "{evidence}")
    for code in (37, 38, 39, 41, 42, 48):
        params["%03d" % code] = (part, item, trade, paper, "{evidence}")
    params["040"] = ("{evidence}",)
    for job in ("061", "062"):
        params[job] = ("{evidence}", "입찰금액 사유서 증빙", "증빙서류 목록")
    params["025"] = ("{evidence}", "{out}")
    for job in ("129", "131", "153"):
        params[job] = (part, industry, "x")
    for job in ("127", "152"):
        params[job] = (industry, "x")
    return params


class Slot:
    """A private home for one run at a time: lock, settings, reports, saved files."""

    def __init__(self, root):
        self.root = root
        for sub in ("run", "config", "tmp", "reports", "out", "home"):
            os.makedirs(os.path.join(root, sub), mode=0o700)

    def path(self, *parts):
        return os.path.join(self.root, *parts)


class Outcome:
    def __init__(self, code, texts, built, tables):
        self.code = code
        self.texts = texts
        self.built = built
        self.tables = tables


class EmptyTableSweep(JobTestCase):
    def setUp(self):
        super().setUp()
        if not TRACE_LIB:
            self.skipTest("TABWELL_SQLTRACE_LIB not set")
        self.slots = [Slot(self.path("slot%d" % i)) for i in range(WORKERS)]
        self.free = list(self.slots)
        self.lock = threading.Lock()
        self.workbook = None
        self.bid = self.make_bid("bid.db", "--items", "12", "--parts", "2")
        with sqlite3.connect(self.bid) as con:
            self.tables = [r[0] for r in con.execute(
                "SELECT name FROM sqlite_master WHERE type = 'table'")]
            part, item, trade, paper = con.execute(
                "SELECT R.BP_Cd, R.BD_DetailCd, D.BD_EstimateGJ, R.BR_No FROM Bid_ReasonPaper R "
                "JOIN Bid_Detail D ON D.BP_Cd = R.BP_Cd AND D.BD_DetailCd = R.BD_DetailCd "
                "ORDER BY R.BR_No").fetchone()
            industry = con.execute(
                "SELECT BD_INDUSTRYCODE FROM BID_INDUSTRY ORDER BY 1").fetchone()[0]
        con.close()
        # The evidence database holds the bid's papers and items besides its proofs, as the
        # host's does.
        self.evidence = ev.make_evidence(self.path("work", "evidence.db"), self.bid,
                                         [(1, "견적서", ev.VALID_JPEG)], [(paper, 1)],
                                         [(1, 1, paper)])
        with sqlite3.connect(self.evidence) as con:
            con.execute("ATTACH DATABASE ? AS bid", (self.bid,))
            for table in self.tables:
                if table not in ("Bid_Proof", "BID_PROOFCON", "BID_CONTRACTPROOFCON"):
                    con.execute('INSERT INTO "%s" SELECT * FROM bid."%s"' % (table, table))
        con.close()
        self.params = job_params(part, item, trade or "", str(paper), industry)
        # What names nothing: a part, an industry; an item and a paper of part 1 written as the
        # host may write it.
        self.missing = [{part: "99", industry: "Z99"},
                        {part: "0" + part, item: "9999", str(paper): "99"}]
        # A workbook for the jobs that open one: part 1's statement.
        slot = self.slots[0]
        self.run_job(slot, "105", self.bid, "001", ("1",), keep=True)
        saved = os.listdir(slot.path("out"))
        self.assertEqual(len(saved), 1, saved)
        self.workbook = self.path("statement.xls")
        shutil.move(slot.path("out", saved[0]), self.workbook)

    def run_job(self, slot, org, db, job, params, trace=False, keep=False, evidence=None):
        """One run in the slot; the texts it showed (messages and escaped errors)."""
        out = slot.path("out")
        # Copies of their own: imports write, and two runs must not meet on one file.
        source_db, source_evidence = db, evidence or self.evidence
        db, evidence = slot.path("bid.db"), slot.path("evidence.db")
        params = [p.replace("{evidence}", evidence).replace("{out}", out) for p in params]
        opened = "open " + (self.workbook or "cancel")
        for answers in (["save " + out + "/", opened, "button yes"],
                        ["save " + os.path.join(out, "x.xls"), opened, "button yes"]):
            shutil.copy(source_db, db)
            if os.path.exists(source_evidence):
                shutil.copy(source_evidence, evidence)
            with open(slot.path("answers.txt"), "w", encoding="utf-8") as f:
                f.write("\n".join(answers) + "\n")
            log = slot.path("log.jsonl")
            trace_file = slot.path("trace.sql")
            for f in (log, trace_file):
                if os.path.exists(f):
                    os.remove(f)
            env = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "PRINTER", "LPDEST")}
            env.update({"CUPS_SERVER": slot.path("no-cups-server"), "TABWELL_UI": "script",
                        "TABWELL_UI_SCRIPT": slot.path("answers.txt"), "TABWELL_UI_LOG": log,
                        "TABWELL_REPORT_DIR": slot.path("reports"),
                        "XDG_RUNTIME_DIR": slot.path("run"),
                        "XDG_CONFIG_HOME": slot.path("config"), "TMPDIR": slot.path("tmp"),
                        "HOME": slot.path("home"), "TABWELL_HTTP_TIMEOUT": "1"})
            if trace:
                env["LD_PRELOAD"] = TRACE_LIB
                env["TABWELL_SQL_TRACE"] = trace_file
                # The preloaded library comes before the sanitizer's runtime.
                env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") +
                                       ":verify_asan_link_order=0").lstrip(":")
            proc = subprocess.run([harness.TABWELL, org + db, job, *params], env=env,
                                  cwd=slot.path("home"), capture_output=True, timeout=300,
                                  stdin=subprocess.DEVNULL)
            events = []
            if os.path.exists(log):
                with open(log, encoding="utf-8") as f:
                    events = [json.loads(line) for line in f if line.strip()]
            texts = [e.get("text", "") for e in events if e.get("event") == "message"]
            texts += [e.get("message", "") for e in events if e.get("event") == "error"]
            # What the user meets: message boxes and the error that escaped. (The cause a job
            # writes to stderr beside its own failure message is for the log, not the user.)
            stderr = proc.stderr.decode("utf-8", "replace")
            # A dialog that proposes no name (job 3) needs one from the answer.
            if not any("proposes none" in t for t in texts + [stderr]):
                break
        tables = set()
        if trace and os.path.exists(trace_file):
            with open(trace_file, encoding="utf-8", errors="replace") as f:
                sql = f.read()
            tables = {t for t in self.tables
                      if re.search(r"\b%s\b" % re.escape(t), sql, re.IGNORECASE)}
        for folder in ((slot.path("reports"),) if keep else (out, slot.path("reports"))):
            for name in os.listdir(folder):
                path = os.path.join(folder, name)
                if os.path.isdir(path) and not os.path.islink(path):
                    shutil.rmtree(path)
                else:
                    os.remove(path)
        built = not any(NOT_BUILT in t for t in texts + [stderr])
        return Outcome(proc.returncode, texts, built, tables)

    def run_all(self, runs):
        """Runs (key, org, db, job, params, trace) two at a time; outcomes by key."""
        def one(run):
            key, org, db, job, params, trace = run
            evidence = None
            if isinstance(db, list):
                db, evidence = db
            with self.lock:
                slot = self.free.pop()
            try:
                return key, self.run_job(slot, org, db, job, params, trace, evidence=evidence)
            finally:
                with self.lock:
                    self.free.append(slot)

        with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
            return dict(pool.map(one, runs))

    def emptied(self, table):
        """Copies of the bid and the evidence database with the table emptied in each."""
        copies = []
        for source in (self.bid, self.evidence):
            copy = self.path("work", "empty-%s-%s" % (table, os.path.basename(source)))
            if not os.path.exists(copy):
                shutil.copy(source, copy)
                with sqlite3.connect(copy) as con:
                    if con.execute("SELECT 1 FROM sqlite_master WHERE name = ?",
                                   (table,)).fetchone():
                        con.execute('DELETE FROM "%s"' % table)
                con.close()
            copies.append(copy)
        return copies

    def assertSound(self, outcome, what):
        raw = [t for t in outcome.texts if RAW in t]
        self.assertEqual(raw, [], what)
        self.assertNotEqual(outcome.code, 2, "%s: %s" % (what, outcome.texts))

    def test_every_job_on_empty_tables_and_missing_parts(self):
        codes = ["%03d" % c for c in range(1, 183)]
        first = self.run_all([((org, job), org, self.bid, job, self.params.get(job, ("1",)),
                               True) for org in ("105",) for job in codes])
        built = [job for job in codes if first[("105", job)].built]
        self.assertGreater(len(built), 100)
        for org, splits in ORG_ROWS.items():
            first.update(self.run_all([((org, "%03d" % c), org, self.bid, "%03d" % c,
                                        self.params.get("%03d" % c, ("1",)), True)
                                       for c in splits]))
        runs = []
        for (org, job), outcome in first.items():
            if not outcome.built:
                continue
            with self.subTest(org=org, job=job, bid="full sample"):
                self.assertSound(outcome, "%s %s on the full sample" % (org, job))
            for table in sorted(outcome.tables - {"Bid_Info"}):
                runs.append(((org, job, table), org, self.emptied(table), job,
                             self.params.get(job, ("1",)), False))
            if job in self.params:
                variants = [tuple(m.get(p, p) for p in self.params[job]) for m in self.missing]
            else:
                variants = MISSING
            for params in variants:
                runs.append(((org, job, params), org, self.bid, job, params, False))
        swept = self.run_all(runs)
        failures = []
        for key, outcome in sorted(swept.items(), key=lambda kv: str(kv[0])):
            raw = [t for t in outcome.texts if RAW in t]
            missing_file = isinstance(key[2], tuple) and any(MISSING_FILE in t
                                                             for t in outcome.texts)
            if raw or (outcome.code == 2 and not missing_file):
                failures.append("%s: exit %d %s" % (key, outcome.code,
                                                    [t[:300] for t in outcome.texts if t]))
        self.assertEqual(failures, [], "\n".join(failures))
        # Bid_Detail and Bid_Part are read by most jobs: the sweep must have reached them.
        emptied = {key[2] for key in swept if isinstance(key[2], str)}
        self.assertTrue({"Bid_Detail", "Bid_Part", "Bid_ReasonPaper"} <= emptied, emptied)

    def test_an_empty_bid_header_keeps_its_start_up_text(self):
        outcome = self.run_job(self.slots[0], "105", self.emptied("Bid_Info")[0], "001", ("1",))
        self.assertEqual(outcome.code, 2)
        self.assertIn("Field BI_FileVer Not found. Empty dataset", outcome.texts[0])


if __name__ == "__main__":
    unittest.main()
