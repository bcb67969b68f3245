"""General summaries (jobs 8 and 156) and trade summaries (jobs 9 and 155) end to end: the form
each organisation gets, the rows in their order with their sums, and the workbooks organisation 13
saves beside them and beside the cost statement (job 19), read back with xlrd."""
import glob
import os
import sqlite3
import unittest

import xlrd

import report_runs
from report_runs import ReportCase

BID_NAME = "한빛초등학교 증축공사"
COMPANY = "(주)새솔종합건설"
GENERAL = "총 괄 집 계 표"

# Two parts. Part 1 (kind A): a group with an item and a level-3 item under it, a group whose
# child is a safety item (kind 9), a provisional sum (4), a quality item (17), an overhead line
# (6, never listed) and a quality-test item (12). Part 2 (kind G): an item counted twice
# (BD_SumPQty 2) and a rate-exempt item (5). Added work and an added quantity of item 0002
# (0.55 x 10, 20, 5: the cut amounts 5, 11, 2) make the separate-work row.
FIXTURE = """
    INSERT INTO Bid_Part (BP_Cd, BP_Name, BP_PartCd, BP_PartKind, BP_AlterYN) VALUES
        ('1', '건축공사', 'A', 'A', 'N'), ('2', '기타공사', 'G', 'G', 'N');
    INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_PCd, BD_Level, BD_Class, BD_Kind, ED_NUM,
        BD_Name, BD_Size, BD_Unit, BD_Qty, BD_MPrice, BD_LPrice, BD_EPrice, BD_MCost, BD_LCost,
        BD_ECost, BD_TCost, BD_SumPQty, BD_Memo, BD_NPERMITQTY, BD_NPERMITTYPE) VALUES
        ('1', '0001', NULL, 1, 'G', '0', '1', '가설공사', '', '', 0, 0, 0, 0, 110, 220, 55, 385, 1, '', 1, 0),
        ('1', '0002', '0001', 2, 'S', '0', '1.1', '강관비계', '높이 10m', 'm2', 10, 10, 20, 5, 100, 200, 50, 350, 1, '비고1', 1, 0),
        ('1', '0003', '0002', 3, 'S', '7', '1.1.1', '비계받침', '', 'EA', 2, 5, 10, 2.5, 10, 20, 5, 35, 1, '', 0, 1),
        ('1', '0004', NULL, 1, 'G', '0', '2', '안전시설', '', '', 0, 0, 0, 0, 0, 0, 400, 400, 1, '', 1, 0),
        ('1', '0005', '0004', 2, 'S', '9', '2.1', '안전관리비', '', '식', 1, 0, 0, 400, 0, 0, 400, 400, 1, '', 1, 0),
        ('1', '0006', NULL, 1, 'S', '4', '3', 'PS공종', '', '식', 1, 1000, 0, 0, 1000, 0, 0, 1000, 1, '', 1, 0),
        ('1', '0007', NULL, 1, 'S', '17', '4', '품질관리', '', '식', 1, 0, 30, 0, 0, 30, 0, 30, 1, '', 1, 0),
        ('1', '0008', NULL, 1, 'S', '6', '', '산재보험료', '', '', 3.5, 0, 0, 0, 0, 0, 0, 999, 2, '', 1, 0),
        ('1', '0009', NULL, 1, 'S', '12', '5', '품질시험', '', '식', 1, 0, 70, 0, 0, 70, 0, 70, 1, '', 0, 0),
        ('2', '0001', NULL, 1, 'S', '0', '1', '전기설비', '', '식', 1, 1000, 2000, 300, 1000, 2000, 300, 3300, 2, '', 1, 0),
        ('2', '0002', NULL, 1, 'S', '5', '2', '제요율공종', '', '식', 1, 500, 0, 0, 500, 0, 0, 500, 1, '', 1, 0);
    INSERT INTO BID_DETAILADD (BP_Cd, BDA_DetailCd, BDA_Name, BDA_MCost, BDA_LCost, BDA_ECost,
        BDA_TCost) VALUES ('1', 1, '추가공종', 11, 22, 33, 66);
    INSERT INTO Bid_DETAILAddqty (BP_Cd, BD_DetailCd, BD_ADDQTY) VALUES ('1', '0002', 0.55);
    INSERT INTO BID_DETAILNEWREG (BP_Cd, BD_DetailCd, BD_Level, BD_Class, BD_Kind, ED_NUM,
        BD_Name, BD_Unit, BD_Qty, BD_MCost, BD_LCost, BD_ECost, BD_TCost, BD_Memo, BD_ORDERNO,
        BD_NPERMITTYPE) VALUES ('1', '0010', 1, 'S', '0', '', '신규공종', 'EA', 1, 1, 2, 3, 6, '', 10, 1);
"""
TABLES = ("Bid_Detail", "BID_DETAILADD", "Bid_DETAILAddqty", "Bid_Part", "BID_DETAILNEWREG",
          "BID_DETAIL_DEL", "BID_SUBCONTRACT")


