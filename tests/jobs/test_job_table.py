"""Every job code the table has built runs on the sample bid: it ends with a result its kind
allows and no error escapes it. Codes whose handler is not built yet say so and are skipped."""
import os
import socket

from harness import JobTestCase

NOT_BUILT = "이 빌드에서 사용할 수 없습니다"
# Organisations whose rows the table splits out, and an ordinary one.
ORGANISATIONS = ("105", "104", "113")


class EveryBuiltJob(JobTestCase):
    def test_every_code_on_the_sample(self):
        db = self.make_bid("bid.db", "--items", "12", "--parts", "2")
        out = self.path("out")
        built = set()
        for org in ORGANISATIONS:
            for code in range(0, 184):
                os.makedirs(out, exist_ok=True)
                job = "%03d" % code
                # A private home: job 94 writes into a folder there.
                env = {"HOME": self.home}
                r = self.tabwell(org + db, job, "1", answers=["save " + out + "/", "button yes"],
                                 env=env)
                errors = r.errors()
                if errors and "proposes none" in errors[0]:
                    # A dialog without a proposed name (job 3) needs one from the answer.
                    r = self.tabwell(org + db, job, "1", env=env,
                                     answers=["save " + os.path.join(out, "x.xls"), "button yes"])
                    errors = r.errors()
                if errors and NOT_BUILT in errors[0]:
                    self.assertEqual(r.code, 2)
                    continue
                with self.subTest(org=org, job=job):
                    self.assertEqual(errors, [], r.stderr)
                    cancelled_open = any(e.get("answer") == "cancel"
                                         for e in r.of("open-dialog"))
                    # Job 33 takes "1" for the address of its page: no page there.
                    allowed = {0, 1} if cancelled_open or code in (33, 142) else {0}
                    self.assertIn(r.code, allowed, r.stderr)
                built.add(code)
                for f in os.listdir(out):
                    os.remove(os.path.join(out, f))
        # The table's built rows that this suite must reach; a row lost from the table fails.
        for code in (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                     23, 25, 26, 27, 28, 29, 30, 31, 33, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45,
                     46, 48, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 70, 71, 72, 73, 75,
                     76, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101,
                     102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 118,
                     119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134,
                     135, 136, 137, 138, 139, 140, 141, 142, 144, 145, 146, 147, 148, 149, 150, 151,
                     152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 180, 181, 182):
            self.assertIn(code, built)


class LoadsOnlyWhatTheJobNeeds(JobTestCase):
    """The GUI libraries are loaded for the jobs that print, libcurl for the job that fetches,
    neither at start-up."""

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
