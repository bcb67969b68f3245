"""A proof scanned at 600 dpi (an A4 page, 4960 x 7016 pixels) is more than the image memory
limit of the toolkit allows when decoded whole: the proof pages decode it at the size the page
needs and print it as a picture, and job 25 saves it as stored."""
import os
import shutil
import subprocess
import unittest

from evidence_db import grey_jpeg, make_evidence, reason_papers
from harness import JobTestCase
from report_runs import dump_pages, run_report

INVALID = ("올바르지 않은 이미지 파일입니다.", "출력할 수 없는 올바르지 않은 증빙서류 이미지 입니다.")
WIDTH, HEIGHT = 4960, 7016


@unittest.skipUnless(shutil.which("pdfimages"), "pdfimages missing")
class PageSizedScans(JobTestCase):
    def setUp(self):
        super().setUp()
        self.bid = self.make_bid("bid.db", "--items", "12", "--parts", "2")
        papers = reason_papers(self.bid)
        trade = papers[1][3]
        # The first paper of its trade: job 38's report begins there.
        self.br = min((p[0], p[1], no) for no, p in papers.items() if p[3] == trade)[2]
        self.part, self.detail = papers[self.br][:2]
        self.trade = trade
        self.scan = b"\x01\x02\x03\x04" + grey_jpeg(WIDTH, HEIGHT)
        self.evidence = make_evidence(self.path("work", "evidence.db"), self.bid,
                                      {1: ("스캔", "JPG", self.scan, None, "")}, [(self.br, 1)])

    def images(self, pdf):
        """(width, height) of every picture in the PDF."""
        out = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True,
                             check=True).stdout
        return [(int(f[3]), int(f[4])) for f in
                (line.split() for line in out.splitlines()[2:]) if len(f) > 4]

    def test_prints_as_a_picture_decoded_for_the_page(self):
        jobs = {
            "012": ("105", self.part, self.detail, self.trade, str(self.br), self.evidence),
            "038": ("102", self.part, self.detail, self.trade, str(self.br), self.evidence),
            "040": ("105", self.evidence),
        }
        for job, (org, *params) in jobs.items():
            with self.subTest(job=job):
                r = run_report(self, self.bid, job, *params, org=org)
                (event,) = r.of("preview")
                lines = [line for page in dump_pages(event) for line in page]
                self.assertFalse([m for m in INVALID if any(m in line for line in lines)])
                pictures = self.images(event["pdf"])
                self.assertEqual(len(pictures), 1, pictures)
                (w, h), = pictures
                # Decoded for the page: proportions kept, far fewer pixels than the scan.
                self.assertLess(w * h, WIDTH * HEIGHT // 4)
                self.assertAlmostEqual(w / h, WIDTH / HEIGHT, places=2)

    def test_job_25_saves_the_scan_as_stored(self):
        out = self.path("out")
        r = self.tabwell("105" + self.bid, "025", self.evidence, out)
        self.assertEqual((r.code, r.messages(), r.errors()), (0, [], []), r.stderr)
        saved = [os.path.join(root, n) for root, _, names in os.walk(out) for n in names]
        self.assertEqual([os.path.basename(p) for p in saved], ["스캔.JPG"])
        with open(saved[0], "rb") as f:
            self.assertEqual(f.read(), self.scan[4:])


if __name__ == "__main__":
    unittest.main()