class SummaryCase(ReportCase):
    def bid(self, *options, fixture=True):
        db = self.make_bid("bid.db", "--items", "0", "--parts", "1", "--bid-name", BID_NAME,
                           "--header", "BI_CoName=" + COMPANY, *options)
        with sqlite3.connect(db) as con:
            for table in TABLES:
                con.execute("DELETE FROM " + table)
            if fixture:
                con.executescript(FIXTURE)
        self.db = db
        return db

    def scalar(self, query):
        with sqlite3.connect(self.db) as con:
            return con.execute(query).fetchone()[0]

    def run_report(self, org, job, *params, answers=()):
        r = report_runs.run_report(self, self.db, job, *params, org=org, answers=answers)
        previews = r.of("preview")
        self.assertEqual(len(previews), 1, r.events)
        return r, previews[0]

    def assertTotal(self, lines, name, count, query):
        """The last of the `count` texts after the row name `name` is the sum the database
        gives for `query`, grouped by thousands."""
        at = lines.index(name)
        total = self.scalar(query)
        self.assertEqual(lines[at + count], "{:,}".format(int(total)), lines[at:at + count + 1])

    def assertInOrder(self, lines, *texts):
        at = [lines.index(t) for t in texts]
        self.assertEqual(at, sorted(at), "%s out of order in\n%s" % (texts, "\n".join(lines)))


