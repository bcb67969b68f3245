"""Itemised statement imports (jobs 2, 50 and 89) end to end: a statement exported by job 51 or
90 is filled in by an independent writer (xlwt) or by LibreOffice Calc, imported, and the values
are looked up in the database."""
import fcntl
import glob
import json
import os
import shutil
import signal
import sqlite3
import subprocess
import time
import unittest

import xlrd
import xlwt

import harness
from harness import JobTestCase

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "..", "fixtures", "import", "statement-libreoffice.xls")
READ_FAILED = "Excel file을 읽는 도중 에러가 발생했습니다.\r\r"
GRID = "입찰내역을 나타내는 그리드에 문제가 있습니다."
E_SL02 = "내역 데이타를 데이타베이스로 저장중 문제가 발생하였습니다.(E-SL02)\r오류내용 : "
WRITING = "입찰내역 데이타를 읽어들이고 있습니다."

# The prices of the LibreOffice fixture as organisation 1 keeps them: one decimal, cut
# (385939.56 is kept as 385939.5, 59729.99 as 59729.9).
KEPT_FROM_FIXTURE = {
    "1000001": (0.0, 0.0, 0.0), "1000002": (385939.5, 59729.9, 0.0),
    "1000004": (2380.2, 9329.0, 0.0), "1000005": (457380.2, 70785.0, 0.0),
    "1000006": (1111.5, 3985.9, 0.0), "1000007": (1812.2, 11925.0, 0.0),
    "1000008": (71712.2, 0.0, 0.0), "1000009": (10844.5, 16268.9, 0.0),
    "1000010": (2025.5, 8491.9, 114.0), "1000011": (2065.5, 8657.9, 117.0),
    "1000012": (2295.5, 8999.9, 0.0), "1000013": (15495.2, 14462.0, 0.0),
    "1000014": (0.0, 0.0, 0.0), "1000015": (410340.2, 63505.0, 0.0),
}

# Columns of the design-quantity layout (judge ways 3 and 4).
SEQ, NAME, CHANGE, MPRICE = 1, 3, 7, 8


def copy_sheet(src, dst, edits=None, rows=None):
    """Writes dst with xlwt: the cells of src's first sheet (texts as texts, numbers as numbers),
    changed by edits {(row, col): value}; a value of None leaves the cell out."""
    edits = edits or {}
    sheet = xlrd.open_workbook(src).sheet_by_index(0)
    book = xlwt.Workbook(encoding="utf-8")
    out = book.add_sheet("Sheet 1")
    cells = {}
    for r in range(sheet.nrows if rows is None else rows):
        for c in range(sheet.ncols):
            if sheet.cell_type(r, c) in (xlrd.XL_CELL_TEXT, xlrd.XL_CELL_NUMBER):
                cells[(r, c)] = sheet.cell_value(r, c)
    cells.update(edits)
    for (r, c), v in cells.items():
        if v is not None:
            out.write(r, c, v)
    book.save(dst)
    return dst


