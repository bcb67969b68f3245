"""Start-up, dispatch and exit codes of the program as the host sees them."""
import fcntl
import hashlib
import os
import sqlite3
import subprocess
import unittest

from harness import JobTestCase


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class Dispatch(JobTestCase):
    def test_job_180_ends_with_zero_and_shows_nothing(self):
        db = self.make_bid()
        r = self.tabwell("105" + db, "180")
        self.assertEqual(r.code, 0, r.stderr)
        self.assertEqual(r.events, [])

    def test_codes_without_a_job_show_the_message_and_end_with_zero(self):
        db = self.make_bid()
        for code in ("024", "183", "-01", "000", "170"):
            with self.subTest(code=code):
                r = self.tabwell("105" + db, code)
                self.assertEqual(r.code, 0, r.stderr)
                self.assertEqual(r.messages(), ["보고서를 선택하지 않았습니다!!!"])
                m = r.of("message")[0]
                self.assertEqual((m["buttons"], m["answer"]), ("ok", "ok"))

    def test_organisation_without_decimal_rule_ends_start_up(self):
        db = self.make_bid()
        for org in ("100", "120"):
            with self.subTest(org=org):
                r = self.tabwell(org + db, "180")
                self.assertEqual(r.code, 2)
                self.assertEqual(r.errors(), ["기관 소수처리가 정의되지 않았습니다."])
                self.assertIn("기관 소수처리가 정의되지 않았습니다.", r.stderr)

    def test_job_not_in_this_build_is_an_error_not_a_silent_success(self):
        db = self.make_bid()
        # The first of some report jobs that is not built yet (the list shrinks as they are).
        for job in ("026", "027", "043", "045", "046", "053", "118", "122", "124", "147"):
            r = self.tabwell("105" + db, job, "1")
            if r.code != 0:
                break
        else:
            self.skipTest("every job of the list is built")
        self.assertEqual(r.code, 2)
        self.assertEqual(len(r.errors()), 1)
        self.assertIn("not available in this build", r.errors()[0])

    def test_relative_path_is_taken_from_the_starting_folder(self):
        self.make_bid("rel.db")
        r = self.tabwell("105rel.db", "180", cwd=self.work)
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        self.assertFalse(os.path.exists(os.path.join(os.path.dirname(self.work), "rel.db")))


class RelativePaths(JobTestCase):
    """The script backend's files named relative to the folder the host starts us in, while
    start-up makes the data folder the current folder."""

    def test_answers_transcript_and_reports_are_taken_from_the_starting_folder(self):
        self.make_bid("bid.db")
        r = self.tabwell("102bid.db", "019", "1", answers=["print copies=2"], cwd=self.work,
                         env={"TABWELL_UI_SCRIPT": "../answers.txt",
                              "TABWELL_UI_LOG": "../transcript.jsonl",
                              "TABWELL_REPORT_DIR": "../reports"})
        self.assertEqual(r.code, 0, r.stderr)
        self.assertEqual([e["event"] for e in r.events], ["preview", "print"])
        reports = self.path("reports")
        for event in r.events:
            for field in ("pdf", "text"):
                with self.subTest(event=event["event"], field=field):
                    self.assertEqual(os.path.dirname(event[field]), reports)
                    self.assertTrue(os.path.isfile(event[field]))
        self.assertEqual(r.of("print")[0]["copies"], 2)


class PrintAnswers(JobTestCase):
    def test_print_answer_follows_the_print_options_rules(self):
        # The sample's statement runs to two pages: a reversed range beyond the last page is
        # limited to it, copies to what the dialog holds.
        db = self.make_bid()
        r = self.tabwell("102" + db, "019", "1", answers=["print from=3 to=2 copies=100"])
        self.assertEqual(r.code, 0, r.stderr)
        self.assertEqual(r.of("preview")[0]["pages"], 2)
        [p] = r.of("print")
        self.assertEqual((p["from"], p["to"], p["copies"], p["pages"]), (2, 2, 99, 1))


