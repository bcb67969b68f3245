"""Each kind of direct-export workbook opened by LibreOffice Calc (headless, a profile of its own,
every sheet converted to CSV): it shows the texts and numbers that xlrd reads."""
import csv
import glob
import os
import sqlite3
import subprocess

import xlrd

from harness import JobTestCase


class LibreOfficeReads(JobTestCase):
    JOBS = [
        # job, organisation, parameters
        ("030", "102", ()),       # price violations: the format set of the violation sheets
        ("108", "102", ()),       # the same with a grey header
        ("036", "105", ()),       # three header rows with merged ranges
        ("182", "105", ()),       # headers with a line break
        ("023", "105", ()),       # two sheets of a format set of its own
        ("003", "105", ("1",)),   # amounts as texts
        ("086", "105", ()),
        ("100", "105", ()),
        ("084", "105", ("1",)),
        ("072", "105", ()),
    ]

    def test_every_kind_opens_with_the_same_texts(self):
        db = self.make_bid("bid.db", "--items", "8", "--parts", "2")
        with sqlite3.connect(db) as c:
            # something for each violation list to show
            c.execute("UPDATE Bid_Detail SET BD_ACode = 'A1', BD_ITEMMODIFIED = '0', "
                      "BD_Kind = '0', BD_MsPrice = BD_MPrice * 2 + 1 WHERE BD_Class = 'S'")
            c.execute("UPDATE Bid_Detail SET BD_LsPrice = BD_LPrice * 2 + 1 WHERE BD_Class = 'S'")
        books = []
        for job, org, params in self.JOBS:
            out = self.path("out", job)
            os.makedirs(out)
            name = os.path.join(out, "x.xls") if job == "003" else out + "/"
            r = self.tabwell(org + db, job, *params, answers=["save " + name])
            self.assertEqual((r.code, r.errors()), (0, []), job)
            files = glob.glob(os.path.join(out, "*.xls"))
            self.assertEqual(len(files), 1, (job, r.messages()))
            books.append(files[0])

        csv_dir = self.path("csv")
        os.makedirs(csv_dir)
        links = []
        for (job, _, _), book in zip(self.JOBS, books):
            link = os.path.join(csv_dir, "job%s.xls" % job)
            os.symlink(book, link)
            links.append(link)
        # 44,34,76: comma, double quote, UTF-8; the last -1: every sheet to a file of its own
        subprocess.run(["soffice", "-env:UserInstallation=file://" + self.path("lo-profile"),
                        "--headless", "--norestore", "--convert-to",
                        "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,"
                        "false,-1", "--outdir", csv_dir, *links],
                       check=True, capture_output=True, timeout=300)

        for (job, _, _), book_path in zip(self.JOBS, books):
            book = xlrd.open_workbook(book_path)
            for sheet in book.sheets():
                with self.subTest(job=job, sheet=sheet.name):
                    path = os.path.join(csv_dir, "job%s-%s.csv" % (job, sheet.name))
                    with open(path, encoding="utf-8", newline="") as f:
                        shown = list(csv.reader(f))
                    self.assertGreater(sheet.nrows, 1)
                    self.assertEqual(len(shown), sheet.nrows)
                    for r in range(sheet.nrows):
                        for c in range(sheet.ncols):
                            self.check_cell(sheet, r, c, shown[r][c] if c < len(shown[r]) else "")

    def check_cell(self, sheet, r, c, text):
        kind = sheet.cell_type(r, c)
        value = sheet.cell_value(r, c)
        if kind == xlrd.XL_CELL_NUMBER:
            if value == 0:
                self.assertIn(text, ("", "0"), (r, c))  # zero shows as an empty cell
            else:
                self.assertAlmostEqual(float(text.replace(",", "").rstrip(".")), value,
                                       places=3, msg=(r, c, text))
        else:
            self.assertEqual(text, value, (r, c))
