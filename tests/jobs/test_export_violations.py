"""The violation lists (jobs 30, 108, 110, 52, 35, 182) at their boundaries, on fixture items
made for them. The database does the comparing and rounding, so what each sheet shows is
checked against the same query run by the sqlite3 command-line program."""
import glob
import os
import sqlite3
import subprocess

import xlrd

from harness import JobTestCase

NO_DATA = "엑셀 내보내기 할 데이타가 없습니다."


def price_query(op, factor, step, digits):
    """The price-violation query as written, with its constants in the text."""
    def shown(ref):
        return (f"round(trim(A.{ref} * {factor} + CASE WHEN A.{ref} = 0 THEN 0 ELSE {step} END),"
                f" {digits})")

    def violates(price, ref):
        return f"(A.{price} {op} A.{ref} * {factor} AND A.{ref} <> 0)"

    return ("SELECT A.BD_DETAILCD, " + shown("BD_MSPRICE") + ", " + shown("BD_LSPRICE") + ", " +
            shown("BD_ESPRICE") + " FROM BID_DETAIL A JOIN BID_PART B ON A.BP_CD = B.BP_CD "
            "WHERE A.BD_ACODE <> '' AND A.BD_ITEMMODIFIED = 0 AND A.BD_KIND NOT IN ('4', '7') "
            "AND (" + violates("BD_MPRICE", "BD_MSPRICE") + " OR " +
            violates("BD_LPRICE", "BD_LSPRICE") + " OR " + violates("BD_EPRICE", "BD_ESPRICE") +
            ") ORDER BY B.BP_CD, A.BD_DETAILCD")


BELOW_REFERENCE = (
    "SELECT A.BD_DETAILCD, round(A.BD_MSPRICE, 1), round(A.BD_LSPRICE, 1), "
    "round(A.BD_ESPRICE, 1) FROM BID_DETAIL A JOIN BID_PART B ON A.BP_CD = B.BP_CD "
    "WHERE A.BD_ACODE <> '' AND A.BD_ITEMMODIFIED = 0 AND A.BD_KIND NOT IN ('4', '7') "
    "AND ((A.BD_MPRICE < A.BD_MSPRICE AND A.BD_MSPRICE <> 0) OR (A.BD_LPRICE < A.BD_LSPRICE "
    "AND A.BD_LSPRICE <> 0) OR (A.BD_EPRICE < A.BD_ESPRICE AND A.BD_ESPRICE <> 0)) "
    "ORDER BY B.BP_CD, A.BD_DETAILCD")

ITEM_COLUMNS = ("BP_Cd, BD_DetailCd, BD_Class, BD_Kind, BD_Name, BD_Size, BD_Unit, BD_Qty, "
                "BD_ORIQTY, BD_MPrice, BD_LPrice, BD_EPrice, BD_TPrice, BD_MsPrice, BD_LsPrice, "
                "BD_EsPrice, BD_TsPrice, BD_ACode, BD_QTYMODIFIED, BD_ITEMMODIFIED")


