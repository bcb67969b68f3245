"""Bid detail statement reports (jobs 6, 44, 75, 87, 123, 141, 146) end to end: the form each
job picks, the pages and texts of the rendered statement, and the texts pdftotext finds."""
import math
import os
import re
import sqlite3
import subprocess
import unittest
from html import unescape

from harness import needs_tool
from report_runs import ReportCase, run_report

PART1 = "건축공사"
COMPANY = "(주)새솔종합건설"
CONST_INFO = "한빛초등학교 교사 증축 및 부대공사( 2026-0417 )"
ROWS_PER_CURRENT_PAGE = 23
ROWS_PER_CHANGE_PAGE = 11


class DetailCase(ReportCase):
    def bid(self, *options, items=30):
        return self.make_bid("bid.db", "--items", str(items), "--parts", "2", *options)

    def preview(self, db, job, part="1", org="105"):
        r = run_report(self, db, job, part, org=org)
        previews = r.of("preview")
        self.assertEqual(len(previews), 1, r.events)
        return previews[0]


class FormChoice(DetailCase):
    """Which form each job prints with, by judge way, bid kind, organisation and ordering id."""

    CASES = [
        # job, organisation code, make-sample-bid options, form
        ("075", "105", ["--judge-way", "1", "--bid-kind", "0"], "Tqrpt_BidDetailLME2_General"),
        ("075", "105", ["--judge-way", "2", "--bid-kind", "1"], "Tqrpt_BidDetailLME2_A1or1"),
        ("075", "105", ["--judge-way", "3"], "Tqrpt_BidDetailLME2"),
        ("006", "105", ["--judge-way", "5"], "Tqrpt_BidDetailLME2_ORIA1or1"),
        ("006", "105", ["--judge-way", "5", "--order-org-id", "102"], "Tqrpt_BidDetailLME2"),
        ("006", "105", ["--judge-way", "7"], "Tqrpt_BidDetailLME2PPSORI"),
        ("123", "105", ["--judge-way", "8", "--file-format-ver", ""], "Tqrpt_BidDetailLME2_ORIA1or1"),
        ("123", "105", ["--judge-way", "8"], "Tqrpt_BidDetailLME2PPSORI"),
        ("087", "105", ["--judge-way", "6", "--bid-kind", "A0"], "Tqrpt_BidDetailLME2_General"),
        ("141", "105", ["--judge-way", "1"], "Tqrpt_BidDetailLME2PPSORI"),
        ("141", "105", ["--judge-way", "8"], "Tqrpt_BidDetailLME2_ORIA1or1"),
        ("044", "113", ["--judge-way", "1"], "Tqrpt_BidDetailLME2_A2orori2_LT"),
        ("044", "114", ["--judge-way", "7", "--judge-way-type", "1"], "Tqrpt_BidDetailLME2_EWP"),
        ("044", "105", ["--judge-way", "7"], "Tqrpt_BidDetailLME2_A2orori2"),
        ("044", "117", ["--judge-way", "3", "--judge-way-type", "1"], "Tqrpt_BidDetailLME_EWPORI"),
        ("044", "105", ["--judge-way", "3"], "Tqrpt_BidDetailLMEKRKWHPORI"),
        ("044", "111", ["--judge-way", "3"], "Tqrpt_BidDetailLME2"),
        ("146", "105", ["--judge-way", "1"], "Tqrpt_BidDetailLMEKRKWHPORI"),
    ]

    def test_forms(self):
        for job, org, options, form in self.CASES:
            with self.subTest(job=job, org=org, options=options):
                db = self.bid(*options, items=5)
                event = self.preview(db, job, org=org)
                self.assertEqual(event["report"], form)
                self.assertEqual(event["title"], PART1)
                os.remove(db)

    def test_change_queries_of_jobs_87_141_146(self):
        db = self.bid("--judge-way", "3")
        for job, deleted, added in (("075", True, True), ("087", True, False),
                                    ("141", False, False), ("146", True, False)):
            with self.subTest(job=job):
                lines = self.lines(self.preview(db, job))
                self.assertEqual("변경(삭제)" in lines, deleted)
                self.assertEqual("신규" in lines, added)
                self.assertEqual("새로운 공종별 목적물 물량(세부공종)" in lines, added)


