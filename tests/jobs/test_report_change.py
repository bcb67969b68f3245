"""Change statements (jobs 26, 27, 43, 45, 46, 53, 118, 122, 124, 147) end to end: the form each
job picks, the change texts and sections of the two-line rows, the sums of the "계" rows against
sqlite3 on the same bid, the quantity calculation sheets and the no-data messages."""
import math
import os
import sqlite3
import subprocess
import unittest

from harness import needs_tool
from report_runs import ReportCase, run_report

NO_DATA = "데이터가 없습니다."
SEPARATE_WORK = "제30조 제4호에 따른 별도공종 내역서"
ROWS_PER_PAGE = 11  # two-line rows that fit a landscape page

# A product cut to a whole number as the statements cut amounts.
CUT = "CAST(SUBSTR(CAST(({}) AS TEXT), 1, 16) AS INTEGER)"


def cut_sums(db, quantity, source, where):
    """Sums of the cut material, labour and expense amounts of quantity × unit price, and their
    total, over the rows of `source` (aliases A for Bid_Detail) that `where` selects."""
    prices = ("A.BD_MPrice", "A.BD_LPrice", "A.BD_EPrice")
    columns = ", ".join("SUM(" + CUT.format(quantity + " * IFNULL(" + p + ", 0)") + ")"
                        for p in prices)
    with sqlite3.connect(db) as c:
        m, l, e = (v or 0 for v in c.execute(
            "SELECT " + columns + " FROM " + source + " WHERE " + where).fetchone())
    return [m, l, e, m + l + e]


def added_sums(db):
    with sqlite3.connect(db) as c:
        return list(c.execute("SELECT TOTAL(BDA_MCost), TOTAL(BDA_LCost), TOTAL(BDA_ECost), "
                              "TOTAL(BDA_TCost) FROM BID_DETAILADD").fetchone())


ITEMS = "A.BD_Class = 'S' AND IFNULL(A.BD_Kind, '') <> '6' AND A.BP_Cd = '1'"
JOIN_ADDQTY = ("Bid_Detail A JOIN Bid_DETAILAddqty B ON B.BP_Cd = A.BP_Cd AND "
               "B.BD_DetailCd = A.BD_DetailCd")
HAS_ADDQTY = ("EXISTS (SELECT 1 FROM Bid_DETAILAddqty B WHERE B.BP_Cd = A.BP_Cd AND "
              "B.BD_DetailCd = A.BD_DetailCd)")


class ChangeCase(ReportCase):
    def bid(self, *options, items=30):
        return self.make_bid("bid.db", "--items", str(items), "--parts", "2", *options)

    def run_job(self, db, job, part="1", org="105"):
        return run_report(self, db, job, part, org=org)

    def preview(self, db, job, part="1", org="105"):
        previews = self.run_job(db, job, part, org).of("preview")
        self.assertEqual(len(previews), 1)
        return previews[0]

    def total_row(self, lines):
        """The four amounts of the closing "계" row, as numbers."""
        at = len(lines) - 1 - lines[::-1].index("계")
        return [int(v.replace(",", "")) for v in lines[at + 1:at + 5]]