class ImportCase(JobTestCase):
    def bid(self, *options, name="bid.db"):
        return self.make_bid(name, "--items", "12", "--parts", "2", *options)

    def sql(self, db, *statements):
        with sqlite3.connect(db) as c:
            for s in statements:
                c.execute(s)

    def query(self, db, sql):
        with sqlite3.connect(db) as c:
            return c.execute(sql).fetchall()

    def export(self, db, org, job="051", part="1"):
        out = self.path("out")
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        r = self.tabwell(org + db, job, part, answers=["save " + out + "/"])
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        [path] = glob.glob(os.path.join(out, "*.xls"))
        return path

    def run_import(self, db, org, path, job="050", part="1"):
        return self.tabwell(org + db, job, part, answers=["open " + path])

    def snapshot(self, db):
        return (self.query(db, "SELECT * FROM Bid_Detail ORDER BY BP_Cd, BD_DetailCd"),
                self.query(db, "SELECT * FROM BID_EXIMPORT ORDER BY BP_Cd, BD_DetailCd"))

    def items(self, db, part="1"):
        """Detail code -> (class, kind, reference code, design quantity, reference prices)."""
        return {r[0]: r[1:] for r in self.query(
            db, "SELECT BD_DetailCd, BD_Class, BD_Kind, BD_ACode, BD_ORIQTY, BD_MsPrice, "
                "BD_LsPrice, BD_EsPrice FROM Bid_Detail WHERE BP_Cd = '%s' AND BD_Kind <> '6'"
                % part)}

    def filled(self, exported, db, change=None, name="filled.xls"):
        """A copy with prices a bidder types: the reference prices and a fraction where the item
        has a reference code, other prices with a fraction; quantity changes by change(). Each
        typed row comes with the prices organisation 1 keeps: one decimal, the rest cut off."""
        sheet = xlrd.open_workbook(exported).sheet_by_index(0)
        items = self.items(db)
        edits, typed = {}, {}
        for r in range(1, sheet.nrows):
            code = sheet.cell_value(r, SEQ)
            cls, kind, acode, ori, ms, ls, es = items[code]
            if cls != "S":
                continue
            if acode:
                prices, kept = [ms + 0.37, ls, es], [ms + 0.3, ls, es]
            else:
                prices, kept = [1234.56 + r, 99.99, 0.05], [1234.5 + r, 99.9, 0.0]
            qty = change(code, ori or 0) if change else 0
            for i, p in enumerate(prices):
                edits[(r, MPRICE + i)] = p
            edits[(r, CHANGE)] = qty
            typed[code] = prices, qty, kept
        return copy_sheet(exported, self.path(name), edits), typed

    def assert_failed(self, r, message, before, db):
        self.assertEqual(r.code, 1, r.stderr + str(r.events))
        self.assertEqual(r.messages(), [READ_FAILED + message])
        self.assertEqual(r.of("message")[0]["caption"], "Excel 불러오기 오류")
        self.assertEqual(self.snapshot(db), before)