class ChangeStatement(DetailCase):
    """Job 75 under judge way 3 prints the change statement of Tqrpt_BidDetailLME2."""

    def setUp(self):
        super().setUp()
        self.db = self.bid("--judge-way", "3")
        with sqlite3.connect(self.db) as c:
            self.increased = c.execute(
                "SELECT BD_Qty, BD_MPrice, BD_LPrice, BD_EPrice, BD_MCost, BD_LCost, BD_ECost, "
                "BD_TCost FROM Bid_Detail WHERE BP_Cd = '1' AND BD_DetailCd = '1000005'").fetchone()
        # 1.4 gains three units; 1.5 is cut from 269.21 to 200.
        self.sql(self.db,
                 "UPDATE Bid_Detail SET BD_QTYMODIFIED = '1' WHERE BP_Cd = '1' AND "
                 "BD_DetailCd = '1000005'",
                 "INSERT INTO BID_DETAILADDQTY VALUES ('1', '1000005', 3, '증가')",
                 "UPDATE Bid_Detail SET BD_QTYMODIFIED = '1', BD_Qty = 200 WHERE BP_Cd = '1' "
                 "AND BD_DetailCd = '1000006'")

    def test_sections_amounts_and_remarks(self):
        event = self.preview(self.db, "075")
        self.assertEqual(event["report"], "Tqrpt_BidDetailLME2")
        pages = self.pages(event)
        self.assertEqual(event["pages"], len(pages))
        lines = [line for page in pages for line in page]
        for i, page in enumerate(pages, 1):
            self.assertEqual(page[0], PART1)
            self.assertEqual(page[1], f"Page : {i}")
            self.assertEqual(page[-2:], [CONST_INFO, COMPANY])

        # 1.4 of the sample: 39 units at 456,007 / 70,572 / 0, amounts 17,784,273 / 2,752,308 /
        # 0 / 20,536,581. Three more units add 1,368,021 and 211,716.
        self.assertEqual(self.increased,
                         (39, 456007, 70572, 0, 17784273, 2752308, 0, 20536581))
        at = lines.index("1.4")
        self.assertEqual(lines[at - 2:at + 13],
                         ["원설계", "변경(증)", "1.4", " 알루미늄창호", "AW-1 1800x1500", "개소",
                          "42", "456,007", "19,152,294", "70,572", "2,964,024", "0", "0",
                          "526,579", "22,116,318"])
        self.assertIn("물량증가(3)", lines[at + 13:at + 16])

        # 1.5: cut from 269.21 to 200; its stored prices and amounts below.
        at = lines.index("1.5")
        self.assertEqual(lines[at - 2:at + 16],
                         ["원설계", "변경(감)", "1.5", " 수성페인트", "2회", "M2", "269.21", "200",
                          "1,111", "299,092", "3,984", "1,072,532", "0", "0", "5,095",
                          "1,371,624", "1", "물량감소(-69.21)"])

        at = lines.index("1.2")  # deleted in the fixture
        self.assertEqual(lines[at - 2:at + 7],
                         ["원설계", "변경(삭제)", "1.2", " 레미콘", "25-24-150", "M3", "365.48", "1",
                          "세부공종삭제"])

        at = lines.index("1.6")  # unchanged: prices above, nothing below
        self.assertEqual(lines[at - 2:at + 16],
                         ["원설계", "변경", "1.6", " 시멘트모르타르바름", "T=18mm", "M2",
                          "2,472.91", "1,543", "3,815,700", "10,160", "25,124,765", "0", "0",
                          "11,703", "28,940,465", "A01-0007", "1", "변경사항없음"])

        heading = lines.index("새로운 공종별 목적물 물량(세부공종)")
        self.assertEqual(lines[heading + 1:heading + 3], ["원설계", "신규"])
        self.assertIn(" 레미콘", lines[heading:])
        self.assertIn("900,000", lines[heading:])

    def test_second_part_has_no_added_items(self):
        lines = self.lines(self.preview(self.db, "075", part="2"))
        self.assertIn("토목공사", lines)
        self.assertNotIn("신규", lines)

    def test_review_column_empty_for_ordering_organisation_101_from_judge_way_5(self):
        # Job 6 prints the change statement of Tqrpt_BidDetailLME2 for id 102 ...
        for org_id, shown in (("102", True), ("101", False)):
            with self.subTest(org_id=org_id):
                db = self.bid("--judge-way", "9", "--order-org-id", org_id)
                event = self.preview(db, "075")
                self.assertEqual(event["report"], "Tqrpt_BidDetailLME2")
                lines = self.lines(event)
                body = lines[lines.index("비 고") + 1:]
                self.assertEqual("제외" in body, shown)
                os.remove(db)

    @needs_tool("pdftotext")
    def test_pdftotext_finds_the_korean_texts(self):
        event = self.preview(self.db, "075")
        text = subprocess.run(["pdftotext", "-layout", event["pdf"], "-"], check=True,
                              capture_output=True).stdout.decode("utf-8")
        for word in (PART1, "원설계", "변경(증)", "변경(삭제)", "물량감소(-69.21)", "신규",
                     "직접노무비", COMPANY, "Page : 1"):
            self.assertIn(word, text)