class ViolationCase(JobTestCase):
    def setUp(self):
        super().setUp()
        self.out = self.path("out")
        os.makedirs(self.out)

    def bid(self, *options):
        self.db = self.make_bid("bid.db", "--items", "4", "--parts", "2", "--bid-name", "공사",
                                *options)
        with sqlite3.connect(self.db) as c:
            c.execute("DELETE FROM Bid_Detail")

    def items(self, *rows):
        """Items of part 1 from dicts; unnamed columns get harmless values."""
        defaults = dict(BP_Cd="1", BD_Class="S", BD_Kind="0", BD_Size="규격", BD_Unit="M",
                        BD_Qty=10, BD_ORIQTY=10, BD_MPrice=0, BD_LPrice=0, BD_EPrice=0,
                        BD_TPrice=0, BD_MsPrice=0, BD_LsPrice=0, BD_EsPrice=0, BD_TsPrice=0,
                        BD_ACode="A01", BD_QTYMODIFIED="0", BD_ITEMMODIFIED="0")
        with sqlite3.connect(self.db) as c:
            for n, row in enumerate(rows):
                values = dict(defaults, BD_DetailCd="%07d" % (1000001 + n), BD_Name="항목%d" % n)
                values.update(row)
                names = ITEM_COLUMNS.split(", ")
                c.execute("INSERT INTO Bid_Detail (%s) VALUES (%s)" % (
                    ITEM_COLUMNS, ", ".join("?" * len(names))), [values[k] for k in names])

    def update(self, statement):
        # Through SQLite itself, so that a price equals the product exactly as SQLite makes it.
        with sqlite3.connect(self.db) as c:
            c.execute(statement)

    def cli(self, query):
        """Rows of the query as the sqlite3 program prints them."""
        out = subprocess.run(["sqlite3", "-separator", "|", self.db, query], check=True,
                             capture_output=True, text=True).stdout
        return [line.split("|") for line in out.splitlines()]

    def export(self, job, org):
        for f in glob.glob(os.path.join(self.out, "*")):
            os.remove(f)
        r = self.tabwell(org + self.db, job, answers=["save " + self.out + "/"])
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        self.assertEqual(r.errors(), [])
        return r

    def sheet(self):
        files = glob.glob(os.path.join(self.out, "*"))
        self.assertEqual(len(files), 1, files)
        book = xlrd.open_workbook(files[0], formatting_info=True)
        return book, book.sheet_by_index(0)

    def fmt(self, book, sheet, row, col):
        xf = book.xf_list[sheet.cell_xf_index(row, col)]
        return book.format_map[xf.format_key].format_str