class RoundTrip(ImportCase):
    def assert_stored(self, db, typed, qty_digits=None):
        prices = {r[0]: r[1:] for r in self.query(
            db, "SELECT BD_DetailCd, BD_MPrice, BD_LPrice, BD_EPrice FROM Bid_Detail "
                "WHERE BP_Cd = '1'")}
        quantities = {r[0]: r[1:] for r in self.query(
            db, "SELECT BD_DetailCd, BD_XLSQTY, BD_QTYMODIFIED FROM BID_EXIMPORT "
                "WHERE BP_Cd = '1'")}
        for code, (_, qty, kept) in typed.items():
            self.assertEqual([round(v, 6) for v in prices[code]], [round(v, 6) for v in kept],
                             code)
            if qty_digits is not None and code in quantities:
                self.assertAlmostEqual(quantities[code][0], qty_digits(code, qty), 9, code)
                self.assertEqual(quantities[code][1], "3", code)

    def test_export_fill_with_xlwt_and_import_with_job_50(self):
        db = self.bid()
        exported = self.export(db, "001")
        path, typed = self.filled(exported, db,
                                  lambda code, ori: -ori if code == "1000004" else 3.45678)
        other_part = self.query(db, "SELECT * FROM Bid_Detail WHERE BP_Cd = '2'")
        headings = self.query(db, "SELECT * FROM Bid_Detail WHERE BD_Class = 'G'")

        r = self.run_import(db, "001", path)
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        self.assertEqual(r.messages(), [])
        [dialog] = r.of("open-dialog")
        self.assertEqual((dialog["dialog"], dialog["filename"]), ("odlg_Bid", "입찰내역_"))
        progress = r.of("progress")
        self.assertTrue(all(p["caption"] == "입찰내역 데이타 엑셀 읽어오기." for p in progress))
        self.assertEqual([p["message"] for p in progress if p["state"] == "message"],
                         ["입찰내역 데이타를 정리중입니다.", "입찰내역 데이타 파일을 읽고 있습니다.",
                          WRITING])
        rows = len(self.items(db))
        self.assertEqual((progress[-1]["state"], progress[-1]["max"], progress[-1]["position"]),
                         ("close", 3 * rows, 3 * rows))

        # Organisation 1 keeps one decimal of a price and the quantity change as typed (to 4
        # decimals); the change goes to BID_EXIMPORT, never to BD_Qty.
        self.assert_stored(db, typed, lambda code, q: -1992.92 if code == "1000004" else 3.4567)
        self.assertEqual(self.query(db, "SELECT BD_MPrice FROM Bid_Detail WHERE "
                                        "BP_Cd = '1' AND BD_DetailCd = '1000002'"), [(1236.5,)])
        self.assertEqual(self.query(db, "SELECT BD_XLSQTY FROM BID_EXIMPORT WHERE "
                                        "BP_Cd = '1' AND BD_DetailCd = '1000004'"), [(-1992.92,)])
        self.assertEqual(self.query(db, "SELECT * FROM Bid_Detail WHERE BP_Cd = '2'"),
                         other_part)
        self.assertEqual(self.query(db, "SELECT * FROM Bid_Detail WHERE BD_Class = 'G'"),
                         headings)
        self.assertEqual(self.query(db, "SELECT BD_Qty FROM Bid_Detail WHERE BP_Cd = '1' AND "
                                        "BD_DetailCd = '1000004'"), [(1992.92,)])

    def test_job_2_organisation_2_truncates_quantities_to_the_design_decimals(self):
        db = self.bid()
        exported = self.export(db, "002")
        path, typed = self.filled(exported, db, lambda code, ori: 3.456)
        r = self.run_import(db, "002", path, job="002")
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        design = {code: item[3] for code, item in self.items(db).items()}

        def decimals(value):
            text = ("%.6f" % value).rstrip("0")
            return len(text) - text.index(".") - 1

        # 3.456 cut to the decimals each design quantity shows.
        cut = {0: 3.0, 1: 3.4, 2: 3.45, 3: 3.456}
        self.assert_stored(db, typed, lambda code, q: cut[min(decimals(design[code] or 0), 3)])
        self.assertEqual(self.query(db, "SELECT BD_XLSQTY FROM BID_EXIMPORT WHERE BP_Cd = '1' "
                                        "AND BD_DetailCd IN ('1000002', '1000004') "
                                        "ORDER BY BD_DetailCd"), [(3,), (3.45,)])

    def test_judge_way_1_reads_the_quantity_layout_and_job_2_writes_no_quantity(self):
        db = self.bid("--judge-way", "1")
        # Organisation 3: prices with a reference code stay as exported, one price is changed.
        exported = self.export(db, "003")
        self.assertEqual(xlrd.open_workbook(exported).sheet_by_index(0).cell_value(0, 6), "수량")
        before = self.snapshot(db)[1]
        sheet = xlrd.open_workbook(exported).sheet_by_index(0)
        edits = {(r, 7): 1500.55 for r in range(1, sheet.nrows)
                 if sheet.cell_value(r, SEQ) in ("1000002", "1000006")}
        edits.update({(r, 6): 77.0 for r in range(1, sheet.nrows)})
        path = copy_sheet(exported, self.path("filled.xls"), edits)
        r = self.run_import(db, "003", path, job="002")
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        self.assertEqual(self.query(db, "SELECT BD_MPrice FROM Bid_Detail WHERE BP_Cd = '1' AND "
                                        "BD_DetailCd IN ('1000002', '1000006')"),
                         [(1500,), (1500,)])
        self.assertEqual(self.snapshot(db)[1], before)

    def test_job_89_writes_the_subcontract_items_only(self):
        db = self.bid()
        # Organisation 8 has no pricing rule and keeps whole prices.
        exported = self.export(db, "008", job="090")
        self.assertTrue(os.path.basename(exported).startswith("부계약공종내역_"))
        sheet = xlrd.open_workbook(exported).sheet_by_index(0)
        codes = [sheet.cell_value(r, SEQ) for r in range(1, sheet.nrows)]
        subcontract = {c for (c,) in self.query(
            db, "SELECT BD_DetailCd FROM Bid_Detail WHERE BP_Cd = '1' AND BD_SUBCONT = 1 "
                "AND BD_Kind <> '6'")}
        self.assertTrue(subcontract)
        self.assertTrue(subcontract < set(codes))
        edits = {(r, MPRICE): 5000.0 + r for r in range(1, sheet.nrows)
                 if codes[r - 1] in subcontract}
        edits.update({(r, CHANGE): 0.5 for r in range(1, sheet.nrows)
                      if codes[r - 1] in subcontract})
        path = copy_sheet(exported, self.path("부계약공종내역_filled.xls"), edits)
        untouched = self.query(db, "SELECT * FROM Bid_Detail WHERE BD_SUBCONT <> 1 "
                                   "OR BD_SUBCONT IS NULL")
        r = self.run_import(db, "008", path, job="089")
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        [dialog] = r.of("open-dialog")
        self.assertEqual((dialog["dialog"], dialog["filename"]),
                         ("odlg_Bid_Bu", "부계약공종내역_"))
        self.assertEqual(r.of("progress")[0]["caption"], "부계약공종내역 데이타 엑셀 읽어오기.")
        for (r_, c), v in edits.items():
            code = codes[r_ - 1]
            if c == MPRICE:
                self.assertEqual(self.query(db, "SELECT BD_MPrice FROM Bid_Detail WHERE BP_Cd = "
                                                "'1' AND BD_DetailCd = '%s'" % code), [(v,)])
            else:
                self.assertEqual(self.query(db, "SELECT BD_XLSQTY, BD_QTYMODIFIED FROM "
                                                "BID_EXIMPORT WHERE BP_Cd = '1' AND "
                                                "BD_DetailCd = '%s'" % code), [(0.5, "3")])
        self.assertEqual(self.query(db, "SELECT * FROM Bid_Detail WHERE BD_SUBCONT <> 1 "
                                        "OR BD_SUBCONT IS NULL"), untouched)

    def test_workbook_saved_by_libreoffice_calc(self):
        db = self.bid()
        r = self.run_import(db, "001", os.path.abspath(FIXTURE), job="002")
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        self.assertEqual(r.messages(), [])
        # Every typed value, read from the fixture by xlrd, is in the database as the import
        # stores it.
        sheet = xlrd.open_workbook(FIXTURE).sheet_by_index(0)
        items = self.items(db)
        checked = 0
        for row in range(1, sheet.nrows):
            code = sheet.cell_value(row, SEQ)
            if items[code][0] != "S":
                continue
            self.assertEqual(self.query(db, "SELECT BD_MPrice, BD_LPrice, BD_EPrice FROM "
                                            "Bid_Detail WHERE BP_Cd = '1' AND BD_DetailCd = "
                                            "'%s'" % code), [KEPT_FROM_FIXTURE[code]], code)
            change = sheet.cell_value(row, CHANGE)
            stored = self.query(db, "SELECT BD_XLSQTY, BD_QTYMODIFIED FROM BID_EXIMPORT "
                                    "WHERE BP_Cd = '1' AND BD_DetailCd = '%s'" % code)
            if stored:
                self.assertEqual(stored, [(change, "3")], code)
            checked += 1
        self.assertGreater(checked, 5)
        self.assertEqual(self.query(db, "SELECT BD_MPrice, BD_LPrice FROM Bid_Detail WHERE "
                                        "BP_Cd = '1' AND BD_DetailCd = '1000002'"),
                         [(385939.5, 59729.9)])


