"""What an export does with file names and the disk: proposed names that fit and hold no control
characters, a target that cannot be made said before the export runs, a file-size limit or a
stop by a signal leaving no half-written file."""
import glob
import os
import resource
import signal
import subprocess
import time

from harness import JobTestCase, TABWELL, wait_for_file_open_in, without_root_overrides

LONG_NAME = "한국도로공사 고속국도 제100호선 남해선 진주 마산간 확장공사 중 제3공구 교량 및 터널 공사와 부대시설 설치" * 2


class ExportFiles(JobTestCase):
    def bid(self, name):
        return self.make_bid("bid.db", "--items", "20", "--parts", "1", "--bid-name", name)

    def out(self):
        out = self.path("out")
        os.makedirs(out, exist_ok=True)
        return out

    def test_a_long_bid_name_is_cut_to_a_name_the_disk_takes(self):
        db = self.bid(LONG_NAME)
        out = self.out()
        r = self.tabwell("105" + db, "051", "1", answers=["save " + out + "/"])
        self.assertEqual((r.code, r.errors(), r.messages()), (0, [], []))
        proposed = r.of("save-dialog")[0]["filename"]
        encoded = proposed.encode("utf-8")
        self.assertLessEqual(len(encoded), 255)
        self.assertGreater(len(encoded), 240)  # cut, not dropped
        self.assertTrue(proposed.startswith("입찰내역_" + LONG_NAME[:20]))
        self.assertTrue(proposed.endswith(".xls"))
        self.assertEqual(os.listdir(out), [proposed])

    def test_control_characters_of_the_bid_name_are_dropped(self):
        db = self.bid("도로\x01\t공사\n1\x1b/2")
        out = self.out()
        r = self.tabwell("105" + db, "051", "1", answers=["save " + out + "/"])
        self.assertEqual(r.code, 0)
        self.assertEqual(os.listdir(out), ["입찰내역_도로공사1_2_" + self.part_name(db) + ".xls"])

    def part_name(self, db):
        import sqlite3
        with sqlite3.connect(db) as c:
            return c.execute("SELECT BP_Name FROM Bid_Part WHERE BP_Cd = '1'").fetchone()[0]

    def test_a_name_that_cannot_be_made_is_said_before_the_export(self):
        db = self.bid("공사")
        out = self.out()
        too_long = os.path.join(out, "입찰내역_" + "가" * 90 + ".xls")
        missing = os.path.join(out, "nowhere", "입찰내역_x.xls")
        for target, cause in ((too_long, "파일 이름이 너무 깁니다."), (missing, "폴더가 없습니다.")):
            with self.subTest(cause):
                r = self.tabwell("105" + db, "051", "1", answers=["save " + target])
                self.assertEqual(r.code, 0)
                self.assertEqual(r.messages(), [
                    "입찰내역 Data를 Excel로 내보내기 작업이 실패하였습니다.\r"
                    " Excel 저장중 문제가 발생하였습니다.(E-SL02)\r" + cause])
                self.assertEqual(r.of("progress"), [])  # nothing was run
                self.assertEqual(os.listdir(out), [])

    def test_a_place_the_user_cannot_write_keeps_the_documented_texts(self):
        try:
            subprocess.run(["true"], preexec_fn=without_root_overrides, check=True)
        except (OSError, subprocess.SubprocessError):
            self.skipTest("root that may not give up its overrides writes anywhere")
        db = self.bid("공사")
        out = self.out()
        locked = os.path.join(out, "locked")
        os.makedirs(locked)
        existing = os.path.join(out, "입찰내역_있는.xls")
        with open(existing, "wb") as f:
            f.write(b"old")
        os.chmod(existing, 0o444)
        os.chmod(locked, 0o555)
        self.addCleanup(os.chmod, locked, 0o755)
        failure = ("입찰내역 Data를 Excel로 내보내기 작업이 실패하였습니다.\r"
                   " Excel 저장중 문제가 발생하였습니다.(E-SL02)\r")
        warning = ("같은 이름의 파일이 실행 중입니다.\r\r엑셀을 종료하거나, "
                   "해당파일을 닫고 다시 시도하십시오.\r\r")
        cases = (
            ("a folder it cannot write", os.path.join(locked, "입찰내역_x.xls"), [],
             failure + "파일이나 폴더에 쓸 권한이 없습니다."),
            ("a file it cannot write", existing, ["button yes"],
             warning + "파일이나 폴더에 쓸 권한이 없습니다."),
        )
        for what, target, answers, text in cases:
            with self.subTest(what):
                r = self.tabwell("105" + db, "051", "1", answers=["save " + target] + answers,
                                 preexec=without_root_overrides)
                self.assertEqual(r.code, 0, r.stderr)
                self.assertEqual(r.messages()[-1], text)
                self.assertEqual(r.of("progress"), [])
                self.assertEqual(sorted(os.listdir(out)), ["locked", "입찰내역_있는.xls"])
                self.assertEqual(os.listdir(locked), [])
                with open(existing, "rb") as f:
                    self.assertEqual(f.read(), b"old")

    def test_a_file_size_limit_fails_the_write_with_its_cause(self):
        db = self.make_bid("bid.db", "--items", "400", "--parts", "1")
        out = self.out()

        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (32768, 32768))

        r = self.tabwell("105" + db, "051", "1", answers=["save " + out + "/"], preexec=limit)
        self.assertEqual(r.code, 0, r.stderr)
        self.assertEqual(len(r.messages()), 1)
        self.assertIn("(E-SL02)\r파일 크기 제한을 넘었습니다.\r", r.messages()[0])
        self.assertEqual(os.listdir(out), [])

    def test_a_stopped_export_leaves_nothing_and_stale_files_go(self):
        db = self.make_bid("bid.db", "--items", "20000", "--parts", "1")
        out = self.out()
        for stop in (signal.SIGTERM, signal.SIGKILL):
            with self.subTest(stop.name):
                # A temporary file a killed process left, which nobody holds.
                stale = os.path.join(out, ".tabwell-0123456789abcdef.tmp")
                with open(stale, "wb") as f:
                    f.write(b"x" * 100)
                proc = self.start_tabwell("105" + db, "051", "1", answers=["save " + out + "/"])
                # Wait until the export writes its file, then stop it.
                wait_for_file_open_in(self, proc, out)
                self.assertFalse(os.path.exists(stale), "the stale file was not removed")
                proc.send_signal(stop)
                self.assertEqual(proc.wait(timeout=60), -stop)
                self.assertEqual(os.listdir(out), [])
