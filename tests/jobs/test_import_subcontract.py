"""Subcontract imports (jobs 98, 111, 115, 120, 126, 151, 135): each reads back the sheet its
export wrote (119, 112, 112, 119, 125, 150, 134), filled in by an independent writer (xlwt);
refusals leave the database byte for byte as it was."""
import math
import os
import shutil
import subprocess

import xlrd

import harness
from statement_fixtures import (INDUSTRY, ExportCase, exported_sheet, query, sql,
                                statement_bid)
from test_import_statement import READ_FAILED, copy_sheet

LOAD_FAILED = "지정된 경로의 파일을 찾을 수 없습니다.\r\r다시 한번 확인하고 시도하여 주십시오."
NOT_ALLOWED = ")는 음(-)의 단가가 허용이 되지 않습니다."


def cut(value, digits):
    scale = 10 ** digits
    return math.floor(abs(value) * scale + 1e-7) / scale * (1 if value >= 0 else -1)


def editable(cls, kind):
    return cls == "S" and kind != "" and kind in "058"


class SubcontractCase(ExportCase):
    def dump(self, db):
        return subprocess.run(["sqlite3", db, ".dump"], check=True, capture_output=True,
                              text=True).stdout

    def run_import(self, db, org, job, params, path):
        """Runs import `job`; organisation 1 reads the basic bid database beside the program,
        which the bid is copied to and back from."""
        answers = ["open " + path] if path else []
        if org != "101":
            return self.tabwell(org + db, job, *params, answers=answers)
        prefix = self.path("prefix")
        program = os.path.join(prefix, "bin", "tabwell")
        if not os.path.exists(program):
            os.makedirs(os.path.join(prefix, "bin"), exist_ok=True)
            os.makedirs(os.path.join(prefix, "data"), exist_ok=True)
            shutil.copy2(harness.TABWELL, program)
        basic = os.path.join(prefix, "data", "basicbiddataPPS.db")
        shutil.copy(db, basic)
        r = self.tabwell(org + "/nowhere.db", job, *params, program=program, answers=answers)
        shutil.copy(basic, db)
        return r

    def assert_refused(self, r, message, before, db):
        self.assertEqual(r.code, 1, r.stderr + str(r.events))
        self.assertEqual(r.messages(), [READ_FAILED + message])
        self.assertEqual(self.dump(db), before)

    def assert_passed(self, r):
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        self.assertEqual(r.messages(), [])
        self.assertEqual(r.errors(), [])

    def items(self, db, part="1"):
        """code -> (class, kind, qty, has a subcontract row), in detail-code order."""
        return {r[0]: r[1:] for r in query(
            db, "SELECT b.BD_DetailCd, b.BD_Class, b.BD_Kind, b.BD_Qty, "
                "EXISTS (SELECT 1 FROM BID_SUBCONTRACT s WHERE s.BP_Cd = b.BP_Cd AND "
                "s.BD_DetailCd = b.BD_DetailCd) FROM Bid_Detail b WHERE b.BP_Cd = ? "
                "AND b.BD_Kind <> '6' ORDER BY b.BD_DetailCd", part)}

    def sheet_rows(self, path, code_col):
        sheet = xlrd.open_workbook(path).sheet_by_index(0)
        return [(r, sheet.cell_value(r, code_col)) for r in range(1, sheet.nrows)
                if sheet.cell_value(r, code_col) != ""]

    def subcontract(self, db, part="1"):
        return {r[0]: r[1:] for r in query(
            db, "SELECT BD_DetailCd, BD_QTY, BD_SUBMPRICE, BD_SUBLPRICE, BD_SUBEPRICE, "
                "BD_SUBTPRICE, BD_SUBMCOST, BD_SUBLCOST, BD_SUBECOST, BD_SUBTCOST "
                "FROM BID_SUBCONTRACT WHERE BP_Cd = ?", part)}


