"""Printing a report through CUPS end to end: the program prints on the default queue of a CUPS
server of the suite's own, whose device writes the job to a file; without any printer the
rendered PDF in the report folder is the print."""
import os
import re
import subprocess
import unittest

from harness import JobTestCase
from privatecups import DEFAULT_QUEUE, OTHER_QUEUE, CupsServerCase
from report_runs import run_report


def page_numbers(text):
    """The "Page : n" numbers of a printed bid detail statement, in print order."""
    return [int(n) for n in re.findall(r"Page : (\d+)", text)]


class PrintThroughCups(CupsServerCase, JobTestCase):
    def statement(self):
        """A bid whose detail statement of part 1 (job 6) has at least five pages."""
        return self.make_bid("bid.db", "--items", "150", "--parts", "1",
                             "--judge-way", "1", "--bid-kind", "1")

    def print_job(self, db, answers, env):
        r = run_report(self, db, "006", "1", answers=answers, env=env)
        [preview] = r.of("preview")
        self.assertGreaterEqual(preview["pages"], 5)
        return r

    def test_range_and_copies_reach_the_default_queue_as_one_job(self):
        db = self.statement()
        before = len(self.cups.completed(DEFAULT_QUEUE))
        other = len(self.cups.completed(OTHER_QUEUE))
        r = self.print_job(db, ["print from=2 to=3 copies=2"], {"CUPS_SERVER": self.cups.socket})
        [p] = r.of("print")
        self.assertEqual((p["printer"], p["from"], p["to"], p["copies"], p["pages"]),
                         (DEFAULT_QUEUE, 2, 3, 2, 2))
        self.assertEqual(len(self.cups.wait_jobs(DEFAULT_QUEUE, before + 1)), before + 1)
        # Pages 2 and 3, twice: the queue makes the copies of the one job.
        self.assertEqual(self.cups.pages(DEFAULT_QUEUE), 4)
        self.assertEqual(page_numbers(self.cups.text(DEFAULT_QUEUE)), [2, 3, 2, 3])
        self.assertEqual(len(self.cups.completed(OTHER_QUEUE)), other)

    def test_without_a_printer_the_pdf_in_the_report_folder_is_the_print(self):
        db = self.statement()
        before = len(self.cups.completed(DEFAULT_QUEUE))
        r = self.print_job(db, ["print from=2 to=3 copies=2"], None)  # the harness: no server
        [p] = r.of("print")
        self.assertEqual((p["printer"], p["pages"]), ("PDF", 2))
        self.assertEqual(os.path.dirname(p["pdf"]), self.path("reports"))
        text = subprocess.run(["pdftotext", p["pdf"], "-"], capture_output=True, text=True,
                              check=True).stdout
        self.assertEqual(page_numbers(text), [2, 3])
        self.assertEqual(len(self.cups.completed(DEFAULT_QUEUE)), before)


if __name__ == "__main__":
    unittest.main()