class FormChoice(ChangeCase):
    """The form of each job by organisation, judge way, its type and the ordering id."""

    CASES = [
        # job, organisation code, make-sample-bid options, form (None: nothing printed), title
        ("026", "105", [], "Tqrep_DetailChange", SEPARATE_WORK),
        ("118", "105", [], "Tqrep_DetailChangePPS6", "물량증감내역서"),
        ("118", "101", [], "Tqrep_DetailChangePPS71+Tqrep_DetailChangePPS72", "수 량 산 출 서"),
        ("122", "104", [], "Tqrep_DetailChangePPS6", "물량증감내역서"),
        ("122", "114", ["--judge-way-type", "1"], "Tqrep_DetailChangeEWP", "물량증감내역서"),
        ("122", "116", ["--judge-way-type", "0"], "Tqrep_DetailChangePPS6", "물량증감내역서"),
        ("027", "105", ["--judge-way", "5"], "Tqrep_ReasonChangePPS6", None),
        ("027", "105", ["--judge-way", "5", "--order-org-id", "108"], "Tqrep_ReasonChange", None),
        ("027", "105", ["--judge-way", "4"], "Tqrep_ReasonChange", None),
        ("045", "105", ["--judge-way", "7"], "Tqrep_ReasonChange", None),
        ("046", "105", [], "Tqrep_ReasonChangekrCom", None),
        ("147", "113", [], "Tqrep_ReasonChangekrCom", None),
        ("124", "101", ["--judge-way", "5", "--order-org-id", "108"], "Tqrep_ReasonChangePPS7",
         "수량산출서"),
        ("124", "101", ["--judge-way", "4"], None, None),
        ("124", "101", ["--judge-way", "6", "--order-org-id", "102"], None, None),
        ("124", "105", ["--judge-way", "6", "--order-org-id", "108"], "Tqrep_ReasonChangePPS6",
         None),
        ("124", "105", ["--judge-way", "4"], "Tqrep_ReasonChange", None),
        ("043", "105", [], "Tfrm_hipassDetailChange", "공종추가 내역서"),
        ("043", "104", [], "Tfrm_hipassDetailChange", SEPARATE_WORK),
        ("053", "105", [], "Tu_frm_DetailincrqtyHIPASS", "증가되는 물량에 따른 내역서"),
        ("053", "103", [], "Tu_frm_DetailincrqtyHIPASS", "증가되는 물량에 따른 내역서"),
    ]

    def test_forms(self):
        for job, org, options, form, title in self.CASES:
            with self.subTest(job=job, org=org, options=options):
                db = self.bid(*options, items=8)
                r = self.run_job(db, job, org=org)
                if form is None:
                    self.assertEqual((r.of("preview"), r.messages()), ([], []))
                else:
                    [event] = r.of("preview")
                    self.assertEqual(event["report"], form)
                    if title:
                        self.assertEqual(event["title"], title)
                        self.assertIn(title, self.lines(event))
                os.remove(db)


