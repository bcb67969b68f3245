"""Cover sheets (jobs 7, 157 and 92): the total in figures and in words over the management
number, the work name, the company and its chief; one landscape page per work part for job 92."""
import re
import sqlite3
import subprocess
import unittest
from html import unescape

from harness import needs_tool
from report_runs import ReportCase, preview_pages, refill

BID_TITLE = "입 찰 금 액  산 출 내 역 서"
CONTRACT_TITLE = "도 급 계 약 금 액  산 출 내 역 서"

# Three parts (the third without a name), items of every kind the totals tell apart, a group
# row that no total counts, added items, added quantities whose products have fractions, and a
# newly registered item.
STATEMENT = """
    INSERT INTO Bid_Part (BP_Cd, BP_Name, BP_PartCd) VALUES
        ('1', '건축공사', 'A'), ('2', '토목공사', 'B'), ('3', '', 'C');
    INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Level, BD_Class, BD_Kind, BD_Name,
        BD_MPrice, BD_LPrice, BD_EPrice, BD_TCost) VALUES
        ('1', '0001', 2, 'S', '0', 'item', 10.7, 3.3, 0, 1000000),
        ('1', '0002', 2, 'S', '1', 'k1', 0, 0, 0, 20000),
        ('1', '0003', 2, 'S', '2', 'k2', 0, 0, 0, 30000),
        ('1', '0004', 2, 'S', '3', 'k3', 0, 0, 0, 40000),
        ('1', '0005', 2, 'S', '9', 'k9', 0, 0, 0, 5000),
        ('1', '0006', 2, 'S', '18', 'k18', 0, 0, 0, 600),
        ('1', '0007', 1, 'S', '6', 'k6', 0, 0, 0, 70),
        ('1', '0008', 1, 'G', '0', 'group', 0, 0, 0, 9999999),
        ('2', '0001', 2, 'S', '0', 'item', 100, 0, 0, 2000000),
        ('2', '0002', 1, 'S', '6', 'k6', 0, 0, 0, 300),
        ('3', '0001', 2, 'S', '0', 'item', 0, 0, 0, 123);
    INSERT INTO BID_DETAILADD (BP_Cd, BDA_DetailCd, BDA_Name, BDA_TCost) VALUES
        ('1', 1, 'added', 5000), ('2', 1, 'added', 700);
    INSERT INTO Bid_DETAILAddqty (BP_Cd, BD_DetailCd, BD_ADDQTY) VALUES
        ('1', '0001', 0.5), ('2', '0001', 1.25);
    INSERT INTO BID_DETAILNEWREG (BP_Cd, BD_DetailCd, BD_Class, BD_Kind, BD_TCost) VALUES
        ('1', '9001', 'S', '0', 8000);
"""
TABLES = ("Bid_Detail", "BID_DETAILADD", "Bid_DETAILAddqty", "Bid_Part", "BID_DETAILNEWREG")


def independent_total(db, left_out, part=None, newreg=False, added=True):
    """The cover total summed here over the fixture: items of the class "S" outside the left-out
    kinds, added items, and the added quantities at their unit prices, each product truncated
    to whole won on its own."""
    con = sqlite3.connect(db)
    where = " AND BP_Cd = ?" if part else ""
    args = (part,) if part else ()
    items = con.execute(
        "SELECT TOTAL(BD_TCost) FROM Bid_Detail WHERE BD_Class = 'S' AND BD_Kind NOT IN (%s)%s"
        % (",".join("'%s'" % k for k in left_out), where), args).fetchone()[0]
    total = items
    if added:
        total += con.execute("SELECT TOTAL(BDA_TCost) FROM BID_DETAILADD WHERE 1" + where,
                             args).fetchone()[0]
        for qty, m, l, e in con.execute(
                "SELECT q.BD_ADDQTY, d.BD_MPrice, d.BD_LPrice, d.BD_EPrice FROM Bid_DETAILAddqty q, "
                "Bid_Detail d WHERE d.BP_Cd = q.BP_Cd AND d.BD_DetailCd = q.BD_DetailCd"
                + (" AND q.BP_Cd = ?" if part else ""), args):
            total += sum(int(qty * price) for price in (m, l, e))
    if newreg:
        total += con.execute("SELECT TOTAL(BD_TCost) FROM BID_DETAILNEWREG").fetchone()[0]
    con.close()
    return int(total)