class GeneralSummary(SummaryCase):
    def test_default_rows_sums_and_order(self):
        self.bid()
        _, preview = self.run_report("105", "008")
        self.assertEqual(preview["report"], "Trep_BidTotal_2")
        self.assertEqual(preview["title"], GENERAL)
        self.assertEqual(preview["pages"], 1)
        lines = self.lines(preview)
        self.assertIn(GENERAL, lines)
        self.assertIn(BID_NAME, lines)
        self.assertIn(COMPANY, lines)
        # Part rows name the part's kind code; part 2 counts its item twice.
        self.assertRuns(lines, ["A", "1", "식", "110", "250", "55", "415"],
                        ["G", "1", "식", "2,000", "4,000", "600", "6,600"],
                        ["계", "2,110", "4,250", "655", "7,015"],
                        ["미확정설계공종(PS)", "1", "식", "1,000", "0", "0", "1,000"],
                        ["제요율적용제외공종", "1", "식", "500", "0", "0", "500"],
                        ["안전관리비", "1", "식", "0", "0", "400", "400"],
                        # judge way 3: the older name; the cut added quantity 5, 11, 2
                        ["제30조제4호에 따른 별도 공종", "16", "33", "35", "84"],
                        ["직접공사비 계", "2,126", "4,283", "690", "7,099"])
        # Numeric keys: spacers (3) and kinds (4, 5, 9) before 21 and 22.
        self.assertInOrder(lines, "계", "(별도계산항목)", "미확정설계공종(PS)", "안전관리비",
                           "제30조제4호에 따른 별도 공종", "직접공사비 계")
        self.assertNotIn("품질시험및관리비", lines)
        # The spacer rows print no amounts: the line after "(별도계산항목)" is the next name.
        self.assertEqual(lines[lines.index("(별도계산항목)") + 1], "미확정설계공종(PS)")
        # The sum row against the database.
        self.assertTotal(lines, "계", 4, "SELECT SUM(BD_TCost * BD_SumPQty) FROM Bid_Detail "
                         "WHERE BD_Class = 'S' AND BD_Kind IN ('0', '7', '8', '11', '17')")

    def test_organisations_10_and_11_sort_keys_as_texts(self):
        self.bid("--judge-way", "5")
        _, preview = self.run_report("111", "008")
        lines = self.lines(preview)
        # Organisation 11: kinds 0, 7, 11, 17; 21 and 22 before the spacers and the kind rows.
        self.assertRuns(lines, ["계", "2,110", "4,250", "655", "7,015"],
                        ["별도세부공종", "16", "33", "35", "84"],
                        ["직접공사비 계", "2,126", "4,283", "690", "7,099"],
                        ["품질시험및관리비", "1", "식", "0", "70", "0", "70"])
        self.assertInOrder(lines, "계", "별도세부공종", "직접공사비 계", "(별도계산항목)",
                           "미확정설계공종(PS)", "제요율적용제외공종", "안전관리비",
                           "품질시험및관리비")

        _, preview = self.run_report("110", "008")
        lines = self.lines(preview)
        # Organisation 10: direct kinds 0 and 7 only.
        self.assertRuns(lines, ["A", "1", "식", "110", "220", "55", "385"],
                        ["계", "2,110", "4,220", "655", "6,985"])
        self.assertInOrder(lines, "계", "직접공사비 계", "(별도계산항목)", "미확정설계공종(PS)",
                           "제요율적용제외공종")
        self.assertNotIn("안전관리비", lines)
        self.assertTotal(lines, "계", 4, "SELECT SUM(BD_TCost * BD_SumPQty) FROM Bid_Detail "
                         "WHERE BD_Class = 'S' AND BD_Kind IN ('0', '7')")

    def test_job_156_adds_new_rows_to_the_parts_and_has_no_separate_work(self):
        self.bid()
        _, preview = self.run_report("105", "156")
        self.assertEqual(preview["report"], "Trep_BidTotal_2")
        lines = self.lines(preview)
        # Part 1: kinds 0 and 7, kind 12 without permitted quantity change, and the new row.
        self.assertRuns(lines, ["A", "1", "식", "111", "292", "58", "461"],
                        ["계", "2,110", "4,290", "655", "7,055"],
                        ["직접공사비 계", "2,111", "4,292", "658", "7,061"])
        self.assertNotIn("제30조제4호에 따른 별도 공종", lines)
        self.assertInOrder(lines, "계", "직접공사비 계", "(별도계산항목)", "미확정설계공종(PS)",
                           "제요율적용제외공종")
        self.assertNotIn("안전관리비", lines)

    def test_forms_by_organisation(self):
        self.bid("--judge-way-type", "1")
        for org, form, headings in (
                ("114", "Trep_BidTotal_EWP2", ["노 무 비", "재료비+경비", "합 계"]),
                ("116", "Trep_BidTotal_EWP2", ["노 무 비", "재료비+경비", "합 계"]),
                ("115", "Trep_BidTotal_2", ["재 료 비", "노 무 비", "경 비", "합 계"])):
            with self.subTest(org=org):
                _, preview = self.run_report(org, "008")
                self.assertEqual(preview["report"], form)
                lines = self.lines(preview)
                self.assertRuns(lines, ["단 위"] + headings)
        _, preview = self.run_report("114", "008")
        # Labour, material plus expenses, total.
        self.assertRuns(self.lines(preview), ["계", "4,250", "2,765", "7,015"])

    def test_an_empty_statement_prints_the_sum_row_as_zero(self):
        self.bid(fixture=False)
        _, preview = self.run_report("105", "008")
        lines = self.lines(preview)
        self.assertRuns(lines, ["계", "0", "0", "0", "0"])
        self.assertNotIn("직접공사비 계", lines)


