"""Reason-paper documents (jobs 10 to 18, 20 to 22, 54 to 60) end to end on the sample bid with
an evidence database of proofs the tests make: which documents each code prints and in what
order, their texts, the proof pages and their pictures, the parameter checks and direct
printing."""
import os
import shutil
import sqlite3
import subprocess
import unittest

import evidence_fixtures as ev
from harness import needs_tool
from privatecups import DEFAULT_QUEUE, CupsServerCase
from report_runs import ReportCase, dump_pages, run_report

COVER, PAPER, BREAKDOWN, IMAGES = ("TprtreasonPPStitle", "Tfrm_rep_ReasonPaper_Ver5",
                                   "Tfrm_rep_Danga_Ver512", "Tfrm_Rep_Image_Ver5")
PLAN_LIST, PLAN_DETAIL, PLAN_IMAGES = ("Tfrm_contractdocprt", "Tfrm_contractDetailPrt",
                                       "Tfrm_contraImagever79")
TITLE1 = "자재 구매방법 개선에 의한 절감"
LONG_TITLE = "기타 특별한 사유에 의한 절감(단순 물량수정인 경우 포함)"

# Paper 1: three good pictures. Paper 2 (same item): every kind of proof that shows a message,
# and a link to a proof that is not stored. Papers 3 and 4: one picture each.
PROOFS = [(1, "레미콘 견적서", ev.VALID_JPEG), (2, "거래명세서", ev.PREFIXED_JPEG),
          (3, "시험성적서", ev.GIF_LINES), (4, "현장 사진", ev.LATE_JPEG),
          (5, "도면", ev.OTHER_TYPE), (6, "특허증", ev.BAD_BASE64), (7, "계약서", ev.CUT_JPEG),
          (8, "단가표", ev.GIF_ONE_LINE)]
LINKS = [(1, 1), (1, 2), (1, 3), (2, 4), (2, 5), (2, 6), (2, 7), (2, 99), (3, 8), (4, 1)]
PLAN_LINKS = [(1, 1, 1), (1, 3, 1)]
PAPER2_MESSAGES = [ev.INVALID, ev.UNSUPPORTED, ev.INVALID, ev.INVALID, ev.EMPTY]


class ReasonCase(ReportCase):
    def setUp(self):
        super().setUp()
        self.db = self.make_bid("bid.db", "--items", "30", "--parts", "2")
        self.evidence = ev.make_evidence(os.path.join(self.work, "evidence.db"), self.db,
                                         PROOFS, LINKS, PLAN_LINKS)
        with sqlite3.connect(self.db) as c:
            # The item of paper 4 under a named trade: the whole-bid codes change covers there.
            c.execute("UPDATE Bid_Detail SET BD_EstimateGJ = 'B' WHERE (BP_Cd, BD_DetailCd) IN "
                      "(SELECT BP_Cd, BD_DetailCd FROM Bid_ReasonPaper WHERE BR_No = 4)")
            self.papers = c.execute(
                "SELECT R.BR_No, R.BP_Cd, R.BD_DetailCd, D.BD_EstimateGJ, R.BR_Title, D.BD_Name "
                "FROM Bid_ReasonPaper R JOIN Bid_Detail D ON D.BP_Cd = R.BP_Cd AND "
                "D.BD_DetailCd = R.BD_DetailCd ORDER BY R.BR_No").fetchall()
        # The sample writes papers 1 and 2 for its first reviewed item.
        self.assertEqual([p[1:4] for p in self.papers[:2]], [self.papers[0][1:4]] * 2)
        self.item = list(self.papers[0][1:4])

    def run_job(self, job, *params, org="105", answers=()):
        return run_report(self, self.db, job, *params, org=org, answers=answers)

    def params(self, job, paper="1"):
        """The parameters of a job for the first item: paper number and evidence database
        where the job reads them."""
        if job in ("010", "011", "012", "054", "055"):
            return self.item + [paper, self.evidence]
        if job in ("016",):
            return ["", self.evidence]
        if job in ("017",):
            return []
        if job in ("018", "021", "022", "060"):
            return [self.evidence]
        return self.item + [self.evidence]

    @staticmethod
    def pages(event):
        return [[line.strip() for line in page] for page in dump_pages(event)]