class PriceViolations(ViolationCase):
    # Job, organisation code, comparison, step, digits, file-format version.
    STEPS = [
        ("030", "102", "<=", "0.05", 1, None),
        ("030", "201", "<", "0.04999", 1, None),
        ("030", "104", "<", "0.04999", 1, None),
        ("030", "105", "<", "0.04999", 1, None),
        ("030", "107", "<=", "0.05", 0, None),
        ("108", "102", "<", "0.04999", 1, None),
        ("108", "108", "<=", "0.5", 0, "7.8"),
        ("108", "108", "<", "0.04999", 1, "7.9"),
        ("108", "201", "<", "0.04999", 1, None),
        ("108", "106", "<", "0.04999", 1, None),
        ("108", "119", "<", "0.04999", 1, None),
    ]

    def fixture(self):
        ref = 1234.5
        self.items(
            # at reference x 0.997, one step below and one above, on each of the three prices
            dict(BD_MsPrice=ref), dict(BD_MsPrice=ref), dict(BD_MsPrice=ref),
            dict(BD_LsPrice=ref), dict(BD_LsPrice=ref),
            dict(BD_EsPrice=777), dict(BD_EsPrice=777),
            # a reference of 0 never violates; its shown reference is 0
            dict(BD_MsPrice=0, BD_MPrice=-5, BD_LsPrice=50, BD_LPrice=1),
            # left out: no code, a changed item, kinds 4 and 7
            dict(BD_ACode="", BD_MsPrice=ref), dict(BD_ITEMMODIFIED="1", BD_MsPrice=ref),
            dict(BD_Kind="4", BD_MsPrice=ref), dict(BD_Kind="7", BD_MsPrice=ref),
            dict(BP_Cd="2", BD_MsPrice=100, BD_MPrice=1))
        at = "* 0.997"
        self.update("UPDATE Bid_Detail SET BD_MPrice = BD_MsPrice %s WHERE BD_DetailCd IN "
                    "('1000001', '1000009', '1000010', '1000011', '1000012')" % at)
        self.update("UPDATE Bid_Detail SET BD_MPrice = BD_MsPrice %s - 0.1 "
                    "WHERE BD_DetailCd = '1000002'" % at)
        self.update("UPDATE Bid_Detail SET BD_MPrice = BD_MsPrice %s + 0.1 "
                    "WHERE BD_DetailCd = '1000003'" % at)
        self.update("UPDATE Bid_Detail SET BD_LPrice = BD_LsPrice %s WHERE BD_DetailCd = '1000004'"
                    % at)
        self.update("UPDATE Bid_Detail SET BD_LPrice = BD_LsPrice %s - 1 "
                    "WHERE BD_DetailCd = '1000005'" % at)
        self.update("UPDATE Bid_Detail SET BD_EPrice = BD_EsPrice %s WHERE BD_DetailCd = '1000006'"
                    % at)
        self.update("UPDATE Bid_Detail SET BD_EPrice = BD_EsPrice %s + 0.001 "
                    "WHERE BD_DetailCd = '1000007'" % at)

    def test_each_job_and_organisation_at_its_boundary(self):
        for job, org, op, step, digits, version in self.STEPS:
            with self.subTest(job=job, org=org, version=version):
                self.bid(*(["--file-format-ver", version] if version else []))
                self.fixture()
                self.export(job, org)
                book, sheet = self.sheet()
                expected = self.cli(price_query(op, "0.997", step, digits))
                listed = [r[0] for r in expected]
                at_limit = ["1000001", "1000004", "1000006"]
                always = ["1000002", "1000005", "1000008"]
                self.assertTrue(set(always) <= set(listed), listed)
                for code in at_limit:
                    self.assertEqual(code in listed, op == "<=", code)
                for code in ("1000003", "1000007", "1000009", "1000010", "1000011", "1000012"):
                    self.assertNotIn(code, listed)
                self.assertEqual(listed[-1], "1000013")  # part 2 after part 1
                self.assertEqual(sheet.nrows, len(expected) + 1)
                names = {r[0]: r for r in self.rows("SELECT BD_DetailCd, BD_Name, BD_Qty, "
                                                    "BD_MPrice, BD_LPrice, BD_EPrice "
                                                    "FROM Bid_Detail")}
                for n, (code, ms, ls, es) in enumerate(expected, start=1):
                    values = sheet.row_values(n)
                    self.assertEqual(values[2], names[code][1])
                    self.assertEqual(values[5], names[code][2])
                    self.assertEqual([values[6], values[8], values[10]],
                                     [float(v) for v in names[code][3:]])
                    # the shown references are the database's own numbers
                    self.assertEqual([values[7], values[9], values[11]],
                                     [float(ms), float(ls), float(es)], code)
                self.assertEqual(self.fmt(book, sheet, 1, 7), '#,###.###;-#,###.###;"";@')

    def rows(self, query):
        with sqlite3.connect(self.db) as c:
            return c.execute(query).fetchall()

    def test_job_110_compares_with_the_reference_itself(self):
        self.bid()
        self.items(dict(BD_MsPrice=1000.04, BD_MPrice=1000.04),
                   dict(BD_MsPrice=1000.04, BD_MPrice=1000.03),
                   dict(BD_LsPrice=0, BD_LPrice=-1))
        self.export("110", "201")
        _, sheet = self.sheet()
        expected = self.cli(BELOW_REFERENCE)
        self.assertEqual([r[0] for r in expected], ["1000002"])
        self.assertEqual(sheet.nrows, 2)
        self.assertEqual(sheet.row_values(0)[:3], ["대공종", "코드", "공종명"])
        self.assertEqual(sheet.cell_value(1, 7), float(expected[0][1]))
        self.assertEqual(sheet.cell_value(1, 7), 1000.0)

    def test_the_sheet_layout_of_job_30_and_the_grey_header_of_job_108(self):
        self.bid()
        self.items(dict(BD_MsPrice=1000, BD_MPrice=10, BD_Qty=12.5))
        for job, org, headers, grey in (
                ("030", "102", ["대공종", "실적공사비코드", "공종명"], False),
                ("108", "102", ["공종", "코드", "품명"], True)):
            r = self.export(job, org)
            word = "실적위반" if job == "030" else "표준시장단가위반"
            self.assertEqual(r.of("save-dialog")[0]["filename"], word + "_공사.xls")
            self.assertEqual(r.of("progress")[0]["caption"], word + " 데이타 -> Excel 파일")
            book, sheet = self.sheet()
            self.assertEqual(sheet.row_values(0), headers + [
                "규격", "단위", "수량", "재료비단가", "재료비단가(기준)", "노무비단가",
                "노무비단가(기준)", "경비단가", "경비단가(기준)"])
            self.assertEqual([sheet.colinfo_map[c].width for c in range(12)],
                             [3072, 3584, 6656, 5120, 2048, 2560] + [3840] * 6)
            self.assertEqual(sheet.row_values(1)[1:6], ["A01", "항목0", "규격", "M", 12.5])
            self.assertEqual(sheet.cell_type(1, 5), xlrd.XL_CELL_NUMBER)
            header = book.xf_list[sheet.cell_xf_index(0, 0)]
            self.assertEqual(header.background.pattern_colour_index == 22, grey)
            self.assertTrue(book.font_list[header.font_index].bold)
            self.assertEqual(book.xf_list[sheet.cell_xf_index(1, 5)].alignment.hor_align, 3)
            self.assertEqual(book.xf_list[sheet.cell_xf_index(1, 0)].alignment.hor_align, 2)

    def test_organisations_without_a_query_are_told_before_any_dialog(self):
        self.bid()
        self.items(dict(BD_MsPrice=1000, BD_MPrice=10))
        for job, org, word in (("030", "103", "실적위반"), ("030", "108", "실적위반"),
                               ("108", "103", "표준시장단가위반"),
                               ("110", "102", "표준시장단가위반"),
                               ("052", "106", "물량위반")):
            with self.subTest(job=job, org=org):
                r = self.export(job, org)
                self.assertEqual(r.messages(), [word + " 엑셀 내보내기를 할 수 없는 타입입니다."])
                self.assertEqual(r.of("save-dialog"), [])
                self.assertEqual(glob.glob(os.path.join(self.out, "*")), [])

    def test_no_violation_says_so(self):
        self.bid()
        self.items(dict(BD_MsPrice=1000, BD_MPrice=1000))
        r = self.export("030", "102")
        self.assertEqual(r.messages(), [NO_DATA])
        self.assertEqual(glob.glob(os.path.join(self.out, "*")), [])


