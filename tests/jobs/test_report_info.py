"""Basic information sheets (jobs 5 and 91): the form each organisation prints, the company,
the writers of the parts and the basic data of the work, the judge-way names of each list, and
the print sets that print a sheet and the parts' contacts as one document."""
import re
import sqlite3
import subprocess
import unittest
from html import unescape

from harness import JobTestCase, needs_tool
from report_runs import preview_pages, run_report

HEADER = {
    "BI_CoName": "(주)새솔건설", "BI_CoChiefName": "김대표", "BI_CoRegNo": "3148112345",
    "BI_CoAddress": "서울특별시 중구 세종대로 110", "BI_BidNotiCd": "20260417-00",
    "BI_ConstCd": "2026-0417", "BI_BidCloseDate": "2026-05-01 10:00", "BI_MainDept": "시설과",
    "BI_ChgrName": "이담당", "BI_ChgrTel": "02-123-4567", "BI_DemName": "한빛교육청",
    "BI_DemDept": "재무과", "BI_DemChgrName": "박수요", "BI_DemChgrTel": "031-000-0000",
    "BI_OrderOrg": "조달청", "BI_EmCd": "3",
}
# Every name of both judge-way lists: a sheet that prints none shows none of them.
JUDGE_WAYS = ("입찰금액적정성심사", "일반공사", "고난이도공사", "입찰금액심사", "고난도공사(단가심사)",
              "순수내역입찰", "적정임금제 시범사업", "간이형종심제")


def part_rows(count):
    kinds = ["A", "b ", " G"] + ["C"] * max(0, count - 3)
    return [(str(i + 1), "공종%d" % (i + 1), kinds[i], "특급", "홍길동%d" % (i + 1),
             "010-1234-%04d" % (i + 1), "담당%d" % (i + 1), "02-555-%04d" % (i + 1))
            for i in range(count)]


