"""Statement import variants that read the itemised and sub-contract sheets back: job 114
(organisation 1 under judge ways 7 and 14, from job 132), jobs 137 and 140 (sub-contract work
types, from jobs 136 and 139) and job 159 (one work type's prices, from job 158). Each sheet is
exported by its producing job, filled in by an independent writer (xlwt) and read back; after
every refusal the database is byte-for-byte what it was."""
import glob
import math
import os
import shutil
import subprocess
import unittest

import xlrd

from statement_fixtures import ExportCase, exported_sheet, query, sql, statement_bid
from test_import_statement import READ_FAILED, copy_sheet

REF_NAME = "표준시장단가"


def editable(cls, kind):
    return cls == "S" and kind != "" and kind in "058"


def cut(value, digits):
    scale = 10 ** digits
    return math.floor(value * scale + 1e-7) / scale


class TradeCase(ExportCase):
    """One import job, the export that makes its sheet and the sheet's columns."""
    job = ""
    trip = ""
    seq = 1          # sheet column of 순번
    change = None    # sheet column of the quantity change, if read
    mprice = 8       # sheet column of the material price
    param3 = ()      # the import's parameters after the part

    def sheet_of(self, org="105"):
        db, path = exported_sheet(self, self.trip, org=org)
        if org == "101":
            # Organisation 1 works on the basic bid database beside the program.
            db = os.path.join(self.path("prefix"), "data", "basicbiddataPPS.db")
        return db, path

    def run_import(self, db, org, path, *params):
        program = None
        if org == "101":
            program = os.path.join(self.path("prefix"), "bin", "tabwell")
            db = "/nowhere.db"
        answers = ["open " + path] if path else ["open cancel"]
        return self.tabwell(org + db, self.job, "1", *(params or self.param3), answers=answers,
                            program=program)

    def dump(self, db):
        return subprocess.run(["sqlite3", db, ".dump"], check=True, capture_output=True,
                              text=True).stdout

    def items(self, db):
        return {r[0]: r[1:] for r in query(
            db, "SELECT BD_DetailCd, BD_Class, BD_Kind, BD_ACode, BD_MsPrice, BD_LsPrice, "
                "BD_EsPrice FROM Bid_Detail WHERE BP_Cd = '1' AND BD_Kind <> '6'")}

    def stored(self, db):
        return {r[0]: list(r[1:]) for r in query(
            db, "SELECT BD_DetailCd, BD_MPrice, BD_LPrice, BD_EPrice FROM Bid_Detail "
                "WHERE BP_Cd = '1'")}

    def quantities(self, db):
        return dict(query(db, "SELECT BD_DetailCd, BD_XLSQTY FROM BID_EXIMPORT "
                          "WHERE BP_Cd = '1' AND BD_QTYMODIFIED = 3"))

    def fill(self, db, exported, digits, name="filled.xls"):
        """Prices above the reference with two decimals on every editable row, and a quantity
        change where the sheet has one; returns the sheet, code -> kept prices, sheet row of
        each code."""
        sheet = xlrd.open_workbook(exported).sheet_by_index(0)
        items = self.items(db)
        edits, kept, rows = {}, {}, {}
        for r in range(1, sheet.nrows):
            code = sheet.cell_value(r, self.seq)
            if code not in items or not editable(*items[code][:2]):
                continue
            _, _, _, ms, ls, es = items[code]
            typed = [(ms or 0) + 1000.56, (ls or 0) + 20.97, (es or 0) + 3.33]
            for i, p in enumerate(typed):
                edits[(r, self.mprice + i)] = p
            if self.change is not None:
                edits[(r, self.change)] = 2.34567
            kept[code] = [cut(p, digits) for p in typed]
            rows[code] = r
        self.assertTrue(kept)
        return copy_sheet(exported, self.path(name), edits), kept, rows

    def reference_row(self, db, rows):
        """An editable row with a reference code: its code and sheet row."""
        items = self.items(db)
        for code, r in sorted(rows.items()):
            if (items[code][2] or "").strip():
                return code, r
        self.fail("no editable row with a reference code")

    def assert_refused(self, r, message, before, db):
        self.assertEqual(r.code, 1, r.stderr + str(r.events))
        self.assertEqual(r.messages(), [READ_FAILED + message])
        self.assertEqual(self.dump(db), before)

    def assert_cancel_unreadable_and_other_sheet(self, db, org, other):
        """A cancelled dialog, an unreadable file and another export's sheet change nothing."""
        before = self.dump(db)
        r = self.run_import(db, org, None)
        self.assertEqual((r.code, r.messages()), (1, []))
        broken = self.path("broken.xls")
        with open(broken, "wb") as f:
            f.write(b"\xd0\xcf\x11\xe0 truncated")
        r = self.run_import(db, org, broken)
        self.assertEqual(r.code, 1)
        self.assertEqual([m["caption"] for m in r.of("message")], ["실행오류"])
        r = self.run_import(db, org, other)
        self.assertEqual(r.code, 1, r.stderr + str(r.events))
        self.assertIn("열의 제목(", r.messages()[0])
        self.assertEqual(self.dump(db), before)

    def other_export(self, db, job, org="105"):
        # A copy: organisation 1's export puts the database it is given beside the program.
        source = self.path("other-source.db")
        shutil.copy(db, source)
        _, book = self.export(source, job, "1", org=org)
        kept = self.path("other-" + job + ".xls")
        os.replace(book.path, kept)
        return kept