class DocumentsPerCode(ReasonCase):
    """Each item code prints its documents for each paper of the item, in the table's order;
    the cover only when the trade changes."""

    P1 = [PAPER]
    CASES = {
        "010": [COVER, PAPER],
        "011": [BREAKDOWN],
        "012": [IMAGES],
        "013": [COVER, PAPER, PAPER],
        "014": [COVER, PAPER, BREAKDOWN, PAPER, BREAKDOWN],
        "015": [COVER, PAPER, IMAGES, PAPER, IMAGES],
        "020": [COVER, PAPER, BREAKDOWN, IMAGES, PAPER, BREAKDOWN, IMAGES],
        "054": [PLAN_LIST],
        "055": [PLAN_DETAIL, PLAN_IMAGES],
        "056": [COVER, PAPER, PLAN_LIST, PLAN_DETAIL, PLAN_IMAGES, PAPER],
        "057": [COVER, PAPER, BREAKDOWN, PLAN_LIST, PLAN_DETAIL, PLAN_IMAGES, PAPER, BREAKDOWN],
        "058": [COVER, PAPER, IMAGES, PLAN_LIST, PLAN_DETAIL, PLAN_IMAGES, PAPER, IMAGES],
        "059": [COVER, PAPER, BREAKDOWN, IMAGES, PLAN_LIST, PLAN_DETAIL, PLAN_IMAGES, PAPER,
                BREAKDOWN, IMAGES],
    }

    def test_documents_in_order(self):
        for job, expected in self.CASES.items():
            with self.subTest(job=job):
                r = self.run_job(job, *self.params(job))
                self.assertEqual([e["report"] for e in r.of("preview")], expected)
                self.assertEqual(r.of("print"), [])
                self.assertEqual(r.messages(), [])

    def test_whole_bid_codes_and_job_21_prints_without_preview(self):
        r = self.run_job("022", *self.params("022"))
        docs = [e["report"] for e in r.of("preview")]
        # Four papers, three with a breakdown, four with proofs, one with saving plans.
        for form, count in ((PAPER, 4), (BREAKDOWN, 3), (IMAGES, 4), (PLAN_LIST, 1),
                            (PLAN_DETAIL, 1), (PLAN_IMAGES, 1)):
            self.assertEqual(docs.count(form), count, form)
        # A cover stands before a paper exactly where the trade changes from the paper before.
        events = r.of("preview")
        papers = [(i, self.lines(e)[1]) for i, e in enumerate(events) if e["report"] == PAPER]
        self.assertEqual(len({trade for _, trade in papers}), 2)
        last = None
        for i, trade in papers:
            label = trade.split("제 ", 1)[1][:-len(" 공종")]
            if label != last:
                self.assertEqual(events[i - 1]["report"], COVER)
                self.assertIn("[ %s 번 공종 ]" % label, self.lines(events[i - 1]))
            else:
                self.assertNotEqual(events[i - 1]["report"], COVER)
            last = label
        self.assertEqual(docs.count(COVER),
                         1 + sum(a[1] != b[1] for a, b in zip(papers, papers[1:])))

        printed = self.run_job("021", *self.params("021"))
        self.assertEqual(printed.of("preview"), [])
        self.assertEqual([e["report"] for e in printed.of("print")], docs)
        self.assertTrue(all(e["printer"] == "PDF" for e in printed.of("print")))
        self.assertEqual([e["pages"] for e in printed.of("print")],
                         [e["pages"] for e in r.of("preview")])

        for job, forms in (("016", [COVER, PAPER]), ("017", [BREAKDOWN]), ("018", [IMAGES]),
                           ("060", [PLAN_LIST, PLAN_DETAIL, PLAN_IMAGES])):
            with self.subTest(job=job):
                got = [e["report"] for e in self.run_job(job, *self.params(job)).of("preview")]
                self.assertEqual(got, [d for d in docs if d in forms])

    @staticmethod
    def label(trade):
        return {"0": "심사제외", "B": "간접노무비", "C": "경비등합계",
                "D": "일반관리비"}.get(trade, trade)

    def test_organisation_4_forms_and_order(self):
        r = self.run_job("014", *self.params("014"), org="104")
        self.assertEqual([e["report"] for e in r.of("preview")],
                         ["Tprtreasontitle", "Tfrm_rep_ReasonPaperSHPFM", "Tfrm_rep_DangaVerSHP",
                          "Tfrm_rep_ReasonPaperSHPFM", "Tfrm_rep_DangaVerSHP"])
        # Grouped codes go by the trade as a number, then part, item and paper.
        r = self.run_job("016", *self.params("016"), org="104")
        titles = [self.lines(e)[0] for e in r.of("preview") if e["report"] != "Tprtreasontitle"]
        expected = sorted(self.papers, key=lambda p: (int(p[3]) if p[3].isdigit() else 0,
                                                      p[1], p[2], p[0]))
        self.assertEqual(titles, ['"%s"에 대한 입찰금액 사유서' % p[4] for p in expected])