class QuantityStatements(ChangeCase):
    """Jobs 26, 122, 53 and 43: the rows, their change texts and the sums of the "계" row."""

    def setUp(self):
        super().setUp()
        # Judge way 7 with the ordering id 101: the detail statements would hide the review
        # trade, these forms show it.
        self.db = self.bid("--judge-way", "7")
        # A few more increases beside the sample's own.
        self.sql(self.db, self.MORE_INCREASES)

    MORE_INCREASES = ("INSERT INTO Bid_DETAILAddqty SELECT A.BP_Cd, A.BD_DetailCd, 2.75, "
                      "'추가 물량' FROM Bid_Detail A WHERE " + ITEMS + " AND NOT " + HAS_ADDQTY +
                      " ORDER BY A.BD_DetailCd DESC LIMIT 4")

    def test_job_26_increased_and_added_items(self):
        event = self.preview(self.db, "026")
        lines = self.lines(event)
        # Every increased item as "변경(증)", then the heading and the added items as "신규".
        with sqlite3.connect(self.db) as c:
            increased = c.execute(
                "SELECT A.ED_NUM, B.BD_ADDQTY FROM " + JOIN_ADDQTY + " WHERE " + ITEMS +
                " AND B.BD_ADDQTY > 0 ORDER BY A.BD_DetailCd").fetchall()
        self.assertGreater(len(increased), 2)
        self.assertEqual(lines.count("변경(증)"), len(increased))
        self.assertNotIn("변경(감)", lines)
        self.assertEqual(lines.count("신규"), 2)
        heading = lines.index("새로운 공종별 목적물 물량(세부공종)")
        self.assertGreater(heading, lines.index(increased[-1][0]))
        # The increase of 0.00001 prints in plain decimals.
        self.assertIn(0.00001, [q for _, q in increased])
        self.assertTrue(any(line.startswith("물량증가(0.00001)") for line in lines), lines)
        self.assertFalse(any("E-" in line for line in lines))
        expected = cut_sums(self.db, "B.BD_ADDQTY", JOIN_ADDQTY, ITEMS + " AND B.BD_ADDQTY > 0")
        expected = [a + b for a, b in zip(expected, added_sums(self.db))]
        self.assertEqual(self.total_row(lines), expected)
        # The second part has no added items.
        lines = self.lines(self.preview(self.db, "026", part="2"))
        self.assertNotIn("신규", lines)

    def test_job_122_every_changed_quantity(self):
        lines = self.lines(self.preview(self.db, "122"))
        with sqlite3.connect(self.db) as c:
            rows = c.execute("SELECT A.ED_NUM, A.BD_Qty - A.BD_ORIQTY, (SELECT MAX(B.BD_ADDQTY) "
                             "FROM Bid_DETAILAddqty B WHERE B.BP_Cd = A.BP_Cd AND "
                             "B.BD_DetailCd = A.BD_DetailCd), A.BD_EstimateGJ FROM Bid_Detail A "
                             "WHERE " + ITEMS + " AND " + HAS_ADDQTY +
                             " ORDER BY A.BD_DetailCd").fetchall()
        self.assertEqual(lines.count("변경(증)") + lines.count("변경(감)"), len(rows))
        for num, diff, added, review in rows:
            at = lines.index(num)
            # The review trade between the amounts and the remark: a trade 1 to 99 (as text),
            # otherwise "심사" over "제외".
            shown = [review] if "1" <= review <= "99" else ["심사", "제외"]
            self.assertTrue(any(lines[i:i + len(shown)] == shown for i in range(at, at + 25)),
                            (num, review, lines[at:at + 25]))
            at = lines.index(num)
            section = lines[at - 1]
            decreased = not added > 0 and diff < 0
            self.assertEqual(section, "변경(감)" if decreased else "변경(증)", num)
            text = ("물량감소(" if decreased else "물량증가(") + ("%.5f" % diff).rstrip(
                "0").rstrip(".").replace("-0", "-0") + ")"
            self.assertTrue(any(line.startswith(text.replace("(-0)", "(0)"))
                                for line in lines[at:at + 30]), (num, text))
        expected = cut_sums(self.db, "A.BD_Qty", "Bid_Detail A", ITEMS + " AND " + HAS_ADDQTY)
        expected = [a + b for a, b in zip(expected, added_sums(self.db))]
        self.assertEqual(self.total_row(lines), expected)

    def test_job_53_grown_quantities(self):
        # Organisation 5 takes the positive added quantities, the others the growth over the
        # design quantity.
        with sqlite3.connect(self.db) as c:
            num, = c.execute("SELECT A.ED_NUM FROM Bid_Detail A WHERE " + ITEMS + " AND "
                             "A.BD_ORIQTY > 0 ORDER BY A.BD_DetailCd LIMIT 1 OFFSET 3").fetchone()
        self.sql(self.db, "UPDATE Bid_Detail SET BD_Qty = BD_ORIQTY + 2.5 WHERE BP_Cd = '1' AND "
                          "ED_NUM = '%s'" % num)
        for org, quantity, source, where in (
                ("105", "B.BD_ADDQTY", JOIN_ADDQTY, ITEMS + " AND B.BD_ADDQTY > 0"),
                ("104", "(A.BD_Qty - A.BD_ORIQTY)", "Bid_Detail A",
                 ITEMS + " AND A.BD_Qty > A.BD_ORIQTY")):
            with self.subTest(org=org):
                lines = self.lines(self.preview(self.db, "053", org=org))
                self.assertEqual(self.total_row(lines), cut_sums(self.db, quantity, source, where))
                self.assertNotIn("신규", lines)
        lines = self.lines(self.preview(self.db, "053", org="104"))
        at = lines.index(num)
        self.assertIn("2.5", lines[at:at + 8])
        self.assertTrue(any(line.startswith("물량증가(2.5)") for line in lines[at:at + 30]))

    def test_job_43_added_items_with_purchase_tax(self):
        # Where the host records the purchase tax of added items, they say so.
        self.sql(self.db, "ALTER TABLE BID_DETAILADD ADD COLUMN BD_BUYTAX INTEGER",
                 "UPDATE BID_DETAILADD SET BD_BUYTAX = 1 WHERE BDA_DetailCd = 2")
        lines = self.lines(self.preview(self.db, "043", part=""))
        self.assertEqual(lines.count("신규"), 2)
        self.assertEqual(lines.count("매입세"), 1)
        self.assertEqual(self.total_row(lines), added_sums(self.db))

    def test_pages_for_a_few_hundred_changed_rows(self):
        db = self.make_bid("big.db", "--items", "300", "--parts", "1")
        # Every item of the part changed its quantity.
        self.sql(db, "INSERT INTO Bid_DETAILAddqty SELECT A.BP_Cd, A.BD_DetailCd, 1.5, '조정' "
                     "FROM Bid_Detail A WHERE " + ITEMS + " AND NOT " + HAS_ADDQTY)
        with sqlite3.connect(db) as c:
            rows = c.execute("SELECT COUNT(*) FROM Bid_Detail A WHERE " + ITEMS + " AND " +
                             HAS_ADDQTY).fetchone()[0]
        self.assertGreater(rows, 100)
        event = self.preview(db, "118")
        # The items, the heading, two added items and the closing row.
        self.assertEqual(event["pages"], math.ceil((rows + 4) / ROWS_PER_PAGE))
        pages = self.pages(event)
        self.assertEqual(len(pages), event["pages"])
        for i, page in enumerate(pages, 1):
            self.assertIn("물량증감내역서", page[:3])
            self.assertIn(f"Page : {i}", page[:4])

    def test_no_data(self):
        self.sql(self.db, "DELETE FROM Bid_DETAILAddqty", "DELETE FROM BID_DETAILADD")
        for job, org in (("026", "105"), ("118", "105"), ("122", "105"), ("118", "101")):
            with self.subTest(job=job, org=org):
                r = self.run_job(self.db, job, org=org)
                self.assertEqual((r.messages(), r.of("preview")), ([NO_DATA], []))
        # The other statements print their headers without rows.
        for job in ("053", "043"):
            with self.subTest(job=job):
                event = self.preview(self.db, job)
                self.assertEqual(event["pages"], 1)
                self.assertNotIn("계", self.lines(event))


