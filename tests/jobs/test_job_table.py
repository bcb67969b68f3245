"""Every job code the table has built runs on the sample bid: it ends with a result its kind
allows and no error escapes it. Codes whose handler is not built yet say so and are skipped."""
import os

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
                r = self.tabwell(org + db, job, "1", answers=["save " + out + "/", "button yes"])
                errors = r.errors()
                if errors and NOT_BUILT in errors[0]:
                    self.assertEqual(r.code, 2)
                    continue
                with self.subTest(org=org, job=job):
                    self.assertEqual(errors, [], r.stderr)
                    cancelled_open = any(e.get("answer") == "cancel"
                                         for e in r.of("open-dialog"))
                    allowed = {0, 1} if cancelled_open or code == 142 else {0}
                    self.assertIn(r.code, allowed, r.stderr)
                built.add(code)
                for f in os.listdir(out):
                    os.remove(os.path.join(out, f))
        # The table's built rows that this suite must reach; a row lost from the table fails.
        for code in (1, 2, 4, 6, 19, 29, 31, 44, 50, 51, 75, 76, 85, 87, 88, 89, 90, 101, 103,
                     105, 107, 109, 123, 141, 142, 146, 163, 180):
            self.assertIn(code, built)


class LoadsOnlyWhatTheJobNeeds(JobTestCase):
    """The GUI libraries are loaded for the jobs that print, not at start-up."""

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
        log = self.loaded(db, "075", "1")
        self.assertIn("libtabwell-gui", log)