class Job98(SubcontractCase):
    PRICE = 7  # 하도급단가 of job 119's sheet

    def test_round_trip_by_organisation_and_refusals(self):
        db, exported = exported_sheet(self, "098")
        items = self.items(db)
        rows = [(r, code) for r, code in self.sheet_rows(exported, 0) if items[code][3]]
        self.assertTrue(rows)
        edits = {(r, self.PRICE): 12345.67 + i for i, (r, _) in enumerate(rows)}
        path = copy_sheet(exported, self.path("filled.xls"), edits)
        untouched = query(db, "SELECT * FROM BID_SUBCONTRACT WHERE BP_Cd = '2'")

        first = rows[0][0]
        before = self.dump(db)
        for org, edit, message in (
                ("102", {(first, self.PRICE): "12a"},
                 "%d번째 줄의 하도급단가(12a)는 문자가 허용되지 않습니다." % (first + 1)),
                ("107", {(first, self.PRICE): -5},
                 "%d 번째 줄의 하도급단가(-5, " % (first + 1)),
                ("103", {(first, 1): "다른 공종"},
                 "%d 번째 줄의 번호(다른 공종, " % (first + 1))):
            with self.subTest(org=org, edit=edit):
                bad = copy_sheet(path, self.path("bad.xls"), edit)
                r = self.run_import(db, org, "098", ["1"], bad)
                self.assertEqual(r.code, 1, r.stderr + str(r.events))
                [text] = r.messages()
                self.assertTrue(text.startswith(READ_FAILED + message), text)
                self.assertEqual(self.dump(db), before)

        for org, digits in (("102", 1), ("107", 0)):
            with self.subTest(org=org):
                r = self.run_import(db, org, "098", ["1"], path)
                self.assert_passed(r)
                [dialog] = r.of("open-dialog")
                self.assertEqual((dialog["dialog"], dialog["filename"], dialog["filter"]),
                                 ("odlg_BidSub", "하도급내역_",
                                  "하도급내역 Excel 파일|하도급내역_*.xls;하도급내역_*.xlsx;하도급내역_*.ods"))
                self.assertEqual({p["caption"] for p in r.of("progress")},
                                 {"내역 데이타 엑셀 읽어오기."})
                stored = self.subcontract(db)
                for i, (_, code) in enumerate(rows):
                    price = cut(12345.67 + i, digits)
                    qty = items[code][2]
                    self.assertAlmostEqual(stored[code][4], price, 6, code)
                    self.assertEqual(stored[code][8], math.floor(qty * price + 1e-7), code)
        self.assertEqual(query(db, "SELECT * FROM BID_SUBCONTRACT WHERE BP_Cd = '2'"), untouched)

    def test_other_organisations_recompute_the_amounts_without_reading(self):
        db, exported = exported_sheet(self, "098")
        code = next(c for c, v in self.items(db).items() if v[3])
        sql(db, ("UPDATE Bid_Detail SET BD_Qty = 3.5 WHERE BP_Cd = '1' AND BD_DetailCd = ?",
                 (code,)))
        price = self.subcontract(db)[code][4]
        # Even text in the price cells is not read.
        rows = self.sheet_rows(exported, 0)
        path = copy_sheet(exported, self.path("text.xls"), {(rows[0][0], self.PRICE): "abc"})
        r = self.run_import(db, "105", "098", ["1"], path)
        self.assert_passed(r)
        self.assertEqual(self.subcontract(db)[code][4], price)
        self.assertEqual(self.subcontract(db)[code][8], math.floor(3.5 * price + 1e-7))


class Job111(SubcontractCase):
    QTY, PRICE = 5, 10  # 하도급수량 and 재료비하도급단가 of job 112's sheet

    def test_round_trip_floors_and_refusals(self):
        db, exported = exported_sheet(self, "111")
        items = self.items(db)
        floors = {r[0]: r[1:] for r in query(
            db, "SELECT BD_DetailCd, BD_MPrice, BD_LPrice, BD_EPrice, BD_MsPrice, BD_LsPrice, "
                "BD_EsPrice FROM Bid_Detail WHERE BP_Cd = '1'")}
        rows = [(r, code) for r, code in self.sheet_rows(exported, 0) if items[code][3]]
        edits, kept = {}, {}
        for r, code in rows:
            m, l, e = floors[code][:3]
            typed = [m * 0.9 + 0.56, l * 0.9 + 0.56, e * 0.9 + 0.56]
            qty = items[code][2] / 2 + 0.123456
            edits[(r, self.QTY)] = qty
            for i, p in enumerate(typed):
                edits[(r, self.PRICE + i)] = p
            kept[code] = (cut(qty, 4), [cut(p, 1) for p in typed])
        path = copy_sheet(exported, self.path("filled.xls"), edits)

        r0, code0 = next((r, c) for r, c in rows if min(floors[c][0], floors[c][3]) > 100)
        n = r0 + 1
        m, l, e, ms, ls, es = floors[code0]
        before = self.dump(db)
        for edit, message in (
                ({(r0, self.PRICE + 1): "x"},
                 "%d번째 줄의 하도급노무비단가(x)는 문자가 허용되지 않습니다." % n),
                ({(r0, self.PRICE + 2): -1},
                 "%d 번째 줄의 하도급경비단가(-1, " % n),
                ({(r0, self.QTY): items[code0][2] + 1},
                 "%d번째 줄의 하도급수량(%s)은 입찰수량(" % (n, _general(items[code0][2] + 1))),
                ({(r0, 0): "99999"}, "%d 번째 줄의 번호(99999, %s)" % (n, code0)),
                ({(r0, self.PRICE): 1}, "%d번째 줄의 하도급재료비단가(1)는 조사단가대비 40%%미만 "
                 "위반입니다." % n),
                ({(r0, self.PRICE): round(m * 0.5, 1)},
                 "%d번째 줄의 하도급재료비단가(%s)는 " % (n, _general(round(m * 0.5, 1))))):
            with self.subTest(message=message):
                bad = copy_sheet(path, self.path("bad.xls"), edit)
                r = self.run_import(db, "105", "111", ["1"], bad)
                self.assertEqual(r.code, 1, r.stderr + str(r.events))
                [text] = r.messages()
                self.assertTrue(text.startswith(READ_FAILED + message), text)
                self.assertEqual(self.dump(db), before)

        r = self.run_import(db, "105", "111", ["1"], path)
        self.assert_passed(r)
        stored = self.subcontract(db)
        for code, (qty, prices) in kept.items():
            row = stored[code]
            self.assertAlmostEqual(row[0], qty, 9, code)
            self.assertEqual([round(v, 6) for v in row[1:4]], prices, code)
            self.assertAlmostEqual(row[4], cut(sum(prices), 1), 6, code)
            costs = [math.floor(qty * p + 1e-7) for p in prices]
            self.assertEqual(list(row[5:8]), costs, code)
            self.assertEqual(row[8], sum(costs), code)