class Texts(ReasonCase):
    def test_cover_paper_and_breakdown(self):
        r = self.run_job("014", *self.params("014"))
        cover, paper, breakdown = r.of("preview")[:3]
        label = DocumentsPerCode.label(self.item[2])
        with sqlite3.connect(self.db) as c:
            bid_name = c.execute("SELECT BI_BidName FROM Bid_Info").fetchone()
        lines = self.lines(cover)
        self.assertEqual(cover["pages"], 1)
        self.assertIn("입 찰 금 액 사 유 서", lines)
        self.assertIn("[ %s 번 공종 ]" % label, lines)
        if bid_name:
            self.assertIn("<%s>" % bid_name[0], lines)

        lines = self.lines(paper)
        self.assertEqual(lines[0], '"%s"에 대한 입찰금액 사유서' % TITLE1)
        self.assertEqual(lines[1], "○ 부적정(또는 심사대상) 공종명 : 제 %s 공종" % label)
        self.assertIn(self.papers[0][5], lines)
        at = lines.index("1. 절감사유")
        self.assertEqual(lines[at:at + 6],
                         ["1. 절감사유", "제조사 직접구매로 유통마진 절감", "2. 절감방법",
                          "3개사 견적 비교 후 최저가 업체 선정", "3. 절감금액 산출근거",
                          "견적가 대비 설계단가 차액 반영"])
        self.assertNotIn("4. ", " ".join(lines))
        self.assertEqual(lines[-3:], ["파일명 : 레미콘 견적서", "파일명 : 거래명세서",
                                      "파일명 : 시험성적서"])

        lines = self.lines(breakdown)
        self.assertEqual(lines[0], '"%s"에 대한 단가산출서' % TITLE1)
        for caption in ("산        출        내       용", "재 료 비", "노 무 비", "경  비",
                        "합  계", "재료비: 제조사 견적가 적용", "노무비: 시중노임 적용"):
            self.assertIn(caption, lines)

    def test_special_title_prints_six_headings_and_null_reasons_empty(self):
        paper3 = self.papers[2]
        self.assertEqual(paper3[4], LONG_TITLE)
        r = self.run_job("010", paper3[1], paper3[2], paper3[3], "3", self.evidence)
        lines = self.lines(r.of("preview")[1])
        self.assertEqual(lines[0], '"%s"에 대한 입찰금액 사유서' % LONG_TITLE)
        heads = [l for l in lines if l[:2] in ("1.", "2.", "3.", "4.", "5.", "6.")]
        self.assertEqual(heads, ["1. 절감사유", "2. 세부내용", "3. 물량 산출근거", "4. 관련 증빙",
                                 "5. 기타사항", "6. 특이사항"])
        self.assertNotIn("null", lines)
        self.assertEqual(lines[-1], "파일명 : 단가표")

    def test_saving_plan_list_and_details(self):
        r = self.run_job("055", *self.params("055"))
        detail, images = r.of("preview")
        lines = self.lines(detail)
        for text in ("절감시공계획서", "계획명 : 거푸집 전용횟수 증대", "■절감시공계획 개요",
                     "◎ 공종 개요", "지상 5개층 기준층 반복", "▶ 시공 절차", "◎ 작업 순서",
                     "◎ 안전 관리", "해체 시 낙하물 방지망 설치"):
            self.assertIn(text, lines)
        self.assertEqual(images["pages"], 2)
        r = self.run_job("054", *self.params("054"))
        lines = self.lines(r.of("preview")[0])
        self.assertEqual(lines[0], "절감시공계획서 작성목록")
        self.assertEqual(lines[1], "○ 부적정(또는 심사대상) 공종명 : 제 %s 공종,  사유서:%s"
                         % (DocumentsPerCode.label(self.item[2]), TITLE1))
        self.assertIn("거푸집 전용횟수 증대", lines)