QUANTITY_RATE = {
    "3": "cast(round((round(substr(BD_QTY - BD_ORIQTY, 1, 16), 4) * 1.0) / BD_ORIQTY * 100, 4) "
         "as text)",
    "1": "cast(ROUND(substr(round(substr(BD_QTY - BD_ORIQTY, 1, 16), 5) / BD_ORIQTY * 100, 1, "
         "16), 4) AS TEXT)",
}


class QuantityViolations(ViolationCase):
    def test_reductions_of_at_most_one_per_cent(self):
        for org, form in (("103", "3"), ("201", "1"), ("105", "1")):
            with self.subTest(org=org):
                self.bid()
                self.items(dict(BD_ORIQTY=100, BD_Qty=99),          # exactly -1 %
                           dict(BD_ORIQTY=100, BD_Qty=98.999),      # just beyond
                           dict(BD_ORIQTY=100, BD_Qty=99.5),
                           dict(BD_ORIQTY=100, BD_Qty=100),         # unchanged
                           dict(BD_ORIQTY=3.33, BD_Qty=3.3),
                           dict(BD_ORIQTY=7, BD_Qty=7.5),           # raised
                           dict(BP_Cd="2", BD_ORIQTY=12.345, BD_Qty=12.3))
                r = self.export("052", org)
                self.assertEqual(r.of("save-dialog")[0]["filename"], "물량위반_공사.xls")
                _, sheet = self.sheet()
                expected = self.cli(
                    "SELECT BD_DetailCd, " + QUANTITY_RATE[form] + " FROM Bid_Detail WHERE "
                    "ROUND(substr(BD_QTY - BD_ORIQTY, 1, 16), 5) >= "
                    "ROUND(substr(BD_ORIQTY * -0.01, 1, 16), 7) AND BD_QTY < BD_ORIQTY "
                    "ORDER BY BP_Cd, BD_DetailCd")
                self.assertEqual([e[0] for e in expected],
                                 ["1000001", "1000003", "1000005", "1000007"])
                self.assertEqual(sheet.row_values(0), ["대공종", "공종명", "규격", "단위",
                                                       "설계수량", "산출수량", "변경율(%)"])
                self.assertEqual(sheet.nrows, 5)
                self.assertEqual([sheet.cell_value(n, 6) for n in range(1, 5)],
                                 [e[1] for e in expected])
                self.assertEqual(sheet.cell_value(1, 6), "-1.0")
                self.assertEqual(sheet.row_values(1)[4:6], [100.0, 99.0])
                self.assertEqual(sheet.cell_value(4, 1), "항목6")