class Job114(TradeCase):
    job, trip, change = "114", "114", 7

    def test_organisation_1_round_trip_quantity_change_and_floor(self):
        db, exported = self.sheet_of("101")
        [dialog_prefix] = [("odlg_Bid", "입찰내역_")]
        path, kept, rows = self.fill(db, exported, 1)

        # 99.7 % of the reference passes; below it is refused, with two blanks for labour.
        code, row = self.reference_row(db, rows)
        _, _, _, ms, ls, es = self.items(db)[code]
        before = self.dump(db)
        low = copy_sheet(path, self.path("low.xls"), {(row, self.mprice + 1): ls * 0.997 - 0.1})
        r = self.run_import(db, "101", low)
        price = cut(ls * 0.997 - 0.1, 1)
        self.assert_refused(r, "%d 번째 줄의 노무비(%s)는 %s  위반입니다." % (
            row + 1, ("%.15g" % price), REF_NAME), before, db)
        # Text in a price cell of an editable row.
        text = copy_sheet(path, self.path("text.xls"), {(row, self.mprice): "12a"})
        r = self.run_import(db, "101", text)
        self.assert_refused(r, "%d번째 줄의 재료비(12a)는 문자가 허용되지 않습니다." % (row + 1),
                            before, db)

        r = self.run_import(db, "101", path)
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        [dialog] = r.of("open-dialog")
        self.assertEqual((dialog["dialog"], dialog["filename"]), dialog_prefix)
        stored = self.stored(db)
        for c, prices in kept.items():
            self.assertEqual([round(v, 6) for v in stored[c]], prices, c)
        # Bid kind "2" under judge way 7: the quantity change, cut to four decimals.
        quantities = self.quantities(db)
        self.assertTrue(set(kept) & set(quantities))
        for c in set(kept) & set(quantities):
            self.assertAlmostEqual(quantities[c], 2.3456, 9)

    def test_judge_ways_14_and_8_read_the_quantity_change(self):
        # Both read the change (a bid always has a file format version: 7.7 when none
        # is stored); only judge way 14 writes it.
        for way, written in (("14", True), ("8", False)):
            with self.subTest(judge_way=way):
                db = statement_bid(self, "--judge-way", way, "--bid-kind", "2",
                                   "--file-format-ver", "", name="jw%s.db" % way)
                self.export(db, "132", "1", org="101")
                db = os.path.join(self.path("prefix"), "data", "basicbiddataPPS.db")
                exported = self.path("jw%s.xls" % way)
                os.replace(glob.glob(self.path("out", "*.xls"))[0], exported)
                path, kept, _ = self.fill(db, exported, 1, name="jw%s-filled.xls" % way)
                r = self.run_import(db, "101", path)
                self.assertEqual(r.code, 0, r.stderr + str(r.events))
                stored = self.stored(db)
                for c, prices in kept.items():
                    self.assertEqual([round(v, 6) for v in stored[c]], prices, c)
                self.assertEqual(bool(self.quantities(db)), written)

    def test_other_organisations_only_compare_the_rows(self):
        db, exported = self.sheet_of("101")
        sheet = xlrd.open_workbook(exported).sheet_by_index(0)
        items = self.items(db)
        rows = [r for r in range(1, sheet.nrows)
                if sheet.cell_value(r, self.seq) in items
                and editable(*items[sheet.cell_value(r, self.seq)][:2])]
        # Text and prices far below the reference are not judged, and nothing is written.
        junk = copy_sheet(exported, self.path("junk.xls"),
                          {(r, self.mprice + i): v for r in rows
                           for i, v in enumerate(("abc", -5, 0.1))})
        before = self.dump(db)
        r = self.run_import(db, "102", junk)
        self.assertEqual((r.code, r.messages()), (0, []), r.stderr + str(r.events))
        self.assertEqual(self.dump(db), before)
        # The rows are still compared.
        renamed = copy_sheet(exported, self.path("renamed.xls"), {(rows[0], 3): "다른 공종"})
        r = self.run_import(db, "102", renamed)
        self.assertEqual(r.code, 1)
        self.assertIn("%d 번째 줄의 공종명(다른 공종" % (rows[0] + 1), r.messages()[0])
        self.assertEqual(self.dump(db), before)

    def test_organisation_2_passes_its_own_quantity_sheet(self):
        db, _ = self.sheet_of("101")
        # Job 132 writes organisation 2 the quantity layout; only the items are compared.
        own = self.other_export(db, "132", org="102")
        before = self.dump(db)
        r = self.run_import(db, "102", own)
        self.assertEqual((r.code, r.messages()), (0, []), r.stderr + str(r.events))
        self.assertEqual(self.dump(db), before)

    def test_cancel_unreadable_file_and_another_exports_sheet(self):
        db, exported = self.sheet_of("101")
        # The sub-contract price sheet has the name where this one has the sequence.
        other = self.other_export(db, "158", org="101")
        self.assert_cancel_unreadable_and_other_sheet(db, "101", other)