class TradeSummary(SummaryCase):
    def test_default_levels_indentation_and_kinds(self):
        self.bid()
        _, preview = self.run_report("105", "009", "1", "2")
        self.assertEqual(preview["report"], "Trep_BidTotal_1")
        self.assertEqual(preview["title"], "공 종 별 집 계 표(건축)")
        self.assertEqual(preview["pages"], 1)
        lines = self.lines(preview)
        self.assertIn("공 종 별 집 계 표(건축)", lines)
        self.assertRuns(lines, ["1", "가설공사", "110", "220", "55", "385"],
                        ["1.1", "  강관비계", "높이 10m", "m2", "10", "100", "200", "50", "350",
                         "비고1"],
                        ["4", "품질관리", "식", "1", "0", "30", "0", "30"],
                        ["계", "110", "250", "55", "415"],
                        ["미확정설계공종(PS)", "식", "1", "1,000", "0", "0", "1,000"],
                        ["안전관리비", "식", "1", "0", "0", "400", "400"])
        # Level 3 is left out, and so is the parent of the safety item.
        self.assertNotIn("    비계받침", lines)
        self.assertNotIn("안전시설", lines)
        self.assertInOrder(lines, "가설공사", "  강관비계", "품질관리", "계", "(별도계산항목)",
                           "미확정설계공종(PS)", "안전관리비")
        self.assertTotal(lines, "계", 4, "SELECT SUM(BD_TCost) FROM Bid_Detail WHERE BP_Cd = '1' "
                         "AND BD_Class = 'S' AND BD_Kind IN ('0', '7', '8', '11', '17')")

        _, preview = self.run_report("105", "009", "1", "3")
        self.assertRuns(self.lines(preview), ["1.1.1", "    비계받침"])

    def test_a_part_code_without_a_name_prints_itself(self):
        self.bid()
        _, preview = self.run_report("105", "009", "2", "5")
        self.assertEqual(preview["title"], "공 종 별 집 계 표(G)")
        self.assertRuns(self.lines(preview), ["계", "1,000", "2,000", "300", "3,300"],
                        ["제요율적용제외공종", "식", "1", "500", "0", "0", "500"])

    def test_organisation_variants(self):
        self.bid()
        _, preview = self.run_report("111", "009", "1", "5")
        lines = self.lines(preview)
        self.assertRuns(lines, ["품질시험및관리비", "식", "1", "0", "70", "0", "70"])
        self.assertInOrder(lines, "계", "(별도계산항목)", "미확정설계공종(PS)", "안전관리비",
                           "품질시험및관리비")

        _, preview = self.run_report("110", "009", "1", "5")
        lines = self.lines(preview)
        # The level-1 rows of kinds 0 and 7: the two groups.
        self.assertRuns(lines, ["계", "110", "220", "455", "785"])
        self.assertNotIn("품질관리", lines)
        self.assertTotal(lines, "계", 4, "SELECT SUM(BD_TCost) FROM Bid_Detail WHERE BP_Cd = '1' "
                         "AND BD_Level = 1 AND BD_Kind IN ('0', '7')")

    def test_job_155_permit_texts_new_rows_and_fixed_keys(self):
        self.bid()
        _, preview = self.run_report("105", "155", "1", "5")
        self.assertEqual(preview["report"], "Trep_BidTotal_1")
        lines = self.lines(preview)
        self.assertRuns(lines, ["1.1", "  강관비계", "높이 10m", "m2", "10", "100", "200", "50",
                                "350", "비고1 일반공종"],
                        ["    비계받침", "EA", "2", "10", "20", "5", "35", " 가설공종"],
                        ["5", "품질시험", "식", "1", "0", "70", "0", "70", " 주요공종"],
                        ["신규공종", "EA", "1", "1", "2", "3", "6", " 가설공종"],
                        ["계", "110", "220", "455", "785"])
        self.assertTotal(lines, "계", 4, "SELECT SUM(BD_TCost) FROM Bid_Detail WHERE BP_Cd = '1' "
                         "AND BD_Level = 1 AND BD_Kind IN ('0', '7', '8')")
        # Safety items keep a permitted quantity change out; detail codes, then 계, spacers, kinds.
        self.assertNotIn("안전관리비", lines)
        self.assertInOrder(lines, "가설공사", "안전시설", "품질시험", "신규공종", "계",
                           "(별도계산항목)", "미확정설계공종(PS)")

    def test_forms_by_organisation(self):
        self.bid("--judge-way-type", "1")
        for org, form in (("114", "Trep_BidTotal_EWP"), ("116", "Trep_BidTotal_EWP"),
                          ("113", "Trep_BidTotal_LT_1"), ("117", "Trep_BidTotal_1")):
            with self.subTest(org=org):
                _, preview = self.run_report(org, "009", "1", "5")
                self.assertEqual(preview["report"], form)

    def test_every_page_repeats_the_title_and_the_column_titles(self):
        self.db = self.make_bid("big.db", "--items", "120", "--parts", "1")
        _, preview = self.run_report("105", "009", "1", "5")
        with open(preview["text"], encoding="utf-8") as f:
            pages = [p for p in f.read().split("=== page ")[1:]]
        self.assertEqual(len(pages), preview["pages"])
        self.assertGreater(len(pages), 1)
        for number, page in enumerate(pages, 1):
            lines = page.split("\n")
            self.assertIn(preview["title"], lines)
            self.assertIn("Page : %d" % number, lines)
            self.assertIn("공 종 명", lines)
        # The closing rows come once, on the last page.
        self.assertIn("계", pages[-1].split("\n"))
        self.assertEqual(sum(p.split("\n").count("(별도계산항목)") for p in pages), 1)

    def test_fractions_after_whole_rows_are_printed(self):
        # The first rows are whole numbers; a quantity, amounts and the sums after them are not.
        self.bid()
        self.sql(self.db,
                 "UPDATE Bid_Detail SET BD_Qty = 1992.92, BD_MCost = 100.5, BD_LCost = 1234.75, "
                 "BD_ECost = 50.25, BD_TCost = 1385.5 WHERE BP_Cd = '1' AND BD_DetailCd = '0002'",
                 "UPDATE Bid_Detail SET BD_TCost = 1353802690.75 WHERE BP_Cd = '1' AND "
                 "BD_DetailCd = '0003'",
                 "UPDATE Bid_Detail SET BD_ECost = 400.25, BD_TCost = 400.25 WHERE BP_Cd = '1' "
                 "AND BD_DetailCd = '0004'")

        def amount(value):
            return "{:,.4f}".format(value).rstrip("0").rstrip(".")

        listed = "BD_Class = 'S' AND BD_Kind IN ('0', '7', '8', '11', '17')"
        for org, total in (("105", listed), ("102", listed), ("111", listed),
                           ("113", "BD_Class = 'S' AND BD_Kind IN ('0', '7', '17')"),
                           ("110", "BD_Level = 1 AND BD_Kind IN ('0', '7')")):
            with self.subTest(org=org):
                _, preview = self.run_report(org, "009", "1", "5")
                lines = self.lines(preview)
                self.assertIn("1,992.92", lines)
                self.assertIn("1,234.75", lines)
                self.assertNotIn("1,992", lines)
                at = lines.index("계")
                sums = [amount(self.scalar("SELECT SUM(BD_%sCost) FROM Bid_Detail WHERE "
                                           "BP_Cd = '1' AND %s" % (c, total)))
                        for c in "LT"]
                self.assertTrue(any("." in s for s in sums), sums)
                for text in sums:
                    self.assertIn(text, lines[at + 1:at + 6], lines[at:at + 6])

    def test_a_level_that_is_no_number_is_refused(self):
        self.bid()
        r = self.tabwell("105" + self.db, "009", "1", "x")
        self.assertEqual(r.of("preview"), [])
        self.assertEqual(len(r.errors()), 1)
        self.assertIn("sParam3=x", r.errors()[0])