def _general(value):
    """A number as the program quotes it (15 significant digits)."""
    text = "%.15g" % value
    return text


class Job115And120(SubcontractCase):
    def bid(self, job, org):
        db, exported = exported_sheet(self, job, org=org)
        sql(db, "UPDATE Bid_Info SET BI_BidKind = '2'")
        return db, exported

    def test_job_115_replaces_the_parts_rows(self):
        db, exported = self.bid("115", "101")
        items = self.items(db)
        added = dict(query(db, "SELECT BD_DetailCd, BD_ADDQTY FROM Bid_DETAILAddqty "
                               "WHERE BP_Cd = '1'"))
        rows = [(r, c) for r, c in self.sheet_rows(exported, 0) if editable(*items[c][:2])]
        edits, kept = {}, {}
        for i, (r, code) in enumerate(rows):
            qty = 0 if i % 3 == 0 else 1.23456
            edits[(r, 5)] = qty
            for c in range(3):
                edits[(r, 10 + c)] = 100.57 + c
            if qty:
                kept[code] = cut(qty, 4)
        path = copy_sheet(exported, self.path("filled.xls"), edits)
        other = self.subcontract(db, "2")

        r0, code0 = rows[1]
        bid_qty = items[code0][2] + added.get(code0, 0)
        before = self.dump(db)
        bad = copy_sheet(path, self.path("bad.xls"), {(r0, 5): bid_qty + 1})
        r = self.run_import(db, "101", "115", ["1"], bad)
        self.assert_refused(r, "%d번째 줄의 하도급수량(%s)은 입찰수량(%s)을 초과할수 없습니다."
                            % (r0 + 1, _general(cut(bid_qty + 1, 4)), _general(bid_qty)),
                            before, db)

        r = self.run_import(db, "101", "115", ["1"], path)
        self.assert_passed(r)
        stored = self.subcontract(db)
        # Rows with a quantity of 0 have no subcontract row any more.
        self.assertEqual(set(stored), set(kept))
        for code, qty in kept.items():
            self.assertAlmostEqual(stored[code][0], qty, 9)
            self.assertEqual(list(stored[code][1:5]), [100.5, 101.5, 102.5, 304.5])
            costs = [math.floor(qty * p + 1e-7) for p in (100.5, 101.5, 102.5)]
            self.assertEqual(list(stored[code][5:9]), costs + [sum(costs)])
        self.assertEqual(self.subcontract(db, "2"), other)

    def test_job_120_sets_prices_and_flags(self):
        db, exported = self.bid("120", "102")
        items = self.items(db)
        rows = [(r, c) for r, c in self.sheet_rows(exported, 0) if editable(*items[c][:2])]
        edits, kept = {}, {}
        for i, (r, code) in enumerate(rows):
            price = 0 if i % 4 == 0 else 5000.37 + i
            edits[(r, 7)] = price
            if price and items[code][2]:
                kept[code] = cut(price, 1)
        path = copy_sheet(exported, self.path("filled.xls"), edits)
        other = query(db, "SELECT * FROM BID_SUBCONTRACT WHERE BP_Cd = '2'")

        r0, code0 = rows[1]
        before = self.dump(db)
        bad = copy_sheet(path, self.path("bad.xls"), {(r0, 7): -3})
        r = self.run_import(db, "102", "120", ["1"], bad)
        self.assertEqual(r.code, 1)
        self.assertTrue(r.messages()[0].startswith(
            READ_FAILED + "%d 번째 줄의 하도급단가(-3, " % (r0 + 1)), r.messages())
        self.assertEqual(self.dump(db), before)

        r = self.run_import(db, "102", "120", ["1"], path)
        self.assert_passed(r)
        stored = dict(query(db, "SELECT BD_DetailCd, BD_SUBTPRICE FROM BID_SUBCONTRACT "
                                "WHERE BP_Cd = '1'"))
        self.assertEqual({c: round(p, 6) for c, p in stored.items()}, kept)
        flagged = {r[0] for r in query(db, "SELECT BD_DetailCd FROM Bid_Detail WHERE "
                                           "BP_Cd = '1' AND BD_SUBCONT = 1")}
        self.assertEqual(flagged, set(kept))
        self.assertEqual(query(db, "SELECT * FROM BID_SUBCONTRACT WHERE BP_Cd = '2'"), other)

    def test_a_part_code_that_is_no_number_touches_no_other_part(self):
        db, exported = self.bid("120", "102")
        # A part whose code is a column name: pasted into the statement it would match every
        # row of every part.
        for table in ("Bid_Detail", "BID_SUBCONTRACT", "BID_EXIMPORT"):
            sql(db, "CREATE TEMP TABLE t AS SELECT * FROM %s WHERE BP_Cd = '1'" % table,
                "UPDATE t SET BP_Cd = 'BP_CD'", "INSERT INTO %s SELECT * FROM t" % table)
        others = query(db, "SELECT * FROM BID_SUBCONTRACT WHERE BP_Cd <> 'BP_CD' ORDER BY 1, 2")
        flags = query(db, "SELECT BP_Cd, BD_DetailCd, BD_SUBCONT FROM Bid_Detail WHERE "
                          "BP_Cd <> 'BP_CD' ORDER BY 1, 2")
        r = self.run_import(db, "102", "120", ["BP_CD"], exported)
        self.assert_passed(r)
        self.assertTrue(query(db, "SELECT 1 FROM BID_SUBCONTRACT WHERE BP_Cd = 'BP_CD'"))
        self.assertEqual(query(db, "SELECT * FROM BID_SUBCONTRACT WHERE BP_Cd <> 'BP_CD' "
                                   "ORDER BY 1, 2"), others)
        self.assertEqual(query(db, "SELECT BP_Cd, BD_DetailCd, BD_SUBCONT FROM Bid_Detail "
                                   "WHERE BP_Cd <> 'BP_CD' ORDER BY 1, 2"), flags)
        # A code that names no part finds no rows: refused, nothing deleted.
        before = self.dump(db)
        r = self.run_import(db, "102", "120", ["1 OR 1=1"], exported)
        self.assert_refused(r, "하도급내역을 나타내는 그리드에 문제가 있습니다.", before, db)