class PriceExcess(ViolationCase):
    def test_changed_items_above_110_per_cent_for_judge_ways_3_and_4(self):
        for org, reference in (("201", "발주기관  조사단가110%(합계)"),
                               ("105", "발주기관  조사단가110%(합계)"),
                               ("102", "발주기관  설계단가110%(합계)")):
            with self.subTest(org=org):
                self.bid("--judge-way", "4")
                self.items(dict(BD_TsPrice=1000, BD_QTYMODIFIED="1"),
                           dict(BD_TsPrice=1000, BD_TPrice=1100.01, BD_ITEMMODIFIED="1"),
                           dict(BD_TsPrice=1000, BD_TPrice=1500),            # not changed
                           dict(BD_TsPrice=1000, BD_TPrice=1500, BD_QTYMODIFIED="1", BD_Qty=0),
                           dict(BD_TsPrice=0, BD_TPrice=5, BD_QTYMODIFIED="1"))
                self.update("UPDATE Bid_Detail SET BD_TPrice = BD_TsPrice * 1.1 "
                            "WHERE BD_DetailCd = '1000001'")
                self.export("035", org)
                _, sheet = self.sheet()
                expected = self.cli(
                    "SELECT A.BD_DETAILCD, CAST(A.BD_TPRICE AS TEXT), round(trim(A.BD_TSPRICE * "
                    "1.1 + CASE WHEN A.BD_TSPRICE = 0 THEN 0 ELSE 0.00049 END), 3) FROM BID_DETAIL "
                    "A JOIN BID_PART B ON A.BP_CD = B.BP_CD WHERE (A.BD_QTYMODIFIED = 1 OR "
                    "A.BD_ITEMMODIFIED = 1) AND A.BD_TSPRICE * 1.1 < A.BD_TPRICE AND A.BD_QTY <> 0 "
                    "ORDER BY B.BP_CD, A.BD_DETAILCD")
                self.assertEqual([e[0] for e in expected], ["1000002", "1000005"])
                self.assertEqual(sheet.row_values(0), ["대공종", "공종명", "규격", "단위", "수량",
                                                       "입찰단가(합계)", reference])
                self.assertEqual(sheet.nrows, 3)
                for n, (_, price, shown) in enumerate(expected, start=1):
                    self.assertEqual(sheet.row_values(n)[4:], [10.0, float(price), float(shown)])
                self.assertEqual(sheet.cell_value(1, 6), 1100.0)
                self.assertEqual(sheet.cell_value(2, 6), 0.0)

    def test_other_judge_ways_have_no_rows(self):
        self.bid("--judge-way", "5")
        self.items(dict(BD_TsPrice=1000, BD_TPrice=2000, BD_QTYMODIFIED="1"))
        r = self.export("035", "102")
        self.assertEqual(r.messages(), [NO_DATA])