class ReasonStatements(ChangeCase):
    """Jobs 27, 45, 46, 124 and 147: changed, deleted and added items of every part with the
    reasons of their changes."""

    def test_rows_of_every_part_in_order(self):
        db = self.bid("--judge-way", "3")
        lines = self.lines(self.preview(db, "027"))
        with sqlite3.connect(db) as c:
            changed = c.execute("SELECT COUNT(*) FROM Bid_Detail WHERE BD_Class = 'S' AND "
                                "IFNULL(BD_Kind, '') <> '6' AND (BD_QTYMODIFIED = '1' OR "
                                "BD_ITEMMODIFIED = '1')").fetchone()[0]
            deleted = c.execute("SELECT COUNT(*) FROM BID_DETAIL_DEL WHERE BD_Class = 'S' AND "
                                "IFNULL(BD_Kind, '') <> '6'").fetchone()[0]
            parts = {p for (p,) in c.execute("SELECT BP_Cd FROM BID_DETAIL_DEL")}
        self.assertGreater(deleted, 0)
        self.assertEqual(lines.count("원설계"), changed + deleted + 2)
        self.assertEqual(lines.count("변경(삭제)"), deleted)
        self.assertEqual(lines.count("신규"), 2)
        self.assertIn("현장 실측 결과 물량 증가", lines)
        self.assertIn("설계 물량 과다", lines)
        self.assertGreater(len(parts), 0)
        # Added items close the statement; no "계" row.
        self.assertLess(max(i for i, line in enumerate(lines) if line == "변경(삭제)"),
                        lines.index("신규"))
        self.assertNotIn("계", lines)
        # The increase of 0.00001 prints in plain decimals here too.
        self.assertTrue(any(line.startswith("물량증가(0.00001)") for line in lines))

    def test_job_147_adds_the_newly_registered_items(self):
        db = self.bid()
        for job, new in (("046", 0), ("147", 4)):
            with self.subTest(job=job):
                lines = self.lines(self.preview(db, job))
                self.assertEqual(len([line for line in lines if line.endswith("(신규)")]), new)
                self.assertEqual(lines.count("신규"), 2 + new)

    def test_empty_bid_prints_headers(self):
        db = self.bid()
        self.sql(db, "UPDATE Bid_Detail SET BD_QTYMODIFIED = '0', BD_ITEMMODIFIED = '0'",
                 "DELETE FROM BID_DETAIL_DEL", "DELETE FROM BID_DETAILADD")
        r = self.run_job(db, "045")
        [event] = r.of("preview")
        self.assertEqual((r.messages(), event["pages"]), ([], 1))
        self.assertNotIn("원설계", self.lines(event))