class Job126(SubcontractCase):
    QTY, PRICES = 6, (7, 9, 11)

    def industry_rows(self, db, industry=INDUSTRY):
        return {(r[0], r[1]): r[2:] for r in query(
            db, "SELECT BP_Cd, BD_DetailCd, BD_QTY, BD_SUBMPRICE, BD_SUBLPRICE, BD_SUBEPRICE, "
                "BD_SUBTPRICE, BD_SUBMCOST, BD_SUBLCOST, BD_SUBECOST, BD_SUBTCOST FROM "
                "BID_INDUSTRYPARTSPEC WHERE BD_INDUSTRYCODE = ?", industry)}

    def kinds(self, db):
        return {(r[0], r[1]): r[2:] for r in query(
            db, "SELECT BP_Cd, BD_DetailCd, BD_Class, BD_Kind, BD_Qty FROM Bid_Detail")}

    def test_round_trip_split_limit_and_refusals(self):
        db, exported = exported_sheet(self, "126")
        sql(db, "UPDATE Bid_Info SET BI_BidKind = '2'")
        kinds = self.kinds(db)
        sheet = xlrd.open_workbook(exported).sheet_by_index(0)
        rows = [(r, (sheet.cell_value(r, 0), sheet.cell_value(r, 1)))
                for r in range(1, sheet.nrows) if sheet.cell_value(r, 1) != ""]
        rows = [(r, key) for r, key in rows if editable(*kinds[key][:2])]
        self.assertTrue(rows)
        edits, kept = {}, {}
        for i, (r, key) in enumerate(rows):
            qty = 0 if i % 5 == 0 else cut(kinds[key][2] / 3, 2)
            edits[(r, self.QTY)] = qty
            for j, c in enumerate(self.PRICES):
                edits[(r, c)] = 700.55 + j
            if qty:
                kept[key] = qty
        path = copy_sheet(exported, self.path("filled.xls"), edits)
        other = query(db, "SELECT * FROM BID_INDUSTRYPARTSPEC WHERE BD_INDUSTRYCODE <> ? "
                          "ORDER BY 1, 2, 3", INDUSTRY)

        # 60 of an item of 100 while another industry holds 50.
        r0, key0 = rows[1]
        sql(db, ("UPDATE Bid_Detail SET BD_Qty = 100 WHERE BP_Cd = ? AND BD_DetailCd = ?", key0),
            ("INSERT INTO BID_INDUSTRYPARTSPEC (BD_INDUSTRYCODE, BP_Cd, BD_DetailCd, BD_QTY) "
             "VALUES ('99', ?, ?, 50)", key0))
        before = self.dump(db)
        for edit, message in (
                ({(r0, self.QTY): 60},
                 "%d번째 줄의 세부공종의 전체하도급수량(110)은 입찰수량(100)을 초과할수 없습니다."),
                ({(r0, self.QTY): "많이"}, "%d번째 줄의 하도급수량(많이)은 문자가 허용되지 않습니다."),
                ({(r0, 9): -7}, "%d 번째 줄의 노무비(-7, "),
                ({(r0, 2): "딴 품명"}, "%d 번째 줄의 품명(딴 품명, ")):
            with self.subTest(message=message):
                bad = copy_sheet(path, self.path("bad.xls"), {(r0, self.QTY): 10, **edit})
                r = self.run_import(db, "105", "126", [INDUSTRY], bad)
                self.assertEqual(r.code, 1, r.stderr + str(r.events))
                [text] = r.messages()
                self.assertTrue(text.startswith(READ_FAILED + message % (r0 + 1)), text)
                self.assertEqual(self.dump(db), before)
        sql(db, "DELETE FROM BID_INDUSTRYPARTSPEC WHERE BD_INDUSTRYCODE = '99'")

        r = self.run_import(db, "105", "126", [INDUSTRY], path)
        self.assert_passed(r)
        [dialog] = r.of("open-dialog")
        self.assertEqual((dialog["dialog"], dialog["filename"], dialog["filter"]),
                         ("Odlgsuncontmsg", "하도급계약내역서_",
                          "하도급계약내역서 Excel 파일|하도급계약내역서_*.xls;하도급계약내역서_*.xlsx;하도급계약내역서_*.ods"))
        stored = self.industry_rows(db)
        self.assertEqual(set(stored), set(kept))
        for key, qty in kept.items():
            # Organisation 5: prices to one decimal, the total to one decimal.
            self.assertEqual(list(stored[key][1:5]), [700.5, 701.5, 702.5, 2104.5], key)
            costs = [math.floor(qty * p + 1e-7) for p in (700.5, 701.5, 702.5)]
            self.assertEqual(list(stored[key][5:]), costs + [sum(costs)], key)
            self.assertAlmostEqual(stored[key][0], qty, 9)
        self.assertEqual(query(db, "SELECT * FROM BID_INDUSTRYPARTSPEC WHERE "
                                   "BD_INDUSTRYCODE <> ? ORDER BY 1, 2, 3", INDUSTRY), other)

    def test_the_writer_by_organisation(self):
        # Quantity 1.5; prices 100.7, 201.9 and 3 cut to whole won for these organisations.
        cases = (
            # organisation 13 rounds the amounts half up
            ("113", (), [100, 201, 3, 304, 150, 302, 5, 457]),
            # organisation 14 under judge way type 1 leaves the material amount out
            ("114", ("--judge-way-type", "1"), [100, 201, 3, 304, 0, 301, 4, 305]),
        )
        for org, options, expected in cases:
            with self.subTest(org=org):
                db = statement_bid(self, "--judge-way", "6", "--bid-kind", "2", *options,
                                   name="w%s.db" % org)
                _, book = self.export(db, "125", "1", INDUSTRY, org=org)
                kinds = self.kinds(db)
                sheet = book.sheet
                rows = [(r, (sheet.cell_value(r, 0), sheet.cell_value(r, 1)))
                        for r in range(1, sheet.nrows) if sheet.cell_value(r, 1) != ""]
                r0, key = next((r, k) for r, k in rows if editable(*kinds[k][:2]))
                edits = {(r, self.QTY): 0 for r, _ in rows}
                edits.update({(r0, self.QTY): 1.5, (r0, 7): 100.7, (r0, 9): 201.9,
                              (r0, 11): 3})
                path = copy_sheet(book.path, self.path("w.xls"), edits)
                r = self.run_import(db, org, "126", [INDUSTRY], path)
                self.assert_passed(r)
                self.assertEqual(self.industry_rows(db), {key: tuple([1.5] + expected)})

    def editable_rows(self, db, path):
        """(sheet row, (part, detail code)) of the editable items on a job 125 sheet."""
        kinds = self.kinds(db)
        sheet = xlrd.open_workbook(path).sheet_by_index(0)
        keys = [(r, (sheet.cell_value(r, 0), sheet.cell_value(r, 1)))
                for r in range(1, sheet.nrows) if sheet.cell_value(r, 1) != ""]
        return [(r, key) for r, key in keys if key in kinds and editable(*kinds[key][:2])]

    def test_organisation_8_refuses_a_negative_price_its_flag_forbids(self):
        # Bid kind "1": the negative-price rules of the other organisations do not apply.
        db = statement_bid(self, "--judge-way", "6", "--bid-kind", "1", name="o8.db")
        sql(db, "UPDATE Bid_Detail SET BD_MNEGATIVE = 'N', BD_LNEGATIVE = 'N', "
                "BD_ENEGATIVE = 'Y'")
        _, book = self.export(db, "125", "1", INDUSTRY, org="108")
        r0 = self.editable_rows(db, book.path)[1][0]
        before = self.dump(db)
        for org, edit, message in (
                ("108", {(r0, 9): -7},
                 "%d번째 줄의 하도급노무비단가(-7)는 입력이 허용되지 않습니다." % (r0 + 1)),
                ("108", {(r0, 7): -1.5, (r0, 9): 3},
                 "%d번째 줄의 하도급재료비단가(-1.5)는 입력이 허용되지 않습니다." % (r0 + 1)),
                # The expense flag allows a negative price; other organisations have no such rule.
                ("108", {(r0, 11): -7}, None),
                ("105", {(r0, 9): -7}, None)):
            with self.subTest(org=org, edit=edit):
                path = copy_sheet(book.path, self.path("o8.xls"), {(r0, self.QTY): 1, **edit})
                r = self.run_import(db, org, "126", [INDUSTRY], path)
                if message:
                    self.assert_refused(r, message, before, db)
                else:
                    self.assert_passed(r)
                    self.assertEqual(self.dump(db), before)

    def test_organisation_1_leaves_out_the_joint_sub_contractors_items(self):
        db = statement_bid(self, "--judge-way", "6", "--bid-kind", "2", name="o1.db")
        _, book = self.export(db, "125", "1", INDUSTRY, org="101")
        rows = self.editable_rows(db, book.path)
        flagged = rows[1][1]
        sql(db, "UPDATE Bid_Detail SET BD_SUBCONT = 0",
            ("UPDATE Bid_Detail SET BD_SUBCONT = 1 WHERE BP_Cd = ? AND BD_DetailCd = ?",
             flagged))
        kinds = self.kinds(db)
        edits, kept = {}, set()
        for r, key in rows:
            edits[(r, self.QTY)], edits[(r, 7)] = cut(kinds[key][2] / 3, 2), 100
            if edits[(r, self.QTY)] > 0:
                kept.add(key)
        self.assertIn(flagged, kept)
        path = copy_sheet(book.path, self.path("o1.xls"), edits)
        r = self.run_import(db, "101", "126", [INDUSTRY], path)
        self.assert_passed(r)
        self.assertEqual(set(self.industry_rows(db)), kept - {flagged})

    def test_organisation_10_reads_only_its_own_stamped_sheets(self):
        db, exported = exported_sheet(self, "126", org="110")
        sql(db, "UPDATE Bid_Info SET BI_BidKind = '2'")
        before = self.dump(db)
        changed = copy_sheet(exported, self.path("changed.xls"), {(2, 28): "[314-81-12346]"})
        r = self.run_import(db, "110", "126", [INDUSTRY], changed)
        self.assert_refused(r, "배포한 프로그램으로 내보낸 엑셀로 작성된 파일이 아닙니다.\r"
                            "배포한 프로그램으로 내보낸 엑셀로 작성하셔야 합니다!!", before, db)
        r = self.run_import(db, "110", "126", [INDUSTRY], exported)
        self.assert_passed(r)

    def test_job_151_replaces_one_part(self):
        db = statement_bid(self, "--judge-way", "6", "--bid-kind", "3")
        # Five items of part 2 given to the industry as well.
        part2 = [r[0] for r in query(db, "SELECT BD_DetailCd FROM Bid_Detail WHERE BP_Cd = '2' "
                                         "AND BD_Class = 'S' AND BD_Kind = '0' ORDER BY 1")][:5]
        for code in part2:
            sql(db, ("INSERT OR REPLACE INTO BID_INDUSTRYDETAIL (BP_Cd, BD_DetailCd, "
                     "BD_INDUSTRYCODE, BD_INDUSTRYNAME, BD_WEIGHTORDER) VALUES ('2', ?, ?, "
                     "'철근콘크리트공사업', 1)", (code, INDUSTRY)),
                ("DELETE FROM BID_INDUSTRYPARTSPEC WHERE BP_Cd = '2' AND BD_DetailCd = ?",
                 (code,)),
                ("INSERT INTO BID_INDUSTRYPARTSPEC (BD_INDUSTRYCODE, BP_Cd, BD_DetailCd, BD_QTY, "
                 "BD_SUBMPRICE) VALUES (?, '2', ?, 1, 5)", (INDUSTRY, code)))
        # A newly registered item given to the industry: the sheet does not list it, and the
        # import reads only what the sheet lists.
        sql(db, "INSERT INTO BID_DETAILNEWREG (BP_Cd, BD_DetailCd, BD_Class, BD_Kind, BD_Name, "
                "BD_Qty) VALUES ('1', '1000001A', 'S', '0', '신규 품목', 5)",
            ("INSERT INTO BID_INDUSTRYDETAIL (BP_Cd, BD_DetailCd, BD_INDUSTRYCODE, "
             "BD_INDUSTRYNAME, BD_WEIGHTORDER) VALUES ('1', '1000001A', ?, '철근콘크리트공사업', "
             "1)", (INDUSTRY,)))
        _, book = self.export(db, "150", "1", INDUSTRY)
        kinds = self.kinds(db)
        sheet = xlrd.open_workbook(book.path).sheet_by_index(0)
        self.assertNotIn("1000001A", sheet.col_values(1))
        edits, keys = {}, set()
        for r in range(1, sheet.nrows):
            key = (sheet.cell_value(r, 0), sheet.cell_value(r, 1))
            if key in kinds and editable(*kinds[key][:2]):
                edits[(r, self.QTY)], edits[(r, 7)] = 1, 10.9
                keys.add(key)
        self.assertEqual({key[0] for key in keys}, {"1", "2"})
        path = copy_sheet(book.path, self.path("filled.xls"), edits)
        # The sheet of both parts read for part 2 alone: its rows are not the part's.
        before = self.dump(db)
        r = self.run_import(db, "105", "151", [INDUSTRY, "", "2"], path)
        self.assertEqual(r.code, 1)
        self.assertIn(" 번째 줄의 공종코드(1, 2)", r.messages()[0])
        self.assertEqual(self.dump(db), before)
        # Read for part 1, whose rows come first: part 2's rows stay; prices in whole numbers.
        r = self.run_import(db, "105", "151", [INDUSTRY, "", "1"], path)
        self.assert_passed(r)
        stored = self.industry_rows(db)
        self.assertEqual({stored[key][:2] for key in keys if key[0] == "1"}, {(1, 10)})
        self.assertEqual({key[1]: row[:2] for key, row in stored.items() if key[0] == "2"},
                         {code: (1, 5) for code in part2})


