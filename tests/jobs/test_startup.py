"""Start-up, dispatch and exit codes of the program as the host sees them."""
import fcntl
import hashlib
import os
import re
import shutil
import sqlite3
import stat
import subprocess
import unittest

from harness import TABWELL, JobTestCase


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

    def test_a_display_that_does_not_answer_is_an_error_not_a_crash(self):
        """Under the Qt windows with DISPLAY naming an X server that is not there, the job ends
        with exit code 2 and says so in Korean; Qt itself would abort the process."""
        db = self.make_bid()
        for display in (":%d" % (7000 + os.getpid() % 900), "127.0.0.1:%d" % (7000 + os.getpid() % 900)):
            with self.subTest(display=display):
                r = self.tabwell("105" + db, "075", "1",
                                 env={"TABWELL_UI": "qt", "DISPLAY": display, "WAYLAND_DISPLAY": "",
                                      "QT_QPA_PLATFORM": ""})
                self.assertEqual(r.code, 2, r.stderr)
                self.assertIn("화면(DISPLAY=%s)에 연결할 수 없어 창을 띄울 수 없습니다." % display,
                              r.stderr)

    def test_a_broken_installation_names_its_module(self):
        """Without its GUI module, or with another module in its place, a report job ends with
        exit code 2 and names the file; a job without windows still runs."""
        lib = os.path.join(os.path.dirname(os.path.dirname(TABWELL)), "lib", "tabwell")
        prefix = self.path("prefix")
        os.makedirs(os.path.join(prefix, "bin"))
        os.makedirs(os.path.join(prefix, "lib", "tabwell"))
        program = os.path.join(prefix, "bin", "tabwell")
        try:
            os.link(TABWELL, program)
        except OSError:
            shutil.copy2(TABWELL, program)
        gui = os.path.join(prefix, "lib", "tabwell", "libtabwell-gui.so")
        db = self.make_bid()
        for case, expected in (("missing", "을(를) 불러올 수 없습니다."),
                               ("net module", "에 tabwell_gui_jobs이(가) 없습니다.")):
            with self.subTest(case):
                if case == "net module":
                    shutil.copy(os.path.join(lib, "libtabwell-net.so"), gui)
                r = self.tabwell("105" + db, "075", "1", program=program)
                self.assertEqual(r.code, 2, r.stderr)
                self.assertEqual(len(r.errors()), 1, r.stderr)
                self.assertTrue(r.errors()[0].startswith("프로그램 모듈 " + gui + expected),
                                r.errors())
                self.assertIn(gui, r.stderr)
                self.assertEqual(self.tabwell("105" + db, "180", program=program).code, 0)

    def test_organisation_without_decimal_rule_ends_start_up(self):
        db = self.make_bid()
        for org in ("100", "120"):
            with self.subTest(org=org):
                r = self.tabwell(org + db, "180")
                self.assertEqual(r.code, 2)
                self.assertEqual(r.errors(), ["기관 소수처리가 정의되지 않았습니다."])
                self.assertIn("기관 소수처리가 정의되지 않았습니다.", r.stderr)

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


    def test_without_a_runtime_folder_the_lock_is_in_the_users_cache_folder(self):
        db = self.make_bid()
        cache = self.path("cache")
        r = self.tabwell("105" + db, "180", env={"XDG_RUNTIME_DIR": "", "XDG_CACHE_HOME": cache})
        self.assertEqual((r.code, r.stderr), (0, ""))
        self.assertTrue(os.path.isfile(os.path.join(cache, "tabwell", "Tabwell.exe.lock")))
        self.assertEqual(stat.S_IMODE(os.stat(os.path.join(cache, "tabwell")).st_mode), 0o700)

        # A folder the user does not own alone is refused in Korean, and nothing is done.
        os.chmod(os.path.join(cache, "tabwell"), 0o777)
        before = digest(db)
        r = self.tabwell("105" + db, "142", env={"XDG_RUNTIME_DIR": "", "XDG_CACHE_HOME": cache})
        self.assertEqual(r.code, 2)
        [error] = r.errors()
        self.assertTrue(error.startswith("실행 잠금 폴더가 이 사용자만 쓰는 폴더가 아닙니다: " +
                                         os.path.join(cache, "tabwell") + "\r"), error)
        self.assertIn("Tabwell: 실행 잠금 폴더가 이 사용자만 쓰는 폴더가 아닙니다:", r.stderr)
        self.assertEqual(digest(db), before)


class CommandLine(JobTestCase):
    """The two words a person may try first: the host never passes them."""

    def project_version(self):
        cache = os.path.join(os.environ["TABWELL_BUILD_DIR"], "CMakeCache.txt")
        with open(cache, encoding="utf-8") as f:
            return re.search(r"^CMAKE_PROJECT_VERSION:\w+=(.+)$", f.read(), re.M).group(1)

    def test_help_and_version_are_printed_and_end_with_zero(self):
        # Answered even while another instance runs: nothing is locked or opened for them.
        lock = open(os.path.join(self.runtime_dir, "Tabwell.exe.lock"), "w")
        self.addCleanup(lock.close)
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)

        r = self.tabwell("--version")
        self.assertEqual((r.code, r.stdout, r.stderr, r.events),
                         (0, "tabwell %s\n" % self.project_version(), "", []))

        r = self.tabwell("--help", "051")
        self.assertEqual((r.code, r.stderr, r.events), (0, "", []))
        lines = r.stdout.splitlines()
        self.assertEqual(lines[0], "사용법: tabwell <기관코드><입찰 데이터베이스 경로> <작업코드> "
                                   "[매개변수2 … 매개변수6]")
        # The exit codes, each on a line of its own.
        codes = [m.group(1) for m in map(re.compile(r"^  (\d+) +\S").match, lines) if m]
        self.assertEqual(codes, ["0", "1", "2", "99999"])
        for word in ("--help", "--version"):
            self.assertTrue(any(line.strip().startswith(word + " ") for line in lines), word)

        # Anything else is still an organisation code and a database.
        r = self.tabwell("-h")
        self.assertEqual(r.code, 99999 % 256)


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