class CoverCase(ReportCase):
    def bid(self, *options, name="한빛초등학교 증축공사"):
        db = self.make_bid("bid.db", "--items", "0", "--parts", "1", "--bid-name", name,
                           "--header", "BI_ConstCd=2026-0417", "--header", "BI_CoName=(주)새솔건설",
                           "--header", "BI_CoChiefName=김대표", *options)
        refill(db, TABLES, STATEMENT)
        return db

    def preview(self, db, job, org="105"):
        return preview_pages(self, db, job, org=org)


def figures(total):
    return "(￦ {:,})".format(total)


class FirstPage(CoverCase):
    def test_job_7_prints_the_grand_total_in_figures_and_words(self):
        db = self.bid()
        for org, left_out, expected in (("105", ("2", "3"), 3031924),
                                        ("101", ("1", "2", "3", "9", "18"), 3006324)):
            with self.subTest(org=org):
                total = independent_total(db, left_out)
                self.assertEqual(total, expected)
                event, [page] = self.preview(db, "007", org)
                self.assertEqual((event["report"], event["pages"], event["title"]),
                                 ("Tqrpt_FirstPage", 1, BID_TITLE))
                self.assertIn(figures(total), page)
                self.assertEqual(page[:1], [BID_TITLE])
        _, [page] = self.preview(db, "007")
        self.assertIn("삼백삼만일천구백이십사원정", page)
        for text in ("2026-0417", "한빛초등학교 증축공사", "(주)새솔건설", "김대표"):
            self.assertIn(text, page)

    def test_job_157_adds_the_newly_registered_items(self):
        db = self.bid()
        total = independent_total(db, ("2", "3"), newreg=True, added=False)
        self.assertEqual(total, 3034093)
        for org in ("105", "101"):
            with self.subTest(org=org):
                event, [page] = self.preview(db, "157", org)
                self.assertEqual(event["report"], "Tqrpt_FirstPage")
                self.assertIn(figures(total), page)
                self.assertIn("삼백삼만사천구십삼원정", page)

    def test_contract_negative_fraction_and_zero(self):
        db = self.bid("--bid-kind", "A1")
        event, [page] = self.preview(db, "007")
        self.assertEqual(event["title"], CONTRACT_TITLE)
        self.assertEqual(page[0], CONTRACT_TITLE)
        # A negative total with a fraction is rounded like a positive one.
        self.sql(db, "UPDATE BID_DETAILADD SET BDA_TCost = -3100000.5 WHERE BP_Cd = '1'")
        _, [page] = self.preview(db, "007")
        self.assertIn("마이너스 칠만삼천칠십칠원정", page)
        self.assertIn("(￦ -73,077)", page)
        self.sql(db, "UPDATE BID_DETAILADD SET BDA_TCost = -3031924 + 5700 - 700 "
                     "WHERE BP_Cd = '1'")
        _, [page] = self.preview(db, "007")
        self.assertIn("(￦ 0)", page)
        self.assertIn("원정", page)

    def test_work_name_splits_at_49_and_51_bytes(self):
        for name, lines in (("가" * 24 + "a", ["가" * 24 + "a"]),
                            ("b" * 60, ["b" * 51, "b" * 9]),
                            ("c" * 50 + "공사명", ["c" * 50, "공사명"])):
            with self.subTest(name=name):
                db = self.bid(name=name)
                _, [page] = self.preview(db, "007")
                at = page.index("공  사  명 :")
                self.assertEqual(page[at + 1:at + 1 + len(lines)], lines)
                self.assertEqual(page[at + 1 + len(lines)], "상      호 :")