class CurrentStatement(DetailCase):
    def test_pages_for_a_few_hundred_rows(self):
        db = self.bid("--judge-way", "1", "--bid-kind", "1", items=300)
        with sqlite3.connect(db) as c:
            rows = c.execute("SELECT COUNT(*) FROM Bid_Detail WHERE BP_Cd = '1' AND "
                             "BD_Kind <> '6'").fetchone()[0]
        self.assertGreater(rows, 200)
        event = self.preview(db, "006")
        self.assertEqual(event["report"], "Tqrpt_BidDetailLME2_A1or1")
        pages = self.pages(event)
        self.assertEqual(event["pages"], math.ceil(rows / ROWS_PER_CURRENT_PAGE))
        self.assertEqual(len(pages), event["pages"])
        for i, page in enumerate(pages, 1):
            self.assertEqual(page[:2], [PART1, f"Page : {i}"])
            self.assertEqual(page[-1], COMPANY)

    def test_change_pages_for_a_few_hundred_rows(self):
        db = self.bid("--judge-way", "3", items=300)
        with sqlite3.connect(db) as c:
            rows = c.execute("SELECT COUNT(*) FROM Bid_Detail WHERE BP_Cd = '2' AND "
                             "BD_Kind <> '6'").fetchone()[0]
            rows += c.execute("SELECT COUNT(*) FROM BID_DETAIL_DEL WHERE BP_Cd = '2'").fetchone()[0]
        event = self.preview(db, "075", part="2")
        self.assertEqual(event["pages"], math.ceil(rows / ROWS_PER_CHANGE_PAGE))

    def test_texts_of_a_current_row(self):
        db = self.bid("--judge-way", "1", "--bid-kind", "1")
        lines = self.lines(self.preview(db, "075"))
        at = lines.index("1.1")
        self.assertEqual(lines[at:at + 5], ["1.1", "   알루미늄창호", "AW-1 1800x1500", "개소", "9"])
        at = lines.index("4.1")  # kind 1: its name in the remark
        self.assertIn("무대", lines[at:at + 20])
        self.assertNotIn("원설계", lines)

    def test_empty_part(self):
        db = self.bid("--judge-way", "1")
        for job in ("006", "075"):
            with self.subTest(job=job):
                r = self.tabwell("105" + db, job, "99")
                self.assertEqual(r.code, 0)
                self.assertEqual(r.messages(), ["데이타가 없습니다."])
                self.assertEqual(r.of("preview"), [])



MM = 72 / 25.4  # PDF points per millimetre