class Refusals(ImportCase):
    def setUp(self):
        super().setUp()
        self.db = self.bid()
        self.exported = self.export(self.db, "001")
        self.sheet = xlrd.open_workbook(self.exported).sheet_by_index(0)
        self.row_of = {self.sheet.cell_value(r, SEQ): r for r in range(1, self.sheet.nrows)}
        # A sheet that passes: the faults are typed into copies of it.
        self.base, _ = self.filled(self.exported, self.db, name="base.xls")
        self.before = self.snapshot(self.db)

    def refused(self, edits, message, rows=None, org="001"):
        path = copy_sheet(self.base, self.path("filled.xls"), edits, rows)
        r = self.run_import(self.db, org, path)
        self.assert_failed(r, message, self.before, self.db)
        return r

    def test_first_fault_wins(self):
        # Sheet rows 3 and 7 (Excel numbering) are both faulty: only row 3 is named.
        r = self.refused({(2, MPRICE + 1): "1,200", (6, NAME): "다른 이름"},
                         "3번째 줄의 노무비(1,200)는 문자가 허용되지 않습니다.")
        closing = r.of("progress")[-1]
        self.assertEqual(closing["state"], "close")

    def test_price_text_0_is_taken_as_0(self):
        path = copy_sheet(self.base, self.path("filled.xls"), {(2, MPRICE + 1): "0"})
        r = self.run_import(self.db, "001", path)
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        self.assertEqual(self.query(self.db, "SELECT BD_LPrice FROM Bid_Detail WHERE BP_Cd = '1'"
                                             " AND BD_DetailCd = '1000002'"), [(0,)])

    def test_sequence_is_a_number_and_item_number_is_text(self):
        row = self.row_of["1000006"]
        # 1000006.0 as a number is the same sequence; "1.5" typed as 1.50 is not the same number.
        path = copy_sheet(self.base, self.path("filled.xls"), {(row, SEQ): 1000006.0})
        self.assertEqual(self.run_import(self.db, "001", path).code, 0)
        self.before = self.snapshot(self.db)
        self.refused({(row, 2): "1.50"},
                     "%d 번째 줄의 번호(1.50, 1.5)이 원래 입찰 Data와 다릅니다." % (row + 1))

    def test_fewer_sheet_rows_fail_on_the_first_missing_row(self):
        self.refused({}, "8 번째 줄의 순번(, %s)이 원래 입찰 Data와 다릅니다."
                     % self.sheet.cell_value(7, SEQ), rows=7)

    def test_a_row_that_became_overheads_shifts_the_rows_below(self):
        self.sql(self.db, "UPDATE Bid_Detail SET BD_Kind = '6' WHERE BP_Cd = '1' AND "
                          "BD_DetailCd = '1000006'")
        self.before = self.snapshot(self.db)
        row = self.row_of["1000006"]
        self.refused({}, "%d 번째 줄의 순번(1000006, 1000007)이 원래 입찰 Data와 다릅니다."
                     % (row + 1))

    def test_reference_price_rule_and_missing_reference_price(self):
        row = self.row_of["1000004"]  # reference 2380 under organisation 1
        self.refused({(row, MPRICE): 2372.85},
                     "%d 번째 줄의 재료비(2372.8)는 표준시장단가 위반입니다." % (row + 1))
        self.sql(self.db, "UPDATE Bid_Detail SET BD_LsPrice = NULL WHERE BP_Cd = '1' AND "
                          "BD_DetailCd = '1000004'")
        self.before = self.snapshot(self.db)
        self.refused({(row, MPRICE): 2380.0},
                     E_SL02 + "'' is not a valid floating point value")

    def test_quantity_change_beyond_the_design_quantity(self):
        row = self.row_of["1000002"]  # design quantity 9
        self.refused({(row, CHANGE): -9.5},
                     "%d번째 줄의 증감수량(-9.5)과 설계수량(9)의 합은 음(-)의 값을 가질 수 없습니다."
                     % (row + 1))

    def test_negative_price_needs_the_rows_permission(self):
        row = self.row_of["1000002"]
        self.refused({(row, MPRICE + 2): -100.0},
                     "%d 번째 줄의 경비(-100, 0)는 음(-)의 단가가 허용이 되지 않습니다." % (row + 1))

    def test_numbers_a_price_or_quantity_cannot_hold(self):
        row = self.row_of["1000002"]  # design quantity 9, no reference price
        n = row + 1
        inf, nan = float("inf"), float("nan")
        cases = [
            ({(row, MPRICE): 1.7e308}, "%d번째 줄의 재료비(1.7E308)는 허용 범위를 벗어난 값입니다."),
            ({(row, MPRICE + 1): inf}, "%d번째 줄의 노무비(INF)는 허용 범위를 벗어난 값입니다."),
            ({(row, MPRICE + 2): nan}, "%d번째 줄의 경비(NaN)는 허용 범위를 벗어난 값입니다."),
            ({(row, MPRICE): -inf}, "%d번째 줄의 재료비(-INF)는 허용 범위를 벗어난 값입니다."),
            ({(row, CHANGE): inf}, "%d번째 줄의 증감수량(INF)은 허용 범위를 벗어난 값입니다."),
            ({(row, CHANGE): nan}, "%d번째 줄의 증감수량(NaN)은 허용 범위를 벗어난 값입니다."),
            # Each finite and small enough on its own; the amount is not.
            ({(row, CHANGE): 1e10, (row, MPRICE + 1): 1e10},
             "%d번째 줄의 노무비(10000000000)와 수량(10000000009)의 곱은 허용 범위를 벗어난 "
             "값입니다."),
        ]
        for edits, message in cases:
            with self.subTest(edits=edits):
                self.refused(edits, message % n)

        # The largest price kept with organisation 1's decimal, on a quantity of 9: accepted and
        # stored as typed.
        self.assertEqual(self.query(self.db, "SELECT BD_Qty, BD_ORIQTY FROM Bid_Detail WHERE "
                                             "BP_Cd = '1' AND BD_DetailCd = '1000002'"), [(9, 9)])
        path = copy_sheet(self.base, self.path("filled.xls"), {(row, MPRICE): 99999999999999.9})
        r = self.run_import(self.db, "001", path)
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        [(price,)] = self.query(self.db, "SELECT BD_MPrice FROM Bid_Detail WHERE BP_Cd = '1' "
                                         "AND BD_DetailCd = '1000002'")
        self.assertEqual("%.15g" % price, "99999999999999.9")

    def test_empty_part_is_the_grid_message(self):
        r = self.run_import(self.db, "001", self.base, part="9")
        self.assert_failed(r, GRID, self.before, self.db)

    def test_cancel_ends_with_1_and_no_message(self):
        r = self.tabwell("001" + self.db, "002", "1", answers=["open cancel"])
        self.assertEqual(r.code, 1)
        self.assertEqual(r.messages(), [])
        self.assertEqual(r.of("progress"), [])

    def test_unreadable_file_is_reported_as_not_found(self):
        for content in (None, b"\xd0\xcf\x11\xe0 truncated", b"plain text"):
            with self.subTest(content=content):
                path = self.path("입찰내역_broken.xls")
                if os.path.exists(path):
                    os.remove(path)
                if content is not None:
                    with open(path, "wb") as f:
                        f.write(content)
                r = self.run_import(self.db, "001", path, job="002")
                self.assertEqual(r.code, 1)
                self.assertEqual(r.messages(), ["지정된 경로의 파일을 찾을 수 없습니다.\r\r"
                                                "다시 한번 확인하고 시도하여 주십시오."])
                m = r.of("message")[0]
                self.assertEqual((m["caption"], m["icon"]), ("실행오류", "warning"))
                self.assertEqual(self.snapshot(self.db), self.before)


