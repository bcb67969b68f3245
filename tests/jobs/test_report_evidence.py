"""Evidence reports (jobs 37 to 39, 41, 42, 48), proof pages (job 40) and proof lists (jobs 61,
62) end to end: the reports each job gives, their pages and texts, the proof pages with their
pictures or messages, and job 38's one report per thirty proofs."""
import os
import sqlite3
import subprocess
import unittest

from evidence_db import Pictures, make_evidence, reason_papers
from harness import JobTestCase, needs_tool
from report_runs import dump_lines, dump_pages as pages, run_report

EVIDENCE_INVALID = "출력할 수 없는 올바르지 않은 증빙서류 이미지 입니다."
INVALID = "올바르지 않은 이미지 파일입니다."
UNSUPPORTED = "본 증빙서류는 출력을 지원하지 않습니다."
EMPTY = "비어있는 증빙서류 이미지 입니다."
BID_NAME = "한빛초등학교 교사 증축 및 부대공사"


class EvidenceCase(JobTestCase):
    def setUp(self):
        super().setUp()
        self.bid = self.make_bid("bid.db", "--items", "12", "--parts", "2")
        self.pictures = Pictures(self.bid)
        self.papers = reason_papers(self.bid)

    def evidence(self, proofs, links, name="evidence.db"):
        return make_evidence(self.path("work", name), self.bid, proofs, links)

    def first_paper(self, trade):
        """The reason paper of the trade that the report's rows begin with."""
        return min((p[0], p[1], no) for no, p in self.papers.items() if p[3] == trade)[2]

    def run_job(self, job, *params, org="102"):
        return run_report(self, self.bid, job, *params, org=org)

    def job38(self, proofs, links, trade, org="102"):
        evidence = self.evidence(proofs, links)
        br = self.first_paper(trade)
        part, detail = self.papers[br][:2]
        return self.run_job("038", part, detail, trade, str(br), evidence, org=org)