class ProofPages(ReasonCase):
    def images(self, paper):
        r = self.run_job("012", *self.params("012", paper=paper))
        (event,) = r.of("preview")
        return event

    def test_messages_of_broken_proofs(self):
        event = self.images("2")
        pages = self.pages(event)
        self.assertEqual(event["pages"], 5)
        for page, message, name in zip(pages, PAPER2_MESSAGES,
                                       ["현장 사진", "도면", "특허증", "계약서", ""]):
            self.assertIn(message, page)
            self.assertEqual(page[0], ("증빙자료명 : " + name).strip())
        good = self.pages(self.images("1"))
        self.assertEqual(len(good), 3)
        for page in good:
            for message in (ev.INVALID, ev.UNSUPPORTED, ev.EMPTY):
                self.assertNotIn(message, page)

    @needs_tool("pdftoppm")
    def test_pictures_are_drawn(self):
        event = self.images("1")
        for page in (1, 2, 3):  # JPEG, JPEG behind a header, GIF from lines of Base64
            with self.subTest(page=page):
                colours = quadrant_colours(event["pdf"], page)
                self.assertTrue(all(colours.values()), colours)
        colours = quadrant_colours(self.images("2")["pdf"], 1)
        self.assertFalse(any(colours.values()), colours)


QUADRANTS = {"red": (200, 40, 40), "green": (40, 160, 60), "blue": (40, 70, 200),
             "yellow": (230, 210, 50)}


def quadrant_colours(pdf, page):
    """Which of the sample picture's four colours the rendered page shows (enough pixels)."""
    ppm = subprocess.run(["pdftoppm", "-r", "20", "-f", str(page), "-l", str(page), pdf],
                         check=True, capture_output=True).stdout
    fields, rest = [], ppm
    while len(fields) < 4:
        rest = rest.lstrip()
        if rest.startswith(b"#"):
            rest = rest.split(b"\n", 1)[1]
            continue
        token, rest = rest.split(None, 1)
        fields.append(token)
    pixels = rest[1:] if rest[:1].isspace() else rest
    found = {}
    for name, (r, g, b) in QUADRANTS.items():
        n = 0
        for i in range(0, len(pixels) - 2, 3):
            if abs(pixels[i] - r) < 40 and abs(pixels[i + 1] - g) < 40 and \
                    abs(pixels[i + 2] - b) < 40:
                n += 1
        found[name] = n > 50
    return found