class Job135(SubcontractCase):
    def test_round_trip_and_refusals(self):
        db, exported = exported_sheet(self, "135")
        sheet = xlrd.open_workbook(exported).sheet_by_index(0)
        names = [sheet.cell_value(r, 0) for r in range(1, sheet.nrows)]
        lines = {r[0]: r[1:] for r in query(
            db, "SELECT BD_DetailCd, BC_SURCOST, BC_TCOST, BC_SUBTCOST FROM BID_COSTACOUNT "
                "WHERE BD_INDUSTRYCODE = ?", INDUSTRY)}
        others = query(db, "SELECT * FROM BID_COSTACOUNT WHERE BD_INDUSTRYCODE <> ? "
                           "ORDER BY 1, 2", INDUSTRY)
        self.assertIn("직접재료비", names)
        # Each line once, though the two parts number their overhead lines alike.
        named = [n for n in names if n != "[소 계]"]
        self.assertEqual(len(named), len(set(named)), names)
        direct = names.index("직접재료비") + 1
        before = self.dump(db)
        for edit, message in (
                ({(direct, 3): -1}, "%d 번째 줄의 금액(-1)는 음(-)의 금액이  허용이 되지 않습니다."
                 % (direct + 1)),
                ({(direct, 1): "가"}, "%d번째 줄의 조사금액(가)은 문자가 허용되지 않습니다."
                 % (direct + 1)),
                ({(direct, 0): "재료비"}, "%d 번째 줄의 구분명(재료비, 직접재료비)이 원래 입찰 "
                 "Data와 다릅니다." % (direct + 1))):
            with self.subTest(message=message):
                bad = copy_sheet(exported, self.path("bad.xls"), edit)
                r = self.run_import(db, "105", "135", ["1", INDUSTRY], bad)
                self.assert_refused(r, message, before, db)

        # Distinct amounts on every line; a line of the statement stores its own.
        edits, typed = {}, set()
        for r in range(1, len(names) + 1):
            edits[(r, 1)], edits[(r, 2)], edits[(r, 3)] = 11.9 + r, 22.9 + r, 33.9 + r
            typed.add((math.floor(11.9 + r), math.floor(22.9 + r), math.floor(33.9 + r)))
        edits[(direct, 1)] = 123456.78
        path = copy_sheet(exported, self.path("filled.xls"), edits)
        r = self.run_import(db, "105", "135", ["1", INDUSTRY], path)
        self.assert_passed(r)
        self.assertEqual({p["caption"] for p in r.of("progress")},
                         {"하도급계약공사비산출서 데이타 엑셀 불러오기."})
        m, l, e, total = query(db, "SELECT BD_INVMCOST, BD_INVLCOST, BD_INVECOST, BD_INVESTCOST "
                                   "FROM BID_INDUSTRYINVERST WHERE BD_INDUSTRYCODE = ?",
                               INDUSTRY)[0]
        self.assertEqual((m, total), (123456, 123456 + l + e))
        stored = query(db, "SELECT BC_SURCOST, BC_TCOST, BC_SUBTCOST FROM BID_COSTACOUNT "
                           "WHERE BD_INDUSTRYCODE = ?", INDUSTRY)
        self.assertEqual(len(stored), len(lines))
        for amounts in stored:
            self.assertIn(amounts, typed)
        self.assertEqual(query(db, "SELECT * FROM BID_COSTACOUNT WHERE BD_INDUSTRYCODE <> ? "
                                   "ORDER BY 1, 2", INDUSTRY), others)