def header_message(column, found, expected):
    return ("1 번째 줄 %s열의 제목(%s)이 불러올 양식의 제목(%s)과 다릅니다.\r"
            "현재 입찰 정보로 내보낸 파일인지 확인하여 주십시오." % (column, found, expected))


class Headers(ImportCase):
    """The header row tells which layout a sheet has; the import reads columns by position."""

    def test_a_sheet_of_another_layout_is_refused_before_any_row(self):
        # (judge way at the export, judge way at the import, export job, import job, column,
        # header found, header expected)
        cases = [("1", "3", "051", "050", "H", "재료비단가", "증감수량"),
                 ("2", "4", "001", "002", "H", "재료비단가", "증감수량"),
                 ("3", "1", "051", "002", "G", "설계수량", "수량"),
                 ("4", "2", "090", "089", "G", "설계수량", "수량")]
        for exported_way, way, export, import_, column, found, expected in cases:
            with self.subTest(exported_way=exported_way, way=way, job=import_):
                db = self.bid("--judge-way", exported_way, name="w%s%s.db" % (exported_way, way))
                # Organisation 8 has no pricing rule: the shifted prices would all pass.
                path = self.export(db, "008", job=export)
                self.sql(db, "UPDATE Bid_Info SET BI_JudgeWay = '%s'" % way)
                before = self.snapshot(db)
                r = self.run_import(db, "008", path, job=import_)
                self.assert_failed(r, header_message(column, found, expected), before, db)
                # Refused before the rows: the gauge stops where the sheet is first read.
                rows = len(self.items(db)) if import_ != "089" else None
                if rows is not None:
                    self.assertEqual(r.of("progress")[-1]["position"], rows + 1)

    def test_a_renamed_or_missing_header_of_a_column_read_is_refused(self):
        db = self.bid()
        # A sheet that passes with its own headers.
        filled, _ = self.filled(self.export(db, "001"), db, name="base.xls")
        before = self.snapshot(db)
        cases = [({(0, NAME): "품명"}, header_message("D", "품명", "공종명")),
                 ({(0, 9): None}, header_message("J", "", "노무비단가")),
                 ({(0, 1): "순 번"}, header_message("B", "순 번", "순번")),
                 ({(0, 10): "경비단가2"}, header_message("K", "경비단가2", "경비단가"))]
        for edits, message in cases:
            with self.subTest(edits=edits):
                path = copy_sheet(filled, self.path("renamed.xls"), edits)
                self.assert_failed(self.run_import(db, "001", path), message, before, db)

    def test_blanks_around_headers_unread_columns_and_the_older_form_pass(self):
        db = self.bid()
        exported = self.export(db, "001")
        self.assertEqual(xlrd.open_workbook(exported).sheet_by_index(0).ncols, 25)
        # Headers of read columns with blanks at the ends; columns the import does not read
        # renamed or emptied; a column added after the last.
        edits = {(0, 0): "코드", (0, NAME): " 공종명\t", (0, 6): None, (0, MPRICE): "  재료비단가",
                 (0, 11): "합계", (0, 16): "비고", (0, 30): "추가 열", (1, 30): "메모"}
        filled, typed = self.filled(exported, db, name="base.xls")
        path = copy_sheet(filled, self.path("headers.xls"), edits)
        r = self.run_import(db, "001", path, job="002")
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        self.assertEqual(r.messages(), [])
        code, (_, _, kept) = next(iter(typed.items()))
        [(stored,)] = self.query(db, "SELECT BD_MPrice FROM Bid_Detail WHERE BP_Cd = '1' AND "
                                     "BD_DetailCd = '%s'" % code)
        self.assertEqual(round(stored, 6), round(kept[0], 6))

        # The older form (job 1) has none of organisation 1's columns at the end.
        older = self.export(db, "001", job="001")
        self.assertEqual(xlrd.open_workbook(older).sheet_by_index(0).ncols, 21)
        r = self.run_import(db, "001", older, job="002")
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        self.assertEqual(r.messages(), [])