class Job137(TradeCase):
    job, trip, change = "137", "137", 7

    def test_round_trip_whole_prices_and_the_rounded_floor(self):
        db, exported = self.sheet_of()
        path, kept, rows = self.fill(db, exported, 0)
        code, row = self.reference_row(db, rows)
        _, _, _, ms, ls, es = self.items(db)[code]
        sql(db, ("UPDATE Bid_Detail SET BD_MsPrice = 1000 WHERE BP_Cd = '1' AND "
                 "BD_DetailCd = ?", (code,)))
        before = self.dump(db)
        # Exactly 99.7 % of the reference is a violation; one more won passes.
        for price, refused in ((997, True), (998, False)):
            with self.subTest(price=price):
                sheet = copy_sheet(path, self.path("floor.xls"), {(row, self.mprice): price})
                r = self.run_import(db, "105", sheet)
                if refused:
                    self.assert_refused(r, "%d 번째 줄의 재료비(997)는 %s 위반입니다." % (
                        row + 1, REF_NAME), before, db)
                else:
                    self.assertEqual(r.code, 0, r.stderr + str(r.events))
        kept[code][0] = 998
        self.assertEqual(r.of("progress")[0]["caption"], "부계약공종내역 데이타 엑셀 읽어오기.")
        [dialog] = r.of("open-dialog")
        self.assertEqual((dialog["dialog"], dialog["filename"]),
                         ("odlg_Bid_Bu", "부계약공종내역_"))
        stored = self.stored(db)
        for c, prices in kept.items():
            self.assertEqual(stored[c], prices, c)
        # Bid kind "2" under judge way 6 writes the change.
        quantities = self.quantities(db)
        self.assertTrue(set(kept) & set(quantities))
        for c in set(kept) & set(quantities):
            self.assertAlmostEqual(quantities[c], 2.3456, 9)
        # Only the sub-contract rows were on the sheet.
        subcont = {c for (c,) in query(db, "SELECT BD_DetailCd FROM Bid_Detail WHERE "
                                       "BP_Cd = '1' AND BD_SUBCONT = 1")}
        self.assertLessEqual(set(kept), subcont)

    def test_negative_prices_only_for_organisation_8(self):
        db, exported = self.sheet_of()
        path, kept, rows = self.fill(db, exported, 0)
        code = min(rows)
        sql(db, "UPDATE Bid_Detail SET BD_ACode = ''")
        before = self.dump(db)
        negative = copy_sheet(path, self.path("neg.xls"), {(rows[code], self.mprice): -5})
        r = self.run_import(db, "108", negative)
        self.assertEqual(r.code, 1, r.stderr + str(r.events))
        self.assertTrue(r.messages()[0].startswith(
            READ_FAILED + "%d 번째 줄의 재료비(-5, " % (rows[code] + 1)), r.messages())
        self.assertEqual(self.dump(db), before)
        r = self.run_import(db, "105", negative)
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        self.assertEqual(self.stored(db)[code][0], -5)

    def test_cancel_unreadable_file_and_another_exports_sheet(self):
        db, exported = self.sheet_of()
        self.assert_cancel_unreadable_and_other_sheet(db, "105", self.other_export(db, "095"))