class Organisation13(SummaryCase):
    def saved(self, prefix):
        files = glob.glob(os.path.join(self.work, "out", prefix + "*"))
        self.assertEqual(len(files), 1, files)
        return files[0], xlrd.open_workbook(files[0]).sheet_by_index(0)

    def export(self, job, *params):
        os.makedirs(os.path.join(self.work, "out"), exist_ok=True)
        return self.run_report("113", job, *params,
                               answers=["save " + os.path.join(self.work, "out") + "/"])

    def test_general_summary_workbook(self):
        self.bid()
        r, preview = self.export("008")
        self.assertEqual(preview["report"], "Trep_BidTotal_LT_2")
        lines = self.lines(preview)
        # Kinds 0, 7, 17 of the direct work; kinds 9, 12, 13 named for this organisation.
        self.assertRuns(lines, ["계", "4,250", "7,015"], ["건설공사안전관리비I", "1", "식", "0", "400"],
                        ["건설공사안전관리비II", "1", "식", "70", "70"])
        dialog = r.of("save-dialog")[0]
        self.assertEqual(dialog["dialog"], "sdlg_Bid_Bu")
        self.assertEqual(dialog["filename"], "총괄집계표_" + BID_NAME + ".xls")
        progress = r.of("progress")
        self.assertEqual(progress[0]["caption"], "총괄집계표 데이터 엑셀 내보내기")
        self.assertIn("Excel포맷으로 변환하는 중.", [p["message"] for p in progress])
        path, sheet = self.saved("총괄집계표_")
        self.assertEqual(os.path.basename(path), "총괄집계표_" + BID_NAME + ".xls")
        self.assertEqual(sheet.row_values(0), ["공종명", "규격", "단위", "수량", "노무비", "합계"])
        names = sheet.col_values(0)[1:]
        self.assertEqual(names[:3], ["A", "G", "계"])
        row = sheet.row_values(1 + names.index("계"))
        self.assertEqual(row[4:], [4250.0, 7015.0])
        row = sheet.row_values(1 + names.index("직접공사비 계"))
        self.assertEqual(row[4:], [4283.0, 7099.0])
        self.assertIn("(별도계산항목)", names)

    def test_trade_summary_workbook_and_a_cancelled_dialog(self):
        self.bid()
        r, preview = self.export("009", "1", "5")
        self.assertEqual(preview["report"], "Trep_BidTotal_LT_1")
        progress = r.of("progress")
        self.assertEqual(progress[0]["caption"], "공종별집계표 데이터 엑셀 내보내기")
        self.assertIn("Excel포맷으로 변환하는 중...", [p["message"] for p in progress])
        _, sheet = self.saved("공종별집계표_")
        self.assertEqual(sheet.row_values(0),
                         ["번호", "공종명", "규격", "단위", "수량", "노무비", "합계", "비고"])
        self.assertEqual(sheet.row_values(2), ["1.1", "  강관비계", "높이 10m", "m2", 10.0, 200.0,
                                               350.0, "비고1"])
        names = sheet.col_values(1)
        # The parents of kinds 9, 12 and 13 are left out.
        self.assertNotIn("안전시설", names)
        self.assertEqual(sheet.row_values(names.index("계"))[5:7], [250.0, 415.0])

        # Cancelled: the report alone, no file.
        r = self.tabwell("113" + self.db, "009", "1", "5")
        self.assertEqual(r.code, 0)
        self.assertEqual(len(r.of("preview")), 1)
        self.assertEqual(r.of("progress"), [])

    def test_other_jobs_and_organisations_save_nothing(self):
        self.bid()
        for org, job in (("113", "156"), ("113", "155"), ("105", "008")):
            with self.subTest(org=org, job=job):
                r = self.tabwell(org + self.db, job, "1", "5", answers=["save /tmp/"])
                self.assertEqual(r.code, 0)
                self.assertEqual(r.of("save-dialog"), [])