class InfoCase(JobTestCase):
    def bid(self, *options, parts=3, judge_way="3"):
        db = self.make_bid("bid.db", "--items", "0", "--parts", "1", "--bid-name", "한빛초등학교 증축공사",
                           "--judge-way", judge_way, *options)
        con = sqlite3.connect(db)
        with con:
            con.execute("DELETE FROM Bid_Part")
            con.executemany(
                "INSERT INTO Bid_Part (BP_Cd, BP_Name, BP_PartCd, BP_MakerGrade, BP_MakerName, "
                "BP_MakerTel, BP_ChgrName, BP_ChgrTel) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                part_rows(parts))
            for column, value in HEADER.items():
                con.execute("UPDATE Bid_Info SET %s = ?" % column, (value,))
        con.close()
        return db

    def preview(self, db, job, org):
        return preview_pages(self, db, job, org=org)


class FormChoice(InfoCase):
    CASES = [
        # job, organisation code, report (None: nothing printed)
        ("005", "101", "Tqrep_prtJODAL"), ("005", "106", "Tqrep_prtJODAL"),
        ("005", "102", "Tqrep_prt3"), ("005", "108", "Tqrep_prt3"),
        ("005", "104", "Tqrep_prtSHP"), ("005", "113", "Tqrep_prt14"),
        ("005", "114", "Tqrep_prt14"), ("005", "116", "Tqrep_prt14"),
        ("005", "105", "Tqrep_prt"), ("005", "119", "Tqrep_prt"),
        ("091", "101", "Tqrep_prtJODAL"), ("091", "108", "Tqrep_prtJODAL"),
        ("091", "102", "Tqrep_prt33"), ("091", "103", "Tqrep_prt0"), ("091", "105", "Tqrep_prt0"),
        ("091", "104", "Tqrep_prtSHP"), ("091", "113", None), ("091", "106", None),
    ]

    def test_form_by_job_and_organisation(self):
        db = self.bid()
        for job, org, form in self.CASES:
            with self.subTest(job=job, org=org):
                r = run_report(self, db, job, org=org)
                previews = r.of("preview")
                self.assertEqual([p["report"] for p in previews], [form] if form else [])
                self.assertEqual(r.messages(), [])
                if form:
                    titled = job == "005" or form == "Tqrep_prtJODAL"
                    self.assertEqual(previews[0]["title"], "공사 기초 정보" if titled else "")


class SheetTexts(InfoCase):
    def test_standard_sheet_prints_company_writers_and_basic_data(self):
        db = self.bid(judge_way="10")
        event, [page] = self.preview(db, "005", "105")
        self.assertEqual((event["report"], event["pages"]), ("Tqrep_prt", 1))
        def after(caption):
            return page[page.index(caption) + 1]
        self.assertEqual(after("상      호"), "(주)새솔건설")
        self.assertEqual(after("사업자등록번호"), "314 - 81 - 12345")
        self.assertEqual(after("주      소"), "서울특별시 중구 세종대로 110")
        at = page.index("공종별 내역작성자 정보")
        self.assertEqual(page[at + 5:at + 9], ["건축 작성자", "특급", "홍길동1", "010-1234-0001"])
        self.assertEqual(page[at + 9], "토목 작성자")  # "b " trimmed and upper-cased
        self.assertEqual(page[at + 13], "G 작성자")  # a code without a name names itself
        for caption, value in (("입찰공고번호", "20260417-00"), ("공사관리번호", "2026-0417"),
                               ("공  사  명", "한빛초등학교 증축공사"),
                               ("입찰마감일시", "2026-05-01 10:00"), ("심사방법", "순수내역입찰"),
                               ("발주기관 담당부서", "시설과"), ("발주기관 전화번호", "02-123-4567"),
                               ("수요기관 담당부서", "재무과"), ("수요기관 담당자", "박수요")):
            self.assertEqual(after(caption), value, caption)
        self.assertEqual(page[-1], "- 1 -")
        # A number stored with its dashes splits the same way.
        with sqlite3.connect(db) as con:
            con.execute("UPDATE Bid_Info SET BI_CoRegNo = '314-81-12345'")
        _, [page] = self.preview(db, "005", "105")
        self.assertEqual(page[page.index("사업자등록번호") + 1], "314 - 81 - 12345")

    def test_layouts_carry_their_fields(self):
        db = self.bid()
        for job, org, present, absent in (
                ("005", "113", ["공사관리번호", "심사방법", "발주기관 담당자"],
                 ["입찰공고번호", "입찰마감일시", "수요기관", "수요기관 담당부서"]),
                ("091", "103", ["입찰공고번호", "입찰마감일시"], ["심사방법", "수요기관"]),
                ("091", "102", ["입찰공고번호", "발주기관 담당자"], ["심사방법", "수요기관"]),
                ("005", "102", ["심사방법"], ["수요기관", "공사내역차수"])):
            with self.subTest(job=job, org=org):
                _, pages = self.preview(db, job, org)
                lines = pages[0]
                for caption in present:
                    self.assertIn(caption, lines)
                for caption in absent:
                    self.assertNotIn(caption, lines)

    def test_judge_way_names_by_list(self):
        CASES = [
            # job, organisation, judge way, name (None: no name)
            ("005", "105", "10", "순수내역입찰"), ("005", "105", "7", None),
            ("005", "102", "10", None), ("005", "102", "6", "고난이도공사"),
            ("005", "106", "11", None), ("005", "106", "5", "일반공사"),
            ("005", "101", "5", "입찰금액심사"), ("005", "101", "8", "고난도공사(단가심사)"),
            ("005", "101", "10", None), ("005", "113", "13", "간이형종심제"),
            ("005", "116", "3", "입찰금액적정성심사(Ⅲ-1)(Ⅰ 준용심사)"),
        ]
        for job, org, way, name in CASES:
            with self.subTest(org=org, way=way):
                db = self.bid(judge_way=way)
                _, pages = self.preview(db, job, org)
                lines = pages[0]
                at = lines.index("심사방법")
                if name:
                    self.assertEqual(lines[at + 1], name)
                else:
                    self.assertFalse(any(w in line for line in lines for w in JUDGE_WAYS), lines)

    def test_organisation_8_blanks_the_judge_way_of_ordinary_bids(self):
        for kind, shown in (("0", False), ("A0", False), ("1", True)):
            with self.subTest(kind=kind):
                db = self.bid("--bid-kind", kind, judge_way="6")
                event, [page] = self.preview(db, "005", "108")
                self.assertEqual(event["report"], "Tqrep_prt3")
                self.assertEqual("심사방법" in page, shown)
                self.assertEqual("고난이도공사" in page, shown)


class PrintSets(InfoCase):
    def test_members_print_as_one_document_with_pages_numbered_through(self):
        db = self.bid(parts=40)
        for job, org, report, writers, members in (
                ("005", "106", "Tqrep_prtJODAL", "공종별 내역작성자 정보", ("Tqrep_prt2",)),
                ("091", "108", "Tqrep_prtJODAL", "부문별 내역작성자 정보", ("Tqrep_prt1",)),
                ("005", "104", "Tqrep_prtSHP", "공종별 내역작성자 정보", ("Tqrep_prt661",)),
                ("091", "104", "Tqrep_prtSHP", "부문별 내역작성자 정보", ("Tqrep_prt663",))):
            with self.subTest(job=job, org=org):
                event, pages = self.preview(db, job, org)
                self.assertEqual(event["report"], report)
                self.assertGreaterEqual(len(pages), 4)
                self.assertEqual([p[-1] for p in pages],
                                 ["- %d -" % n for n in range(1, len(pages) + 1)])
                # The sheet comes first: its writers, then the basic data; then the contacts.
                self.assertEqual(pages[0][0], "입찰 업체 정보")
                self.assertIn(writers, pages[0])
                first_contacts = next(i for i, p in enumerate(pages)
                                      if p[0] == "공종별 담당자 정보")
                self.assertGreaterEqual(first_contacts, 2)
                self.assertIn("공사 기초 정보", pages[first_contacts - 1])
                contacts = [line for p in pages[first_contacts:] for line in p]
                self.assertEqual(contacts[1:5], ["건축 담당자명", "담당1", "건축 담당자연락처",
                                                 "02-555-0001"])
                self.assertIn("담당40", contacts)
                self.assertIn("02-555-0040", contacts)
                self.assertNotIn("홍길동40", contacts)


    def test_a_print_from_the_preview_is_one_document(self):
        db = self.bid(parts=40)
        r = run_report(self, db, "005", org="106", answers=["print from=2 to=4 copies=1"])
        [p] = r.of("print")  # the harness has no printer: the print is a PDF
        self.assertEqual((p["report"], p["printer"], p["from"], p["to"], p["pages"]),
                         ("Tqrep_prtJODAL", "PDF", 2, 4, 3))
        text = subprocess.run(["pdftotext", "-layout", p["pdf"], "-"], capture_output=True,
                              text=True, check=True).stdout
        pages = text.split("\f")[:3]
        # pdftotext joins the spaced-out footer: "- 2 -" reads "-2-".
        self.assertEqual([page.strip().splitlines()[-1].replace(" ", "") for page in pages],
                         ["-2-", "-3-", "-4-"])
        self.assertIn("공종별 담당자 정보", text)


MM = 72 / 25.4  # PDF points per millimetre


def tokens(prefix, count, suffix=""):
    return " ".join("%s%02d%s" % (prefix, i, suffix) for i in range(1, count + 1))


@needs_tool("pdftotext")
class LongTexts(InfoCase):
    """Long names, addresses and departments wrap inside their cells and the rows grow."""

    # Words unique per field, so that the PDF's words tell which field they belong to.
    NAME = tokens("공사", 29, "구간")  # 202 characters
    COMPANY = tokens("상호", 20)
    ADDRESS = tokens("주소", 20, "번지")
    DEPT = tokens("부서", 16, "과")
    MAKER = tokens("성명", 6)
    VALUES = (10, 200)  # the value column, mm from the page's left edge
    MAKER_COLUMN = (98, 148)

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

    def test_long_texts_stay_inside_their_frames(self):
        db = self.bid(judge_way="10")
        with sqlite3.connect(db) as con:
            con.execute("UPDATE Bid_Info SET BI_BidName = ?, BI_CoName = ?, BI_CoAddress = ?, "
                        "BI_MainDept = ?", (self.NAME, self.COMPANY, self.ADDRESS, self.DEPT))
            con.execute("UPDATE Bid_Part SET BP_MakerName = ? WHERE BP_Cd = '1'", (self.MAKER,))
        event, [page] = self.preview(db, "005", "105")
        self.assertEqual(event["report"], "Tqrep_prt")
        # Nothing lost: the wrapped lines join to the whole texts.
        for caption, value in (("상      호", self.COMPANY), ("주      소", self.ADDRESS),
                               ("공  사  명", self.NAME), ("발주기관 담당부서", self.DEPT)):
            at = page.index(caption) + 1
            count = len(value.split(" "))
            joined = []
            while len(" ".join(joined).split(" ")) < count:
                joined.append(page[at])
                at += 1
            self.assertGreater(len(joined), 1, caption)
            self.assertEqual(" ".join(joined), value, caption)

        words = self.words(event["pdf"])
        for w in words:  # nothing runs off the page
            self.assertTrue(0 <= w[1] and w[3] <= 210 and 0 <= w[2] and w[4] <= 297, w)
        def first(text):
            return next(w for w in words if w[0] == text)
        def centre(w):
            return (w[2] + w[4]) / 2
        def block(value, column):
            """The words of a value: all inside its column, on lines apart; their extent."""
            mine = [w for w in words if w[0] in value.split(" ")]
            self.assertEqual(len(mine), len(value.split(" ")), value)
            for w in mine:
                self.assertGreaterEqual(w[1], column[0] - 0.01, w)
                self.assertLessEqual(w[3], column[1] + 0.01, w)
            lines = sorted({(round(w[2], 2), round(w[4], 2)) for w in mine})
            self.assertGreater(len(lines), 1, value)
            for upper, lower in zip(lines, lines[1:]):
                self.assertGreaterEqual(lower[0], upper[1] - 0.01, lines)
            return min(w[2] for w in mine), max(w[4] for w in mine)
        # A grown row lies between the one-line rows around it (8 mm, texts centred): its
        # lines inside it, centred as its caption, and the rows below moved down by its growth.
        ROW = 8
        for value, column, above, below in (
                (self.COMPANY, (58, 200), 22, centre(first("김대표")) - ROW / 2),
                (self.NAME, (58, 200), centre(first("2026-0417")) + ROW / 2,
                 centre(first("2026-05-01")) - ROW / 2),
                (self.DEPT, (58, 200), centre(first("순수내역입찰")) + ROW / 2,
                 centre(first("이담당")) - ROW / 2),
                (self.MAKER, self.MAKER_COLUMN, centre(first("전화번호")) + ROW / 2,
                 centre(first("홍길동2")) - ROW / 2)):
            with self.subTest(value=value[:8]):
                top, bottom = block(value, column)
                self.assertGreater(top, above + 0.5)
                self.assertLess(bottom, below - 0.5)
                self.assertGreater(below - above, ROW)  # the row grew
                self.assertAlmostEqual((top + bottom) / 2, (above + below) / 2, delta=0.3)
        # The address, last of the company's rows, ends above the writers' heading.
        top, bottom = block(self.ADDRESS, (58, 200))
        above = centre(first("314")) + ROW / 2
        self.assertGreater(top, above + 0.5)
        self.assertLess(2 * (top + bottom) / 2 - above, first("공종별")[2])


if __name__ == "__main__":
    unittest.main()