VIOLATION_ITEMS = """
    SELECT '노무비위반', A.BD_DETAILCD,
           CASE WHEN A.BD_LSPRICE > 0
                THEN ROUND(A.BD_LPRICE * 1.0 / A.BD_LSPRICE * 100 - 0.000005, 5) ELSE 0 END,
           ROUND(A.BD_TPRICE * 1.0 / A.BD_TSPRICE * 100 - 0.000005, 5)
    FROM BID_DETAIL A JOIN BID_PART B ON A.BP_CD = B.BP_CD
    WHERE A.BD_KIND = '0' AND A.BD_CLASS = 'S'
      AND A.BD_LSPRICE > 0 AND A.BD_LPRICE < ROUND(A.BD_LSPRICE * 0.8, 6)
    UNION
    SELECT '단가위반', A.BD_DETAILCD,
           CASE WHEN A.BD_LSPRICE > 0
                THEN ROUND(A.BD_LPRICE * 1.0 / A.BD_LSPRICE * 100 - 0.000005, 5) ELSE 0 END,
           ROUND(A.BD_TPRICE * 1.0 / A.BD_TSPRICE * 100 - 0.000005, 5)
    FROM BID_DETAIL A JOIN BID_PART B ON A.BP_CD = B.BP_CD
    WHERE A.BD_KIND = '0' AND A.BD_CLASS = 'S'
      AND (A.BD_TPRICE < ROUND(A.BD_TSPRICE * 0.5, 6) OR A.BD_TPRICE > ROUND(A.BD_TSPRICE * 1.5, 6))
"""


class ViolationItems(ViolationCase):
    def test_labour_at_80_and_totals_at_50_and_150_per_cent(self):
        self.bid()
        ok = dict(BD_TsPrice=1000, BD_TPrice=1000)
        self.items(dict(ok, BD_LsPrice=1000, BD_LPrice=800),       # exactly 80 %: kept
                   dict(ok, BD_LsPrice=1000, BD_LPrice=799.99),
                   dict(BD_TsPrice=1000, BD_TPrice=500),           # exactly 50 %
                   dict(BD_TsPrice=1000, BD_TPrice=499.99),
                   dict(BD_TsPrice=1000, BD_TPrice=1500),          # exactly 150 %
                   dict(BD_TsPrice=1000, BD_TPrice=1500.01),
                   dict(BD_TsPrice=3, BD_TPrice=1, BD_LsPrice=3, BD_LPrice=1),  # both
                   dict(ok, BD_LsPrice=1000, BD_LPrice=700),       # whole numbers divide as reals
                   dict(ok, BD_Kind="1", BD_LsPrice=1000, BD_LPrice=1),
                   dict(ok, BD_Class="G", BD_LsPrice=1000, BD_LPrice=1))
        r = self.export("182", "105")
        self.assertEqual(r.of("save-dialog")[0]["filename"], "위반항목_공사.xls")
        book, sheet = self.sheet()
        expected = self.cli(VIOLATION_ITEMS)
        self.assertEqual(sorted((e[1], e[0]) for e in expected), [
            ("1000002", "노무비위반"), ("1000004", "단가위반"), ("1000006", "단가위반"),
            ("1000007", "노무비위반"), ("1000007", "단가위반"), ("1000008", "노무비위반")])
        self.assertEqual(sheet.row_values(0), [
            "단위공사", "위반항목", "공종명", "규격", "단위", "수량", "노무비단가", "노무비단가(조사)",
            "조사대비\n노무비비율(%)", "합계단가", "합계단가(조사)", "조사대비\n합계단가비율(%)"])
        header = book.xf_list[sheet.cell_xf_index(0, 8)]
        self.assertEqual(header.alignment.text_wrapped, 1)
        self.assertEqual(sheet.nrows, len(expected) + 1)
        names = {"항목%d" % n: "%07d" % (1000001 + n) for n in range(10)}
        for n, (kind, _, lrate, trate) in enumerate(expected, start=1):
            values = sheet.row_values(n)
            self.assertEqual(values[1], kind)
            self.assertEqual(names[values[2]], expected[n - 1][1])
            self.assertEqual(values[8], float(lrate))
            self.assertEqual(values[11], float(trate))
        rates = {(names[sheet.cell_value(n, 2)], sheet.cell_value(n, 1)): sheet.cell_value(n, 8)
                 for n in range(1, sheet.nrows)}
        self.assertAlmostEqual(rates[("1000008", "노무비위반")], 70.0, places=4)