class CostStatementWorkbook(SummaryCase):
    STATEMENT = """
        INSERT INTO Bid_Part (BP_Cd, BP_Name, BP_PartCd, BP_PartKind, BP_GovSupp,
            BP_GOVSUPP_TYPE) VALUES ('1', '건축공사', 'A', 'A', 1000, 0);
        INSERT INTO Bid_Detail (BP_Cd, BD_DetailCd, BD_Level, BD_Class, BD_Kind, BD_SundryPos,
            BD_Name, BD_Qty, BD_MCost, BD_LCost, BD_ECost, BD_TCost, BD_SumPQty, BD_EstimateGJ,
            BD_PartCd, BD_CalcYN, BD_ORIFORM, BD_TsPrice) VALUES
            ('1', '0001', 2, 'S', '0', NULL, 'item', 1, 100, 200, 50, 350, 1, '', 'A', 'N', '', 0),
            ('1', '0010', 1, 'S', '6', '1', '간접노무비', 3.5, 0, 0, 0, 12, 1, '', 'A', 'N', '노무비x3.5%', 15),
            ('1', '0011', 1, 'S', '6', '3', '산재보험료', 2, 0, 0, 0, 7, 2, '', 'A', 'N', '', 0);
    """

    def test_organisation_13_saves_the_statement(self):
        db = self.bid(fixture=False)
        with sqlite3.connect(db) as con:
            con.executescript(self.STATEMENT)
        os.makedirs(os.path.join(self.work, "out"))
        r = self.tabwell("113" + db, "019", "1", "A", "ExcelExport",
                         answers=["save " + os.path.join(self.work, "out") + "/"])
        self.assertEqual(r.code, 0, r.stderr + str(r.events))
        self.assertEqual(r.errors(), [])
        self.assertEqual(r.of("preview"), [])
        dialog = r.of("save-dialog")[0]
        self.assertEqual(dialog["dialog"], "sdlg_Bid_Bu")
        self.assertEqual(dialog["filename"], "원가계산서_" + BID_NAME + "_건축공사.xls")
        files = glob.glob(os.path.join(self.work, "out", "*.xls"))
        self.assertEqual(len(files), 1)
        sheet = xlrd.open_workbook(files[0]).sheet_by_index(0)
        self.assertEqual(sheet.row_values(0), ["구분", "비목", "산출식(설계)",
                                               "입찰금액 심사기준 적용산식", "금액", "한전 설계금액"])
        names = [n.strip() for n in sheet.col_values(1)]
        self.assertIn("직접노무비", names)
        row = sheet.row_values(names.index("직접노무비"))
        self.assertEqual(row[0], "직접공사비")
        self.assertEqual(row[4], 200.0)
        row = sheet.row_values(names.index("간접노무비"))
        self.assertEqual(row[0:2], ["직접재료비", "간접노무비"])
        self.assertEqual(row[2], "노무비x3.5%")
        self.assertEqual(row[4], 12.0)
        row = sheet.row_values(names.index("산재보험료"))
        self.assertEqual(row[0], "간접공사비")
        self.assertEqual(row[4], 7.0)
        # The totals belong to no group.
        self.assertEqual(sheet.row_values(names.index("[총합계(도급공사비)]"))[0], "")

    def test_without_the_export_parameter_it_prints(self):
        db = self.bid(fixture=False)
        with sqlite3.connect(db) as con:
            con.executescript(self.STATEMENT)
        r = self.tabwell("113" + db, "019", "1", "Z")
        self.assertEqual(r.code, 0, r.stderr)
        self.assertEqual(len(r.of("preview")), 1)
        self.assertEqual(r.of("save-dialog"), [])


if __name__ == "__main__":
    unittest.main()