@needs_tool("pdftotext")
class LongTextsAndLargeNumbers(DetailCase):
    """Texts wrap inside their cells and the row grows; numbers shrink to fit their column."""

    SIZE = ("SUS304 HAIRLINE 2.0T 1200x2400 PANEL WITH HIDDEN FASTENERS AND SEALANT "
            "JOINTS EVERY 600MM INCLUDING BACKING FRAME AND ANCHORS ON CONCRETE WALL")
    SOLID = "가나다라마바사아자차카타파하거너더러머버서어저처커터퍼허"
    DEEP = "내외부 금속 마감 공사 중 계단 난간 및 손스침 설치 공사"
    AMOUNT = 123456789012345
    # Column edges of the current statement (mm from the page's left edge).
    NAME = (21, 61)
    SIZE_COLUMN = (61, 89)
    QTY = (98, 114)
    MONEY = ((114, 133), (133, 152), (152, 171), (171, 192))

    def words(self, pdf):
        """The words of the PDF's first page: (text, xMin, yMin, xMax, yMax) in millimetres."""
        html = subprocess.run(["pdftotext", "-f", "1", "-l", "1", "-bbox", pdf, "-"],
                              check=True, capture_output=True).stdout.decode("utf-8")
        words = []
        for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" '
                             r'yMax="([\d.]+)">([^<]*)</word>', html):
            x0, y0, x1, y1 = (float(v) / MM for v in m.groups()[:4])
            words.append((unescape(m.group(5)), x0, y0, x1, y1))
        return words

    @staticmethod
    def cell(lines, number, after):
        """The dump lines of a row's name: from the row number to the size that follows."""
        at = lines.index(number) + 1
        return lines[at:lines.index(after, at)]

    def assertInside(self, word, column):
        self.assertGreaterEqual(word[1], column[0] - 0.01, word)
        self.assertLessEqual(word[3], column[1] + 0.01, word)

    def assertLinesApart(self, words):
        """Words on distinct lines: each line's box below the one before."""
        lines = sorted({(round(w[2], 2), round(w[4], 2)) for w in words})
        for upper, lower in zip(lines, lines[1:]):
            self.assertGreater(lower[0], upper[1], lines)
        return lines

    def test_long_texts_wrap_and_large_numbers_shrink(self):
        db = self.bid("--judge-way", "1", "--bid-kind", "1")
        amount = self.AMOUNT
        self.sql(db,
                 "UPDATE Bid_Detail SET BD_Size = '%s', BD_Qty = 12345678.123456, "
                 "BD_MPrice = %d, BD_LPrice = %d, BD_EPrice = %d, BD_MCost = %d, BD_LCost = %d, "
                 "BD_ECost = %d, BD_TCost = %d WHERE BP_Cd = '1' AND ED_NUM = '1.1'"
                 % ((self.SIZE,) + (amount,) * 7),
                 "UPDATE Bid_Detail SET BD_Name = '%s', BD_Size = 'A' WHERE BP_Cd = '1' AND "
                 "ED_NUM = '1.3'" % self.SOLID,
                 "UPDATE Bid_Detail SET BD_Name = '%s', BD_Level = 11, BD_Size = 'B' WHERE "
                 "BP_Cd = '1' AND ED_NUM = '1.4'" % self.DEEP)
        event = self.preview(db, "075")
        self.assertEqual(event["report"], "Tqrpt_BidDetailLME2_A1or1")
        lines = self.lines(event)

        # Nothing lost in the dump: the wrapped lines join to the whole text.
        at = lines.index("1.1")
        size = lines[at + 2:at + 2 + len(self.SIZE) // 10]
        self.assertEqual(" ".join(size)[:len(self.SIZE)], self.SIZE)
        solid = self.cell(lines, "1.3", "A")
        self.assertGreater(len(solid), 1)
        self.assertEqual("".join(line.strip() for line in solid), self.SOLID)
        deep = self.cell(lines, "1.4", "B")
        self.assertGreater(len(deep), 1)
        self.assertEqual(" ".join(line.strip() for line in deep), self.DEEP)
        for line in deep:  # every line indented as the first
            self.assertTrue(line.startswith(" " * 21), deep)

        words = self.words(event["pdf"])
        by_text = {}
        for w in words:
            by_text.setdefault(w[0], []).append(w)
        # Every word of the long size in its column, on lines apart.
        size_words = [by_text[t][0] for t in self.SIZE.split(" ")]
        for w in size_words:
            self.assertInside(w, self.SIZE_COLUMN)
        size_lines = self.assertLinesApart(size_words)
        self.assertGreater(len(size_lines), 2)
        # The row grew: the next row starts below the size's last line.
        self.assertGreater(by_text["1.3"][0][2], size_lines[-1][1])
        # The name without blanks is broken between characters inside its column.
        pieces = [w for w in words if w[0] and w[0] in self.SOLID and len(w[0]) > 1]
        self.assertEqual("".join(w[0] for w in sorted(pieces, key=lambda w: w[2])), self.SOLID)
        for w in pieces:
            self.assertInside(w, self.NAME)
        self.assertLinesApart(pieces)
        # The level-11 name keeps its indentation on its further lines.
        deep_words = [by_text[t][0] for t in self.DEEP.split(" ")]
        starts = {}
        for w in deep_words:
            key = round(w[2], 1)
            starts[key] = min(starts.get(key, w[1]), w[1])
        self.assertGreater(len(starts), 1)
        self.assertLess(max(starts.values()) - min(starts.values()), 0.3, starts)
        for w in deep_words:
            self.assertInside(w, self.NAME)
        # Numbers stay inside their columns.
        self.assertInside(by_text["12,345,678.123456"][0], self.QTY)
        big = sorted(by_text["{:,}".format(amount)], key=lambda w: (w[2], w[1]))
        for w in big:
            self.assertTrue(any(w[1] >= c[0] - 0.01 and w[3] <= c[1] + 0.01
                                for c in self.MONEY), w)
        # Price and amount of three columns, the amount of the total (its price is the sum).
        self.assertEqual([len([w for w in big if c[0] <= w[1] < c[1]]) for c in self.MONEY],
                         [2, 2, 2, 1])

if __name__ == "__main__":
    unittest.main()
