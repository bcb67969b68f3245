"""The import rules of the statement variants and the subcontract imports at their exact
boundaries, tried from both sides: exactly at the bound, and one step (the smallest change the
column keeps) past it. Each case is the producing export's sheet with a few cells changed; a
refused sheet leaves the database as it was."""
import os
import shutil
import sqlite3
import subprocess
import unittest

import xlrd

from statement_fixtures import ExportCase, statement_bid
from test_import_statement import READ_FAILED, copy_sheet

ITEM = "1000002"  # no reference code, a subcontract row, prices 385939 / 59728 / 0
REFERENCED = "1000004"  # with a reference code

# Organisation 13 keeps the labour ratio where the others keep the material price; one item
# keeps its reference code, with a total reference price of 1000 over a design quantity of 10:
# the reference amount is 10000 and its floor 0.997 x 10000 = 9970.
ORG13 = [
    "UPDATE Bid_Detail SET BD_MPrice = 12.5, BD_LPrice = CAST(12.5 * BD_TPrice / 100 AS INT) "
    "WHERE BD_Class = 'S'",
    "UPDATE Bid_Detail SET BD_ACode = '' WHERE BD_DetailCd <> '%s'" % REFERENCED,
    "UPDATE Bid_Detail SET BD_TsPrice = 1000, BD_ORIQTY = 10 WHERE BD_DetailCd = '%s'"
    % REFERENCED,
]
# A material price that may only be negative.
Y_FLAG = ["UPDATE Bid_Detail SET BD_MNEGATIVE = 'Y' WHERE BD_DetailCd = '%s'" % ITEM]

# Sheet columns: job 95's (read by 96) and job 112's (read by 111).
CHANGE, MPRICE, TOTAL = 5, 6, 9
SUB_MPRICE = 10

# name, organisation, make-sample-bid options, export, import, setup, the item, its cells,
# the message after the row number (empty: the sheet passes).
CASES = [
    # Job 111: a subcontract price of exactly 82 % of the bid price passes (ROUND(385939 x
    # 0.82, 1) = 316470), a tenth below it does not.
    ("111 at 82 %", "105", (), ("112", "111"), [], ITEM, {SUB_MPRICE: 316470}, ""),
    ("111 below 82 %", "105", (), ("112", "111"), [], ITEM, {SUB_MPRICE: 316469.9},
     "번째 줄의 하도급재료비단가(316469.9)는 입찰단가대비 82%미만 위반입니다."),
    # Job 96, organisation 13, bid kind 2, a quantity change of -0.03: the amount
    # (10 - 0.03) x 1000 = 9970 is exactly the floor; a total one won less gives 9960.
    ("96 org 13 at the floor", "113", ("--bid-kind", "2"), ("095", "096"), ORG13, REFERENCED,
     {CHANGE: -0.03, TOTAL: 1000}, ""),
    ("96 org 13 below the floor", "113", ("--bid-kind", "2"), ("095", "096"), ORG13, REFERENCED,
     {CHANGE: -0.03, TOTAL: 999},
     " 번째 줄의 합계금액(9,960원)는 표준시장단가(9,970원) 위반입니다."),
    # Job 96, organisation 5, a "Y" flag on the material price: prices summing to exactly 0 are
    # refused, a tenth more passes.
    ("96 Y flag summing to 0", "105", (), ("095", "096"), Y_FLAG, ITEM,
     {MPRICE: -100, MPRICE + 1: 100, MPRICE + 2: 0}, " 번째 줄의 합계는 0보다 커야 합니다."),
    ("96 Y flag summing to 0.1", "105", (), ("095", "096"), Y_FLAG, ITEM,
     {MPRICE: -100, MPRICE + 1: 100.1, MPRICE + 2: 0}, ""),
    # ... and the flag's price itself: 0 is not negative.
    ("96 Y flag at 0", "105", (), ("095", "096"), Y_FLAG, ITEM,
     {MPRICE: 0, MPRICE + 1: 100, MPRICE + 2: 0},
     " 번째 줄의 재료비(0, 385939)는 음(-)의 단가만 허용합니다."),
    ("96 Y flag at -0.1", "105", (), ("095", "096"), Y_FLAG, ITEM,
     {MPRICE: -0.1, MPRICE + 1: 100, MPRICE + 2: 0}, ""),
]


class Boundaries(ExportCase):
    def dump(self, db):
        return subprocess.run(["sqlite3", db, ".dump"], check=True, capture_output=True,
                              text=True).stdout

    def sheets(self):
        """One bid per organisation and options, set up per case, with its exported sheet."""
        made = {}
        for name, org, options, (export, imp), setup, item, cells, message in CASES:
            key = (org, options, export, tuple(setup))
            if key not in made:
                n = len(made)
                db = statement_bid(self, "--judge-way", "6", *options, name="b%d.db" % n)
                with sqlite3.connect(db) as c:
                    for s in setup:
                        c.execute(s)
                _, book = self.export(db, export, "1", org=org)
                path = os.path.join(self.work, "b%d.xls" % n)
                shutil.copy(book.path, path)
                made[key] = (db, path)
            yield (name, org, imp, item, cells, message) + made[key]

    def test_rules_at_their_boundaries(self):
        for name, org, imp, item, cells, message, db, exported in self.sheets():
            with self.subTest(name):
                sheet = xlrd.open_workbook(exported).sheet_by_index(0)
                # Both sheets have the detail code first.
                [row] = [r for r in range(1, sheet.nrows)
                         if str(sheet.cell_value(r, 0)).split(".")[0] == item]
                work = self.path("case.db")
                shutil.copy(db, work)
                before = self.dump(work)
                path = copy_sheet(exported, self.path("case.xls"),
                                  {(row, c): v for c, v in cells.items()})
                r = self.tabwell(org + work, imp, "1", answers=["open " + path])
                if message:
                    self.assertEqual((r.code, r.messages()),
                                     (1, [READ_FAILED + str(row + 1) + message]), r.stderr)
                    self.assertEqual(self.dump(work), before)
                else:
                    self.assertEqual((r.code, r.messages()), (0, []),
                                     r.stderr + str(r.events))


if __name__ == "__main__":
    unittest.main()
