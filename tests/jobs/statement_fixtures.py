"""Fixture bids and a workbook reader for the statement exports and for the imports that read
those sheets back (95 -> 96, 144 -> 145, 112/119 -> 111/98, 125 -> 126, 134 -> 135).

Every fixture is a bid made by make-sample-bid, changed by a few SQL statements, so that an
import test can export a sheet with the job that writes it, fill it in and read it back.
"""
import glob
import os
import shutil
import sqlite3

import xlrd

from harness import JobTestCase
from report_runs import basic_bid_program

TEXT_FORMAT = 'General;-General,"";@'
GREY25, LIGHT_YELLOW = 22, 43
REG_TEXT = "[314-81-12345]"  # the sample bidder's number as the sheets show it
STAMP = "_3148조달청112조달청345/"  # its hidden stamp with the sample's ordering organisation
CLOSING = REG_TEXT + " *** 반드시 발주기관에서 배포된 프로그램으로 내보낸 엑셀로 작성해야 합니다!!"
BID_NAME = "한빛초등학교 교사 증축 및 부대공사"
INDUSTRY = "01"  # the sample industry with items in both parts


def statement_bid(case, *options, name="bid.db"):
    """Two parts of 30 items; options are make-sample-bid's (--judge-way 6 ...)."""
    return case.make_bid(name, "--items", "30", "--parts", "2", *options)


def sql(db, *statements):
    with sqlite3.connect(db) as c:
        for s in statements:
            c.execute(*s) if isinstance(s, tuple) else c.execute(s)


def query(db, text, *args):
    with sqlite3.connect(db) as c:
        return c.execute(text, args).fetchall()


def keep_two_categories(db, part="1"):
    """Cuts the part after its second work category; returns the codes of the two headings."""
    headings = [r[0] for r in query(db, "SELECT BD_DetailCd FROM Bid_Detail WHERE BP_Cd = ? "
                                    "AND BD_Class = 'G' ORDER BY BD_DetailCd", part)]
    sql(db, ("DELETE FROM Bid_Detail WHERE BP_Cd = ? AND BD_DetailCd >= ?", (part, headings[2])))
    return headings[:2]


def statement_rows(db, part="1"):
    """The part's rows as the statement exports list them (kind "6" left out)."""
    return query(db, "SELECT BD_DetailCd, BD_Class, BD_Kind, BD_Name FROM Bid_Detail "
                 "WHERE BP_Cd = ? AND BD_Kind <> '6' ORDER BY BD_DetailCd", part)


class Workbook:
    """The first sheet of a written workbook, with the formats of its cells."""

    def __init__(self, path):
        self.path = path
        self.book = xlrd.open_workbook(path, formatting_info=True)
        self.sheet = self.book.sheet_by_index(0)

    def headers(self):
        values = self.sheet.row_values(0)
        while values and values[-1] == "":
            values.pop()
        return values

    def row(self, r):
        return self.sheet.row_values(r)

    def column(self, c):
        return [self.sheet.cell_value(r, c) for r in range(1, self.sheet.nrows)]

    def widths(self, count=None):
        count = count if count is not None else len(self.headers())
        return [self.sheet.colinfo_map[c].width for c in range(count)]

    def xf(self, row, col):
        return self.book.xf_list[self.sheet.cell_xf_index(row, col)]

    def number_format(self, row, col):
        return self.book.format_map[self.xf(row, col).format_key].format_str

    def fill(self, row, col):
        xf = self.xf(row, col)
        return xf.background.pattern_colour_index if xf.background.fill_pattern else None

    def yellow_columns(self, row):
        return [c for c in range(len(self.headers())) if self.fill(row, c) == LIGHT_YELLOW]


def written(folder):
    """The one workbook in a folder, or None."""
    files = glob.glob(os.path.join(folder, "*.xls"))
    assert len(files) <= 1, files
    return files[0] if files else None


class ExportCase(JobTestCase):
    """Runs an export job and reads back the workbook it wrote."""

    def export(self, db, job, *params, org="105", answers=None):
        """The run and the written workbook (None when nothing was written)."""
        out = self.path("out")
        shutil.rmtree(out, True)
        os.makedirs(out)
        program = None
        if org == "101":
            program = basic_bid_program(self, db)
            db = "/nowhere.db"
        r = self.tabwell(org + db, job, *params, program=program,
                         answers=answers if answers is not None else ["save " + out + "/"])
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        self.assertEqual(r.errors(), [])
        path = written(out)
        return r, Workbook(path) if path else None

    def assert_dialog(self, r, dialog, filename):
        [d] = r.of("save-dialog")
        self.assertEqual((d["dialog"], d["filename"]), (dialog, filename))
        self.assertEqual(d["filter"], "모든 Microsoft Office Excel 파일(*.xls)|*.xls")

    def captions(self, r):
        return {p["caption"] for p in r.of("progress")}


# The export each import reads back, with the parameters of the sample bid: import job ->
# (export job, its parameters after the part, make-sample-bid options).
ROUND_TRIPS = {
    "096": ("095", (), ("--judge-way", "6")),
    "145": ("144", (), ("--judge-way", "10")),
    "111": ("112", (), ("--judge-way", "6")),
    "098": ("119", (), ("--judge-way", "6")),
    "126": ("125", (INDUSTRY,), ("--judge-way", "6")),
    "135": ("134", (INDUSTRY, "철근콘크리트공사업"), ("--judge-way", "6")),
}


def exported_sheet(case, import_job, org="105", part="1", name="roundtrip.db"):
    """For an ExportCase: a fixture bid and the sheet its import reads back, kept in the test's
    work folder. Returns (bid database, workbook path)."""
    job, params, options = ROUND_TRIPS[import_job]
    db = statement_bid(case, *options, name=name)
    _, book = case.export(db, job, part, *params, org=org)
    assert book is not None, "job %s wrote no sheet" % job
    kept = os.path.join(case.work, os.path.basename(book.path))
    shutil.copy(book.path, kept)
    return db, kept


# ---- The statement import variants (114, 137, 140, 159) and the settled layouts of job 96 ----

# Import job -> (export job, its parameters after the part, make-sample-bid options).
ROUND_TRIPS.update({
    # Organisation 1 under judge way 7: the itemised sheet with the quantity change.
    "114": ("132", (), ("--judge-way", "7", "--bid-kind", "2")),
    "137": ("136", (), ("--judge-way", "6", "--bid-kind", "2")),
    "140": ("139", (), ("--judge-way", "7", "--bid-kind", "3")),
    # Under judge way 14 the sub-contract sheet has quantities only.
    "140-14": ("136", (), ("--judge-way", "14", "--bid-kind", "3")),
    # Work type "1": the items a sub-contractor prices.
    "159": ("158", ("1",), ("--judge-way", "6")),
    "096-13": ("095", (), ("--judge-way", "6", "--bid-kind", "2")),
    "096-type1": ("095", (), ("--judge-way", "6", "--judge-way-type", "1")),
})


# ---- The subcontract imports' sheets ----------------------------------------------------------
# Jobs 115 and 120 read the sheets of jobs 112 and 119 (as 111 and 98 do), job 151 that of 150.
ROUND_TRIPS.update({
    "115": ("112", (), ("--judge-way", "6")),
    "120": ("119", (), ("--judge-way", "6")),
    "151": ("150", (INDUSTRY,), ("--judge-way", "6")),
})