class HeaderFailures(JobTestCase):
    def test_empty_bid_info_names_the_first_column(self):
        db = self.make_bid("empty.db", "--empty-header")
        r = self.tabwell("105" + db, "180")
        self.assertEqual(r.code, 2)
        self.assertEqual(r.errors(), ["Field BI_FileVer Not found. Empty dataset"])

    def test_missing_bid_info_table(self):
        db = self.make_bid("nohdr.db", "--no-header-table")
        r = self.tabwell("105" + db, "180")
        self.assertEqual(r.code, 2)
        self.assertIn("no such table: Bid_Info", r.errors()[0])

    def test_non_numeric_judge_way(self):
        db = self.make_bid("jw.db", "--judge-way", "X1")
        r = self.tabwell("105" + db, "180")
        self.assertEqual(r.code, 2)
        self.assertEqual(r.errors(), ["'X1' is not a valid integer value"])

    def test_three_character_argument_has_no_database(self):
        r = self.tabwell("105", "180")
        self.assertEqual(r.code, 2)
        self.assertEqual(r.errors(), ["데이터베이스 파일이 지정되지 않았습니다."])


class BadInput(JobTestCase):
    """Each ends with a clear message, exit code 2, and nothing written."""

    def test_bad_databases_and_codes(self):
        good = self.make_bid()
        garbage = os.path.join(self.work, "garbage.db")
        with open(garbage, "wb") as f:
            f.write(b"this is not an SQLite database" * 100)
        cases = [
            ("directory", "105" + self.work, "180", "데이터베이스 파일을 찾을 수 없습니다: "),
            ("not a database", "105" + garbage, "180", "file is not a database"),
            ("job code", "105" + good, "abc", "'abc' is not a valid integer value"),
            ("organisation", "1x5" + good, "180", "'x5' is not a valid integer value"),
        ]
        for name, arg1, job, expected in cases:
            with self.subTest(name):
                before = digest(garbage), digest(good)
                r = self.tabwell(arg1, job)
                self.assertEqual(r.code, 2, r.stderr)
                self.assertEqual(len(r.errors()), 1)
                self.assertIn(expected, r.errors()[0])
                self.assertIn(expected, r.stderr)
                self.assertEqual((digest(garbage), digest(good)), before)

    def test_locked_database_fails_at_once(self):
        db = self.make_bid()
        holder = sqlite3.connect(db, isolation_level=None)
        self.addCleanup(holder.close)
        holder.execute("BEGIN EXCLUSIVE")
        r = self.tabwell("105" + db, "180", timeout=20)
        self.assertEqual(r.code, 2)
        self.assertIn("locked", r.errors()[0])


class SingleInstance(JobTestCase):
    def test_second_instance_ends_with_99999_and_touches_nothing(self):
        db = self.make_bid()
        before = digest(db)
        lock = open(os.path.join(self.runtime_dir, "Tabwell.exe.lock"), "w")
        self.addCleanup(lock.close)
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        r = self.tabwell("105" + db, "142")
        # 99999 as the host passes it to exit(); a Linux parent reads its low eight bits.
        self.assertEqual(r.code, 99999 % 256)
        [m] = r.of("message")
        self.assertEqual(m["caption"], "인쇄 및 엑셀기능 에러")
        self.assertEqual(m["text"], "인쇄화면 또는 엑셀불러오기 화면을 닫고 다시실행하십시요.")
        self.assertEqual((m["icon"], m["buttons"]), ("error", "ok"))
        self.assertEqual(digest(db), before)
        fcntl.flock(lock, fcntl.LOCK_UN)
        self.assertEqual(self.tabwell("105" + db, "180").code, 0)


class CompanyRegistration(JobTestCase):
    def settings(self, value):
        folder = os.path.join(self.config_dir, "My Company")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "My Program.conf"), "w", encoding="utf-8") as f:
            f.write("[Settings]\nCompanyReg=%s\n" % value)

    def rows(self, db):
        with sqlite3.connect(db) as c:
            return c.execute("SELECT BI_commitID, BI_commitCoRegNo FROM BID_CORPORATENUM").fetchall()

    def test_stored_number_replaces_the_table(self):
        db = self.make_bid()
        with sqlite3.connect(db) as c:
            c.execute("INSERT INTO BID_CORPORATENUM VALUES (7, 'old')")
        self.settings("123-45-67890")
        r = self.tabwell("105" + db, "142")
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        self.assertEqual(self.rows(db), [(1, "123-45-67890")])

    def test_without_a_stored_number_the_result_is_one(self):
        db = self.make_bid()
        r = self.tabwell("105" + db, "142")
        self.assertEqual(r.code, 1)
        self.assertEqual(r.events, [])

    def test_header_is_not_needed(self):
        db = self.make_bid("empty.db", "--empty-header")
        self.settings("999")
        r = self.tabwell("105" + db, "142")
        self.assertEqual(r.code, 0, str(r.events))
        self.assertEqual(self.rows(db), [(1, "999")])


if __name__ == "__main__":
    unittest.main()