class Parameters(ReasonCase):
    def test_missing_parameters_show_the_message_and_print_nothing(self):
        part, item, trade = self.item
        for job, params, message in (
                ("010", [part, item, trade, "", self.evidence],
                 "파라미터를 확인하세요.(sParam1=010,sParam2=%s,sParam3=%s,sParam4=%s,sParam5=)"
                 % (part, item, trade)),
                ("013", [part, item, ""],
                 "파라미터를 확인하세요.(sParam1=013,sParam2=%s,sParam3=%s,sParam4=)"
                 % (part, item))):
            with self.subTest(job=job):
                r = self.run_job(job, *params)
                self.assertEqual(r.messages(), [message])
                self.assertEqual(r.of("preview"), [])

    def test_evidence_path_naming_no_file_is_refused_and_not_created(self):
        missing = os.path.join(self.work, "none", "evidence.db")
        os.makedirs(os.path.dirname(missing))
        r = self.run_job("013", *self.item, missing)
        self.assertEqual(r.messages(),
                         ["증빙자료 데이터베이스 파일을 찾을 수 없습니다: " + missing])
        self.assertEqual(r.of("preview"), [])
        self.assertFalse(os.path.exists(missing))

    def test_evidence_file_that_cannot_serve_is_refused_before_anything_prints(self):
        text = os.path.join(self.work, "text.db")
        with open(text, "w", encoding="utf-8") as f:
            f.write("이것은 데이터베이스가 아닙니다\n")
        empty = os.path.join(self.work, "empty.db")
        open(empty, "wb").close()
        other = os.path.join(self.work, "other.db")
        shutil.copyfile(self.evidence, other)
        with sqlite3.connect(other) as c:
            c.execute("DROP TABLE BID_PROOFCON")
        for path, cause in ((text, "데이터베이스 파일이 아닙니다."),
                            (empty, "테이블이 없습니다: Bid_Proof, BID_PROOFCON"),
                            (other, "테이블이 없습니다: BID_PROOFCON")):
            for job in ("010", "016", "022"):
                if job == "022" and path == empty:  # its saving plans have proofs too
                    cause += ", BID_CONTRACTPROOFCON"
                with self.subTest(path=os.path.basename(path), job=job):
                    self.evidence = path
                    r = self.run_job(job, *self.params(job))
                    self.assertEqual(r.messages(), [
                        "증빙자료 데이터베이스를 사용할 수 없습니다: " + path + "\r" + cause])
                    self.assertEqual(r.of("preview"), [])

    def test_evidence_database_is_only_read(self):
        def state():
            with open(self.evidence, "rb") as f:
                return os.stat(self.evidence).st_mtime_ns, f.read()
        before = state()
        self.run_job("022", self.evidence)
        self.assertEqual(state(), before)

    def test_paper_number_is_a_value_not_sql(self):
        r = self.run_job("054", *self.item, "1 OR 1=1", self.evidence)
        self.assertEqual(r.of("preview"), [])

    def test_paper_number_that_is_no_number_shows_the_parameter_message(self):
        part, item, trade = self.item
        for job in ("010", "054"):
            for paper in ("1 OR 1=1", "abc", "1.5"):
                with self.subTest(job=job, paper=paper):
                    r = self.run_job(job, part, item, trade, paper, self.evidence)
                    self.assertEqual(r.messages(), [
                        "파라미터를 확인하세요.(sParam1=%s,sParam2=%s,sParam3=%s,sParam4=%s,"
                        "sParam5=%s)" % (job, part, item, trade, paper)])
                    self.assertEqual(r.of("preview"), [])
        # A number with blanks around it is still the number.
        r = self.run_job("010", part, item, trade, " 1 ", self.evidence)
        self.assertEqual(r.messages(), [])
        self.assertNotEqual(r.of("preview"), [])


class DirectPrint(CupsServerCase, ReasonCase):
    """Job 21 hands every document to the default queue of a CUPS server, one job each."""

    def test_job_21_prints_each_document_on_the_default_queue(self):
        before = len(self.cups.completed(DEFAULT_QUEUE))
        r = run_report(self, self.db, "021", self.evidence, env={"CUPS_SERVER": self.cups.socket})
        self.assertEqual(r.of("preview"), [])
        prints = r.of("print")
        self.assertGreater(len(prints), 10)
        self.assertEqual({p["printer"] for p in prints}, {DEFAULT_QUEUE})
        done = self.cups.wait_jobs(DEFAULT_QUEUE, before + len(prints))
        self.assertEqual(len(done), before + len(prints))


if __name__ == "__main__":
    unittest.main()