class WriteBack(ImportCase):
    """Nothing of an import is half-written."""

    def prepared(self):
        db = self.bid()
        # The first row is an item, so the write-back has changed the database before it first
        # reports progress.
        self.sql(db, "UPDATE Bid_Detail SET BD_Class = 'S' WHERE BP_Cd = '1' AND "
                     "BD_DetailCd = '1000001'")
        # Organisation 8: no pricing rule, so the exported prices pass.
        exported = self.export(db, "008")
        sheet = xlrd.open_workbook(exported).sheet_by_index(0)
        edits = {(r, MPRICE + 2): 7.0 for r in range(1, sheet.nrows)}
        return db, copy_sheet(exported, self.path("filled.xls"), edits)

    def test_failing_statement_rolls_back_and_leaves_the_database_unlocked(self):
        db, path = self.prepared()
        self.sql(db, "CREATE TRIGGER refuse BEFORE UPDATE ON Bid_Detail "
                     "WHEN NEW.BD_DetailCd = '1000007' BEGIN SELECT RAISE(ABORT, 'refused'); END")
        before = self.snapshot(db)
        r = self.run_import(db, "008", path)
        self.assertEqual(r.code, 2)
        self.assertEqual(len(r.errors()), 1)
        self.assertIn("refused", r.errors()[0])
        self.assertEqual(self.snapshot(db), before)
        self.sql(db, "UPDATE Bid_Detail SET BD_Memo = 'unlocked' WHERE BD_DetailCd = '1000002'")

    def test_killed_during_the_write_back_leaves_none_of_the_changes(self):
        db, path = self.prepared()
        # A run on a copy tells how many transcript bytes come before the write-back's first
        # progress message.
        dry = self.path("work", "dry.db")
        shutil.copy(db, dry)
        r = self.run_import(dry, "008", path)
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        with open(self.path("transcript.jsonl"), "rb") as f:
            lines = f.read().splitlines(keepends=True)
        [at] = [i for i, line in enumerate(lines)
                if json.loads(line).get("message") == WRITING
                and json.loads(line).get("state") == "message"]
        room = sum(len(line) for line in lines[:at])
        self.assertLess(room, 4096)
        before = self.snapshot(db)

        # The transcript is a one-page pipe with room for exactly those bytes: the program
        # blocks writing the write-back's message, inside the transaction, after its first row.
        log = self.path("transcript.fifo")
        os.mkfifo(log)
        reader = os.open(log, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        fcntl.fcntl(reader, fcntl.F_SETPIPE_SZ, 4096)
        writer = os.open(log, os.O_WRONLY | os.O_NONBLOCK)
        os.write(writer, b"#" * (4096 - room))
        os.close(writer)
        answers = self.path("answers.txt")
        with open(answers, "w", encoding="utf-8") as f:
            f.write("open " + path + "\n")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update({"TABWELL_UI": "script", "TABWELL_UI_SCRIPT": answers,
                    "TABWELL_UI_LOG": log, "XDG_RUNTIME_DIR": self.runtime_dir,
                    "XDG_CONFIG_HOME": self.config_dir, "TMPDIR": self.path("tmp")})
        proc = subprocess.Popen([harness.TABWELL, "008" + db, "050", "1"], env=env,
                                cwd=self.work, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            journal = db + "-journal"
            deadline = time.monotonic() + 60
            while not (self.blocked_on_pipe(proc.pid) and os.path.exists(journal)):
                self.assertIsNone(proc.poll(), "the import ended before it was stopped")
                self.assertLess(time.monotonic(), deadline)
                time.sleep(0.01)
            self.assertNotEqual(self.snapshot(dry), before)
        finally:
            proc.send_signal(signal.SIGKILL)
            proc.wait()
        self.assertEqual(self.snapshot(db), before)
        self.assertEqual(self.query(db, "PRAGMA integrity_check"), [("ok",)])
        # The next import runs on the same database and writes everything.
        r = self.run_import(db, "008", path)
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        self.assertEqual(self.snapshot(db), self.snapshot(dry))

    @staticmethod
    def blocked_on_pipe(pid):
        try:
            with open("/proc/%d/wchan" % pid) as f:
                return "pipe" in f.read()
        except OSError:
            return False


if __name__ == "__main__":
    unittest.main()