class CalculationSheets(ChangeCase):
    """Job 118 for organisation 1: the changed quantities, then the new items."""

    def test_changed_quantities_and_new_items(self):
        db = self.bid()
        # One item with an added quantity was also given a new bid quantity.
        self.sql(db, "UPDATE Bid_Detail SET BD_Qty = BD_ORIQTY + 7.25 WHERE BP_Cd = '1' AND "
                     "BD_DetailCd = (SELECT MIN(BD_DetailCd) FROM Bid_DETAILAddqty WHERE "
                     "BP_Cd = '1' AND BD_ADDQTY > 0)")
        event = self.preview(db, "118", org="101")
        lines = self.lines(event)
        self.assertIn("수 량 산 출 서", lines)
        self.assertIn("수 량 산 출 서 (물량신설공종)", lines)
        self.assertLess(lines.index("수 량 산 출 서"), lines.index("수 량 산 출 서 (물량신설공종)"))
        with sqlite3.connect(db) as c:
            num, ori, qty, reason = c.execute(
                "SELECT A.ED_NUM, A.BD_ORIQTY, A.BD_Qty, B.BD_REASON FROM " + JOIN_ADDQTY +
                " WHERE " + ITEMS + " AND B.BD_ADDQTY > 0 AND A.BD_Qty <> A.BD_ORIQTY ORDER BY "
                "A.BD_DetailCd").fetchone()
        at = lines.index(num)
        diff = ("%.5f" % (qty - ori)).rstrip("0").rstrip(".")
        self.assertIn(diff, lines[at:at + 8])
        self.assertIn(reason, lines[at:at + 8])
        self.assertIn("9000001", lines)
        self.assertIn("9000002", lines)
        # The second part has changed quantities but no new items.
        event = self.preview(db, "118", part="2", org="101")
        self.assertEqual(event["report"], "Tqrep_DetailChangePPS71")


class DetailStatementMend(ChangeCase):
    """The bid detail statement's change texts print quantities in plain decimals too."""

    def test_small_increase(self):
        db = self.bid("--judge-way", "3")
        lines = self.lines(self.preview(db, "075"))
        self.assertTrue(any(line.startswith("물량증가(0.00001)") for line in lines), lines)
        self.assertFalse(any("E-" in line for line in lines))


@needs_tool("pdftotext")
class PdfTexts(ChangeCase):
    def test_pdftotext_finds_the_texts(self):
        db = self.bid()
        event = self.preview(db, "026")
        text = subprocess.run(["pdftotext", "-layout", event["pdf"], "-"], check=True,
                              capture_output=True).stdout.decode("utf-8")
        for word in ("원설계", "변경(증)", "신규", "물량증가(0.00001)", "계", "Page : 1"):
            self.assertIn(word, text)


if __name__ == "__main__":
    unittest.main()