class EvidenceReport(EvidenceCase):
    def test_job_38_gives_a_report_per_thirty_proofs(self):
        trade = self.papers[1][3]
        br = self.first_paper(trade)
        jpeg = self.pictures.jpeg
        proofs = {no: ("증빙 %02d" % no, "JPG", jpeg, None, "") for no in range(1, 66)}
        r = self.job38(proofs, [(br, no) for no in proofs], trade)
        previews = r.of("preview")
        self.assertEqual([p["report"] for p in previews], ["Trpt_Evidence"] * 3)
        self.assertEqual([p["title"] for p in previews], ["입찰금액 사유서"] * 3)
        for event, run in zip(previews, (range(1, 31), range(31, 61), range(61, 66))):
            doc = pages(event)
            self.assertEqual(event["pages"], len(doc))
            body = doc[:len(doc) - len(run)]
            proof_pages = doc[len(doc) - len(run):]
            lines = [line for page in body for line in page]
            # Every report repeats the amounts and the reasons, then lists its own proofs.
            self.assertEqual(lines[0], "입 찰 금 액 사 유 서")
            self.assertIn("○ 부적정 공종 : 제 %s 공종" % trade, lines)
            self.assertIn("조사금액(A)", lines)
            self.assertIn("1. 절감사유", lines)
            # Listed under the first reason paper, whose proofs they are.
            at = lines.index("증빙서류") + 1
            listed = lines[at:at + len(run) + 1]
            self.assertEqual(listed[:-1], ["- 증빙 %02d" % no for no in run])
            self.assertFalse(listed[-1].startswith("- "))
            self.assertEqual(sum(line.startswith("- ") for line in lines), len(run))
            self.assertEqual([p[:3] for p in proof_pages],
                             [["증빙서류명 : 증빙 %02d" % no, "공사명 : " + BID_NAME,
                               "심사공종 : 제 %s 공종" % trade] for no in run])

    def test_proof_pages_show_the_picture_or_the_message(self):
        trade = self.papers[1][3]
        br = self.first_paper(trade)
        forms = self.pictures.forms(broken_text=True)
        proofs = {no: (name, kind, image, gif, "")
                  for no, (name, (kind, image, gif, _)) in enumerate(forms.items(), 1)}
        links = [(br, no) for no in proofs] + [(br, 99)]  # 99: a link without its proof
        r = self.job38(proofs, links, trade)
        (event,) = r.of("preview")
        doc = pages(event)
        shown = doc[-len(links):]
        expected = [None if saved is not None else EVIDENCE_INVALID
                    for kind, _, _, saved in forms.values()]
        expected[list(forms).index("png")] = UNSUPPORTED
        expected.append(EMPTY)
        self.assertEqual([page[3] if len(page) > 3 else None for page in shown], expected)
        self.check_picture(event["pdf"], len(doc) - len(links) + 1 + list(forms).index("jpeg"))

    @needs_tool("pdftoppm")
    def check_picture(self, pdf, page):
        """The four quadrants of the sample picture where the page puts them."""
        out = self.path("page")
        subprocess.run(["pdftoppm", "-r", "40", "-f", str(page), "-l", str(page), "-singlefile",
                        pdf, out], check=True)
        with open(out + ".ppm", "rb") as f:
            data = f.read()
        header = data.split(maxsplit=4)
        width, height = int(header[1]), int(header[2])
        pixels = header[4]

        def at(x_mm, y_mm):
            x, y = round(x_mm / 25.4 * 40), round(y_mm / 25.4 * 40)
            i = (y * width + x) * 3
            return tuple(pixels[i:i + 3])

        # A square picture in a 170 mm wide box from 47 mm down, centred in its 218.6 mm.
        top = 47 + (218.6 - 170) / 2
        for (x, y), colour in (((62.5, top + 42.5), (200, 40, 40)),
                               ((147.5, top + 42.5), (40, 160, 60)),
                               ((62.5, top + 127.5), (40, 70, 200)),
                               ((147.5, top + 127.5), (230, 210, 50))):
            got = at(x, y)
            self.assertTrue(all(abs(a - b) < 40 for a, b in zip(got, colour)), (x, y, got))

    def test_amounts_and_ratios_of_the_trade(self):
        trade = self.papers[1][3]
        with sqlite3.connect(self.bid) as c:
            # The trade's items on one first-design unit; one of them without quantity is
            # taken at its reference prices; one deleted item at 2.5 units.
            c.execute("UPDATE Bid_Detail SET BD_ORIQTY = 1, BD_Qty = 1, BD_MPrice = 100, "
                      "BD_LPrice = 10, BD_EPrice = 0, BD_MsPrice = 1000, BD_LsPrice = 50, "
                      "BD_EsPrice = 0 WHERE BD_EstimateGJ = ? AND BD_Class = 'S'", (trade,))
            count = c.execute("SELECT COUNT(*) FROM Bid_Detail WHERE BD_EstimateGJ = ? AND "
                              "BD_Class = 'S'", (trade,)).fetchone()[0]
            c.execute("UPDATE Bid_Detail SET BD_Qty = 0 WHERE rowid = (SELECT MIN(rowid) FROM "
                      "Bid_Detail WHERE BD_EstimateGJ = ? AND BD_Class = 'S')", (trade,))
            c.execute("DELETE FROM BID_DETAIL_DEL")
            c.execute("INSERT INTO BID_DETAIL_DEL (BP_Cd, BD_DetailCd, BD_EstimateGJ, BD_ORIQTY, "
                      "BD_MsPrice, BD_LsPrice, BD_EsPrice) VALUES ('1', '9999999', ?, 2.5, 3, "
                      "0.9, 0)", (trade,))
            m = (count - 1) * 100 + 1000 + 7
            l = (count - 1) * 10 + 50 + 2
            c.execute("UPDATE Bid_EstimateInfo SET BE_MSCOST = ?, BE_LSCOST = 0, BE_ESCOST = 7, "
                      "BE_TSCOST = ? WHERE BE_EstimateGJ = ?", (m * 3 // 2, (m + l) * 3, trade))
        evidence = self.evidence({}, [])
        br = self.first_paper(trade)
        part, detail = self.papers[br][:2]
        r = self.run_job("037", part, detail, trade, str(br), evidence)
        (event,) = r.of("preview")
        lines = dump_lines(event)
        fmt = "{:,}".format
        at = lines.index("조사금액(A)")
        self.assertEqual(lines[at:at + 15], [
            "조사금액(A)", fmt(m * 3 // 2), "0", "7", fmt((m + l) * 3),
            "입찰금액(B)", fmt(m), fmt(l), "0", fmt(m + l),
            # 66.68...: cut, not rounded
            "B/A * 100(%)", "66.6", "-", "0.0", "33.3"])
        # Only the trade of the fourth parameter; no proofs are handed over.
        self.assertEqual(sum(line.startswith("○ 부적정 공종") for line in lines),
                         sum(p[3] == trade for p in self.papers.values()))
        self.assertEqual(lines[-1], "증빙서류")

    def test_reason_sections_by_organisation(self):
        trade = self.papers[1][3]
        evidence = self.evidence({}, [])
        br = self.first_paper(trade)
        part, detail = self.papers[br][:2]
        for org, sections in (("102", 5), ("103", 4), ("105", 3)):
            with self.subTest(org=org):
                r = self.run_job("037", part, detail, trade, str(br), evidence, org=org)
                lines = dump_lines(r.of("preview")[0])
                first = lines[:lines.index("증빙서류")]
                numbered = [line.split(".")[0] for line in first
                            if line[:1].isdigit() and line[1:3] == ". "]
                self.assertEqual(numbered, [str(i) for i in range(1, sections + 1)])

    def test_jobs_and_their_documents(self):
        evidence = self.evidence({1: ("견적서", "JPG", self.pictures.jpeg, None, "")}, [(1, 1)])
        papers = len(self.papers)
        for job, params, printed in (("039", [evidence], False), ("041", [evidence], True),
                                     ("042", [evidence], False), ("048", [], False)):
            with self.subTest(job=job):
                r = self.run_job(job, *params)
                self.assertEqual([e["report"] for e in r.of("print" if printed else "preview")],
                                 ["Trpt_Evidence"])
                self.assertEqual(r.of("preview") if printed else r.of("print"), [])
                event = (r.of("print") if printed else r.of("preview"))[0]
                lines = dump_lines(event)
                # Every reason paper's trade, no proof listed and no proof page.
                self.assertEqual(sum(line.startswith("○ 부적정 공종") for line in lines), papers)
                self.assertNotIn("견적서", " ".join(lines))
                self.assertEqual(lines.count("증빙서류"), papers)

    def test_parameters_and_a_missing_database(self):
        for job in ("037", "038"):
            with self.subTest(job=job):
                r = self.run_job(job, "1", "1000001", "1", "", "x.db")
                self.assertEqual(r.messages(), [
                    "파라미터를 확인하세요.(sParam1=%s,sParam2=1,sParam3=1000001,sParam4=1,"
                    "sParam5=)" % job])
                self.assertEqual(r.of("preview"), [])
        missing = self.path("work", "없는.db")
        for job, params in (("038", ["1", "1", "1", "1", missing]), ("039", [missing]),
                            ("040", [missing]), ("061", [missing])):
            with self.subTest(job=job):
                r = self.run_job(job, *params)
                self.assertEqual(r.messages(),
                                 ["증빙자료 데이터베이스 파일을 찾을 수 없습니다: " + missing])
                self.assertFalse(os.path.exists(missing))
                self.assertEqual(r.of("preview"), [])

    def test_evidence_file_that_cannot_serve_is_refused(self):
        text = self.path("work", "text.db")
        with open(text, "w", encoding="utf-8") as f:
            f.write("이것은 데이터베이스가 아닙니다\n")
        empty = self.path("work", "empty.db")
        open(empty, "wb").close()
        other = self.evidence({}, [], name="other.db")
        with sqlite3.connect(other) as c:
            c.execute("DROP TABLE BID_QTYPROOF_INFO")
        trade = self.papers[1][3]
        br = self.first_paper(trade)
        part, detail = self.papers[br][:2]
        not_db = "데이터베이스 파일이 아닙니다."
        for path, job, params, cause in (
                (text, "038", [part, detail, trade, str(br), text], not_db),
                (text, "039", [text], not_db),
                (text, "040", [text], not_db),
                (text, "061", [text], not_db),
                (empty, "038", [part, detail, trade, str(br), empty],
                 "테이블이 없습니다: Bid_Proof, BID_PROOFCON"),
                (empty, "040", [empty],
                 "테이블이 없습니다: Bid_ReasonPaper, Bid_Proof, BID_PROOFCON"),
                (empty, "062", [empty], "테이블이 없습니다: Bid_QtyProof, BID_QTYPROOF_INFO"),
                (other, "062", [other], "테이블이 없습니다: BID_QTYPROOF_INFO")):
            with self.subTest(path=os.path.basename(path), job=job):
                r = self.run_job(job, *params)
                self.assertEqual(r.messages(),
                                 ["증빙자료 데이터베이스를 사용할 수 없습니다: " + path + "\r" + cause])
                self.assertEqual(r.of("preview"), [])
        # One that another program holds locked says so.
        locked = self.evidence({}, [], name="locked.db")
        holder = sqlite3.connect(locked, isolation_level=None)
        self.addCleanup(holder.close)
        holder.execute("BEGIN EXCLUSIVE")
        r = self.run_job("040", locked)
        self.assertEqual(r.messages(), ["증빙자료 데이터베이스를 사용할 수 없습니다: " + locked +
                                        "\r다른 프로그램이 데이터베이스를 사용하고 있습니다."])
        self.assertEqual(r.of("preview"), [])


class ProofPagesAndLists(EvidenceCase):
    def test_job_40_prints_a_page_per_linked_proof(self):
        forms = self.pictures.forms(broken_text=True)
        proofs = {no: (name, kind, image, gif, "메모 %d" % no)
                  for no, (name, (kind, image, gif, _)) in enumerate(forms.items(), 1)}
        jpeg = list(forms).index("jpeg") + 1
        links = [(1, no) for no in proofs] + [(2, jpeg), (2, 99)]
        r = self.run_job("040", self.evidence(proofs, links))
        (event,) = r.of("preview")
        self.assertEqual(event["report"], "Trpt_Proof")
        doc = pages(event)
        self.assertEqual(len(doc), len(links))
        expected = [None if saved is not None else INVALID for kind, _, _, saved in forms.values()]
        expected[list(forms).index("png")] = UNSUPPORTED
        expected += [None, EMPTY]
        self.assertEqual([page[4] if len(page) > 4 else None for page in doc], expected)
        self.assertEqual(doc[2][:4], ["증빙서류명 : jpeg", "심사공종 : 제 %s 공종" % self.papers[1][3],
                                      "공종코드 : %s,  사유서번호 : 1" % self.papers[1][0],
                                      "비고 : 메모 3"])

    def test_proof_lists_in_their_two_forms(self):
        evidence = self.evidence({}, [])
        with sqlite3.connect(evidence) as c:
            c.execute("DELETE FROM Bid_QtyProof")
            c.execute("DELETE FROM BID_QTYPROOF_INFO")
            for no in (1, 2):
                c.execute("INSERT INTO Bid_Proof (BP_No, BP_ProofName, BP_Memo) VALUES (?, ?, ?)",
                          (no, "증빙 %d" % no, "비고 %d" % no))
                c.execute("INSERT INTO BID_PROOF_INFO (BP_NO, BP_CONTENT, BP_DESIGNVALUE, "
                          "BP_BIDVALUE, BP_SOURCE, BP_SIZE, BP_REGDATE) VALUES (?, ?, '72,000', "
                          "'65,400', '제조사', '1234', '2026-12-01')",
                          (no, "내용 %d " % no + "아주 긴 설명 " * (12 if no == 2 else 1)))
                c.execute("INSERT INTO Bid_QtyProof (BQP_No, BQP_ProofName, BQP_Memo) VALUES "
                          "(?, ?, '')", (no, "물량 %d" % no))
                c.execute("INSERT INTO BID_QTYPROOF_INFO (BQP_NO, BQP_CONTENT) VALUES (?, ?)",
                          (no, "물량내용 %d" % no))
        # Organisation 1 reads the basic bid database of the data folder: 4 stands for both.
        for job, org, form, first in (("061", "102", "Tfrm_proofinfoprint", "증빙 1"),
                                      ("061", "104", "Tfrm_proofinfoprintpps", "증빙 1"),
                                      ("062", "105", "Tfrm_proofinfoprint", "물량 1")):
            with self.subTest(job=job, org=org):
                r = self.run_job(job, evidence, "입찰금액 사유서 증빙", "증빙서류 목록", org=org)
                (event,) = r.of("preview")
                self.assertEqual((event["report"], event["title"]), (form, "증빙서류 목록"))
                lines = dump_lines(event)
                self.assertEqual(lines[:2], ["증빙서류 목록", "○입찰금액 사유서 증빙"])
                self.assertEqual(lines[2:11], ["번호", "증빙내용", "설계내용", "입찰내용",
                                               "근거(출처)", "증빙서류명", "용량", "등록일자",
                                               "비고"])
                self.assertEqual(lines[11], "1")
                self.assertIn(first, lines)
