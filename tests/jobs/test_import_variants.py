"""Statement imports of the sheet split by work category (job 96, exported by job 95) and of the
statement with newly registered items (job 145, exported by job 144): filled in by an independent
writer (xlwt), read back; refusals leave the database as it was."""
import math
import shutil
import subprocess
import unittest

import xlrd
import xlwt

from statement_fixtures import ExportCase, REG_TEXT, STAMP, exported_sheet, query, sql
from test_import_statement import GRID, READ_FAILED, copy_sheet

NOT_STAMPED = ("배포한 프로그램으로 내보낸 엑셀로 작성된 파일이 아닙니다.\r"
               "배포한 프로그램으로 내보낸 엑셀로 작성하셔야 합니다!!")
# Columns of the sheet job 95 writes.
SEQ, CHANGE, MPRICE, TOTAL, STAMP_COL = 0, 5, 6, 9, 100


def editable(cls, kind):
    return cls == "S" and kind != "" and kind in "058"


def cut(value, digits):
    scale = 10 ** digits
    return math.floor(value * scale + 1e-7) / scale


class Job96(ExportCase):
    def dump(self, db):
        return subprocess.run(["sqlite3", db, ".dump"], check=True, capture_output=True,
                              text=True).stdout

    def run_import(self, db, org, path):
        return self.tabwell(org + db, "096", "1", answers=["open " + path])

    def items(self, db):
        return {r[0]: r[1:] for r in query(
            db, "SELECT BD_DetailCd, BD_Class, BD_Kind, BD_ACode, BD_MsPrice, BD_LsPrice, "
                "BD_EsPrice FROM Bid_Detail WHERE BP_Cd = '1' AND BD_Kind <> '6'")}

    def fill(self, db, exported, org_digits, code_of):
        """Prices above the reference with two decimals, and a quantity change, on every
        editable row; returns the sheet and code -> prices as the organisation keeps them."""
        sheet = xlrd.open_workbook(exported).sheet_by_index(0)
        items = self.items(db)
        edits, kept = {}, {}
        for r in range(1, sheet.nrows):
            code = code_of(sheet, r)
            if code not in items:
                continue
            cls, kind, _, ms, ls, es = items[code]
            if not editable(cls, kind):
                continue
            typed = [(ms or 0) + 1000.56, (ls or 0) + 20.97, (es or 0) + 3.33]
            for i, p in enumerate(typed):
                edits[(r, MPRICE + i)] = p
            edits[(r, CHANGE)] = 2.34567
            kept[code] = [cut(p, org_digits) for p in typed]
        return copy_sheet(exported, self.path("filled.xls"), edits), kept, edits

    def assert_round_trip(self, db, kept, change):
        stored = {r[0]: r[1:] for r in query(
            db, "SELECT BD_DetailCd, BD_MPrice, BD_LPrice, BD_EPrice FROM Bid_Detail "
                "WHERE BP_Cd = '1'")}
        quantities = dict(query(db, "SELECT BD_DetailCd, BD_XLSQTY FROM BID_EXIMPORT "
                                "WHERE BP_Cd = '1'"))
        self.assertTrue(kept)
        for code, prices in kept.items():
            self.assertEqual([round(v, 6) for v in stored[code]], [round(v, 6) for v in prices],
                             code)
            if change is not None and code in quantities:
                self.assertAlmostEqual(quantities[code], change, 9, code)

    def assert_refused(self, r, message, before, db):
        self.assertEqual(r.code, 1, r.stderr + str(r.events))
        self.assertEqual(r.messages(), [READ_FAILED + message])
        self.assertEqual(self.dump(db), before)

    def test_round_trip_and_refusals_of_an_ordinary_organisation(self):
        db, exported = exported_sheet(self, "096")
        path, kept, edits = self.fill(db, exported, 1, lambda s, r: s.cell_value(r, SEQ))
        untouched = query(db, "SELECT * FROM Bid_Detail WHERE BP_Cd = '2' OR BD_Class = 'G'")

        # A price typed as text is the first fault; nothing is written.
        first = min(r for (r, c) in edits)
        bad = copy_sheet(path, self.path("bad.xls"), {(first, MPRICE + 1): "12a"})
        before = self.dump(db)
        r = self.run_import(db, "105", bad)
        self.assert_refused(r, "%d번째 줄의 노무비(12a)는 문자가 허용되지 않습니다." % (first + 1),
                            before, db)
        # So is a sheet whose row no longer matches the part.
        renamed = copy_sheet(path, self.path("renamed.xls"), {(first, 1): "다른 공종"})
        r = self.run_import(db, "105", renamed)
        self.assertEqual(r.code, 1)
        self.assertIn("공종명(다른 공종", r.messages()[0])
        self.assertEqual(self.dump(db), before)

        r = self.run_import(db, "105", path)
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        self.assertEqual(r.messages(), [])
        [dialog] = r.of("open-dialog")
        self.assertEqual((dialog["dialog"], dialog["filename"]), ("odlg_Bid", "입찰내역_"))
        # One decimal, cut; the change to four decimals under judge way 6.
        # Under bid kind "1" the change goes to BID_EXIMPORT, cut to four decimals.
        self.assertEqual(query(db, "SELECT BI_BidKind FROM Bid_Info"), [("1",)])
        self.assert_round_trip(db, kept, 2.3456)
        self.assertEqual(query(db, "SELECT * FROM Bid_Detail WHERE BP_Cd = '2' OR "
                                   "BD_Class = 'G'"), untouched)

    def test_a_process_killed_during_the_write_back_leaves_none_of_the_changes(self):
        """Every validated statement import (2, 50, 89, 96, 114, 137, 140, 145, 159) writes
        through the same write-back of the import pipeline, so this one job stands for all."""
        db, exported = exported_sheet(self, "096")
        path, kept, edits = self.fill(db, exported, 1, lambda s, r: s.cell_value(r, SEQ))
        rows = sorted({r for (r, c) in edits})
        before = self.dump(db)
        # Killed once the second edited row was written: the first one's update had run.
        r = self.tabwell("105" + db, "096", "1", answers=["open " + path],
                         env={"TABWELL_TEST_KILL_AFTER_ROW": str(rows[1])})
        self.assertEqual(r.code, -9, r.stderr)
        self.assertEqual(self.dump(db), before)
        # The next run finds the database whole and writes everything.
        r = self.run_import(db, "105", path)
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        self.assert_round_trip(db, kept, 2.3456)

    def test_the_kill_hook_ignores_anything_but_a_plain_row_number(self):
        db, exported = exported_sheet(self, "096")
        path, kept, edits = self.fill(db, exported, 1, lambda s, r: s.cell_value(r, SEQ))
        first = min(r for (r, c) in edits)
        for value in ["%dx" % first, "%d.5" % first, " %d" % first, "", "0", "-1"]:
            r = self.tabwell("105" + db, "096", "1", answers=["open " + path],
                             env={"TABWELL_TEST_KILL_AFTER_ROW": value})
            self.assertEqual(r.code, 0, repr(value) + r.stderr + str(r.events))
        self.assert_round_trip(db, kept, 2.3456)

    def test_organisation_10_reads_only_its_own_stamped_sheets(self):
        db, exported = exported_sheet(self, "096", org="110")
        sheet = xlrd.open_workbook(exported).sheet_by_index(0)
        self.assertEqual((sheet.cell_value(1, SEQ), sheet.cell_value(1, STAMP_COL)),
                         (REG_TEXT, STAMP))
        # Organisation 10's first column is the stamp: rows are found by their order.
        codes = [row[0] for row in query(db, "SELECT BD_DetailCd FROM Bid_Detail WHERE "
                                         "BP_Cd = '1' AND BD_Kind <> '6' ORDER BY BD_DetailCd")]
        path, kept, _ = self.fill(db, exported, 0, 
                                     lambda s, r: codes[r - 1] if r <= len(codes) else None)

        before = self.dump(db)
        cases = {
            "registration number": {(3, SEQ): "[314-81-12346]"},
            "hidden stamp's number": {(3, STAMP_COL): STAMP.replace("3148", "3149")},
            "ordering organisation": {(3, STAMP_COL): STAMP.replace("조달청", "국방부")},
            "stamp left out": {(3, STAMP_COL): None},
        }
        for name, edit in cases.items():
            with self.subTest(name):
                changed = copy_sheet(path, self.path("changed.xls"), edit)
                r = self.run_import(db, "110", changed)
                self.assert_refused(r, NOT_STAMPED, before, db)

        r = self.run_import(db, "110", path)
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        self.assert_round_trip(db, kept, None)

    def first_editable(self, db, exported):
        """The sheet row and detail code of the first editable row."""
        sheet = xlrd.open_workbook(exported).sheet_by_index(0)
        items = self.items(db)
        for r in range(1, sheet.nrows):
            code = sheet.cell_value(r, SEQ)
            if code in items and editable(*items[code][:2]):
                return r, code
        self.fail("no editable row")

    def first_with_reference(self, db, exported):
        """The sheet row and detail code of the first editable row with a reference code."""
        sheet = xlrd.open_workbook(exported).sheet_by_index(0)
        items = self.items(db)
        for r in range(1, sheet.nrows):
            code = sheet.cell_value(r, SEQ)
            if code in items and editable(*items[code][:2]) and (items[code][2] or "").strip():
                return r, code
        self.fail("no editable row with a reference code")

    def org13_sheet(self):
        """An organisation-13 bid, which keeps the labour ratio where the others keep the
        material price, and the sheet job 95 exports from it."""
        db, _ = exported_sheet(self, "096-13", org="113")
        sql(db, "UPDATE Bid_Detail SET BD_MPrice = 12.5, BD_LPrice = CAST(12.5 * BD_TPrice / "
                "100 AS INT) WHERE BD_Class = 'S'")
        _, book = self.export(db, "095", "1", org="113")
        exported = self.path("org13.xls")
        shutil.copy(book.path, exported)
        return db, exported

    def test_organisation_13_round_trip_of_the_labour_ratio_and_the_total(self):
        db, exported = self.org13_sheet()
        # Job 95 writes the ratio where the others have the material price, and the total
        # unit price where every sheet has it; the import reads those.
        headers = xlrd.open_workbook(exported).sheet_by_index(0).row_values(0)
        self.assertEqual(headers[6:10], ["노무비비율(%)", "노무비단가", "경비단가", "합계단가"])
        row, code = self.first_editable(db, exported)
        sql(db, "UPDATE Bid_Detail SET BD_ACode = ''")
        # The particle follows the last syllable of the label (율), not its "(%)".
        before = self.dump(db)
        bad = copy_sheet(exported, self.path("bad.xls"), {(row, MPRICE): "12a"})
        self.assert_refused(self.run_import(db, "113", bad),
                            "%d번째 줄의 노무비비율(%%)(12a)은 문자가 허용되지 않습니다." % (row + 1),
                            before, db)
        path = copy_sheet(exported, self.path("ratio.xls"), {
            (row, MPRICE): 12.345, (row, TOTAL): 10000.7, (row, CHANGE): 0})
        r = self.run_import(db, "113", path)
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        # The ratio cut to two decimals, the total to whole units, labour = ratio x total / 100.
        self.assertEqual(query(db, "SELECT BD_MPrice, BD_LPrice, BD_TPrice FROM Bid_Detail "
                                   "WHERE BP_Cd = '1' AND BD_DetailCd = ?", code),
                         [(12.34, 1234, 10000)])
        # Exported again, the sheet shows what was stored and reads back to the same.
        _, again = self.export(db, "095", "1", org="113")
        self.assertEqual([again.row(row)[c] for c in (MPRICE, TOTAL)], [12.34, 10000])

    def test_a_labour_ratio_beyond_0_to_100_per_cent_is_refused(self):
        """A material price left where organisation 13 keeps the ratio would give a labour
        price above the total: the sample's untouched sheet is refused, and so are ratios
        just outside the bounds; the bounds themselves pass."""
        db, exported = exported_sheet(self, "096-13", org="113")
        row, code = self.first_editable(db, exported)
        [(material,)] = query(db, "SELECT BD_MPrice FROM Bid_Detail WHERE BP_Cd = '1' AND "
                                  "BD_DetailCd = ?", code)
        before = self.dump(db)
        self.assert_refused(self.run_import(db, "113", exported),
                            "%d번째 줄의 노무비비율(%%)(%d)은 0에서 100 사이의 값이어야 "
                            "합니다." % (row + 1, material), before, db)
        db, exported = self.org13_sheet()
        row, code = self.first_editable(db, exported)
        # Without reference codes the amount rule of bid kind "2" has nothing to say.
        sql(db, "UPDATE Bid_Detail SET BD_ACode = ''")
        before = self.dump(db)
        for ratio, text in ((100.01, "100.01"), (-0.01, "-0.01")):
            with self.subTest(ratio=ratio):
                bad = copy_sheet(exported, self.path("bad.xls"), {(row, MPRICE): ratio})
                self.assert_refused(self.run_import(db, "113", bad),
                                    "%d번째 줄의 노무비비율(%%)(%s)은 0에서 100 사이의 값이어야 "
                                    "합니다." % (row + 1, text), before, db)
        for ratio in (100, 0):
            with self.subTest(ratio=ratio):
                path = copy_sheet(exported, self.path("edge.xls"), {(row, MPRICE): ratio})
                r = self.run_import(db, "113", path)
                self.assertEqual((r.code, r.messages()), (0, []), r.stderr + str(r.events))
                [(total, labour)] = query(db, "SELECT BD_TPrice, BD_LPrice FROM Bid_Detail "
                                              "WHERE BP_Cd = '1' AND BD_DetailCd = ?", code)
                self.assertEqual(labour, int(ratio * total / 100))

    def test_organisation_13_amount_rule_message(self):
        db, exported = self.org13_sheet()
        row, code = self.first_with_reference(db, exported)
        # Reference amount R = 1000 x 12.345 = 12345; the floor 0.997 R = 12307.965 (the
        # product's binary noise rounded away at 7 decimals). Amount A = 12.345 x 900 = 11110.
        sql(db, "UPDATE Bid_Detail SET BD_ACode = '' WHERE BP_Cd = '1'",
            ("UPDATE Bid_Detail SET BD_ACode = 'R1', BD_TsPrice = 1000, BD_ORIQTY = 12.345 "
             "WHERE BP_Cd = '1' AND BD_DetailCd = ?", (code,)))
        before = self.dump(db)
        for total, refused in ((900, True), (997, False)):
            with self.subTest(total=total):
                path = copy_sheet(exported, self.path("amount.xls"), {
                    (row, MPRICE): 10, (row, TOTAL): total, (row, CHANGE): 0})
                r = self.run_import(db, "113", path)
                if refused:
                    self.assert_refused(
                        r, "%d 번째 줄의 합계금액(11,110원)는 표준시장단가(12,307.965원) "
                           "위반입니다." % (row + 1), before, db)
                else:
                    # 12.345 x 997 = 12307.965, cut to 12307: still below the floor.
                    self.assertEqual(r.code, 1)
                    self.assertIn("합계금액(12,307원)", r.messages()[0])
        path = copy_sheet(exported, self.path("amount.xls"), {
            (row, MPRICE): 10, (row, TOTAL): 998, (row, CHANGE): 0})
        r = self.run_import(db, "113", path)
        self.assertEqual(r.code, 0, r.stderr + str(r.events))

    def test_judge_way_type_1_writes_labour_and_merged_expense(self):
        for org in ("114", "116"):
            with self.subTest(org=org):
                self.check_labour_and_merged_expense(org)

    def check_labour_and_merged_expense(self, org):
        db, exported = exported_sheet(self, "096-type1", org=org, name="type1-%s.db" % org)
        # The export's own headers stand above the two prices read.
        headers = xlrd.open_workbook(exported).sheet_by_index(0).row_values(0)
        self.assertEqual(headers[7:9], ["노무비단가", "경비단가"])
        row, code = self.first_editable(db, exported)
        sql(db, "UPDATE Bid_Detail SET BD_ACode = ''")
        [old_material] = query(db, "SELECT BD_MPrice FROM Bid_Detail WHERE BP_Cd = '1' AND "
                                   "BD_DetailCd = ?", code)
        before = self.dump(db)
        bad = copy_sheet(exported, self.path("bad.xls"), {(row, MPRICE + 2): "x"})
        r = self.run_import(db, org, bad)
        self.assert_refused(r, "%d번째 줄의 (재료비+경비)(x)는 문자가 허용되지 않습니다." % (
            row + 1), before, db)
        path = copy_sheet(exported, self.path("type1.xls"), {
            (row, MPRICE): 55555, (row, MPRICE + 1): 700.9, (row, MPRICE + 2): 1234.5})
        r = self.run_import(db, org, path)
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        # Whole units; the material price column is read but not written.
        self.assertEqual(query(db, "SELECT BD_MPrice, BD_LPrice, BD_EPrice FROM Bid_Detail "
                                   "WHERE BP_Cd = '1' AND BD_DetailCd = ?", code),
                         [old_material + (700, 1234)])

    def test_organisation_16_negative_prices_by_flag(self):
        db, exported = exported_sheet(self, "096", org="116")
        row, code = self.first_editable(db, exported)
        sql(db, ("UPDATE Bid_Detail SET BD_MNEGATIVE = 'Y' WHERE BP_Cd = '1' AND "
                 "BD_DetailCd = ?", (code,)))
        before = self.dump(db)
        n = row + 1
        for prices, fault in (
                ((0, 50, 0), "%d 번째 줄의 재료비(0, " % n),
                ((-100, 50, 0), "%d 번째 줄의 합계는 0보다 커야 합니다." % n),
                ((-100, 150, 0), None)):
            with self.subTest(prices=prices):
                path = copy_sheet(exported, self.path("neg.xls"),
                                  {(row, MPRICE + i): p for i, p in enumerate(prices)})
                r = self.run_import(db, "116", path)
                if fault is None:
                    self.assertEqual(r.code, 0, r.stderr + str(r.events))
                    self.assertEqual(query(db, "SELECT BD_MPrice, BD_LPrice, BD_EPrice FROM "
                                               "Bid_Detail WHERE BP_Cd = '1' AND "
                                               "BD_DetailCd = ?", code), [prices])
                    continue
                self.assertEqual(r.code, 1, r.stderr + str(r.events))
                [message] = r.messages()
                self.assertTrue(message.startswith(READ_FAILED + fault), message)
                if prices[0] == 0:
                    self.assertTrue(message.endswith(")는 음(-)의 단가만 허용합니다."), message)
                self.assertEqual(self.dump(db), before)

    def test_organisation_8_rule_follows_the_specification_version(self):
        db, exported = exported_sheet(self, "096", org="108")
        row, code = self.first_editable(db, exported)
        # Only this row keeps a reference code, so the other rows pass the rule.
        sql(db, "UPDATE Bid_Info SET BI_BidKind = '2'", "UPDATE Bid_Detail SET BD_ACode = ''",
            ("UPDATE Bid_Detail SET BD_ACode = 'R1', BD_MsPrice = 1000, BD_LsPrice = 0, "
             "BD_EsPrice = 0 WHERE BP_Cd = '1' AND BD_DetailCd = ?", (code,)))
        # Up to 7.8 exactly 99.7 % of the reference is refused; later only less than that.
        for version, price, refused in (("7.8", 997, True), ("7.8", 998, False),
                                        ("7.9", 997, False), ("7.9", 996, True)):
            with self.subTest(version=version, price=price):
                sql(db, ("UPDATE Bid_Info SET BI_FILESPECVER = ?", (version,)))
                before = self.dump(db)
                path = copy_sheet(exported, self.path("org8.xls"),
                                  {(row, MPRICE): price, (row, MPRICE + 1): 0,
                                   (row, MPRICE + 2): 0})
                r = self.run_import(db, "108", path)
                if not refused:
                    self.assertEqual(r.code, 0, r.stderr + str(r.events))
                    self.assertEqual(query(db, "SELECT BD_MPrice FROM Bid_Detail WHERE "
                                               "BP_Cd = '1' AND BD_DetailCd = ?", code),
                                     [(price,)])
                    continue
                self.assertEqual(r.code, 1, r.stderr + str(r.events))
                [message] = r.messages()
                self.assertTrue(message.startswith(
                    READ_FAILED + "%d 번째 줄의 재료비(%d)는 " % (row + 1, price)), message)
                self.assertTrue(message.endswith(" 위반입니다."), message)
                self.assertEqual(self.dump(db), before)

    def test_cancel_unreadable_file_other_export_and_empty_part(self):
        db, exported = exported_sheet(self, "096")
        before = self.dump(db)
        r = self.tabwell("105" + db, "096", "1", answers=["open cancel"])
        self.assertEqual((r.code, r.messages()), (1, []))

        broken = self.path("입찰내역_broken.xls")
        with open(broken, "wb") as f:
            f.write(b"\xd0\xcf\x11\xe0 truncated")
        r = self.run_import(db, "105", broken)
        self.assertEqual(r.code, 1)
        self.assertEqual(r.of("message")[0]["caption"], "실행오류")

        # The itemised statement has the item number where this sheet has the name.
        _, other = self.export(db, "001", "1")
        r = self.run_import(db, "105", other.path)
        self.assertEqual(r.code, 1, r.stderr + str(r.events))
        self.assertIn("열의 제목(", r.messages()[0])

        r = self.tabwell("105" + db, "096", "9", answers=["open " + exported])
        self.assertEqual((r.code, r.messages()), (1, [READ_FAILED + GRID]))
        self.assertEqual(self.dump(db), before)