class FirstPageDae(CoverCase):
    def test_one_landscape_page_per_named_part(self):
        db = self.bid()
        for org, options, left_out in (("105", (), ("2", "3")),
                                       ("101", (), ("1", "2", "3", "9", "18")),
                                       ("105", ("--cost-account-type", "2"), ("2", "3", "6"))):
            with self.subTest(org=org, options=options):
                if options:
                    db = self.bid(*options)
                event, pages = self.preview(db, "092", org)
                self.assertEqual((event["report"], event["pages"]), ("Tqrpt_FirstPageDae", 2))
                for page, (part, name) in zip(pages, (("1", "건축공사"), ("2", "토목공사"))):
                    self.assertEqual(page[0], BID_TITLE + "(" + name + ")")
                    self.assertIn(figures(independent_total(db, left_out, part)), page)
        self.assertIn("일백삼만육백육원정", pages[0])
        self.assertIn("이백만팔백이십오원정", pages[1])

    def test_contract_titles_name_no_part(self):
        db = self.bid("--bid-kind", "A1")
        _, pages = self.preview(db, "092")
        self.assertEqual([p[0] for p in pages], [CONTRACT_TITLE, CONTRACT_TITLE])


MM = 72 / 25.4  # PDF points per millimetre


def tokens(prefix, count, suffix=""):
    return " ".join("%s%02d%s" % (prefix, i, suffix) for i in range(1, count + 1))


@needs_tool("pdftotext")
class LongTexts(CoverCase):
    """A 200-character work name, a long company name and chief stay on the page, inside the
    value column and clear of each other, shrunk where they would not fit; nothing is lost."""

    NAME = tokens("공사", 29, "구간")  # 202 characters
    COMPANY = tokens("회사", 16)
    CHIEF = tokens("임원", 14)
    PART = tokens("부문", 12)

    def words(self, pdf, page):
        html = subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), "-bbox", pdf, "-"],
                              check=True, capture_output=True).stdout.decode("utf-8")
        return [(unescape(m.group(5)),) + tuple(float(v) / MM for v in m.groups()[:4])
                for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" '
                                     r'xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', html)]

    def test_long_texts_stay_clear_of_each_other_and_on_the_page(self):
        db = self.bid(name=self.NAME)
        self.sql(db, "UPDATE Bid_Info SET BI_CoName = '%s', BI_CoChiefName = '%s'"
                 % (self.COMPANY, self.CHIEF),
                 "UPDATE Bid_Part SET BP_Name = '%s' WHERE BP_Cd = '1'" % self.PART)
        # job, page size, the value column (mm from the page's left edge)
        for job, (width, height), column in (("007", (210, 297), (65, 185)),
                                             ("092", (297, 210), (95, 272))):
            with self.subTest(job=job):
                event, _ = self.preview(db, job)
                words = self.words(event["pdf"], 1)
                for w in words:  # inside the margins
                    self.assertTrue(20 - 0.01 <= w[1] and w[3] <= width - 20 + 0.01, w)
                    self.assertTrue(20 - 0.01 <= w[2] and w[4] <= height - 15 + 0.01, w)
                number = next(w for w in words if w[0] == "2026-0417")
                seal = next(w for w in words if w[0] == "(인)")
                values = sorted((w for w in words if w[1] >= column[0] - 0.5 and
                                 w[2] > number[4] and w is not seal),
                                key=lambda w: (round(w[2], 1), w[1]))
                # Every character of the three texts, in their order.
                texts = [t.replace(" ", "") for t in (self.NAME, self.COMPANY, self.CHIEF)]
                self.assertEqual("".join(w[0] for w in values), "".join(texts))
                blocks, at = [], 0
                for text in texts:
                    block = []
                    while len("".join(w[0] for w in block)) < len(text):
                        block.append(values[at])
                        at += 1
                    blocks.append(block)
                for block in blocks:
                    for w in block:
                        self.assertLessEqual(w[3], column[1] + 0.01, w)
                for upper, lower in zip(blocks, blocks[1:]):
                    self.assertLessEqual(max(w[4] for w in upper), min(w[2] for w in lower) + 0.01)
                self.assertGreater(len({round(w[2], 1) for w in blocks[0]}), 2)
                chief = blocks[2]
                self.assertTrue(all(w[3] < seal[1] or w[2] >= seal[4] - 0.01 for w in chief))


if __name__ == "__main__":
    unittest.main()