class FailedWriteBack(SubcontractCase):
    """A statement that fails during the write-back: the rows deleted before it are back."""

    def test_the_old_rows_stay(self):
        db, exported = exported_sheet(self, "126")
        sql(db, "UPDATE Bid_Info SET BI_BidKind = '2'")
        sheet = xlrd.open_workbook(exported).sheet_by_index(0)
        last = max(sheet.cell_value(r, 1) for r in range(1, sheet.nrows)
                   if sheet.cell_value(r, 6) not in ("", 0))
        for job, table in (("126", "BID_INDUSTRYPARTSPEC"), ("120", "BID_SUBCONTRACT")):
            with self.subTest(job=job):
                if job == "120":
                    db, exported = exported_sheet(self, "120", org="102", name="j120.db")
                    sql(db, "UPDATE Bid_Info SET BI_BidKind = '2'")
                    last = query(db, "SELECT max(BD_DetailCd) FROM BID_SUBCONTRACT "
                                     "WHERE BP_Cd = '1'")[0][0]
                sql(db, "CREATE TRIGGER refuse BEFORE INSERT ON %s WHEN NEW.BD_DetailCd = '%s' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END" % (table, last))
                before = self.dump(db)
                org = "105" if job == "126" else "102"
                params = [INDUSTRY] if job == "126" else ["1"]
                r = self.run_import(db, org, job, params, exported)
                self.assertEqual(r.code, 2, r.stderr + str(r.events))
                self.assertIn("refused", r.errors()[0])
                self.assertEqual(self.dump(db), before)