class Job145(ExportCase):
    dump = Job96.dump
    assert_refused = Job96.assert_refused

    def rows(self, db):
        """Detail code -> (new item, judged, reference code, permitted-quantity flag)."""
        rows = {}
        for code, cls, kind, acode, npq, ntype in query(
                db, "SELECT BD_DetailCd, BD_Class, BD_Kind, BD_ACode, BD_NPERMITQTY, "
                    "BD_NPERMITTYPE FROM Bid_Detail WHERE BP_Cd = '1' AND BD_Kind <> '6'"):
            judged = editable(cls, kind) or (ntype in (0, 1) and npq == 0)
            rows[code] = (False, judged, acode, npq)
        for code, cls, kind, ntype in query(
                db, "SELECT BD_DetailCd, BD_Class, BD_Kind, BD_NPERMITTYPE FROM "
                    "BID_DETAILNEWREG WHERE BP_Cd = '1'"):
            rows[code] = (True, editable(cls, kind) or ntype in (0, 1), "", 0)
        return rows

    def test_round_trip_with_new_items(self):
        db, exported = exported_sheet(self, "145", org="102")
        sql(db, "UPDATE Bid_Info SET BI_BidKind = '2'")
        rows = self.rows(db)
        sheet = xlrd.open_workbook(exported).sheet_by_index(0)
        edits, kept = {}, {}
        for r in range(1, sheet.nrows):
            code = sheet.cell_value(r, SEQ)
            if code not in rows or not rows[code][1]:
                continue
            typed = [5000.7 + r, 300.2, 10.9]
            for i, p in enumerate(typed):
                edits[(r, MPRICE + i)] = p
            edits[(r, CHANGE)] = 1.23456
            kept[code] = [cut(p, 0) for p in typed]
        self.assertTrue(any(rows[c][0] for c in kept), "no new item judged")
        path = copy_sheet(exported, self.path("filled145.xls"), edits)

        first = min(r for (r, c) in edits)
        bad = copy_sheet(path, self.path("bad145.xls"), {(first, MPRICE + 2): "x"})
        before = self.dump(db)
        r = self.tabwell("102" + db, "145", "1", answers=["open " + bad])
        self.assert_refused(r, "%d번째 줄의 경비(x)는 문자가 허용되지 않습니다." % (first + 1),
                            before, db)

        r = self.tabwell("102" + db, "145", "1", answers=["open " + path])
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        stored = {c: p for c, *p in query(
            db, "SELECT BD_DetailCd, BD_MPrice, BD_LPrice, BD_EPrice FROM Bid_Detail WHERE "
                "BP_Cd = '1' UNION ALL SELECT BD_DetailCd, BD_MPrice, BD_LPrice, BD_EPrice "
                "FROM BID_DETAILNEWREG WHERE BP_Cd = '1'")}
        quantities = {c: q for c, *q in query(
            db, "SELECT BD_DetailCd, BD_XLSQTY, BD_QTYMODIFIED FROM BID_EXIMPORT "
                "WHERE BP_Cd = '1'")}
        marked = 0
        for code, prices in kept.items():
            new, _, acode, npq = rows[code]
            if new or npq == 0 or not acode:
                self.assertEqual(stored[code], prices, code)
            # Under bid kind "2" and judge way 10 organisation 2 marks the quantity with 0.
            if not new and npq == 0 and code in quantities:
                self.assertEqual(quantities[code], [0, "3"], code)
                marked += 1
        self.assertTrue(marked)

    def test_organisation_3_keeps_the_sheet_quantity(self):
        db, exported = exported_sheet(self, "145", org="103")
        sql(db, "UPDATE Bid_Info SET BI_BidKind = '2'")
        rows = self.rows(db)
        sheet = xlrd.open_workbook(exported).sheet_by_index(0)
        edits, changed = {}, []
        for r in range(1, sheet.nrows):
            code = sheet.cell_value(r, SEQ)
            if code in rows and rows[code][1] and not rows[code][0] and rows[code][3] == 0:
                edits[(r, CHANGE)] = 1.23456
                changed.append(code)
        self.assertTrue(changed)
        path = copy_sheet(exported, self.path("qty145.xls"), edits)
        r = self.tabwell("103" + db, "145", "1", answers=["open " + path])
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        quantities = {c: q for c, *q in query(
            db, "SELECT BD_DetailCd, BD_XLSQTY, BD_QTYMODIFIED FROM BID_EXIMPORT "
                "WHERE BP_Cd = '1'")}
        # Rows whose quantity may change: cut to three decimals, marked as from a workbook.
        marked = [c for c in changed if c in quantities]
        self.assertTrue(marked)
        for code in marked:
            self.assertEqual(quantities[code], [1.234, "3"], code)

    def test_param3_limits_the_rows_to_the_items_and_the_changeable_rows(self):
        db, exported = exported_sheet(self, "145")
        kept = {c for (c,) in query(
            db, "SELECT BD_DetailCd FROM Bid_Detail WHERE BP_Cd = '1' AND BD_Kind <> '6' AND "
                "((BD_Class = 'S' AND BD_Kind <> '1' AND BD_NPERMITQTY = 1) OR "
                "BD_NPERMITQTY = 0) UNION SELECT BD_DetailCd FROM BID_DETAILNEWREG "
                "WHERE BP_Cd = '1'")}
        sheet = xlrd.open_workbook(exported).sheet_by_index(0)
        dropped = [r for r in range(1, sheet.nrows - 1)
                   if sheet.cell_value(r, SEQ) not in kept and sheet.cell_value(r, SEQ)]
        self.assertTrue(dropped, "the filter leaves every row")
        # The sheet without the rows the filter leaves out, closed up.
        book = xlwt.Workbook(encoding="utf-8")
        out = book.add_sheet("Sheet 1")
        target = 0
        for r in range(sheet.nrows):
            if r in dropped:
                continue
            for c in range(sheet.ncols):
                if sheet.cell_type(r, c) in (xlrd.XL_CELL_TEXT, xlrd.XL_CELL_NUMBER):
                    out.write(target, c, sheet.cell_value(r, c))
            target += 1
        path = self.path("filtered145.xls")
        book.save(path)
        before = self.dump(db)
        r = self.tabwell("105" + db, "145", "1", answers=["open " + path])
        self.assertEqual(r.code, 1)
        self.assertIn("원래 입찰 Data와 다릅니다.", r.messages()[0])
        self.assertEqual(self.dump(db), before)
        r = self.tabwell("105" + db, "145", "1", "1", answers=["open " + path])
        self.assertEqual((r.code, r.messages()), (0, []), r.stderr + str(r.events))
        r = self.tabwell("105" + db, "145", "1", "1", answers=["open " + exported])
        self.assertEqual(r.code, 1)
        self.assertIn("%d 번째 줄의 순번(" % (dropped[0] + 1), r.messages()[0])


if __name__ == "__main__":
    unittest.main()