class Job140(TradeCase):
    job, trip, change = "140", "140", 7

    def test_round_trip_under_judge_way_7_and_the_floor(self):
        db, exported = self.sheet_of()
        path, kept, rows = self.fill(db, exported, 1)
        code, row = self.reference_row(db, rows)
        sql(db, ("UPDATE Bid_Detail SET BD_MsPrice = 1000, BD_LsPrice = 1000 WHERE BP_Cd = '1' "
                 "AND BD_DetailCd = ?", (code,)))
        before = self.dump(db)
        for col, price, message in (
                (self.mprice, 996.9, "%d 번째 줄의 재료비(996.9)는 %s 위반입니다."),
                (self.mprice + 1, 996.9, "%d 번째 줄의 노무비(996.9)는 %s  위반입니다.")):
            with self.subTest(col=col):
                sheet = copy_sheet(path, self.path("floor.xls"),
                                   {(row, self.mprice): 1000, (row, self.mprice + 1): 1000,
                                    (row, col): price})
                r = self.run_import(db, "105", sheet)
                self.assert_refused(r, message % (row + 1, REF_NAME), before, db)
        exact = copy_sheet(path, self.path("exact.xls"),
                           {(row, self.mprice): 997, (row, self.mprice + 1): 997})
        r = self.run_import(db, "105", exact)
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        kept[code][:2] = [997, 997]
        stored = self.stored(db)
        for c, prices in kept.items():
            self.assertEqual([round(v, 6) for v in stored[c]], prices, c)
        quantities = self.quantities(db)
        self.assertTrue(set(kept) & set(quantities))

    def test_judge_way_14_reads_the_quantity_sheet_and_writes_its_quantities_unchanged(self):
        db, exported = exported_sheet(self, "140-14")
        self.change, self.mprice = None, 7
        path, kept, _ = self.fill(db, exported, 1)
        r = self.run_import(db, "105", path)
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        stored = self.stored(db)
        for c, prices in kept.items():
            self.assertEqual([round(v, 6) for v in stored[c]], prices, c)
        # The quantity writer stores the sheet's quantity (column 6) as it stands.
        quantities = self.quantities(db)
        designed = dict(query(db, "SELECT BD_DetailCd, BD_Qty FROM Bid_Detail WHERE BP_Cd = '1'"))
        self.assertTrue(set(kept) & set(quantities))
        for c in set(kept) & set(quantities):
            self.assertAlmostEqual(quantities[c], designed[c], 6)

    def test_cancel_unreadable_file_and_another_exports_sheet(self):
        db, exported = self.sheet_of()
        self.assert_cancel_unreadable_and_other_sheet(db, "105", self.other_export(db, "158"))


class Job159(TradeCase):
    job, trip, seq, mprice, param3 = "159", "159", 0, 5, ("1",)

    def test_round_trip_of_one_work_type(self):
        db, exported = self.sheet_of()
        path, kept, rows = self.fill(db, exported, 1)
        first = min(rows.values())
        before = self.dump(db)
        bad = copy_sheet(path, self.path("bad.xls"), {(first, self.mprice + 2): "x"})
        r = self.run_import(db, "105", bad)
        self.assert_refused(r, "%d번째 줄의 경비(x)는 문자가 허용되지 않습니다." % (first + 1),
                            before, db)
        r = self.run_import(db, "105", path)
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        [dialog] = r.of("open-dialog")
        self.assertEqual((dialog["dialog"], dialog["filename"], dialog["filter"]),
                         ("OpenDialog1", "입찰내역(부계약)_",
                          "모든 Microsoft Office Excel 파일(*.xls;*.xlsx;*.ods)|*.xls;*.xlsx;*.ods"))
        stored = self.stored(db)
        for c, prices in kept.items():
            self.assertEqual([round(v, 6) for v in stored[c]], prices, c)
        # Prices only: no quantity is written.
        self.assertEqual(self.quantities(db), {})
        subcont = {c for (c,) in query(db, "SELECT BD_DetailCd FROM Bid_Detail WHERE "
                                       "BP_Cd = '1' AND BD_SUBCONT = 1")}
        self.assertLessEqual(set(kept), subcont)
        # Another work type has other rows: the sheet no longer matches.
        r = self.run_import(db, "105", path, "0")
        self.assertEqual(r.code, 1)
        self.assertIn("원래 입찰 Data와 다릅니다.", r.messages()[0])

    def test_organisation_3_whole_prices_and_reference_rows_kept(self):
        db, exported = self.sheet_of("103")
        path, kept, rows = self.fill(db, exported, 0)
        items = self.items(db)
        before = self.stored(db)
        r = self.run_import(db, "103", path)
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        stored = self.stored(db)
        for c, prices in kept.items():
            expected = before[c] if (items[c][2] or "").strip() else prices
            self.assertEqual(stored[c], expected, c)

    def test_cancel_unreadable_file_and_another_exports_sheet(self):
        db, exported = self.sheet_of()
        self.assert_cancel_unreadable_and_other_sheet(db, "105", self.other_export(db, "095"))


if __name__ == "__main__":
    unittest.main()