class EveryJob(SubcontractCase):
    """Per job: a cancel, an unreadable file and a sheet from another export."""
    JOBS = [
        # job, organisation, parameters, dialog, file name, the other export's sheet
        ("098", "102", ["1"], "odlg_BidSub", "하도급내역_", "112"),
        ("111", "105", ["1"], "odlg_BidSub", "하도급내역_", "119"),
        ("115", "101", ["1"], "Odlgsuncontmsg", "하도급내역_", "119"),
        ("120", "102", ["1"], "Odlgsuncontmsg", "하도급내역_", "112"),
        ("126", "105", [INDUSTRY], "Odlgsuncontmsg", "하도급계약내역서_", "119"),
        ("126", "101", [INDUSTRY], "Odlgsuncontmsg", "하도급계획심사업종내역서_", "112"),
        ("151", "105", [INDUSTRY], "Odlgsuncontmsg", "하도급계약내역서_", "134"),
        ("135", "105", ["1", INDUSTRY], "Odlgsuncontmsg", "하도급계약공사비산출서_", "119"),
    ]
    EXPORTS = {"112": ("1",), "119": ("1",), "134": ("1", INDUSTRY, "철근콘크리트공사업")}

    def test_cancel_unreadable_and_another_jobs_sheet(self):
        db = statement_bid(self, "--judge-way", "6", "--bid-kind", "2")
        sheets = {}
        for job, params in self.EXPORTS.items():
            _, book = self.export(db, job, *params)
            sheets[job] = os.path.join(self.work, job + ".xls")
            shutil.copy(book.path, sheets[job])
        junk = self.path("junk.xls")
        with open(junk, "wb") as f:
            f.write(b"not a workbook")
        before = self.dump(db)
        for job, org, params, dialog, name, other in self.JOBS:
            with self.subTest(job=job, org=org):
                r = self.run_import(db, org, job, params, None)
                self.assertEqual((r.code, r.messages()), (1, []), r.stderr)
                [d] = r.of("open-dialog")
                self.assertEqual((d["dialog"], d["filename"]), (dialog, name))
                r = self.run_import(db, org, job, params, junk)
                self.assertEqual(r.code, 1)
                [m] = r.of("message")
                self.assertEqual((m["caption"], m["text"]), ("실행오류", LOAD_FAILED))
                r = self.run_import(db, org, job, params, sheets[other])
                self.assertEqual(r.code, 1, r.stderr + str(r.events))
                [text] = r.messages()
                self.assertTrue(text.startswith(READ_FAILED + "1 번째 줄 "), text)
                self.assertIn("열의 제목(", text)
                self.assertEqual(self.dump(db), before)


if __name__ == "__main__":
    import unittest
    unittest.main()
